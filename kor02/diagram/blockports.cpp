// Connection-point measurements on a temporary, unturned reference of a
// device's block definition that never enters the drawing.
#include "kor02/diagram/blockports.h"

#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "kor01/arxtools.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Points closer than this in x belong to one column.
constexpr double kColumnTolerance = 100.0;

// The connection points of the definition named name, in the order the
// exploded reference returns them; nothing when the name is not found.
std::optional<std::vector<AcGePoint3d>> definitionPoints(const CString& name) {
    AcDbObjectId definition;
    if (GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), name, definition) != Acad::eOk) return std::nullopt;
    AcDbBlockReference reference(AcGePoint3d(0.0, 0.0, 0.0), definition);
    reference.setRotation(0.0);
    reference.setScaleFactors(AcGeScale3d(1.0, 1.0, 1.0));
    AcDbVoidPtrArray pieces;
    reference.explode(pieces);
    std::vector<AcGePoint3d> points;
    for (void* piece : pieces) {
        auto* entity = static_cast<AcDbEntity*>(piece);
        if (const AcDbPoint* point = AcDbPoint::cast(entity)) points.push_back(point->position());
        delete entity;
    }
    return points;
}

// The name of the reference's block definition, optionally normalised.
std::optional<CString> blockNameOf(AcDbObjectId blockId, bool normalise) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(blockId, AcDb::kForRead);
    if (!entity) return std::nullopt;
    std::optional<CString> name;
    if (const AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) {
        CString text;
        if (GUARXTOOLS.symbolIdToName(reference->blockTableRecord(), text) == Acad::eOk) name = text;
    }
    entity->close();
    if (name && normalise) NormalizeCouplerName(*name);
    return name;
}

// Takes the lowest remaining point each time; the first of equal ones.
void sortByY(std::vector<AcGePoint3d>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        size_t lowest = i;
        for (size_t k = i + 1; k < points.size(); ++k) {
            if (points[k].y < points[lowest].y) lowest = k;
        }
        if (lowest != i) std::swap(points[i], points[lowest]);
    }
}

}  // namespace

void GetBlockPortGaps(AcDbObjectId blockId, std::vector<double>& gaps) {
    const std::optional<CString> name = blockNameOf(blockId, false);
    if (!name) return;
    const std::optional<std::vector<AcGePoint3d>> points = definitionPoints(*name);
    if (!points || points->empty()) return;
    std::vector<AcGePoint3d> first, other;
    const double firstX = points->front().x;
    for (const AcGePoint3d& point : *points) {
        (std::fabs(point.x - firstX) < kColumnTolerance ? first : other).push_back(point);
    }
    std::vector<AcGePoint3d>& column = first.size() == 1 ? other : first;
    sortByY(column);
    for (size_t i = 1; i < column.size(); ++i) gaps.push_back(column[i].y - column[i - 1].y);
}

double GetBlockPortDepth(AcDbObjectId blockId) {
    const std::optional<CString> name = blockNameOf(blockId, true);
    if (!name) return 0.0;
    const std::optional<std::vector<AcGePoint3d>> points = definitionPoints(*name);
    if (!points) return 0.0;
    double lowest = 0.0;
    for (const AcGePoint3d& point : *points) lowest = std::min(lowest, point.y);
    return -lowest;
}

int NormalizeCouplerName(CString& name) {
    if (name.Find(L"耦合") >= 0) name = L"向上耦合器";
    return 1;
}
