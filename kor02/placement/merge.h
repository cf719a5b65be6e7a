// Joining two cables that meet end to end into one: the geometric join of
// two polylines and the merge of the cable records, in which the first
// cable takes the shape of both and the links of the two far ends.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "host/ge/ge.h"

// Appends the second polyline to the first (both open for write) at the
// joint, the first's joined end. mode: 0 start to start, 1 start to end, 2
// end to start, 3 end to end (first's end named first). The second's
// joined end is moved onto the joint square to its neighbour, its arcs
// become straight segments and the first is reversed when its start is
// joined. 1 when joined, 0 for a mode outside 0..3 (nothing changed).
int JoinPolylines(AcDbPolyline* first, AcDbPolyline* second, int mode, const AcGePoint3d& joint);

// Merges the second cable into the first at the ends nearer their pick
// points, which must both be free: the first cable keeps the links of the
// two far ends and its label is refreshed; the second cable and its label
// are erased. Anything that does not fit leaves both cables unchanged. The
// caller suspends the data objects' notifications around it.
void MergeCables(AcDbObjectId first, const AcGePoint3d& firstPick, AcDbObjectId second,
                 const AcGePoint3d& secondPick);
