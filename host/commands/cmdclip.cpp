// COPYCLIP, CUTCLIP and PASTECLIP: the selected objects go to the
// process-wide clipboard (CUTCLIP erases them from the drawing) and come
// back as new objects at an insertion point, in this drawing or another
// one.
#include "host/commands/cmdcommon.h"
#include "host/commands/cmdedit.h"
#include "host/commands/cmdhandlers.h"

#include "host/ed/edprint.h"
#include "host/ed/edss.h"

#include <unordered_set>

namespace korcmd {

namespace {

// Puts the selected objects on the clipboard and says which it could not
// take; returns those it took.
AcDbObjectIdArray toClipboard(const AcDbObjectIdArray& ids, const wchar_t* done) {
    AcDbObjectIdArray left;
    const Acad::ErrorStatus es = Clipboard::get().copyFrom(workingDatabase(), ids, left);
    reportLeft(left, done);
    if (es != Acad::eOk && !left.isEmpty()) return {};
    check(es);
    const std::unordered_set<AcDbObjectId> notTaken(left.begin(), left.end());
    AcDbObjectIdArray taken;
    for (const AcDbObjectId& id : ids)
        if (!notTaken.contains(id)) taken.append(id);
    return taken;
}

}  // namespace

void copyClipCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    toClipboard(ids, L"copied to the clipboard");
}

void cutClipCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    // What the clipboard could not take stays in the drawing.
    eraseEntities(toClipboard(ids, L"cut"));
}

void pasteClipCommand() {
    const Clipboard& clipboard = Clipboard::get();
    if (clipboard.isEmpty()) {
        korEdPrint(L"\nThe clipboard is empty.");
        return;
    }
    AcDbDatabase* db = workingDatabase();
    AcGePoint3d insertion;
    acedInitGet(RSG_NONULL, nullptr);
    if (getPoint(nullptr, L"\nSpecify insertion point: ", insertion) != Answer::kValue) return;
    CopyResult made;
    check(clipboard.pasteInto(db, insertion, made));
    korEdSetPreviousSelection(made.copies);
}

}  // namespace korcmd
