// The merge of two cables meeting end to end: the join of their polylines
// with a square last corner, the move of the far-end links onto the
// surviving cable, and for a surviving cable of typed length the sum of
// both lengths.
#include "kor02/placement/merge.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/cableend.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include <memory>

namespace {

// Vertices closer than this to the vertex kept before them are dropped.
constexpr double kSameVertex = 1e-6;

struct EndLink {
    AcDbObjectId device;
    int port = -1;
    bool free() const { return !device.isValid() || port < 0; }
};

struct CableLinks {
    EndLink start, end;
    // The length the cable stands for: typed, or measured as its label does.
    double length = 0.0;
};

// The links and length of a cable; false when the entity carries no cable.
bool readCableLinks(AcDbObjectId id, CableLinks& links) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    if (!object) return false;
    const bool isCable = object->IsKindOf(&CKorLine::classCKorLine);
    if (isCable) {
        auto* line = static_cast<CKorLine*>(object);
        line->RefreshLengths();
        links = {{line->m_idStartNote, line->m_nStartPort}, {line->m_idEndNote, line->m_nEndPort}, line->m_dFixLength};
    }
    object->CloseDefEntity();
    return isCable;
}

// The polyline open for write, or null (an entity of another type is
// closed again).
AcDbPolyline* openPolylineForWrite(AcDbObjectId id) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForWrite);
    AcDbPolyline* pline = AcDbPolyline::cast(entity);
    if (entity && !pline) entity->close();
    return pline;
}

void closeAll(AcDbEntity* a, AcDbEntity* b) {
    if (a) a->close();
    if (b) b->close();
}

// Adds a one-unit stub square to the end segment beyond the joined end of
// the polyline, so that moving the stub onto the joint slides the old end
// vertex onto the joint's projection on the end segment's line. A
// zero-length end segment has no direction and gets no stub.
void addSquareStub(AcDbPolyline* pline, bool atStart) {
    const unsigned int n = pline->numVerts();
    if (n < 2) return;
    AcGePoint2d end, neighbour;
    pline->getPointAt(atStart ? 0 : n - 1, end);
    pline->getPointAt(atStart ? 1 : n - 2, neighbour);
    AcGeVector2d dir = end - neighbour;
    if (dir.length() <= kSameVertex) return;
    dir.normalize();
    const AcGePoint2d stub = end + AcGeVector2d(-dir.y, dir.x);
    pline->addVertexAt(atStart ? 0 : n, stub);
}

// Removes every vertex lying within kSameVertex of the vertex kept before it.
void removeRepeatedVertices(AcDbPolyline* pline) {
    unsigned int i = 1;
    while (i < pline->numVerts()) {
        AcGePoint2d kept, here;
        pline->getPointAt(i - 1, kept);
        pline->getPointAt(i, here);
        if (here.distanceTo(kept) <= kSameVertex)
            pline->removeVertexAt(i);
        else
            ++i;
    }
}

// Points every port of the device that names the old cable at the new one.
void repointDevicePorts(const EndLink& link, AcDbObjectId from, AcDbObjectId to) {
    if (!link.device.isValid() || link.port < 0) return;
    VQDefEntity* object = GUEntity.OpenDefEntity(link.device, 2, false);
    if (!object) return;
    if (CKorNote* note = CKorNote::Cast(object)) {
        for (CKorPort* port : note->m_arrPorts)
            if (port->m_idCable == from) port->m_idCable = to;
    }
    object->CloseDefEntity();
}

}  // namespace

int JoinPolylines(AcDbPolyline* first, AcDbPolyline* second, int mode, const AcGePoint3d& joint) {
    if (mode < 0 || mode > 3 || !first || !second || second->numVerts() < 1) return 0;
    double width = 0.0;
    first->getWidthsAt(0, width, width);

    const bool secondAtStart = mode == 0 || mode == 2;
    const int secondVertex = secondAtStart ? 0 : static_cast<int>(second->numVerts()) - 1;
    MoveCableEndOrtho(second, secondVertex, joint);

    AcGePoint3dArray points;
    GUARXTOOLS.collectVertices(second, points);
    if (mode == 0 || mode == 1) GUARXTOOLS.ReverseOPenPline(first);

    // The segment from the first's joined end onward runs along the second.
    if (first->numVerts() > 0) first->setBulgeAt(first->numVerts() - 1, 0.0);
    const int count = points.length();
    auto append = [&](int i) {
        first->addVertexAt(first->numVerts(), AcGePoint2d(points[i].x, points[i].y), 0.0, width, width);
    };
    if (secondAtStart) {
        for (int i = 1; i < count; ++i) append(i);
    } else {
        for (int i = count - 2; i >= 0; --i) append(i);
    }

    RemoveCollinearVertices(first);
    removeRepeatedVertices(first);
    return 1;
}

void MergeCables(AcDbObjectId first, const AcGePoint3d& firstPick, AcDbObjectId second,
                 const AcGePoint3d& secondPick) {
    // A cable cannot be merged into itself.
    if (first == second) return;
    CableLinks firstLinks, secondLinks;
    if (!readCableLinks(first, firstLinks) || !readCableLinks(second, secondLinks)) return;
    AcDbObjectId secondLabel;
    FindCableLabel(second, secondLabel);

    AcDbPolyline* firstPline = openPolylineForWrite(first);
    AcDbPolyline* secondPline = openPolylineForWrite(second);
    if (!firstPline || !secondPline) {
        closeAll(firstPline, secondPline);
        return;
    }
    AcGePoint3d firstStart, firstEnd, secondStart, secondEnd;
    firstPline->getStartPoint(firstStart);
    firstPline->getEndPoint(firstEnd);
    secondPline->getStartPoint(secondStart);
    secondPline->getEndPoint(secondEnd);
    const bool firstAtStart = firstPick.distanceTo(firstStart) < firstPick.distanceTo(firstEnd);
    const bool secondAtStart = secondPick.distanceTo(secondStart) < secondPick.distanceTo(secondEnd);
    const EndLink& firstJoined = firstAtStart ? firstLinks.start : firstLinks.end;
    const EndLink& secondJoined = secondAtStart ? secondLinks.start : secondLinks.end;
    if (!firstJoined.free() || !secondJoined.free()) {
        closeAll(firstPline, secondPline);
        return;
    }

    std::unique_ptr<AcDbPolyline> clone(AcDbPolyline::cast(secondPline->clone()));
    int joined = 0;
    if (clone) {
        addSquareStub(clone.get(), secondAtStart);
        const int mode = (firstAtStart ? 0 : 2) + (secondAtStart ? 0 : 1);
        joined = JoinPolylines(firstPline, clone.get(), mode, firstAtStart ? firstStart : firstEnd);
    }
    clone.reset();
    closeAll(firstPline, secondPline);
    if (!joined) return;

    // The merged cable runs from the first's far end to the second's far end.
    const EndLink& firstFar = firstAtStart ? firstLinks.end : firstLinks.start;
    const EndLink& secondFar = secondAtStart ? secondLinks.end : secondLinks.start;
    VQDefEntity* object = GUEntity.OpenDefEntity(first, 2, false);
    if (object && object->IsKindOf(&CKorLine::classCKorLine)) {
        auto* line = static_cast<CKorLine*>(object);
        line->m_idStartNote = firstFar.device;
        line->m_nStartPort = firstFar.port;
        line->m_idEndNote = secondFar.device;
        line->m_nEndPort = secondFar.port;
        // A measured cable measures the merged polyline; a typed one stands
        // for both cables.
        if (!line->m_bProportional) line->m_dFixLength = firstLinks.length + secondLinks.length;
        repointDevicePorts(secondFar, second, first);
        line->RefreshEndPoints();
        line->UpdateLabel();
    }
    if (object) object->CloseDefEntity();

    for (const AcDbObjectId& id : {second, secondLabel}) {
        if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForWrite)) {
            entity->erase();
            entity->close();
        }
    }
}
