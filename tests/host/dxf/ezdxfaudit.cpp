// ezdxf's audit and field comparison for the DXF tests, through the tests'
// program runner.
#include "ezdxfaudit.h"

#include "tests/support/korspawn.h"

#include <cstdio>
#include <vector>

bool ezdxfAvailable() { return korEzdxfAvailable(); }

bool ezdxfAuditPasses(const std::filesystem::path& file, std::string& output) {
    return korEzdxfAuditPasses(file, output);
}

namespace {

bool runFields(std::vector<std::string> options, const std::filesystem::path& original,
               const std::filesystem::path& saved, std::string& differences) {
    const std::filesystem::path script = std::filesystem::path(KOR_SOURCE_DIR) / "tests/host/dxf/dxffields.py";
    std::vector<std::string> args = {"/usr/bin/python3", script.string(), original.string(), saved.string()};
    args.insert(args.end(), options.begin(), options.end());
    const KorProgramRun r = korRunProgram(args);
    differences = r.out + r.err;
    return r.exitStatus == 0;
}

}  // namespace

bool ezdxfFieldsAgree(const std::filesystem::path& original, const std::filesystem::path& saved,
                      std::string& differences) {
    return runFields({}, original, saved, differences);
}

bool ezdxfMovedFieldsAgree(const std::filesystem::path& original, const std::filesystem::path& saved,
                           double relative, std::string& differences) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", relative);
    return runFields({"--rel", text, "--moved"}, original, saved, differences);
}
