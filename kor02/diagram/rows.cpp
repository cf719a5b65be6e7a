// The row adjustment of the laid-out tree: in passes from the leaves toward
// the source, each device whose through outputs have all heard their fed
// device's position takes the row its layout mode derives from them.
#include "kor02/diagram/blockports.h"
#include "kor02/diagram/layout.h"
#include "kor02/settings/designoptions.h"

#include <algorithm>
#include <unordered_set>

namespace {

SysDevice* fedDevice(const SysPort* output) {
    return output->link && output->link->to ? output->link->to->owner : nullptr;
}

// Mode 3: the children of a device none of whose children has a through
// output are spaced like the connection points of its block, the lowest staying put.
// A block with fewer gaps than children leaves the remaining ones one row
// step apart, as the layout put them.
void spreadChildren(const SysDevice* device) {
    std::vector<SysDevice*> children;
    for (const SysPort* output : device->throughOutputs) {
        SysDevice* child = fedDevice(output);
        if (!child) return;
        if (!child->throughOutputs.empty()) return;
        children.push_back(child);
    }
    std::vector<double> gaps;
    GetBlockPortGaps(device->planDevice, gaps);
    for (size_t i = 0; i < children.size(); ++i) {
        size_t lowest = i;
        for (size_t k = i + 1; k < children.size(); ++k) {
            if (children[k]->position.y < children[lowest]->position.y) lowest = k;
        }
        if (lowest != i) std::swap(children[i], children[lowest]);
    }
    double sum = 0.0;
    for (size_t k = 1; k < children.size(); ++k) {
        if (k - 1 < gaps.size()) sum += gaps[k - 1] - theOptions.m_dYy;
        children[k]->position.y += sum;
    }
}

// The row of a device all of whose through outputs are placed.
double adjustedRow(const SysDevice* device, int mode) {
    std::vector<double> rows;
    for (const SysPort* port : device->ports) {
        if (port->kind == kSysPortThrough) rows.push_back(port->farPosition.y);
    }
    if (mode == kSysModeUp) {
        double lowest = 1e8;
        for (double y : rows) lowest = std::min(lowest, y);
        return lowest + device->blockPortDepth;
    }
    if (mode == kSysModeSymmetric || mode == kSysModeNarrow || mode == kSysModeSpread) {
        if (rows.empty()) return device->position.y;
        if (rows.size() == 3) {
            std::sort(rows.begin(), rows.end());
            return rows[1];
        }
        double sum = 0.0;
        for (double y : rows) sum += y;
        return sum / static_cast<double>(rows.size());
    }
    return device->position.y;
}

bool allThroughPlaced(const SysDevice* device) {
    return std::all_of(device->ports.begin(), device->ports.end(),
                       [](const SysPort* port) { return port->kind != kSysPortThrough || port->placed; });
}

}  // namespace

void AdjustDiagramRows(const std::vector<SysDevice*>& leaves, int mode, const std::vector<SysDevice*>& devices) {
    if (mode == kSysModeSpread) {
        for (const SysDevice* device : devices) {
            if (device->throughOutputs.size() > 1) spreadChildren(device);
        }
    }
    std::vector<SysDevice*> current = leaves;
    while (!current.empty()) {
        // A device reached from several outputs in one pass is taken once:
        // its row would come out the same each time.
        std::vector<SysDevice*> feeders;
        std::unordered_set<const SysDevice*> seen;
        for (const SysDevice* device : current) {
            const SysPort* input = device->inputPort;
            if (!input || !input->link || !input->link->from) continue;
            SysPort* from = input->link->from;
            if (from->kind != kSysPortThrough) continue;
            from->farPosition = device->position;
            from->placed = 1;
            if (from->owner && seen.insert(from->owner).second) feeders.push_back(from->owner);
        }
        std::vector<SysDevice*> next;
        for (SysDevice* feeder : feeders) {
            if (!allThroughPlaced(feeder)) continue;
            next.push_back(feeder);
            feeder->position.y = adjustedRow(feeder, mode);
        }
        current.swap(next);
    }
}
