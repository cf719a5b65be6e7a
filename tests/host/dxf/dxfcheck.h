// Checks on a DXF file's text that ezdxf's audit does not make, and a
// summary of its content for comparing two files: built on the host's
// tokenizer, independent of the database.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct DxfSummary {
    // "ENTITIES/LINE" -> count of 0/LINE pairs in that section (BLOCKS and
    // ENTITIES; BLOCK and ENDBLK left out).
    std::map<std::string, int> entityCounts;
    std::set<std::string> handles;  // upper case, leading zeros removed
    // Extended data: application name (upper case) -> number of 1001 groups
    // and, as "NAME groups", the number of groups that follow them.
    std::map<std::string, int> xdataCounts;
    std::string acadver;
    std::vector<std::string> sections;  // names (upper case) in file order
};

// Problems, one message each: a 1001 application missing from the APPID
// table, a 330 owner that no object has, an LWPOLYLINE whose 90 count
// differs from its vertices, a handle used twice, $HANDSEED not above every
// handle (or, once the top handle is taken, a handle in use), a malformed
// pair.
std::vector<std::string> dxfInvariantProblems(std::string_view text);
DxfSummary dxfSummary(std::string_view text);
