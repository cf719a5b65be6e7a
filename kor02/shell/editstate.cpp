// The shared edit state of the command reactors, built in the module's
// static order before the settings and the data classes.
#include "kor02/shell/editstate.h"

#include "kor02/shell/korstatics.h"

AcDbObjectId theLastEntity KOR_STATIC_RANK(KOR_RANK_LAST_ENTITY);
AcDbObjectIdArray thePreviousSelection KOR_STATIC_RANK(KOR_RANK_PREVIOUS_SELECTION);
int theGripStretchFlag = 0;
GripSnapshotList theGripSnapshots KOR_STATIC_RANK(KOR_RANK_GRIP_SNAPSHOTS);

GripSnapshotList::~GripSnapshotList() { FreeAll(); }

void GripSnapshotList::FreeAll() {
    for (GripSnapshot* snapshot : *this) delete snapshot;
    setLogicalLength(0);
}

const GripSnapshot* GripSnapshotList::Find(AcDbObjectId cable) const {
    for (const GripSnapshot* snapshot : *this)
        if (snapshot && snapshot->m_idCable == cable) return snapshot;
    return nullptr;
}
