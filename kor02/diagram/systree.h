// The in-memory tree of a system diagram: one record per device reached
// from a signal source over the plan's cable links, one per cable followed
// and one per end of it, and the walk that builds them from the plan.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"

#include <vector>

struct SysDevice;
struct SysLink;

// The role of a link end at its device.
enum SysPortKind : int {
    kSysPortInput = 0,    // the end at the device the link feeds
    kSysPortThrough = 1,  // an output opposite the entry side (every output of a source)
    kSysPortSide = 2,     // an output on a side next to the entry side
};

// One end of a link.
struct SysPort {
    int kind = kSysPortInput;
    // Output: links from it to the farthest leaf beyond it. Input: its
    // device's height.
    int level = 0;
    SysLink* link = nullptr;     // not owned
    SysDevice* owner = nullptr;  // not owned
    // Through outputs: 1 once the row adjustment copied the fed device's
    // position into farPosition.
    int placed = 0;
    AcGePoint2d farPosition;
    // The diagram polyline drawn for this port's link (both ends hold it).
    AcDbObjectId diagramPolyline;
};

// One plan cable followed by the walk.
struct SysLink {
    AcDbObjectId planCable;
    SysPort* from = nullptr;  // output of the feeding device
    SysPort* to = nullptr;    // input of the fed device
};

// One device of the tree. Destroying it destroys its ports.
struct SysDevice {
    SysDevice() = default;
    ~SysDevice();
    SysDevice(const SysDevice&) = delete;
    SysDevice& operator=(const SysDevice&) = delete;

    // Owned: the input first (none for the source), then the outputs in
    // the order made, through outputs before side outputs.
    std::vector<SysPort*> ports;
    SysPort* inputPort = nullptr;
    // The last side output made.
    SysPort* sideOutput = nullptr;
    // Not owned: the outputs of kind through, in the order made.
    std::vector<SysPort*> throughOutputs;
    // Diagram position relative to the layout origin.
    AcGePoint2d position;
    // Links from the device to its farthest leaf.
    int height = 0;
    // Index in the plan device's port list of the port the feeding cable
    // arrives at; -1 for the source.
    int entryPort = -1;
    AcDbObjectId planDevice;
    double blockPortDepth = 0.0;
    // Copied from the plan device when the device is expanded; a device
    // that is not expanded keeps kind -1 and sub-kind 10000.
    int kind = -1;
    int subKind = 10000;
};

// One diagram polyline and the plan cable it stands for.
struct DiagramCableRecord {
    AcDbObjectId planCable;
    AcDbObjectId diagramPolyline;
};

// Walks breadth-first from the source over the linked cables and appends
// every device made (root first) to devices, every expanded device that got
// no child to leaves and every link to links; root is the source's record.
// A device already in the tree is not entered again, so cables that close a
// ring or lead back to a device end the walk there.
void BuildDeviceTree(AcDbObjectId sourceId, SysDevice*& root, std::vector<SysDevice*>& leaves,
                     std::vector<SysDevice*>& devices, std::vector<SysLink*>& links);

// Deletes the devices (with their ports) and the links, and empties the
// lists.
void FreeDeviceTree(std::vector<SysDevice*>& devices, std::vector<SysLink*>& links);
