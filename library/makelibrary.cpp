// Draws the device block library, "template.dxf": one block definition per
// device symbol that the placement commands insert, and a sheet in model
// space that shows every block with its name.
//
// A device block is drawn around its insertion point (the origin), which
// lies inside its outline. Each port is one point marker, in port order, on
// the outline (or at the centre of an antenna or signal source, so that a
// cable reaching it from any side crosses the outline once). Attribute
// definitions give the texts a placed device shows: "CODE" above the
// symbol, "TYPE" below it (both turn with the block), and one per port name
// the device can get, placed beside that port. Port names follow from where
// the ports lie in the drawing, so a turned device renames its ports; port
// texts are moved with the block but not turned, so each port name is
// defined once, beside the port that bears it at the first of the four
// quarter turns that gives the name.
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"
#include "host/render/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPortTextHeight = 150.0;
constexpr double kLabelTextHeight = 200.0;
constexpr double kTextGap = 60.0;

enum class Shape { kBox, kCircle, kTriangle, kHalfDisc };
enum class Side { kLeft, kRight, kTop, kBottom, kCentre };
// How a kind's ports are named: by side with all sides, by the sides of a
// coupler's sub-kind, one fixed name, or no name at all.
enum class Naming { kSides, kCoupler, kFixed, kNone };

struct Port {
    Side side;
    double along;  // position along the side (y on left and right, x on top and bottom)
};

struct Symbol {
    const wchar_t* name;
    Shape shape;
    double width, height;  // a circle's diameter is its width
    const wchar_t* mark;   // text drawn inside, may be empty
    Naming naming;
    std::vector<Port> ports;
    int couplerMask = -1;  // the sides of the unturned coupler (left 1, right 2, top 4, bottom 8)
    bool arrow = false;    // a coupler's arrow toward its coupled side
};

AcGePoint2d markerPosition(const Symbol& s, const Port& p) {
    const double hw = s.width / 2, hh = (s.shape == Shape::kCircle ? s.width : s.height) / 2;
    switch (p.side) {
    case Side::kLeft: return {-hw, p.along};
    case Side::kRight: return {hw, p.along};
    case Side::kTop: return {p.along, hh};
    case Side::kBottom: return {p.along, -hh};
    case Side::kCentre: break;
    }
    return {0.0, 0.0};
}

// ---- port naming, as the plug-in names the ports of a placed device

double distanceToSegment(AcGePoint2d p, AcGePoint2d a, AcGePoint2d b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

std::vector<std::wstring> namePorts(const std::vector<AcGePoint2d>& pts, int mask, bool leftRightFirst) {
    std::vector<std::wstring> names(pts.size());
    if (pts.empty()) return names;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const AcGePoint2d& p : pts) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const std::array<std::array<AcGePoint2d, 2>, 4> sides{{{{{x0, y0}, {x0, y1}}},
                                                            {{{x1, y1}, {x1, y0}}},
                                                            {{{x1, y1}, {x0, y1}}},
                                                            {{{x0, y0}, {x1, y0}}}}};
    if (leftRightFirst) {
        for (size_t i = 0; i < pts.size(); ++i) {
            const double l = distanceToSegment(pts[i], sides[0][0], sides[0][1]);
            const double r = distanceToSegment(pts[i], sides[1][0], sides[1][1]);
            names[i] = r < l ? L"R0" : L"L0";
        }
    }
    std::array<std::vector<size_t>, 4> lists;
    for (size_t i = 0; i < pts.size(); ++i) {
        double best = 1e9;
        int chosen = -1;
        for (int s = 0; s < 4; ++s) {
            if (!(mask & (1 << s))) continue;
            const double d = distanceToSegment(pts[i], sides[s][0], sides[s][1]);
            if (d < best) best = d, chosen = s;
        }
        if (chosen >= 0) lists[chosen].push_back(i);
    }
    static const wchar_t kLetters[] = L"LRTB";
    for (int s = 0; s < 4; ++s) {
        auto& list = lists[s];
        for (size_t i = 0; i < list.size(); ++i) {
            size_t pick = i;
            for (size_t j = i + 1; j < list.size(); ++j) {
                const bool better = s < 2 ? pts[list[j]].y > pts[list[pick]].y : pts[list[j]].x < pts[list[pick]].x;
                if (better) pick = j;
            }
            std::swap(list[i], list[pick]);
        }
        for (size_t k = 0; k < list.size() && k < 4; ++k) names[list[k]] = std::wstring(1, kLetters[s]) + std::to_wstring(k);
    }
    return names;
}

// The coupler's sides after a quarter turns counter-clockwise.
int turnMask(int mask, int quarters) {
    // left -> bottom -> right -> top -> left
    for (int q = 0; q < quarters; ++q) {
        int turned = 0;
        if (mask & 1) turned |= 8;
        if (mask & 8) turned |= 2;
        if (mask & 2) turned |= 4;
        if (mask & 4) turned |= 1;
        mask = turned;
    }
    return mask;
}

// ---- drawing

class Library {
public:
    explicit Library(AcDbDatabase* db) : m_db(db) {}

    AcDbObjectId define(const Symbol& s) {
        AcDbBlockTable* table = nullptr;
        m_db->getBlockTable(table, AcDb::kForWrite);
        auto* rec = new AcDbBlockTableRecord();
        rec->setName(s.name);
        AcDbObjectId id;
        table->add(id, rec);
        table->close();
        drawOutline(rec, s);
        if (s.mark && *s.mark) {
            // Clear of a marker at the centre.
            const bool centred = s.ports.size() == 1 && s.ports[0].side == Side::kCentre;
            const AcGePoint3d at(0, centred ? kPortTextHeight : 0.0, 0);
            auto* t = new AcDbText({0, 0, 0}, s.mark, AcDbObjectId::kNull, kPortTextHeight);
            t->setHorizontalMode(4);
            t->setAlignmentPoint(at);
            append(rec, t);
        }
        for (const Port& p : s.ports) {
            const AcGePoint2d m = markerPosition(s, p);
            append(rec, new AcDbPoint({m.x, m.y, 0.0}));
        }
        const double hh = (s.shape == Shape::kCircle ? s.width : s.height) / 2;
        append(rec, attdef(L"CODE", {-s.width / 2, hh + kTextGap}, kLabelTextHeight, 0));
        append(rec, attdef(L"TYPE", {-s.width / 2, -hh - kTextGap - kLabelTextHeight}, kLabelTextHeight, 0));
        for (const auto& [tag, at] : portTexts(s)) append(rec, attdef(tag.c_str(), at.first, kPortTextHeight, at.second));
        rec->close();
        return id;
    }

private:
    // Where each port name's text goes, with its horizontal mode (0 left, 2 right).
    std::map<std::wstring, std::pair<AcGePoint2d, int>> portTexts(const Symbol& s) {
        std::map<std::wstring, std::pair<AcGePoint2d, int>> texts;
        if (s.naming == Naming::kNone) return texts;
        for (int q = 0; q < 4; ++q) {
            const double a = q * kPi / 2, c = std::cos(a), sn = std::sin(a);
            std::vector<AcGePoint2d> pts;
            std::vector<Side> sides;
            for (const Port& p : s.ports) {
                const AcGePoint2d m = markerPosition(s, p);
                pts.push_back({m.x * c - m.y * sn, m.x * sn + m.y * c});
            }
            std::vector<std::wstring> names;
            if (s.naming == Naming::kFixed) names.assign(pts.size(), L"OO");
            else if (s.naming == Naming::kCoupler) names = namePorts(pts, turnMask(s.couplerMask, q), false);
            else names = namePorts(pts, -1, true);
            for (size_t i = 0; i < pts.size(); ++i) {
                if (names[i].empty() || texts.count(names[i])) continue;
                const AcGePoint2d p = pts[i];
                switch (names[i][0]) {
                case L'L': texts[names[i]] = {{p.x - kTextGap, p.y + kTextGap / 2}, 2}; break;
                case L'T': texts[names[i]] = {{p.x + kTextGap / 2, p.y + kTextGap}, 0}; break;
                case L'B': texts[names[i]] = {{p.x + kTextGap / 2, p.y - kTextGap - kPortTextHeight}, 0}; break;
                default: {
                    const double hw = s.width / 2;
                    const double x = s.naming == Naming::kFixed ? std::max(p.x, 0.0) + hw : p.x;
                    texts[names[i]] = {{x + kTextGap, p.y + kTextGap / 2}, 0};
                }
                }
            }
            if (s.naming == Naming::kFixed) break;
        }
        return texts;
    }

    AcDbAttributeDefinition* attdef(const wchar_t* tag, AcGePoint2d at, double height, int horizontal) {
        auto* d = new AcDbAttributeDefinition({at.x, at.y, 0.0}, L"", tag, tag);
        d->setHeight(height);
        if (horizontal != 0) {
            d->setHorizontalMode(horizontal);
            d->setAlignmentPoint({at.x, at.y, 0.0});
        }
        return d;
    }

    void drawOutline(AcDbBlockTableRecord* rec, const Symbol& s) {
        const double hw = s.width / 2, hh = s.height / 2;
        switch (s.shape) {
        case Shape::kCircle: append(rec, new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, hw)); break;
        case Shape::kBox: append(rec, closed({{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}})); break;
        case Shape::kTriangle: append(rec, closed({{-hw, -hh}, {hw, 0}, {-hw, hh}})); break;
        case Shape::kHalfDisc: {
            auto* p = closed({{-hw / 2, -hh}, {-hw / 2, hh}});
            p->setBulgeAt(0, 1.0);
            p->setBulgeAt(1, 0.0);
            append(rec, p);
            break;
        }
        }
        if (s.arrow) {
            // An arrow from the centre toward the coupled side, clear of the markers.
            AcGeVector2d dir(0, 1);
            if (s.couplerMask == 11) dir = {0, -1};
            if (s.couplerMask == 13) dir = {-1, 0};
            if (s.couplerMask == 14) dir = {1, 0};
            const double len = std::min(hw, hh) * 0.6;
            const AcGeVector2d side(-dir.y, dir.x);
            const AcGePoint2d tip = AcGePoint2d(0, 0) + dir * len;
            append(rec, new AcDbLine({0, 0, 0}, {tip.x, tip.y, 0}));
            const AcGePoint2d b1 = tip - dir * (len * 0.4) + side * (len * 0.25);
            const AcGePoint2d b2 = tip - dir * (len * 0.4) - side * (len * 0.25);
            auto* head = closed({tip, b1, b2});
            append(rec, head);
        }
    }

    static AcDbPolyline* closed(std::initializer_list<AcGePoint2d> pts) {
        auto* p = new AcDbPolyline();
        unsigned int i = 0;
        for (const AcGePoint2d& pt : pts) p->addVertexAt(i++, pt);
        p->setClosed(true);
        return p;
    }

    static void append(AcDbBlockTableRecord* rec, AcDbEntity* ent) {
        AcDbObjectId id;
        if (rec->appendAcDbEntity(id, ent) == Acad::eOk) ent->close();
        else delete ent;
    }

    AcDbDatabase* m_db;
};

std::vector<Symbol> symbols() {
    using S = Side;
    const auto L = [](double y) { return Port{S::kLeft, y}; };
    const auto R = [](double y) { return Port{S::kRight, y}; };
    const auto T = [](double x) { return Port{S::kTop, x}; };
    const auto B = [](double x) { return Port{S::kBottom, x}; };
    const Port C{S::kCentre, 0.0};
    std::vector<Symbol> s = {
        {L"连接点", Shape::kCircle, 200, 200, L"", Naming::kNone, {L(0), R(0)}},
        {L"二功分器", Shape::kBox, 600, 400, L"2", Naming::kSides, {L(0), R(100), R(-100)}},
        {L"三功分器", Shape::kBox, 600, 600, L"3", Naming::kSides, {L(0), R(200), R(0), R(-200)}},
        {L"四功分器", Shape::kBox, 600, 800, L"4", Naming::kSides, {L(0), R(300), R(100), R(-100), R(-300)}},
        {L"向上耦合器", Shape::kBox, 600, 300, L"", Naming::kCoupler, {L(0), R(0), T(0)}, 1 | 2 | 4, true},
        {L"向下耦合器", Shape::kBox, 600, 300, L"", Naming::kCoupler, {L(0), R(0), B(0)}, 1 | 2 | 8, true},
        {L"向左耦合器", Shape::kBox, 300, 600, L"", Naming::kCoupler, {T(0), B(0), L(0)}, 1 | 4 | 8, true},
        {L"向右耦合器", Shape::kBox, 300, 600, L"", Naming::kCoupler, {T(0), B(0), R(0)}, 2 | 4 | 8, true},
        {L"天线", Shape::kCircle, 400, 400, L"ANT", Naming::kFixed, {C}},
        {L"非全向天线1", Shape::kTriangle, 400, 400, L"", Naming::kFixed, {C}},
        {L"非全向天线2", Shape::kHalfDisc, 400, 400, L"", Naming::kFixed, {C}},
        {L"信号源", Shape::kBox, 600, 400, L"BTS", Naming::kFixed, {C}},
        {L"干放", Shape::kBox, 600, 400, L"AMP", Naming::kSides, {L(0), R(0)}},
        {L"二合路器", Shape::kBox, 600, 400, L"H2", Naming::kSides, {L(100), L(-100), R(0)}},
        {L"三合路器", Shape::kBox, 600, 600, L"H3", Naming::kSides, {L(200), L(0), L(-200), R(0)}},
        {L"四合路器", Shape::kBox, 600, 800, L"H4", Naming::kSides, {L(300), L(100), L(-100), L(-300), R(0)}},
        {L"二分路器", Shape::kBox, 600, 400, L"F2", Naming::kSides, {L(0), R(100), R(-100)}},
        {L"三分路器", Shape::kBox, 600, 600, L"F3", Naming::kSides, {L(0), R(200), R(0), R(-200)}},
        {L"四分路器", Shape::kBox, 600, 800, L"F4", Naming::kSides, {L(0), R(300), R(100), R(-100), R(-300)}},
        {L"两进两出电桥", Shape::kBox, 600, 400, L"2x2", Naming::kSides, {L(100), L(-100), R(100), R(-100)}},
        {L"一进两出电桥", Shape::kBox, 600, 400, L"1x2", Naming::kSides, {L(0), R(100), R(-100)}},
        {L"两进一出电桥", Shape::kBox, 600, 400, L"2x1", Naming::kSides, {L(100), L(-100), R(0)}},
        {L"负载", Shape::kBox, 300, 200, L"", Naming::kNone, {L(0)}},
        {L"衰减器", Shape::kBox, 600, 300, L"ATT", Naming::kSides, {L(0), R(0)}},
    };
    return s;
}

// The sheet: every block once, in rows, with its name underneath.
void drawSheet(AcDbDatabase* db, const std::vector<std::pair<const Symbol*, AcDbObjectId>>& blocks) {
    AcDbObjectPointer<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForWrite);
    constexpr int kColumns = 6;
    constexpr double kCellWidth = 2200.0, kCellHeight = 2000.0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const double x = (i % kColumns) * kCellWidth, y = -double(i / kColumns) * kCellHeight;
        AcDbObjectId id;
        auto* ref = new AcDbBlockReference({x, y, 0}, blocks[i].second);
        if (space->appendAcDbEntity(id, ref) == Acad::eOk) ref->close();
        else delete ref;
        auto* name = new AcDbText({0, 0, 0}, blocks[i].first->name, AcDbObjectId::kNull, 200.0);
        name->setHorizontalMode(1);
        name->setAlignmentPoint({x, y - 800.0, 0});
        if (space->appendAcDbEntity(id, name) == Acad::eOk) name->close();
        else delete name;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: makelibrary OUT.dxf [SHEET.png]\n");
        return 2;
    }
    auto db = std::make_unique<AcDbDatabase>();
    const std::vector<Symbol> all = symbols();
    std::vector<std::pair<const Symbol*, AcDbObjectId>> blocks;
    Library library(db.get());
    for (const Symbol& s : all) blocks.push_back({&s, library.define(s)});
    drawSheet(db.get(), blocks);
    if (korWriteDxf(db.get(), argv[1], nullptr) != Acad::eOk) {
        std::fprintf(stderr, "makelibrary: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3) {
        KorRenderOptions options;
        options.width = 1320;
        options.height = 880;
        if (korExportDrawing(db.get(), argv[2], options) != Acad::eOk) {
            std::fprintf(stderr, "makelibrary: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
