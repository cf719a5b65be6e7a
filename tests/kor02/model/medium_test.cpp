// The medium-line commands run as scripts with the module loaded: djz on
// polylines, lines, arcs, circles and entities it must not take, on medium
// lines already edited and on a cable; jzline drawn to its end, ended
// after one point and cancelled.
#include "tests/kor02/model/modeltest.h"

#include "host/db/database.h"
#include "host/db/dbtables.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "tests/kor02/support/kor02test.h"

#include <numbers>

namespace {

// The defaulted comparison is exact for every field, including the linetype scale, so expected
// values must be ones that are stored unchanged, such as 1.0 and 2.0.
struct Look {
    std::wstring layer;
    int color = 0;
    std::wstring linetype;
    double linetypeScale = 0.0;
    bool operator==(const Look&) const = default;
};

Look lookOf(AcDbObjectId id) {
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
    // An entity that cannot be opened yields an empty Look with no layer name, which does not
    // match any look the tests expect.
    if (!ent) return {};
    return {ent->layer(), ent->colorIndex(), ent->linetype(), ent->linetypeScale()};
}

std::vector<std::pair<double, double>> widthsOf(AcDbObjectId id) {
    std::vector<std::pair<double, double>> widths;
    // The typed open fails for anything but a polyline, and the result is then empty; otherwise
    // there is one start and end pair for each vertex.
    AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForRead);
    if (!pline) return widths;
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        double start = 0.0, end = 0.0;
        pline->getWidthsAt(i, start, end);
        widths.emplace_back(start, end);
    }
    return widths;
}

// The medium line on the entity: its 16 values GSM first, or nothing when
// the entity carries no medium line.
std::vector<double> mediumValues(AcDbObjectId id) {
    std::vector<double> values;
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
    if (!object) return values;
    // An entity may carry a record of another kind, such as a cable's, so the kind is checked
    // before the cast. Such a record gives an empty result just like a missing one, but it still
    // has to be closed.
    if (object->IsKindOf(&CKorJzLine::classCKorJzLine)) {
        const auto* medium = static_cast<CKorJzLine*>(object);
        for (int n = 0; n < kKorNetworkCount; ++n) {
            // The two values of a network stand side by side: network n has its medium value at
            // index 2n and its adjustment at 2n + 1, so the adjustment of network 5 is at index
            // 11.
            values.push_back(medium->m_dMediumAtten[n]);
            values.push_back(medium->m_dAdjustAtten[n]);
        }
    }
    object->CloseDefEntity();
    return values;
}

// Uses the same interleaved order as mediumValues, 10 then 0 for each network, so the two vectors
// can be compared directly.
std::vector<double> defaultValues() {
    std::vector<double> values;
    for (int n = 0; n < kKorNetworkCount; ++n) {
        values.push_back(10.0);
        values.push_back(0.0);
    }
    return values;
}

AcDbObjectId addStyled(AcDbEntity* entity) {
    // The layer is added first because an entity can be placed only on a layer that exists. Layer,
    // colour 3 and scale 2.0 all differ from the look of a medium line, so any restyling is
    // noticed.
    GUARXTOOLS.addNewLayer(L"墙");
    entity->setLayer(L"墙");
    entity->setColorIndex(3);
    entity->setLinetypeScale(2.0);
    return GUARXTOOLS.addToModelSpace(entity, true);
}

}  // namespace

class MediumTest : public kor02test::Kor02Test {
protected:
    void SetUp() override {
        Kor02Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadPlugin());
    }
};

TEST_F(MediumTest, DjzMakesMediumLinesOfTheSelectedCurves) {
    const AcDbObjectId pline = modeltest::addPolyline({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}, L"墙");
    const AcDbObjectId line = addStyled(new AcDbLine(AcGePoint3d(0, 2000, 0), AcGePoint3d(2000, 2000, 0)));
    const AcDbObjectId arc = addStyled(new AcDbArc(AcGePoint3d(3000, 0, 0), 500.0, 0.0, std::numbers::pi));
    const AcDbObjectId circle =
        addStyled(new AcDbCircle(AcGePoint3d(5000, 0, 0), AcGeVector3d::kZAxis, 300.0));
    const AcDbObjectId text = addStyled(new AcDbText(AcGePoint3d(0, 3000, 0), L"门"));
    // All entities made by addStyled share this look, so the one taken from the line also serves
    // for the arc, the circle and the text.
    const Look curveLook = lookOf(line);
    AcDbObjectId layer;
    // The medium layer must be absent beforehand, so that finding it after the run proves the
    // command created it.
    ASSERT_NE(GUARXTOOLS.nameToSymbolId(AcDbLayerTableRecord::desc(), L"介质", layer), Acad::eOk);

    const KorHostRun r = run({L"djz", L"ALL", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"选择对象:")) << r;

    EXPECT_EQ(GUARXTOOLS.nameToSymbolId(AcDbLayerTableRecord::desc(), L"介质", layer), Acad::eOk);
    // Of the selected curves only the polyline is restyled and given a width, 50 at both ends of
    // each of its four vertices. The line, arc and circle receive the values but keep their look.
    EXPECT_EQ(lookOf(pline), (Look{L"介质", 6, L"BYLAYER", 1.0}));
    EXPECT_EQ(widthsOf(pline), (std::vector<std::pair<double, double>>(4, {50.0, 50.0})));
    EXPECT_EQ(mediumValues(pline), defaultValues());
    for (const AcDbObjectId& curve : {line, arc, circle}) {
        EXPECT_EQ(lookOf(curve), curveLook);
        EXPECT_EQ(mediumValues(curve), defaultValues());
    }
    // The text was part of the selection too; it gets no record and is not restyled.
    EXPECT_TRUE(mediumValues(text).empty());
    EXPECT_EQ(lookOf(text), curveLook);
}

// Whatever record a selected curve carried, it ends up with a fresh medium
// line: edited values go back to the defaults, a cable's record is replaced.
TEST_F(MediumTest, DjzReplacesEarlierRecordsWithFreshDefaults) {
    const AcDbObjectId edited = modeltest::addPolyline({{0, 0}, {1000, 0}});
    {
        // The record is filled in memory, tied to the polyline by SetSafeName and written by
        // UpdateXdata. The changed values would appear at indexes 0 and 11 if the command kept
        // them.
        CKorJzLine medium;
        medium.m_dMediumAtten[0] = 25.0;
        medium.m_dAdjustAtten[5] = 4.0;
        medium.SetSafeName(edited);
        ASSERT_EQ(medium.UpdateXdata(), Acad::eOk);
    }
    const AcDbObjectId cable = modeltest::addPolyline({{0, 500}, {1000, 500}});
    {
        // With this record mediumValues would return an empty list, so getting the defaults after
        // the run shows that the kind of the record was replaced.
        CKorLine line;
        line.SetSafeName(cable);
        ASSERT_EQ(line.UpdateXdata(), Acad::eOk);
    }
    const KorHostRun r = run({L"djz", L"W", L"-100,-100", L"1100,600", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(mediumValues(edited), defaultValues());
    EXPECT_EQ(mediumValues(cable), defaultValues());
}

TEST_F(MediumTest, DjzWithAnEmptySelectionChangesNothing) {
    const AcDbObjectId pline = modeltest::addPolyline({{0, 0}, {1000, 0}});
    // Enter at the first selection prompt leaves the set empty; the polyline must stay on layer 0
    // without a record.
    const KorHostRun r = run({L"djz", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(mediumValues(pline).empty());
    EXPECT_EQ(lookOf(pline).layer, L"0");
}

TEST_F(MediumTest, JzlineDrawsAMediumPolyline) {
    // Three points followed by Enter make three vertices, which is why three width pairs are
    // expected below.
    const KorHostRun r = run({L"jzline", L"0,0", L"3000,0", L"3000,2000", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"第一点:")) << r;
    EXPECT_TRUE(r.contains(L"下一点:")) << r;
    const std::vector<AcDbObjectId> plines = kor02test::entitiesOf(AcDbPolyline::desc());
    // Stops the test when the count is wrong, since the checks below index the first element.
    ASSERT_EQ(plines.size(), 1u);
    EXPECT_TRUE(kor02test::entitiesOf(AcDbLine::desc()).empty());  // the rubber-band lines are gone
    EXPECT_EQ(lookOf(plines[0]), (Look{L"介质", 6, L"BYLAYER", 1.0}));
    EXPECT_EQ(widthsOf(plines[0]), (std::vector<std::pair<double, double>>(3, {50.0, 50.0})));
    EXPECT_EQ(mediumValues(plines[0]), defaultValues());
}

TEST_F(MediumTest, JzlineEndedEarlyLeavesNothing) {
    struct Case {
        const char* name;
        std::vector<std::wstring> script;
    };
    const std::vector<Case> cases = {
        {"Enter after the first point", {L"jzline", L"0,0", L""}},
        {"cancelled after two points", {L"jzline", L"0,0", L"1000,0", L"*CANCEL*"}},
        {"no first point", {L"jzline", L""}},
    };
    // The cases share one drawing, so an entity left behind by one case would fail the later ones
    // as well; the trace names the case that was running.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KorHostRun r = run(c.script);
        // Counts entities of every class, so leftover rubber-band lines fail as well as a
        // half-drawn polyline. The run's own result is only printed, as one case ends in a cancel.
        EXPECT_TRUE(kor02test::entitiesOf(AcDbEntity::desc()).empty()) << r;
    }
}
