// Numbering devices in plan order: the selected devices, grouped by kind
// (and by floor and installation status as the settings say), are read
// across the plan in rows or columns and numbered 1, 2, 3 ... per group.
#pragma once

#include "host/mfc/afx.h"

class CKorNote;

typedef CArray<CKorNote*, CKorNote*> CDeviceList;
typedef CArray<CDeviceList*, CDeviceList*> CDeviceLineList;

// Orders of devices by insertion point.
enum DeviceSortType {
    kSortXAscending = 0,
    kSortXDescending = 1,
    kSortYDescending = 2,  // top down
    kSortYAscending = 3,
};

// The width of a row or column of devices, in drawing units.
constexpr double kDeviceLineTolerance = 1000.0;

// Numbers one group (its devices open, upgraded to writing as they are
// numbered) in the reading order of the settings. The group keeps only the
// first device of each line afterwards.
void NumberDeviceGroup(CDeviceList& group);
// Sorts in place; an equal value never overtakes. Another type leaves the
// list as it is.
void SortDevicesByPosition(CDeviceList& devices, int sortType);
// Cuts the sorted list into rows (secondary type 0 or 1) or columns (2 or
// 3) of devices within the tolerance of each line's first device; each new
// line, sorted by the secondary type, is appended to lines (the caller
// frees them) and the devices that joined a line after its first leave the
// input list.
void SplitDevicesIntoLines(CDeviceList& devices, CDeviceLineList& lines, double tolerance, int secondaryType);
