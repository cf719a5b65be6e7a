// A small design for the link tests, drawn by code in the working drawing:
// a signal source feeding a power splitter whose two branches run to two
// antennas, with the check that every link of the drawing is mutual or
// absent on both sides.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CKorLine;
class CKorNote;

namespace linktest {

// Source at (0,0) with its port at the centre; splitter at (3000,0) with
// ports left (2900,0), right (3100,40) and (3100,-40) and a free one on top
// (3000,100); antennas at (6000,2000) and (6000,-2000), ports at their
// centres. The feed runs from the source to the splitter's left port, the
// branches (L-shaped) from the right ports to the antennas; all linked.
struct Design {
    AcDbObjectId source, splitter, antenna1, antenna2;
    AcDbObjectId feed, branch1, branch2;
};
Design DrawDesign();

// Block definitions of the test's devices (outline of half side 100 and
// one point marker per port, in block coordinates); the drawing's block of
// that name when it has one.
AcDbObjectId DeviceBlock(const wchar_t* name, const std::vector<AcGePoint3d>& ports);
// A device reference with a fresh device record, one port per offset.
AcDbObjectId PlaceDevice(AcDbObjectId block, const AcGePoint3d& at, const std::vector<AcGePoint3d>& ports,
                         int kind, int subKind);
// A cable polyline with a cable record, both ends free.
AcDbObjectId DrawCable(const std::vector<AcGePoint2d>& points);
// Records the link on both sides.
void Link(AcDbObjectId cable, bool atStart, AcDbObjectId device, int port);

// Every link in the drawing is mutual or absent on both sides, and (with
// geometry) every linked cable end lies on its port.
::testing::AssertionResult LinksSound(bool geometry = true);
#define EXPECT_LINKS_SOUND() EXPECT_TRUE(::linktest::LinksSound())

// The link of a cable end as recorded by the cable.
struct EndLink {
    AcDbObjectId device;
    int port = -1;
};
EndLink StartOf(AcDbObjectId cable);
EndLink EndOf(AcDbObjectId cable);
// The cable recorded by a device port (null when the port is free).
AcDbObjectId PortCable(AcDbObjectId device, int port);
AcGePoint3d PortPosition(AcDbObjectId device, int port);
AcGePoint3d CableStart(AcDbObjectId cable);
AcGePoint3d CableEnd(AcDbObjectId cable);
std::vector<AcGePoint2d> CableVertices(AcDbObjectId cable);
// Model-space entities of the working drawing in order, erased ones left out.
std::vector<AcDbObjectId> Entities();
// Entities carrying a cable / device record.
bool IsCable(AcDbObjectId id);
bool IsDevice(AcDbObjectId id);

}  // namespace linktest
