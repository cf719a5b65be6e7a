// Pictures of dialogs: the frame with its caption and every visible control
// at its place, drawn with cairo and pango in the look of a plain Windows
// dialog. Owner-drawn buttons and custom controls draw themselves through
// WM_DRAWITEM and WM_PAINT on a device context of the picture.
#include "host/win/internal.h"

#include <cairo.h>
#include <cmath>
#include <cwctype>
#include <pango/pangocairo.h>

namespace {

// Paints a dialog from its window records onto a cairo image surface and writes that as a PNG.
// korPictureDialog draws the frame and caption, lets the dialog paint itself, then descends
// through paintChildren, paintWindow and paintControl, parents first so that children lie on top.
// Coordinates passed down are already those of the surface. Windows that draw themselves get a
// short-lived DC whose origin is their own corner. A message handler may destroy windows, so
// handles are tested with korWindow before they are used again.
constexpr COLORREF kFace = RGB(240, 240, 240);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kGrayText = RGB(160, 160, 160);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBorder = RGB(122, 122, 122);
constexpr COLORREF kAccent = RGB(0, 120, 215);
constexpr int kCaption = 24;
constexpr int kFrame = 3;
// Other sizes derive from this: a list row is 16 pixels, a tab 20 and a closed combo box 21, so
// changing it moves them too.
constexpr int kFontPixels = 12;  // 9 points at 96 dots per inch

// Every dialog font here is a Chinese one ("宋体" and its kin); the CJK font
// installed with the host stands in for all of them. Its monospaced face has
// the half-width Latin letters of "宋体", so texts fit the widths the
// templates were laid out for.
const char* kFontFamily = "Noto Sans Mono CJK SC";

// cairo takes colour parts from 0 to 1, so 255 becomes 1.0. The colour stays set until something
// replaces it.
void setColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void fill(cairo_t* cr, double x, double y, double w, double h, COLORREF c) {
    setColor(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// The half pixel puts the line on pixel centres, where a width of 1 covers whole pixels instead of
// blurring over two. With x 0 and w 10 the path runs from 0.5 to 9.5 and colours pixels 0 and 9,
// so the frame stays inside its box.
void frame(cairo_t* cr, double x, double y, double w, double h, COLORREF c) {
    setColor(cr, c);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}

// "&OK" shows as "OK"; "&&" is one ampersand.
std::wstring withoutMnemonic(const std::wstring& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Skips the ampersand and copies whatever follows unexamined, which is how the second of a
        // pair survives: "R&&D" gives "R&D". An ampersand at the very end is dropped.
        if (s[i] == L'&' && i + 1 < s.size()) ++i;
        else if (s[i] == L'&') continue;
        out += s[i];
    }
    return out;
}

// The caller owns the returned layout and must release it with g_object_unref. A width of 0 or
// less leaves the line length unlimited.
PangoLayout* makeLayout(cairo_t* cr, const std::wstring& text, int width, bool wrap) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFontFamily);
    // An absolute size is in pixels, so the result does not depend on a resolution setting as a
    // size in points would.
    pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // The layout keeps its own copy of the description, so it can be freed here.
    pango_font_description_free(font);
    const std::string utf8 = korToUtf8(text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // Without wrapping, text that is too long is cut to one line a paragraph and ends in an
        // ellipsis.
        if (!wrap) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    return layout;
}

// Measures on one unlimited line, so neither wrapping nor an ellipsis shortens the result.
int textWidth(cairo_t* cr, const std::wstring& text) {
    PangoLayout* layout = makeLayout(cr, text, -1, false);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return w;
}

// Returns the height of the laid-out text.
int text(cairo_t* cr, const std::wstring& s, double x, double y, double w, double h, int align, bool vcenter,
         COLORREF color, bool wrap) {
    // A width of 0 or less must stop here, since makeLayout would take it as no limit at all.
    if (s.empty() || w <= 0) return 0;
    cairo_save(cr);
    PangoLayout* layout = makeLayout(cr, s, static_cast<int>(w), wrap);
    pango_layout_set_alignment(layout, align == 1 ? PANGO_ALIGN_CENTER : align == 2 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    // The CJK font's line is taller than the Windows font the templates were
    // laid out for: a single line in a box shorter than that line is centred
    // on the box and may use the line's leading above and below it.
    double top = y, clipTop = y, clipHeight = h;
    // Text taller than its box starts above y here, but the clip stays on the box and trims it at
    // both ends.
    if (vcenter) {
        top = y + (h - th) / 2.0;
    } else if (th > h && pango_layout_get_line_count(layout) == 1) {
        top = y + (h - th) / 2.0;
        clipTop = top;
        clipHeight = th;
    }
    cairo_rectangle(cr, x, clipTop, w, clipHeight);
    cairo_clip(cr);
    setColor(cr, color);
    // Rounded down to a whole pixel row, as centring can give a half.
    cairo_move_to(cr, x, std::floor(top));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
    return th;
}

// Wraps the cairo context in a temporary DC so that korDrawImage can do the work. The origin is
// zero because x and y are surface coordinates already; fractions are cut off.
void image(cairo_t* cr, const KorImage& img, double x, double y) {
    HDC dc = korCreateDC(cr, POINT{0, 0}, SIZE{0, 0});
    korDrawImage(dc, img, 0, 0, img.width, img.height, static_cast<int>(x), static_cast<int>(y), img.width,
                 img.height, false);
    korDeleteDC(dc);
}

// Compares without regard to case, as Windows does with class names. The equal lengths checked
// first keep name[i] within its string.
bool isClass(const HWND__* w, const wchar_t* name) {
    if (w->className.size() != std::wcslen(name)) return false;
    for (size_t i = 0; i < w->className.size(); ++i)
        if (std::towlower(w->className[i]) != std::towlower(name[i])) return false;
    return true;
}

// Declared ahead because paintChildren and paintWindow call each other down the window tree.
void paintWindow(cairo_t* cr, HWND w, double ox, double oy);

void paintChildren(cairo_t* cr, HWND parent, double ox, double oy) {
    // Walks a copy, because painting a child sends messages whose handlers may change the list. A
    // handle in the copy may have gone stale meanwhile, hence the korWindow test before its style
    // is read.
    for (HWND c : std::vector<HWND>(parent->children))
        if (korWindow(c) && (c->style & WS_VISIBLE)) paintWindow(cr, c, ox + c->rect.left, oy + c->rect.top);
}

// Lets the window's own procedure paint over what was drawn (WM_PAINT).
void sendPaint(cairo_t* cr, HWND w, double x, double y, double width, double height) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    HDC dc = korCreateDC(cr, POINT{static_cast<LONG>(x), static_cast<LONG>(y)},
                         SIZE{static_cast<LONG>(width), static_cast<LONG>(height)});
    // From here GetDC and BeginPaint on this window return this DC, which brings the handler's
    // drawing into the picture.
    w->paintDC = dc;
    SendMessageW(w, WM_PAINT, 0, 0);
    // The handler may have destroyed the window. The pointer has to be cleared on a surviving one,
    // or a later GetDC would return the DC deleted below.
    if (korWindow(w)) w->paintDC = nullptr;
    korDeleteDC(dc);
    cairo_restore(cr);
}

void paintButton(cairo_t* cr, HWND w, double x, double y, double width, double height) {
    const bool enabled = !(w->style & WS_DISABLED);
    const COLORREF ink = enabled ? kText : kGrayText;
    const std::wstring label = withoutMnemonic(w->text);
    switch (w->style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        // The box is 13 pixels square and centred on the control: with height 20 it starts 3
        // pixels down, 3.5 being rounded down to keep its edges sharp.
        const double bx = x, by = y + std::floor((height - 13) / 2);
        fill(cr, bx, by, 13, 13, enabled ? kWhite : kFace);
        frame(cr, bx, by, 13, 13, enabled ? RGB(51, 51, 51) : kGrayText);
        if (w->check == BST_CHECKED) {
            setColor(cr, ink);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, bx + 3, by + 6.5);
            cairo_line_to(cr, bx + 5.5, by + 9.5);
            cairo_line_to(cr, bx + 10, by + 3.5);
            cairo_stroke(cr);
        } else if (w->check == BST_INDETERMINATE) {
            fill(cr, bx + 3, by + 3, 7, 7, ink);
        }
        // The label starts 17 pixels in: 13 for the box and 4 of gap. Radio buttons use the same
        // offset, so labels of both kinds line up.
        text(cr, label, x + 17, y, width - 17, height, 0, true, ink, false);
        return;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        // A radius of 6 plus half the one-pixel outline reaches 6.5 from the centre, so the circle
        // spans the same 13 pixels as a check box.
        const double cx = x + 6.5, cy = y + std::floor(height / 2) + 0.5;
        cairo_arc(cr, cx, cy, 6, 0, 2 * M_PI);
        setColor(cr, enabled ? kWhite : kFace);
        // Keeps the path, so that the outline can be stroked along the same circle.
        cairo_fill_preserve(cr);
        setColor(cr, enabled ? RGB(51, 51, 51) : kGrayText);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (w->check) {
            cairo_arc(cr, cx, cy, 3, 0, 2 * M_PI);
            setColor(cr, ink);
            cairo_fill(cr);
        }
        text(cr, label, x + 17, y, width - 17, height, 0, true, ink, false);
        return;
    }
    case BS_GROUPBOX: {
        // The frame starts half a text line down, so its top edge runs through the middle of the
        // label.
        const double top = y + kFontPixels / 2.0;
        frame(cr, x, top, width, height - kFontPixels / 2.0, RGB(220, 220, 220));
        if (!label.empty()) {
            // A long label is held to the width less 8 pixels a side, which leaves the frame's
            // corners visible.
            const double tw = std::min<double>(textWidth(cr, label), width - 16);
            // Painted over the frame line in the face colour to make the gap the label sits in; it
            // must therefore come after the frame and before the text.
            fill(cr, x + 6, y, tw + 4, kFontPixels + 4, kFace);
            text(cr, label, x + 8, y - 2, tw, kFontPixels + 6, 0, false, ink, false);
        }
        return;
    }
    case BS_OWNERDRAW: {
        cairo_save(cr);
        cairo_rectangle(cr, x, y, width, height);
        cairo_clip(cr);
        // With the origin on the button's corner, the handler can draw from (0, 0), as rcItem
        // tells it.
        HDC dc = korCreateDC(cr, POINT{static_cast<LONG>(x), static_cast<LONG>(y)},
                             SIZE{static_cast<LONG>(width), static_cast<LONG>(height)});
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(w->id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (enabled ? 0 : ODS_DISABLED) | (GetFocus() == w ? ODS_FOCUS : 0);
        dis.hwndItem = w;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        // The request goes to the parent and not to the button. The handler may destroy the
        // button, so w is not touched after this; the DC dies just below and must not be kept.
        SendMessageW(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
        korDeleteDC(dc);
        cairo_restore(cr);
        return;
    }
    default: {
        // The accent border, two pixels thick, marks a default button while it is enabled; a
        // disabled one gets the plain grey edge.
        const bool isDefault = (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        fill(cr, x, y, width, height, RGB(225, 225, 225));
        frame(cr, x, y, width, height, isDefault && enabled ? kAccent : RGB(173, 173, 173));
        if (isDefault && enabled) frame(cr, x + 1, y + 1, width - 2, height - 2, kAccent);
        // A bitmap takes the place of the label. One larger than the button gets a negative offset
        // and is cut by the clip set in paintWindow.
        if (w->bitmap) {
            const KorImage& img = w->bitmap->image;
            image(cr, img, x + std::floor((width - img.width) / 2), y + std::floor((height - img.height) / 2));
        } else {
            text(cr, label, x + 2, y, width - 4, height, 1, true, ink, false);
        }
        return;
    }
    }
}

void paintStatic(cairo_t* cr, HWND w, double x, double y, double width, double height) {
    const COLORREF ink = (w->style & WS_DISABLED) ? kGrayText : kText;
    switch (w->style & SS_TYPEMASK) {
    // Without a bitmap the control stays blank; its text is not shown in its place.
    case SS_BITMAP:
        if (w->bitmap) {
            const KorImage& img = w->bitmap->image;
            const bool center = w->style & SS_CENTERIMAGE;
            image(cr, img, center ? x + std::floor((width - img.width) / 2) : x,
                  center ? y + std::floor((height - img.height) / 2) : y);
        }
        return;
    case SS_ICON:
        if (w->icon) image(cr, w->icon->image, x, y);
        return;
    // A grey line with a white one beside it gives the engraved look. The vertical and framed
    // kinds below repeat it, shifted by one pixel.
    case SS_ETCHEDHORZ:
        fill(cr, x, y, width, 1, kGrayText);
        fill(cr, x, y + 1, width, 1, kWhite);
        return;
    case SS_ETCHEDVERT:
        fill(cr, x, y, 1, height, kGrayText);
        fill(cr, x + 1, y, 1, height, kWhite);
        return;
    case SS_ETCHEDFRAME:
        frame(cr, x, y, width, height, kGrayText);
        frame(cr, x + 1, y + 1, width - 2, height - 2, kWhite);
        return;
    case SS_BLACKFRAME: frame(cr, x, y, width, height, kText); return;
    default: {
        const DWORD t = w->style & SS_TYPEMASK;
        const int align = t == SS_CENTER ? 1 : t == SS_RIGHT ? 2 : 0;
        if (w->style & SS_SUNKEN) frame(cr, x, y, width, height, kGrayText);
        // Static text wraps unless the style is SS_LEFTNOWORDWRAP, which gets an ellipsis instead.
        // SS_CENTERIMAGE centres text vertically just as it centres a bitmap.
        text(cr, withoutMnemonic(w->text), x, y, width, height, align, (w->style & SS_CENTERIMAGE) != 0, ink,
             t != SS_LEFTNOWORDWRAP);
        return;
    }
    }
}

// Chooses the painter by window class; a class not known here is treated as a custom control at
// the end.
void paintControl(cairo_t* cr, HWND w, double x, double y, double width, double height) {
    const bool enabled = !(w->style & WS_DISABLED);
    const COLORREF ink = enabled ? kText : kGrayText;
    if (isClass(w, L"Button")) return paintButton(cr, w, x, y, width, height);
    if (isClass(w, L"Static")) return paintStatic(cr, w, x, y, width, height);
    if (isClass(w, L"Edit")) {
        const bool readOnly = w->style & ES_READONLY;
        fill(cr, x, y, width, height, enabled && !readOnly ? kWhite : kFace);
        frame(cr, x, y, width, height, kBorder);
        // The low two bits of an edit control's style hold its alignment; left is 0 and so is the
        // fallback below.
        const DWORD align = w->style & 3;
        const bool multi = w->style & ES_MULTILINE;
        // A single-line field is centred vertically and cut with an ellipsis, while a multi-line
        // one wraps from the top with a margin of 2 pixels above and below.
        text(cr, w->text, x + 3, y + (multi ? 2 : 0), width - 6, height - (multi ? 4 : 0),
             align == ES_CENTER ? 1 : align == ES_RIGHT ? 2 : 0, !multi, ink, multi);
        return;
    }
    if (isClass(w, L"ComboBox")) {
        // The template's height includes the dropped-down list; the closed
        // box is one line high.
        const double h = std::min(height, static_cast<double>(kFontPixels + 9));
        const bool list = (w->style & 3) == CBS_DROPDOWNLIST;
        fill(cr, x, y, width, h, enabled ? (list ? RGB(235, 235, 235) : kWhite) : kFace);
        frame(cr, x, y, width, h, kBorder);
        // curSel is -1 when nothing is selected, and it may lie beyond the items, so both ends are
        // checked. Without a valid selection a pure list shows nothing and an editable box shows
        // its own text.
        const std::wstring shown = w->curSel >= 0 && w->curSel < static_cast<int>(w->items.size())
                                       ? w->items[w->curSel]
                                       : (list ? std::wstring() : w->text);
        // Of the 22 pixels taken off, 4 are the left margin and 18 stay free for the arrow.
        text(cr, shown, x + 4, y, width - 22, h, 0, true, ink, false);
        setColor(cr, ink);
        const double ax = x + width - 10, ay = y + h / 2;
        cairo_move_to(cr, ax - 4, ay - 2);
        cairo_line_to(cr, ax, ay + 2);
        cairo_line_to(cr, ax + 4, ay - 2);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        return;
    }
    if (isClass(w, L"ListBox")) {
        fill(cr, x, y, width, height, enabled ? kWhite : kFace);
        frame(cr, x, y, width, height, kBorder);
        const double line = kFontPixels + 4;
        // Draws from the first item and stops before a row that would not fit whole: at height 50,
        // 48 pixels are usable and three rows of 16 appear.
        for (size_t i = 0; i < w->items.size() && (i + 1) * line <= height - 2; ++i) {
            const double ly = y + 1 + i * line;
            const bool selected = static_cast<int>(i) == w->curSel;
            if (selected) fill(cr, x + 1, ly, width - 2, line, kAccent);
            text(cr, w->items[i], x + 3, ly, width - 6, line, 0, true, selected ? kWhite : ink, false);
        }
        return;
    }
    if (isClass(w, L"SysTabControl32")) {
        const double tabH = kFontPixels + 8;
        fill(cr, x, y + tabH, width, height - tabH, kWhite);
        // The page's top border lies on the last row of the tab strip, where the selected tab can
        // interrupt it.
        frame(cr, x, y + tabH - 1, width, height - tabH + 1, RGB(217, 217, 217));
        double tx = x + 2;
        for (size_t i = 0; i < w->items.size(); ++i) {
            // The tab is as wide as its text plus 14, which centring splits into 7 pixels a side.
            const double tw = textWidth(cr, w->items[i]) + 14;
            const bool selected = static_cast<int>(i) == w->curSel;
            // The selected tab rises 2 pixels above its neighbours.
            const double top = selected ? y : y + 2;
            fill(cr, tx, top, tw, y + tabH - top + (selected ? 1 : 0), selected ? kWhite : RGB(240, 240, 240));
            frame(cr, tx, top, tw, y + tabH - top + (selected ? 1 : 0), RGB(217, 217, 217));
            // Wipes out the page border beneath the selected tab, so that tab and page look like
            // one surface. It has to follow both frames.
            if (selected) fill(cr, tx + 1, y + tabH - 1, tw - 2, 2, kWhite);
            text(cr, w->items[i], tx, top, tw, tabH - (top - y), 1, true, ink, false);
            // Steps one pixel less than the width, so neighbouring tabs share a border line.
            tx += tw - 1;
        }
        return;
    }
    // A custom control: an empty well, then whatever its own painting adds.
    fill(cr, x, y, width, height, kWhite);
    frame(cr, x, y, width, height, RGB(130, 135, 144));
    // Sent after the well is drawn, so the control's own painting ends up on top; a control that
    // ignores WM_PAINT still shows as an empty box.
    sendPaint(cr, w, x, y, width, height);
}

void paintWindow(cairo_t* cr, HWND w, double ox, double oy) {
    const double width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (w->isDialog) {
        fill(cr, ox, oy, width, height, kFace);
        if (w->style & WS_BORDER) frame(cr, ox, oy, width, height, RGB(200, 200, 200));
        // The face colour goes down first because the dialog's handler paints over it. A nested
        // dialog takes this path and does not reach paintControl.
        sendPaint(cr, w, ox, oy, width, height);
    } else {
        cairo_save(cr);
        // The clip leaves a margin of one pixel around the control and is lifted before the
        // children are painted, so they are not cut to this box.
        cairo_rectangle(cr, ox - 1, oy - 1, width + 2, height + 2);
        cairo_clip(cr);
        paintControl(cr, w, ox, oy, width, height);
        cairo_restore(cr);
    }
    // Painting ran message handlers, so the window may be gone, and its child list with it.
    if (korWindow(w)) paintChildren(cr, w, ox, oy);
}

}  // namespace

void korDrawText(HDC dc, const std::wstring& s, const RECT& box, int align, bool vcenter, COLORREF color, bool wrap) {
    // Drawing on a DC without a cairo context is silently skipped.
    if (!dc || !dc->cr) return;
    text(dc->cr, s, dc->origin.x + box.left, dc->origin.y + box.top, box.right - box.left, box.bottom - box.top,
         align, vcenter, color, wrap);
}

int DrawTextW(HDC dc, LPCWSTR s, int length, RECT* rect, UINT format) {
    if (!dc || !dc->cr || !s || !rect) return 0;
    // A negative length means the string ends at its null; otherwise exactly that many characters
    // are taken, with no search for a null.
    const std::wstring t = length < 0 ? std::wstring(s) : std::wstring(s, static_cast<size_t>(length));
    const int align = (format & DT_CENTER) ? 1 : (format & DT_RIGHT) ? 2 : 0;
    // Vertical centring counts only together with DT_SINGLELINE, as in Windows; that flag also
    // overrides DT_WORDBREAK.
    const bool vcenter = (format & DT_VCENTER) && (format & DT_SINGLELINE);
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    // The result is the height of the laid-out text, which can exceed that of the rectangle.
    // Ampersands are taken as mnemonics unless DT_NOPREFIX is set.
    return text(dc->cr, (format & DT_NOPREFIX) ? t : withoutMnemonic(t), dc->origin.x + rect->left, dc->origin.y + rect->top,
                rect->right - rect->left, rect->bottom - rect->top, align, vcenter, dc->textColor, wrap);
}

bool korPictureDialog(HWND dialog, const std::string& pngPath, std::wstring* error) {
    HWND__* d = korWindow(dialog);
    if (!d) {
        if (error) *error = L"no dialog to picture";
        return false;
    }
    const int cw = d->rect.right - d->rect.left, ch = d->rect.bottom - d->rect.top;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // test for nonzero would give a caption to a dialog that merely has a border.
    const bool caption = (d->style & WS_CAPTION) == WS_CAPTION;
    const int border = caption || (d->style & (WS_BORDER | DS_MODALFRAME)) ? kFrame : 0;
    const int top = border + (caption ? kCaption : 0);
    // The dialog's rectangle is its client area and the frame is added around it: a captioned
    // client of 200 by 100 has border 3 and top 27 and makes a picture of 206 by 130.
    const int width = cw + 2 * border, height = ch + top + border;
    // An empty dialog still gets a surface of at least one pixel each way.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
    cairo_t* cr = cairo_create(surface);
    fill(cr, 0, 0, width, height, kFace);
    if (border) frame(cr, 0, 0, width, height, RGB(100, 100, 100));
    if (caption) {
        // Starts inside the one-pixel outer frame and ends where the client area begins: 26 rows
        // from row 1 reach row 27.
        fill(cr, 1, 1, width - 2, kCaption + border - 1, kWhite);
        // The title gives up 40 pixels on the right, which keeps it clear of the closing cross.
        text(cr, d->text, border + 6, border, width - 2 * border - 40, kCaption, 0, true, kText, false);
        if (d->style & WS_SYSMENU) {
            const double cx = width - border - 16, cy = border + kCaption / 2.0;
            setColor(cr, kText);
            cairo_set_line_width(cr, 1);
            cairo_move_to(cr, cx - 5, cy - 5);
            cairo_line_to(cr, cx + 5, cy + 5);
            cairo_move_to(cr, cx + 5, cy - 5);
            cairo_line_to(cr, cx - 5, cy + 5);
            cairo_stroke(cr);
        }
    }
    cairo_save(cr);
    // Children may lie partly outside the dialog; this clip keeps them off the frame and caption.
    cairo_rectangle(cr, border, top, cw, ch);
    cairo_clip(cr);
    sendPaint(cr, d, border, top, cw, ch);
    // The dialog's own WM_PAINT has just run and may have destroyed it.
    if (korWindow(d)) paintChildren(cr, d, border, top);
    cairo_restore(cr);
    cairo_destroy(cr);
    // The status also reports an earlier failure of the surface, such as one that could not be
    // created, so this one check covers both.
    const cairo_status_t status = cairo_surface_write_to_png(surface, pngPath.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = L"cannot write the picture " + korFromUtf8(pngPath) + L": " +
                            korFromUtf8(cairo_status_to_string(status));
        return false;
    }
    return true;
}
