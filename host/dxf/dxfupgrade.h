// R12 to AC1021: R12 files write objects without subclass markers (100
// groups). Objects the database keeps verbatim would be written back without
// them, which later readers reject; this table gives each standard R12 type
// its markers, placed before the groups of each subclass.
#pragma once

#include "host/db/dbmain.h"

#include <string_view>

// Inserts the subclass markers into the groups of one object of the given
// DXF type (the groups after its 0 group) when it has none. Entity types get
// "100 AcDbEntity" and their own markers, symbol table records
// "100 AcDbSymbolTableRecord" and theirs, a TABLE "100 AcDbSymbolTable".
// Returns false, leaving the groups alone, when the groups already have
// markers or the type is not a standard R12 type.
bool korDxfAddSubclassMarkers(std::string_view dxfType, AcDbDxfGroups& groups);

// For an R12 entity of a type without a known layout: its common entity
// groups go under "100 AcDbEntity" at the front, the rest follows as it was,
// so that the entity reads back the same from the file written. False when
// the groups already have markers.
bool korDxfAddEntityMarker(AcDbDxfGroups& groups);

// True for the DXF entity types of R12.
bool korDxfIsR12EntityType(std::string_view dxfType);
