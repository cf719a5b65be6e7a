// Filer items as short texts ("l:1001", "d:10", "p1:0,0,0", "o:1F", "s:KS")
// so that a record's item sequence compares with a golden list, and the
// writing of a given item sequence as a record.
#pragma once

#include "kordb/kordb.h"
#include "tests/kordb/kordbitems.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace recordtest {

inline std::string itemText(const VQItem& item) {
    std::ostringstream out;
    out.precision(17);
    switch (item.type) {
    case VQItemType::kInt: out << "i:" << item.integer; break;
    case VQItemType::kLong: out << "l:" << item.integer; break;
    case VQItemType::kDouble: out << "d:" << item.real; break;
    case VQItemType::kObjectId: out << "o:" << item.id.handle().toHex(); break;
    case VQItemType::kPoint:
        out << "p" << item.pointFlag << ":" << item.point.x << "," << item.point.y << "," << item.point.z;
        break;
    case VQItemType::kString: {
        std::string narrow;
        for (wchar_t c : item.text) narrow += static_cast<char>(c);
        out << "s:" << narrow;
        break;
    }
    }
    return out.str();
}

inline std::vector<std::string> itemTexts(const VQItems& items) {
    std::vector<std::string> texts;
    for (const VQItem& item : items) texts.push_back(itemText(item));
    return texts;
}

inline std::string o(AcDbObjectId id) { return "o:" + id.handle().toHex(); }

// The record of an object as item texts (the writer must answer 5100).
template <typename T>
std::vector<std::string> recordOf(T& object) {
    VQWriteFiler filer;
    EXPECT_EQ(object.WriteFields(&filer), RTNORM);
    return itemTexts(filer.Items());
}

template <typename T>
VQItems itemsOf(T& object) {
    VQWriteFiler filer;
    EXPECT_EQ(object.WriteFields(&filer), RTNORM);
    return filer.Items();
}

// Reads the items into the object (the reader must answer 5100).
template <typename T>
void readInto(T& object, const VQItems& items) {
    VQReadFiler filer(items);
    EXPECT_EQ(object.ReadFields(&filer), RTNORM);
}

using kordbtest::writeItems;

inline VQItem intItem(int v) {
    VQItem item;
    item.type = VQItemType::kInt;
    item.integer = v;
    return item;
}
inline VQItem longItem(long v) {
    VQItem item;
    item.type = VQItemType::kLong;
    item.integer = static_cast<std::int32_t>(v);
    return item;
}
inline VQItem doubleItem(double v) {
    VQItem item;
    item.type = VQItemType::kDouble;
    item.real = v;
    return item;
}
inline VQItem idItem(AcDbObjectId id) {
    VQItem item;
    item.type = VQItemType::kObjectId;
    item.id = id;
    return item;
}

}  // namespace recordtest
