// The command reactors the module registers around every host command:
// they keep the data objects quiet while the host's transforming and
// copying commands run, repair the links of what those commands copied or
// moved when they end, and keep a copy of the cables a grip stretch starts
// on for the cable's own edit reaction.
#include "kor02/shell/editstate.h"
#include "kor02/shell/kormodule.h"

#include "kor02/model/korline.h"
#include "kor02/placement/linkcmds.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include "host/db/database.h"
#include "host/db/resbuf.h"
#include "host/ed/edss.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

// Whole-name comparison without regard to case.
bool sameNameIgnoringCase(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b)
        if (std::towupper(*a) != std::towupper(*b)) return false;
    return *a == *b;
}

bool isOneOf(const wchar_t* name, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* candidate : names)
        if (std::wcscmp(name, candidate) == 0) return true;
    return false;
}

bool suspendsNotifications(const wchar_t* name) {
    for (const wchar_t* candidate :
         {L"MOVE", L"ROTATE", L"COPY", L"MIRROR", L"ARRAY", L"PASTECLIP", L"SAVEAS", L"EXPLODE", L"SCALE"})
        if (sameNameIgnoringCase(name, candidate)) return true;
    return false;
}

// Every entity that follows theLastEntity in the drawing's entity order
// (every entity when it is null) goes through the link repair.
void repairNewObjects() {
    ads_name last;
    if (acdbEntLast(last) != RTNORM) return;
    AcDbObjectIdArray added;
    ads_name current;
    acdbGetAdsName(current, theLastEntity);
    ads_name next;
    while (acdbEntNext(current, next) == RTNORM) {
        AcDbObjectId id;
        if (acdbGetObjectId(id, next) == Acad::eOk) added.append(id);
        current[0] = next[0];
        current[1] = next[1];
    }
    if (!added.isEmpty()) RepairLinks(added);
}

// The ids of a selection-set buffer of acedSSGetFirst, appended; the set
// is freed.
void takeSet(const resbuf* rb, AcDbObjectIdArray& ids, bool onlyIfEmpty) {
    if (!rb || rb->restype != RTPICKS) return;
    ads_name ss = {rb->resval.rlname[0], rb->resval.rlname[1]};
    if (!onlyIfEmpty || ids.isEmpty()) GUARXTOOLS.ss2Array(ss, ids);
    acedSSFree(ss);
}

void snapshotGripCables() {
    resbuf* grips = nullptr;
    resbuf* pickFirst = nullptr;
    if (acedSSGetFirst(&grips, &pickFirst) != RTNORM) return;
    AcDbObjectIdArray ids;
    takeSet(grips, ids, false);
    takeSet(pickFirst, ids, true);
    if (grips) acutRelRb(grips);
    if (pickFirst) acutRelRb(pickFirst);

    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        if (!object) continue;
        const bool isCable = object->IsKindOf(&CKorLine::classCKorLine);
        object->CloseDefEntity();
        if (!isCable) continue;
        AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForRead);
        if (!entity) continue;
        if (AcDbEntity* clone = AcDbEntity::cast(entity->clone()))
            theGripSnapshots.append(new GripSnapshot(id, clone));
        entity->close();
    }
}

void endGripStretch() {
    theGripStretchFlag = 0;
    theGripSnapshots.FreeAll();
}

}  // namespace

void OnCommandWillStart(const wchar_t* name) {
    theGripSnapshots.FreeAll();
    theLastEntity = AcDbObjectId::kNull;
    thePreviousSelection.removeAll();
    ads_name last;
    if (acdbEntLast(last) == RTNORM) acdbGetObjectId(theLastEntity, last);
    if (suspendsNotifications(name)) GUEntity.CloseDefEntityReactor(1);
    if (std::wcscmp(name, L"GRIP_STRETCH") == 0) {
        theGripStretchFlag = 1;
        snapshotGripCables();
    }
}

void OnCommandEnded(const wchar_t* name) {
    if (isOneOf(name, {L"COPY", L"MIRROR", L"ARRAY", L"PASTECLIP"})) repairNewObjects();
    GUEntity.CloseDefEntityReactor(0);
    if (isOneOf(name, {L"MOVE", L"ROTATE"})) {
        if (thePreviousSelection.isEmpty()) {
            ads_name ss;
            if (acedSSGet(L"P", nullptr, nullptr, nullptr, ss) == RTNORM) {
                GUARXTOOLS.ss2Array(ss, thePreviousSelection);
                acedSSFree(ss);
            }
        }
        // Opening for write and closing tells the data objects that their
        // entities moved while they were not listening; the host hears a
        // write open as a change only once it is marked as one.
        for (const AcDbObjectId& id : thePreviousSelection) {
            if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForWrite)) {
                entity->assertWriteEnabled();
                entity->close();
            }
        }
        RepairLinks(thePreviousSelection);
    }
    endGripStretch();
}

void OnCommandCancelled(const wchar_t* name) {
    if (std::wcscmp(name, L"COPY") == 0) repairNewObjects();
    GUEntity.CloseDefEntityReactor(0);
    endGripStretch();
}

void OnCommandFailed(const wchar_t*) {
    GUEntity.CloseDefEntityReactor(0);
    endGripStretch();
}
