// The diagram tree's records and the breadth-first walk over the plan's
// port and cable links that builds them.
#include "kor02/diagram/systree.h"

#include "host/db/dbents.h"
#include "kor02/diagram/blockports.h"
#include "kor02/diagram/outline.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/model/koropened.h"
#include "kordb/kordb.h"

#include <memory>
#include <unordered_set>

// Builds the diagram tree from the plan level by level: expanding a device sorts its ports against
// the port it was entered by, and follows the linked cables on through and side ports to new child
// devices. Each followed cable becomes an output port, a link and an input port, tying feeder and
// child in both directions. A device deletes its own ports, while links belong to the list that
// FreeDeviceTree empties, so the tree must be released through that function once nothing refers
// to it.
SysDevice::~SysDevice() {
    for (SysPort* port : ports) delete port;
}

namespace {

struct OutlineDeleter {
    void operator()(AcDbPolyline* outline) const { delete outline; }
};

// One walk: the lists it fills and the plan devices already in the tree.
class TreeWalk {
public:
    TreeWalk(std::vector<SysDevice*>& leaves, std::vector<SysDevice*>& devices, std::vector<SysLink*>& links)
        : m_leaves(leaves), m_devices(devices), m_links(links) {}

    SysDevice* addDevice(AcDbObjectId planDevice, int entryPort) {
        auto* device = new SysDevice;
        device->entryPort = entryPort;
        device->planDevice = planDevice;
        m_devices.push_back(device);
        // Registered on creation rather than on expansion, so a device reachable by two cables
        // gets one parent, the first to reach it, and a ring of cables ends.
        m_inTree.insert(planDevice);
        return device;
    }

    // Gives the device its outputs and children; the children join next.
    void expand(SysDevice* device, bool isSource, std::vector<SysDevice*>& next) {
        AcDbPolyline* rawOutline = nullptr;
        GetDeviceOutline(device->planDevice, rawOutline);
        const std::unique_ptr<AcDbPolyline, OutlineDeleter> outline(rawOutline);
        // The source passes without an outline because its entry port -1 makes every port through.
        // Any other device stops here: it stays in the tree, childless, but is not listed as a
        // leaf.
        if (!outline && !isSource) return;

        const KorOpened<> object(GUEntity.OpenDefEntity(device->planDevice, 1, false));
        if (!object || !object->IsKindOf(&CKorNote::classCKorNote)) return;
        const auto* note = static_cast<const CKorNote*>(object.get());
        device->kind = note->m_nKind;
        device->subKind = note->m_nSubKind;

        AcDbIntArray same, through, side;
        ClassifyDevicePorts(outline.get(), note->m_arrPorts, note->GetInsertPt(), device->entryPort, same, through,
                            side);
        device->blockPortDepth = GetBlockPortDepth(device->planDevice);

        bool hasChild = false;
        // The compound assignment calls follow for every port; a short-circuiting || would stop at
        // the first child. Ports on the entry edge are not followed.
        for (int index : through) hasChild |= follow(device, note->m_arrPorts[index], kSysPortThrough, next);
        for (int index : side) hasChild |= follow(device, note->m_arrPorts[index], kSysPortSide, next);
        if (!hasChild) m_leaves.push_back(device);
    }

private:
    // Makes the output, the link and the child for one linked plan port.
    bool follow(SysDevice* device, const CKorPort* port, int kind, std::vector<SysDevice*>& next) {
        if (!port->m_bLinked || !port->m_idCable.isValid()) return false;
        const KorOpened<> object(GUEntity.OpenDefEntity(port->m_idCable, 1, false));
        if (!object || !object->IsKindOf(&CKorLine::classCKorLine)) return false;
        const auto* cable = static_cast<const CKorLine*>(object.get());
        // A cable may be drawn in either direction. If it starts at B port 2 and ends at A port 0,
        // expanding A gives far = B and farEntry = 2.
        const bool leftFromStart = cable->m_idStartNote == device->planDevice;
        const AcDbObjectId far = leftFromStart ? cable->m_idEndNote : cable->m_idStartNote;
        const int farEntry = leftFromStart ? cable->m_nEndPort : cable->m_nStartPort;
        // Tested before anything is allocated, so a refused cable leaves no port or link behind.
        if (!far.isValid() || m_inTree.contains(far)) return false;

        auto* output = new SysPort;
        output->kind = kind;
        output->owner = device;
        auto* input = new SysPort;
        input->kind = kSysPortInput;
        auto* link = new SysLink{port->m_idCable, output, input};
        output->link = link;
        input->link = link;

        SysDevice* child = addDevice(far, farEntry);
        next.push_back(child);
        m_links.push_back(link);
        device->ports.push_back(output);
        if (kind == kSysPortThrough) {
            device->throughOutputs.push_back(output);
        } else {
            // With several side outputs this keeps the last one; all of them remain in ports.
            device->sideOutput = output;
        }
        child->ports.push_back(input);
        child->inputPort = input;
        input->owner = child;
        return true;
    }

    std::vector<SysDevice*>& m_leaves;
    std::vector<SysDevice*>& m_devices;
    std::vector<SysLink*>& m_links;
    std::unordered_set<AcDbObjectId> m_inTree;
};

}  // namespace

void BuildDeviceTree(AcDbObjectId sourceId, SysDevice*& root, std::vector<SysDevice*>& leaves,
                     std::vector<SysDevice*>& devices, std::vector<SysLink*>& links) {
    // Measuring a device turns its block for a moment.
    const VQDefEntityReactorManager suspended(1);
    TreeWalk walk(leaves, devices, links);
    root = walk.addDevice(sourceId, -1);
    std::vector<SysDevice*> level{root};
    while (!level.empty()) {
        std::vector<SysDevice*> next;
        // Children go into a separate list because appending to level would invalidate this loop's
        // iterators.
        for (SysDevice* device : level) walk.expand(device, device == root, next);
        level.swap(next);
    }
}

void FreeDeviceTree(std::vector<SysDevice*>& devices, std::vector<SysLink*>& links) {
    // Deleting a device frees its ports without touching their links, so the links can go second.
    // Pointers kept elsewhere, such as the root and leaves, dangle afterwards.
    for (SysDevice* device : devices) delete device;
    for (SysLink* link : links) delete link;
    devices.clear();
    links.clear();
}
