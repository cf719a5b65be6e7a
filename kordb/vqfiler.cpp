// Typed record items: writing appends, reading checks each item's type.
#include "kordb/vqfiler.h"

#include <climits>
#include <cstdint>

// Each written value becomes one tagged item at the end of a list, and reading walks such a list
// with a position and a status that the reads share. The typed overloads mostly just pair a tag
// with the item member that holds the value. Reads must follow the order and types of the writes,
// because no item is skipped or converted.
template <class Field>
Acad::ErrorStatus VQWriteFiler::append(VQItemType type, Field VQItem::*field, const Field& value) {
    VQItem item;
    item.type = type;
    item.*field = value;
    m_items.push_back(std::move(item));
    return Acad::eOk;
}

Acad::ErrorStatus VQWriteFiler::WriteItem(int value) { return append(VQItemType::kInt, &VQItem::integer, value); }

Acad::ErrorStatus VQWriteFiler::WriteItem(long value) {
    // Where long has 64 bits, 3000000000 is stored as 2147483647; without the clamp the cast below
    // could change even the sign.
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return append(VQItemType::kLong, &VQItem::integer, static_cast<std::int32_t>(value));
}

Acad::ErrorStatus VQWriteFiler::WriteItem(double value) { return append(VQItemType::kDouble, &VQItem::real, value); }

Acad::ErrorStatus VQWriteFiler::WriteItem(AcDbObjectId id) { return append(VQItemType::kObjectId, &VQItem::id, id); }

Acad::ErrorStatus VQWriteFiler::WriteItem(const AcGePoint3d& point, int flag) {
    VQItem item;
    item.type = VQItemType::kPoint;
    item.point = point;
    // Any flag other than 1 is stored as 0, so 2 also gives 0.
    item.pointFlag = flag == 1 ? 1 : 0;
    m_items.push_back(std::move(item));
    return Acad::eOk;
}

Acad::ErrorStatus VQWriteFiler::WriteItem(const wchar_t* text) {
    // Null text still takes up an item, as an empty string, so the fields after it keep their
    // places.
    return WriteItem(std::wstring(text ? text : L""));
}

Acad::ErrorStatus VQWriteFiler::WriteItem(const std::wstring& text) {
    return append(VQItemType::kString, &VQItem::text, text);
}

Acad::ErrorStatus VQWriteFiler::WriteItem(const CString& text) {
    return WriteItem(std::wstring(static_cast<const wchar_t*>(text)));
}

const VQItem* VQReadFiler::take(VQItemType type) {
    // The first failure sticks: m_pos stays put and later reads return the same status.
    if (m_status != Acad::eOk) return nullptr;
    if (m_pos >= m_items.size()) {
        m_status = Acad::eOutOfRange;
        return nullptr;
    }
    // A kLong item fails an int read even though both tags use the integer member.
    if (m_items[m_pos].type != type) {
        m_status = Acad::eWrongObjectType;
        return nullptr;
    }
    return &m_items[m_pos++];
}

template <class T, class Field>
Acad::ErrorStatus VQReadFiler::takeInto(VQItemType type, Field VQItem::*field, T& value) {
    const VQItem* item = take(type);
    if (!item) return m_status;
    value = item->*field;
    return Acad::eOk;
}

Acad::ErrorStatus VQReadFiler::ReadItem(int& value) { return takeInto(VQItemType::kInt, &VQItem::integer, value); }

Acad::ErrorStatus VQReadFiler::ReadItem(long& value) { return takeInto(VQItemType::kLong, &VQItem::integer, value); }

Acad::ErrorStatus VQReadFiler::ReadItem(double& value) {
    return takeInto(VQItemType::kDouble, &VQItem::real, value);
}

Acad::ErrorStatus VQReadFiler::ReadItem(AcDbObjectId& id) {
    return takeInto(VQItemType::kObjectId, &VQItem::id, id);
}

Acad::ErrorStatus VQReadFiler::ReadItem(AcGePoint3d& point, int) {
    return takeInto(VQItemType::kPoint, &VQItem::point, point);
}

Acad::ErrorStatus VQReadFiler::ReadItem(std::wstring& text) {
    return takeInto(VQItemType::kString, &VQItem::text, text);
}

bool VQReadFiler::CountFits(long n, int itemsPerEntry) const {
    if (m_status != Acad::eOk || n < 0 || itemsPerEntry < 1) return false;
    // Dividing avoids the overflow that n * itemsPerEntry could cause. With 7 items left and 2 per
    // entry, 7 / 2 is 3, so 3 fits and 4 does not.
    return n <= RemainingItems() / itemsPerEntry;
}

Acad::ErrorStatus VQReadFiler::ReadItem(CString& text) {
    const VQItem* item = take(VQItemType::kString);
    if (!item) return m_status;
    // Copying through c_str() ends the text at its first null character.
    text = item->text.c_str();
    return Acad::eOk;
}
