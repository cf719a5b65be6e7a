// The connection assignment search: collecting the cable ends that reach a
// device, trying the injective maps of those ends onto the device's point
// markers or ports, rejecting maps whose moved cables cross the device
// outline twice or cross each other, and applying the cheapest map.
//
// The search returns exactly the map that trying every map in
// lexicographic order would return (same costs, first of equal costs
// wins), but it moves each (end, target) pair's clone only once and walks
// the maps depth first, abandoning a prefix as soon as it is infeasible or
// its partial cost reaches the best cost found.
#pragma once

#include "host/db/acarray.h"
#include "host/db/dbents.h"
#include "host/db/dbmain.h"

class CCableEnd;
class CKorLine;
class CKorPort;

// The ends of a search, owned by its caller.
using CableEndArray = AcArray<CCableEnd*>;
// The AcDbPoint pieces of an exploded device block, in explode order.
using PointMarkerArray = AcArray<AcDbPoint*>;
// The curve pieces of an exploded device block.
using DeviceOutlinePieces = AcArray<AcDbCurve*>;
using PortArray = AcArray<CKorPort*>;

// Which end of a cable a collector takes: the one lying alone in the
// window, or the named end when it lies in the window (the caller knows
// that this end belongs to the device, however short the cable).
enum class CableEndChoice { kAloneInWindow, kStart, kEnd };

// Collectors: 1 when an end of the cable lying alone in the window
// (lower..upper, closed, z ignored), or the end chosen, was appended.
int CollectFreeCableEndDir(AcDbObjectId cable, const AcGePoint3d& lower, const AcGePoint3d& upper,
                           CableEndArray& ends);
int CollectCableEndInWindow(AcDbObjectId cable, const AcGePoint3d& lower, const AcGePoint3d& upper,
                            CableEndArray& ends, int anyEnd);
int CollectFreeCableEnd(CKorLine* line, const AcGePoint3d& lower, const AcGePoint3d& upper, CableEndArray& ends,
                        CableEndChoice choice = CableEndChoice::kAloneInWindow);

// One map (element i: the target of end i). 1 and its cost when feasible.
int EvaluateMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers,
                             const DeviceOutlinePieces& outline, const AcDbIntArray& assignment, double& cost);
int EvaluatePortAssignment(const CableEndArray& ends, const PortArray& ports, const DeviceOutlinePieces& outline,
                           const AcDbIntArray& assignment, double& cost);

// Steps the map to the next injective map onto targets 0..m-1 in
// lexicographic order; false after the last one.
bool NextInjectiveAssignment(AcDbIntArray& assignment, int m);

// What a search did, for tests and benchmarks.
struct AssignmentSearchStats {
    long long maps = 0;         // complete maps evaluated or reached
    long long pairMoves = 0;    // clones moved and tested
    long long crossTests = 0;   // clone pairs intersected
};

// The chosen map without changing the drawing: 1 and best filled, else 0.
// The exhaustive forms evaluate every map with the evaluators above; the
// others give the same answer with far less work.
int FindMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers,
                         const DeviceOutlinePieces& outline, AcDbIntArray& best,
                         AssignmentSearchStats* stats = nullptr);
int FindMarkerAssignmentExhaustive(const CableEndArray& ends, const PointMarkerArray& markers,
                                   const DeviceOutlinePieces& outline, AcDbIntArray& best,
                                   AssignmentSearchStats* stats = nullptr);
int FindPortAssignment(const CableEndArray& ends, const PortArray& ports, const DeviceOutlinePieces& outline,
                       AcDbIntArray& best, AssignmentSearchStats* stats = nullptr);
int FindPortAssignmentExhaustive(const CableEndArray& ends, const PortArray& ports,
                                 const DeviceOutlinePieces& outline, AcDbIntArray& best,
                                 AssignmentSearchStats* stats = nullptr);

// Find and apply: 1 when a map was applied, 0 (drawing unchanged) otherwise.
int SearchMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers,
                           const DeviceOutlinePieces& outline);
int SearchPortAssignment(const CableEndArray& ends, const PortArray& ports, const DeviceOutlinePieces& outline);

// Moves each end onto its target and records the target in the end. 1.
int ApplyMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers, const AcDbIntArray& assignment);
int ApplyPortAssignment(const CableEndArray& ends, const PortArray& ports, const AcDbIntArray& assignment);
