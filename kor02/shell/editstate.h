// The edit state the command reactors share with the cable's edit
// reactions: the last entity before the current command, the objects a
// MOVE or ROTATE moved, and the grip-stretch flag with the copies of the
// cables a grip stretch started on. The reactors alone write them.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"

// A cable as it was when a grip stretch began: its polyline's id and a
// copy of the polyline outside any database, owned by the record.
struct GripSnapshot {
    GripSnapshot(AcDbObjectId cable, AcDbEntity* clone) : m_idCable(cable), m_pClone(clone) {}
    ~GripSnapshot() { delete m_pClone; }
    GripSnapshot(const GripSnapshot&) = delete;
    GripSnapshot& operator=(const GripSnapshot&) = delete;

    AcDbObjectId m_idCable;
    AcDbEntity* m_pClone = nullptr;
};

// The list of snapshots; it owns its entries and frees them when it goes.
class GripSnapshotList : public AcArray<GripSnapshot*> {
public:
    GripSnapshotList() = default;
    ~GripSnapshotList();
    GripSnapshotList(const GripSnapshotList&) = delete;
    GripSnapshotList& operator=(const GripSnapshotList&) = delete;

    // Deletes every entry with its copy and empties the list.
    void FreeAll();
    // The first entry of that cable, or null.
    const GripSnapshot* Find(AcDbObjectId cable) const;
};

// The last entity of the drawing when the current command started (null
// when the drawing had none).
extern AcDbObjectId theLastEntity;
// The objects the last MOVE or ROTATE moved.
extern AcDbObjectIdArray thePreviousSelection;
// 1 from the start of a grip stretch until the next command end, cancel or
// failure; 0 otherwise.
extern int theGripStretchFlag;
// One snapshot per cable the running grip stretch started on.
extern GripSnapshotList theGripSnapshots;

// Gives the cable polyline (open for writing) back the vertices of its
// snapshot when one was taken and the vertex count still agrees.
void RestoreCableFromSnapshot(AcDbPolyline* cable);
