// Helpers the host's command bodies share: object selection, prompts that
// turn Escape into a cancelled command, and point conversions.
#pragma once

#include "host/db/database.h"
#include "host/ed/edget.h"

#include <string>

namespace korcmd {

// What a prompt gave.
enum class Answer { kValue, kNone, kKeyword, kCancel };

// The working database; throws Acad::eNoDatabase (the command fails) when
// there is none.
AcDbDatabase* workingDatabase();

// The objects the command works on: the pick-first set when one was
// selected before the command, else the prompted selection ("Select
// objects:"), which then becomes the previous selection (P). False when
// nothing was selected; on Escape the command is marked cancelled.
bool selectObjects(AcDbObjectIdArray& ids);

// A database status that ends the command as failed when it is not eOk.
inline void check(Acad::ErrorStatus es) {
    if (es != Acad::eOk) throw es;
}

// Marks the running command cancelled (the reactors hear commandCancelled).
void cancelCommand();

// Maps an input function's result code: RTCAN marks the command cancelled.
Answer answerOf(int rc);

// acedGetPoint with or without base point, keywords set by the caller.
Answer getPoint(const AcGePoint3d* base, const wchar_t* prompt, AcGePoint3d& result);
// A keyword of the list (the caller's acedInitGet) answered to a point prompt.
std::wstring lastKeyword();

// Says on the command line, in one line, how many of the selected objects
// a command left as they were because it could not do to them what it
// did (done: "moved", "mirrored" ...), counted by kind: "2 objects could
// not be moved and were left as they were: 1 3DSOLID, 1 MLINE." Nothing
// when none was left.
void reportLeft(const AcDbObjectIdArray& left, const wchar_t* done);

AcGePoint3d toPoint(const ads_point p);
void toAds(const AcGePoint3d& p, ads_point out);

}  // namespace korcmd
