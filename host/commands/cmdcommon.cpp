// Selection and prompt helpers of the host's commands.
#include "host/commands/cmdcommon.h"

#include "host/ed/edcmd.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korcmd {

// Turns the results of input calls into one Answer and gathers the objects a command works on, so
// that command bodies only branch on a few cases. A prompt's result code runs through answerOf,
// which marks the command cancelled itself; callers then simply return. selectObjects takes the
// pick-first set or prompts for one, and stores what it found as the previous selection. A missing
// database is thrown as an error status, so callers need no null test.
AcDbDatabase* workingDatabase() {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db) throw Acad::eNoDatabase;
    return db;
}

void cancelCommand() { korEdCancelCurrentCommand(); }

// Whatever is not one of the three named codes marks the command cancelled, not just RTCAN, so a
// failed input call ends like Escape.
Answer answerOf(int rc) {
    switch (rc) {
    case RTNORM: return Answer::kValue;
    case RTNONE: return Answer::kNone;
    case RTKWORD: return Answer::kKeyword;
    default:
        cancelCommand();
        return Answer::kCancel;
    }
}

namespace {

// The pick-first set, else the prompted selection.
bool pickObjects(AcDbObjectIdArray& ids) {
    ids.removeAll();
    for (const AcDbObjectId& id : korEdPickFirst())
        if (id.isValid()) ids.append(id);
    if (!ids.isEmpty()) return true;
    ads_name ss = {0, 0};
    const int rc = acedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == RTCAN) {
        cancelCommand();
        return false;
    }
    // Without a selection the command simply has nothing to do; it is not marked cancelled.
    if (rc != RTNORM) return false;
    ids = korEdSelectionIds(ss);
    acedSSFree(ss);
    return !ids.isEmpty();
}

}  // namespace

bool selectObjects(AcDbObjectIdArray& ids) {
    if (!pickObjects(ids)) return false;
    korEdSetPreviousSelection(ids);
    return true;
}

void reportLeft(const AcDbObjectIdArray& left, const wchar_t* done) {
    if (left.isEmpty()) return;
    // The kinds in the order the selection first names them.
    std::vector<std::pair<std::wstring, int>> kinds;
    for (const AcDbObjectId& id : left) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        // An object that cannot be opened is still counted, under the kind "object", so the kinds
        // add up to the total.
        const std::wstring kind = ent ? ent->dxfTypeName() : L"object";
        const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
        if (it == kinds.end()) kinds.emplace_back(kind, 1);
        else ++it->second;
    }
    const bool one = left.length() == 1;
    std::wstring line = L"\n" + std::to_wstring(left.length()) + (one ? L" object" : L" objects") +
                        L" could not be " + done + (one ? L" and was left as it was: " : L" and were left as they were: ");
    for (size_t i = 0; i < kinds.size(); ++i)
        line += (i ? L", " : L"") + std::to_wstring(kinds[i].second) + L" " + kinds[i].first;
    korEdPrint(line + L".");
}

Answer getPoint(const AcGePoint3d* base, const wchar_t* prompt, AcGePoint3d& result) {
    ads_point b, p;
    if (base) toAds(*base, b);
    const Answer a = answerOf(acedGetPoint(base ? b : nullptr, prompt, p));
    // result keeps its old value after Enter, a keyword or a cancel, so callers must test the
    // answer first.
    if (a == Answer::kValue) result = toPoint(p);
    return a;
}

std::wstring lastKeyword() {
    // Zero-filled, so a call that writes nothing yields an empty string.
    wchar_t buf[133] = {};
    acedGetInput(buf, 133);
    return buf;
}

AcGePoint3d toPoint(const ads_point p) { return {p[0], p[1], p[2]}; }

void toAds(const AcGePoint3d& p, ads_point out) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

}  // namespace korcmd
