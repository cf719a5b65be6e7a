// The through branches of one diagram device in the three drawing styles:
// up (stepped branches above a straight one on the lowest child's row),
// symmetric (stepped branches about the device row) and narrow (dropped
// branches about the device row).
#include "kor02/diagram/branches.h"

#include "host/db/dbents.h"
#include "kor01/arxtools.h"
#include "kor02/settings/designoptions.h"

namespace {

// Turns each through output of a device into a polyline from the device towards the output's
// farPosition. The three DrawBranches functions choose a list of shapes for the number of outputs;
// drawBranches then pairs shape i with output i, so the outputs must arrive sorted highest first.
// Positions are read as they stand, so the layout has to be finished before.
enum class Shape { kDeviceRow, kChildRow, kDrop, kStep };

struct Branch {
    Shape shape;
    double offset = 0.0;  // above (+) or below (-) the device point
    double step = 0.0;    // right of the device point, for steps
};

// For kStep with d (0, 0), c (2000, 500), offset 100 and step 60 the points are (0, 100), (60,
// 100), (60, 500), (2000, 500). kDeviceRow ignores c.y, so it meets the child only when both share
// a row.
std::vector<AcGePoint2d> branchPoints(const Branch& branch, const AcGePoint2d& d, const AcGePoint2d& c) {
    const double top = d.y + branch.offset;
    switch (branch.shape) {
    case Shape::kDeviceRow: return {{d.x, d.y}, {c.x, d.y}};
    case Shape::kChildRow: return {{d.x, c.y}, {c.x, c.y}};
    case Shape::kDrop: return {{d.x, top}, {d.x, c.y}, {c.x, c.y}};
    case Shape::kStep: return {{d.x, top}, {d.x + branch.step, top}, {d.x + branch.step, c.y}, {c.x, c.y}};
    }
    return {};
}

// Draws the branches (one per output, in list order), records them and
// stores each polyline at both ends of its link.
void drawBranches(const SysDevice* device, const std::vector<SysPort*>& outputs, const std::vector<Branch>& shapes,
                  const AcGePoint2d& offset, std::vector<DiagramCableRecord*>& records) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        SysPort* output = outputs[i];
        const AcDbObjectId polyline =
            AddDiagramPolyline(branchPoints(shapes[i], device->position, output->farPosition), offset);
        // The record is appended even when no polyline was added, with a null id in it, so records
        // grow by one per output.
        records.push_back(new DiagramCableRecord{output->link ? output->link->planCable : AcDbObjectId(), polyline});
        output->diagramPolyline = polyline;
        if (output->link && output->link->to) output->link->to->diagramPolyline = polyline;
    }
}

// The upper bound matches the four-row shape tables, and zero must be refused because the index n
// - 1 would wrap around.
bool drawableCount(size_t n) { return n >= 1 && n <= 4; }

}  // namespace

AcDbObjectId AddDiagramPolyline(const std::vector<AcGePoint2d>& points, const AcGePoint2d& offset) {
    auto* polyline = new AcDbPolyline;
    for (const AcGePoint2d& point : points) {
        polyline->addVertexAt(polyline->numVerts(), AcGePoint2d(point.x + offset.x, point.y + offset.y), 0.0, -1.0,
                              -1.0);
    }
    const AcDbObjectId id = GUARXTOOLS.addToModelSpace(polyline, true, nullptr);
    // A null id means the database did not take the polyline, so it is still this function's to
    // delete.
    if (id.isNull()) delete polyline;
    return id;
}

void DrawBranchesUp(const SysDevice* device, const std::vector<SysPort*>& outputs, const AcGePoint2d& offset,
                    std::vector<DiagramCableRecord*>& records) {
    const size_t n = outputs.size();
    if (!drawableCount(n)) return;
    const double step = theOptions.m_dXx * 3 * 0.01;
    std::vector<Branch> shapes;
    // Four outputs get offsets 300, 200, 100 and steps of step, step + 200, step + 400: the
    // highest branch turns up first and the lower lines pass beneath its riser. For one output the
    // loop adds nothing and only the straight branch remains.
    for (size_t i = 1; i < n; ++i) {
        shapes.push_back({Shape::kStep, 100.0 * static_cast<double>(n - i), step + 200.0 * static_cast<double>(i - 1)});
    }
    shapes.push_back({Shape::kChildRow});
    drawBranches(device, outputs, shapes, offset, records);
}

void DrawBranchesSymmetric(const SysDevice* device, const std::vector<SysPort*>& outputs, const AcGePoint2d& offset,
                           std::vector<DiagramCableRecord*>& records) {
    const size_t n = outputs.size();
    if (!drawableCount(n)) return;
    const double s = theOptions.m_dXx * 3 * 0.01;
    const std::vector<Branch> shapes[] = {
        {{Shape::kDeviceRow}},
        {{Shape::kStep, 100.0, s}, {Shape::kStep, -100.0, s}},
        {{Shape::kStep, 100.0, s}, {Shape::kDeviceRow}, {Shape::kStep, -100.0, s}},
        {{Shape::kStep, 200.0, s}, {Shape::kStep, 100.0, s + 200.0}, {Shape::kStep, -100.0, s + 200.0},
         {Shape::kStep, -200.0, s}},
    };
    drawBranches(device, outputs, shapes[n - 1], offset, records);
}

void DrawBranchesNarrow(const SysDevice* device, const std::vector<SysPort*>& outputs, const AcGePoint2d& offset,
                        std::vector<DiagramCableRecord*>& records) {
    const size_t n = outputs.size();
    if (!drawableCount(n)) return;
    const double s = 0.01 * theOptions.m_dXx;
    // With four outputs the inner pair steps aside by s; dropped at the device's own x, it could
    // run along the outer pair's vertical lines.
    const std::vector<Branch> shapes[] = {
        {{Shape::kDeviceRow}},
        {{Shape::kDrop, 100.0}, {Shape::kDrop, -100.0}},
        {{Shape::kDrop, 100.0}, {Shape::kDeviceRow}, {Shape::kDrop, -100.0}},
        {{Shape::kDrop, 200.0}, {Shape::kStep, 100.0, s}, {Shape::kStep, -100.0, s}, {Shape::kDrop, -200.0}},
    };
    drawBranches(device, outputs, shapes[n - 1], offset, records);
}
