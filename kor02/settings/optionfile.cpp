// The settings file "option.kor" and the key table that binds each stored
// key to a member of the settings object. The file is a version, a count
// and that many entries of key, kind and value; the reader takes every
// entry before it applies any, so a damaged file changes nothing, and it
// keeps a damaged file aside as "option.kor.bad" so that the next save does
// not destroy it.
#include "kor02/settings/designoptions.h"

#include "kor01/pnxpath.h"
#include "kor01/utitools.h"

#include "host/ed/edprint.h"
#include "host/win/windows.h"

#include <cstdio>
#include <cstddef>
#include <string>

namespace {

// More entries than any settings file can hold: a count beyond it marks
// the file as damaged before anything is read.
constexpr int kMaxFileEntries = 100000;

void addEntry(OptionTable& table, int kind, void* member, const wchar_t* key) {
    auto entry = std::make_unique<OptionEntry>();
    entry->key = key;
    entry->kind = kind;
    entry->address = member;
    table.push_back(std::move(entry));
}

bool writeEntry(const OptionEntry& e, FILE* fp) {
    if (!UtiTools.X_FWrite(e.key, fp) || !UtiTools.X_FWrite(e.kind, fp)) return false;
    switch (e.kind) {
    case kOptionInt: return UtiTools.X_FWrite(e.intValue, fp);
    case kOptionDouble: return UtiTools.X_FWrite(e.doubleValue, fp);
    case kOptionString: return UtiTools.X_FWrite(e.stringValue, fp);
    default: return true;
    }
}

// Reads the whole file into entries; false, with what is wrong, when the
// version is not ours or the file is damaged (it ends early, a length or
// count is absurd, or an entry has a kind that carries no known value).
bool readEntries(FILE* fp, std::vector<OptionEntry>& entries, std::wstring& problem) {
    long version = 0;
    if (!UtiTools.X_FRead(version, fp)) {
        problem = L"文件不完整，没有版本号";
        return false;
    }
    if (version != kOptionFileVersion) {
        problem = L"版本号为 " + std::to_wstring(version) + L"，不是 " + std::to_wstring(kOptionFileVersion);
        return false;
    }
    int count = 0;
    if (!UtiTools.X_FRead(count, fp)) {
        problem = L"文件不完整，没有条目数";
        return false;
    }
    if (count < 0 || count > kMaxFileEntries) {
        problem = L"条目数 " + std::to_wstring(count) + L" 不合理";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::wstring where = L"第 " + std::to_wstring(i + 1) + L" 项 (共 " + std::to_wstring(count) + L" 项)";
        OptionEntry e;
        if (!UtiTools.X_FRead(e.key, fp) || !UtiTools.X_FRead(e.kind, fp)) {
            problem = L"文件在" + where + L"处中断";
            return false;
        }
        bool ok = false;
        switch (e.kind) {
        case kOptionInt: ok = UtiTools.X_FRead(e.intValue, fp); break;
        case kOptionDouble: ok = UtiTools.X_FRead(e.doubleValue, fp); break;
        case kOptionString: ok = UtiTools.X_FRead(e.stringValue, fp); break;
        default:
            problem = where + L"的值类型 " + std::to_wstring(e.kind) + L" 未知";
            return false;
        }
        if (!ok) {
            problem = L"文件在" + where + L"处中断";
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

// A file that cannot be read would be overwritten with the defaults when
// the module unloads: it is kept beside it as ".bad" (replacing an older
// one), and the user is told once, when it is found.
void keepDamagedFile(const CString& path, const std::wstring& problem) {
    const CString kept = path + L".bad";
    const std::string from = korPlatformPath(path.str()), to = korPlatformPath(kept.str());
    const std::wstring shown = korFromUtf8(from), shownKept = korFromUtf8(to);
    const bool moved = std::rename(from.c_str(), to.c_str()) == 0;
    acutPrintf(L"\n设置文件 %ls 无法读取 (%ls)，%ls %ls；本次使用默认设置。", shown.c_str(), problem.c_str(),
               moved ? L"已另存为" : L"也无法另存为", shownKept.c_str());
}

void store(const OptionEntry& bound, const OptionEntry& read) {
    switch (bound.kind) {
    case kOptionInt: *static_cast<int*>(bound.address) = read.intValue; break;
    case kOptionDouble: *static_cast<double*>(bound.address) = read.doubleValue; break;
    case kOptionString: *static_cast<CString*>(bound.address) = read.stringValue; break;
    default: break;
    }
}

// Applies the read entries in file order. The search starts where the last
// match was and wraps around, so a file in table order costs one comparison
// per entry; a matched table entry leaves the table, so a key is applied as
// many times as the table holds it. An entry whose kind differs from its
// key's kind is not applied.
void applyEntries(const std::vector<OptionEntry>& entries, OptionTable& table) {
    size_t position = 0;
    for (const OptionEntry& read : entries) {
        const size_t n = table.size();
        for (size_t step = 0; step < n; ++step) {
            const size_t j = (position + step) % n;
            if (table[j]->key != read.key) continue;
            if (table[j]->kind == read.kind) {
                store(*table[j], read);
                table.erase(table.begin() + static_cast<std::ptrdiff_t>(j));
                position = j < table.size() ? j : 0;
            }
            break;
        }
    }
}

}  // namespace

void AddIntOption(OptionTable& table, int* member, const wchar_t* key) {
    addEntry(table, kOptionInt, member, key);
    table.back()->intValue = *member;
}

void AddDoubleOption(OptionTable& table, double* member, const wchar_t* key) {
    addEntry(table, kOptionDouble, member, key);
    table.back()->doubleValue = *member;
}

void AddStringOption(OptionTable& table, CString* member, const wchar_t* key) {
    addEntry(table, kOptionString, member, key);
    table.back()->stringValue = *member;
}

void CDesignOptions::BuildOptionTable(OptionTable& table) {
#define KOR_INT_OPTION(member) AddIntOption(table, &member, L"&" #member);
#define KOR_DOUBLE_OPTION(member) AddDoubleOption(table, &member, L"&" #member);
#define KOR_STRING_OPTION(member) AddStringOption(table, &member, L"&" #member);
#define KOR_LOSS_OPTION(stem, slot) AddDoubleOption(table, &m_##stem##_##slot, L"&m_" #stem "_" #slot);
#define KOR_LOSS_ROW_OPTIONS(stem) KOR_LOSS_SLOTS(KOR_LOSS_OPTION, stem)
#define KOR_CABLE_ROW_OPTIONS(stem, name) KOR_LOSS_ROW_OPTIONS(stem)
#define KOR_GROUP_OPTIONS(s1, n1, s2, n2, s3, n3) KOR_LOSS_ROW_OPTIONS(s1) KOR_LOSS_ROW_OPTIONS(s2) KOR_LOSS_ROW_OPTIONS(s3)
    KOR_DOUBLE_OPTION(m_dPBlockScale)
    KOR_DOUBLE_OPTION(m_dSBlockScale)
    KOR_INT_OPTION(m_nSysMode)
    KOR_DOUBLE_OPTION(m_dXx)
    KOR_DOUBLE_OPTION(m_dYy)
    KOR_INT_OPTION(m_nTypeTextColor)
    KOR_INT_OPTION(m_nCodeTextColor)
    KOR_INT_OPTION(m_nGSMColor)
    KOR_INT_OPTION(m_nTDSCDMAColor)
    KOR_INT_OPTION(m_nWCDMAColor)
    KOR_INT_OPTION(m_nCDMA2000Color)
    KOR_INT_OPTION(m_nCDMAColor)
    KOR_INT_OPTION(m_nPHSColor)
    KOR_INT_OPTION(m_nDCSColor)
    KOR_INT_OPTION(m_nWLANColor)
    KOR_DOUBLE_OPTION(m_dDpDimTextH)
    KOR_DOUBLE_OPTION(m_dTypeTextH)
    KOR_DOUBLE_OPTION(m_dCodeTextH)
    KOR_INT_OPTION(m_nTypeTextColor)
    KOR_INT_OPTION(m_nCodeTextColor)
    KOR_INT_OPTION(m_nNoteDimStrMode)
    KOR_INT_OPTION(m_l12LineWidth)
    KOR_INT_OPTION(m_l78LineWidth)
    KOR_INT_OPTION(m_lTiaoLineWidth)
    KOR_INT_OPTION(m_lXLLineWidth)
    KOR_INT_OPTION(m_lWQLineWidth)
    KOR_INT_OPTION(m_l8DLineWidth)
    KOR_INT_OPTION(m_l12LineColor)
    KOR_INT_OPTION(m_l78LineColor)
    KOR_INT_OPTION(m_lTiaoLineColor)
    KOR_INT_OPTION(m_lXLLineColor)
    KOR_INT_OPTION(m_lWQLineColor)
    KOR_INT_OPTION(m_l8DLineColor)
    KOR_STRING_OPTION(m_l12LineType)
    KOR_STRING_OPTION(m_l78LineType)
    KOR_STRING_OPTION(m_lTiaoLineType)
    KOR_STRING_OPTION(m_lXLLineType)
    KOR_STRING_OPTION(m_lWQLineType)
    KOR_STRING_OPTION(m_l8DLineType)
    KOR_INT_OPTION(m_nCodeOrderMode)
    KOR_INT_OPTION(m_isCodeOrderFloor)
    KOR_INT_OPTION(m_isCodeOrderStatus)
    KOR_SPLITTER_LOSS_GROUPS(KOR_GROUP_OPTIONS)
    KOR_COUPLER_LOSS_GROUPS(KOR_GROUP_OPTIONS)
    KOR_CABLE_LOSS_ROWS(KOR_CABLE_ROW_OPTIONS)
    KOR_COMBINER_LOSS_GROUPS(KOR_GROUP_OPTIONS)
    KOR_DIVIDER_LOSS_GROUPS(KOR_GROUP_OPTIONS)
#undef KOR_GROUP_OPTIONS
#undef KOR_CABLE_ROW_OPTIONS
#undef KOR_LOSS_ROW_OPTIONS
#undef KOR_LOSS_OPTION
#undef KOR_STRING_OPTION
#undef KOR_DOUBLE_OPTION
#undef KOR_INT_OPTION
}

int CDesignOptions::WriteFile(const CString& path) {
    OptionTable table;
    BuildOptionTable(table);
    UtiTools.X_FReplace(path, [&table](FILE* fp) {
        bool ok = UtiTools.X_FWrite(kOptionFileVersion, fp) && UtiTools.X_FWrite(static_cast<int>(table.size()), fp);
        for (size_t i = 0; ok && i < table.size(); ++i) ok = writeEntry(*table[i], fp);
        return ok;
    });
    return 0;
}

int CDesignOptions::ReadFile(const CString& path) {
    FILE* fp = _wfopen(path, L"rb");
    if (!fp) return 0;
    try {
        std::vector<OptionEntry> entries;
        std::wstring problem;
        const bool complete = readEntries(fp, entries, problem);
        std::fclose(fp);
        fp = nullptr;
        if (!complete) {
            keepDamagedFile(path, problem);
            return 0;
        }
        OptionTable table;
        BuildOptionTable(table);
        applyEntries(entries, table);
        return 1;
    } catch (...) {
        if (fp) std::fclose(fp);
        return 0;
    }
}

CString CDesignOptions::SettingsPath() {
    const CString folder = Pnx_GetPnxPath();
    return folder.IsEmpty() ? CString() : folder + L"\\" KOR_OPTION_FILE_NAME;
}

int CDesignOptions::Save() {
    const CString path = SettingsPath();
    return path.IsEmpty() ? 0 : WriteFile(path);
}

int CDesignOptions::Load() {
    const CString path = SettingsPath();
    return path.IsEmpty() ? 0 : ReadFile(path);
}
