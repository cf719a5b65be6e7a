// The picture chooser and the directional antenna command: pages and slots,
// highlight and choice, which pictures load, the bitmap functions on good
// and bad files, and tx1 placing the chosen antenna.
#include "tests/kor02/placement/devices_support.h"

#include "kor02/shell/kormodule.h"
#include "kor02/tools/dlgchooser.h"

#include "host/db/dbtables.h"
#include "host/ed/edcmd.h"
#include "host/ed/eddoc.h"

#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A bitmap file of the given size and depth (8 bits with a four-colour
// table, or 24 bits), rows filled with one colour.
std::vector<uint8_t> BitmapFile(int width, int height, int bits) {
    // An 8-bit file carries 4 table entries and states that count in its header, so readers cannot
    // assume the usual 256. A 24-bit file carries none.
    const uint32_t colours = bits == 8 ? 4 : 0;
    // Bitmap rows are padded to a multiple of 4 bytes: 10 pixels at 8 bits take 10 bytes, stored
    // as 12, and 30 pixels at 24 bits take 90, stored as 92.
    const uint32_t stride = ((width * bits / 8) + 3) & ~3u;
    // The pixels follow the 14-byte file header, the 40-byte info header and the table: at byte 70
    // with the four colours, at byte 54 without.
    const uint32_t offset = 14 + 40 + colours * 4;
    std::vector<uint8_t> out(offset + stride * height, 0);
    // 0x4D42 is stored low byte first and so reads "BM" at the start of the file. Tests that spoil
    // byte 0 or 1 break this signature.
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(out.size()), 0, 0, offset};
    BITMAPINFOHEADER info{40, width, height, 1, static_cast<WORD>(bits), BI_RGB, stride * height, 0, 0, colours, 0};
    std::memcpy(out.data(), &file, sizeof file);
    std::memcpy(out.data() + 14, &info, sizeof info);
    for (uint32_t i = 0; i < colours; ++i) {
        const RGBQUAD c{static_cast<BYTE>(40 * i), static_cast<BYTE>(200 - 40 * i), static_cast<BYTE>(60 * i), 0};
        std::memcpy(out.data() + 54 + 4 * i, &c, sizeof c);
    }
    // The remainder by 4 keeps each 8-bit pixel an index into the four-entry table.
    for (size_t i = offset; i < out.size(); ++i) out[i] = static_cast<uint8_t>(bits == 8 ? (i / stride) % 4 : i % 251);
    return out;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // An output stream creates no folders, so a path such as pics/p.bmp needs its parent made
    // first.
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a caller opens it. An empty vector leaves an empty file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Loads a file the way the picture buttons do.
HGLOBAL Load(const fs::path& path) {
    // Null covers both a file that does not open and one that LoadBmpFile refuses. A handle that
    // comes back belongs to the caller, who releases it with GlobalFree.
    CFile file;
    if (!file.Open(CString(path.wstring().c_str()), CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
    HGLOBAL dib = LoadBmpFile(file);
    file.Close();
    return dib;
}

// What a chooser run left behind.
struct ChooserRun {
    // -2 is neither IDOK, IDCANCEL nor the -1 of a dialog that could not be created, so a run that
    // never got as far as the dialog fails the result checks.
    INT_PTR result = -2;
    int chosen = -1;  // index of the chosen item, -1 for none
    int page = -1;
    std::vector<int> highlighted;  // slots
    std::vector<bool> loaded;      // per slot: a picture is held
};

// Runs the chooser inside a host command. choose() stores the paths and sends KORCHOOSER with the
// script lines, the command reaches runChooser() through s_current, and what the dialog held at
// its end is copied to m_run for the test to check.
class ChooserTest : public DevicesTest {
protected:
    void SetUp() override {
        DevicesTest::SetUp();
        // Set before the command is registered, because the command's lambda dereferences it.
        s_current = this;
        korEdAddHostCommand(L"KORCHOOSER", L"KORCHOOSER", 0, [] { s_current->runChooser(); });
    }
    void TearDown() override {
        // The command goes before the pointer is cleared, so it cannot be called while s_current
        // is null.
        korEdRemoveHostCommand(L"KORCHOOSER");
        s_current = nullptr;
        DevicesTest::TearDown();
    }
    void runChooser() {
        // The dialog's resources are looked up in the plug-in module while this handle is pushed.
        // The inner block destroys the chooser before the matching pop.
        acDocManagerPtr()->pushResourceHandle(KorModuleResourceHandle());
        {
            CDlgFScreenTypeLib chooser(nullptr);
            for (size_t i = 0; i < m_paths.size(); ++i) {
                auto* item = new ChooserItem;
                item->SetPicturePath(m_paths[i].c_str());
                // The item remembers the address of its path, which is how the chosen index is
                // found later. m_paths must therefore not grow or be replaced while the chooser
                // exists.
                item->m_pRow = &m_paths[i];
                chooser.m_arrItems.Add(item);
            }
            m_run.result = chooser.DoModal();
            if (chooser.m_pChosen) {
                // The cast has to name the type stored in m_pRow above. The distance from the
                // start of m_paths is the index, so the seventeenth path gives 16, even when
                // several paths have the same text.
                const auto* row = static_cast<const std::wstring*>(chooser.m_pChosen->m_pRow);
                m_run.chosen = static_cast<int>(row - m_paths.data());
            }
            m_run.page = chooser.m_nPage;
            for (int slot = 0; slot < CDlgFScreenTypeLib::kSlots; ++slot) {
                // Only marked slots are added here, as slot numbers, while loaded gets one entry
                // per slot whether or not an item fills it.
                if (chooser.m_buttons[slot].m_bHighlight) m_run.highlighted.push_back(slot);
                m_run.loaded.push_back(chooser.m_buttons[slot].m_hPicture != nullptr);
            }
        }
        acDocManagerPtr()->popResourceHandle();
    }
    KorHostRun choose(const std::vector<std::wstring>& paths, std::vector<std::wstring> lines) {
        m_paths = paths;
        // The slot lists are appended to, so a test that calls choose() several times needs them
        // emptied before each run.
        m_run = ChooserRun{};
        lines.insert(lines.begin(), L"KORCHOOSER");
        return run(lines);
    }
    // n copies of one good picture.
    std::vector<std::wstring> pictures(int n) {
        const fs::path picture = tempDir() / "pics" / "p.bmp";
        WriteFile(picture, BitmapFile(40, 30, 24));
        return std::vector<std::wstring>(static_cast<size_t>(n), picture.wstring());
    }
    // Reads the last dialog dump in the output, so the script needs an @show at the moment to be
    // checked. An id without a line in the dump yields an empty string and counts as enabled.
    static bool enabled(const KorHostRun& r, int id) { return controlLine(r, id).find(L" disabled") == std::wstring::npos; }

    static ChooserTest* s_current;
    std::vector<std::wstring> m_paths;
    ChooserRun m_run;
};
ChooserTest* ChooserTest::s_current = nullptr;

constexpr int kPrev = 1052, kNext = 1053;

}  // namespace

TEST_F(ChooserTest, PagesEnableTheirSlotsAndPageButtons) {
    struct Case {
        int items;
        int slotsEnabled;
        bool next;
    };
    // 16 items fill the page exactly and leave the next button off; the seventeenth is the first
    // that needs another page.
    for (const Case c : {Case{2, 2, false}, Case{10, 10, false}, Case{16, 16, false}, Case{17, 16, true}}) {
        const KorHostRun r = choose(pictures(c.items), {L"@show", L"@cancel"});
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(m_run.result, IDCANCEL);
        for (int slot = 0; slot < CDlgFScreenTypeLib::kSlots; ++slot) {
            EXPECT_EQ(enabled(r, kChooserSlotIds[slot]), slot < c.slotsEnabled) << c.items << " items, slot " << slot;
            // Slots without an item stay visible and are only disabled.
            EXPECT_EQ(controlLine(r, kChooserSlotIds[slot]).find(L" hidden"), std::wstring::npos);
        }
        EXPECT_EQ(enabled(r, kNext), c.next) << c.items;
        EXPECT_FALSE(enabled(r, kPrev)) << c.items;
    }
}

TEST_F(ChooserTest, TheSecondPageShowsTheSeventeenthItemAndDoubleClickChoosesIt) {
    std::vector<std::wstring> paths = pictures(16);
    const fs::path own = tempDir() / "pics" / "own.bmp";
    WriteFile(own, BitmapFile(20, 20, 8));
    paths.push_back(own.wstring());
    // 1053 is the next button and 1045 the first slot. The dump is taken after the page turn, so
    // the checks on enabled controls below describe the second page.
    const KorHostRun r = choose(paths, {L"@click 1053", L"@show", L"@dblclick 1045"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(enabled(r, kPrev));
    EXPECT_FALSE(enabled(r, kNext));
    EXPECT_TRUE(enabled(r, kChooserSlotIds[0]));
    for (int slot = 1; slot < CDlgFScreenTypeLib::kSlots; ++slot) EXPECT_FALSE(enabled(r, kChooserSlotIds[slot])) << slot;
    EXPECT_EQ(m_run.result, IDOK);
    EXPECT_EQ(m_run.page, 1);
    // Page 1, counted from zero, starts at item 1 * 16, so its first slot holds index 16.
    EXPECT_EQ(m_run.chosen, 16);
    EXPECT_FALSE(fs::exists(systemDir().parent_path() / "CDlgFScreenTypeLib.tdl")) << "a double-click writes no state file";
}

TEST_F(ChooserTest, AClickMovesTheHighlightAndOkChoosesNothing) {
    // The slot ids do not run in step with the slots: 1045 is slot 0, 12014 is slot 1 and 1048 is
    // slot 2.
    const KorHostRun r = choose(pictures(3), {L"@click 1045", L"@click 1048", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(m_run.result, IDOK);
    // IDOK comes back with and without a choice, so only m_pChosen tells the two apart. A
    // highlighted slot is not yet a chosen one.
    EXPECT_EQ(m_run.chosen, -1);
    EXPECT_EQ(m_run.highlighted, std::vector<int>{2});
    EXPECT_TRUE(fs::exists(systemDir().parent_path() / "CDlgFScreenTypeLib.tdl")) << "the chooser has its own state file";
}

TEST_F(ChooserTest, OnlyReadableBitmapFilesLoadWhenDrawn) {
    // The dot in the folder name and the capital extension check that the extension is taken from
    // the file name and compared without regard to case.
    const fs::path dotted = tempDir() / "v1.2" / "a.BMP";
    const fs::path text = tempDir() / "pics" / "a.txt";
    const fs::path notBitmap = tempDir() / "pics" / "x.bmp";
    const fs::path truncated = tempDir() / "pics" / "t.bmp";
    WriteFile(dotted, BitmapFile(30, 20, 8));
    // The content is a good bitmap, so only the extension can be the reason it does not load.
    WriteFile(text, BitmapFile(30, 20, 8));
    std::vector<uint8_t> bad = BitmapFile(30, 20, 24);
    bad[0] = 'X';
    WriteFile(notBitmap, bad);
    std::vector<uint8_t> cut = BitmapFile(30, 20, 24);
    // Ten bytes end inside the 14-byte file header.
    cut.resize(10);
    WriteFile(truncated, cut);
    const std::vector<std::wstring> paths = {dotted.wstring(), text.wstring(), notBitmap.wstring(),
                                             truncated.wstring(), (tempDir() / "missing.bmp").wstring(),
                                             pictures(1)[0]};
    const fs::path png = tempDir() / "chooser.png";
    // Drawing the dialog into the picture is what makes the slots load their files. 1049 is slot
    // 3, the truncated file.
    const KorHostRun r = choose(paths, {L"@click 1048", L"@picture " + png.wstring(), L"@dblclick 1049"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(m_run.loaded, (std::vector<bool>{true, false, false, false, false, true, false, false, false, false,
                                                false, false, false, false, false, false}));
    EXPECT_EQ(m_run.chosen, 3) << "a picture that does not load can still be chosen";
    EXPECT_GT(fs::file_size(png), 1000u);
    // KOR_KEEP_PICTURES=FOLDER keeps the picture for review.
    if (const char* keep = std::getenv("KOR_KEEP_PICTURES"))
        fs::copy_file(png, fs::path(keep) / "chooser.png", fs::copy_options::overwrite_existing);
}

TEST_F(ChooserTest, BitmapFunctionsReadHeadersAndColourTables) {
    struct Case {
        int bits;
        DWORD colorsUsed;
        WORD colours;
    };
    // A colours-used count of 0 means the full table of the depth, 2, 16 or 256 entries, and 5
    // means just 5. Depths of 24 and 32 bits have no table.
    for (const Case c : {Case{1, 0, 2}, Case{4, 0, 16}, Case{8, 0, 256}, Case{8, 5, 5}, Case{24, 0, 0}, Case{32, 0, 0}}) {
        BITMAPINFOHEADER info{40, 12, 7, 1, static_cast<WORD>(c.bits), BI_RGB, 0, 0, 0, c.colorsUsed, 0};
        const auto* dib = reinterpret_cast<const BYTE*>(&info);
        EXPECT_EQ(GetDibColorCount(dib), c.colours) << c.bits;
        EXPECT_EQ(GetDibColorTableSize(dib), c.colours * 4u) << c.bits;
        // For 8 bits with 5 colours the pixels start at 40 + 5 * 4 = 60. Only the header exists in
        // memory here, so the address is compared and not read.
        EXPECT_EQ(GetDibPixels(dib), dib + 40 + c.colours * 4) << c.bits;
        EXPECT_EQ(GetDibWidth(dib), 12);
        EXPECT_EQ(GetDibHeight(dib), 7);
    }
    // The older core header has 12 bytes and 16-bit sizes, and its table entries take 3 bytes
    // instead of 4: 16 colours make 48 bytes.
    BITMAPCOREHEADER core{12, 9, 4, 1, 4};
    const auto* dib = reinterpret_cast<const BYTE*>(&core);
    EXPECT_EQ(GetDibWidth(dib), 9);
    EXPECT_EQ(GetDibHeight(dib), 4);
    EXPECT_EQ(GetDibColorCount(dib), 16);
    EXPECT_EQ(GetDibColorTableSize(dib), 48u);

    const fs::path paletted = tempDir() / "p8.bmp", plain = tempDir() / "p24.bmp";
    WriteFile(paletted, BitmapFile(10, 10, 8));
    WriteFile(plain, BitmapFile(10, 10, 24));
    HGLOBAL withTable = Load(paletted);
    HGLOBAL without = Load(plain);
    ASSERT_NE(withTable, nullptr);
    ASSERT_NE(without, nullptr);
    CPalette palette, none;
    EXPECT_TRUE(MakeDibPalette(withTable, &palette));
    EXPECT_EQ(palette.GetEntryCount(), 4);
    EXPECT_FALSE(MakeDibPalette(without, &none)) << "a 24-bit picture has no colour table";
    GlobalFree(withTable);
    GlobalFree(without);

    // A colours-used count far beyond the file makes no palette.
    std::vector<uint8_t> overrun = BitmapFile(10, 10, 8);
    const DWORD huge = 60000;
    // Byte 32 of the info header holds the colours-used count. 60000 entries would take 240000
    // bytes, while this file has 70 + 12 * 10 = 190. The file still loads; it is the palette that
    // is refused.
    std::memcpy(overrun.data() + 14 + 32, &huge, sizeof huge);
    const fs::path overrunPath = tempDir() / "overrun.bmp";
    WriteFile(overrunPath, overrun);
    HGLOBAL longTable = Load(overrunPath);
    ASSERT_NE(longTable, nullptr);
    CPalette refused;
    EXPECT_FALSE(MakeDibPalette(longTable, &refused));
    GlobalFree(longTable);
}

TEST_F(ChooserTest, LoadBmpFileRefusesWhatIsNoWholeBitmapFile) {
    std::vector<uint8_t> good = BitmapFile(8, 8, 24);
    std::vector<uint8_t> wrongType = good;
    wrongType[1] = 'A';
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 14);
    std::vector<uint8_t> unknownHeader = good;
    // Byte 14 is the low byte of the info header's size, which changes from 40 to 64.
    unknownHeader[14] = 64;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    const Case cases[] = {
        {"good", good, true},
        {"wrong type", wrongType, false},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 9), false},
        {"empty", {}, false},
        {"file header only", headerOnly, false},
        {"cut in the info header", std::vector<uint8_t>(good.begin(), good.begin() + 30), false},
        {"unknown header size", unknownHeader, false},
    };
    for (const Case& c : cases) {
        const fs::path path = tempDir() / (std::string(c.name) + ".bmp");
        WriteFile(path, c.bytes);
        HGLOBAL dib = Load(path);
        EXPECT_EQ(dib != nullptr, c.loads) << c.name;
        if (dib) {
            // GlobalSize may report more than was asked for, so it is only a lower bound.
            EXPECT_GE(GlobalSize(dib), c.bytes.size() - 14);
            const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(dib));
            // The block holds the file without its 14-byte file header and so begins with the info
            // header.
            EXPECT_EQ(std::memcmp(bytes, c.bytes.data() + 14, c.bytes.size() - 14), 0) << c.name;
            GlobalUnlock(dib);
            GlobalFree(dib);
        }
    }
}

TEST(ChooserItemTest, APathThatDoesNotFitIsRefusedWhole) {
    ChooserItem item;
    // _MAX_PATH counts the closing zero, so one character less is the longest path that fits.
    const std::wstring fits(_MAX_PATH - 1, L'a');
    EXPECT_TRUE(item.SetPicturePath(fits.c_str()));
    EXPECT_EQ(std::wstring(item.m_szPicturePath), fits);
    const std::wstring tooLong(_MAX_PATH, L'b');
    EXPECT_FALSE(item.SetPicturePath(tooLong.c_str()));
    // The refused call also wipes the path that the earlier call had stored.
    EXPECT_EQ(item.m_szPicturePath[0], L'\0') << "no cut path that could name another file";
}

// ---------------------------------------------------------------- tx1

TEST_F(ChooserTest, Tx1PlacesTheDoubleClickedAntenna) {
    WriteFile(systemDir() / "ICON" / "tx1.bmp", BitmapFile(40, 30, 8));
    WriteFile(systemDir() / "ICON" / "tx2.bmp", BitmapFile(40, 30, 24));
    // 12014 is the second slot, which shows tx2.bmp, and so the block placed is the one ending in
    // 2. The point answers the prompt that follows the dialog.
    const KorHostRun r = run({L"tx1", L"@show", L"@dblclick 12014", L"1000,2000"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"Dialog 1003 \"常用组合\"")) << r;
    EXPECT_TRUE(enabled(r, 1045));
    EXPECT_TRUE(enabled(r, 12014));
    EXPECT_FALSE(enabled(r, 1048));
    EXPECT_FALSE(enabled(r, kPrev));
    EXPECT_FALSE(enabled(r, kNext));
    const std::vector<AcDbObjectId> inserts = entitiesOfType(L"INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    AcDbObjectPointer<AcDbBlockReference> ref(inserts[0], AcDb::kForRead);
    ASSERT_EQ(ref.openStatus(), Acad::eOk);
    AcDbObjectPointer<AcDbBlockTableRecord> definition(ref->blockTableRecord(), AcDb::kForRead);
    const wchar_t* name = nullptr;
    definition->getName(name);
    EXPECT_STREQ(name, L"非全向天线2");
    EXPECT_DOUBLE_EQ(ref->rotation(), 0.0);
    EXPECT_TRUE(ref->position().isEqualTo(AcGePoint3d(1000, 2000, 0)));
    const DeviceRecord device = readDevice(inserts[0]);
    EXPECT_EQ(device.kind, 4);
    EXPECT_EQ(device.subKind, 22);
}

TEST_F(ChooserTest, Tx1WithoutAChoicePlacesNothing) {
    // A click only highlights, so OK after it must end the command just as Cancel does.
    for (const wchar_t* end : {L"@cancel", L"@ok"}) {
        const KorHostRun r = run({L"tx1", L"@click 1045", end});
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_TRUE(entitiesOfType(L"INSERT").empty()) << end;
    }
}
