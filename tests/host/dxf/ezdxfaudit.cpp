// ezdxf's audit and field comparison for the DXF tests, through the tests'
// program runner.
#include "ezdxfaudit.h"

#include "tests/support/korspawn.h"

bool ezdxfAvailable() { return korEzdxfAvailable(); }

bool ezdxfAuditPasses(const std::filesystem::path& file, std::string& output) {
    return korEzdxfAuditPasses(file, output);
}

bool ezdxfFieldsAgree(const std::filesystem::path& original, const std::filesystem::path& saved,
                      std::string& differences) {
    const std::filesystem::path script = std::filesystem::path(KOR_SOURCE_DIR) / "tests/host/dxf/dxffields.py";
    const KorProgramRun r =
        korRunProgram({"/usr/bin/python3", script.string(), original.string(), saved.string()});
    differences = r.out + r.err;
    return r.exitStatus == 0;
}
