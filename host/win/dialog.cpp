// Dialogs of the Windows stand-in: windows made from dialog templates, the
// modal loop that takes its events from the dialog input ("@" lines of a
// script or of the terminal), message boxes answered the same way, and the
// compiled-HTML-Help viewer.
#include "host/win/internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cwctype>
#include <deque>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs dialogs and message boxes from lines of text instead of mouse and keyboard. A dialog is
// built from its template, then the modal loop takes lines from g_input, and runLine() turns each
// into the window messages that a user's action would cause. The dialog procedure answers them and
// calls EndDialog, which only marks the window; the loop sees the mark and returns the result.
// Without an input, dialogs and message boxes behave as at the end of the input. Printed text goes
// through g_output, and g_modal holds the running dialogs, innermost last.
KorDialogInput* g_input = nullptr;

void printToStdout(const std::wstring& text) {
    const std::string bytes = korToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Prompts end without a newline, so they must be flushed to appear before the next line is
    // waited for.
    std::fflush(stdout);
}

// Never null, since korSetDialogOutput puts printToStdout back for a null argument; callers use it
// unchecked.
KorDialogOutput g_output = printToStdout;
std::vector<HWND> g_modal;

// A horizontal dialog unit is a quarter of the base width: with a base of 6, 50 units are 75
// pixels. The division truncates.
int toPixelsX(const HWND__* dlg, int dlu) { return dlu * dlg->baseUnitX / 4; }
// A vertical unit is an eighth of the base height: with a base of 12, 14 units are 21 pixels.
int toPixelsY(const HWND__* dlg, int dlu) { return dlu * dlg->baseUnitY / 8; }

std::wstring lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// ---------------------------------------------------------------- driver helpers
bool isClass(const HWND__* w, const wchar_t* name) { return lower(w->className) == lower(name); }
// The type bits mean this only for the Button class; other classes use the same bits for styles of
// their own, so callers test the class as well.
DWORD buttonType(const HWND__* w) { return w->style & BS_TYPEMASK; }
bool isCheckBox(const HWND__* w) {
    const DWORD t = buttonType(w);
    return isClass(w, L"Button") && (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE);
}
bool isRadio(const HWND__* w) {
    const DWORD t = buttonType(w);
    return isClass(w, L"Button") && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}

std::wstring kindOf(const HWND__* w) {
    // Tested before the class names, because a page inside a dialog is itself a dialog window.
    if (w->isDialog) return L"page";
    if (isClass(w, L"Button")) {
        switch (buttonType(w)) {
        case BS_DEFPUSHBUTTON: return L"default button";
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return L"check box";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return L"radio button";
        case BS_GROUPBOX: return L"group box";
        case BS_OWNERDRAW: return L"owner-draw button";
        default: return L"button";
        }
    }
    if (isClass(w, L"Edit")) return L"edit";
    if (isClass(w, L"Static")) {
        const DWORD t = w->style & SS_TYPEMASK;
        if (t == SS_BITMAP) return L"picture";
        if (t == SS_ICON) return L"icon";
        if (t == SS_ETCHEDHORZ || t == SS_ETCHEDVERT || t == SS_ETCHEDFRAME || t == SS_BLACKFRAME) return L"frame";
        return L"static";
    }
    if (isClass(w, L"ComboBox")) return L"combo box";
    if (isClass(w, L"ListBox")) return L"list box";
    if (isClass(w, L"SysTabControl32")) return L"tab control";
    return w->className;
}

std::wstring quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

// The control of the dialog (or of a page inside it) with the id; a visible
// one wins over hidden ones, so the shown page of a tab sheet answers.
HWND findControl(HWND dialog, int id) {
    // Searches breadth first, so a direct child is found before a control with the same id inside
    // a page.
    std::deque<HWND> queue(dialog->children.begin(), dialog->children.end());
    HWND hidden = nullptr;
    while (!queue.empty()) {
        HWND w = queue.front();
        queue.pop_front();
        // A page is never a match, since its id is its template's number and may equal a control's
        // id; its children are still searched.
        if (w->id == id && !w->isDialog) {
            if (IsWindowVisible(w)) return w;
            // The first hidden match is kept so that the caller can report the control as hidden
            // rather than missing.
            if (!hidden) hidden = w;
        }
        queue.insert(queue.end(), w->children.begin(), w->children.end());
    }
    return hidden;
}

// Accepts an optional sign and digits only, within the range of int: "-5" passes, while "12a", "+"
// and an empty string fail. The value is left alone on failure.
bool parseInt(const std::wstring& s, long long* value) {
    if (s.empty()) return false;
    size_t i = 0;
    if (s[0] == L'-' || s[0] == L'+') i = 1;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::iswdigit(s[k])) return false;
    // Cleared first, because wcstoll sets errno on overflow but does not reset it on success.
    errno = 0;
    const long long v = std::wcstoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
    *value = v;
    return true;
}

// Splits off the next blank-separated word of rest.
std::wstring nextWord(std::wstring& rest) {
    size_t b = 0;
    while (b < rest.size() && std::iswspace(rest[b])) ++b;
    size_t e = b;
    while (e < rest.size() && !std::iswspace(rest[e])) ++e;
    std::wstring word = rest.substr(b, e - b);
    size_t after = e;
    // Taking just one blank keeps further ones as part of the text: from "12  abc" the word is
    // "12" and the rest is " abc", so @set can enter leading blanks.
    if (after < rest.size()) ++after;  // one separating blank belongs to the word
    rest = rest.substr(after);
    return word;
}

std::wstring trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The value as @show prints it, or an empty string for controls that have none. A combo box with
// items A and B and the second chosen gives: 1 "B" of ["A", "B"].
std::wstring valueOf(HWND w) {
    if (isCheckBox(w) || isRadio(w)) return std::to_wstring(w->check);
    if (isClass(w, L"Edit")) return quoted(w->text);
    if (isClass(w, L"ComboBox") || isClass(w, L"ListBox") || isClass(w, L"SysTabControl32")) {
        std::wstring v = std::to_wstring(w->curSel);
        // A selection of -1 shows no item; a combo box that can be typed in then shows its typed
        // text.
        if (w->curSel >= 0 && w->curSel < static_cast<int>(w->items.size())) v += L" " + quoted(w->items[w->curSel]);
        else if (isClass(w, L"ComboBox") && (w->style & 3) != CBS_DROPDOWNLIST) v += L" " + quoted(w->text);
        v += L" of [";
        for (size_t i = 0; i < w->items.size(); ++i) v += (i ? L", " : L"") + quoted(w->items[i]);
        return v + L"]";
    }
    if (isClass(w, L"Static") || isClass(w, L"Button") || w->isDialog) return {};
    std::wstring description;
    // Other window classes describe themselves: the message carries a pointer to the string, and a
    // nonzero answer means that it was filled in.
    if (SendMessageW(w, WM_KOR_DESCRIBE, 0, reinterpret_cast<LPARAM>(&description))) return description;
    return {};
}

void showTree(HWND parent, int depth, std::wstring& out) {
    for (HWND w : parent->children) {
        std::wstring line(static_cast<size_t>(depth) * 2, L' ');
        // Controls without an id of their own, -1 or its 16-bit form 0xFFFF, print as a dash, as
        // no action can usefully name them.
        line += (w->id == -1 || w->id == 0xFFFF ? std::wstring(L"-") : std::to_wstring(w->id)) + L" " + kindOf(w);
        // The text of edits and combo boxes is left to valueOf(), so that it is not printed twice.
        const bool textShown = !isClass(w, L"Edit") && !isClass(w, L"ComboBox") && !w->text.empty();
        if (textShown) line += L" " + quoted(w->text);
        const std::wstring value = valueOf(w);
        if (!value.empty()) line += L" = " + value;
        // This is the control's own style bit: on a hidden page the page carries the mark, not the
        // controls in it.
        if (!(w->style & WS_VISIBLE)) line += L" hidden";
        if (w->style & WS_DISABLED) line += L" disabled";
        out += L"\n" + line;
        if (!w->children.empty()) showTree(w, depth + 1, out);
    }
}

void showDialog(HWND dialog) {
    std::wstring out = L"\nDialog";
    // The number is left out for a dialog window that has no template.
    if (dialog->dlgTemplate) out += L" " + std::to_wstring(dialog->dlgTemplate->id);
    out += L" " + quoted(dialog->text);
    showTree(dialog, 1, out);
    g_output(out);
}

void notify(HWND ctl, WORD code) {
    // The message goes to the direct parent, so a control on a page notifies that page's procedure
    // and not the outer dialog.
    SendMessageW(ctl->parent, WM_COMMAND, MAKEWPARAM(ctl->id, code), reinterpret_cast<LPARAM>(ctl));
}

// The script's Escape: "*CANCEL*" or "^C".
bool isEscape(const std::wstring& trimmed) {
    const std::wstring t = lower(trimmed);
    return t == L"*cancel*" || t == L"^c";
}

// Runs one "@" line on the dialog; returns the reason when it is refused.
std::wstring runLine(HWND dialog, const std::wstring& line) {
    std::wstring rest = trim(line);
    // Escape ends the dialog as its Cancel button does, even when that
    // button is hidden or disabled (the close box does the same).
    if (isEscape(rest)) rest = L"@cancel";
    // Cuts the action off rest, which then holds only its arguments.
    const std::wstring action = lower(nextWord(rest));
    if (action.empty() || action[0] != L'@')
        return L"a dialog is open: expected an @ line";

    if (action == L"@ok") {
        HWND def = nullptr;
        // Looks at direct children only; if several are default buttons, the last one counts.
        for (HWND c : dialog->children)
            if (isClass(c, L"Button") && buttonType(c) == BS_DEFPUSHBUTTON) def = c;
        // Without a default button the one with the id IDOK is pressed. If that is missing too,
        // the command is still sent, with IDOK and a null control.
        if (!def) def = GetDlgItem(dialog, IDOK);
        const int id = def ? def->id : IDOK;
        if (def && (def->style & WS_DISABLED)) return L"the default button " + std::to_wstring(id) + L" is disabled";
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(def));
        return {};
    }
    if (action == L"@cancel") {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return {};
    }
    if (action == L"@show") {
        showDialog(dialog);
        return {};
    }
    if (action == L"@picture") {
        const std::wstring file = trim(rest);
        if (file.empty()) return L"@picture needs a file name";
        std::wstring error;
        if (!korPictureDialog(dialog, korPlatformPath(file), &error)) return error;
        return {};
    }

    static const std::wstring known[] = {L"@set", L"@check", L"@choose", L"@click", L"@dblclick", L"@cell", L"@tab"};
    // Checked before the id is read, so that a misspelt action is reported as such and not as a
    // bad id. The actions from here on all start with a control id.
    if (std::find(std::begin(known), std::end(known), action) == std::end(known))
        return L"unknown dialog action " + quoted(action);
    const std::wstring idText = nextWord(rest);
    long long id = 0;
    if (!parseInt(idText, &id)) return quoted(idText) + L" is not a control id";
    HWND ctl = findControl(dialog, static_cast<int>(id));
    const std::wstring name = L"control " + std::to_wstring(id);
    if (!ctl) return L"the dialog " + quoted(dialog->text) + L" has no " + name;
    if (!IsWindowVisible(ctl)) return name + L" is hidden";
    if (!IsWindowEnabled(ctl)) return name + L" is disabled";
    const std::wstring kind = kindOf(ctl);

    if (action == L"@set") {
        if (isClass(ctl, L"Edit")) {
            if (ctl->style & ES_READONLY) return name + L" is read-only";
            // The text is tested with its blanks, so a second blank before the number is refused
            // as well.
            if (ctl->style & ES_NUMBER)
                for (wchar_t c : rest)
                    if (!std::iswdigit(c)) return name + L" takes digits only, not " + quoted(rest);
            SetWindowTextW(ctl, rest.c_str());
            return {};
        }
        // The low two style bits give the kind of combo box; a drop-down list has no text to type
        // into.
        if (isClass(ctl, L"ComboBox") && (ctl->style & 3) != CBS_DROPDOWNLIST) {
            ctl->text = rest;
            // Typed text belongs to no item, so the selection is dropped; valueOf() then prints
            // the text instead.
            ctl->curSel = -1;
            notify(ctl, CBN_EDITCHANGE);
            return {};
        }
        return name + L" (" + kind + L") takes no text; use @choose or @check";
    }
    if (action == L"@check") {
        const std::wstring v = trim(rest);
        if (!isCheckBox(ctl) && !isRadio(ctl)) return name + L" (" + kind + L") is no check box or radio button";
        if (v != L"0" && v != L"1") return name + L" takes 0 or 1, not " + quoted(v);
        const int want = v == L"1" ? 1 : 0;
        // Nothing is sent when the state is already right, so the dialog sees no click.
        if (ctl->check == want) return {};
        if (isRadio(ctl) && want == 0) return L"radio button " + std::to_wstring(id) + L" is cleared by choosing another of its group";
        // The state is changed by clicking, so that the dialog is notified as by a user. A
        // three-state box may pass through 2 on its way, hence more than one click; the bound ends
        // the loop if the wanted state is never reached.
        for (int k = 0; k < 3 && ctl->check != want; ++k) {
            SendMessageW(ctl, BM_CLICK, 0, 0);
            // The click may have destroyed the control, so it is looked up before its state is
            // read again. The non-automatic types leave their state to the dialog procedure, so
            // they get one click only.
            if (!korWindow(ctl) || buttonType(ctl) == BS_CHECKBOX || buttonType(ctl) == BS_3STATE) break;
        }
        return {};
    }
    if (action == L"@click" || action == L"@dblclick") {
        // Group boxes are of the Button class too, but cannot be clicked.
        if (!isClass(ctl, L"Button") || buttonType(ctl) == BS_GROUPBOX) return name + L" (" + kind + L") is not a button";
        SendMessageW(ctl, BM_CLICK, 0, 0);
        // The first click may have closed the dialog or destroyed the control; the second half is
        // sent only if both are still there. The windows are checked before dialog->ended is read.
        if (action == L"@dblclick" && korWindow(ctl) && korWindow(dialog) && !dialog->ended) {
            const DWORD t = buttonType(ctl);
            // These buttons get the double-click notification; for the others the second press is
            // just another click.
            if (t == BS_OWNERDRAW || isRadio(ctl) || (ctl->style & BS_NOTIFY)) notify(ctl, BN_DOUBLECLICKED);
            else SendMessageW(ctl, BM_CLICK, 0, 0);
        }
        return {};
    }
    if (action == L"@choose" || action == L"@tab") {
        const std::wstring v = trim(rest);
        long long index = 0;
        if (!parseInt(v, &index)) return quoted(v) + L" is not an index";
        const bool tab = isClass(ctl, L"SysTabControl32");
        // @tab works on tab controls only, and @choose on combo and list boxes only.
        if (action == L"@tab" ? !tab : !(isClass(ctl, L"ComboBox") || isClass(ctl, L"ListBox")))
            return name + L" (" + kind + L") cannot " + (action == L"@tab" ? L"change pages" : L"choose items");
        const long long count = static_cast<long long>(ctl->items.size());
        // Indexes start at 0: with 3 items, 0 to 2 are accepted.
        if (index < 0 || index >= count)
            return L"index " + std::to_wstring(index) + L" is outside the " + std::to_wstring(count) + L" items of " + name;
        if (tab) {
            NMHDR hdr{ctl, static_cast<UINT_PTR>(ctl->id), static_cast<UINT>(TCN_SELCHANGING)};
            // The parent is asked before the page changes; a nonzero answer refuses the change.
            if (SendMessageW(ctl->parent, WM_NOTIFY, static_cast<WPARAM>(ctl->id), reinterpret_cast<LPARAM>(&hdr)))
                return name + L" keeps its page";
            SendMessageW(ctl, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
            hdr.code = static_cast<UINT>(TCN_SELCHANGE);
            // Sent after the selection has moved, so that a handler asking for the current page
            // gets the new one.
            SendMessageW(ctl->parent, WM_NOTIFY, static_cast<WPARAM>(ctl->id), reinterpret_cast<LPARAM>(&hdr));
        } else if (isClass(ctl, L"ComboBox")) {
            SendMessageW(ctl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            // Setting the selection by message does not notify the parent on Windows, so the
            // notification a user's choice causes is sent here, after the change.
            notify(ctl, CBN_SELCHANGE);
        } else {
            SendMessageW(ctl, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
            notify(ctl, LBN_SELCHANGE);
        }
        return {};
    }
    // @cell ID ROW COL TEXT
    const std::wstring rowText = nextWord(rest), colText = nextWord(rest);
    long long row = 0, col = 0;
    if (!parseInt(rowText, &row) || !parseInt(colText, &col)) return L"@cell needs a row and a column number";
    // Everything after the column, further blanks included, is the cell's text, and it may be
    // empty.
    KorCellEdit edit{static_cast<int>(row), static_cast<int>(col), rest, {}};
    // A control that knows the message but refuses the edit gives its reason in edit.error; a zero
    // answer without one means that it has no cells.
    if (!SendMessageW(ctl, WM_KOR_SETCELL, 0, reinterpret_cast<LPARAM>(&edit)))
        return edit.error.empty() ? name + L" (" + kind + L") takes no cells" : edit.error;
    return {};
}

// At the end of the input a dialog is cancelled, as Escape would.
void cancelAtEnd(HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    // The dialog procedure may ignore the cancel command. Ending the dialog by force keeps the
    // modal loop from running forever once there is no more input.
    if (korWindow(dialog) && !dialog->ended) EndDialog(dialog, IDCANCEL);
}

}  // namespace

// Keeps only the pointer, so the input must outlive the dialogs that read from it.
void korSetDialogInput(KorDialogInput* input) { g_input = input; }
KorDialogInput* korGetDialogInput() { return g_input; }
// Null brings back the output to stdout.
void korSetDialogOutput(KorDialogOutput output) { g_output = output ? output : printToStdout; }
void korDialogPrint(const std::wstring& text) { g_output(text); }
// With nested dialogs this is the one opened last, or null when none runs.
HWND korActiveModalDialog() { return g_modal.empty() ? nullptr : g_modal.back(); }

// Converts the rectangle in place from dialog units to pixels, with the base units fixed when the
// dialog was created.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    HWND__* d = korWindow(dialog);
    if (!d || !rect) return FALSE;
    rect->left = toPixelsX(d, rect->left);
    rect->right = toPixelsX(d, rect->right);
    rect->top = toPixelsY(d, rect->top);
    rect->bottom = toPixelsY(d, rect->bottom);
    return TRUE;
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const KorDlgTemplate* tmpl, HWND parent, DLGPROC proc,
                                LPARAM param) {
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int point = tmpl->pointSize > 0 ? tmpl->pointSize : 9;
    // The height is the point size times 4/3, rounded: 9 points give (36 + 1) / 3 = 12, and the
    // width is half of it, 6.
    const int baseY = (point * 4 + 1) / 3, baseX = baseY / 2;
    // Same arithmetic as toPixelsX and toPixelsY, which need a window that does not exist yet.
    const int x = tmpl->x * baseX / 4, y = tmpl->y * baseY / 8;
    const int w = tmpl->cx * baseX / 4, h = tmpl->cy * baseY / 8;
    // Made without WS_VISIBLE; the style is added once all controls exist, just before
    // WM_INITDIALOG.
    HWND dlg = CreateWindowExW(0, L"#32770", tmpl->caption, tmpl->style & ~static_cast<DWORD>(WS_VISIBLE), x, y, w,
                               h, parent, nullptr, instance, nullptr);
    if (!dlg) return nullptr;
    dlg->isDialog = true;
    // Set only after the window is made, so messages sent during its creation do not reach the
    // dialog procedure. The base units below must be in place before the controls are measured.
    dlg->dlgProc = proc;
    dlg->dlgTemplate = tmpl;
    dlg->baseUnitX = baseX;
    dlg->baseUnitY = baseY;
    // A child dialog, such as a page, takes its template's number as its id.
    if (tmpl->style & WS_CHILD) dlg->id = tmpl->id;

    HWND firstTab = nullptr;
    for (int i = 0; i < tmpl->itemCount; ++i) {
        const KorDlgItemTemplate& it = tmpl->items[i];
        // For these statics the item's text names a bitmap or icon resource, so it must not become
        // the window's text.
        const bool image = it.className && lower(it.className) == L"static" &&
                           ((it.style & SS_TYPEMASK) == SS_BITMAP || (it.style & SS_TYPEMASK) == SS_ICON);
        HWND ctl = CreateWindowExW(it.exStyle, it.className, image ? L"" : it.text, WS_CHILD | it.style,
                                   toPixelsX(dlg, it.x), toPixelsY(dlg, it.y), toPixelsX(dlg, it.cx),
                                   toPixelsY(dlg, it.cy), dlg,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(it.id)), instance, nullptr);
        // One control that cannot be made gives up the whole dialog, controls already made
        // included.
        if (!ctl) {
            korDialogPrint(L"\nDialog " + std::to_wstring(tmpl->id) + L": control " + std::to_wstring(it.id) +
                           L" has an unknown window class \"" + (it.className ? it.className : L"") + L"\"");
            DestroyWindow(dlg);
            return nullptr;
        }
        if (image && it.text) {
            if ((it.style & SS_TYPEMASK) == SS_BITMAP) {
                ctl->bitmap = LoadBitmapW(instance, it.text);
                // The control owns the bitmap only when one was loaded.
                ctl->ownsBitmap = ctl->bitmap != nullptr;
                // A picture control takes the size of its bitmap.
                if (ctl->bitmap && !(it.style & SS_CENTERIMAGE)) {
                    ctl->rect.right = ctl->rect.left + ctl->bitmap->image.width;
                    ctl->rect.bottom = ctl->rect.top + ctl->bitmap->image.height;
                }
            } else {
                ctl->icon = LoadIconW(instance, it.text);
            }
        }
        // Remembers the first control that can take the focus: a tab stop, visible and enabled by
        // its template.
        if (!firstTab && (it.style & WS_TABSTOP) && (it.style & WS_VISIBLE) && !(it.style & WS_DISABLED)) firstTab = ctl;
    }
    if (tmpl->style & WS_VISIBLE) dlg->style |= WS_VISIBLE;
    const LRESULT focus = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param);
    // A nonzero answer asks for the default focus; zero means that the procedure has set it. The
    // procedure may also have destroyed the dialog or the control, so both are looked up again.
    if (korWindow(dlg) && focus && firstTab && korWindow(firstTab)) SetFocus(firstTab);
    return korWindow(dlg) ? dlg : nullptr;
}

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    if (!w) return 0;
    if (w->dlgProc) {
        const INT_PTR r = w->dlgProc(hwnd, msg, wp, lp);
        // Zero means not handled and falls through to the defaults. WM_INITDIALOG is the
        // exception: its zero is an answer about the focus and must reach the creator.
        if (r || msg == WM_INITDIALOG) return r;
    }
    switch (msg) {
    // Closing the window counts as pressing Cancel, so the dialog procedure has one place to
    // handle both.
    case WM_CLOSE:
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    // Zero is also the consent to TCN_SELCHANGING, so a tab changes its page unless the procedure
    // objects.
    case WM_DRAWITEM: return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    HWND__* d = korWindow(dialog);
    if (!d || !d->isDialog) return FALSE;
    // Only marks the dialog: the window stays valid while the current message is handled, and
    // korRunModalLoop hides it later. A procedure may call this from WM_INITDIALOG, before the
    // loop has begun.
    d->ended = true;
    d->result = result;
    return TRUE;
}

INT_PTR korRunModalLoop(HWND dialog) {
    HWND__* d = korWindow(dialog);
    if (!d) return -1;
    // The owner takes no input while its modal dialog runs.
    HWND owner = korWindow(d->parent);
    // Remembered so that an owner already disabled before this dialog is not enabled at its end.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    g_modal.push_back(dialog);
    // A dialog ended during WM_INITDIALOG is not shown and reads no input.
    if (!d->ended) ShowWindow(dialog, SW_SHOWNORMAL);
    if (g_input && g_input->interactive() && !d->ended) {
        showDialog(dialog);
        g_output(L"\nDialog actions: @set ID TEXT, @check ID 0|1, @choose ID INDEX, @click ID, @dblclick ID, "
                 L"@cell ID ROW COL TEXT, @tab ID INDEX, @show, @picture FILE.png, @ok, @cancel");
    }
    // The window is looked up first on each round, because a line may have destroyed it.
    while (korWindow(dialog) && !dialog->ended) {
        std::wstring line;
        if (g_input && g_input->interactive()) g_output(L"\nDialog: ");
        // At the end of the input the dialog is cancelled, and the loop condition then finds it
        // ended or gone.
        if (!g_input || !g_input->nextLine(line)) {
            cancelAtEnd(dialog);
            continue;
        }
        const std::wstring t = trim(line);
        // Blank lines and lines starting with a semicolon are skipped without a refusal.
        if (t.empty() || t[0] == L';') continue;
        const std::wstring why = runLine(dialog, t);
        if (!why.empty()) g_input->refuse(line, why);
    }
    // Removed by value rather than popped, and also when the window is already destroyed, so that
    // no stale handle stays in the list.
    g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), dialog), g_modal.end());
    if (disableOwner && korWindow(owner)) EnableWindow(owner, TRUE);
    // A dialog destroyed without EndDialog has no result left to read and counts as cancelled.
    if (!korWindow(dialog)) return IDCANCEL;
    ShowWindow(dialog, SW_HIDE);
    const INT_PTR result = dialog->result;
    // Cleared so that the same window can be run again; it is only hidden here, and destroying it
    // is up to the caller.
    dialog->ended = false;
    return result;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const KorDlgTemplate* tmpl, HWND parent, DLGPROC proc,
                                LPARAM param) {
    HWND dlg = CreateDialogIndirectParamW(instance, tmpl, parent, proc, param);
    // -1 tells a dialog that could not be made from one that ran.
    if (!dlg) return -1;
    const INT_PTR result = korRunModalLoop(dlg);
    DestroyWindow(dlg);
    return result;
}

// ---------------------------------------------------------------- message boxes
int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::wstring out = L"\n[" + std::wstring(caption ? caption : L"错误") + L"] " + (text ? text : L"");
    while (!out.empty() && out.back() == L'\n') out.pop_back();
    g_output(out);
    // The answers to @ok and @cancel. Both stay IDOK for a box with a single button, and the
    // prompt below uses their equality to offer only @ok.
    int yes = IDOK, no = IDOK;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: no = IDCANCEL; break;
    case MB_YESNO: yes = IDYES; no = IDNO; break;
    case MB_YESNOCANCEL: yes = IDYES; no = IDCANCEL; break;
    default: break;
    }
    // Used when no input is left: MB_YESNO with MB_DEFBUTTON2 gives IDNO, and without it IDYES.
    const int byDefault = (type & MB_DEFBUTTON2) ? no : yes;
    for (;;) {
        std::wstring line;
        if (g_input && g_input->interactive()) g_output(yes == no ? L"\n(@ok): " : L"\n(@ok or @cancel): ");
        if (!g_input || !g_input->nextLine(line)) return byDefault;
        const std::wstring t = lower(trim(line));
        if (t.empty() || t[0] == L';') continue;
        if (t == L"@ok") return yes;
        if (t == L"@cancel" || isEscape(t)) return no;
        if (t == L"@show") {
            g_output(out);
            continue;
        }
        // The box stays open after a refused line and waits for the next one.
        g_input->refuse(line, L"a message box is open: answer it with @ok or @cancel");
    }
}

BOOL MessageBeep(UINT) { return TRUE; }

// ---------------------------------------------------------------- help viewer
namespace {

// Returns the first match in PATH order, or an empty string when there is none.
std::string findOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // Empty entries are skipped; by convention they would stand for the current directory.
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + program;
            struct stat st {};
            // Directories can carry the execute bit too, so the candidate must also be a regular
            // file.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR) {
    // Only showing a topic is supported; other commands return null, as does a system without the
    // viewer.
    if (command != HH_DISPLAY_TOPIC || !file) return nullptr;
    const std::string viewer = findOnPath("xchm");
    if (viewer.empty()) return nullptr;
    const std::string path = korPlatformPath(file);
    // The viewer gets the path as its one argument, with no shell between;
    // a second fork leaves it to run on its own without a zombie.
    char* const argv[] = {const_cast<char*>("xchm"), const_cast<char*>(path.c_str()), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        korSetLastErrorFromErrno(errno);
        return nullptr;
    }
    if (child == 0) {
        ::setsid();
        // The child forks once more and exits at once, so the wait below is short and the viewer
        // is left to the system to reap. Both leave by _exit, which does not flush a second copy
        // of the parent's buffered output.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(viewer.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then started again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The status tells only whether the second fork worked, not whether the viewer started.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
    // Callers expect a window handle for success, so an empty popup stands for the viewer. It is
    // shared by later calls and made again if it was destroyed.
    static HWND helpWindow = nullptr;
    if (!korWindow(helpWindow)) helpWindow = CreateWindowExW(0, L"HH Parent", L"HTML Help", WS_POPUP, 0, 0, 0, 0,
                                                             nullptr, nullptr, nullptr, nullptr);
    return helpWindow;
}
