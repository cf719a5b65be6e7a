// A drawing made the way the commands make one: a device on a block
// reference typed as a two-way power splitter, a cable on a polyline
// linked to it, labelled and styled; saved, checked independently (ezdxf
// audit and the file invariants) and reloaded with everything intact.
#include "tests/kor02/model/modeltest.h"

#include "kor01/arxtools.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/settings/designoptions.h"
#include "tests/host/dxf/ezdxfaudit.h"


using namespace modeltest;

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class DrawingTest : public ModelTest {};

TEST_F(DrawingTest, TypedLabelledStyledDrawingSurvivesSaveAndAudit) {
    const AcDbObjectId block = addDeviceBlock(
        L"二功分器", {{L"CODE", {0, 150, 0}}, {L"TYPE", {0, -150, 0}}, {L"L0", {-120, 20, 0}, 2},
                      {L"R0", {120, 20, 0}}});
    const AcDbObjectId device = insertBlock(block, AcGePoint3d(10000, 3000, 0));
    attachNote(device, {{-100, 0, 0}, {100, 0, 0}});
    // The type is set before the cable is made, so the port names and the CODE attribute exist
    // when the drawing is saved.
    SetDeviceType(2, 8, AdsName(device).name);

    const AcDbObjectId pline = addPolyline({{0, 0}, {5000, 0}, {5000, 3000}, {9900, 3000}});
    // The options are global. The line type is changed for this cable only and put back after it
    // has been styled.
    const CString savedType = theOptions.m_l12LineType;
    theOptions.m_l12LineType = L"DASHED";
    {
        CKorLine cable;
        CFeederBuilder builder;
        builder.m_nDecimals = 1;
        ASSERT_EQ(cable.InitFromPolyline(AdsName(pline).name, &builder), 1);
        cable.m_nCableKind = 0;
        cable.m_bProportional = 1;
        // The link is stored on both sides: the cable names the device and its port 0, and the
        // port is marked as linked and names the cable. ValidateLinks keeps the end only while
        // both agree.
        cable.m_idEndNote = device;
        cable.m_nEndPort = 0;
        cable.m_arrLossNets.append(0);
        // The order matters. The label has to exist before styling, which moves it to the cable's
        // layer, and storing comes last so that the saved data contains the label's id.
        cable.UpdateLabel();
        cable.ApplyCableStyle();
        storeCable(cable);
        auto note = readDevice(device);
        note->ModGradeOpen(2);
        note->m_arrPorts[0]->m_bLinked = 1;
        note->m_arrPorts[0]->m_idCable = pline;
    }
    theOptions.m_l12LineType = savedType;
    std::wstring labelText;
    {
        auto cable = readCable(pline);
        AcDbObjectPointer<AcDbMText> label(cable->m_idLabel, AcDb::kForRead);
        ASSERT_TRUE(label);
        labelText = label->contents();
    }
    // 12900 drawn plus 100 to the device's insertion point, times 1.1.
    EXPECT_EQ(labelText, L"{\\C1;1.4dB/}14.3m");

    const std::filesystem::path file = tempDir() / "road.dxf";
    // Object ids are not kept across a reload, but handles are stored in the file. They are taken
    // now and turned into new ids afterwards.
    const AcDbHandle plineHandle = pline.handle(), deviceHandle = device.handle();
    saveAndReload(file);

    expectSoundDxf(file);

    AcDbObjectId cableId, deviceId;
    ASSERT_EQ(db()->getAcDbObjectId(cableId, false, plineHandle), Acad::eOk);
    ASSERT_EQ(db()->getAcDbObjectId(deviceId, false, deviceHandle), Acad::eOk);
    {
        auto cable = readCable(cableId);
        ASSERT_TRUE(cable);
        EXPECT_EQ(cable->m_idEndNote, deviceId);
        EXPECT_EQ(cable->m_nEndPort, 0);
        EXPECT_NEAR(cable->m_dShowLength, 14300.0, 1e-6);
        AcDbObjectId label;
        // The label is looked up through its group and must be the one the cable's own data names,
        // so both ways to it have survived the file.
        ASSERT_EQ(FindCableLabel(cableId, label), 1);
        EXPECT_EQ(label, cable->m_idLabel);
        AcDbObjectPointer<AcDbMText> mtext(label, AcDb::kForRead);
        ASSERT_TRUE(mtext);
        EXPECT_EQ(std::wstring(mtext->contents()), labelText);
        EXPECT_EQ(std::wstring(mtext->layer()), L"12线");
        // The empty list excludes no device. The end stays because port 0 still names this cable
        // under its new id.
        cable->ValidateLinks({});
        EXPECT_EQ(cable->m_idEndNote, deviceId);
    }
    {
        AcDbObjectPointer<AcDbPolyline> pl(cableId, AcDb::kForRead);
        EXPECT_EQ(std::wstring(pl->layer()), L"12线");
        EXPECT_EQ(std::wstring(pl->linetype()), L"DASHED");
        EXPECT_EQ(pl->colorIndex(), 1);
        double width = 0.0;
        EXPECT_EQ(pl->getConstantWidth(width), Acad::eOk);
        EXPECT_EQ(width, 50.0);
    }
    {
        auto note = readDevice(deviceId);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->m_nKind, 2);
        EXPECT_EQ(note->m_nSubKind, 8);
        ASSERT_EQ(note->m_arrPorts.length(), 2);
        EXPECT_EQ(std::wstring(note->m_arrPorts[0]->m_strName), L"L0");
        EXPECT_EQ(std::wstring(note->m_arrPorts[1]->m_strName), L"R0");
        EXPECT_EQ(note->m_arrPorts[0]->m_bLinked, 1);
        EXPECT_EQ(note->m_arrPorts[0]->m_idCable, cableId);
        // Port positions are kept in drawing coordinates: the block offset -100 from x = 10000
        // gives 9900, which is the cable's last vertex.
        EXPECT_EQ(note->m_arrPorts[0]->m_ptPos, AcGePoint3d(9900, 3000, 0));
    }
    EXPECT_EQ(layerOf(deviceId), L"功分器");
    std::vector<std::wstring> tags;
    for (const AttributeState& a : attributesOf(deviceId)) tags.push_back(a.tag + L"=" + a.text);
    // A splitter has no type text, and its ports have no levels, so CODE is the only attribute
    // written although the block defines four.
    EXPECT_EQ(tags, (std::vector<std::wstring>{L"CODE=PS0-#1"}));
}

TEST_F(DrawingTest, DeviceFromTheBlockLibrary) {
    const std::filesystem::path library = KOR_BINARY_DIR "/bin/library/template.dxf";
    AcDbObjectId libraryBlock;
    // The library is inserted first, since the splitter's definition can only be found by name
    // once it is in this drawing.
    ASSERT_EQ(GUARXTOOLS.InsertDwgFile(library.wstring().c_str(), L"template", libraryBlock), Acad::eOk);
    AcDbObjectId splitter;
    ASSERT_EQ(GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"二功分器", splitter), Acad::eOk);
    // One port per point marker of the block, in block coordinates.
    std::vector<AcGePoint3d> markers;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> def(splitter, AcDb::kForRead);
        ASSERT_TRUE(def);
        for (AcDbObjectId id : def->entityIds()) {
            // Opening an entity of another class as a point leaves the pointer empty, so lines and
            // attribute definitions of the block are skipped.
            AcDbObjectPointer<AcDbPoint> point(id, AcDb::kForRead);
            if (point) markers.push_back(point->position());
        }
    }
    ASSERT_EQ(markers.size(), 3u);
    const AcDbObjectId device = insertBlock(splitter, AcGePoint3d(2000, 1000, 0));
    attachNote(device, markers);
    {
        auto note = readDevice(device);
        note->ModGradeOpen(2);
        // Serial and floor are set and the note is closed before the type is assigned, because
        // SetDeviceType builds the code from the stored values: PS4-#2.
        note->m_nSerial = 4;
        note->m_nFloor = 2;
    }
    SetDeviceType(2, 8, AdsName(device).name);
    {
        auto note = readDevice(device);
        std::vector<std::wstring> names;
        for (const CKorPort* port : note->m_arrPorts) names.push_back(std::wstring(port->m_strName));
        EXPECT_EQ(names, (std::vector<std::wstring>{L"L0", L"R0", L"R1"}));
    }
    std::vector<std::wstring> tags;
    for (const AttributeState& a : attributesOf(device)) tags.push_back(a.tag + L"=" + a.text);
    EXPECT_EQ(tags, (std::vector<std::wstring>{L"CODE=PS4-#2"}));

    const std::filesystem::path file = tempDir() / "library.dxf";
    saveAndReload(file);
    // The audit is run only where ezdxf is installed; the save and reload above are exercised in
    // either case.
    if (ezdxfAvailable()) {
        std::string output;
        EXPECT_TRUE(ezdxfAuditPasses(file, output)) << output;
    }
}
