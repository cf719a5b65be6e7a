// Draws the bundled sample: a small office floor (outer walls, partitions,
// door swings and room names) in millimetres, written as DXF. The demo
// script designs an indoor coverage system on it.
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

void addLayer(AcDbDatabase* db, const wchar_t* name, int color) {
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return;
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    rec->setColorIndex(color);
    AcDbObjectId id;
    if (table->add(id, rec) == Acad::eOk) rec->close();
    else delete rec;
    table->close();
}

class Plan {
public:
    explicit Plan(AcDbDatabase* db) : m_space(db->modelSpaceId(), AcDb::kForWrite) {}

    // A wall of the given thickness along a run of points.
    void wall(std::initializer_list<AcGePoint2d> points, double thickness, bool closed = false) {
        auto* p = new AcDbPolyline();
        unsigned int i = 0;
        for (const AcGePoint2d& pt : points) p->addVertexAt(i++, pt, 0.0, thickness, thickness);
        p->setClosed(closed);
        add(p, L"WALL");
    }

    // A door of the given width hinged at the point: the doorway runs from
    // the hinge along the opening angle, the open leaf along the leaf angle
    // (a quarter turn from it), with its swing between them.
    void door(AcGePoint2d hinge, double width, double opening, double leaf) {
        const AcGePoint3d h(hinge.x, hinge.y, 0.0);
        add(new AcDbLine(h, h + AcGeVector3d(width * std::cos(leaf), width * std::sin(leaf), 0.0)), L"DOOR");
        const double start = leaf < opening ? leaf : opening;
        add(new AcDbArc(h, width, start, start + kPi / 2), L"DOOR");
    }

    void label(AcGePoint2d at, const wchar_t* text, double height = 500.0) {
        auto* t = new AcDbText({0, 0, 0}, text, AcDbObjectId::kNull, height);
        t->setHorizontalMode(4);  // middle
        t->setAlignmentPoint({at.x, at.y, 0.0});
        add(t, L"ROOM");
    }

private:
    void add(AcDbEntity* ent, const wchar_t* layer) {
        ent->setLayer(layer);
        AcDbObjectId id;
        if (m_space->appendAcDbEntity(id, ent) == Acad::eOk) ent->close();
        else delete ent;
    }

    AcDbObjectPointer<AcDbBlockTableRecord> m_space;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeplan OUT.dxf\n");
        return 2;
    }
    auto db = std::make_unique<AcDbDatabase>();
    addLayer(db.get(), L"WALL", 8);
    addLayer(db.get(), L"DOOR", 4);
    addLayer(db.get(), L"ROOM", 7);
    {
        Plan plan(db.get());
        // Outer walls: 30 m by 15 m.
        plan.wall({{0, 0}, {30000, 0}, {30000, 15000}, {0, 15000}}, 240.0, true);
        // A corridor along the middle, 2 m wide, with rooms on both sides;
        // the gaps are the doorways.
        plan.wall({{0, 6500}, {8000, 6500}}, 120.0);
        plan.wall({{9000, 6500}, {13000, 6500}}, 120.0);
        plan.wall({{14000, 6500}, {22000, 6500}}, 120.0);
        plan.wall({{23000, 6500}, {30000, 6500}}, 120.0);
        plan.wall({{0, 8500}, {5000, 8500}}, 120.0);
        plan.wall({{6000, 8500}, {15000, 8500}}, 120.0);
        plan.wall({{16000, 8500}, {25000, 8500}}, 120.0);
        plan.wall({{26000, 8500}, {30000, 8500}}, 120.0);
        // Partitions.
        plan.wall({{10000, 0}, {10000, 6500}}, 120.0);
        plan.wall({{20000, 0}, {20000, 6500}}, 120.0);
        plan.wall({{12000, 8500}, {12000, 15000}}, 120.0);
        plan.wall({{22000, 8500}, {22000, 15000}}, 120.0);
        // Doors swing into the rooms.
        for (double x : {8000.0, 13000.0, 22000.0}) plan.door({x, 6500}, 1000.0, 0.0, -kPi / 2);
        for (double x : {5000.0, 15000.0, 25000.0}) plan.door({x, 8500}, 1000.0, 0.0, kPi / 2);
        plan.label({5000, 3250}, L"机房");
        plan.label({15000, 3250}, L"会议室");
        plan.label({25000, 3250}, L"经理室");
        plan.label({15000, 7500}, L"走廊");
        plan.label({6000, 11750}, L"开放办公区");
        plan.label({17000, 11750}, L"办公室");
        plan.label({26000, 11750}, L"休息区");
        plan.label({15000, -1200}, L"三层平面图 1:100", 600.0);
    }
    KorDxfReport report;
    const Acad::ErrorStatus es = korWriteDxf(db.get(), argv[1], &report);
    if (es != Acad::eOk) {
        std::fprintf(stderr, "makeplan: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
