// GDI on cairo: device contexts that draw into a cairo context, the bitmap
// transfer calls, palettes, brushes, edges and fills. The display is true
// colour, so a selected palette changes no colour; it is kept for the caller.
#include "host/win/internal.h"

#include <algorithm>
#include <cairo.h>

namespace {

// Keeps device contexts as records of selected objects and modes over a cairo context, and draws
// fills, edges and bitmaps through them. Solid areas go through fillPixels; the two DIB calls
// decode their source into a KorImage and pass it to korDrawImage, which clips, scales and paints
// it. Drawing adds the DC's origin to the caller's coordinates, and a DC without a cairo context
// accepts state but draws nothing. Selecting an object stores its pointer alone, so the object
// must outlive its use by the DC.
void setColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Fills the pixel rectangle [x, x+w) x [y, y+h) of the DC's client area.
void fillPixels(HDC dc, int x, int y, int w, int h, COLORREF c) {
    if (!dc || !dc->cr || w <= 0 || h <= 0) return;
    // The save and restore keep the fill colour from leaking into later drawing on the same cairo
    // context.
    cairo_save(dc->cr);
    setColor(dc->cr, c);
    cairo_rectangle(dc->cr, dc->origin.x + x, dc->origin.y + y, w, h);
    cairo_fill(dc->cr);
    cairo_restore(dc->cr);
}

}  // namespace

// The cairo context is borrowed: neither this nor korDeleteDC destroys it, so it must outlive the
// DC.
HDC korCreateDC(cairo_t* cr, POINT origin, SIZE clientSize) {
    auto* dc = new HDC__;
    dc->cr = cr;
    dc->origin = origin;
    dc->size = clientSize;
    return dc;
}

void korDeleteDC(HDC dc) {
    if (!dc) return;
    // KorAttached has no destructor, so without this reset the wrapper object would leak.
    dc->temporary.reset();
    delete dc;
}

cairo_t* korDCCairo(HDC dc) { return dc ? dc->cr : nullptr; }

HDC GetDC(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    // While a window is being painted its paint DC is handed out, so that drawing lands in the
    // picture. At other times the caller gets a DC that draws nowhere, marked for ReleaseDC to
    // delete.
    if (w && w->paintDC) return w->paintDC;
    HDC dc = korCreateDC(nullptr, POINT{0, 0}, SIZE{0, 0});
    dc->released = true;
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    // A paint DC is not marked released and survives this call, since the code that set it still
    // uses it and deletes it later.
    if (dc && dc->released) korDeleteDC(dc);
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    HDC dc = GetDC(hwnd);
    if (ps) {
        ps->hdc = dc;
        ps->fErase = FALSE;
        // The whole client area is reported as needing paint; no smaller update region is tracked.
        GetClientRect(hwnd, &ps->rcPaint);
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps) ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

void korSetPaintDC(HWND hwnd, HDC dc) {
    if (HWND__* w = korWindow(hwnd)) w->paintDC = dc;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0) return nullptr;
    auto* p = new HPALETTE__;
    // The entries are copied, so the caller may free its LOGPALETTE afterwards. palNumEntries must
    // match the entries that really follow the header.
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return p;
}

// Returns the previous palette, or null if there was none. Unlike SelectObject it accepts null,
// which clears the selection.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    if (!dc) return nullptr;
    HPALETTE old = dc->palette;
    dc->palette = palette;
    return old;
}

UINT RealizePalette(HDC dc) { return dc && dc->palette ? static_cast<UINT>(dc->palette->entries.size()) : 0; }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!palette) return 0;
    const size_t n = palette->entries.size();
    // A null buffer asks for the total number of entries.
    if (!entries) return static_cast<UINT>(n);
    UINT copied = 0;
    // Stops at the palette's end: with 16 entries, start 10 and count 20, it copies 6 and returns
    // 6. A start past the end copies none.
    for (size_t i = start; i < n && copied < count; ++i) entries[copied++] = palette->entries[i];
    return copied;
}

DWORD GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_3DFACE: return RGB(240, 240, 240);
    default: return RGB(0, 0, 0);
    }
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new HBRUSH__;
    b->color = color;
    return b;
}

// The two brushes are static objects shared by callers. Their stock flag makes DeleteObject leave
// them alone, as deleting static storage would corrupt the heap. An index other than COLOR_WINDOW
// gets the face brush.
HBRUSH GetSysColorBrush(int index) {
    static HBRUSH__ face = [] { HBRUSH__ b; b.color = GetSysColor(COLOR_3DFACE); b.stock = true; return b; }();
    static HBRUSH__ window = [] { HBRUSH__ b; b.color = GetSysColor(COLOR_WINDOW); b.stock = true; return b; }();
    return index == COLOR_WINDOW ? &window : &face;
}

// Returns the object that was selected before, so the caller can put it back. Null comes back both
// on failure and when nothing had been selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!dc || !object) return nullptr;
    switch (object->kind) {
    case KorGdiObject::Brush: {
        HGDIOBJ old = dc->brush;
        dc->brush = static_cast<HBRUSH>(object);
        return old;
    }
    case KorGdiObject::Bitmap: {
        HGDIOBJ old = dc->bitmap;
        dc->bitmap = static_cast<HBITMAP>(object);
        return old;
    }
    case KorGdiObject::Palette: return nullptr;  // palettes go through SelectPalette
    }
    return nullptr;
}

// This and the two functions below are checked downcasts: kind must agree with the real type,
// because static_cast does not test it.
HPALETTE korAsPalette(HGDIOBJ object) {
    return object && object->kind == KorGdiObject::Palette ? static_cast<HPALETTE>(object) : nullptr;
}
HBRUSH korAsBrush(HGDIOBJ object) {
    return object && object->kind == KorGdiObject::Brush ? static_cast<HBRUSH>(object) : nullptr;
}
HBITMAP korAsBitmap(HGDIOBJ object) {
    return object && object->kind == KorGdiObject::Bitmap ? static_cast<HBITMAP>(object) : nullptr;
}

// No DC is told of the deletion, so an object should be deselected before it is deleted.
BOOL DeleteObject(HGDIOBJ object) {
    if (!object) return FALSE;
    if (object->kind == KorGdiObject::Brush && static_cast<HBRUSH>(object)->stock) return TRUE;
    delete object;
    return TRUE;
}

HBITMAP korCreateBitmap(const KorImage& image) {
    auto* b = new HBITMAP__;
    b->image = image;
    return b;
}

// The pointer leads into the bitmap itself and is valid until the bitmap is deleted.
const KorImage* korBitmapImage(HBITMAP bitmap) { return bitmap ? &bitmap->image : nullptr; }
const KorImage* korIconImage(HICON icon) { return icon ? &icon->image : nullptr; }

HICON korCreateIcon(const KorImage& image) {
    auto* i = new HICON__;
    i->image = image;
    return i;
}

BOOL DestroyIcon(HICON icon) {
    if (!icon) return FALSE;
    // A shared icon is reported as destroyed but kept, since other users may hold the same handle.
    if (!icon->shared) delete icon;
    return TRUE;
}

// Answers for bitmaps alone. A null buffer asks for the size needed, and a buffer smaller than
// BITMAP gets 0 and is left untouched.
int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    if (!object || object->kind != KorGdiObject::Bitmap) return 0;
    if (!buffer) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    const KorImage& img = static_cast<HBITMAP>(object)->image;
    BITMAP bm{};
    bm.bmWidth = img.width;
    bm.bmHeight = img.height;
    // Pixels take four bytes, so a picture 10 wide reports 40 bytes a row.
    bm.bmWidthBytes = img.width * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    *static_cast<BITMAP*>(buffer) = bm;
    return sizeof(BITMAP);
}

// Valid modes are nonzero, so a result of 0 means failure and leaves the mode as it was.
// StretchDIBits smooths in HALFTONE mode and in no other.
int SetStretchBltMode(HDC dc, int mode) {
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    const int old = dc->stretchMode;
    dc->stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC dc) { return dc ? dc->stretchMode : 0; }

int SetBkMode(HDC dc, int mode) {
    if (!dc) return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return 0;
    const COLORREF old = dc->textColor;
    dc->textColor = color;
    return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return 0;
    const COLORREF old = dc->bkColor;
    dc->bkColor = color;
    return old;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!dc || !rect || !brush) return 0;
    // Right and bottom are exclusive: the rectangle (2, 3, 10, 5) fills 8 by 2 pixels.
    fillPixels(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, brush->color);
    return 1;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    if (!dc || !rect) return FALSE;
    const COLORREF light = RGB(255, 255, 255), face = RGB(227, 227, 227), shadow = RGB(160, 160, 160),
                   dark = RGB(105, 105, 105);
    // Draws a one-pixel frame inside the rectangle; r and b are the last pixels, not the limits.
    // For a rectangle from 0 to 10 and inset 1, l is 1 and r is 8. Bottom and right are drawn last
    // and so own the corners they share with the top and left lines.
    auto frame = [&](int inset, COLORREF topLeft, COLORREF bottomRight) {
        const int l = rect->left + inset, t = rect->top + inset, r = rect->right - 1 - inset,
                  b = rect->bottom - 1 - inset;
        if (r < l || b < t) return;
        if (flags & BF_TOP) fillPixels(dc, l, t, r - l + 1, 1, topLeft);
        if (flags & BF_LEFT) fillPixels(dc, l, t, 1, b - t + 1, topLeft);
        if (flags & BF_BOTTOM) fillPixels(dc, l, b, r - l + 1, 1, bottomRight);
        if (flags & BF_RIGHT) fillPixels(dc, r, t, 1, b - t + 1, bottomRight);
    };
    // If raised and sunken bits are both set, raised wins, for the outer frame and the inner one
    // alike.
    if (edge & BDR_RAISEDOUTER) frame(0, face, dark);
    else if (edge & BDR_SUNKENOUTER) frame(0, shadow, light);
    if (edge & BDR_RAISEDINNER) frame(1, light, shadow);
    else if (edge & BDR_SUNKENINNER) frame(1, dark, face);
    return TRUE;
}

void korDrawImage(HDC dc, const KorImage& image, int srcX, int srcY, int srcW, int srcH, int dstX,
                  int dstY, int dstW, int dstH, bool smooth) {
    if (!dc || !dc->cr || image.width <= 0 || image.height <= 0) return;
    // Only the part of the source that lies inside the picture is drawn.
    const int x0 = std::clamp(srcX, 0, image.width), y0 = std::clamp(srcY, 0, image.height);
    const int x1 = std::clamp(srcX + srcW, 0, image.width), y1 = std::clamp(srcY + srcH, 0, image.height);
    // A negative source size ends here too, because x1 or y1 then does not exceed x0 or y0. A
    // negative destination size goes on and mirrors the picture.
    if (x1 <= x0 || y1 <= y0 || srcW == 0 || srcH == 0 || dstW == 0 || dstH == 0) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    // cairo wants a flush before its pixels are touched directly and mark_dirty afterwards, or it
    // may work from stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because cairo's stride may be wider than the picture. The pixels go over
    // unconverted, so they must already be premultiplied ARGB in cairo's layout.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width,
                    reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride));
    cairo_surface_mark_dirty(surface);

    cairo_t* cr = dc->cr;
    cairo_save(cr);
    // Cutting the source must not shift or stretch the rest. With a picture 10 wide, srcX -2, srcW
    // 6 and dstW 12, x0 is 0, x1 is 4 and sx is 2: the visible part starts 4 pixels right of dstX
    // and is 8 wide.
    const double sx = static_cast<double>(dstW) / srcW, sy = static_cast<double>(dstH) / srcH;
    const double left = dc->origin.x + dstX + (x0 - srcX) * sx, top = dc->origin.y + dstY + (y0 - srcY) * sy;
    cairo_rectangle(cr, left, top, (x1 - x0) * sx, (y1 - y0) * sy);
    // cairo_paint covers the whole clip, so without this the parts of the picture outside the
    // requested source would show as well.
    cairo_clip(cr);
    cairo_translate(cr, dc->origin.x + dstX, dc->origin.y + dstY);
    cairo_scale(cr, sx, sy);
    // This offset is in source pixels since the scale is already set; it puts source pixel (srcX,
    // srcY) on the destination corner.
    cairo_set_source_surface(cr, surface, -srcX, -srcY);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT colorUse) {
    if (!dc || colorUse != DIB_RGB_COLORS) return 0;
    KorImage image;
    if (!korDecodeDibParts(info, bits, &image, nullptr)) return 0;
    // Source rows count from the bottom of the bitmap; the picture's rows from its top.
    const int top = image.height - ySrc - static_cast<int>(height);
    // In a picture 100 high, ySrc 10 and height 30 give top 60, so rows 60 to 89 are drawn, at
    // their own size and unsmoothed.
    korDrawImage(dc, image, xSrc, top, static_cast<int>(width), static_cast<int>(height), xDest, yDest,
                 static_cast<int>(width), static_cast<int>(height), false);
    // The comparison keeps the unsigned subtraction from wrapping. With 100 rows, startScan 90 and
    // scanLines 20, the result is 10.
    const UINT available = startScan < static_cast<UINT>(image.height) ? image.height - startScan : 0;
    return static_cast<int>(std::min(scanLines, available));
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT colorUse,
                  DWORD rop) {
    if (!dc || colorUse != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
    KorImage image;
    if (!korDecodeDibParts(info, bits, &image, nullptr)) return 0;
    const int top = image.height - ySrc - srcHeight;
    korDrawImage(dc, image, xSrc, top, srcWidth, srcHeight, xDest, yDest, destWidth, destHeight,
                 dc->stretchMode == HALFTONE);
    // The result is the height of the whole bitmap, whatever part of it was drawn.
    return image.height;
}
