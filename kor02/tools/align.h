// Lining up device blocks on the plan: to the top, bottom, left or right
// one of the selection, or spread evenly between the two outermost.
#pragma once

#include "host/db/dbents.h"
#include "host/ge/ge.h"

// Every selected device to the Y of the highest (toTop) or lowest one.
void AlignDevicesVertically(bool toTop);
// Every selected device to the X of the leftmost (toLeft) or rightmost one.
void AlignDevicesHorizontally(bool toLeft);
// Moves the block (open for writing) so that its insertion point lands on
// target; its attributes and the record's tracked points move with it.
void MoveBlockWithAttributes(AcDbBlockReference* block, const AcGePoint3d& target);
