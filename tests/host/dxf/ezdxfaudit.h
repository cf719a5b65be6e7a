// ezdxf for the DXF tests: its audit, the independent check that other
// programs can load our drawings, and its field-by-field comparison of a
// saved drawing with the file it was read from (dxffields.py).
#pragma once

#include <filesystem>
#include <string>

// Whether /usr/bin/python3 can import ezdxf (asked once).
bool ezdxfAvailable();
// Audits the file; true when ezdxf loads it and finds no errors. output gets
// what ezdxf printed.
bool ezdxfAuditPasses(const std::filesystem::path& file, std::string& output);
// True when every entity, record and object of original has the same
// fields in saved, as ezdxf reads them, reals exactly; differences gets one
// line per field that differs (or why a file could not be compared).
bool ezdxfFieldsAgree(const std::filesystem::path& original, const std::filesystem::path& saved,
                      std::string& differences);
// The same for a saved file whose entities were moved away and back: reals
// to the relative tolerance, proxy pictures that the move dropped allowed.
bool ezdxfMovedFieldsAgree(const std::filesystem::path& original, const std::filesystem::path& saved,
                           double relative, std::string& differences);
