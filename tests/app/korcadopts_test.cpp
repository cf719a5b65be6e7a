// korcad's command-line options and the folders it settles on.
#include "app/korcadopts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One row of the table below. Rows are filled by position, so reordering the fields silently
// shifts the strings of every row.
struct OptionCase {
    std::vector<std::string> args;
    // When false, only the error fragment is compared; the expected values after it go unread.
    bool ok;
    std::string drawing, script, save, exportFile;
    std::vector<std::string> modules;
    bool defaultModules;
    std::string error;  // a fragment of the message when !ok
};

const OptionCase kCases[] = {
    {{}, true, "", "", "", "", {}, true, ""},
    {{"plan.dxf", "--script", "a.scr", "--save", "o.dxf", "--export", "o.png"}, true, "plan.dxf", "a.scr", "o.dxf", "o.png", {}, true, ""},
    {{"--module", "a.so", "--module", "b.so", "--no-default-modules"}, true, "", "", "", "", {"a.so", "b.so"}, false, ""},
    {{"--script"}, false, "", "", "", "", {}, true, "needs a value"},
    {{"--bogus"}, false, "", "", "", "", {}, true, "unknown option --bogus"},
    {{"a.dxf", "b.dxf"}, false, "", "", "", "", {}, true, "only one drawing"},
};

// Each row is parsed into a fresh KorcadOptions, so nothing carries over from one row to the next.
TEST(KorcadOptions, ParsesTheCommandLine) {
    for (const OptionCase& c : kCases) {
        // The parser gets a main-style argv, so the program name takes slot 0 and the row's
        // arguments start at 1.
        std::vector<std::string> storage{"korcad"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // These pointers go into the strings' own buffers, so storage must not grow or change
        // until the parse is done.
        for (std::string& s : storage) argv.push_back(s.data());
        KorcadOptions o;
        std::string error;
        const bool ok = korcadParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
        // The empty row leaves only the program name in storage, so there is no element 1 to read.
        const std::string label = storage.size() > 1 ? storage[1] : "(none)";
        ASSERT_EQ(ok, c.ok) << label << ": " << error;
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(o.drawing, c.drawing) << label;
        EXPECT_EQ(o.script, c.script) << label;
        EXPECT_EQ(o.save, c.save) << label;
        EXPECT_EQ(o.exportFile, c.exportFile) << label;
        EXPECT_EQ(o.modules, c.modules) << label;
        EXPECT_EQ(o.defaultModules, c.defaultModules) << label;
    }
}

// The option wins over the environment, which wins over the data home.
TEST(KorcadOptions, FoldersFromOptionEnvironmentOrDataHome) {
    ::setenv("XDG_DATA_HOME", "/data", 1);
    ::unsetenv("KOR_SYSTEM_DIR");
    // With no option and no variable, the path is built from the data home: /data + korcad +
    // system.
    EXPECT_EQ(korcadFolder("", "KOR_SYSTEM_DIR", "system"), "/data/korcad/system");
    ::setenv("KOR_SYSTEM_DIR", "/env/sys", 1);
    EXPECT_EQ(korcadFolder("", "KOR_SYSTEM_DIR", "system"), "/env/sys");
    // KOR_SYSTEM_DIR is still /env/sys here, which is what shows the option winning.
    EXPECT_EQ(korcadFolder("/opt/sys", "KOR_SYSTEM_DIR", "system"), "/opt/sys");
    ::unsetenv("KOR_SYSTEM_DIR");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("KOR_LIBRARY_DIR");
    const char* home = std::getenv("HOME");
    // Copied before setenv changes HOME, since that call may invalidate the pointer getenv
    // returned.
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", "/home/u", 1);
    // XDG_DATA_HOME must be unset by now, or it would be used instead of .local/share under HOME.
    EXPECT_EQ(korcadFolder("", "KOR_LIBRARY_DIR", "library"), "/home/u/.local/share/korcad/library");
    ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
