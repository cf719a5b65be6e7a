// Shared pieces of the plug-in's host tests: the host fixture that loads the
// plug-in module built beside the tests and reads its dialog dumps, and the
// walk over the working drawing's entities.
#pragma once

#include "tests/support/korhosttest.h"

#include "host/db/database.h"
#include "host/ed/aced.h"
#include "host/ed/edprint.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kor02test {

// The host fixture of tests that run the plug-in's commands.
class Kor02Test : public KorHostTest {
protected:
    // Loads the plug-in module; a refusal fails the test with its reason.
    void loadPlugin() {
        std::wstring why;
        ASSERT_TRUE(loadModule(KOR_BINARY_DIR "/bin/libKor02.so", &why)) << korEdToUtf8(why);
    }

    // The line of the run's last dialog dump that describes the control
    // (the dump's lines start with the control id); empty when none does.
    static std::wstring controlLine(const KorHostRun& r, int id) {
        std::wistringstream lines(r.output);
        std::wstring line, found;
        const std::wstring head = std::to_wstring(id) + L" ";
        while (std::getline(lines, line)) {
            const size_t start = line.find_first_not_of(L' ');
            if (start != std::wstring::npos && line.compare(start, head.size(), head) == 0) found = line;
        }
        return found;
    }
};

// Every entity of the working drawing whose class is cls or derives from it,
// in drawing order.
inline std::vector<AcDbObjectId> entitiesOf(const AcRxClass* cls) {
    std::vector<AcDbObjectId> ids;
    ads_name ent = {0, 0};
    ads_name next;
    while (acdbEntNext(ent, next) == RTNORM) {
        AcDbObjectId id;
        acdbGetObjectId(id, next);
        if (id.objectClass() && id.objectClass()->isDerivedFrom(cls)) ids.push_back(id);
        ent[0] = next[0];
        ent[1] = next[1];
    }
    return ids;
}

}  // namespace kor02test
