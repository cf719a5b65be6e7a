// The combination pattern parser: cells, links and sides of the built-in
// patterns, blanks, a trailing '!', incomplete groups and links to
// positions without a cell.
#include "kor02/tools/combo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    std::vector<std::pair<int, int>> cells;
    // x1, y1, s1, x2, y2, s2
    std::vector<std::vector<int>> links;
    int unresolved = 0;  // links dropped for naming a position without a cell
    bool operator==(const Parsed&) const = default;
};

Parsed parse(CComboBuilder& builder, const wchar_t* pattern) {
    builder.ParsePattern(pattern);
    Parsed p;
    for (INT_PTR i = 0; i < builder.m_arrCells.GetSize(); ++i)
        p.cells.emplace_back(builder.m_arrCells[i]->m_nX, builder.m_arrCells[i]->m_nY);
    for (INT_PTR i = 0; i < builder.m_arrLinks.GetSize(); ++i) {
        const CComboLink* l = builder.m_arrLinks[i];
        p.links.push_back({l->m_pFirst->m_nX, l->m_pFirst->m_nY, l->m_nFirstSide, l->m_pSecond->m_nX,
                           l->m_pSecond->m_nY, l->m_nSecondSide});
        EXPECT_EQ(l->m_pSecond->m_pInputLink, l);
    }
    p.unresolved = builder.m_nUnresolvedLinks;
    return p;
}

std::ostream& operator<<(std::ostream& out, const Parsed& p) {
    for (const auto& c : p.cells) out << "(" << c.first << "," << c.second << ")";
    for (const auto& l : p.links) {
        out << " [";
        for (int v : l) out << v << " ";
        out << "]";
    }
    return out << " unresolved " << p.unresolved;
}

}  // namespace

TEST(ComboParser, CellsAndLinks) {
    const Parsed twoPoints = {{{2, 0}, {1, 0}, {0, 0}, {0, 1}}, {{2, 0, 3, 1, 0, 1}, {1, 0, 3, 0, 0, 1}, {1, 0, 3, 0, 1, 1}}};
    const struct {
        const wchar_t* pattern;
        Parsed expected;
    } cases[] = {
        {L"1;0&1&-1 %1;0&0;0&0;1% 1;0;3!0;0;1 & 1;0;3!0;1;1", twoPoints},
        // Blanks around numbers and separators, and at both ends.
        {L"  1 ; 0 & 1 &-1 % 1 ;0 & 0; 0&0 ;1 %1; 0;3 ! 0;0 ;1&1;0;3!0;1;1  ", twoPoints},
        // A trailing '!' and a group left incomplete change nothing.
        {L"1;0&1&-1 %1;0&0;0&0;1% 1;0;3!0;0;1 & 1;0;3!0;1;1!", twoPoints},
        {L"1;0&1&-1 %1;0&0;0&0;1% 1;0;3!0;0;1 & 1;0;3!0;1;1 & 1;0;3!0", twoPoints},
        // The entry moved in each direction from the written position.
        {L"1;1&4&-1%1;1%", {{{1, 2}, {1, 1}}, {{1, 2, 3, 1, 1, 4}}}},
        {L"1;1&2&-1%1;1%", {{{1, 0}, {1, 1}}, {{1, 0, 3, 1, 1, 2}}}},
        {L"1;1&3&-1%1;1%", {{{0, 1}, {1, 1}}, {{0, 1, 3, 1, 1, 3}}}},
        // A pair left incomplete at the end of the cells is dropped.
        {L"1;0&1&-1%1;0&0;0&0%1;0;3!0;0;1", {{{2, 0}, {1, 0}, {0, 0}}, {{2, 0, 3, 1, 0, 1}, {1, 0, 3, 0, 0, 1}}}},
        // Links to positions without a cell are dropped and counted, the
        // entry link too.
        {L"1;2&1&-1%1;0&0;0% 1;2;3!0;0;1& 1;0;3!0;0;1& 1;0;3!5;5;1", {{{2, 2}, {1, 0}, {0, 0}}, {{1, 0, 3, 0, 0, 1}}, 3}},
        // Fewer than three numbers in the entry: only the entry cell.
        {L"1;0", {{{1, 0}}, {}}},
    };
    CComboBuilder builder;
    for (const auto& c : cases) EXPECT_EQ(parse(builder, c.pattern), c.expected) << std::wstring(c.pattern).size();
    builder.Clear();
    EXPECT_EQ(builder.m_nUnresolvedLinks, 0);
    EXPECT_EQ(builder.m_arrCells.GetSize(), 0);
    EXPECT_EQ(builder.InputCell, nullptr);
    EXPECT_EQ(builder.m_nInputDirection, -1);
}

TEST(ComboParser, BuiltInPatterns) {
    // Every row parses into the entry, one cell per pair and one link per
    // group plus the entry link, every cell fed by one link, no link lost.
    const int counts[] = {0, 0, 6, 10, 8, 4, 4};
    for (int points = 2; points <= 6; ++points) {
        int rows = 0;
        const ComboPatternEntry* table = ComboPatternTable(points, rows);
        ASSERT_EQ(rows, counts[points]);
        EXPECT_EQ(std::wstring(table[0].m_szPicture), std::to_wstring(points) + L"_0.bmp");
        for (int r = 0; r < rows; ++r) {
            CComboBuilder builder;
            const Parsed p = parse(builder, table[r].m_szPattern);
            const std::wstring picture = table[r].m_szPicture;
            int connectionPoints = 0;
            for (const auto& c : p.cells) connectionPoints += c.first == 0 ? 1 : 0;
            EXPECT_EQ(connectionPoints, points) << r;
            EXPECT_EQ(p.unresolved, 0) << picture;
            EXPECT_EQ(p.links.size() + 1, p.cells.size()) << points << " " << r << " " << p;
            for (INT_PTR i = 1; i < builder.m_arrCells.GetSize(); ++i) EXPECT_NE(builder.m_arrCells[i]->m_pInputLink, nullptr);
        }
    }
    int rows = 7;
    EXPECT_EQ(ComboPatternTable(7, rows), nullptr);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(ComboPatternTable(1, rows), nullptr);
}
