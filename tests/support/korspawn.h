// Runs a program for a test: a fixed path and argument list through
// posix_spawn (never a shell), with its standard output and error captured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct KorProgramRun {
    int exitStatus = -1;  // -1 when it could not be started or did not exit normally
    std::string out;      // standard output
    std::string err;      // standard error
};
KorProgramRun korRunProgram(const std::vector<std::string>& args);

// ezdxf's audit of a drawing (/usr/bin/python3 -m ezdxf audit FILE): true when
// ezdxf loads it and reports no errors; report gets what it printed.
bool korEzdxfAvailable();
bool korEzdxfAuditPasses(const std::filesystem::path& file, std::string& report);
