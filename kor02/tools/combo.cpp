// The combination records and the pattern parser. A pattern has three
// sections separated by '%': the entry (position and direction of the
// feed, and an optional second entry), the cells (x;y pairs) and the links
// (x1;y1;s1!x2;y2;s2 groups).
#include "kor02/tools/combo.h"

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>
#include <unordered_map>

CComboCell::CComboCell(int x, int y) : m_nX(x), m_nY(y) { m_arrLengths.Add(new double(0.0)); }

CComboCell::~CComboCell() { delete m_arrLengths[0]; }

CComboBuilder::~CComboBuilder() { Clear(); }

void CComboBuilder::Clear() {
    for (INT_PTR i = 0; i < m_arrLinks.GetSize(); ++i) delete m_arrLinks[i];
    for (INT_PTR i = 0; i < m_arrCells.GetSize(); ++i) delete m_arrCells[i];
    m_arrLinks.RemoveAll();
    m_arrCells.RemoveAll();
    InputCell = nullptr;
    m_pSecondInputCell = nullptr;
    m_nInputDirection = -1;
    m_nSecondInputDirection = -1;
    m_nUnresolvedLinks = 0;
}

namespace {

typedef std::unordered_map<std::uint64_t, CComboCell*> CellMap;

std::uint64_t cellKey(int x, int y) {
    return static_cast<std::uint32_t>(x + 10000) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y + 10000)) << 32);
}

CComboCell* find(const CellMap& map, int x, int y) {
    const auto it = map.find(cellKey(x, y));
    return it == map.end() ? nullptr : it->second;
}

// Reads the numbers of a pattern one at a time: the text up to the next
// separator, converted as the C library converts decimal text (leading
// blanks skipped, trailing text ignored, empty text 0).
class NumberReader {
public:
    explicit NumberReader(std::wstring text) : m_text(std::move(text)) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The separator that ended the last number; 0 at the end of the text.
    wchar_t lastSeparator() const { return m_last; }

    // False when nothing is left to read: the end of the text, or only
    // blanks after the last separator.
    bool next(const wchar_t* separators, int& value) {
        if (atEnd()) return false;
        const size_t end = m_text.find_first_of(separators, m_pos);
        const std::wstring piece = m_text.substr(m_pos, end == std::wstring::npos ? std::wstring::npos : end - m_pos);
        if (end == std::wstring::npos) {
            m_pos = m_text.size();
            m_last = 0;
            if (piece.find_first_not_of(L" \t\r\n") == std::wstring::npos) return false;
        } else {
            m_pos = end + 1;
            m_last = m_text[end];
        }
        value = static_cast<int>(std::wcstol(piece.c_str(), nullptr, 10));
        return true;
    }

private:
    std::wstring m_text;
    size_t m_pos = 0;
    wchar_t m_last = 0;
};

std::wstring trimmed(const wchar_t* text) {
    std::wstring s = text ? text : L"";
    const size_t first = s.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = s.find_last_not_of(L" \t\r\n");
    return s.substr(first, last - first + 1);
}

void stepToward(int direction, int& x, int& y) {
    switch (direction) {
    case kSidePlusX: ++x; break;
    case kSideMinusY: --y; break;
    case kSideMinusX: --x; break;
    case kSidePlusY: ++y; break;
    default: break;
    }
}

}  // namespace

void CComboBuilder::ParsePattern(const wchar_t* pattern) {
    Clear();
    NumberReader reader(trimmed(pattern));
    CellMap inputs, cells;

    // Section one: the entry, moved one step out of the first device.
    int entry[3] = {0, 0, 0};
    int read = 0;
    while (read < 3 && reader.next(L";&%", entry[read])) ++read;
    int x = entry[0], y = entry[1];
    m_nInputDirection = entry[2];
    stepToward(m_nInputDirection, x, y);
    InputCell = new CComboCell(x, y);
    m_arrCells.Add(InputCell);
    if (read < 3) return;
    inputs[cellKey(x, y)] = InputCell;
    cells[cellKey(x, y)] = InputCell;
    int second[3] = {-1, 0, 0};
    if (reader.lastSeparator() != L'%' && reader.next(L";&%", second[0]) && second[0] != -1) {
        int got = 1;
        while (got < 3 && reader.lastSeparator() != L'%' && reader.next(L";&%", second[got])) ++got;
        if (got == 3) {
            m_pSecondInputCell = new CComboCell(second[0], second[1]);
            m_arrCells.Add(m_pSecondInputCell);
            inputs[cellKey(second[0], second[1])] = m_pSecondInputCell;
            cells[cellKey(second[0], second[1])] = m_pSecondInputCell;
            m_nSecondInputDirection = second[2];
        }
    }
    // Whatever is left of section one before its '%'.
    int skipped = 0;
    while (reader.lastSeparator() != L'%' && reader.next(L"%", skipped)) {
    }

    // Section two: the cells, up to '%'.
    int pair[2] = {0, 0};
    int have = 0;
    while (reader.next(L";&%", pair[have])) {
        if (++have == 2) {
            have = 0;
            const std::uint64_t key = cellKey(pair[0], pair[1]);
            CComboCell* cell = nullptr;
            const auto input = inputs.find(key);
            if (input != inputs.end()) {
                cell = input->second;
                inputs.erase(input);
                cells.erase(key);
            } else {
                cell = new CComboCell(pair[0], pair[1]);
                m_arrCells.Add(cell);
            }
            cells[key] = cell;
        }
        if (reader.lastSeparator() == L'%') break;
    }

    // The entry link into the first device.
    if (CComboCell* first = find(cells, entry[0], entry[1]); first && first != InputCell) {
        auto* link = new CComboLink;
        link->m_pFirst = InputCell;
        link->m_pSecond = first;
        link->m_nFirstSide = kSideMinusX;
        link->m_nSecondSide = m_nInputDirection;
        first->m_pInputLink = link;
        m_arrLinks.Add(link);
    } else {
        ++m_nUnresolvedLinks;
    }

    // Section three: the links, to the end or a '%'.
    int group[6] = {};
    int count = 0;
    while (reader.next(L";&!%", group[count])) {
        if (++count == 6) {
            count = 0;
            CComboCell* a = find(cells, group[0], group[1]);
            CComboCell* b = find(cells, group[3], group[4]);
            if (a && b) {
                auto* link = new CComboLink;
                link->m_pFirst = a;
                link->m_pSecond = b;
                link->m_nFirstSide = group[2];
                link->m_nSecondSide = group[5];
                b->m_pInputLink = link;
                m_arrLinks.Add(link);
            } else {
                ++m_nUnresolvedLinks;
            }
        }
        if (reader.lastSeparator() == L'%') break;
    }
}
