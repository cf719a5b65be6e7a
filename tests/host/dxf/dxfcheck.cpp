// Text-level DXF checks for the round-trip tests.
#include "dxfcheck.h"

#include "host/dxf/dxftokenizer.h"

#include <algorithm>
#include <cstdint>

namespace {

// Walks the tokens of a DXF text and tells a callback, for each group, which section and object it
// belongs to and whether it is the object's own handle. One user of the walk gathers handles,
// owners, applications and vertex counts and judges them after the last group, as a reference may
// come before what it names. The other counts entities, handles and extended data for comparison.
// Both compare values only after trimming, upper-casing and dropping leading zeros, so that 001f
// and 1F are one handle.
std::string norm(std::string_view v) {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    std::string s(v);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // A value of zeros only keeps one: "000" becomes "0", the form the owner check tests for,
    // while an empty value stays empty.
    const std::size_t nz = s.find_first_not_of('0');
    return nz == std::string::npos ? (s.empty() ? s : "0") : s.substr(nz);
}

std::string upper(std::string_view v) {
    std::string s;
    for (char c : v) s += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return s;
}

// State as of the current group. It is updated before the callback runs, so the callback already
// sees the effect of the group it is given.
struct Walk {
    std::string section, type, tableName;
    bool inXdata = false;
    bool ownHandle = false;   // this group is the object's own handle
    bool handleSeen = false;  // the object's handle has been read
    bool subclassSeen = false;
};

// An object's own handle is its first 5 group (105 for DIMSTYLE) before any
// subclass marker; later 5 groups are data (the sort handles of a
// SORTENTSTABLE, for instance).
void markOwnHandle(Walk& w, const KorDxfToken& t) {
    // Cleared on each group, so the flag is true for one callback at most per object, while
    // handleSeen stays set until the next 0 group.
    w.ownHandle = false;
    if (w.inXdata || w.handleSeen || w.subclassSeen) return;
    if (t.code == 100) {
        w.subclassSeen = true;
        return;
    }
    // In a DIMSTYLE a 5 group is not taken as the handle; only 105 is.
    const bool handleCode = w.type == "DIMSTYLE" ? t.code == 105 : t.code == 5;
    // Header variables are kept out because $HANDSEED has a 5 group too, and the seed would
    // otherwise count as a handle in use.
    if (handleCode && !w.section.empty() && w.section != "HEADER") w.ownHandle = w.handleSeen = true;
}

template <typename F>
bool walk(std::string_view text, F&& onGroup, std::string* error) {
    KorDxfTokenizer tok(text);
    KorDxfToken t;
    Walk w;
    KorDxfTokenizer::Result r;
    bool expectSectionName = false;
    while ((r = tok.next(t)) == KorDxfTokenizer::Result::kOk) {
        if (t.code == 0) {
            w.type = norm(t.value);
            w.inXdata = false;
            w.handleSeen = w.subclassSeen = false;
            // Only the first 2 group after 0/SECTION names the section; later 2 groups are names
            // of other things.
            expectSectionName = w.type == "SECTION";
            if (w.type == "ENDSEC") w.section.clear();
        } else if (t.code == 2 && expectSectionName) {
            w.section = norm(t.value);
            expectSectionName = false;
        } else if (t.code == 1001) {
            // Extended data lasts until the next 0 group, which is where the flag is cleared.
            w.inXdata = true;
        }
        if (t.code != 0) markOwnHandle(w, t);
        else w.ownHandle = false;
        onGroup(w, t);
    }
    // The loop also ends at the normal end of the text; only an error makes the walk fail, after
    // the groups before it were handed over.
    if (r == KorDxfTokenizer::Result::kError) {
        *error = "line " + std::to_string(tok.errorLine()) + ": " + tok.error();
        return false;
    }
    return true;
}

// Expects upper-case digits, as norm gives them: "1F" is 1 * 16 + 15 = 31. An empty text or one
// with another character gives 0.
std::uint64_t hexValue(const std::string& h) {
    std::uint64_t v = 0;
    for (char c : h) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return 0;
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    return v;
}

}  // namespace

std::vector<std::string> dxfInvariantProblems(std::string_view text) {
    std::vector<std::string> problems;
    std::set<std::string> apps, handles;
    std::vector<std::pair<std::string, std::uint32_t>> usedApps, owners;
    std::string seed;
    bool nextIsSeed = false;
    // LWPOLYLINE vertex counts
    bool inLw = false;
    // With no 90 group the count stays -1, which never equals the number of vertices, so the
    // missing group is reported.
    long lwCount = -1, lwVerts = 0;
    std::uint32_t lwLine = 0;
    // Runs at each 0 group and once more after the walk, since a polyline may be the last object
    // read. Clearing inLw makes further calls harmless.
    auto endLw = [&] {
        if (inLw && lwCount != lwVerts)
            problems.push_back("line " + std::to_string(lwLine) + ": LWPOLYLINE has 90 = " + std::to_string(lwCount) +
                               " but " + std::to_string(lwVerts) + " vertices");
        inLw = false;
    };
    std::string error;
    const bool ok = walk(text, [&](const Walk& w, const KorDxfToken& t) {
        if (t.code == 0) {
            endLw();
            if (w.type == "LWPOLYLINE") {
                inLw = true;
                lwCount = -1;
                lwVerts = 0;
                lwLine = t.line;
            }
            return;
        }
        if (w.section == "HEADER") {
            // The seed is the first group after the 9 group that names it.
            if (t.code == 9) nextIsSeed = norm(t.value) == "$HANDSEED";
            else if (nextIsSeed) seed = norm(t.value), nextIsSeed = false;
            return;
        }
        if (t.code == 1001) {
            usedApps.emplace_back(upper(norm(t.value)), t.line);
            return;
        }
        if (w.inXdata) return;
        // The copy is needed because strtol wants a terminated string and the token's value is
        // only a view.
        if (inLw && t.code == 90) lwCount = std::strtol(std::string(t.value).c_str(), nullptr, 10);
        if (inLw && t.code == 10) ++lwVerts;
        if (w.ownHandle) {
            if (!handles.insert(norm(t.value)).second)
                problems.push_back("line " + std::to_string(t.line) + ": handle " + norm(t.value) + " used twice");
        }
        // Any 330 group outside extended data is collected, not just the first of an object, so
        // reactor and other references must resolve as well.
        if (t.code == 330) owners.emplace_back(norm(t.value), t.line);
        if (t.code == 2 && w.type == "APPID") apps.insert(upper(norm(t.value)));
    }, &error);
    endLw();
    // A malformed pair is one more problem; the checks below still run on what was read before it.
    if (!ok) problems.push_back(error);
    for (const auto& [app, line] : usedApps)
        if (!apps.count(app)) problems.push_back("line " + std::to_string(line) + ": application " + app + " is not in APPID");
    for (const auto& [owner, line] : owners)
        if (owner != "0" && !handles.count(owner))
            problems.push_back("line " + std::to_string(line) + ": owner " + owner + " does not resolve");
    if (!handles.empty()) {
        std::uint64_t maxHandle = 0;
        // The set is ordered as text, where "9" comes after "10", so the highest handle has to be
        // found by value.
        for (const std::string& h : handles) maxHandle = std::max(maxHandle, hexValue(h));
        // Past the top of the handle range new handles fill the gaps below.
        constexpr std::uint64_t kTop = 0x7FFFFFFFFFFFFFFFull;
        // With 2F as the highest handle, a seed of 30 passes and 2F does not. A missing seed
        // counts as 0 and is reported too.
        if (maxHandle == kTop ? handles.count(seed) != 0 : hexValue(seed) <= maxHandle)
            problems.push_back("$HANDSEED " + seed + (maxHandle == kTop ? " is in use" : " is not above every handle"));
    }
    return problems;
}

DxfSummary dxfSummary(std::string_view text) {
    DxfSummary s;
    std::string error;
    bool nextIsVer = false;
    std::string app;
    // The walk's result is not used: for a malformed text the summary covers the groups before the
    // error.
    walk(text, [&](const Walk& w, const KorDxfToken& t) {
        if (t.code == 2 && w.type == "SECTION") s.sections.push_back(w.section);
        if (t.code == 0 && (w.section == "ENTITIES" || w.section == "BLOCKS") && w.type != "BLOCK" &&
            w.type != "ENDBLK" && w.type != "ENDSEC")
            ++s.entityCounts[w.section + "/" + w.type];
        if (w.section == "HEADER") {
            if (t.code == 9) nextIsVer = norm(t.value) == "$ACADVER";
            else if (nextIsVer) s.acadver = norm(t.value), nextIsVer = false;
        }
        if (w.ownHandle) s.handles.insert(norm(t.value));
        if (t.code == 0) {
            // A new object ends the previous application's data. After one 1001 group and two
            // more, the application's own count rises by 1 and its " groups" count by 2.
            app.clear();
        } else if (t.code == 1001) {
            app = upper(norm(t.value));
            ++s.xdataCounts[app];
        } else if (w.inXdata) {
            ++s.xdataCounts[app + " groups"];
        }
    }, &error);
    return s;
}
