// Binding devices and cables in the data model: the fresh device record of
// a block with its cable ends connected, the connection of given cables to
// a device, and a new cable between two devices.
#pragma once

#include "host/db/acarray.h"
#include "host/db/dbmain.h"
#include "kor02/placement/assign.h"

class CFeederBuilder;
class CKorLine;
class CKorNote;

// Gives the block reference a fresh device data object with one free port
// per point marker and links the cable ends around it (free ones, or every
// one when anyEnd is nonzero) to the best markers.
void RebuildDeviceLinks(const ads_name device, int anyEnd);

// Links the free ends of the given open cables around the device to its
// free ports: each cable's end lying alone in the window around the device,
// or the end chosen when it lies in the window wherever the other end lies.
// Both sides change in memory; the callers store them.
void ConnectCablesToDevice(CKorNote* device, const AcArray<CKorLine*>& cables,
                           CableEndChoice choice = CableEndChoice::kAloneInWindow);

// Makes the polyline a cable with the builder's label defaults and links
// its start to the first device and its end to the second (a name without
// a device is skipped); the cable's name goes to cable.
void CreateCableBetweenDevices(const CFeederBuilder& builder, const ads_name polyline, const ads_name firstDevice,
                               const ads_name secondDevice, ads_name cable);
