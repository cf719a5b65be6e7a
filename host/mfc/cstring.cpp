// CString: the MFC string on std::wstring, formatted by the host's wide
// printf (MSVC's rules).
#include "host/mfc/afx.h"
#include "host/ed/edprint.h"

#include <algorithm>
#include <cwctype>

namespace {

bool inSet(wchar_t c, const wchar_t* chars) { return chars && std::wcschr(chars, c) && c != 0; }

// The host's formatter already follows MSVC's wide rules (%s wide, %S and
// %hs narrow UTF-8); only MSVC's explicit integer sizes are spelled the C way.
std::wstring withCSizes(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%') continue;
        ++p;
        while (*p && (std::wcschr(L"-+ #0.*", *p) || std::iswdigit(*p))) out += *p++;
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            out += L"ll";
            p += 2;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 2;
        } else if (*p) {
            out += *p;
        } else {
            break;
        }
    }
    return out;
}

}  // namespace

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
    a = a ? a : L"";
    b = b ? b : L"";
    for (;; ++a, ++b) {
        const wint_t x = std::towlower(*a), y = std::towlower(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) {
    a = a ? a : L"";
    b = b ? b : L"";
    for (size_t i = 0; i < n; ++i, ++a, ++b) {
        const wint_t x = std::towlower(*a), y = std::towlower(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
    return 0;
}

int wcscpy_s(wchar_t* dest, size_t size, const wchar_t* src) {
    if (!dest || size == 0) return EINVAL;
    if (!src) {
        dest[0] = 0;
        return EINVAL;
    }
    const size_t n = std::wcslen(src);
    if (n >= size) {
        dest[0] = 0;
        return ERANGE;
    }
    std::wmemcpy(dest, src, n + 1);
    return 0;
}

int wcscat_s(wchar_t* dest, size_t size, const wchar_t* src) {
    if (!dest || size == 0) return EINVAL;
    const size_t have = std::wcslen(dest);
    if (!src || have >= size) return EINVAL;
    const size_t n = std::wcslen(src);
    if (have + n >= size) {
        dest[0] = 0;
        return ERANGE;
    }
    std::wmemcpy(dest + have, src, n + 1);
    return 0;
}

int CString::CompareNoCase(const wchar_t* s) const { return _wcsicmp(m_str.c_str(), s); }

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    const size_t at = m_str.find(ch, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    const size_t at = m_str.find(sub, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const {
    const size_t at = m_str.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const wchar_t* chars) const {
    if (!chars || !*chars) return -1;
    const size_t at = m_str.find_first_of(chars);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(wchar_t from, wchar_t to) {
    int n = 0;
    for (auto& c : m_str)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const wchar_t* from, const wchar_t* to) {
    if (!from || !*from) return 0;
    const std::wstring f = from, t = to ? to : L"";
    int n = 0;
    std::wstring out;
    size_t pos = 0, at;
    while ((at = m_str.find(f, pos)) != std::wstring::npos) {
        out.append(m_str, pos, at - pos);
        out += t;
        pos = at + f.size();
        ++n;
    }
    out.append(m_str, pos, std::wstring::npos);
    m_str = out;
    return n;
}

int CString::Remove(wchar_t ch) {
    const size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, wchar_t ch) {
    index = std::clamp(index, 0, GetLength());
    m_str.insert(m_str.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, const wchar_t* s) {
    index = std::clamp(index, 0, GetLength());
    if (s) m_str.insert(static_cast<size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength()) m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::TrimLeft() {
    size_t b = 0;
    while (b < m_str.size() && std::iswspace(m_str[b])) ++b;
    m_str.erase(0, b);
    return *this;
}

CString& CString::TrimLeft(wchar_t ch) {
    size_t b = 0;
    while (b < m_str.size() && m_str[b] == ch) ++b;
    m_str.erase(0, b);
    return *this;
}

CString& CString::TrimLeft(const wchar_t* chars) {
    size_t b = 0;
    while (b < m_str.size() && inSet(m_str[b], chars)) ++b;
    m_str.erase(0, b);
    return *this;
}

CString& CString::TrimRight() {
    size_t e = m_str.size();
    while (e > 0 && std::iswspace(m_str[e - 1])) --e;
    m_str.erase(e);
    return *this;
}

CString& CString::TrimRight(wchar_t ch) {
    size_t e = m_str.size();
    while (e > 0 && m_str[e - 1] == ch) --e;
    m_str.erase(e);
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars) {
    size_t e = m_str.size();
    while (e > 0 && inSet(m_str[e - 1], chars)) --e;
    m_str.erase(e);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::MakeUpper() {
    for (auto& c : m_str) c = static_cast<wchar_t>(std::towupper(c));
    return *this;
}

CString& CString::MakeLower() {
    for (auto& c : m_str) c = static_cast<wchar_t>(std::towlower(c));
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString CString::SpanIncluding(const wchar_t* chars) const {
    size_t n = 0;
    while (n < m_str.size() && inSet(m_str[n], chars)) ++n;
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t* chars) const {
    size_t n = 0;
    while (n < m_str.size() && !inSet(m_str[n], chars)) ++n;
    return CString(m_str.substr(0, n));
}

CString CString::Tokenize(const wchar_t* separators, int& start) const {
    if (start < 0) return CString();
    size_t b = static_cast<size_t>(start);
    while (b < m_str.size() && inSet(m_str[b], separators)) ++b;
    if (b >= m_str.size()) {
        start = -1;
        return CString();
    }
    size_t e = b;
    while (e < m_str.size() && !inSet(m_str[e], separators)) ++e;
    start = static_cast<int>(e < m_str.size() ? e + 1 : e);
    return CString(m_str.substr(b, e - b));
}

void CString::FormatV(const wchar_t* format, va_list args) {
    if (!format) {
        m_str.clear();
        return;
    }
    m_str = korEdFormat(withCSizes(format).c_str(), args);
}

void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    m_str += more.m_str;
}

wchar_t* CString::GetBuffer(int minLength) {
    const size_t want = static_cast<size_t>(std::max(minLength, GetLength()));
    m_str.resize(want + 1, L'\0');
    m_str[want] = L'\0';
    m_str.resize(want + 1);
    // The extra character holds the zero that ReleaseBuffer looks for.
    return m_str.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
    wchar_t* p = GetBuffer(length);
    m_str.resize(static_cast<size_t>(std::max(length, 0)) + 1);
    m_str[static_cast<size_t>(std::max(length, 0))] = L'\0';
    return p;
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        const size_t zero = m_str.find(L'\0');
        if (zero != std::wstring::npos) m_str.resize(zero);
    } else {
        m_str.resize(std::min(static_cast<size_t>(newLength), m_str.size()));
    }
}
