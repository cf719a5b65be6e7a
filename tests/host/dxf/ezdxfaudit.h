// Runs ezdxf's audit on a file the tests wrote: the independent check that
// other programs can load our drawings.
#pragma once

#include <filesystem>
#include <string>

// Whether /usr/bin/python3 can import ezdxf (asked once).
bool ezdxfAvailable();
// Audits the file; true when ezdxf loads it and finds no errors. output gets
// what ezdxf printed.
bool ezdxfAuditPasses(const std::filesystem::path& file, std::string& output);
