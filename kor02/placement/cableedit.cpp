// The commands that edit feeder cable polylines after they are drawn: ull
// merges two cables, exll extends one at an end, avll adds a vertex, dvll
// removes one, upll squares a corner and bll breaks cables at their
// crossings into separate cables.
//
// exll, avll, dvll and upll change only the polyline, with the data
// objects' notifications on, so that the cable's own reaction to the edit
// re-links its ends and refreshes its label. ull and bll do their link
// work themselves with the notifications suspended.
#include "kor02/model/korline.h"
#include "kor02/placement/merge.h"
#include "kor02/shell/korcommands.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include "host/db/dbents.h"
#include "host/db/resbuf.h"
#include "host/ed/edget.h"
#include "host/ed/edprint.h"

#include <utility>
#include <vector>

namespace {

const wchar_t* const kPickPolyline = L"\n选择对象多段线:";
constexpr double kFarAway = 1000000000.0;
// Pieces of a broken cable this long or shorter are dropped.
constexpr double kShortestPiece = 1.0;

// The filter of the polyline edits: any lightweight polyline, or (bll)
// only those carrying the system's data.
class PolylineFilter {
public:
    explicit PolylineFilter(bool systemDataOnly)
        : m_rb(systemDataOnly ? acutBuildList(RTDXF0, L"LWPOLYLINE", -3, 1001, L"KORAPPNAME", 0)
                              : acutBuildList(RTDXF0, L"LWPOLYLINE", 0)) {}
    ~PolylineFilter() { acutRelRb(m_rb); }
    PolylineFilter(const PolylineFilter&) = delete;
    PolylineFilter& operator=(const PolylineFilter&) = delete;
    const resbuf* get() const { return m_rb; }

private:
    resbuf* m_rb;
};

// The after value of NotificationState that restores the state found at
// the start.
constexpr int kRestorePrevious = -1;

// Sets the notification state for the command and, on leaving, puts the
// state that the command leaves behind. Declared before the polyline it
// guards, so that the polyline is closed (and the cable hears its edit)
// before the state changes.
class NotificationState {
public:
    NotificationState(int during, int after) : m_previous(GUEntity.CloseDefEntityReactor(during)), m_after(after) {}
    ~NotificationState() { GUEntity.CloseDefEntityReactor(m_after < 0 ? m_previous : m_after); }
    NotificationState(const NotificationState&) = delete;
    NotificationState& operator=(const NotificationState&) = delete;

private:
    int m_previous;
    int m_after;
};

// An open polyline that is closed when it goes out of scope.
class OpenPolyline {
public:
    OpenPolyline(AcDbObjectId id, AcDb::OpenMode mode) : m_entity(GUARXTOOLS.openAcDbEntity(id, mode)) {}
    ~OpenPolyline() {
        if (m_entity) m_entity->close();
    }
    OpenPolyline(const OpenPolyline&) = delete;
    OpenPolyline& operator=(const OpenPolyline&) = delete;
    AcDbPolyline* get() const { return AcDbPolyline::cast(m_entity); }

private:
    AcDbEntity* m_entity;
};

bool isCable(AcDbObjectId id) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    if (!object) return false;
    const bool cable = object->IsKindOf(&CKorLine::classCKorLine);
    object->CloseDefEntity();
    return cable;
}

// A polyline picked by the user with the prompt; the pick point in pick.
AcDbObjectId pickPolyline(const wchar_t* prompt, AcGePoint3d& pick) {
    const PolylineFilter filter(false);
    return GUARXTOOLS.SelectObject(filter.get(), prompt, pick);
}

// Picks a polyline and, when it has at least minVerts vertices, hands it
// open for read to edit with the pick point.
template <typename Edit>
void editPickedPolyline(unsigned int minVerts, Edit edit) {
    AcGePoint3d pick;
    const AcDbObjectId id = pickPolyline(kPickPolyline, pick);
    if (id.isNull()) return;
    const OpenPolyline open(id, AcDb::kForRead);
    AcDbPolyline* pline = open.get();
    if (!pline || pline->numVerts() < minVerts) return;
    edit(pline, pick);
}

double planeDistance(const AcGePoint2d& a, const AcGePoint3d& b) {
    return a.distanceTo(AcGePoint2d(b.x, b.y));
}

// The vertex of indexes first..last nearest the point in the plane; the
// lowest index of equally near ones.
unsigned int nearestVertex(const AcDbPolyline* pline, const AcGePoint3d& point, unsigned int first,
                           unsigned int last) {
    double best = kFarAway;
    unsigned int found = first;
    for (unsigned int i = first; i <= last; ++i) {
        AcGePoint2d vertex;
        pline->getPointAt(i, vertex);
        const double d = planeDistance(vertex, point);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

// A new vertex takes the polyline's own width: the width its vertices
// share (a cable's style gives every vertex the width of its kind), else
// the polyline's constant width.
void addPlaneVertex(AcDbPolyline* pline, unsigned int index, const ads_point point) {
    double width = -1.0;
    if (pline->getConstantWidth(width) != Acad::eOk) width = -1.0;
    pline->addVertexAt(index, AcGePoint2d(point[0], point[1]), 0.0, width, width);
}

double curveLength(const AcDbCurve* curve) {
    double endParam = 0.0, length = 0.0;
    if (curve->getEndParam(endParam) != Acad::eOk || curve->getDistAtParam(endParam, length) != Acad::eOk)
        return 0.0;
    return length;
}

// One selected cable being broken: its open polyline and the points where
// other cables cross it.
struct BrokenCable {
    AcDbObjectId id;
    AcDbPolyline* pline = nullptr;
    AcGePoint3dArray crossings;
};

// The crossings ordered by their distance along the polyline from its
// start; crossings without a distance are dropped.
void orderCrossings(BrokenCable& cable) {
    std::vector<std::pair<AcGePoint3d, double>> along;
    for (const AcGePoint3d& p : cable.crossings) {
        double d = 0.0;
        if (cable.pline->getDistAtPoint(p, d) == Acad::eOk) along.emplace_back(p, d);
    }
    // Selection sort, the first of equal distances taken first.
    for (size_t i = 0; i < along.size(); ++i) {
        size_t smallest = i;
        for (size_t k = i + 1; k < along.size(); ++k)
            if (along[k].second < along[smallest].second) smallest = k;
        std::swap(along[i], along[smallest]);
    }
    cable.crossings.setLogicalLength(0);
    for (const auto& entry : along) cable.crossings.append(entry.first);
}

// Adds the pieces between consecutive crossings (and the polyline's ends)
// longer than the shortest piece to model space; their ids in order.
AcDbObjectIdArray addPieces(const BrokenCable& cable) {
    AcDbObjectIdArray pieces;
    AcGePoint3d from, end;
    cable.pline->getStartPoint(from);
    cable.pline->getEndPoint(end);
    auto addPiece = [&](const AcGePoint3d& to) {
        AcDbPolyline* piece = GUARXTOOLS.GetPartPline(cable.pline, from, to);
        if (piece && curveLength(piece) > kShortestPiece) {
            const AcDbObjectId id = GUARXTOOLS.addToModelSpace(piece, true);
            if (id.isValid())
                pieces.append(id);
            else
                delete piece;
        } else {
            delete piece;
        }
        from = to;
    };
    for (const AcGePoint3d& p : cable.crossings) addPiece(p);
    addPiece(end);
    return pieces;
}

// Moves the cable's record onto each piece: the first piece keeps the
// start link, the last the end link, a single piece both.
void rebindPieces(AcDbObjectId cable, const AcDbObjectIdArray& pieces, AcDbObjectIdArray& erase) {
    const int n = pieces.length();
    for (int i = 0; i < n; ++i) {
        VQDefEntity* object = GUEntity.OpenDefEntity(cable, 1, false);
        if (!object) continue;
        if (object->IsKindOf(&CKorLine::classCKorLine)) {
            auto* line = static_cast<CKorLine*>(object);
            int mode = 100;
            if (n == 1)
                mode = 2;
            else if (i == 0)
                mode = 0;
            else if (i == n - 1)
                mode = 1;
            if ((mode == 2 || mode == 0) && line->m_idLabel.isValid()) erase.append(line->m_idLabel);
            line->RebindToPolyline(pieces[i], mode);
            line->ApplyCableStyle();
        }
        object->CloseDefEntity();
    }
}

}  // namespace

void ull() {
    const NotificationState notifications(1, kRestorePrevious);
    AcGePoint3d firstPick, secondPick;
    const AcDbObjectId first = pickPolyline(L"\n选择对象1:", firstPick);
    if (first.isNull() || !isCable(first)) return;
    const AcDbObjectId second = pickPolyline(L"\n选择对象2:", secondPick);
    if (second.isNull()) return;
    MergeCables(first, firstPick, second, secondPick);
}

void exll() {
    const NotificationState notifications(0, 1);
    editPickedPolyline(1, [](AcDbPolyline* pline, const AcGePoint3d& pick) {
        AcGePoint3d start, end;
        pline->getStartPoint(start);
        pline->getEndPoint(end);
        const bool atEnd = pick.distanceTo(end) < pick.distanceTo(start);
        const AcGePoint3d& base = atEnd ? end : start;
        const ads_point from = {base.x, base.y, base.z};
        ads_point to = {0.0, 0.0, 0.0};
        if (acedGetPoint(from, L"\n延长到:", to) != RTNORM) return;
        if (pline->upgradeOpen() != Acad::eOk) return;
        addPlaneVertex(pline, atEnd ? pline->numVerts() : 0, to);
    });
}

void avll() {
    const NotificationState notifications(0, 1);
    editPickedPolyline(0, [](AcDbPolyline* pline, const AcGePoint3d& pick) {
        AcGePoint3d onCurve;
        if (pline->getClosestPointTo(pick, onCurve, false) != Acad::eOk) return;
        const int segment = GUARXTOOLS.getPtPosition(pline, AcGePoint2d(onCurve.x, onCurve.y));
        if (segment < 0) return;
        ads_point at = {0.0, 0.0, 0.0};
        if (acedGetPoint(nullptr, L"\n顶点位置:", at) != RTNORM) return;
        if (pline->upgradeOpen() != Acad::eOk) return;
        addPlaneVertex(pline, static_cast<unsigned int>(segment) + 1, at);
    });
}

void dvll() {
    const NotificationState notifications(0, 1);
    editPickedPolyline(1, [](AcDbPolyline* pline, const AcGePoint3d& pick) {
        // A cable (or any line) runs between two vertices at least: one
        // vertex left would be a cable of no length with both ends at one
        // point.
        if (pline->numVerts() <= 2) {
            acutPrintf(L"\n多段线至少要保留两个顶点,不能再删除顶点!");
            return;
        }
        const unsigned int vertex = nearestVertex(pline, pick, 0, pline->numVerts() - 1);
        if (pline->upgradeOpen() != Acad::eOk) return;
        pline->removeVertexAt(vertex);
    });
}

void upll() {
    const NotificationState notifications(0, kRestorePrevious);
    editPickedPolyline(3, [](AcDbPolyline* pline, const AcGePoint3d& pick) {
        const unsigned int vertex = nearestVertex(pline, pick, 1, pline->numVerts() - 2);
        AcGePoint2d before, here, after;
        pline->getPointAt(vertex - 1, before);
        pline->getPointAt(vertex, here);
        pline->getPointAt(vertex + 1, after);
        const AcGePoint2d c1(before.x, after.y), c2(after.x, before.y);
        if (pline->upgradeOpen() != Acad::eOk) return;
        pline->setPointAt(vertex, c2.distanceTo(here) > c1.distanceTo(here) ? c1 : c2);
    });
}

void bll() {
    const NotificationState notifications(1, kRestorePrevious);
    AcDbObjectIdArray selected;
    {
        const PolylineFilter filter(true);
        selected = GUARXTOOLS.SelectObjects(filter.get(), L"\n选择对象:");
    }
    // Only cables take part: a medium line carries the system's data too,
    // but it is no cable to split, and its pieces would lose its data.
    std::vector<BrokenCable> cables;
    for (const AcDbObjectId& id : selected) {
        if (!isCable(id)) continue;
        AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForRead);
        if (AcDbPolyline* pline = AcDbPolyline::cast(entity))
            cables.push_back({id, pline, {}});
        else if (entity)
            entity->close();
    }

    for (size_t i = 0; i < cables.size(); ++i) {
        for (size_t k = i + 1; k < cables.size(); ++k) {
            AcGePoint3dArray points;
            if (cables[i].pline->intersectWith(cables[k].pline, AcDb::kOnBothOperands, points) != Acad::eOk)
                continue;
            cables[i].crossings.append(points);
            cables[k].crossings.append(points);
        }
    }

    AcDbObjectIdArray erase;
    for (BrokenCable& cable : cables) {
        orderCrossings(cable);
        AcDbObjectIdArray pieces;
        if (!cable.crossings.isEmpty()) pieces = addPieces(cable);
        cable.pline->close();
        cable.pline = nullptr;
        if (pieces.isEmpty()) continue;
        erase.append(cable.id);
        rebindPieces(cable.id, pieces, erase);
    }
    GUARXTOOLS.eraseEntitys(erase);
}
