// Selection sets of the host's C interface: acedSSGet in its modes with
// filters, the set functions, the pick-first and grip sets and the
// previous selection.
#pragma once

#include "host/db/dbmain.h"
#include "host/db/resbuf.h"
#include "host/ed/edget.h"

// Selects entities of the working database's model space into a new set.
// mode null: with pt1 the entity under that point, else the prompted
// selection ("Select objects:": points, W and C with two corners, ALL, L, P,
// R then items to remove, A to add again, Enter ends). "W" window (extents
// inside the rectangle pt1-pt2), "C" crossing (inside or meeting the
// rectangle's boundary, by the entity's own geometry), "X" all, "L" last, "P" previous, "I" pick-first; lower case too. The
// filter (acutBuildList) is applied to what is selected: 0 entity types
// ("INSERT,LWPOLYLINE"), 8 layer names (both comma lists, * and ? as
// wildcards, case ignored), -3 followed by 1001 application names (the
// entity has extended data of each). The set keeps the order of adding:
// picks in pick order, a window's or ALL's entities in drawing order, the
// previous and pick-first sets in their own order. An empty result is
// RTERROR (no set is made), Escape RTCAN.
int acedSSGet(const wchar_t* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int acedSSFree(const ads_name ss);
int acedSSLength(const ads_name ss, long* length);
int acedSSName(const ads_name ss, long index, ads_name entity);
// With no entity and no set: a new empty set in result. With an entity and
// no set: a new set holding it. With both: the entity is added to the set
// (result names the same set).
int acedSSAdd(const ads_name entity, const ads_name ss, ads_name result);
int acedSSDel(const ads_name entity, const ads_name ss);
// RTNORM when the entity is in the set.
int acedSSMemb(const ads_name entity, const ads_name ss);

// The grip set and the pick-first set, each as an RTPICKS result buffer
// naming a new set (which the caller frees with acedSSFree) or, when
// empty, an RTNONE buffer; the buffers are freed with acutRelRb.
int acedSSGetFirst(resbuf** gset, resbuf** pset);
// Makes the set (null: none) the pick-first set and the grip set.
int acedSSSetFirst(const ads_name pset, const ads_name unused);

// For the host's own commands and tests.
AcDbObjectIdArray korEdSelectionIds(const ads_name ss);
void korEdSetPreviousSelection(const AcDbObjectIdArray& ids);
const AcDbObjectIdArray& korEdPreviousSelection();
void korEdSetPickFirst(const AcDbObjectIdArray& ids);
void korEdSetGripSet(const AcDbObjectIdArray& ids);
const AcDbObjectIdArray& korEdPickFirst();
const AcDbObjectIdArray& korEdGripSet();
// Sets the caller has not freed yet.
int korEdOpenSelectionSets();
