// Reading and writing drawings as ASCII DXF.
//
// Reading accepts R12 to R2018 files (AC1009 .. AC1032): HEADER, CLASSES,
// TABLES, BLOCKS, ENTITIES and OBJECTS; text is decoded from the file's code
// page ($DWGCODEPAGE, before AC1021) to UTF-8. Objects the database does not
// model are kept verbatim, handles are kept. A damaged file loads as far as
// it can; each problem is reported with its line.
//
// Writing produces AC1021 (UTF-8, LF line ends), or the drawing's own
// version when it was read from an R2013 or later file (AC1027, AC1032,
// also UTF-8), with the six sections in their standard order and the
// sections kept as read (THUMBNAILIMAGE, ACDSDATA) after the one they
// followed; a file is written to a temporary name in the same folder and
// renamed into place when complete.
#pragma once

#include "host/db/dbmain.h"
#include "host/dxf/dxfreport.h"

#include <filesystem>
#include <string>
#include <string_view>

// Reads a DXF file into db, which should be empty (AcDbDatabase(false)); an
// R12 file's missing parts (block records, named-object dictionary,
// layouts, standard records) are created so that the database is complete.
// Returns eOk when the drawing could be used (problems may still have been
// reported), eFileNotFound / eFileAccessErr when the file cannot be read,
// eBadDxfSequence / eInvalidDxfCode / eDwgNeedsRecovery when it is not a
// usable DXF file; even then db holds a complete drawing with what could be
// read. The report (optional) gets every problem.
Acad::ErrorStatus korReadDxf(AcDbDatabase* db, const std::filesystem::path& path, KorDxfReport* report);
Acad::ErrorStatus korReadDxfFromMemory(AcDbDatabase* db, std::string_view text, KorDxfReport* report);

// Writes db as DXF. eFileAccessErr when the file cannot be written
// (the previous file of that name, if any, is then left as it was).
Acad::ErrorStatus korWriteDxf(const AcDbDatabase* db, const std::filesystem::path& path, KorDxfReport* report);
Acad::ErrorStatus korWriteDxfToString(const AcDbDatabase* db, std::string& text, KorDxfReport* report);
