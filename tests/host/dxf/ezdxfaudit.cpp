// ezdxf's audit for the DXF tests, through the tests' program runner.
#include "ezdxfaudit.h"

#include "tests/support/korspawn.h"

bool ezdxfAvailable() { return korEzdxfAvailable(); }

bool ezdxfAuditPasses(const std::filesystem::path& file, std::string& output) {
    return korEzdxfAuditPasses(file, output);
}
