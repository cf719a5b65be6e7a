// GDI of the Windows stand-in: the bitmap file structures, packed as on disk
// (little-endian, no padding), and the drawing calls that a picture chooser
// needs, drawn into cairo surfaces. Included by host/win/windows.h.
#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
struct BITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    RGBTRIPLE bmciColors[1];
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(RGBTRIPLE) == 3);

typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFO* LPBITMAPINFO;
#define BI_RGB 0L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

// A decoded picture: width x height pixels, top row first, 0xAARRGGBB.
struct KorImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
// Reads a packed device-independent bitmap of `size` bytes (info or core
// header, colour table, pixels). Refuses, without reading past `size`, a
// header that is short or unknown, sizes that disagree with the length, a
// colour table larger than the data, compressed or unsupported formats;
// `why` then says what was wrong.
bool korDecodeDib(const void* dib, size_t size, KorImage* image, std::wstring* why);
// The same for a whole .bmp file in memory (14-byte file header first).
bool korDecodeBmp(const void* data, size_t size, KorImage* image, std::wstring* why);
bool korReadBmpFile(const std::wstring& path, KorImage* image, std::wstring* why);

// ---------------------------------------------------------------- GDI objects
// The objects behind the GDI handles; a handle of any kind is an HGDIOBJ.
struct KorGdiObject {
    enum Kind { Bitmap, Brush, Palette } kind;
    explicit KorGdiObject(Kind k) : kind(k) {}
    virtual ~KorGdiObject() = default;
};
struct HBITMAP__ : KorGdiObject {
    HBITMAP__() : KorGdiObject(Bitmap) {}
    KorImage image;
};
struct HBRUSH__ : KorGdiObject {
    HBRUSH__() : KorGdiObject(Brush) {}
    COLORREF color = 0;
    bool stock = false;
};
struct HPALETTE__ : KorGdiObject {
    HPALETTE__() : KorGdiObject(Palette) {}
    std::vector<PALETTEENTRY> entries;
};
#define SRCCOPY 0x00CC0020
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define TRANSPARENT 1
#define OPAQUE 2

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)

// A device context on a cairo context; `origin` is where the window's client
// area starts on the surface. The context is owned by the caller.
HDC korCreateDC(cairo_t* cr, POINT origin, SIZE clientSize);
void korDeleteDC(HDC dc);
cairo_t* korDCCairo(HDC dc);
// A device context that draws nowhere (a window painted off screen).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// While a window is pictured, BeginPaint and GetDC of that window answer dc.
void korSetPaintDC(HWND hwnd, HDC dc);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
DWORD GetSysColor(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The object as its kind, or null when it is of another kind.
HPALETTE korAsPalette(HGDIOBJ object);
HBRUSH korAsBrush(HGDIOBJ object);
HBITMAP korAsBitmap(HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HBITMAP korCreateBitmap(const KorImage& image);
const KorImage* korBitmapImage(HBITMAP bitmap);
const KorImage* korIconImage(HICON icon);
HICON korCreateIcon(const KorImage& image);
int GetObjectW(HGDIOBJ object, int size, void* buffer);
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_NOPREFIX 0x0800
#define DT_END_ELLIPSIS 0x8000
// Text in the dialog font (a CJK font) and the DC's text colour, laid out in
// the rectangle: aligned by DT_LEFT/CENTER/RIGHT, centred vertically with
// DT_VCENTER|DT_SINGLELINE, wrapped with DT_WORDBREAK, else cut with an
// ellipsis; "&" marks a mnemonic unless DT_NOPREFIX. A length of -1 takes
// the text to its zero. Returns the height of the laid-out text in pixels
// (0 on a context that draws nowhere).
int DrawTextW(HDC dc, LPCWSTR text, int length, RECT* rect, UINT format);
// Draws the bitmap's pixels; returns the number of scan lines drawn, 0 when
// the bitmap is refused (see korDecodeDib: the header and pixels are
// bounded by the global block that holds them, when one does).
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT colorUse);
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                  UINT colorUse, DWORD rop);
