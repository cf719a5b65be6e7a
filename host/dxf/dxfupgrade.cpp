// Subclass markers of the R12 object types the database keeps verbatim.
#include "host/dxf/dxfupgrade.h"

#include <algorithm>

namespace {

struct TypeMarker {
    const char* type;
    bool entity;  // false: a symbol table record
    const char* marker;
};

// The R12 types without a class of their own in the database; every other
// R12 type is read into its class, which writes its markers itself.
const TypeMarker kMarkers[] = {
    {"SHAPE", true, "AcDbShape"},
    {"VIEWPORT", true, "AcDbViewport"},
    {"VPORT", false, "AcDbViewportTableRecord"},
    {"VIEW", false, "AcDbViewTableRecord"},
    {"UCS", false, "AcDbUCSTableRecord"},
    {"DIMSTYLE", false, "AcDbDimStyleTableRecord"},
};

// Groups of AcDbEntity in the files of every version.
bool isCommonEntityCode(int code) {
    switch (code) {
    case 8: case 6: case 62: case 67: case 48: case 60: case 370: case 420: case 430:
    case 440: case 390: case 284: case 347: case 410: case 92: case 310:
        return true;
    default:
        return false;
    }
}

// Groups that come before the subclass data: handle, application groups,
// owner. A dimension style's handle is 105; its 5 is the arrow block (DIMBLK).
bool isHeadCode(int code, bool dimStyle) {
    return (code == 5 && !dimStyle) || code == 105 || code == 102 || code == 330 || code == 360;
}

bool hasMarkers(const AcDbDxfGroups& groups) {
    return std::any_of(groups.begin(), groups.end(), [](const AcDbDxfGroup& g) { return g.code == 100; });
}

// Rewrites the groups as head, the given markers, the common entity groups
// after "AcDbEntity" (entities only), the object's own groups and extended
// data (1001 and after), which stays last as it is.
void insertMarkers(AcDbDxfGroups& groups, bool entity, bool dimStyle, const char* first, const char* second) {
    const auto xdataBegin = std::find_if(groups.begin(), groups.end(),
                                         [](const AcDbDxfGroup& g) { return g.code == 1001; });
    AcDbDxfGroups out, common, rest;
    out.reserve(groups.size() + 2);
    // The groups of a 102 {...} application group stay together in the head.
    bool inAppGroup = false;
    for (auto it = groups.begin(); it != xdataBegin; ++it) {
        if (inAppGroup || isHeadCode(it->code, dimStyle)) {
            if (it->code == 102) inAppGroup = !it->text.empty() && it->text[0] == '{';
            out.push_back(std::move(*it));
        } else if (entity && isCommonEntityCode(it->code)) {
            common.push_back(std::move(*it));
        } else {
            rest.push_back(std::move(*it));
        }
    }
    out.push_back({100, first});
    for (AcDbDxfGroup& g : common) out.push_back(std::move(g));
    if (second) out.push_back({100, second});
    for (AcDbDxfGroup& g : rest) out.push_back(std::move(g));
    for (auto it = xdataBegin; it != groups.end(); ++it) out.push_back(std::move(*it));
    groups = std::move(out);
}

}  // namespace

bool korDxfAddSubclassMarkers(std::string_view type, AcDbDxfGroups& groups) {
    if (hasMarkers(groups)) return false;
    if (type == "TABLE") {
        insertMarkers(groups, false, false, "AcDbSymbolTable", nullptr);
        return true;
    }
    for (const TypeMarker& t : kMarkers) {
        if (type != t.type) continue;
        insertMarkers(groups, t.entity, type == "DIMSTYLE", t.entity ? "AcDbEntity" : "AcDbSymbolTableRecord",
                      t.marker);
        return true;
    }
    return false;
}

bool korDxfAddEntityMarker(AcDbDxfGroups& groups) {
    if (hasMarkers(groups)) return false;
    insertMarkers(groups, true, false, "AcDbEntity", nullptr);
    return true;
}
