// COPYCLIP, CUTCLIP and PASTECLIP: the selected objects go to the
// process-wide clipboard (CUTCLIP erases them from the drawing) and come
// back as new objects at an insertion point, in this drawing or another
// one.
#include "host/commands/cmdcommon.h"
#include "host/commands/cmdedit.h"
#include "host/commands/cmdhandlers.h"

#include "host/ed/edprint.h"
#include "host/ed/edss.h"

namespace korcmd {

void copyClipCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    check(Clipboard::get().copyFrom(workingDatabase(), ids));
}

void cutClipCommand() {
    AcDbObjectIdArray ids;
    if (!selectObjects(ids)) return;
    check(Clipboard::get().copyFrom(workingDatabase(), ids));
    eraseEntities(ids);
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
