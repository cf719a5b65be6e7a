// The host's display of a drawing: model space drawn to a PNG, SVG or PDF
// picture as the host would show it, with layer, colour and linetype
// properties resolved (by layer, by block), block references drawn through
// their nested blocks, and the temporary vectors a running command drew
// (acedGrDraw).
#pragma once

#include "host/db/dbmain.h"
#include "host/render/canvas.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class AcDbDatabase;

// A temporary screen vector (as a command draws with acedGrDraw): world
// coordinates, a colour index, highlighted vectors drawn dashed.
struct KorTempVector {
    AcGePoint3d from, to;
    int colorIndex = 7;
    bool highlight = false;
};

// A world rectangle to show (two opposite corners, in any order).
struct KorWorldWindow {
    AcGePoint2d corner1, corner2;
};

struct KorRenderOptions {
    // Picture size in pixels (points for SVG and PDF); each clamped to 1..16384.
    int width = 1024;
    int height = 768;
    KorRgb background{255, 255, 255};
    // Without a window the picture fits the drawing's extents with a margin.
    std::optional<KorWorldWindow> window;
    // Drawn over the drawing, after the editor's own temporary vectors.
    std::vector<KorTempVector> tempVectors;
};

// What an export left out of the picture.
struct KorRenderReport {
    // Entities of kinds that are not drawn, by DXF type name, each entity
    // counted once however often its block is placed.
    std::map<std::wstring, int> leftOut;
};

// Draws the model space of db to out, in the format its extension names
// (.png, .svg, .pdf), with the temporary vectors the editor holds
// (acedGrDraw since the last redraw) and those of the options. Entities on
// layers that are off or frozen, and invisible entities and attributes, are
// not drawn; entities of kinds that are not drawn are counted, printed on
// the command line one line per kind and given in the report. The picture
// is drawn straight into its file (PNG pixels in memory, SVG and PDF
// streamed). eNoDatabase without a database, eInvalidInput for another
// extension, eFileAccessErr when the file cannot be written (no partial file
// is left).
Acad::ErrorStatus korExportDrawing(AcDbDatabase* db, const std::filesystem::path& out,
                                   const KorRenderOptions& options, KorRenderReport* report = nullptr);

// The world window that korExportDrawing fits when none is given, and that
// the host's ZOOM Extents shows: the extents of what is drawn of model space
// (texts by their laid-out box, block references by what their blocks draw;
// invisible entities, hidden layers and lines without end leave no mark).
// Empty for a drawing that draws nothing.
std::optional<KorWorldWindow> korDrawingExtents(AcDbDatabase* db);
