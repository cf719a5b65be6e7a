// Generated floor plans for the selection and placement benchmarks: a grid
// of square rooms, each drawn as four wall lines inset from the room's edge
// and one circle (a fixture or a device) inside it.
#pragma once

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"

namespace benchplan {

// Draws rooms x rooms rooms of side `room` into the model space of db, the
// circle of each at `circle` from the room's lower left corner, and makes
// the first query so that the spatial index is built before any run.
inline void drawRoomGrid(AcDbDatabase* db, int rooms, double room, const AcGeVector3d& circle, double radius) {
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite);
    auto add = [&](AcDbEntity* e) {
        ms->appendAcDbEntity(e);
        e->close();
    };
    for (int i = 0; i < rooms; ++i) {
        for (int j = 0; j < rooms; ++j) {
            const double x = i * room, y = j * room, inset = 50.0;
            const AcGePoint3d a(x + inset, y + inset, 0), b(x + room - inset, y + inset, 0),
                c(x + room - inset, y + room - inset, 0), e(x + inset, y + room - inset, 0);
            add(new AcDbLine(a, b));
            add(new AcDbLine(b, c));
            add(new AcDbLine(c, e));
            add(new AcDbLine(e, a));
            add(new AcDbCircle(AcGePoint3d(x, y, 0) + circle, AcGeVector3d(0, 0, 1), radius));
        }
    }
    ms->close();
    db->entitiesInside(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
}

}  // namespace benchplan
