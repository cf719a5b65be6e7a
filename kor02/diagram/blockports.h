// Measuring a device block by its connection points (the point entities of
// its definition): how deep the lowest one lies below the insertion point,
// and the vertical gaps between those of one column. Every coupler is drawn
// and measured with the up coupler's block.
#pragma once

#include "host/db/dbmain.h"
#include "host/mfc/afx.h"

#include <vector>

// Appends the vertical distances between consecutive connection points of
// one column of the reference's block, lowest first; nothing when the block
// cannot be read.
void GetBlockPortGaps(AcDbObjectId blockId, std::vector<double>& gaps);

// The distance from the insertion point down to the lowest connection point
// of the reference's block (coupler names normalised first); 0.0 when none
// lies below it or the block cannot be read.
double GetBlockPortDepth(AcDbObjectId blockId);

// A name containing "耦合" becomes "向上耦合器"; others stay. Returns 1.
int NormalizeCouplerName(CString& name);
