// Windows, window classes and the standard controls of the Windows stand-in.
// A window is a record with its class, text, styles, children and the state
// of its control kind; messages go to its window procedure, as in Windows,
// so that the MFC layer can subclass windows the usual way.
#include "host/win/internal.h"

#include <algorithm>
#include <cwctype>
#include <dlfcn.h>
#include <map>
#include <set>

namespace {

// The set holds each handle from CreateWindowExW until destroyTree erases it. As a function-local
// static it is built on first use, so it is ready even for calls made during static
// initialisation.
std::set<HWND__*>& liveWindows() {
    static std::set<HWND__*> windows;
    return windows;
}

// Both are plain handles that own nothing. destroyTree clears them when their window goes, and
// EnableWindow also drops the focus of a window it disables.
HWND g_focus = nullptr;
HWND g_active = nullptr;

// Folds case one character at a time with towlower, which follows the current C locale. Class
// names, item texts and resource names are compared with both sides passed through here.
std::wstring lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

struct ClassRecord {
    // For a stored record, the name pointers in wc may point into the two strings below, so a copy
    // of the record needs them set again, as RegisterClassW does after storing.
    WNDCLASSW wc{};
    std::wstring name;
    std::wstring menu;
};
// Window classes by (instance, lower-case name); the system's own classes
// are registered for the null instance and found for every instance.
std::map<std::pair<HINSTANCE, std::wstring>, ClassRecord>& classes() {
    static std::map<std::pair<HINSTANCE, std::wstring>, ClassRecord> table;
    return table;
}

// Looks for the instance's own class first, then a CS_GLOBALCLASS class of any module, then the
// system class. A module that registers its own "button" therefore gets that one instead of the
// built-in control. Atoms are not accepted as names.
const ClassRecord* findClass(HINSTANCE instance, LPCWSTR name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    auto& table = classes();
    const std::wstring key = lower(name);
    auto it = table.find({instance, key});
    if (it != table.end()) return &it->second;
    for (const auto& [owner, record] : table)
        if (owner.first && owner.second == key && (record.wc.style & CS_GLOBALCLASS)) return &record;
    it = table.find({nullptr, key});
    return it == table.end() ? nullptr : &it->second;
}

// Sends WM_COMMAND with the control id in the low word, the notification code in the high word and
// the control's handle in lParam. The parent runs before this returns and may destroy the control,
// so callers touch no window state afterwards.
void notifyParent(HWND ctl, WORD code) {
    HWND__* w = korWindow(ctl);
    if (!w || !w->parent) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(ctl));
}

// Here size counts characters including the terminator, while the result leaves it out: "hello"
// with size 4 writes "hel" plus a zero and returns 3. With size 0 or no buffer nothing is written.
LRESULT copyText(const std::wstring& text, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (!out || size == 0) return 0;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::wmemcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

DWORD buttonType(const HWND__* w) { return w->style & BS_TYPEMASK; }

// The radio buttons of the group that holds w: from the nearest sibling at
// or before it with WS_GROUP to the next one with WS_GROUP.
std::vector<HWND> groupOf(HWND__* w) {
    // With siblings A (WS_GROUP), B, C (WS_GROUP), D, asking for B gives A and B, and asking for D
    // gives C and D. If no sibling before w has WS_GROUP, the group starts at the first child.
    std::vector<HWND> group;
    HWND__* parent = korWindow(w->parent);
    // Without a live parent there are no siblings to search, so the window is a group of its own.
    if (!parent) return {w};
    const auto& sib = parent->children;
    auto at = std::find(sib.begin(), sib.end(), w);
    if (at == sib.end()) return {w};
    auto first = at;
    while (first != sib.begin() && !((*first)->style & WS_GROUP)) --first;
    for (auto it = first; it != sib.end(); ++it) {
        // The first member may carry WS_GROUP itself, so only a later one ends the group.
        if (it != first && ((*it)->style & WS_GROUP)) break;
        group.push_back(*it);
    }
    return group;
}

// The window record is used without a null check, so hwnd must be live. SendMessageW makes sure of
// that before it dispatches.
LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    switch (msg) {
    case BM_GETCHECK: return w->check;
    case BM_SETCHECK: w->check = static_cast<int>(wp); return 0;
    // The check state takes the values 0 to 2 and the pushed flag adds 4, so a checked button that
    // is held down reports 5.
    case BM_GETSTATE: return w->check | (w->pushed ? 4 : 0);
    case BM_SETSTATE: w->pushed = wp ? 1 : 0; return 0;
    // Only the low 16 bits, which hold the button's own styles, are replaced. The WS_ bits above
    // them, such as WS_DISABLED and WS_GROUP, stay.
    case BM_SETSTYLE: w->style = (w->style & ~0xFFFFu) | LOWORD(wp); return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(w->bitmap);
    case BM_SETIMAGE: {
        // The previous handle goes back to the sender and is not deleted here.
        HBITMAP old = w->bitmap;
        w->bitmap = reinterpret_cast<HBITMAP>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_CLICK: {
        // A disabled button swallows the click: no state change and no BN_CLICKED.
        if (!(w->style & WS_DISABLED)) {
            switch (buttonType(w)) {
            case BS_AUTOCHECKBOX: w->check = w->check ? 0 : 1; break;
            // Cycles 0, 1, 2 and back to 0, that is unchecked, checked, indeterminate.
            case BS_AUTO3STATE: w->check = (w->check + 1) % 3; break;
            case BS_AUTORADIOBUTTON:
                // The group may also hold controls that are not radio buttons. The type test
                // leaves their check state alone, and a manual BS_RADIOBUTTON is cleared along
                // with the automatic ones.
                for (HWND other : groupOf(w))
                    if (other != hwnd && (buttonType(other) == BS_AUTORADIOBUTTON || buttonType(other) == BS_RADIOBUTTON))
                        other->check = 0;
                w->check = 1;
                break;
            default: break;
            }
            // Sent after the check state has changed, so a handler that reads it sees the new
            // value. The types without an automatic state get only this notification.
            notifyParent(hwnd, BN_CLICKED);
        }
        return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETTEXT) {
        // The text is stored before the notification, so a parent that reads the control while
        // handling EN_CHANGE gets the new text.
        DefWindowProcW(hwnd, msg, wp, lp);
        // A single-line edit tells its parent about every change of its text.
        if (!(korWindow(hwnd)->style & ES_MULTILINE)) notifyParent(hwnd, EN_CHANGE);
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    switch (msg) {
    case STM_SETIMAGE:
        // Bitmap and icon have separate slots. Setting one leaves the other in place, and the old
        // handle of the same kind is returned to the sender.
        if (wp == IMAGE_BITMAP) {
            HBITMAP old = w->bitmap;
            w->bitmap = reinterpret_cast<HBITMAP>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        if (wp == IMAGE_ICON) {
            HICON old = w->icon;
            w->icon = reinterpret_cast<HICON>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        return 0;
    case STM_GETIMAGE:
        // Any type other than IMAGE_BITMAP is answered with the icon.
        return wp == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(w->bitmap) : reinterpret_cast<LRESULT>(w->icon);
    // The icon comes in wParam here, whereas STM_SETIMAGE carries its handle in lParam.
    case STM_SETICON: {
        HICON old = w->icon;
        w->icon = reinterpret_cast<HICON>(wp);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(w->icon);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Combo and list boxes keep the same item list; their messages differ.
int insertItem(HWND__* w, int index, const wchar_t* text, bool sorted) {
    // The text is copied before the list changes, and null counts as an empty string.
    const std::wstring s = text ? text : L"";
    if (sorted) {
        // A sorted insert ignores the given index. The comparison ignores case and passes over
        // equal items, so "apple" put into "Apple", "pear" lands at 1, behind its equal.
        index = 0;
        while (index < static_cast<int>(w->items.size()) && lower(w->items[index]) <= lower(s)) ++index;
    } else if (index < 0 || index > static_cast<int>(w->items.size())) {
        // An index of -1 or one past the end of the range means append.
        index = static_cast<int>(w->items.size());
    }
    w->items.insert(w->items.begin() + index, s);
    // items and itemData run in parallel, so each insert or erase must touch both at the same
    // index.
    w->itemData.insert(w->itemData.begin() + index, 0);
    // Keeps the same item selected: with selection 2, an insert at 1 moves it to 3. No selection
    // (-1) stays -1, because index is at least 0 by now.
    if (w->curSel >= index) ++w->curSel;
    return index;
}

// Removes an item; the number left, or -1 (CB_ERR, LB_ERR) for no such item.
int deleteItem(HWND__* w, int index) {
    const int n = static_cast<int>(w->items.size());
    if (index < 0 || index >= n) return -1;
    w->items.erase(w->items.begin() + index);
    w->itemData.erase(w->itemData.begin() + index);
    // Deleting the selected item leaves nothing selected. Deleting one before it moves the
    // selection down, so selection 3 becomes 2 when item 1 goes.
    if (w->curSel == index) w->curSel = -1;
    else if (w->curSel > index) --w->curSel;
    return n - 1;
}

void clearItems(HWND__* w) {
    w->items.clear();
    w->itemData.clear();
    w->curSel = -1;
}

// An item's text into the caller's buffer (which the caller sized from the
// length), or its length alone without a buffer; -1 for no such item.
LRESULT itemText(const HWND__* w, int index, LPARAM buffer, bool lengthOnly) {
    // A missing buffer is an error only when the text itself is wanted.
    if (index < 0 || index >= static_cast<int>(w->items.size()) || (!lengthOnly && !buffer)) return -1;
    const std::wstring& item = w->items[index];
    // The extra character is the terminator. The buffer's size is not known here, so it must hold
    // the length from the matching length message plus one.
    if (!lengthOnly) std::wmemcpy(reinterpret_cast<wchar_t*>(buffer), item.c_str(), item.size() + 1);
    return static_cast<LRESULT>(item.size());
}

// The search begins behind the item at after, wraps round and looks at that item last: with 4
// items and after 2 the order is 3, 0, 1, 2, and with -1 it is 0 to 3. Case is ignored. An empty
// prefix matches the first item looked at, and an empty list never reaches the modulo.
int findItem(const HWND__* w, int after, const wchar_t* text, bool exact) {
    const std::wstring key = lower(text ? text : L"");
    const int n = static_cast<int>(w->items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (after + k + n) % n;
        const std::wstring item = lower(w->items[i]);
        if (exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
    }
    return -1;
}

LRESULT comboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    // The low two style bits give the combo kind. A drop-down list has no text of its own and
    // reports the selected item's text, while the other kinds keep w->text in step with the
    // selection.
    const bool list = (w->style & 3) == CBS_DROPDOWNLIST;
    const auto* text = reinterpret_cast<const wchar_t*>(lp);
    const int n = static_cast<int>(w->items.size());
    // The cast through intptr_t turns a WPARAM that carries -1 back into -1, which means append,
    // deselect or search from the start, depending on the message.
    const int index = static_cast<int>(static_cast<intptr_t>(wp));
    switch (msg) {
    case CB_ADDSTRING: return insertItem(w, -1, text, (w->style & CBS_SORT) != 0);
    // An explicit position wins over CBS_SORT, so a sorted combo can end up out of order through
    // this message.
    case CB_INSERTSTRING: return insertItem(w, index, text, false);
    case CB_DELETESTRING: return deleteItem(w, index);
    case CB_GETCOUNT: return n;
    case CB_GETCURSEL: return w->curSel;
    case CB_SETCURSEL:
        // An index out of range, -1 included, clears the selection and an editable combo's text,
        // then reports CB_ERR.
        if (index < 0 || index >= n) {
            w->curSel = -1;
            if (!list) w->text.clear();
            return CB_ERR;
        }
        w->curSel = index;
        if (!list) w->text = w->items[index];
        return index;
    case CB_GETLBTEXT: return itemText(w, index, lp, false);
    case CB_GETLBTEXTLEN: return itemText(w, index, 0, true);
    case CB_RESETCONTENT:
        clearItems(w);
        if (!list) w->text.clear();
        return 0;
    case CB_FINDSTRING: return findItem(w, index, text, false);
    case CB_FINDSTRINGEXACT: return findItem(w, index, text, true);
    case CB_SELECTSTRING: {
        const int found = findItem(w, index, text, false);
        if (found < 0) return CB_ERR;
        // Goes through CB_SETCURSEL so that an editable combo's text is updated too. The result is
        // the index of the item found.
        return comboProc(hwnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    }
    case WM_GETTEXT:
        if (list) return copyText(w->curSel >= 0 ? w->items[w->curSel] : std::wstring(), wp, lp);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_GETTEXTLENGTH:
        if (list) return w->curSel >= 0 ? static_cast<LRESULT>(w->items[w->curSel].size()) : 0;
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_SETTEXT:
        if (list) {
            // Setting the text of a drop-down list means selecting the item that equals it,
            // ignoring case. Without such an item the selection stays as it was.
            const int found = findItem(w, -1, text, true);
            if (found < 0) return CB_ERR;
            w->curSel = found;
            return TRUE;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT listProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    const auto* text = reinterpret_cast<const wchar_t*>(lp);
    const int n = static_cast<int>(w->items.size());
    const int index = static_cast<int>(static_cast<intptr_t>(wp));
    switch (msg) {
    case LB_ADDSTRING: return insertItem(w, -1, text, (w->style & LBS_SORT) != 0);
    case LB_INSERTSTRING: return insertItem(w, index, text, false);
    case LB_DELETESTRING: return deleteItem(w, index);
    case LB_RESETCONTENT:
        clearItems(w);
        return 0;
    case LB_GETCOUNT: return n;
    case LB_GETCURSEL: return w->curSel;
    case LB_SETCURSEL:
        // Both -1 and an index out of range clear the selection, and the return value tells them
        // apart: 0 for a deliberate deselect, LB_ERR otherwise.
        if (index < 0 || index >= n) {
            w->curSel = -1;
            return index == -1 ? 0 : LB_ERR;
        }
        w->curSel = index;
        return index;
    case LB_GETTEXT: return itemText(w, index, lp, false);
    case LB_GETTEXTLEN: return itemText(w, index, 0, true);
    case LB_FINDSTRINGEXACT: return findItem(w, index, text, true);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT tabProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    const int n = static_cast<int>(w->items.size());
    const int index = static_cast<int>(static_cast<intptr_t>(wp));
    switch (msg) {
    case TCM_GETITEMCOUNT: return n;
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lp);
        if (!item) return -1;
        // A position outside the range is moved to the nearest end, so 99 with 3 tabs appends at
        // 3. n still holds the count before the insert.
        const int at = std::clamp(index, 0, n);
        // The mask says which fields of the caller's structure are valid. Without TCIF_TEXT the
        // label is empty, and without TCIF_PARAM the data is 0.
        w->items.insert(w->items.begin() + at, (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : L"");
        w->itemData.insert(w->itemData.begin() + at, (item->mask & TCIF_PARAM) ? item->lParam : 0);
        // The first tab becomes the selected one. Later inserts keep the same tab selected: with
        // selection 1, an insert at 0 makes it 2.
        if (w->curSel < 0) w->curSel = 0;
        else if (w->curSel >= at && n > 0) ++w->curSel;
        return at;
    }
    case TCM_GETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lp);
        if (!item || index < 0 || index >= n) return FALSE;
        // cchTextMax includes the terminator, so copyText cuts a longer label to fit the caller's
        // buffer.
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
            copyText(w->items[index], static_cast<WPARAM>(item->cchTextMax), reinterpret_cast<LPARAM>(item->pszText));
        if (item->mask & TCIF_PARAM) item->lParam = w->itemData[index];
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        clearItems(w);
        return TRUE;
    case TCM_GETCURSEL: return w->curSel;
    case TCM_SETCURSEL: {
        // A bad index returns -1 and keeps the current tab. On success the previous tab is
        // returned, and the parent gets no notification of the change.
        if (index < 0 || index >= n) return -1;
        const int old = w->curSel;
        w->curSel = index;
        return old;
    }
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void registerSystemClass(LPCWSTR name, WNDPROC proc) {
    ClassRecord rec;
    rec.name = name;
    rec.wc.lpfnWndProc = proc;
    // Left null because the record is copied into the table. GetClassInfoW fills in the name from
    // the stored record when asked.
    rec.wc.lpszClassName = nullptr;
    classes()[{nullptr, lower(name)}] = rec;
}

// The static's initialiser runs once, on the first call. Functions that look up or register
// classes call this first, so the system classes are in the table before it is searched.
void ensureSystemClasses() {
    static const bool done = [] {
        registerSystemClass(L"Button", buttonProc);
        registerSystemClass(L"Edit", editProc);
        registerSystemClass(L"Static", staticProc);
        registerSystemClass(L"ComboBox", comboProc);
        registerSystemClass(L"ListBox", listProc);
        registerSystemClass(L"SysTabControl32", tabProc);
        registerSystemClass(L"#32770", DefDlgProcW);
        registerSystemClass(L"HH Parent", DefWindowProcW);
        return true;
    }();
    (void)done;
}

// Takes a window down with its whole subtree. WM_DESTROY reaches a window before its children,
// while the handle, its text and its children are all still there to be read.
void destroyTree(HWND__* w) {
    SendMessageW(w, WM_DESTROY, 0, 0);
    // Walks a copy, because each child removes itself from w->children as it goes.
    for (HWND child : std::vector<HWND>(w->children)) destroyTree(child);
    if (g_focus == w) g_focus = nullptr;
    if (g_active == w) g_active = nullptr;
    // Both are reset while w is still in liveWindows, so a lookup of the handle made from there
    // still succeeds.
    w->temporary.reset();
    w->attached.reset();
    // The bitmap is deleted only if the window is marked as its owner. One set by a message
    // otherwise belongs to whoever set it.
    if (w->ownsBitmap) DeleteObject(w->bitmap);
    if (HWND__* parent = korWindow(w->parent)) {
        auto& sib = parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    // The handle leaves the set before the memory is freed, so korWindow does not hand out a
    // deleted record.
    liveWindows().erase(w);
    delete w;
}

}  // namespace

// Turns a handle into its record, or null if it is not a live window. The set is searched by
// pointer value and the handle is not dereferenced, so stale handles can be passed in.
HWND__* korWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    return liveWindows().count(hwnd) ? hwnd : nullptr;
}

// ---------------------------------------------------------------- classes
WORD RegisterClassW(const WNDCLASSW* wc) {
    ensureSystemClasses();
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto key = std::make_pair(wc->hInstance, lower(wc->lpszClassName));
    // The key includes the instance, so two modules can register the same name. Within one module,
    // names that differ only in case collide.
    if (classes().count(key)) {
        SetLastError(1410);  // the class already exists
        return 0;
    }
    ClassRecord rec;
    rec.wc = *wc;
    rec.name = wc->lpszClassName;
    // A menu given as a resource id is a number inside the pointer and stays in wc as it is. Only
    // a real string needs a copy.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) rec.menu = wc->lpszMenuName;
    // The pointers are set on the stored record, not on rec, whose strings end with this function.
    // Map nodes do not move, so they hold until the class is unregistered.
    auto& stored = classes()[key] = rec;
    stored.wc.lpszClassName = stored.name.c_str();
    if (!stored.menu.empty()) stored.wc.lpszMenuName = stored.menu.c_str();
    // Nonzero atoms report success. findClass does not look classes up by atom, so windows must be
    // created by class name.
    static WORD atom = 0xC000;
    return atom++;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc) {
    ensureSystemClasses();
    const ClassRecord* rec = findClass(instance, className);
    if (!rec) {
        SetLastError(1411);  // the class does not exist
        return FALSE;
    }
    if (wc) {
        *wc = rec->wc;
        // The name points into the class table and is valid only while the class stays registered.
        if (!wc->lpszClassName) wc->lpszClassName = rec->name.c_str();
    }
    return TRUE;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    // Windows of the class carry on, since each took its own copy of the name and procedure when
    // it was created.
    return classes().erase({instance, lower(className)}) ? TRUE : FALSE;
}

// The end of the chain for all the control procedures. It keeps the text and the two icons, and
// answers 0 to any message it does not know.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_SETTEXT:
        w->text = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
        return TRUE;
    case WM_GETTEXT: return copyText(w->text, wp, lp);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: {
        // Any wParam other than ICON_BIG selects the small icon.
        HICON& slot = wp == ICON_BIG ? w->bigIcon : w->smallIcon;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wp == ICON_BIG ? w->bigIcon : w->smallIcon);
    // The record is freed by the time this returns, so code that sends WM_CLOSE must not use the
    // window afterwards unless its procedure stops the message.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------- windows
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR text, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    ensureSystemClasses();
    const ClassRecord* rec = findClass(instance, className);
    if (!rec) {
        SetLastError(1407);  // cannot find the window class
        return nullptr;
    }
    // Checked before anything is allocated, so a failure leaves nothing behind.
    if (parent && !korWindow(parent)) {
        SetLastError(1400);  // invalid window handle
        return nullptr;
    }
    auto* w = new HWND__;
    w->className = rec->name;
    w->text = text && !IS_INTRESOURCE(text) ? text : L"";
    w->style = style;
    w->exStyle = exStyle;
    // The same argument is a child's control id or a top-level window's menu. Only the id is kept,
    // and other windows get 0.
    w->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(menuOrId)) : 0;
    w->parent = parent;
    // Stored as edges relative to the parent: x 10, y 20, width 100, height 50 give {10, 20, 110,
    // 70}.
    w->rect = RECT{x, y, x + width, y + height};
    w->proc = rec->wc.lpfnWndProc;
    w->instance = instance;
    // Must come before WM_CREATE, because SendMessageW drops messages to handles that are not in
    // the set.
    liveWindows().insert(w);
    if (parent) parent->children.push_back(w);
    // The procedure gets param itself in lParam, with no CREATESTRUCT around it.
    SendMessageW(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(param));
    return w;
}

BOOL DestroyWindow(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    if (!w) return FALSE;
    destroyTree(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return korWindow(hwnd) ? TRUE : FALSE; }
HWND GetParent(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    return w ? w->parent : nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
    HWND__* w = korWindow(dialog);
    if (!w) return nullptr;
    // Only direct children are searched, in creation order, so the first of two controls with the
    // same id is found.
    for (HWND c : w->children)
        if (c->id == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    return w ? w->id : 0;
}

// Runs the procedure directly and returns its result; there is no queue. The procedure is read
// anew for each message, so a subclass takes effect with the next one. A dead handle gives 0.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND__* w = korWindow(hwnd);
    if (!w) return 0;
    return w->proc ? w->proc(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

// This is how a subclass passes a message on to the procedure it replaced. The handle is not
// checked here, and the control procedures rely on it being live.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return proc ? proc(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    HWND__* w = korWindow(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    HWND__* w = korWindow(hwnd);
    if (!w) return 0;
    // Read before the switch overwrites it. A result of 0 can mean a dead window, an unknown index
    // or an old value of 0.
    LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
    // Writes the bits only. Changing WS_VISIBLE or WS_DISABLED this way sends no WM_SHOWWINDOW or
    // WM_ENABLE, unlike ShowWindow and EnableWindow.
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWLP_ID: w->id = static_cast<int>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    default: return 0;
    }
    return old;
}

WNDPROC korGetWindowProc(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    return w ? w->proc : nullptr;
}

// The previous procedure is returned so that the new one can chain to it through CallWindowProcW.
// With a null procedure, SendMessageW falls back to DefWindowProcW.
WNDPROC korSetWindowProc(HWND hwnd, WNDPROC proc) {
    HWND__* w = korWindow(hwnd);
    if (!w) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!korWindow(hwnd)) return FALSE;
    // Goes through the window procedure, so an edit notifies its parent and a drop-down list
    // selects an item. Null text is sent as an empty string.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // A dead window returns 0 without touching the buffer, so it is made an empty string first.
    buffer[0] = 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

std::wstring korGetWindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // One more character than the length leaves room for the terminator: "OK" needs 3, then the
    // resize cuts the string back to the 2 characters copied. A dead window yields an empty
    // string.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

// Gives the name as the class was registered, whatever case the window was created with.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
    HWND__* w = korWindow(hwnd);
    if (!w) return 0;
    return static_cast<int>(copyText(w->className, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    HWND__* w = korWindow(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable) w->style &= ~static_cast<DWORD>(WS_DISABLED);
    else w->style |= WS_DISABLED;
    // The two values are equal exactly when the state changes: a disabled window being enabled, or
    // an enabled one being disabled. Repeating the same state sends nothing.
    if (wasDisabled == (enable ? TRUE : FALSE)) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (!enable && g_focus == hwnd) g_focus = nullptr;
    // The result is the earlier disabled state, so FALSE can also mean that the window was enabled
    // before.
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    HWND__* w = korWindow(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    // SW_HIDE hides, and every other command just shows the window.
    if (command == SW_HIDE) w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    else w->style |= WS_VISIBLE;
    if (wasVisible != ((w->style & WS_VISIBLE) ? TRUE : FALSE))
        SendMessageW(hwnd, WM_SHOWWINDOW, (w->style & WS_VISIBLE) ? TRUE : FALSE, 0);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    // A window counts as visible only if all its ancestors are visible too.
    for (HWND__* w = korWindow(hwnd); w; w = korWindow(w->parent))
        if (!(w->style & WS_VISIBLE)) return FALSE;
    // For a dead handle the loop body never runs, so the handle is looked up again here to give
    // FALSE.
    return korWindow(hwnd) ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
    HWND old = g_focus;
    if (hwnd && !korWindow(hwnd)) return nullptr;
    // The old window is told while g_focus still names it, and the new one only after the switch.
    // Setting the focus to the window that already has it sends neither message.
    if (old && old != hwnd) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    g_focus = hwnd;
    if (hwnd && old != hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return korWindow(g_focus) ? g_focus : nullptr; }

// Only records the window and sends no activation messages. The previous one is returned if it is
// still alive.
HWND SetActiveWindow(HWND hwnd) {
    if (hwnd && !korWindow(hwnd)) return nullptr;
    HWND old = g_active;
    g_active = hwnd;
    return korWindow(old) ? old : nullptr;
}

HWND GetActiveWindow() { return korWindow(g_active) ? g_active : nullptr; }

BOOL RedrawWindow(HWND hwnd, const RECT*, void*, UINT flags) {
    HWND__* w = korWindow(hwnd);
    if (!w) return FALSE;
    // Nothing is painted: the request is counted, once per call even with both flags, and
    // korRedrawCount reads the total. The rectangle has no effect.
    if (flags & (RDW_INVALIDATE | RDW_UPDATENOW)) ++w->redraws;
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) { return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE); }

int korRedrawCount(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    return w ? w->redraws : 0;
}

// The origin is 0, 0 and the whole window is client area, as no frame is modelled: {10, 20, 110,
// 70} gives {0, 0, 100, 50}.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
    HWND__* w = korWindow(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    HWND__* w = korWindow(hwnd);
    if (!w || !rect) return FALSE;
    // Mapping the window's own origin adds up its offset and those of its ancestors. A control at
    // 10, 20 in a dialog at 100, 50 starts at 110, 70.
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    *rect = RECT{p.x, p.y, p.x + w->rect.right - w->rect.left, p.y + w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    HWND__* w = korWindow(hwnd);
    if (!w) return FALSE;
    // Children store positions relative to the parent, so they move along without being changed.
    // No size or move message is sent.
    w->rect = RECT{x, y, x + width, y + height};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!korWindow(hwnd) || !point) return FALSE;
    // The loop includes the window itself, because its rect is relative to its parent.
    // ScreenToClient walks the same chain and subtracts, so the two undo each other.
    for (HWND__* w = korWindow(hwnd); w; w = korWindow(w->parent)) {
        point->x += w->rect.left;
        point->y += w->rect.top;
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!korWindow(hwnd) || !point) return FALSE;
    for (HWND__* w = korWindow(hwnd); w; w = korWindow(w->parent)) {
        point->x -= w->rect.left;
        point->y -= w->rect.top;
    }
    return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND ctl = GetDlgItem(dialog, id);
    if (!ctl) return FALSE;
    // Sets the state of this one control. Other radio buttons are not cleared and no BN_CLICKED
    // follows, unlike BM_CLICK.
    SendMessageW(ctl, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND ctl = GetDlgItem(dialog, id);
    return ctl ? static_cast<UINT>(SendMessageW(ctl, BM_GETCHECK, 0, 0)) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND ctl = GetDlgItem(dialog, id);
    return ctl ? SetWindowTextW(ctl, text) : FALSE;
}

HWND korFirstChild(HWND parent) {
    HWND__* w = korWindow(parent);
    return w && !w->children.empty() ? w->children.front() : nullptr;
}

// Together with korFirstChild this walks the children in creation order. The next sibling has to
// be fetched before the current one is destroyed, since a dead handle yields null.
HWND korNextSibling(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    if (!w) return nullptr;
    HWND__* parent = korWindow(w->parent);
    if (!parent) return nullptr;
    auto& sib = parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    return it == sib.end() || it + 1 == sib.end() ? nullptr : *(it + 1);
}

// ---------------------------------------------------------------- modules, resources
HINSTANCE korInstanceOf(const void* addressInModule) {
    Dl_info info{};
    // dladdr finds the loaded module that contains the address, and that module's base address
    // serves as its HINSTANCE. An address outside any loaded module gives null.
    if (!addressInModule || !dladdr(addressInModule, &info) || !info.dli_fbase) return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

namespace {

// A module's resource tables and the icons loaded from them. Loaded icons
// are shared handles that live as long as the module's resources: they go
// when the module unregisters them (or at exit), never one by one.
struct ModuleResources {
    // Borrowed, not owned: the tables must outlive the registration.
    const KorModuleResources* tables = nullptr;
    // Keyed by the address of the resource entry, so a lookup by name or by id that finds the same
    // entry shares one icon.
    std::map<const KorImageResource*, std::unique_ptr<HICON__>> icons;
};

std::map<HINSTANCE, ModuleResources>& moduleResources() {
    static std::map<HINSTANCE, ModuleResources> table;
    return table;
}

// An entry is known either by a nonzero id or, with id 0, by its name. A numeric name is matched
// only against ids and a string only against names, ignoring case.
const KorImageResource* findImage(const KorImageResource* list, int count, LPCWSTR name) {
    if (!list || !name) return nullptr;
    for (int i = 0; i < count; ++i) {
        const KorImageResource& r = list[i];
        if (IS_INTRESOURCE(name) ? (r.id != 0 && r.id == LOWORD(name))
                                 : (r.id == 0 && r.name && lower(r.name) == lower(name)))
            return &r;
    }
    return nullptr;
}

}  // namespace

void korRegisterModuleResources(HINSTANCE instance, const KorModuleResources* resources) {
    // Registering an instance again replaces its entry and destroys the icons loaded under the old
    // one, so handles to them must not be used any more.
    if (instance && resources) moduleResources()[instance] = ModuleResources{resources, {}};
}

// Frees the module's loaded icons as well, so windows should no longer hold them at this point.
void korUnregisterModuleResources(HINSTANCE instance) { moduleResources().erase(instance); }

const KorDlgTemplate* korFindDialogTemplate(HINSTANCE instance, int id) {
    auto it = moduleResources().find(instance);
    if (it == moduleResources().end()) return nullptr;
    const KorModuleResources* tables = it->second.tables;
    for (int i = 0; i < tables->dialogCount; ++i)
        if (tables->dialogs[i] && tables->dialogs[i]->id == id) return tables->dialogs[i];
    return nullptr;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    auto it = moduleResources().find(module);
    // Resource types given as strings are not supported, and neither is a module that has not
    // registered its tables.
    if (it == moduleResources().end() || !name || !IS_INTRESOURCE(type)) return nullptr;
    const void* found = nullptr;
    if (type == RT_DIALOG) {
        if (IS_INTRESOURCE(name)) found = korFindDialogTemplate(module, LOWORD(name));
    } else if (type == RT_BITMAP) {
        found = findImage(it->second.tables->bitmaps, it->second.tables->bitmapCount, name);
    } else if (type == RT_GROUP_ICON || type == RT_ICON) {
        found = findImage(it->second.tables->icons, it->second.tables->iconCount, name);
    }
    if (!found) SetLastError(1814);  // the resource name cannot be found
    // The handle is the address of the table entry itself: a KorDlgTemplate for RT_DIALOG, a
    // KorImageResource for bitmaps and icons. Whoever uses it must know which type was asked for.
    return reinterpret_cast<HRSRC>(const_cast<void*>(found));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    auto it = moduleResources().find(instance);
    if (it == moduleResources().end()) return nullptr;
    const KorImageResource* r = findImage(it->second.tables->bitmaps, it->second.tables->bitmapCount, name);
    KorImage image;
    // Each call decodes the image again and makes a new bitmap; unlike icons, nothing is cached.
    if (!r || !korDecodeDib(r->dib, r->size, &image, nullptr)) return nullptr;
    return korCreateBitmap(image);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (!instance) {
        // Both names give the same 32 by 32 icon, built once on first use.
        if (name != IDI_APPLICATION && name != IDI_ERROR) return nullptr;
        static HICON__ application = [] { HICON__ i; i.image.width = i.image.height = 32;
            i.image.pixels.assign(32 * 32, 0xFFFFFFFFu); i.shared = true; return i; }();
        return &application;
    }
    // A loaded icon is shared: every load of the same resource gives one handle.
    auto module = moduleResources().find(instance);
    if (module == moduleResources().end()) {
        SetLastError(1814);
        return nullptr;
    }
    const KorImageResource* r = findImage(module->second.tables->icons, module->second.tables->iconCount, name);
    if (!r) {
        SetLastError(1814);
        return nullptr;
    }
    // This creates an empty slot on the first load. If decoding fails the slot stays empty, so the
    // next call tries again.
    std::unique_ptr<HICON__>& slot = module->second.icons[r];
    if (!slot) {
        KorImage image;
        if (!korDecodeDib(r->dib, r->size, &image, nullptr)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        slot = std::make_unique<HICON__>();
        slot->image = std::move(image);
        slot->shared = true;
    }
    return slot.get();
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only the standard arrow is available, and only without an instance. It is one static object,
    // so each call returns the same handle.
    if (instance || name != IDC_ARROW) return nullptr;
    static HICON__ arrow = [] { HICON__ i; i.image.width = i.image.height = 32;
        i.image.pixels.assign(32 * 32, 0u); i.shared = true; return i; }();
    return &arrow;
}
