// LINE and PLINE (drawing with points), ZOOM (changes the view only) and
// LIST (prints the selected entities with their extended data).
#include "host/commands/cmdcommon.h"
#include "host/commands/cmdedit.h"
#include "host/commands/cmdhandlers.h"

#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/db/resbuf.h"
#include "host/ed/edinput.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"
#include "host/ed/edwin.h"
#include "host/render/render.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace korcmd {

namespace {

// Appends a new entity to model space with the drawing's current layer;
// the null id when it could not be added (the entity is then deleted).
AcDbObjectId appendEntity(AcDbDatabase* db, AcDbEntity* ent) {
    ent->setDatabaseDefaults(db);
    AcDbBlockTableRecord* ms = nullptr;
    const Acad::ErrorStatus es = acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite);
    if (es != Acad::eOk) {
        // The entity belongs to this function until the append succeeds, so both failure paths
        // delete it before they throw the status that ends the command.
        delete ent;
        throw es;
    }
    AcDbObjectId id;
    const Acad::ErrorStatus added = ms->appendAcDbEntity(id, ent);
    // Closed before the result is looked at, so that the throw below does not leave model space
    // open for write.
    ms->close();
    if (added != Acad::eOk) {
        delete ent;
        throw added;
    }
    // The drawing owns the entity from here on: it is closed, not deleted.
    ent->close();
    return id;
}

std::wstring pointText(const AcGePoint3d& p) {
    return korEdFormatV(L"X=%.4f  Y=%.4f  Z=%.4f", p.x, p.y, p.z);
}

// For example pi / 2 gives 90.
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Tries one type after the other and prints for the first that matches. A kind not handled here
// prints nothing, so LIST then shows just the general lines and the extended data.
void listGeometry(const AcDbEntity* ent) {
    if (const AcDbLine* line = AcDbLine::cast(ent)) {
        acutPrintf(L"\n    from point, %ls", pointText(line->startPoint()).c_str());
        acutPrintf(L"\n      to point, %ls", pointText(line->endPoint()).c_str());
    } else if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) {
        acutPrintf(L"\n    %ls", pl->isClosed() ? L"Closed" : L"Open");
        for (unsigned int i = 0; i < pl->numVerts(); ++i) {
            AcGePoint3d p;
            double bulge = 0.0;
            pl->getPointAt(i, p);
            // The bulge at a vertex shapes the segment that starts there: 0 is straight and needs
            // no text, 1 is a half circle.
            pl->getBulgeAt(i, bulge);
            acutPrintf(L"\n    at point  %ls", pointText(p).c_str());
            if (bulge != 0.0) acutPrintf(L"  bulge %.4f", bulge);
        }
        acutPrintf(L"\n    length %.4f", pl->length());
    } else if (const AcDbArc* arc = AcDbArc::cast(ent)) {
        acutPrintf(L"\n    center point, %ls", pointText(arc->center()).c_str());
        acutPrintf(L"\n    radius %.4f", arc->radius());
        acutPrintf(L"\n    start angle %.4f  end angle %.4f", degrees(arc->startAngle()), degrees(arc->endAngle()));
    } else if (const AcDbCircle* circle = AcDbCircle::cast(ent)) {
        acutPrintf(L"\n    center point, %ls", pointText(circle->center()).c_str());
        acutPrintf(L"\n    radius %.4f", circle->radius());
    } else if (const AcDbPoint* point = AcDbPoint::cast(ent)) {
        acutPrintf(L"\n    at point, %ls", pointText(point->position()).c_str());
    } else if (const AcDbBlockReference* ref = AcDbBlockReference::cast(ent)) {
        const AcGeScale3d s = ref->scaleFactors();
        acutPrintf(L"\n    Block Name: \"%ls\"", ref->blockName().c_str());
        acutPrintf(L"\n    at point, %ls", pointText(ref->position()).c_str());
        acutPrintf(L"\n    X scale factor %.4f  Y scale factor %.4f  Z scale factor %.4f", s.sx, s.sy, s.sz);
        acutPrintf(L"\n    rotation angle %.4f", degrees(ref->rotation()));
        AcDbObjectIterator* it = ref->attributeIterator();
        // The iterator may be null for a reference without attributes; the loop tests for that,
        // and deleting null below does nothing.
        for (; it && !it->done(); it->step())
            if (const AcDbAttribute* att = AcDbAttribute::cast(it->entity()))
                acutPrintf(L"\n    ATTRIBUTE  Tag: %ls  Value: \"%ls\"", att->tag(), att->textString());
        delete it;
    } else if (const AcDbText* text = AcDbText::cast(ent)) {
        acutPrintf(L"\n    Style = \"%ls\"", text->textStyleName());
        acutPrintf(L"\n    start point, %ls", pointText(text->position()).c_str());
        acutPrintf(L"\n    height %.4f", text->height());
        acutPrintf(L"\n    text \"%ls\"", text->textString());
        acutPrintf(L"\n    rotation angle %.4f", degrees(text->rotation()));
    } else if (const AcDbMText* mtext = AcDbMText::cast(ent)) {
        acutPrintf(L"\n    Location: %ls", pointText(mtext->location()).c_str());
        acutPrintf(L"\n    Text height: %.4f", mtext->textHeight());
        acutPrintf(L"\n    Contents: %ls", mtext->contents());
    }
}

void listXData(const AcDbEntity* ent) {
    // A null application name asks for the data of every application. The chain belongs to the
    // caller and must be released.
    resbuf* chain = ent->xData(nullptr);
    if (!chain) return;
    korEdPrint(L"\n    Extended data:");
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        acutPrintf(L"\n      %d  ", static_cast<int>(rb->restype));
        // resval is a union, so the group code has to decide which member is read. Binary data is
        // shown by its length only, and a code of another kind prints its number without a value.
        switch (korRbKind(rb->restype)) {
        case KorRbKind::kString: acutPrintf(L"%ls", rb->resval.rstring ? rb->resval.rstring : L""); break;
        case KorRbKind::kPoint:
            acutPrintf(L"%.4f,%.4f,%.4f", rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
            break;
        case KorRbKind::kReal: acutPrintf(L"%.6f", rb->resval.rreal); break;
        case KorRbKind::kShort: acutPrintf(L"%d", static_cast<int>(rb->resval.rint)); break;
        case KorRbKind::kLong: acutPrintf(L"%d", static_cast<int>(rb->resval.rlong)); break;
        case KorRbKind::kBinary: acutPrintf(L"<%d bytes>", static_cast<int>(rb->resval.rbinary.clen)); break;
        default: break;
        }
    }
    // Released after the loop, because the strings printed there live in the chain.
    acutRelRb(chain);
}

}  // namespace

// Adds each segment to the drawing as soon as its end point is given, as a line of its own. Ending
// or cancelling the command therefore keeps what was drawn so far.
void lineCommand() {
    AcDbDatabase* db = workingDatabase();
    AcGePoint3d start;
    if (getPoint(nullptr, L"\nSpecify first point: ", start) != Answer::kValue) return;
    AcGePoint3d last = start;
    struct Segment {
        AcDbObjectId id;
        // Where the segment began, which becomes the current point again when it is undone.
        AcGePoint3d from;
    };
    std::vector<Segment> segments;
    while (true) {
        // Answers from code that end after a segment end the command as Enter.
        if (!segments.empty() && korEdCodeAnswersUsedUp()) return;
        // Close needs two segments; with one, the closing line would only run back over it.
        const bool canClose = segments.size() >= 2;
        // Repeated in each round, since acedInitGet holds for the next input call only.
        acedInitGet(0, canClose ? L"Close Undo" : L"Undo");
        AcGePoint3d next;
        const Answer a = getPoint(&last, canClose ? L"\nSpecify next point or [Close/Undo]: "
                                                  : L"\nSpecify next point or [Undo]: ",
                                  next);
        if (a == Answer::kCancel || a == Answer::kNone) return;
        if (a == Answer::kKeyword) {
            if (lastKeyword() == L"Close") {
                // After A, B, C the last point is C, so this draws C to A. The command ends here,
                // so the segment need not be recorded for Undo.
                appendEntity(db, new AcDbLine(last, start));
                return;
            }
            if (segments.empty()) {
                // The start point stays, so the next point begins a new first segment from it.
                korEdPrint(L"\nAll segments already undone.");
                continue;
            }
            // With A-B and B-C drawn, Undo erases B-C and takes the current point back to B; a
            // second Undo returns it to A.
            eraseEntities(AcDbObjectIdArray{segments.back().id});
            last = segments.back().from;
            segments.pop_back();
            continue;
        }
        segments.push_back({appendEntity(db, new AcDbLine(last, next)), last});
        last = next;
    }
}

// Collects the points first and builds a single polyline at the end, so Undo only drops a point
// and nothing has to be erased.
void plineCommand() {
    AcDbDatabase* db = workingDatabase();
    AcGePoint3d start;
    acedInitGet(RSG_NONULL, nullptr);
    if (getPoint(nullptr, L"\nSpecify start point: ", start) != Answer::kValue) return;
    korEdPrint(L"\nCurrent line-width is 0.0000");
    std::vector<AcGePoint3d> points{start};
    bool closed = false;
    while (true) {
        if (points.size() >= 2 && korEdCodeAnswersUsedUp()) break;
        // Counts points, not segments: Close is offered after the second point, one step earlier
        // than in LINE.
        const bool canClose = points.size() >= 2;
        acedInitGet(0, canClose ? L"Close Undo" : L"Undo");
        AcGePoint3d next;
        const Answer a = getPoint(&points.back(), canClose ? L"\nSpecify next point or [Close/Undo]: "
                                                           : L"\nSpecify next point or [Undo]: ",
                                  next);
        if (a == Answer::kCancel || a == Answer::kNone) break;
        if (a == Answer::kKeyword) {
            if (lastKeyword() == L"Close") {
                closed = true;
                break;
            }
            // The first point is kept, because points.back() is the base of the next prompt and
            // needs an element.
            if (points.size() > 1) points.pop_back();
            else korEdPrint(L"\nAll segments already undone.");
            continue;
        }
        points.push_back(next);
    }
    // As in the host, what was drawn stays also when the command is cancelled.
    if (points.size() < 2) return;
    auto* pl = new AcDbPolyline(static_cast<unsigned int>(points.size()));
    for (unsigned int i = 0; i < points.size(); ++i) pl->addVertexAt(i, points[i].convert2d());
    // The vertices are two-dimensional, so the height comes from the start point alone: with a
    // start at z = 5 and a next point at z = 9, both vertices lie at 5.
    pl->setElevation(start.z);
    pl->setClosed(closed);
    appendEntity(db, pl);
}

// Accepts a corner point at once or a keyword first; both window forms meet at the prompt for the
// opposite corner.
void zoomCommand() {
    AcGePoint3d first;
    acedInitGet(0, L"All Extents Window");
    const Answer a = getPoint(nullptr, L"\nSpecify corner of window or [All/Extents/Window] <real time>: ", first);
    if (a == Answer::kCancel || a == Answer::kNone) return;
    // All and Extents do the same: they fit the view to the drawing's extents, with z set to 0.
    // When there are no extents the view stays as it is.
    if (a == Answer::kKeyword && lastKeyword() != L"Window") {
        if (const auto ext = korDrawingExtents(workingDatabase())) {
            korEdZoomWindow(AcGePoint3d(ext->corner1.x, ext->corner1.y, 0.0),
                            AcGePoint3d(ext->corner2.x, ext->corner2.y, 0.0));
        }
        return;
    }
    // With a point as the first answer, first already holds the corner; after the keyword Window
    // it must still be asked for.
    if (a == Answer::kKeyword) {
        acedInitGet(RSG_NONULL, nullptr);
        if (getPoint(nullptr, L"\nSpecify first corner: ", first) != Answer::kValue) return;
    }
    ads_point base, corner;
    toAds(first, base);
    acedInitGet(RSG_NONULL, nullptr);
    if (answerOf(acedGetCorner(base, L"\nSpecify opposite corner: ", corner)) != Answer::kValue) return;
    korEdZoomWindow(first, toPoint(corner));
}

void listCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        // An object that cannot be opened is passed over, and the listing goes on with the next
        // one.
        if (!ent) continue;
        acutPrintf(L"\n\n    %ls    Layer: \"%ls\"", ent->dxfTypeName().c_str(), ent->layer());
        acutPrintf(L"\n    Space: Model space");
        acutPrintf(L"\n    Handle = %hs", ent->getHandle().toHex().c_str());
        listGeometry(ent.object());
        listXData(ent.object());
    }
}

}  // namespace korcmd
