// R12 to later versions: R12 files write objects without subclass markers
// (100 groups). Objects the database keeps verbatim would be written back
// without them, which later readers reject; this gives each R12 type kept so
// its markers.
#pragma once

#include "host/db/dbmain.h"

#include <string_view>

// Inserts the subclass markers into the groups of one object of the given
// DXF type (the groups after its 0 group) when it has none. Entity types get
// "100 AcDbEntity" and their own marker, symbol table records
// "100 AcDbSymbolTableRecord" and theirs, a TABLE "100 AcDbSymbolTable".
// Returns false, leaving the groups alone, when the groups already have
// markers or the type is not an R12 type kept verbatim.
bool korDxfAddSubclassMarkers(std::string_view dxfType, AcDbDxfGroups& groups);

// For an R12 entity of a type without a known layout: its common entity
// groups go under "100 AcDbEntity" at the front, the rest follows as it was,
// so that the entity reads back the same from the file written. False when
// the groups already have markers.
bool korDxfAddEntityMarker(AcDbDxfGroups& groups);
