// MOVE, COPY, ROTATE, SCALE, MIRROR, ARRAY, ERASE, EXPLODE and
// GRIP_STRETCH: the prompts of the host's editing commands around the
// database work of cmdedit.cpp. Each leaves the host's previous selection:
// the objects it worked on (for MIRROR with erased sources and EXPLODE the
// objects it made, which are the ones left in the drawing).
#include "host/commands/cmdcommon.h"
#include "host/commands/cmdedit.h"
#include "host/commands/cmdhandlers.h"

#include "host/db/dbdict.h"
#include "host/ed/edinput.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"
#include "host/ed/edwin.h"

#include <algorithm>
#include <cmath>

namespace korcmd {

namespace {

// The displacement of MOVE: a base point and a second point, or a
// displacement typed at once ("Displacement", or Enter at the base point).
bool askDisplacement(AcGeVector3d& displacement) {
    // False means cancelled. The Displacement keyword and Enter both skip the two-point branch and
    // lead to the single displacement prompt.
    AcGePoint3d base;
    acedInitGet(0, L"Displacement");
    const Answer a = getPoint(nullptr, L"\nSpecify base point or [Displacement] <Displacement>: ", base);
    if (a == Answer::kCancel) return false;
    if (a == Answer::kValue) {
        AcGePoint3d second;
        const Answer b = getPoint(&base, L"\nSpecify second point or <use first point as displacement>: ", second);
        if (b == Answer::kCancel) return false;
        // Base (3,4,0) and second point (10,4,0) give (7,0,0); Enter at the second prompt gives
        // (3,4,0), the base point itself read as a vector.
        displacement = b == Answer::kValue ? second - base : base.asVector();
        return true;
    }
    AcGePoint3d d;
    const Answer b = getPoint(nullptr, L"\nSpecify displacement <0.0000, 0.0000, 0.0000>: ", d);
    if (b == Answer::kCancel) return false;
    // Enter takes the zero displacement and still counts as an answer, so the caller goes on with
    // a translation by nothing.
    displacement = b == Answer::kValue ? d.asVector() : AcGeVector3d();
    return true;
}

AcGePoint3d askRequiredPoint(const AcGePoint3d* base, const wchar_t* prompt, bool& ok) {
    AcGePoint3d p;
    // acedInitGet governs only the next input call, so it is repeated for each point. With Enter
    // refused, ok is false when the user cancels; the returned point means something only when ok
    // is true.
    acedInitGet(RSG_NONULL, nullptr);
    ok = getPoint(base, prompt, p) == Answer::kValue;
    return p;
}

// The pick box in drawing units: PICKBOX pixels of the current view.
double pickTolerance() {
    resbuf rb{};
    int pixels = 3;
    if (acedGetVar(L"PICKBOX", &rb) == RTNORM && rb.restype == RTSHORT && rb.resval.rint > 0) pixels = rb.resval.rint;
    ads_point a, b;
    // Measures the world distance between two screen points that lie the pick box apart: at 0.5
    // units per pixel, a PICKBOX of 3 gives 1.5. The floor of 1e-6 keeps the tolerance above zero,
    // also when no view can convert the pixels.
    if (!acedCoordFromPixelToWorld(POINT{0, 0}, a) || !acedCoordFromPixelToWorld(POINT{pixels, 0}, b)) return 1e-6;
    return std::max(std::hypot(b[0] - a[0], b[1] - a[1]), 1e-6);
}

}  // namespace

void moveCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    AcGeVector3d displacement;
    if (!askDisplacement(displacement)) return;
    transformEntities(ids, AcGeMatrix3d::translation(displacement));
}

void copyCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    AcDbDatabase* db = workingDatabase();
    korEdPrint(L"\nCurrent settings:  Copy mode = Multiple");
    // Each placement copies the original objects again, so d is measured from the sources and not
    // from the copy placed last.
    auto place = [&](const AcGeVector3d& d, CopyResult& made) {
        check(copyEntities(db, ids, AcGeMatrix3d::translation(d), made));
    };
    AcGePoint3d base;
    acedInitGet(0, L"Displacement");
    const Answer a = getPoint(nullptr, L"\nSpecify base point or [Displacement] <Displacement>: ", base);
    if (a == Answer::kCancel) return;
    // Enter and the Displacement keyword make one copy and end the command; the loop below serves
    // only the base point case.
    if (a != Answer::kValue) {
        AcGePoint3d d;
        const Answer b = getPoint(nullptr, L"\nSpecify displacement <0.0000, 0.0000, 0.0000>: ", d);
        if (b == Answer::kCancel) return;
        CopyResult made;
        place(b == Answer::kValue ? d.asVector() : AcGeVector3d(), made);
        return;
    }
    // The copies placed so far, for Undo. Once one was placed, Enter ends
    // the command, also after every copy was undone; so does the end of the
    // answers of acedCommand.
    std::vector<CopyResult> placed;
    bool placedAny = false;
    while (true) {
        // Tested before prompting, and only once a copy was placed, so that acedCommand need not
        // supply a final Enter.
        if (placedAny && korEdCodeAnswersUsedUp()) return;
        AcGePoint3d second;
        // Before the first copy no keywords are offered, so the keyword branch below is reached
        // only after a placement.
        if (placedAny) acedInitGet(0, L"Exit Undo");
        const Answer b = getPoint(&base,
                                  placedAny ? L"\nSpecify second point or [Exit/Undo] <Exit>: "
                                            : L"\nSpecify second point or <use first point as displacement>: ",
                                  second);
        if (b == Answer::kCancel) return;  // the copies placed so far stay
        if (b == Answer::kNone) {
            // Enter means two things: before any copy it uses the base point as displacement,
            // afterwards it is the Exit default.
            if (!placedAny) {
                CopyResult made;
                place(base.asVector(), made);
            }
            return;
        }
        if (b == Answer::kKeyword) {
            if (lastKeyword() == L"Exit") return;
            // placedAny stays true after undoing everything, so Undo can be chosen with nothing
            // left to take back.
            if (placed.empty()) {
                korEdPrint(L"\nEverything has been undone.");
                continue;
            }
            // Undo takes back the latest placement first. Its groups go before their members, so
            // no group is left holding only erased copies.
            eraseEntities(placed.back().groups);
            eraseEntities(placed.back().copies);
            placed.pop_back();
            continue;
        }
        CopyResult made;
        // With base (0,0), second points (5,0) and (9,0) put copies at 5 and 9 from the sources,
        // not at 5 and 14.
        place(second - base, made);
        placed.push_back(std::move(made));
        placedAny = true;
    }
}

void rotateCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    korEdPrint(L"\nCurrent positive angle in UCS:  ANGDIR=counterclockwise  ANGBASE=0");
    bool ok = false;
    const AcGePoint3d base = askRequiredPoint(nullptr, L"\nSpecify base point: ", ok);
    if (!ok) return;
    ads_point b;
    toAds(base, b);
    ads_real angle = 0.0;
    // The angle arrives in radians, counterclockwise, as the rotation matrix takes it: 90 degrees
    // is about 1.5708. Passing the base point lets one picked point show the angle.
    const Answer a = answerOf(acedGetAngle(b, L"\nSpecify rotation angle <0>: ", &angle));
    if (a == Answer::kCancel) return;
    if (a != Answer::kValue) angle = 0.0;
    transformEntities(ids, AcGeMatrix3d::rotation(angle, AcGeVector3d::kZAxis, base));
}

void scaleCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    bool ok = false;
    const AcGePoint3d base = askRequiredPoint(nullptr, L"\nSpecify base point: ", ok);
    if (!ok) return;
    ads_point b;
    toAds(base, b);
    ads_real factor = 1.0;
    // A factor of zero would collapse the objects to a point. Because the base is passed to
    // acedGetDist, picking a point 2.5 units away from it gives a factor of 2.5.
    acedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    const Answer a = answerOf(acedGetDist(b, L"\nSpecify scale factor <1.0000>: ", &factor));
    if (a == Answer::kCancel) return;
    if (a != Answer::kValue) factor = 1.0;
    transformEntities(ids, AcGeMatrix3d::scaling(factor, base));
}

void mirrorCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    bool ok = false;
    const AcGePoint3d p1 = askRequiredPoint(nullptr, L"\nSpecify first point of mirror line: ", ok);
    if (!ok) return;
    AcGePoint3d p2;
    while (true) {
        p2 = askRequiredPoint(&p1, L"\nSpecify second point of mirror line: ", ok);
        if (!ok) return;
        // Compared in XY only: (1,1,0) and (1,1,5) give length 0 and are asked again, as they
        // define no line in the plane.
        if (std::hypot(p2.x - p1.x, p2.y - p1.y) > 0.0) break;
        korEdPrint(L"\nThe two points of the mirror line must differ.");
    }
    wchar_t word[133] = L"No";
    acedInitGet(0, L"Yes No");
    const Answer a = answerOf(acedGetKword(L"\nErase source objects? [Yes/No] <N>: ", word));
    if (a == Answer::kCancel) return;
    // Sources are erased only on an explicit Yes; Enter keeps them.
    const bool eraseSource = a == Answer::kValue && std::wstring(word) == L"Yes";
    CopyResult made;
    // The mirrored objects are new entities even when the sources are to go, so the copying has to
    // come before the erasing.
    check(copyEntities(workingDatabase(), ids, AcGeMatrix3d::mirroring(p1, p2), made));
    if (eraseSource) {
        eraseEntities(ids);
        // Otherwise the previous selection would go on naming the erased sources.
        korEdSetPreviousSelection(made.copies);
    }
}

void arrayCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    // The host's limit on the number of elements of one array.
    constexpr long kMaxElements = 100000;
    int rows = 1, columns = 1;
    while (true) {
        acedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
        Answer a = answerOf(acedGetInt(L"\nEnter the number of rows (---) <1>: ", &rows));
        if (a == Answer::kCancel) return;
        if (a != Answer::kValue) rows = 1;
        acedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
        a = answerOf(acedGetInt(L"\nEnter the number of columns (|||) <1>: ", &columns));
        if (a == Answer::kCancel) return;
        if (a != Answer::kValue) columns = 1;
        // The count includes the original: 500 by 200 is exactly 100000 and passes, while 400 by
        // 300 is 120000 and has both numbers asked again.
        if (static_cast<long>(rows) * columns <= kMaxElements) break;
        acutPrintf(L"\nAn array may have at most %ld elements.", kMaxElements);
    }
    if (rows * columns == 1) {
        korEdPrint(L"\nOne-element array, nothing to do.");
        return;
    }
    ads_real rowDistance = 0.0, columnDistance = 0.0;
    if (rows > 1) {
        // Negative distances are allowed and build the array downwards, or to the left for
        // columns. Zero is refused because the elements would lie on top of each other.
        acedInitGet(RSG_NONULL | RSG_NOZERO, nullptr);
        if (answerOf(acedGetDist(nullptr, L"\nEnter the distance between rows (---): ", &rowDistance)) != Answer::kValue)
            return;
    }
    if (columns > 1) {
        acedInitGet(RSG_NONULL | RSG_NOZERO, nullptr);
        if (answerOf(acedGetDist(nullptr, L"\nSpecify the distance between columns (|||): ", &columnDistance)) !=
            Answer::kValue)
            return;
    }
    AcDbDatabase* db = workingDatabase();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Element (0,0) is the selected objects themselves, which stay in place.
            if (r == 0 && c == 0) continue;
            CopyResult made;
            // Offsets count from the sources, so rounding does not add up from copy to copy. With
            // columns 10 apart and rows 5 apart, r = 1, c = 2 gives (20,5,0). A direction with a
            // single row or column keeps distance 0.
            const AcGeVector3d offset(c * columnDistance, r * rowDistance, 0.0);
            check(copyEntities(db, ids, AcGeMatrix3d::translation(offset), made));
        }
    }
}

void eraseCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    eraseEntities(ids);
}

void explodeCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    AcDbObjectIdArray pieces, notExploded;
    check(explodeEntities(workingDatabase(), ids, pieces, notExploded));
    if (!notExploded.isEmpty()) acutPrintf(L"\n%d object(s) could not be exploded.", notExploded.length());
    // When nothing was exploded the previous selection is left alone; otherwise it holds only the
    // pieces, without the objects that could not be exploded.
    if (!pieces.isEmpty()) korEdSetPreviousSelection(pieces);
}

void gripStretchCommand() {
    // The grips are those of the objects selected before the command (the
    // host's grip set); without any, the command selects them first.
    AcDbObjectIdArray ids;
    for (const AcDbObjectId& id : korEdGripSet())
        if (id.isValid()) ids.append(id);
    if (ids.isEmpty()) {
        if (!selectObjects(ids)) return;
        // Kept as the grip set, so that a following GRIP_STRETCH can start from the same objects.
        korEdSetGripSet(ids);
    }
    // Set here because objects taken from the grip set have not gone through selectObjects.
    korEdSetPreviousSelection(ids);
    const double tolerance = pickTolerance();
    AcGePoint3d grip;
    std::vector<GripHit> hits;
    while (hits.empty()) {
        bool ok = false;
        const AcGePoint3d pick = askRequiredPoint(nullptr, L"\nSpecify grip point: ", ok);
        if (!ok) return;
        // The loop ends only on a hit, so grip has been set by the time it is used below.
        hits = findGrips(ids, pick, tolerance, grip);
        if (hits.empty()) korEdPrint(L"\nNo grip of the selected objects at that point.");
    }
    korEdPrint(L"\n** STRETCH **");
    bool ok = false;
    const AcGePoint3d to = askRequiredPoint(&grip, L"\nSpecify stretch point: ", ok);
    if (!ok) return;
    // The offset runs from the grip's exact place, not from the pick: grip (10,0), pick (10.1,0)
    // and target (12,0) move it by 2, not 1.9.
    stretchGrips(hits, to - grip);
}

}  // namespace korcmd
