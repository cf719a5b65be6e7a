// The filers through which a data object writes and reads its record: one
// item per field, each item typed, so that a reader that expects an int
// never takes a long or a real, and a record that ends early or holds
// something else stops the reader cleanly instead of feeding it garbage.
#pragma once

#include "host/db/dbmain.h"
#include "host/mfc/afx.h"

#include <string>
#include <vector>

// The item types of a record, as their tags are stored.
enum class VQItemType : short { kInt = 1, kLong = 2, kDouble = 3, kObjectId = 4, kPoint = 5, kString = 6 };

// One item of a record.
struct VQItem {
    VQItemType type = VQItemType::kInt;
    std::int32_t integer = 0;  // kInt, kLong (32 bits in the record)
    double real = 0.0;         // kDouble
    AcDbObjectId id;           // kObjectId
    AcGePoint3d point;         // kPoint
    int pointFlag = 0;         // kPoint: 1 follows the entity's transforms, 0 stays as written
    std::wstring text;         // kString
};
using VQItems = std::vector<VQItem>;

class VQWriteFiler {
public:
    VQWriteFiler() = default;

    // int and long are both stored in 32 bits; a long outside that range
    // is stored as the nearest value that fits.
    Acad::ErrorStatus WriteItem(int value);
    Acad::ErrorStatus WriteItem(long value);
    Acad::ErrorStatus WriteItem(double value);
    Acad::ErrorStatus WriteItem(AcDbObjectId id);
    // flag 1: a position on the entity, carried along when the entity is
    // moved, rotated, scaled or mirrored; flag 0: stored as written.
    Acad::ErrorStatus WriteItem(const AcGePoint3d& point, int flag);
    Acad::ErrorStatus WriteItem(const wchar_t* text);
    Acad::ErrorStatus WriteItem(const std::wstring& text);
    Acad::ErrorStatus WriteItem(const CString& text);

    const VQItems& Items() const { return m_items; }

private:
    // Appends an item of the type with the value in the item's field.
    template <class Field>
    Acad::ErrorStatus append(VQItemType type, Field VQItem::*field, const Field& value);
    VQItems m_items;
};

// Reads the items in order. Each ReadItem answers eOk and stores the value,
// or leaves the value untouched and answers eOutOfRange at the end of the
// record or eWrongObjectType when the next item is of another type; after
// the first failure every later read fails the same way, so a reader that
// ignores the results keeps the values it had for the rest of its fields.
class VQReadFiler {
public:
    explicit VQReadFiler(VQItems items) : m_items(std::move(items)) {}

    Acad::ErrorStatus ReadItem(int& value);
    Acad::ErrorStatus ReadItem(long& value);
    Acad::ErrorStatus ReadItem(double& value);
    Acad::ErrorStatus ReadItem(AcDbObjectId& id);
    // Either flag's point; the flag given is the one the writer used and is
    // not checked against the record.
    Acad::ErrorStatus ReadItem(AcGePoint3d& point, int flag = 0);
    Acad::ErrorStatus ReadItem(std::wstring& text);
    Acad::ErrorStatus ReadItem(CString& text);

    // The first failure (eOk while every read succeeded).
    Acad::ErrorStatus Status() const { return m_status; }
    bool AtEnd() const { return m_pos >= m_items.size(); }
    // Items not yet read.
    int RemainingItems() const { return static_cast<int>(m_items.size() - m_pos); }
    // Whether a count read from the record can be true: n entries of
    // itemsPerEntry items each still fit in what is left. Readers check a
    // stored count with it before they read or allocate anything for it.
    bool CountFits(long n, int itemsPerEntry = 1) const;

private:
    const VQItem* take(VQItemType type);
    // Takes the next item, which must be of the type, into value from the
    // item's field.
    template <class T, class Field>
    Acad::ErrorStatus takeInto(VQItemType type, Field VQItem::*field, T& value);
    VQItems m_items;
    size_t m_pos = 0;
    Acad::ErrorStatus m_status = Acad::eOk;
};
