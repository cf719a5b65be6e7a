// Completing a plan automatically: jumpers from unconnected devices to the
// nearest cable (alt), and the power splitter or coupler that fits where
// cable ends meet (aib).
#pragma once

#include "host/db/acarray.h"
#include "host/db/dbmain.h"
#include "host/ge/ge.h"
#include "host/mfc/afx.h"

class CFeederBuilder;

// Ends nearer than this (3D) to a junction's first end belong to it.
constexpr double JunctionMergeDistance = 1000.0;

// Draws a polyline through the builder's points and makes it a cable
// linked to the builder's start and end devices. 1 and cable set when
// made, else 0.
int MakeLinkPolyline(const CFeederBuilder& builder, ads_name cable);

// Inserts at the junction the device that fits the free cable ends around
// it: a coupler (coupler block) with its top towards a branch leaving
// square to the two others, or a two-, three- or four-way power splitter
// with its left side towards the one end more than a right angle from all
// the others. The cable ends are linked to the new device's ports. Nothing
// is inserted when no device fits.
void InsertFittedSplitter(const AcGePoint3d& junction, double scale, const CString& couplerBlock,
                          const CString& twoWayBlock, const CString& threeWayBlock, const CString& fourWayBlock);

// The device that fits the directions of the cable ends at a junction
// (each from the end along its cable): which block, its type and turn.
struct FittedDevice {
    enum Block { kCoupler, kTwoWay, kThreeWay, kFourWay };
    Block block = kCoupler;
    int kind = 0;
    int subKind = 0;
    double rotation = 0.0;  // radians, counter-clockwise
};
// true and the device when one fits the ends' directions, else false.
bool ChooseFittedDevice(const AcArray<AcGeVector3d>& directions, FittedDevice& device);

// The junctions of the polylines' ends: each the first end found farther
// than JunctionMergeDistance from every earlier junction, in order.
AcGePoint3dArray FindCableJunctions(const AcDbObjectIdArray& polylines);
