// korcad's options and folders.
#include "app/korcadopts.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// Arguments are taken left to right and the first error ends the parse, with the fields set so far
// left filled. --help only sets a flag, so a bad argument after it still fails.
bool korcadParseOptions(int argc, char** argv, KorcadOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like and moves i past it: "--save --help" sets
        // save to "--help" and asks for no help.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--script") {
            if (!value(options.script)) return false;
        } else if (arg == "--save") {
            if (!value(options.save)) return false;
        } else if (arg == "--export") {
            if (!value(options.exportFile)) return false;
        } else if (arg == "--module") {
            std::string m;
            if (!value(m)) return false;
            // Repeated --module options add up in order; for the other options with a value, the
            // last one given wins.
            options.modules.push_back(m);
        } else if (arg == "--system-dir") {
            if (!value(options.systemDir)) return false;
        } else if (arg == "--library-dir") {
            if (!value(options.libraryDir)) return false;
        } else if (arg == "--no-default-modules") {
            options.defaultModules = false;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends up here too, while an empty argument passes on to the drawing test.
            error = "unknown option " + arg;
            return false;
        } else if (options.drawing.empty()) {
            options.drawing = arg;
        } else {
            error = "only one drawing can be opened (" + options.drawing + ", " + arg + ")";
            return false;
        }
    }
    return true;
}

std::string korcadUsage() {
    return "usage: korcad [DRAWING.dxf] [--script FILE.scr] [--save OUT.dxf]\n"
           "              [--export OUT.png|OUT.svg|OUT.pdf] [--module PATH]...\n"
           "              [--no-default-modules] [--system-dir DIR] [--library-dir DIR]\n"
           "The plug-in module Kor02 next to the program is loaded first unless\n"
           "--no-default-modules is given; --module adds modules after it.\n"
           "Folders default to $KOR_SYSTEM_DIR and $KOR_LIBRARY_DIR, else\n"
           "$XDG_DATA_HOME/korcad (or ~/.local/share/korcad)/system and .../library.\n";
}

std::string korcadFolder(const std::string& option, const char* envName, const char* leaf) {
    if (!option.empty()) return option;
    // A variable that is set but empty counts as unset. Its value, like the option's, is used as
    // it stands, without korcad/<leaf> added.
    if (const char* env = std::getenv(envName); env && *env) return env;
    fs::path home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) home = xdg;
    else if (const char* h = std::getenv("HOME"); h && *h) home = fs::path(h) / ".local" / "share";
    else return {};
    return (home / "korcad" / leaf).string();
}

bool korcadPrepareFolder(const std::string& folder, const std::string& seed, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder's presence decides, not the error code of its creation, so one that already
    // exists passes.
    if (!fs::is_directory(folder, ec)) {
        error = "cannot create the folder " + folder;
        return false;
    }
    // A seed that is not installed is no error: the folder simply stays as it is.
    if (seed.empty() || !fs::is_directory(seed, ec)) return true;
    for (auto it = fs::recursive_directory_iterator(seed, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), seed, ec);
        if (ec) break;
        const fs::path target = fs::path(folder) / rel;
        // The walk gives a directory before its contents, so a file's parent is made before the
        // copy. Files already in the folder are never overwritten.
        if (it->is_directory(ec)) fs::create_directories(target, ec);
        else if (!fs::exists(target, ec)) fs::copy_file(it->path(), target, ec);
        // The loop stops on a set ec; clearing it lets the walk go on after an entry that could
        // not be copied.
        ec.clear();
    }
    return true;
}

std::string korcadDrawingProblem(const std::string& drawing) {
    std::error_code ec;
    // With ec the call does not throw; a path whose status cannot be read has neither type tested
    // below and yields no message.
    const fs::file_status st = fs::status(drawing, ec);
    if (st.type() == fs::file_type::not_found) return "the drawing file " + drawing + " does not exist";
    if (st.type() == fs::file_type::directory) return drawing + " is a folder, not a drawing file";
    return {};
}
