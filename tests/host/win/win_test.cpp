// Tests of the Windows stand-in below the dialogs: paths and files, error
// texts, global memory, the bitmap reader's refusals, GDI bounded by the
// global block, window classes, module icons, message boxes and the help
// viewer.
#include "host/win/windows.h"

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps parallel runs apart, and the wipe clears what an earlier run
// left behind. A second call with the same name in one process empties the first directory. The
// caller removes the directory at its end.
fs::path tempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("korwin_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Low byte first, as bitmap headers store numbers. The caller must make sure that at + 1 lies
// inside the vector, since operator[] does not check.
void put16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
// Low byte first over four bytes: the size 134 (0x86) becomes 86 00 00 00. Existing bytes are
// overwritten, so tests also use it to patch single header fields of a finished file.
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A bitmap file of width x height at 8 bits with a colour table of `colors`
// entries (entry i is grey i*16); the pixel at (x, y from the top) is x + y.
std::vector<unsigned char> bmp8(int width, int height, int colors) {
    // Bitmap rows are padded to a multiple of four bytes: width 5 gives a stride of 8, width 4
    // stays 4.
    const int stride = (width + 3) / 4 * 4;
    const size_t size = 14 + 40 + colors * 4 + stride * height;
    std::vector<unsigned char> b(size, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(size));
    // The offset of the pixels counts from the start of the file; with 16 colours it is 14 + 40 +
    // 64 = 118.
    put32(b, 10, 14 + 40 + colors * 4);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(width));
    // A positive height means that rows are stored bottom-up, which is why the pixel loop below
    // writes row y at height - 1 - y.
    put32(b, 22, static_cast<uint32_t>(height));
    put16(b, 26, 1);
    put16(b, 28, 8);
    put32(b, 46, static_cast<uint32_t>(colors));
    // Blue, green and red get the same value and the fourth byte stays zero. Up to 16 entries the
    // grey fits a byte (15 * 16 = 240); later ones would wrap.
    for (int i = 0; i < colors; ++i) b[54 + i * 4] = b[55 + i * 4] = b[56 + i * 4] = static_cast<unsigned char>(i * 16);
    // The index x + y is not clamped, so callers need width + height - 2 to be below the number of
    // colours: 5 x 3 reaches 6, 8 x 8 reaches 14, both within 16.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b[54 + colors * 4 + (height - 1 - y) * stride + x] = static_cast<unsigned char>(x + y);
    return b;
}

}  // namespace

TEST(WinPath, WindowsNamesJoinWithTheSlash) {
    struct Case {
        std::wstring in;
        std::string out;
    } cases[] = {
        {L"/data/system" L"\\ICON\\" L"2_0.bmp", "/data/system/ICON/2_0.bmp"},
        {L"/lib" L"\\template.dwg", "/lib/template.dwg"},
        {L"/lib/" L"\\template.dwg", "/lib/template.dwg"},
        {L"rel\\a\\\\b", "rel/a/b"},
        {L"/系统\\澜图.chm", "/\xE7\xB3\xBB\xE7\xBB\x9F/\xE6\xBE\x9C\xE5\x9B\xBE.chm"},
    };
    // Backslashes turn into slashes and a run of separators shrinks to one, whether it arose from
    // joining "/lib/" with "\template.dwg" or stood in the name itself. Characters outside ASCII
    // come out as UTF-8 bytes.
    for (const auto& c : cases) EXPECT_EQ(korPlatformPath(c.in), c.out) << korToUtf8(c.in);
}

TEST(WinUtf8, RoundTripsAndReplacesBadBytes) {
    const std::wstring text = L"a 宋体 \U0001F600";
    EXPECT_EQ(korFromUtf8(korToUtf8(text)), text);
    // The literals are split because a hex escape takes every hex digit that follows; unsplit, the
    // letter b would become part of the escape.
    EXPECT_EQ(korFromUtf8("a\xFF" "b"), L"a\xFFFD" L"b");
    // E5 AE are the first two bytes of a three-byte character. Each of them yields its own
    // replacement character, not one for the whole sequence.
    EXPECT_EQ(korFromUtf8("\xE5\xAE"), L"\xFFFD\xFFFD");  // cut short
    // C0 80 would be a two-byte spelling of the zero character; decoding it as such would put a
    // terminator inside the text.
    EXPECT_EQ(korFromUtf8("\xC0\x80"), L"\xFFFD\xFFFD");  // overlong
}

TEST(WinFile, OpenDeleteAndLastError) {
    const fs::path dir = tempDir("file");
    const std::wstring path = korFromUtf8(dir.string()) + L"\\状态.tdl";
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // Checked through the host's own file system, so the backslash must have acted as a separator
    // and not become part of the file name.
    EXPECT_TRUE(fs::exists(dir / "状态.tdl"));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing parent directory is expected to report the same code as a missing file, not a
    // separate path error.
    EXPECT_EQ(_wfopen((korFromUtf8(dir.string()) + L"\\missing\\x.tdl").c_str(), L"wb"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    fs::remove_all(dir);
}

TEST(WinFile, FormatMessageAllocatesTextThatLocalFreeTakesBack) {
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer
    // that the call fills in, hence the cast and the size of 0. The caller then owns the text and
    // hands it to LocalFree, which answers null on success.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                                   ERROR_ACCESS_DENIED, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_GT(n, 0u);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text), L"拒绝访问。\r\n");
    EXPECT_EQ(LocalFree(reinterpret_cast<HLOCAL>(text)), nullptr);
    // An unknown code still gets a text naming it.
    wchar_t buffer[64];
    // Without the allocate flag the text goes into the caller's buffer, whose size counts
    // characters, not bytes.
    ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 4242, 0, buffer, 64, nullptr), 0u);
    EXPECT_NE(std::wstring(buffer).find(L"4242"), std::wstring::npos);
}

TEST(WinMemory, MoveableBlocksAreZeroedAndBounded) {
    // GHND asks for a moveable block filled with zeros, so the address is only known after
    // GlobalLock.
    HGLOBAL mem = GlobalAlloc(GHND, 100);
    ASSERT_NE(mem, nullptr);
    auto* p = static_cast<unsigned char*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalSize(mem), 100u);
    // The OR is zero only if the first, middle and last byte are all zero.
    EXPECT_EQ(p[0] | p[50] | p[99], 0);
    // Counts the bytes from an inner pointer to the end of its block: 100 - 30 = 70, and 0 for the
    // address just past the end.
    EXPECT_EQ(korGlobalBytesFrom(p + 30), 70u);
    EXPECT_EQ(korGlobalBytesFrom(p + 100), 0u);
    GlobalUnlock(mem);
    EXPECT_EQ(GlobalFree(mem), nullptr);
    EXPECT_EQ(GlobalLock(mem), nullptr);  // freed handles are refused
    // The old pointer is only looked up, not read through; after the free its address belongs to
    // no known block.
    EXPECT_EQ(korGlobalBytesFrom(p), 0u);
}

TEST(WinBmp, ReadsPalettedAndTrueColourBitmaps) {
    const auto file = bmp8(5, 3, 16);
    KorImage img;
    std::wstring why;
    ASSERT_TRUE(korDecodeBmp(file.data(), file.size(), &img, &why)) << korToUtf8(why);
    EXPECT_EQ(img.width, 5);
    EXPECT_EQ(img.height, 3);
    // Pixel (4, 2) has index 6: grey 96; bottom-up rows come out top first.
    EXPECT_EQ(img.pixels[2 * 5 + 4], 0xFF606060u);
    EXPECT_EQ(img.pixels[0], 0xFF000000u);

    // Pixels that start after a gap are found through the file header's offset.
    auto gapped = file;
    const size_t tableEnd = 14 + 40 + 16 * 4;
    // The filler shifts the pixels from offset 118 to 124. A reader that took them to start right
    // after the colour table would pick up the 0xEE bytes instead.
    gapped.insert(gapped.begin() + tableEnd, 6, 0xEE);
    // The file size field has to grow with the gap, so that the header still describes the whole
    // buffer.
    put32(gapped, 2, static_cast<uint32_t>(gapped.size()));
    put32(gapped, 10, static_cast<uint32_t>(tableEnd + 6));
    KorImage shifted;
    ASSERT_TRUE(korDecodeBmp(gapped.data(), gapped.size(), &shifted, &why)) << korToUtf8(why);
    EXPECT_EQ(shifted.pixels, img.pixels);
}

TEST(WinBmp, RefusesBadFilesWithoutReadingPastTheirEnd) {
    const auto good = bmp8(4, 4, 16);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const wchar_t* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"short file header", std::vector<unsigned char>(good.begin(), good.begin() + 10), L"header is short"});
    // Thirty bytes hold the file header and only 16 of the 40 bytes of the info header.
    cases.push_back({"short info header", std::vector<unsigned char>(good.begin(), good.begin() + 30), L"header is short"});
    auto notBm = good;
    notBm[0] = 'X';
    cases.push_back({"not BM", notBm, L"BM"});
    auto longer = good;
    put32(longer, 2, static_cast<uint32_t>(good.size() + 100));
    cases.push_back({"size larger than the file", longer, L"holds"});
    auto bigPalette = good;
    // 200 entries need 800 bytes after offset 54, while the whole file has 134.
    put32(bigPalette, 46, 200);
    put32(bigPalette, 2, 0);
    cases.push_back({"palette larger than the file", bigPalette, L"colour table"});
    auto hugePalette = good;
    // Four bytes per entry make this product wrap in 32 bits, to 0xFFFFFFFC, so the table's size
    // must be worked out or bounded without that overflow.
    put32(hugePalette, 46, 0xFFFFFFFFu);
    put32(hugePalette, 2, 0);
    cases.push_back({"palette of 4 billion entries", hugePalette, L"colour table"});
    auto truncated = std::vector<unsigned char>(good.begin(), good.end() - 5);
    // The size field would still say 134 with 129 bytes left, which is the mismatch that the
    // "holds" case covers. Zero lets this case get as far as the pixel check.
    put32(truncated, 2, 0);
    cases.push_back({"pixels cut short", truncated, L"shorter"});
    auto wide = good;
    // The largest signed 32-bit width: adding 3 to round up the stride would already overflow an
    // int.
    put32(wide, 18, 0x7FFFFFFF);
    cases.push_back({"absurd width", wide, L"out of range"});
    auto rle = good;
    put32(rle, 30, 1);
    cases.push_back({"compressed", rle, L"compressed"});
    for (auto& c : cases) {
        // Each case sits at the very end of its own heap block, so a read
        // past it would be caught by the sanitizers and by valgrind.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size()]);
        std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        KorImage img;
        std::wstring why;
        EXPECT_FALSE(korDecodeBmp(exact.get(), c.bytes.size(), &img, &why)) << c.name;
        // Matching a part of the reason proves that the intended check refused the file and not an
        // earlier one.
        EXPECT_NE(why.find(c.reason), std::wstring::npos) << c.name << ": " << korToUtf8(why);
    }
}

TEST(WinGdi, DibDrawingIsBoundedByItsGlobalBlock) {
    const auto file = bmp8(4, 4, 16);
    // A global block holds the bitmap without its 14-byte file header: 134 - 14 = 120 bytes.
    const size_t dibSize = file.size() - 14;
    HGLOBAL mem = GlobalAlloc(GHND, dibSize);
    auto* dib = static_cast<unsigned char*>(GlobalLock(mem));
    std::memcpy(dib, file.data() + 14, dibSize);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    HDC dc = korCreateDC(cr, POINT{0, 0}, SIZE{8, 8});
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
    // The pixels follow the header and the table at offset 104, which leaves exactly the 16 bytes
    // of a 4 x 4 image.
    const unsigned char* pixels = dib + 40 + 16 * 4;
    // The answer is the previous mode, here the default of a new device context.
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 0, 4, pixels, info, DIB_RGB_COLORS), 4);
    // The result counts source rows, so it is 4 although 8 rows are painted.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 4, 4, pixels, info, DIB_RGB_COLORS, SRCCOPY), 4);
    // A header that claims more colours than the block holds is refused.
    reinterpret_cast<BITMAPINFOHEADER*>(dib)->biClrUsed = 255;
    // The claimed table alone needs 255 * 4 = 1020 bytes in a block of 120. Refusal shows as 0
    // rows.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 0, 4, pixels, info, DIB_RGB_COLORS), 0);
    // Restored so that the next refusal can only come from the pixel pointer.
    reinterpret_cast<BITMAPINFOHEADER*>(dib)->biClrUsed = 16;
    // Pixels that start too near the end of the block are refused too.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 0, 4, dib + dibSize - 8, info, DIB_RGB_COLORS), 0);
    korDeleteDC(dc);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    GlobalFree(mem);
}

TEST(WinGdi, PalettesAndEdges) {
    // LOGPALETTE already contains one entry, so a palette of three needs room for two more.
    std::vector<unsigned char> buffer(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[2] = PALETTEENTRY{1, 2, 3, 0};
    HPALETTE pal = CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[3];
    EXPECT_EQ(GetPaletteEntries(pal, 0, 3, e), 3u);
    EXPECT_EQ(e[2].peBlue, 3);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    HDC dc = korCreateDC(cr, POINT{0, 0}, SIZE{10, 10});
    // SelectPalette returns the palette it replaces: none at first, then pal. The second call also
    // takes pal out of the device context before it is deleted.
    EXPECT_EQ(SelectPalette(dc, pal, TRUE), nullptr);
    EXPECT_EQ(SelectPalette(dc, nullptr, TRUE), pal);
    RECT r{0, 0, 10, 10};
    HBRUSH brush = CreateSolidBrush(RGB(0x14, 0x14, 0x50));
    FillRect(dc, &r, brush);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(surface);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    // Cairo gives the stride in bytes; the pixels are indexed as 32-bit units.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    // RGB() keeps red in the low byte, the surface keeps blue there, so this value also checks
    // that the channels are swapped on the way.
    EXPECT_EQ(px[5 * stride + 5], 0xFF141450u);  // the fill
    EXPECT_EQ(px[9 * stride + 5], 0xFF696969u);  // the dark outer bottom edge
    EXPECT_EQ(px[1 * stride + 5], 0xFFFFFFFFu);  // the light inner top edge
    DeleteObject(brush);
    DeleteObject(pal);
    korDeleteDC(dc);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(WinClass, RegistryPerInstance) {
    // Only the address matters: it serves as an instance handle that no other object can share.
    static int anchor;
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(&anchor);
    WNDCLASSW wc{};
    EXPECT_FALSE(GetClassInfoW(inst, L"MFCGridCtrl", &wc));
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class may name a system colour instead of a brush, raised by one so that colour 0 does not
    // look like a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_3DFACE + 1));
    wc.lpszClassName = L"MFCGridCtrl";
    EXPECT_NE(RegisterClassW(&wc), 0);
    EXPECT_EQ(RegisterClassW(&wc), 0);  // known already for the instance
    WNDCLASSW found{};
    // Class names are found regardless of case.
    ASSERT_TRUE(GetClassInfoW(inst, L"mfcgridctrl", &found));
    EXPECT_EQ(found.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(found.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_NE(found.hCursor, nullptr);
    EXPECT_FALSE(GetClassInfoW(nullptr, L"MFCGridCtrl", &found));
    EXPECT_TRUE(GetClassInfoW(inst, L"Button", &found));  // the system's classes serve every instance
    EXPECT_TRUE(UnregisterClassW(L"MFCGridCtrl", inst));

    // A global class of one instance serves every instance, after their own.
    static int library, other;
    WNDCLASSW global{};
    global.style = CS_GLOBALCLASS;
    global.lpfnWndProc = DefWindowProcW;
    global.hInstance = reinterpret_cast<HINSTANCE>(&library);
    global.lpszClassName = L"KorShared";
    ASSERT_NE(RegisterClassW(&global), 0);
    EXPECT_TRUE(GetClassInfoW(reinterpret_cast<HINSTANCE>(&other), L"KorShared", &found));
    // The copy differs from the global class in having a cursor, while the global one has none. A
    // non-null cursor in the lookup below therefore proves that the instance's own class was
    // preferred.
    WNDCLASSW own = global;
    own.style = 0;
    own.hInstance = reinterpret_cast<HINSTANCE>(&other);
    own.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(RegisterClassW(&own), 0);
    ASSERT_TRUE(GetClassInfoW(reinterpret_cast<HINSTANCE>(&other), L"KorShared", &found));
    EXPECT_NE(found.hCursor, nullptr);
    EXPECT_TRUE(UnregisterClassW(L"KorShared", reinterpret_cast<HINSTANCE>(&other)));
    EXPECT_TRUE(UnregisterClassW(L"KorShared", reinterpret_cast<HINSTANCE>(&library)));
    // Both registrations are gone by now; had either survived, this instance would still find the
    // name.
    EXPECT_FALSE(GetClassInfoW(reinterpret_cast<HINSTANCE>(&other), L"KorShared", &found));
}

TEST(WinWindow, TextStateAndIcons) {
    HWND frame = CreateWindowExW(0, L"Static", L"old", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(SetWindowTextW(frame, L"澜图维室内覆盖设计系统 V6.0"));
    EXPECT_EQ(korGetWindowText(frame), L"澜图维室内覆盖设计系统 V6.0");
    // EnableWindow tells whether the window was disabled before the call: false here, true when it
    // is enabled again below.
    EXPECT_FALSE(EnableWindow(frame, FALSE));
    EXPECT_FALSE(IsWindowEnabled(frame));
    EXPECT_TRUE(EnableWindow(frame, TRUE));
    // The answer is the earlier visibility, and the window was created without WS_VISIBLE.
    EXPECT_FALSE(ShowWindow(frame, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(frame));
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    // Setting an icon returns the one it replaces, here none. Small and big icons have separate
    // slots, so the big one stays empty.
    EXPECT_EQ(SendMessageW(frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageW(frame, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessageW(frame, WM_GETICON, ICON_BIG, 0), 0);
    SetFocus(frame);
    EXPECT_EQ(GetFocus(), frame);
    SetActiveWindow(frame);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_TRUE(RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW));
    EXPECT_EQ(korRedrawCount(frame), 1);
    EXPECT_TRUE(DestroyWindow(frame));
    EXPECT_FALSE(IsWindow(frame));
    // Destroying the window must also drop the focus it held, or GetFocus would hand out a dead
    // handle.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(SetWindowTextW(frame, L"gone"));
}

// A module's icons load once per resource and stay its own: the same handle
// for every load, by number or by name in any case, until the module
// withdraws its resources; then they are gone with them.
TEST(WinResources, IconsAreSharedWhileTheModuleHoldsItsResources) {
    const std::vector<unsigned char> file = bmp8(8, 8, 16);
    // Icon data starts at the info header, so the 14 bytes of the file header are left out.
    const std::vector<unsigned char> dib(file.begin() + 14, file.end());
    // An entry is known by its number or, with number 0, by its name. The last one offers only 10
    // bytes, less than an info header, to provoke the invalid data error below.
    const KorImageResource icons[] = {{101, nullptr, dib.data(), dib.size()},
                                      {0, L"Cross", dib.data(), dib.size()},
                                      {102, nullptr, dib.data(), 10}};
    const KorModuleResources resources = {nullptr, 0, nullptr, 0, icons, 3};
    static char module;
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(&module);
    korRegisterModuleResources(instance, &resources);

    const HICON byNumber = LoadIconW(instance, MAKEINTRESOURCEW(101));
    const HICON byName = LoadIconW(instance, L"CROSS");
    ASSERT_NE(byNumber, nullptr);
    ASSERT_NE(byName, nullptr);
    // Both entries share the same bytes, yet each resource has a handle of its own.
    EXPECT_NE(byNumber, byName);
    EXPECT_EQ(LoadIconW(instance, MAKEINTRESOURCEW(101)), byNumber);
    EXPECT_EQ(LoadIconW(instance, L"cross"), byName);
    struct Refused {
        HINSTANCE instance;
        LPCWSTR name;
        DWORD error;
    };
    // A name or number that is not there and an instance that registered nothing give one error,
    // damaged data another. &module + 1 is just an address that differs from the registered
    // instance.
    const Refused refused[] = {
        {instance, MAKEINTRESOURCEW(103), 1814},
        {instance, L"Square", 1814},
        {instance, MAKEINTRESOURCEW(102), ERROR_INVALID_DATA},
        {reinterpret_cast<HINSTANCE>(&module + 1), MAKEINTRESOURCEW(101), 1814},
    };
    for (const Refused& r : refused) {
        // Cleared so that the code checked below comes from this load and not from the one before.
        SetLastError(0);
        EXPECT_EQ(LoadIconW(r.instance, r.name), nullptr);
        EXPECT_EQ(GetLastError(), r.error);
    }

    korUnregisterModuleResources(instance);
    EXPECT_EQ(LoadIconW(instance, MAKEINTRESOURCEW(101)), nullptr);
    korRegisterModuleResources(instance, &resources);
    EXPECT_NE(LoadIconW(instance, MAKEINTRESOURCEW(101)), nullptr);
    // Withdrawn before the test returns, because the resource table points to local arrays.
    korUnregisterModuleResources(instance);
}

TEST(WinHelp, OpensTheViewerWithThePathAsOneArgument) {
    const fs::path dir = tempDir("help");
    const fs::path log = dir / "args.txt";
    {
        // The inner block closes the script before it is run; a file still open for writing may be
        // refused for execution.
        std::ofstream script(dir / "xchm");
        // Each argument is printed in brackets on its own line, so a path split in two would show
        // as two lines. The script uses only shell builtins, since PATH will hold nothing but this
        // directory.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log.string() << "'\n";
    }
    fs::permissions(dir / "xchm", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied at once, because setenv may invalidate the pointer from getenv.
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", dir.c_str(), 1);
    // The space, the semicolon and $(...) would each change the command if a shell parsed the
    // path; they have to arrive literally.
    const std::wstring file = korFromUtf8(dir.string()) + L"\\a b;$(touch pwned)\\澜图维室内覆盖设计软件使用问答.chm";
    HWND help = HtmlHelpW(nullptr, file.c_str(), HH_DISPLAY_TOPIC, 0);
    EXPECT_NE(help, nullptr);
    std::string got;
    // The viewer runs on its own, so the log is polled for up to 200 * 10 ms = 2 seconds.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log);
        // With a zero character as the delimiter, getline reads the whole log, line ends included.
        std::getline(in, got, '\0');
    }
    EXPECT_EQ(got, "[" + korPlatformPath(file) + "]\n");
    EXPECT_FALSE(fs::exists("pwned"));
    // With no viewer installed the call does nothing and answers null.
    ::setenv("PATH", (dir / "none").c_str(), 1);
    EXPECT_EQ(HtmlHelpW(nullptr, file.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    ::setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
}

TEST(WinMessageBox, AnsweredByTheInputOrByItsDefaultButton) {
    // Plays back prepared answer lines in order. Once nextLine returns false, the message box
    // falls back to its default button. Refused lines are only counted.
    struct Input : KorDialogInput {
        std::vector<std::wstring> lines;
        int refused = 0;
        bool nextLine(std::wstring& line) override {
            if (lines.empty()) return false;
            line = lines.front();
            lines.erase(lines.begin());
            return true;
        }
        void refuse(const std::wstring&, const std::wstring&) override { ++refused; }
    };
    // Static, so that the lambda can reach it without a capture.
    static std::wstring printed;
    korSetDialogOutput([](const std::wstring& text) { printed += text; });
    // Comment lines are skipped without counting as refused, and commands match in any case. An
    // unsuitable line such as "@set 1 x" is refused once and the next one is read. An answer maps
    // to a button that the box has: "@ok" means Yes and "@CANCEL" means No under MB_YESNO, and
    // "*CANCEL*" means OK when that is the only button.
    struct Case {
        UINT type;
        std::vector<std::wstring> lines;
        int answer;
        int refused;
    } cases[] = {
        {MB_OK, {}, IDOK, 0},
        {MB_OKCANCEL, {}, IDOK, 0},
        {MB_OKCANCEL | MB_DEFBUTTON2, {}, IDCANCEL, 0},
        {MB_OKCANCEL, {L"; a comment", L"@cancel"}, IDCANCEL, 0},
        {MB_YESNO | MB_ICONQUESTION, {L"@ok"}, IDYES, 0},
        {MB_YESNO, {L"@set 1 x", L"@CANCEL"}, IDNO, 1},
        {MB_YESNOCANCEL, {L"*CANCEL*"}, IDCANCEL, 0},
        {MB_OK, {L"*CANCEL*"}, IDOK, 0},
    };
    for (const Case& c : cases) {
        Input input;
        input.lines = c.lines;
        korSetDialogInput(&input);
        printed.clear();
        EXPECT_EQ(MessageBoxW(nullptr, L"线长为零。\n", L"提示", c.type), c.answer) << c.type;
        EXPECT_EQ(input.refused, c.refused) << c.type;
        // The output starts on a new line with the caption in brackets, and the line end closing
        // the message is dropped.
        EXPECT_EQ(printed, L"\n[提示] 线长为零。") << c.type;
    }
    // The last Input went out of scope with the loop, so its pointer must be withdrawn before
    // another box asks for a line.
    korSetDialogInput(nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, L"x", nullptr, MB_OKCANCEL), IDOK);  // no input at all
    korSetDialogOutput(nullptr);
}
