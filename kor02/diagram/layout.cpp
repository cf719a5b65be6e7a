// The tree layout: levels and heights from the leaves, the longest through
// chain on row 0, and the remaining branches row by row. The depth-first
// pass keeps its own stack so a deep subtree cannot exhaust the call stack.
#include "kor02/diagram/layout.h"

#include "kor02/settings/designoptions.h"

#include <algorithm>
#include <utility>

namespace {

// The tree height and the row accumulator of the current layout.
int theTreeHeight = 0;
int theRowAccumulator = 0;

SysPort* firstInput(const SysDevice* device) {
    for (SysPort* port : device->ports) {
        if (port->kind == kSysPortInput) return port;
    }
    return nullptr;
}

SysDevice* fedDevice(const SysPort* output) {
    return output->link && output->link->to ? output->link->to->owner : nullptr;
}

double columnX(const SysDevice* device) { return (theTreeHeight - device->height) * theOptions.m_dXx; }

// The outputs of the device but excluded, in the order their branches are
// placed: through outputs by level descending (a later port before earlier
// ones of its level), then the side outputs, the device's last one last.
std::vector<SysPort*> branchOrder(const SysDevice* device, const SysPort* excluded) {
    std::vector<SysPort*> order;
    std::vector<SysPort*> sides;
    for (SysPort* port : device->ports) {
        if (port == excluded) continue;
        if (port->kind == kSysPortThrough) {
            auto at = std::find_if(order.begin(), order.end(),
                                   [port](const SysPort* other) { return other->level <= port->level; });
            order.insert(at, port);
        } else if (port->kind == kSysPortSide) {
            sides.push_back(port);
        }
    }
    // The device's own side output goes last, after any other side output.
    auto last = std::find(sides.begin(), sides.end(), device->sideOutput);
    if (last != sides.end()) std::rotate(last, last + 1, sides.end());
    order.insert(order.end(), sides.begin(), sides.end());
    return order;
}

}  // namespace

SysPort* PropagatePortLevel(SysPort* input) {
    if (!input->link || !input->link->from) return nullptr;
    SysPort* from = input->link->from;
    from->level = input->level + 1;
    SysDevice* feeder = from->owner;
    if (!feeder) return nullptr;
    feeder->height = std::max(feeder->height, from->level);
    SysPort* feederInput = firstInput(feeder);
    if (feederInput && feederInput->level < from->level) {
        feederInput->level = from->level;
        return feederInput;
    }
    return nullptr;
}

SysDevice* FindDeepestLeaf(SysDevice* root) {
    SysDevice* device = root;
    for (;;) {
        const SysPort* best = nullptr;
        for (const SysPort* port : device->ports) {
            if (port->kind == kSysPortThrough && port->level > 0 && (!best || port->level > best->level)) best = port;
        }
        SysDevice* next = best ? fedDevice(best) : nullptr;
        if (!next) return device;
        device = next;
    }
}

void LayoutBranches(SysDevice* device, const SysPort* excluded) {
    std::vector<std::pair<std::vector<SysPort*>, size_t>> stack;
    stack.emplace_back(branchOrder(device, excluded), 0);
    while (!stack.empty()) {
        auto& [order, index] = stack.back();
        if (index == order.size()) {
            stack.pop_back();
            continue;
        }
        SysDevice* child = fedDevice(order[index++]);
        if (!child) continue;
        child->position.x = columnX(child);
        child->position.y = static_cast<double>(theRowAccumulator) + theOptions.m_dYy;
        if (child->height == 0) {
            theRowAccumulator += static_cast<int>(theOptions.m_dYy);
        } else {
            stack.emplace_back(branchOrder(child, nullptr), 0);
        }
    }
}

void LayoutDeviceTree(SysDevice* root, const std::vector<SysDevice*>& leaves) {
    theTreeHeight = 0;
    theRowAccumulator = 0;
    for (SysDevice* leaf : leaves) {
        if (leaf->ports.size() != 1 || leaf->ports.front()->kind != kSysPortInput) continue;
        int count = 0;
        for (SysPort* port = leaf->ports.front(); port; port = PropagatePortLevel(port)) ++count;
        theTreeHeight = std::max(theTreeHeight, count);
    }

    SysDevice* device = FindDeepestLeaf(root);
    // The chain ends at a leaf, whose height is 0; where it ends at a
    // device with other outputs, that device keeps its own column and its
    // children are placed like every other branch.
    device->position = AcGePoint2d(columnX(device), 0.0);
    LayoutBranches(device, nullptr);
    for (;;) {
        const SysPort* input = firstInput(device);
        if (!input || !input->link || !input->link->from || !input->link->from->owner) return;
        const SysPort* from = input->link->from;
        SysDevice* feeder = from->owner;
        feeder->position = AcGePoint2d(columnX(feeder), device->position.y);
        LayoutBranches(feeder, from);
        if (feeder == device) return;
        device = feeder;
    }
}
