// Subclass markers of the standard R12 object types.
#include "host/dxf/dxfupgrade.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

struct Subclass {
    const char* marker;
    std::initializer_list<int> codes;  // the subclass's group codes
};

struct TypeLayout {
    const char* type;
    bool entity;  // false: a symbol table record
    // For DIMENSION the layout depends on the dimension type (70 & 7);
    // -1 for every other type.
    int dimensionType;
    std::initializer_list<Subclass> subclasses;
};


// Codes of AcDbDimension common to every dimension type.
#define KOR_DIM_COMMON \
    {"AcDbDimension", {2, 10, 20, 30, 11, 21, 31, 70, 1, 3, 53, 51, 210, 220, 230, 71, 72, 41, 42}}

const TypeLayout kLayouts[] = {
    {"LINE", true, -1, {{"AcDbLine", {39, 10, 20, 30, 11, 21, 31, 210, 220, 230}}}},
    {"POINT", true, -1, {{"AcDbPoint", {10, 20, 30, 39, 210, 220, 230, 50}}}},
    {"CIRCLE", true, -1, {{"AcDbCircle", {39, 10, 20, 30, 40, 210, 220, 230}}}},
    {"ARC", true, -1, {{"AcDbCircle", {39, 10, 20, 30, 40, 210, 220, 230}}, {"AcDbArc", {50, 51}}}},
    {"TRACE", true, -1, {{"AcDbTrace", {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 39, 210, 220, 230}}}},
    {"SOLID", true, -1, {{"AcDbTrace", {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 39, 210, 220, 230}}}},
    {"3DFACE", true, -1, {{"AcDbFace", {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 70}}}},
    {"SHAPE", true, -1, {{"AcDbShape", {39, 10, 20, 30, 40, 2, 50, 41, 51, 210, 220, 230}}}},
    {"TEXT", true, -1,
     {{"AcDbText", {39, 10, 20, 30, 40, 1, 50, 41, 51, 7, 71, 72, 11, 21, 31, 210, 220, 230}},
      {"AcDbText", {73}}}},
    {"ATTDEF", true, -1,
     {{"AcDbText", {39, 10, 20, 30, 40, 1, 50, 41, 51, 7, 71, 72, 11, 21, 31, 210, 220, 230}},
      {"AcDbAttributeDefinition", {3, 2, 70, 73, 74}}}},
    {"ATTRIB", true, -1,
     {{"AcDbText", {39, 10, 20, 30, 40, 1, 50, 41, 51, 7, 71, 72, 11, 21, 31, 210, 220, 230}},
      {"AcDbAttribute", {2, 70, 73, 74}}}},
    {"INSERT", true, -1,
     {{"AcDbBlockReference", {66, 2, 10, 20, 30, 41, 42, 43, 50, 70, 71, 44, 45, 210, 220, 230}}}},
    {"VIEWPORT", true, -1, {{"AcDbViewport", {10, 20, 30, 40, 41, 68, 69}}}},
    {"SEQEND", true, -1, {}},
    // Dimension types: 0 rotated, 1 aligned, 2 angular, 3 diameter, 4 radius,
    // 5 angular from three points, 6 ordinate.
    {"DIMENSION", true, 0,
     {KOR_DIM_COMMON, {"AcDbAlignedDimension", {12, 22, 32, 13, 23, 33, 14, 24, 34, 50, 52}},
      {"AcDbRotatedDimension", {}}}},
    {"DIMENSION", true, 1, {KOR_DIM_COMMON, {"AcDbAlignedDimension", {12, 22, 32, 13, 23, 33, 14, 24, 34, 50, 52}}}},
    {"DIMENSION", true, 2,
     {KOR_DIM_COMMON, {"AcDb2LineAngularDimension", {13, 23, 33, 14, 24, 34, 15, 25, 35, 16, 26, 36}}}},
    {"DIMENSION", true, 3, {KOR_DIM_COMMON, {"AcDbDiametricDimension", {15, 25, 35, 40}}}},
    {"DIMENSION", true, 4, {KOR_DIM_COMMON, {"AcDbRadialDimension", {15, 25, 35, 40}}}},
    {"DIMENSION", true, 5,
     {KOR_DIM_COMMON, {"AcDb3PointAngularDimension", {13, 23, 33, 14, 24, 34, 15, 25, 35}}}},
    {"DIMENSION", true, 6, {KOR_DIM_COMMON, {"AcDbOrdinateDimension", {13, 23, 33, 14, 24, 34}}}},
    {"VPORT", false, -1, {{"AcDbViewportTableRecord", {}}}},
    {"LTYPE", false, -1, {{"AcDbLinetypeTableRecord", {}}}},
    {"LAYER", false, -1, {{"AcDbLayerTableRecord", {}}}},
    {"STYLE", false, -1, {{"AcDbTextStyleTableRecord", {}}}},
    {"VIEW", false, -1, {{"AcDbViewTableRecord", {}}}},
    {"UCS", false, -1, {{"AcDbUCSTableRecord", {}}}},
    {"APPID", false, -1, {{"AcDbRegAppTableRecord", {}}}},
    {"DIMSTYLE", false, -1, {{"AcDbDimStyleTableRecord", {}}}},
};
#undef KOR_DIM_COMMON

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

const TypeLayout* findLayout(std::string_view type, const AcDbDxfGroups& groups) {
    int dimType = -1;
    if (type == "DIMENSION") {
        dimType = 0;
        for (const AcDbDxfGroup& g : groups) {
            std::int64_t v = 0;
            if (g.code == 70 && AcDbDxfFiler::parseInt(g, v)) {
                dimType = static_cast<int>(v & 7);
                break;
            }
        }
        if (dimType > 6) dimType = 0;
    }
    for (const TypeLayout& layout : kLayouts)
        if (type == layout.type && layout.dimensionType == dimType) return &layout;
    return nullptr;
}

}  // namespace

bool korDxfIsR12EntityType(std::string_view type) {
    for (const TypeLayout& layout : kLayouts)
        if (layout.entity && type == layout.type) return true;
    return type == "POLYLINE" || type == "VERTEX";
}

bool korDxfAddSubclassMarkers(std::string_view type, AcDbDxfGroups& groups) {
    for (const AcDbDxfGroup& g : groups)
        if (g.code == 100) return false;
    const bool isTable = type == "TABLE";
    const TypeLayout* layout = isTable ? nullptr : findLayout(type, groups);
    if (!isTable && !layout) return false;

    // Extended data (1001 and after) stays last, as it is.
    const auto xdataBegin = std::find_if(groups.begin(), groups.end(),
                                         [](const AcDbDxfGroup& g) { return g.code == 1001; });
    AcDbDxfGroups head, common, rest;
    // The groups of a 102 {...} application group stay together in the head.
    bool inAppGroup = false;
    const bool dimStyle = type == "DIMSTYLE";
    for (auto it = groups.begin(); it != xdataBegin; ++it) {
        if (inAppGroup || isHeadCode(it->code, dimStyle)) {
            if (it->code == 102) inAppGroup = !it->text.empty() && it->text[0] == '{';
            head.push_back(std::move(*it));
        } else if (layout && layout->entity && isCommonEntityCode(it->code)) {
            common.push_back(std::move(*it));
        } else {
            rest.push_back(std::move(*it));
        }
    }
    AcDbDxfGroups out = std::move(head);
    out.reserve(groups.size() + 4);
    if (isTable) {
        out.push_back({100, "AcDbSymbolTable"});
        for (AcDbDxfGroup& g : rest) out.push_back(std::move(g));
    } else if (!layout->entity) {
        out.push_back({100, "AcDbSymbolTableRecord"});
        out.push_back({100, layout->subclasses.begin()->marker});
        for (AcDbDxfGroup& g : rest) out.push_back(std::move(g));
    } else {
        out.push_back({100, "AcDbEntity"});
        for (AcDbDxfGroup& g : common) out.push_back(std::move(g));
        // Each group goes to the first subclass that has its code; groups no
        // subclass names stay with the first one.
        const std::size_t n = layout->subclasses.size();
        std::vector<std::uint8_t> owner(rest.size(), 0);
        for (std::size_t i = 0; i < rest.size(); ++i) {
            std::size_t k = 0;
            for (const Subclass& sc : layout->subclasses) {
                if (std::find(sc.codes.begin(), sc.codes.end(), rest[i].code) != sc.codes.end()) {
                    owner[i] = static_cast<std::uint8_t>(k);
                    break;
                }
                ++k;
            }
        }
        std::size_t k = 0;
        for (const Subclass& sc : layout->subclasses) {
            out.push_back({100, sc.marker});
            for (std::size_t i = 0; i < rest.size(); ++i)
                if (owner[i] == k) out.push_back(std::move(rest[i]));
            ++k;
        }
        if (n == 0)
            for (AcDbDxfGroup& g : rest) out.push_back(std::move(g));
    }
    for (auto it = xdataBegin; it != groups.end(); ++it) out.push_back(std::move(*it));
    groups = std::move(out);
    return true;
}

bool korDxfAddEntityMarker(AcDbDxfGroups& groups) {
    for (const AcDbDxfGroup& g : groups)
        if (g.code == 100) return false;
    const auto xdataBegin = std::find_if(groups.begin(), groups.end(),
                                         [](const AcDbDxfGroup& g) { return g.code == 1001; });
    AcDbDxfGroups out, common, rest;
    out.reserve(groups.size() + 1);
    bool inAppGroup = false;
    for (auto it = groups.begin(); it != xdataBegin; ++it) {
        if (inAppGroup || isHeadCode(it->code, false)) {
            if (it->code == 102) inAppGroup = !it->text.empty() && it->text[0] == '{';
            out.push_back(std::move(*it));
        } else if (isCommonEntityCode(it->code)) {
            common.push_back(std::move(*it));
        } else {
            rest.push_back(std::move(*it));
        }
    }
    out.push_back({100, "AcDbEntity"});
    for (AcDbDxfGroup& g : common) out.push_back(std::move(g));
    for (AcDbDxfGroup& g : rest) out.push_back(std::move(g));
    for (auto it = xdataBegin; it != groups.end(); ++it) out.push_back(std::move(*it));
    groups = std::move(out);
    return true;
}
