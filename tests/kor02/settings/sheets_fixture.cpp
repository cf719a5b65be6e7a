// The settings sheets' test fixture (see sheets_fixture.h).
#include "tests/kor02/settings/sheets_fixture.h"

#include <fstream>

// Snapshots the settings object once the module is loaded and writes the snapshot back before the
// host is torn down. The option table holds each keyed setting's address and saved value, while
// the frequencies and line names are saved apart as plain lists. changedKeys builds a second table
// and compares it with the snapshot position by position.
int CDesignOptions::*const kFrequencyMembers[8] = {
    &CDesignOptions::m_nGSMFreq,      &CDesignOptions::m_nCDMAFreq, &CDesignOptions::m_nTDSCDMAFreq,
    &CDesignOptions::m_nWCDMAFreq,    &CDesignOptions::m_nCDMA2000Freq, &CDesignOptions::m_nPHSFreq,
    &CDesignOptions::m_nDCSFreq,      &CDesignOptions::m_nWLANFreq};

namespace {

// Only a's kind is looked at, so both entries must describe the same option.
bool sameValue(const OptionEntry& a, const OptionEntry& b) {
    switch (a.kind) {
    case kOptionInt: return a.intValue == b.intValue;
    case kOptionDouble: return a.doubleValue == b.doubleValue;
    default: return a.stringValue == b.stringValue;
    }
}

}  // namespace

void SheetsTest::SetUp() {
    KorHostTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(loadPlugin());
    theOptions.BuildOptionTable(m_saved);
    for (int CDesignOptions::*member : kFrequencyMembers) m_savedFrequencies.push_back(theOptions.*member);
    for (const CString& name : theOptions.m_strLineNames) m_savedLineNames.push_back(name);
}

void SheetsTest::TearDown() {
    restoreOptions();
    KorHostTest::TearDown();
}

// If loading fails, SetUp returns before saving anything but TearDown still runs; the lists are
// then empty and nothing is written.
void SheetsTest::restoreOptions() {
    for (const auto& entry : m_saved) {
        switch (entry->kind) {
        case kOptionInt: *static_cast<int*>(entry->address) = entry->intValue; break;
        case kOptionDouble: *static_cast<double*>(entry->address) = entry->doubleValue; break;
        default: *static_cast<CString*>(entry->address) = entry->stringValue; break;
        }
    }
    for (size_t i = 0; i < m_savedFrequencies.size(); ++i) theOptions.*kFrequencyMembers[i] = m_savedFrequencies[i];
    for (size_t i = 0; i < m_savedLineNames.size(); ++i) theOptions.m_strLineNames[i] = m_savedLineNames[i];
}

KorHostRun SheetsTest::runSheet(const wchar_t* command, std::vector<std::wstring> lines) {
    lines.insert(lines.begin(), command);
    return run(lines);
}

std::vector<std::wstring> SheetsTest::changedKeys() const {
    OptionTable now;
    theOptions.BuildOptionTable(now);
    std::vector<std::wstring> keys;
    for (size_t i = 0; i < now.size() && i < m_saved.size(); ++i)
        if (!sameValue(*now[i], *m_saved[i])) keys.push_back(now[i]->key.GetString());
    return keys;
}

void SheetsTest::writeSupportFile(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(systemDir() / name, std::ios::binary) << text;
}
