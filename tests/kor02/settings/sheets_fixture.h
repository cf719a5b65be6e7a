// The settings sheets driven through the host with the module loaded: the
// settings object is put back after every test, and a test can ask which
// keyed settings it changed.
#pragma once

#include "kor02/settings/designoptions.h"

#include "tests/kor02/support/kor02test.h"

#include "host/db/database.h"

#include <string>
#include <vector>

class SheetsTest : public kor02test::Kor02Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts back every setting as it was when the test began.
    void restoreOptions();
    // The command followed by the dialog lines.
    KorHostRun runSheet(const wchar_t* command, std::vector<std::wstring> lines);
    // The keys whose settings differ from what they were when the test began.
    std::vector<std::wstring> changedKeys() const;
    // Writes a linetype file of that name into the system folder, where the
    // host's file search finds it.
    void writeSupportFile(const std::string& name, const std::string& text) const;

private:
    OptionTable m_saved;
    std::vector<int> m_savedFrequencies;
    std::vector<CString> m_savedLineNames;
};

// Each network's frequency member, in network order.
extern int CDesignOptions::*const kFrequencyMembers[8];
