// The command line of korcad and the folders it settles on.
#pragma once

#include <string>
#include <vector>

struct KorcadOptions {
    std::string drawing;       // DRAWING.dxf, empty for a new drawing
    std::string script;        // --script
    std::string save;          // --save
    std::string exportFile;    // --export
    std::vector<std::string> modules;  // --module, in order, after the default module
    bool defaultModules = true;        // false with --no-default-modules
    std::string systemDir;     // --system-dir
    std::string libraryDir;    // --library-dir
    bool help = false;
};

// Parses argv; false with a message for an unknown option, a missing value
// or a second drawing.
bool korcadParseOptions(int argc, char** argv, KorcadOptions& options, std::string& error);
std::string korcadUsage();

// The folder from the option, else the environment variable, else
// <data home>/korcad/<leaf>, where the data home is $XDG_DATA_HOME or
// ~/.local/share. Empty when none can be found (no HOME).
std::string korcadFolder(const std::string& option, const char* envName, const char* leaf);
// Creates the folder and copies into it the files of the installed seed
// folder that it lacks (first use). False with a message when the folder
// cannot be made.
bool korcadPrepareFolder(const std::string& folder, const std::string& seed, std::string& error);

// What keeps the drawing named on the command line from being read: empty
// when it is a file, else a message saying that it does not exist or is a
// folder (other problems are the reader's to tell).
std::string korcadDrawingProblem(const std::string& drawing);
