// The alignment commands nta, nba, nla, nra, nve and nhe. The devices'
// notifications stay on, so each moved device pulls its linked cable ends
// along.
#include "kor02/tools/align.h"

#include "host/db/resbuf.h"
#include "kor01/arxtools.h"
#include "kor02/shell/korcommands.h"
#include "kordb/kordb.h"

#include <vector>

namespace {

// The selected device blocks, open for reading; closed by the destructor.
class OpenDeviceBlocks {
public:
    OpenDeviceBlocks() {
        resbuf* filter = acutBuildList(RTDXF0, L"INSERT", -3, 1001, L"KORAPPNAME", 0);
        const AcDbObjectIdArray ids = GUARXTOOLS.SelectObjects(filter, L"\n选择对象:");
        acutRelRb(filter);
        if (ids.length() < 2) return;
        for (const AcDbObjectId& id : ids) {
            AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForRead);
            if (!entity) continue;
            if (AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
                m_blocks.push_back(block);
            } else {
                entity->close();
            }
        }
    }
    ~OpenDeviceBlocks() {
        for (AcDbBlockReference* block : m_blocks) block->close();
    }
    OpenDeviceBlocks(const OpenDeviceBlocks&) = delete;
    OpenDeviceBlocks& operator=(const OpenDeviceBlocks&) = delete;

    std::vector<AcDbBlockReference*>& blocks() { return m_blocks; }

private:
    std::vector<AcDbBlockReference*> m_blocks;
};

void moveTo(AcDbBlockReference* block, double x, double y) {
    block->upgradeOpen();
    MoveBlockWithAttributes(block, AcGePoint3d(x, y, 0.0));
}

// Coordinate 0 is X, 1 is Y.
double coordinate(const AcDbBlockReference* block, int axis) {
    const AcGePoint3d p = block->position();
    return axis == 0 ? p.x : p.y;
}

// Aligns the blocks to the smallest (toLow) or largest value of the axis;
// the block that holds that value stays where it is.
void alignAlong(int axis, bool toLow) {
    VQDefEntityReactorManager notificationsOn(0);
    OpenDeviceBlocks selection;
    std::vector<AcDbBlockReference*>& blocks = selection.blocks();
    if (blocks.size() < 2) return;
    double low = 1000000000.0, high = -1000000000.0;
    size_t lowIndex = 0, highIndex = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const double c = coordinate(blocks[i], axis);
        if (c < low) {
            low = c;
            lowIndex = i;
        }
        if (c > high) {
            high = c;
            highIndex = i;
        }
    }
    const double target = toLow ? low : high;
    const size_t keep = toLow ? lowIndex : highIndex;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i == keep) continue;
        const AcGePoint3d p = blocks[i]->position();
        if (axis == 0) {
            moveTo(blocks[i], target, p.y);
        } else {
            moveTo(blocks[i], p.x, target);
        }
    }
}

// Spreads the blocks evenly along the axis between the two outermost.
void spreadAlong(int axis) {
    VQDefEntityReactorManager notificationsOn(0);
    OpenDeviceBlocks selection;
    std::vector<AcDbBlockReference*>& blocks = selection.blocks();
    if (blocks.size() < 2) return;
    for (size_t p = 0; p < blocks.size(); ++p) {
        size_t best = p;
        for (size_t k = p + 1; k < blocks.size(); ++k) {
            if (coordinate(blocks[k], axis) < coordinate(blocks[best], axis)) best = k;
        }
        if (best != p) std::swap(blocks[p], blocks[best]);
    }
    const double first = coordinate(blocks.front(), axis);
    const double step = (coordinate(blocks.back(), axis) - first) / static_cast<double>(blocks.size() - 1);
    for (size_t i = 1; i + 1 < blocks.size(); ++i) {
        const AcGePoint3d p = blocks[i]->position();
        const double at = first + static_cast<double>(i) * step;
        if (axis == 0) {
            moveTo(blocks[i], at, p.y);
        } else {
            moveTo(blocks[i], p.x, at);
        }
    }
}

}  // namespace

void MoveBlockWithAttributes(AcDbBlockReference* block, const AcGePoint3d& target) {
    // The host's block transform carries the attributes (each opened for
    // writing and closed) and the record's tracked points with the block.
    block->transformBy(AcGeMatrix3d::translation(target - block->position()));
}

void AlignDevicesVertically(bool toTop) { alignAlong(1, !toTop); }

void AlignDevicesHorizontally(bool toLeft) { alignAlong(0, toLeft); }

void nta() { AlignDevicesVertically(true); }
void nba() { AlignDevicesVertically(false); }
void nla() { AlignDevicesHorizontally(true); }
void nra() { AlignDevicesHorizontally(false); }
void nve() { spreadAlong(1); }
void nhe() { spreadAlong(0); }
