// Placing the diagram tree on its grid: columns from each device's height
// (leaves in the last column, the source in column 0), first rows from a
// depth-first pass (the longest through chain on row 0, every other leaf a
// row of its own above it), then the rows of the devices that feed through
// outputs derived from the rows of what they feed, by the layout mode.
#pragma once

#include "kor02/diagram/systree.h"

#include <vector>

// The layout modes of the system diagram (the setting m_nSysMode).
enum SysDiagramMode : int {
    kSysModeUp = 0,          // a device on its lowest output's row plus its port depth
    kSysModeSymmetric = 1,   // a device centred between its outputs
    kSysModeNarrow = 2,      // as symmetric, drawn with narrow branches
    kSysModeSpread = 3,      // as narrow, children first spread like the block's ports
};

// Levels, heights and positions of the whole tree (from scratch each call).
void LayoutDeviceTree(SysDevice* root, const std::vector<SysDevice*>& leaves);
// One step from an input toward the source: raises the feeding output's
// level and the feeder's height; the feeder's input when its level was
// raised, else null.
SysPort* PropagatePortLevel(SysPort* input);
// The end of the chain of deepest through outputs from the root.
SysDevice* FindDeepestLeaf(SysDevice* root);
// Places the children of the device's outputs other than excluded (may be
// null) and their subtrees; deeper through branches first, side branches
// last, each leaf on the next free row.
void LayoutBranches(SysDevice* device, const SysPort* excluded);

// Moves, from the leaves toward the source, every device that feeds through
// outputs to the row the mode derives from its outputs' rows, recording the
// fed positions in the through outputs.
void AdjustDiagramRows(const std::vector<SysDevice*>& leaves, int mode, const std::vector<SysDevice*>& devices);
