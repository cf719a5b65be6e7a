// The system diagram of the networks that chosen sources feed (command
// ptos), the diagram cables that carry their plan cables' properties, and
// the command s2p that brings numbers and levels back from the diagram
// devices to their plan devices.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"

// Draws one source's diagram: tree, layout, rows, branches, cables and
// device blocks. The first diagram (first nonzero) puts its source at base;
// a later one puts its lowest leaf there. next receives where the following
// diagram goes, and stays as it was when the diagram has no leaf.
void BuildSystemDiagram(const AcDbObjectId* source, const AcGePoint2d& base, int first, int mode, AcGePoint2d* next);

// Makes the diagram polyline a cable showing the plan cable's length and
// carrying its kind, status and floor; a bare polyline stays when the plan
// cable's data does not open.
void MakeDiagramCable(const AcDbObjectId* planCable, const AcDbObjectId* diagramPolyline);
