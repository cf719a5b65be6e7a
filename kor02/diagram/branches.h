// Drawing the branches from a diagram device to the children of its
// through outputs, one polyline per output in the shape of the layout mode,
// each recorded with the plan cable it stands for.
#pragma once

#include "kor02/diagram/systree.h"

#include <vector>

// outputs: the device's through outputs sorted by their fed rows, highest
// first. offset is added to every vertex. One to four outputs are drawn;
// any other count draws nothing. The polyline ids go into both ends of each
// output's link and a record per polyline is appended to records.
void DrawBranchesUp(const SysDevice* device, const std::vector<SysPort*>& outputs, const AcGePoint2d& offset,
                    std::vector<DiagramCableRecord*>& records);
void DrawBranchesSymmetric(const SysDevice* device, const std::vector<SysPort*>& outputs, const AcGePoint2d& offset,
                           std::vector<DiagramCableRecord*>& records);
void DrawBranchesNarrow(const SysDevice* device, const std::vector<SysPort*>& outputs, const AcGePoint2d& offset,
                        std::vector<DiagramCableRecord*>& records);

// A new open polyline through the points (shifted by offset) in model
// space; its id.
AcDbObjectId AddDiagramPolyline(const std::vector<AcGePoint2d>& points, const AcGePoint2d& offset);
