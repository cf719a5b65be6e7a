// Link repair among a set of entities and the commands around it: clear
// (clk), rebuild (rlk), repair (mlk) and show (sal) the links between cable
// ends and device ports.
#pragma once

#include "host/db/dbmain.h"

// Drops every link of a cable or device of the list that points into the
// list or that its other side does not return, then links the free ports
// of the listed devices to the listed cable ends lying on them, and stores
// every data object. Ids without a cable or device are passed over.
void RepairLinks(const AcDbObjectIdArray& ids);

// Draws a green square around every mutual link among the listed entities
// and clears the linked flag of device ports whose link is not mutual.
void ShowLinkMarks(const AcDbObjectIdArray& ids);

void clk();
void rlk();
void mlk();
void sal();
