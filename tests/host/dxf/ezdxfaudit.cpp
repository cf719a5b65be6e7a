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

bool ezdxfFieldsAgree(const std::filesystem::path& original, const std::filesystem::path& saved,
                      std::string& differences, double relative) {
    const std::filesystem::path script = std::filesystem::path(KOR_SOURCE_DIR) / "tests/host/dxf/dxffields.py";
    std::vector<std::string> args = {"/usr/bin/python3", script.string(), original.string(), saved.string()};
    if (relative > 0.0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", relative);
        args.insert(args.end(), {"--rel", text});
    }
    const KorProgramRun r = korRunProgram(args);
    differences = r.out + r.err;
    return r.exitStatus == 0;
}
