// COPYCLIP, CUTCLIP and PASTECLIP: entities go to the clipboard with what
// they need from their drawing (layers, applications, block definitions,
// whole groups) and come back at an insertion point, in the same drawing or
// in a new empty one after the source drawing is gone.
#include "cmdfixture.h"

#include "host/db/dbtables.h"

namespace {

using namespace cmdtest;

class ClipCommands : public CommandTest {
protected:
    // Puts the fixture's line on a layer of its own.
    void lineOnLayer(const wchar_t* name, int colour) {
        auto* rec = new AcDbLayerTableRecord();
        rec->setName(name);
        rec->setColorIndex(colour);
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(drawing->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        ASSERT_EQ(layers->add(id, rec), Acad::eOk);
        rec->close();
        layers->close();
        AcDbObjectPointer<AcDbEntity> ent(line, AcDb::kForWrite);
        ASSERT_EQ(ent->setLayer(name), Acad::eOk);
    }
};

TEST_F(ClipCommands, PastesIntoAnEmptyDrawingWithWhatTheCopiesNeed) {
    lineOnLayer(L"WALLS", 3);
    log.events.clear();
    KorHostRun r = run({L"COPYCLIP", L"W", L"-1,-3", L"33,3", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.summary(), L"start COPYCLIP|end COPYCLIP");  // the drawing is not changed
    EXPECT_EQ(korcmd::Clipboard::get().size(), 3);
    EXPECT_TRUE(near(korcmd::Clipboard::get().basePoint(), {0, -2, 0}));

    switchToEmptyDrawing();
    ASSERT_TRUE(drawing->findRecord(KorTableKind::kBlock, L"BOX").isNull());
    r = run({L"PASTECLIP", L"100,100"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.summary(), L"start PASTECLIP|appended BLOCK|appended ENDBLK|appended LINE*4|appended CIRCLE|"
                             L"appended LINE|appended CIRCLE|appended INSERT|end PASTECLIP");  // 5 in BOX, then the 3 pasted

    const AcDbObjectIdArray pasted = modelSpace();
    ASSERT_EQ(pasted.length(), 3);
    EXPECT_TRUE(sameIds(korEdPreviousSelection(), pasted));
    {
        AcDbObjectPointer<AcDbLine> l(pasted[0], AcDb::kForRead);
        ASSERT_TRUE(l);
        EXPECT_TRUE(near(l->startPoint(), {100, 102, 0}));
        EXPECT_STREQ(l->layer(), L"WALLS");
    }
    EXPECT_TRUE(near(xdataPoints(pasted[0]).world, {105, 102, 0}));
    EXPECT_TRUE(near(xdataPoints(pasted[0]).plain, {5, 0, 0}));
    EXPECT_FALSE(drawing->findRecord(KorTableKind::kRegApp, L"KORAPP").isNull());
    AcDbObjectPointer<AcDbLayerTableRecord> layer(drawing->findRecord(KorTableKind::kLayer, L"WALLS"), AcDb::kForRead);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->colorIndex(), 3);
    layer.close();

    AcDbObjectPointer<AcDbBlockReference> ref(pasted[2], AcDb::kForRead);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(near(ref->position(), {130, 102, 0}));
    const AcDbObjectId box = drawing->findRecord(KorTableKind::kBlock, L"BOX");
    EXPECT_EQ(ref->blockTableRecord(), box);
    ref.close();
    AcDbObjectPointer<AcDbBlockTableRecord> def(box, AcDb::kForRead);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->entityIds().length(), 5);
    def.close();

    // PAIR (line and circle) came along as a group of the pasted pair.
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(drawing->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
    AcDbDictionaryIterator* it = groups->newIterator();
    groups->close();
    int count = 0;
    for (; it && !it->done(); it->next()) {
        AcDbObjectPointer<AcDbGroup> g(it->objectId(), AcDb::kForRead);
        ASSERT_TRUE(g);
        AcDbObjectIdArray members;
        g->allEntityIds(members);
        ASSERT_EQ(members.length(), 2);
        EXPECT_EQ(members[0], pasted[0]);
        EXPECT_EQ(members[1], pasted[1]);
        ++count;
    }
    delete it;
    EXPECT_EQ(count, 1);

    // A second paste uses the block and layer already there.
    log.events.clear();
    ASSERT_TRUE(run({L"PASTECLIP", L"200,100"}).ok());
    EXPECT_EQ(log.summary(), L"start PASTECLIP|appended LINE|appended CIRCLE|appended INSERT|end PASTECLIP");
    EXPECT_EQ(modelSpace().length(), 6);

    const std::filesystem::path file = tempDir() / "pasted.dxf";
    ASSERT_TRUE(run({L"SAVEAS", wide(file)}).ok());
    expectSoundDxf(file);
}

TEST_F(ClipCommands, PasteIntoTheSameDrawingAndAnEmptyClipboard) {
    KorHostRun r = run({L"PASTECLIP"});
    EXPECT_TRUE(r.contains(L"The clipboard is empty.")) << r;
    EXPECT_EQ(log.summary(), L"start PASTECLIP|end PASTECLIP");

    log.events.clear();
    r = run({L"COPYCLIP", L"5,0", L"", L"PASTECLIP", L"0,50", L"PASTECLIP", L"*CANCEL*"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.summary(), L"start COPYCLIP|end COPYCLIP|start PASTECLIP|appended LINE|end PASTECLIP|"
                             L"start PASTECLIP|cancel PASTECLIP");
    ASSERT_EQ(added().length(), 1);
    EXPECT_TRUE(near(xdataPoints(added()[0]).world, {5, 50, 0}));

    // CUTCLIP takes the line out of the drawing; it pastes back as a copy.
    log.events.clear();
    r = run({L"CUTCLIP", L"5,0", L"", L"PASTECLIP", L"0,-50"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.summary(), L"start CUTCLIP|end CUTCLIP|erased LINE|start PASTECLIP|appended LINE|end PASTECLIP");
    EXPECT_TRUE(isErased(line));
    ASSERT_EQ(added().length(), 2);
    EXPECT_TRUE(near(xdataPoints(added()[1]).world, {5, -50, 0}));
}

}  // namespace
