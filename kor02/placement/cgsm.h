// GSM level propagation: from a signal source or a connection point along
// the linked cables into every reachable device, setting the levels of the
// devices' ports and listing the network on the cable labels.
#pragma once

#include "host/db/dbmain.h"

#include <cstddef>

class CKorLine;
class CKorNote;

// Walks the cable away from the device it is left from, with the level at
// that end, and everything behind it, depth first in the order of each
// device's outputs. Each device is processed once per cgsm.
void PropagateLevelAlongCable(AcDbObjectId cable, AcDbObjectId fromDevice, int network, double level);

// The level at the far end of the open cable, taken on its lengths
// refreshed first; the network joins the cable's labelled networks and the
// label is refreshed.
double PropagateCableLevel(CKorLine* cable, int network, double levelIn);

// Sets the level of the entry port and of each output port of the device
// (open for writing), rewriting their attributes, and appends the outputs
// to outputs in processing order.
void CalcDeviceOutputLevels(CKorNote* device, int network, int entry, double levelIn, AcDbIntArray& outputs);

// How many devices the last walk has visited (the start device included).
std::size_t CountVisitedDevices();
