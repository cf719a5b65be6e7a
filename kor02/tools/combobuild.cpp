// Building a parsed combination: the devices on a grid beside the selected
// connection points, typed by the links they carry and turned so that each
// link enters a device at its input and leaves it by an output facing the
// way the link goes, and a cable along each link from port to port, routed
// round the device bodies and joined onto a cable a connection point
// already had.
//
// The devices are planned from the connection points back toward the
// entry: each takes, of a few turns and offsets from its grid cell, the one
// whose cables to the devices and points it feeds turn least, so that its
// own input can then be lined up by the device feeding it; the new entry
// point is lined up last with the input of the first device.
#include "kor02/tools/combo.h"

#include "host/db/dbtables.h"
#include "host/ed/edprint.h"
#include "kor01/arxtools.h"
#include "kor02/diagram/outline.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/model/korscope.h"
#include "kor02/placement/devices.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/placement/merge.h"
#include "kor02/tools/comboroute.h"
#include "kordb/kordb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

void CopyCableData(AcDbObjectId source, AcDbObjectId destination) {
    VQDefEntity* from = GUEntity.OpenDefEntity(source, 1, false);
    if (!from) return;
    VQDefEntity* to =
        from->IsKindOf(&CKorLine::classCKorLine) ? GUEntity.OpenDefEntity(destination, 1, false) : nullptr;
    if (to && to->IsKindOf(&CKorLine::classCKorLine)) {
        to->ModGradeOpen(2);
        const auto* s = static_cast<const CKorLine*>(from);
        auto* d = static_cast<CKorLine*>(to);
        d->m_nLabelMode = s->m_nLabelMode;
        d->m_bProportional = s->m_bProportional;
        d->m_dScale = s->m_dScale;
        d->m_dFixLength = s->m_dFixLength;
        d->m_nDecimals = s->m_nDecimals;
        d->m_strLabelText = s->m_strLabelText;
        d->m_strTextStyle = s->m_strTextStyle;
        d->m_dTextSize = s->m_dTextSize;
        d->m_dLabelDist = s->m_dLabelDist;
        d->m_nLabelPos = s->m_nLabelPos;
        d->m_nLabelSide = s->m_nLabelSide;
        d->m_dReserveLen = s->m_dReserveLen;
        d->m_bShowLabel = s->m_bShowLabel;
        d->m_bShowLoss = s->m_bShowLoss;
        d->m_arrLossNets = s->m_arrLossNets;
        d->m_nCableKind = s->m_nCableKind;
        d->m_nStatus = s->m_nStatus;
        d->m_nExtra = s->m_nExtra;
        d->m_dExtra = s->m_dExtra;
        d->m_nFloor = s->m_nFloor;
    }
    if (to) to->CloseDefEntity();
    from->CloseDefEntity();
}

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;
// How far a cable keeps straight out of a port and off the bodies and
// cables beside it (drawing units; the device blocks are 200 to 800 wide).
constexpr double kClearance = 200.0;
constexpr double kNoWay = 1e12;

// A point turned by quarter turns counter-clockwise about the origin.
AcGePoint2d turned(const AcGePoint2d& p, int quarters) {
    switch (((quarters % 4) + 4) % 4) {
    case 1: return {-p.y, p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {p.y, -p.x};
    default: return p;
    }
}

// A side code turned by quarter turns counter-clockwise.
int turnedSide(int side, int quarters) {
    for (int q = ((quarters % 4) + 4) % 4; q > 0; --q) side = side == kSidePlusX ? kSidePlusY : side - 1;
    return side;
}

// The quarter turns that bring the side code from onto to.
int quartersBetween(int from, int to) {
    for (int q = 0; q < 4; ++q)
        if (turnedSide(from, q) == to) return q;
    return 0;
}

// The side of the box whose edge the point lies nearest.
int sideOn(const ComboBox& box, const AcGePoint2d& p) {
    const double d[4] = {std::fabs(box.x1 - p.x), std::fabs(p.y - box.y0), std::fabs(p.x - box.x0),
                         std::fabs(box.y1 - p.y)};
    return static_cast<int>(std::min_element(d, d + 4) - d) + 1;
}

bool overlaps(const ComboBox& a, const ComboBox& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The extents of the block reference's curves and point markers, and the
// markers in the order the block gives them (the order of a device's
// ports); false when it has no curve.
bool explodedBody(const AcDbBlockReference* ref, ComboBox& body, std::vector<AcGePoint2d>& markers) {
    AcDbVoidPtrArray pieces;
    if (ref->explode(pieces) != Acad::eOk) return false;
    AcDbExtents all;
    bool curves = false;
    for (void* raw : pieces) {
        std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(raw));
        if (const AcDbPoint* marker = AcDbPoint::cast(piece.get())) {
            markers.push_back(marker->position().convert2d());
            all.addPoint(marker->position());
            continue;
        }
        if (!AcDbPolyline::cast(piece.get()) && !AcDbLine::cast(piece.get()) && !AcDbArc::cast(piece.get()) &&
            !AcDbCircle::cast(piece.get()) && !AcDb2dPolyline::cast(piece.get()))
            continue;
        AcDbExtents e;
        if (piece->getGeomExtents(e) == Acad::eOk && e.isValid()) {
            all.addExt(e);
            curves = true;
        }
    }
    if (!curves) return false;
    body = {all.minPoint().x, all.minPoint().y, all.maxPoint().x, all.maxPoint().y};
    return true;
}

// The box around a device block in the drawing: its outline; false when it
// has none.
bool outlineBox(AcDbObjectId ref, ComboBox& box) {
    AcDbPolyline* raw = nullptr;
    GetDeviceOutline(ref, raw);
    const std::unique_ptr<AcDbPolyline> outline(raw);
    if (!outline || outline->numVerts() == 0) return false;
    for (unsigned int i = 0; i < outline->numVerts(); ++i) {
        AcGePoint2d p;
        outline->getPointAt(i, p);
        box = i == 0 ? ComboBox{p.x, p.y, p.x, p.y}
                     : ComboBox{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                                std::max(box.y1, p.y)};
    }
    return true;
}

// A device block's ports and body in its own frame.
struct BlockShape {
    bool found = false;
    std::vector<AcGePoint2d> ports;
    ComboBox body;
};

BlockShape readShape(const CString& name) {
    BlockShape shape;
    AcDbObjectId blockId;
    if (GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), name, blockId) != Acad::eOk) return shape;
    AcDbBlockReference probe(AcGePoint3d::kOrigin, blockId);
    shape.found = explodedBody(&probe, shape.body, shape.ports) && !shape.ports.empty();
    return shape;
}

// A device of the plan: one the build places, or a selected connection
// point.
struct Unit {
    AcDbObjectId id;
    const BlockShape* shape = nullptr;
    int quarters = 0;
    AcGePoint2d at;
    std::vector<AcGePoint2d> ports;
    std::vector<int> sides;
    std::vector<bool> taken;
    ComboBox body;
    int input = -1;  // the port the feed enters, for a placed device
    // A selected connection point: the first cable linked to it and the
    // port it ends on, and the pieces of every cable it has.
    bool selected = false;
    AcDbObjectId cable;
    int cablePort = -1;
    std::vector<std::pair<AcDbObjectId, std::vector<ComboSegment>>> cables;
};

// The unit placed: its ports and body turned and moved to at.
void pose(Unit& unit, int quarters, const AcGePoint2d& at) {
    unit.quarters = quarters;
    unit.at = at;
    const ComboBox& b = unit.shape->body;
    const AcGePoint2d c1 = turned({b.x0, b.y0}, quarters), c2 = turned({b.x1, b.y1}, quarters);
    unit.body = {std::min(c1.x, c2.x) + at.x, std::min(c1.y, c2.y) + at.y, std::max(c1.x, c2.x) + at.x,
                 std::max(c1.y, c2.y) + at.y};
    unit.ports.clear();
    unit.sides.clear();
    for (const AcGePoint2d& p : unit.shape->ports) {
        const AcGePoint2d q = turned(p, quarters);
        unit.ports.push_back({q.x + at.x, q.y + at.y});
        unit.sides.push_back(sideOn(unit.body, unit.ports.back()));
    }
    unit.taken.assign(unit.ports.size(), false);
}

std::vector<ComboSegment> polylineSegments(AcDbObjectId id) {
    std::vector<AcGePoint2d> points;
    AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForRead);
    if (pline) {
        for (unsigned int i = 0; i < pline->numVerts(); ++i) {
            AcGePoint2d p;
            pline->getPointAt(i, p);
            points.push_back(p);
        }
    }
    return ComboSegments(points);
}

// Reads the connection points that have ports; a link to one of the
// selected cables is cleared on the way. Bottom up, then left to right:
// row y of the grid is the y-th point.
std::vector<Unit> readConnectionPoints(const AcDbObjectIdArray& ids, const AcDbObjectIdArray& cables) {
    std::vector<Unit> points;
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        CKorNote* note = CKorNote::Cast(object);
        if (note && !note->m_arrPorts.isEmpty()) {
            Unit point;
            point.id = id;
            point.selected = true;
            point.at = note->GetInsertPt().convert2d();
            std::vector<AcDbObjectId> linkedCables;
            for (int i = 0; i < note->m_arrPorts.length(); ++i) {
                CKorPort* port = note->m_arrPorts[i];
                if (port->m_idCable.isValid() && cables.contains(port->m_idCable)) {
                    note->ModGradeOpen(2);
                    port->m_idCable = AcDbObjectId::kNull;
                    port->m_bLinked = 0;
                }
                const bool linked = port->m_bLinked && port->m_idCable.isValid();
                if (linked && point.cable.isNull()) {
                    point.cable = port->m_idCable;
                    point.cablePort = i;
                }
                if (linked) linkedCables.push_back(port->m_idCable);
                point.ports.push_back(port->m_ptPos.convert2d());
                point.taken.push_back(linked);
            }
            points.push_back(point);
            for (const AcDbObjectId& cable : linkedCables)
                points.back().cables.push_back({cable, polylineSegments(cable)});
        }
        object->CloseDefEntity();
    }
    for (Unit& point : points) {
        if (!outlineBox(point.id, point.body)) {
            point.body = {point.at.x, point.at.y, point.at.x, point.at.y};
            for (const AcGePoint2d& p : point.ports)
                point.body = {std::min(point.body.x0, p.x), std::min(point.body.y0, p.y), std::max(point.body.x1, p.x),
                              std::max(point.body.y1, p.y)};
        }
        for (const AcGePoint2d& p : point.ports) point.sides.push_back(sideOn(point.body, p));
    }
    std::stable_sort(points.begin(), points.end(), [](const Unit& a, const Unit& b) {
        if (std::fabs(a.at.y - b.at.y) > 1e-6) return a.at.y < b.at.y;
        return a.at.x < b.at.x;
    });
    return points;
}

// The side at the cell of each link that touches it, the side the link
// entering it arrives at (0 for none), and the sides of those leaving it.
struct CellLinks {
    std::vector<int> sides;
    int entering = 0;
    std::vector<int> leaving;
};

CellLinks linksAt(const CComboCell* cell, const CArray<CComboLink*, CComboLink*>& links) {
    CellLinks at;
    for (INT_PTR i = 0; i < links.GetSize(); ++i) {
        const CComboLink* link = links[i];
        if (link->m_pFirst == cell) {
            at.sides.push_back(link->m_nFirstSide);
            at.leaving.push_back(link->m_nFirstSide);
        } else if (link->m_pSecond == cell) {
            at.sides.push_back(link->m_nSecondSide);
            if (!at.entering) at.entering = link->m_nSecondSide;
        }
    }
    return at;
}

// The device a cell becomes, by the links that touch it: one link the entry
// point, three with two sides alike a two-way splitter, three different
// sides a coupler whose sub-kind names the side its coupled output faces
// (the side that does not continue the entering link straight through),
// four and five the three- and four-way splitters.
void classifyCell(CComboCell* cell, const CArray<CComboLink*, CComboLink*>& links) {
    const CellLinks at = linksAt(cell, links);
    int outputsBelow = 0;
    for (INT_PTR i = 0; i < links.GetSize(); ++i)
        if (links[i]->m_pFirst == cell && links[i]->m_pSecond && links[i]->m_pSecond->m_nY < cell->m_nY) ++outputsBelow;
    auto become = [cell](const wchar_t* block, int kind, int subKind) {
        cell->m_strBlockName = block;
        cell->m_nKind = kind;
        cell->m_nSubKind = subKind;
    };
    auto splitter = [&](const wchar_t* block, int subKind) {
        become(block, 2, subKind);
        cell->m_bSplitter = 1;
    };
    cell->m_strBlockName.Empty();
    const std::vector<int>& s = at.sides;
    switch (s.size()) {
    case 1: become(L"连接点", 1, 10000); break;
    case 3:
        if (s[0] == s[1] || s[0] == s[2] || s[1] == s[2]) {
            splitter(L"二功分器", 8);
        } else {
            const int through = ComboOppositeSide(at.entering);
            int coupled = 0;
            for (int side : at.leaving)
                if (side != through && !coupled) coupled = side;
            switch (coupled) {
            case kSidePlusY: become(L"向上耦合器", 3, 11); break;
            case kSideMinusY: become(L"向下耦合器", 3, 12); break;
            case kSideMinusX: become(L"向右耦合器", 3, 13); break;
            case kSidePlusX: become(L"向右耦合器", 3, 14); break;
            default: cell->m_nKind = 3; break;
            }
        }
        break;
    case 4: splitter(L"三功分器", 9); break;
    case 5: splitter(L"四功分器", 10); break;
    default: break;  // no device of this shape: the cell is left out
    }
    if (cell->m_bSplitter) cell->m_nOutputsBelow = outputsBelow;
}

// The quarter turns of the coupler blocks: the right coupler serves a
// coupled output on the left turned by a half turn; each coupler's two
// through ports face opposite ways, so either can take the feed.
int couplerQuarters(int subKind) { return subKind == 13 ? 2 : 0; }

// Where no route keeps clear, the cable still joins the two ports: straight
// out of the first port's side and one right-angled corner to the second.
std::vector<AcGePoint2d> cornerPath(const ComboPortEnd& from, const AcGePoint2d& to) {
    std::vector<AcGePoint2d> points = {from.at};
    if (std::fabs(from.at.x - to.x) > 1e-6 && std::fabs(from.at.y - to.y) > 1e-6) {
        const bool across = from.side == kSidePlusX || from.side == kSideMinusX;
        points.push_back(across ? AcGePoint2d(to.x, from.at.y) : AcGePoint2d(from.at.x, to.y));
    }
    points.push_back(to);
    return points;
}

// One planned cable: from a port of one unit to a port of another (or, for
// a selected point without a free port, to the end of its cable).
struct Wire {
    bool planned = false;
    const CComboLink* link = nullptr;
    Unit* from = nullptr;
    int fromPort = -1;
    Unit* to = nullptr;
    int toPort = -1;  // -1: joined onto the point's cable
    ComboRoute route;
};

// Every end a link may take at a unit.
struct PortChoice {
    int port;  // -1: the end of the point's cable
    ComboPortEnd end;
};

class Planner {
public:
    Planner(CComboBuilder& builder, std::vector<Unit>& points) : m_builder(builder), m_points(points) {}

    // The units and wires of the whole combination.
    void plan(double spacing);

    std::map<CComboCell*, Unit> m_units;  // the placed devices, the entry point included
    std::map<const CComboLink*, Wire> m_wires;

private:
    Unit* unitOf(CComboCell* cell) {
        if (!cell) return nullptr;
        if (cell->m_nX == 0) {
            if (cell->m_nY < 0 || cell->m_nY >= static_cast<int>(m_points.size())) return nullptr;
            return &m_points[static_cast<size_t>(cell->m_nY)];
        }
        const auto it = m_units.find(cell);
        return it == m_units.end() ? nullptr : &it->second;
    }
    double rowY(int y) const;
    // The ends a link may take at the unit: the input of a placed device it
    // enters; the output facing its side (any free output for a splitter)
    // of the device it leaves; any free port of a selected point, or the
    // end of its cable when none is free.
    std::vector<PortChoice> endsAt(const Unit& unit, const CComboLink* link, bool leaving) const;
    std::vector<ComboBox> bodies(const Unit* extra) const;
    // The pieces of the points' cables and of the cables planned so far and
    // on trial, but those of the cable a route to joinedTo is joined onto.
    std::vector<ComboSegment> cables(const std::vector<Wire>& trial, const Unit* joinedTo) const;
    // The cheapest wire for the link between the two units.
    Wire wire(Unit& from, const CComboLink* link, Unit& to, const std::vector<Wire>& trial, const Unit* extra) const;
    // Places the device of the cell at the cheapest pose for the links it
    // feeds, and plans those links.
    void placeDevice(CComboCell* cell, double x);
    // The other devices and cables of the drawing that stand in the box,
    // which the combination keeps clear of as of its own.
    void readSurroundings(const ComboBox& box);

    CComboBuilder& m_builder;
    std::vector<Unit>& m_points;
    std::map<CString, std::unique_ptr<BlockShape>> m_shapes;
    double m_spacing = 0.0;
    std::vector<ComboBox> m_otherBodies;
    std::vector<ComboSegment> m_otherCables;

    const BlockShape* shapeOf(const CString& name) {
        auto& slot = m_shapes[name];
        if (!slot) slot = std::make_unique<BlockShape>(readShape(name));
        return slot->found ? slot.get() : nullptr;
    }
};

double Planner::rowY(int y) const {
    const int n = static_cast<int>(m_points.size());
    if (y < 0) return m_points.front().at.y + y * m_spacing;
    if (y >= n) return m_points.back().at.y + (y - n + 1) * m_spacing;
    return m_points[static_cast<size_t>(y)].at.y;
}

std::vector<PortChoice> Planner::endsAt(const Unit& unit, const CComboLink* link, bool leaving) const {
    std::vector<PortChoice> ends;
    const int side = leaving ? link->m_nFirstSide : link->m_nSecondSide;
    if (!unit.selected) {
        if (!leaving) {
            if (unit.input >= 0 && !unit.taken[static_cast<size_t>(unit.input)])
                ends.push_back(
                    {unit.input,
                     {unit.ports[static_cast<size_t>(unit.input)], unit.sides[static_cast<size_t>(unit.input)]}});
            return ends;
        }
        for (size_t i = 0; i < unit.ports.size(); ++i)
            if (!unit.taken[i] && static_cast<int>(i) != unit.input && unit.sides[i] == side)
                ends.push_back({static_cast<int>(i), {unit.ports[i], unit.sides[i]}});
        if (!ends.empty()) return ends;
        for (size_t i = 0; i < unit.ports.size(); ++i)
            if (!unit.taken[i] && static_cast<int>(i) != unit.input)
                ends.push_back({static_cast<int>(i), {unit.ports[i], unit.sides[i]}});
        return ends;
    }
    for (size_t i = 0; i < unit.ports.size(); ++i)
        if (!unit.taken[i]) ends.push_back({static_cast<int>(i), {unit.ports[i], unit.sides[i]}});
    if (ends.empty() && unit.cable.isValid() && unit.cablePort >= 0)
        ends.push_back(
            {-1, {unit.ports[static_cast<size_t>(unit.cablePort)], unit.sides[static_cast<size_t>(unit.cablePort)]}});
    return ends;
}

std::vector<ComboBox> Planner::bodies(const Unit* extra) const {
    std::vector<ComboBox> out;
    for (const Unit& p : m_points) out.push_back(p.body);
    for (const auto& [cell, unit] : m_units) out.push_back(unit.body);
    if (extra) out.push_back(extra->body);
    out.insert(out.end(), m_otherBodies.begin(), m_otherBodies.end());
    return out;
}

void Planner::readSurroundings(const ComboBox& box) {
    AcDbObjectIdArray ids;
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT,LWPOLYLINE", -3, 1001, L"KORAPPNAME", 0);
    const AcGePoint3d lower(box.x0, box.y0, 0.0), upper(box.x1, box.y1, 0.0);
    ads_name ss = {0, 0};
    if (acedSSGet(L"c", &upper, &lower, filter, ss) == RTNORM) {
        GUARXTOOLS.ss2Array(ss, ids);
        acedSSFree(ss);
    }
    acutRelRb(filter);
    for (const AcDbObjectId& id : ids) {
        const bool known = std::any_of(m_points.begin(), m_points.end(), [&id](const Unit& p) {
            return p.id == id ||
                   std::any_of(p.cables.begin(), p.cables.end(), [&id](const auto& c) { return c.first == id; });
        });
        if (known) continue;
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        const bool device = CKorNote::Cast(object) != nullptr, cable = object->IsKindOf(&CKorLine::classCKorLine);
        object->CloseDefEntity();
        if (cable) {
            const std::vector<ComboSegment> pieces = polylineSegments(id);
            m_otherCables.insert(m_otherCables.end(), pieces.begin(), pieces.end());
        } else if (device) {
            ComboBox body;
            if (outlineBox(id, body)) m_otherBodies.push_back(body);
        }
    }
}

std::vector<ComboSegment> Planner::cables(const std::vector<Wire>& trial, const Unit* joinedTo) const {
    std::vector<ComboSegment> out;
    for (const Unit& p : m_points)
        for (const auto& [id, pieces] : p.cables)
            if (&p != joinedTo || id != p.cable) out.insert(out.end(), pieces.begin(), pieces.end());
    auto add = [&out](const Wire& w) {
        if (!w.planned) return;
        const std::vector<ComboSegment> pieces = ComboSegments(w.route.points);
        out.insert(out.end(), pieces.begin(), pieces.end());
    };
    for (const auto& [link, w] : m_wires) add(w);
    for (const Wire& w : trial) add(w);
    out.insert(out.end(), m_otherCables.begin(), m_otherCables.end());
    return out;
}

Wire Planner::wire(Unit& from, const CComboLink* link, Unit& to, const std::vector<Wire>& trial,
                   const Unit* extra) const {
    Wire best;
    double bestCost = kNoWay, bestDistance = 0.0;
    const std::vector<PortChoice> starts = endsAt(from, link, true), ends = endsAt(to, link, false);
    if (starts.empty() || ends.empty()) return best;
    const std::vector<ComboBox> boxes = bodies(extra);
    for (const PortChoice& s : starts) {
        for (const PortChoice& e : ends) {
            const std::vector<ComboSegment> around = cables(trial, e.port < 0 ? &to : nullptr);
            ComboRoute route = RouteComboCable(s.end, e.end, boxes, around, kClearance);
            const double cost = route.found ? route.cost() : kNoWay / 2;
            const double distance = s.end.at.distanceTo(e.end.at);
            if (!best.planned || cost < bestCost - 1e-6 ||
                (std::fabs(cost - bestCost) <= 1e-6 && distance < bestDistance)) {
                if (!route.found) route.points = cornerPath(s.end, e.end.at);
                best = {true, link, &from, s.port, &to, e.port, route};
                bestCost = cost;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void Planner::placeDevice(CComboCell* cell, double x) {
    const BlockShape* shape = shapeOf(cell->m_strBlockName);
    if (!shape) return;
    const CellLinks at = linksAt(cell, m_builder.m_arrLinks);

    // The links it feeds, to the units placed already, farthest first.
    std::vector<std::pair<const CComboLink*, Unit*>> fed;
    for (INT_PTR i = 0; i < m_builder.m_arrLinks.GetSize(); ++i) {
        const CComboLink* link = m_builder.m_arrLinks[i];
        if (link->m_pFirst != cell) continue;
        if (Unit* to = unitOf(link->m_pSecond)) fed.push_back({link, to});
    }
    const AcGePoint2d cellAt(x, rowY(cell->m_nY));
    std::stable_sort(fed.begin(), fed.end(), [&](const auto& a, const auto& b) {
        return a.second->at.distanceTo(cellAt) > b.second->at.distanceTo(cellAt);
    });

    // The turns to try: a coupler has its own; a splitter takes its feed on
    // the entering side, or has its outputs face the side its links all
    // leave by.
    std::vector<int> turns;
    int inputSide = 0;
    if (cell->m_nKind == 3) {
        turns.push_back(couplerQuarters(cell->m_nSubKind));
    } else {
        // The block's input is the one port on its side.
        Unit probe;
        probe.shape = shape;
        pose(probe, 0, AcGePoint2d::kOrigin);
        for (size_t i = 0; i < probe.sides.size(); ++i)
            if (std::count(probe.sides.begin(), probe.sides.end(), probe.sides[i]) == 1) inputSide = probe.sides[i];
        if (at.entering) turns.push_back(quartersBetween(inputSide, at.entering));
        if (!at.leaving.empty() &&
            std::all_of(at.leaving.begin(), at.leaving.end(), [&](int s) { return s == at.leaving[0]; })) {
            const int q = quartersBetween(inputSide, ComboOppositeSide(at.leaving[0]));
            if (std::find(turns.begin(), turns.end(), q) == turns.end()) turns.push_back(q);
        }
        if (turns.empty()) turns.push_back(0);
    }

    Unit chosen;
    std::vector<Wire> chosenWires;
    double chosenCost = std::numeric_limits<double>::infinity();
    for (const int quarters : turns) {
        Unit unit;
        unit.shape = shape;
        // The unit at the offset from its cell's row, with its input: the
        // coupler's port on the entering side, the splitter's lone port.
        auto poseAt = [&](double offset) {
            pose(unit, quarters, {cellAt.x, cellAt.y + offset});
            const int side = cell->m_nKind == 3 ? at.entering : turnedSide(inputSide, quarters);
            unit.input = cell->m_nKind == 3 ? 0 : -1;
            for (size_t i = 0; i < unit.sides.size(); ++i)
                if (unit.sides[i] == side) unit.input = static_cast<int>(i);
        };
        poseAt(0.0);
        // Offsets that line an output up with the port it feeds, or put it
        // a clearance beside that port's row.
        const double reach = (unit.body.y1 - unit.body.y0) / 2 + 2 * kClearance;
        std::set<double> offsets = {0.0};
        for (const auto& [link, to] : fed) {
            for (const PortChoice& e : endsAt(*to, link, false)) {
                for (const PortChoice& s : endsAt(unit, link, true)) {
                    const double lined = e.end.at.y - s.end.at.y;
                    for (const double d : {0.0, kClearance, -kClearance})
                        if (std::fabs(lined + d) <= reach) offsets.insert(std::round((lined + d) * 1e6) / 1e6);
                }
            }
        }
        for (const double offset : offsets) {
            poseAt(offset);
            // Clear of every body and of every cable planned so far.
            bool clear = true;
            for (const ComboBox& b : bodies(nullptr))
                if (overlaps(b.grown(kClearance / 2), unit.body.grown(kClearance / 2))) clear = false;
            for (const ComboSegment& s : cables({}, nullptr))
                if (unit.body.grown(kClearance / 2).cutBy(s.a, s.b)) clear = false;
            double base = clear ? 0.0 : kNoWay;
            // The feed arrives at the input from its entering side, or must
            // come round.
            if (at.entering && unit.input >= 0 && unit.sides[static_cast<size_t>(unit.input)] != at.entering)
                base += 2e6;
            base += std::fabs(offset);
            // Farthest first, so that the nearer links can run inside the
            // farther; or nearest first, each on the output nearest it.
            for (const bool nearestFirst : {false, true}) {
                double cost = base;
                std::vector<Wire> wires;
                auto route = [&](const CComboLink* link, Unit* to) {
                    Wire w = wire(unit, link, *to, wires, &unit);
                    if (!w.planned) return;
                    cost += w.route.found ? w.route.cost() : kNoWay / 2;
                    unit.taken[static_cast<size_t>(w.fromPort)] = true;
                    if (w.toPort >= 0) to->taken[static_cast<size_t>(w.toPort)] = true;
                    w.link = link;
                    wires.push_back(w);
                };
                if (nearestFirst)
                    for (auto it = fed.rbegin(); it != fed.rend(); ++it) route(it->first, it->second);
                else
                    for (const auto& [link, to] : fed) route(link, to);
                for (const Wire& w : wires) {
                    unit.taken[static_cast<size_t>(w.fromPort)] = false;
                    if (w.toPort >= 0) w.to->taken[static_cast<size_t>(w.toPort)] = false;
                }
                if (cost < chosenCost) {
                    chosenCost = cost;
                    chosen = unit;
                    chosenWires = wires;
                }
            }
        }
    }
    Unit& placed = m_units[cell] = chosen;
    cell->m_ptPosition = placed.at;
    for (Wire w : chosenWires) {
        w.from = &placed;
        placed.taken[static_cast<size_t>(w.fromPort)] = true;
        if (w.toPort >= 0) w.to->taken[static_cast<size_t>(w.toPort)] = true;
        m_wires[w.link] = w;
    }
}

void Planner::plan(double spacing) {
    m_spacing = spacing;
    double baseX = m_points.front().at.x;
    for (const Unit& p : m_points) baseX = std::max(baseX, p.at.x);

    // The devices from the entry outward, then placed in the reverse order
    // so that every device knows the units it feeds.
    CComboCell* entry = m_builder.InputCell;
    const CComboLink* entryLink = nullptr;
    for (INT_PTR i = 0; i < m_builder.m_arrLinks.GetSize() && !entryLink; ++i)
        if (m_builder.m_arrLinks[i]->m_pFirst == entry) entryLink = m_builder.m_arrLinks[i];
    if (!entryLink || !entryLink->m_pSecond) return;
    // Everything of the drawing over the grid of the combination's cells.
    ComboBox grid{baseX, m_points.front().at.y, baseX, m_points.front().at.y};
    for (INT_PTR i = 0; i < m_builder.m_arrCells.GetSize(); ++i) {
        const CComboCell* cell = m_builder.m_arrCells[i];
        const double x = baseX + cell->m_nX * spacing, y = rowY(cell->m_nY);
        grid = {std::min(grid.x0, x), std::min(grid.y0, y), std::max(grid.x1, x), std::max(grid.y1, y)};
    }
    readSurroundings(grid.grown(spacing / 2));

    std::vector<CComboCell*> order = {entryLink->m_pSecond};
    for (size_t k = 0; k < order.size(); ++k) {
        for (INT_PTR i = 0; i < m_builder.m_arrLinks.GetSize(); ++i) {
            const CComboLink* link = m_builder.m_arrLinks[i];
            CComboCell* next = link->m_pSecond;
            if (link->m_pFirst != order[k] || !next || next->m_nX == 0 || next == entry) continue;
            if (std::find(order.begin(), order.end(), next) == order.end()) order.push_back(next);
        }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (!(*it)->m_strBlockName.IsEmpty()) placeDevice(*it, baseX + (*it)->m_nX * spacing);

    const auto first = m_units.find(entryLink->m_pSecond);
    const BlockShape* point = shapeOf(entry->m_strBlockName);
    if (first == m_units.end() || !point) return;

    // The new entry point: on its cell, turned so that a port faces the
    // first device and lined up with that device's input; that port takes
    // the entry link, the other one stays free for the feed.
    const Unit& device = first->second;
    const int toward = ComboOppositeSide(m_builder.m_nInputDirection);
    Unit unit;
    unit.shape = point;
    pose(unit, 0, AcGePoint2d::kOrigin);
    const int quarters = quartersBetween(unit.sides.empty() ? toward : unit.sides[0], toward);
    AcGePoint2d at(baseX + entry->m_nX * spacing, rowY(entry->m_nY));
    pose(unit, quarters, at);
    const AcGePoint2d input = device.input >= 0 ? device.ports[static_cast<size_t>(device.input)] : device.at;
    size_t facing = 0;
    for (size_t i = 0; i < unit.sides.size(); ++i)
        if (unit.sides[i] == toward) facing = i;
    if (toward == kSidePlusX || toward == kSideMinusX)
        at.y += input.y - unit.ports[facing].y;
    else
        at.x += input.x - unit.ports[facing].x;
    pose(unit, quarters, at);
    Unit& placed = m_units[entry] = unit;
    entry->m_ptPosition = placed.at;
    CComboLink leaving = *entryLink;
    leaving.m_nFirstSide = toward;
    Wire w = wire(placed, &leaving, m_units[entryLink->m_pSecond], {}, nullptr);
    if (w.planned) {
        placed.taken[static_cast<size_t>(w.fromPort)] = true;
        m_units[entryLink->m_pSecond].taken[static_cast<size_t>(w.toPort)] = true;
        w.link = entryLink;
        m_wires[entryLink] = w;
    }
}

// Frees the connection point's end of its cable and its port, so that the
// cable can be merged there.
void releaseLink(const Unit& point) {
    VQDefEntity* object = GUEntity.OpenDefEntity(point.cable, 2, false);
    if (object && object->IsKindOf(&CKorLine::classCKorLine)) {
        auto* line = static_cast<CKorLine*>(object);
        if (line->m_idStartNote == point.id) {
            line->m_idStartNote = AcDbObjectId::kNull;
            line->m_nStartPort = -1;
        }
        if (line->m_idEndNote == point.id) {
            line->m_idEndNote = AcDbObjectId::kNull;
            line->m_nEndPort = -1;
        }
    }
    if (object) object->CloseDefEntity();
    VQDefEntity* device = GUEntity.OpenDefEntity(point.id, 2, false);
    if (CKorNote* note = CKorNote::Cast(device)) note->DisconnectLine(point.cable);
    if (device) device->CloseDefEntity();
}

// Links the port of the device to the cable; nothing for a null device.
void linkPort(AcDbObjectId device, int port, AcDbObjectId cable) {
    if (device.isNull()) return;
    VQDefEntity* object = GUEntity.OpenDefEntity(device, 2, false);
    if (CKorNote* note = CKorNote::Cast(object); note && port < note->m_arrPorts.length()) {
        note->m_arrPorts[port]->m_bLinked = 1;
        note->m_arrPorts[port]->m_idCable = cable;
    }
    if (object) object->CloseDefEntity();
}

// Makes the polyline a cable with the builder's defaults whose ends are
// linked to the given ports (a null device leaves that end free); the
// cable's id, or null when the polyline could not take it.
AcDbObjectId makeCable(const CFeederBuilder& builder, AcDbObjectId polylineId, AcDbObjectId startDevice, int startPort,
                       AcDbObjectId endDevice, int endPort) {
    ads_name polyline;
    if (acdbGetAdsName(polyline, polylineId) != Acad::eOk) return AcDbObjectId::kNull;
    CKorLine line;
    if (!line.InitFromPolyline(polyline, &builder)) return AcDbObjectId::kNull;
    if (startDevice.isValid()) {
        line.m_idStartNote = startDevice;
        line.m_nStartPort = startPort;
    }
    if (endDevice.isValid()) {
        line.m_idEndNote = endDevice;
        line.m_nEndPort = endPort;
    }
    line.UpdateLabel();
    if (line.UpdateXdata() != Acad::eOk) return AcDbObjectId::kNull;
    linkPort(startDevice, startPort, polylineId);
    linkPort(endDevice, endPort, polylineId);
    return polylineId;
}

// Inserts and types the planned device; its id, null when it could not be
// placed. Its ports are read back from its device record, so that the
// cables end exactly where the ports are.
AcDbObjectId insertUnit(const CComboCell* cell, Unit& unit) {
    ads_name device = {0, 0};
    const AcGePoint3d at(unit.at.x, unit.at.y, 0.0);
    if (!InsertDeviceBlock(cell->m_strBlockName, at, unit.quarters * kQuarterTurn, 1.0, device))
        return AcDbObjectId::kNull;
    SetDeviceType(cell->m_nKind, cell->m_nSubKind, device);
    AlignBlockAttributes(device);
    AcDbObjectId id;
    acdbGetObjectId(id, device);
    if (CKorNote* note = CKorNote::Open(id, 1)) {
        std::vector<AcGePoint2d> ports;
        for (const CKorPort* port : note->m_arrPorts) ports.push_back(port->m_ptPos.convert2d());
        note->CloseDefEntity();
        // The same markers in the same order; where the record disagrees it
        // is the one the cables must meet.
        if (ports.size() == unit.ports.size()) unit.ports = ports;
    }
    return id;
}

}  // namespace

void CComboBuilder::BuildCombination(const AcDbObjectIdArray& connectionPoints, double spacing,
                                     const AcDbObjectIdArray& selectedCables, int* made) {
    if (made) *made = 0;
    if (m_nUnresolvedLinks > 0) {
        acutPrintf(L"\n组合样式有误: 有%d条连线指向样式中没有的位置, 未建立组合!", m_nUnresolvedLinks);
        return;
    }
    std::vector<Unit> points = readConnectionPoints(connectionPoints, selectedCables);
    if (points.empty()) return;

    Planner planner(*this, points);
    {
        CCableScopeGuard noCandidates{AcDbObjectIdArray()};
        LoadBlockLibrary();
        for (INT_PTR i = 0; i < m_arrCells.GetSize(); ++i)
            if (m_arrCells[i]->m_nX != 0) classifyCell(m_arrCells[i], m_arrLinks);
        planner.plan(spacing);
        for (auto& [cell, unit] : planner.m_units) {
            unit.id = insertUnit(cell, unit);
            cell->m_bVisited = unit.id.isValid() ? 1 : 0;
        }
    }

    CFeederBuilder builder;
    AcDbObjectIdArray newCables;
    for (INT_PTR i = 0; i < m_arrLinks.GetSize(); ++i) {
        const auto found = planner.m_wires.find(m_arrLinks[i]);
        if (found == planner.m_wires.end()) continue;
        Wire& w = found->second;
        if (w.from->id.isNull() || w.to->id.isNull()) continue;
        // The route's ends on the ports as the device records hold them,
        // its first and last pieces kept square.
        std::vector<AcGePoint2d> path = w.route.points;
        const bool joined = w.toPort < 0;
        auto snap = [&path](size_t end, size_t next, const AcGePoint2d& port) {
            const AcGePoint2d planned = path[end];
            path[end] = port;
            if (path.size() < 3) return;
            if (std::fabs(path[next].y - planned.y) < 1e-9)
                path[next].y = port.y;
            else if (std::fabs(path[next].x - planned.x) < 1e-9)
                path[next].x = port.x;
        };
        snap(0, 1, w.from->ports[static_cast<size_t>(w.fromPort)]);
        snap(path.size() - 1, path.size() - 2, w.to->ports[static_cast<size_t>(joined ? w.to->cablePort : w.toPort)]);
        AcGePoint3dArray points3d;
        for (const AcGePoint2d& p : path) points3d.append(AcGePoint3d(p.x, p.y, 0.0));
        if (joined) releaseLink(*w.to);
        const AcDbObjectId polylineId = GUARXTOOLS.MakePolyline(points3d);
        if (polylineId.isNull()) continue;
        const AcDbObjectId cableId =
            makeCable(builder, polylineId, w.from->id, w.fromPort, joined ? AcDbObjectId::kNull : w.to->id, w.toPort);
        if (cableId.isNull()) continue;
        if (joined) {
            const AcGePoint3d end = points3d.last();
            CopyCableData(w.to->cable, cableId);
            MergeCables(cableId, end, w.to->cable, end);
            w.to->cable = AcDbObjectId::kNull;
        }
        newCables.append(cableId);
    }
    for (const AcDbObjectId& id : newCables) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 2, false);
        if (object && object->IsKindOf(&CKorLine::classCKorLine)) static_cast<CKorLine*>(object)->ApplyCableStyle();
        if (object) object->CloseDefEntity();
    }
    if (made) *made = newCables.length();
}
