// The MFC stand-in, core part: CString on std::wstring, the string and
// pointer arrays, CObject with run-time class records, exceptions and CFile.
// MFC's Unicode build is the model: TCHAR is wchar_t, and "%s" in a wide
// format takes a wide string.
#pragma once

#include "host/win/windows.h"

#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

// Gives MFC-style code its base types on top of the C++ standard library: text is held in a
// std::wstring, array elements in a std::vector and an open file as an int descriptor. The class
// macros generate one static record for a class and link it to its base through a function, so
// IsKindOf can start at an object's own record and look towards the root. Exceptions and files
// carry such records too, and an exception travels by pointer until its catcher deletes it.
// Element and character access by index goes through at(), so a bad index throws instead of
// reading elsewhere.
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
#define PASCAL
#define AFXAPI
#define AFX_EXT_CLASS
#define afx_msg

// ---------------------------------------------------------------- CString
class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    // Null gives an empty string, and so does an integer resource id such as MAKEINTRESOURCE(101):
    // its value is below 0x10000 and no address of text. The test must come before std::wstring
    // reads through the pointer.
    CString(const wchar_t* text) : m_str(text && !IS_INTRESOURCE(text) ? text : L"") {}
    // Takes exactly length characters without looking for a zero, so text must have that many
    // readable ones, and embedded zeros are kept. A negative length counts as 0: (L"abcdef", 3)
    // gives abc, (L"abc", -2) an empty string.
    CString(const wchar_t* text, int length) : m_str(text ? std::wstring(text, static_cast<size_t>(length > 0 ? length : 0)) : std::wstring()) {}
    CString(const std::wstring& text) : m_str(text) {}
    // Narrow text is UTF-8.
    CString(const char* utf8) : m_str(utf8 ? korFromUtf8(utf8) : std::wstring()) {}
    CString(wchar_t ch, int repeat = 1) : m_str(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const wchar_t* text) { m_str = text ? text : L""; return *this; }
    CString& operator=(wchar_t ch) { m_str.assign(1, ch); return *this; }
    CString& operator=(const char* utf8) { m_str = utf8 ? korFromUtf8(utf8) : std::wstring(); return *this; }
    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(const wchar_t* s) { if (s) m_str += s; return *this; }
    CString& operator+=(wchar_t ch) { m_str += ch; return *this; }

    // Lends the internal text without a copy. The pointer holds until the string is changed or
    // destroyed, so the result of a call such as Left(3) has to be stored in a CString before its
    // pointer is kept.
    operator const wchar_t*() const { return m_str.c_str(); }
    const wchar_t* GetString() const { return m_str.c_str(); }
    const std::wstring& str() const { return m_str; }
    std::string toUtf8() const { return korToUtf8(m_str); }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // A negative index becomes a very large size_t, for which at() throws std::out_of_range. Index
    // GetLength() throws as well, so a loop that runs to the terminating zero needs GetString().
    wchar_t GetAt(int i) const { return m_str.at(static_cast<size_t>(i)); }
    void SetAt(int i, wchar_t ch) { m_str.at(static_cast<size_t>(i)) = ch; }
    wchar_t operator[](int i) const { return GetAt(i); }

    int Compare(const wchar_t* s) const { return std::wcscmp(m_str.c_str(), s ? s : L""); }
    int CompareNoCase(const wchar_t* s) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* chars) const;
    int Replace(wchar_t from, wchar_t to);
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* s);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(const wchar_t* chars);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(const wchar_t* chars);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString SpanIncluding(const wchar_t* chars) const;
    CString SpanExcluding(const wchar_t* chars) const;
    // start carries the position from one call to the next: set it to 0 and pass the same variable
    // back untouched. The string itself doesn't change, so separate scans can each keep their own
    // start.
    CString Tokenize(const wchar_t* separators, int& start) const;

    // printf formatting in the manner of MSVC's wide functions: %s and %c
    // take wide arguments, %S and %hs narrow ones, %I64d a 64-bit integer.
    void Format(const wchar_t* format, ...);
    // Arguments behind the dots are not converted to what the format names. Pass a CString as
    // GetString(), because the object itself is not the pointer that %s reads.
    void AppendFormat(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

    // A writable buffer of at least minLength characters (plus the zero);
    // ReleaseBuffer(-1) takes the text up to the first zero.
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    // Ends direct writing through GetBuffer. Give the length when the text written may contain a
    // zero, since -1 would cut it there.
    void ReleaseBuffer(int newLength = -1);

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.m_str + (b ? b : L"")); }
    friend CString operator+(const wchar_t* a, const CString& b) { return CString((a ? std::wstring(a) : std::wstring()) + b.m_str); }
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_str + b); }
    friend CString operator+(wchar_t a, const CString& b) { return CString(std::wstring(1, a) + b.m_str); }
    // Compares the full text with its length, whereas the pointer forms stop at the first zero. A
    // CString holding ab, a zero and c differs from the CString ab but equals the pointer L"ab".
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
    friend bool operator!=(const CString& a, const wchar_t* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const wchar_t* a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
    friend bool operator>(const CString& a, const CString& b) { return a.m_str > b.m_str; }
    friend bool operator<=(const CString& a, const CString& b) { return a.m_str <= b.m_str; }
    friend bool operator>=(const CString& a, const CString& b) { return a.m_str >= b.m_str; }

private:
    std::wstring m_str;
};
typedef CString CStringW;

// Number conversions of the C run-time that the plug-in calls on CStrings.
inline int _wtoi(const wchar_t* s) { return s ? static_cast<int>(std::wcstol(s, nullptr, 10)) : 0; }
// Parsing skips leading blanks and stops at the first character that is no digit: 12mm gives 12.
// Text without a leading number gives 0, so a failed parse looks like a real zero.
inline long _wtol(const wchar_t* s) { return s ? std::wcstol(s, nullptr, 10) : 0; }
inline double _wtof(const wchar_t* s) { return s ? std::wcstod(s, nullptr) : 0.0; }
inline int _ttoi(const wchar_t* s) { return _wtoi(s); }
inline long _ttol(const wchar_t* s) { return _wtol(s); }
inline double _ttof(const wchar_t* s) { return _wtof(s); }
inline double _tstof(const wchar_t* s) { return _wtof(s); }
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);
inline int _tcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
inline int _tcscmp(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
inline size_t _tcslen(const wchar_t* s) { return std::wcslen(s); }
// Copies at most size - 1 characters and always ends with a zero; nonzero
// (and an empty destination) when the text does not fit.
int wcscpy_s(wchar_t* dest, size_t size, const wchar_t* src);
// size is the whole capacity of dest in characters, not the room left: appending de to abc needs
// 6, the zero included.
int wcscat_s(wchar_t* dest, size_t size, const wchar_t* src);
// N comes from a real array: wchar_t name[8] passes 8, which holds 7 characters and the zero. A
// pointer doesn't match and needs the form with an explicit size.
template <size_t N>
int wcscpy_s(wchar_t (&dest)[N], const wchar_t* src) { return wcscpy_s(dest, N, src); }
template <size_t N>
int wcscat_s(wchar_t (&dest)[N], const wchar_t* src) { return wcscat_s(dest, N, src); }

// ---------------------------------------------------------------- run-time classes
class CObject;
// The static record of one run-time class. The IMPLEMENT macros fill it as an aggregate, so the
// order of the fields must match their initialiser list. A null base function ends the chain, and
// a null creator makes CreateObject return null, which callers must test.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CRuntimeClass* m_pNextClass;
    const void* m_pClassInit;

    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

// Uses ordinary static lookup, so a class without its own DECLARE macro yields the record of its
// nearest base: RUNTIME_CLASS(CStringArray) is the record of CObject.
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Goes inside the class body and needs a matching IMPLEMENT macro in one source file. It leaves
// the access at public, so members after it are public until the next specifier.
#define DECLARE_DYNAMIC(class_name)                 \
public:                                             \
    static CRuntimeClass class##class_name;         \
    static CRuntimeClass* _GetBaseClass();          \
    static CRuntimeClass* GetThisClass();           \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// class_name must be a plain, unqualified name, since it is pasted onto class and also turned into
// text: CFile gives classCFile and "CFile". The initialisers are constants and addresses, so the
// record is ready before dynamic initialisation runs.
#define KOR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                       \
    CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); }             \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                   schema, create, &class_name::_GetBaseClass,        \
                                                   nullptr, nullptr};                                 \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }              \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    KOR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The creator is a member function and may therefore use a protected default constructor, but the
// class must have a default constructor. The object comes from new and belongs to whoever called
// CreateObject.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                  \
    CObject* class_name::CreateObject() { return new class_name; }        \
    KOR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

class CObject {
public:
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }
    virtual CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    virtual ~CObject() = default;
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// ---------------------------------------------------------------- exceptions
// MFC throws exceptions by pointer; the catcher calls Delete().
class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // The exception must come from new and must not be touched after this call. To pass it on, use
    // a bare throw and leave the deletion to the next catcher.
    void Delete() { delete this; }
    virtual BOOL GetErrorMessage(LPTSTR buffer, UINT size, UINT* helpContext = nullptr) const;
};
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};
class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
};
class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    // The causes count up from none = 0 without gaps: fileNotFound is 2, sharingViolation 11,
    // endOfFile 14. Inserting one in the middle renumbers those behind it.
    enum { none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied, invalidFile,
           removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation, lockViolation, diskFull, endOfFile };
    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    BOOL GetErrorMessage(LPTSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);

// ---------------------------------------------------------------- arrays
// CArray-style array: index access, SetSize with growth, Add, InsertAt,
// RemoveAt, RemoveAll; indices are ints as MFC has them.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // Growing adds value-initialised elements, so numbers start at 0 and pointers at null;
    // shrinking destroys the tail, and a negative size empties the array. References and GetData()
    // pointers may be invalid afterwards.
    void SetSize(INT_PTR size, INT_PTR growBy = -1) {
        if (growBy > 0) m_growBy = growBy;
        m_items.resize(static_cast<size_t>(size > 0 ? size : 0));
    }
    void RemoveAll() { m_items.clear(); }
    void FreeExtra() { m_items.shrink_to_fit(); }
    // A bad index throws std::out_of_range, which a catch of CException* doesn't see.
    TYPE& GetAt(INT_PTR i) { return m_items.at(static_cast<size_t>(i)); }
    const TYPE& GetAt(INT_PTR i) const { return m_items.at(static_cast<size_t>(i)); }
    void SetAt(INT_PTR i, ARG_TYPE v) { m_items.at(static_cast<size_t>(i)) = v; }
    TYPE& ElementAt(INT_PTR i) { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }
    // Writing index 5 in an array of 2 first grows it to 6, leaving indices 2 to 4
    // value-initialised. A negative index skips the growth and throws in SetAt.
    void SetAtGrow(INT_PTR i, ARG_TYPE v) {
        if (i >= GetSize()) SetSize(i + 1);
        SetAt(i, v);
    }
    INT_PTR Add(ARG_TYPE v) {
        m_items.push_back(v);
        return GetSize() - 1;
    }
    // Returns the index of the first element added. other must be a different array, because a
    // vector can't insert a range of its own elements.
    INT_PTR Append(const CArray& other) {
        const INT_PTR at = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return at;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    // An index past the end fills the gap first: with 2 elements, InsertAt(4, v) grows to 4 and
    // then inserts, giving 5. Neither i nor count may be negative.
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1) {
        if (i > GetSize()) SetSize(i);
        m_items.insert(m_items.begin() + i, static_cast<size_t>(count), v);
    }
    // A start outside the array is ignored without an exception, and count is cut at the end: with
    // 5 elements, RemoveAt(3, 10) sets end to 5 and removes two.
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        const INT_PTR end = i + count > GetSize() ? GetSize() : i + count;
        m_items.erase(m_items.begin() + i, m_items.begin() + end);
    }

private:
    std::vector<TYPE> m_items;
    INT_PTR m_growBy = 0;
};

// Elements are CStrings but arguments travel as plain pointers, so text ends at its first zero and
// null is stored as an empty string. The two Add overloads also hide the base Add, so they must
// cover both argument kinds.
class CStringArray : public CArray<CString, LPCTSTR> {
public:
    INT_PTR Add(LPCTSTR s) { return CArray<CString, LPCTSTR>::Add(s); }
    INT_PTR Add(const CString& s) { return CArray<CString, LPCTSTR>::Add(s); }
};
// The array holds bare pointers; removing one or destroying the array doesn't delete what it
// points to.
typedef CArray<void*, void*> CPtrArray;
typedef CArray<CObject*, CObject*> CObArray;
typedef CArray<DWORD, DWORD> CDWordArray;
typedef CArray<UINT, UINT> CUIntArray;
typedef CArray<WORD, WORD> CWordArray;

// ---------------------------------------------------------------- CFile
class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    // The share values form a number and not single bits: shareDenyRead 0x30 contains the bits of
    // both 0x10 and 0x20, so mask with 0x70 and compare. modeRead is 0 and can't be tested with &
    // either. modeCreate | modeWrite | shareDenyWrite is 0x1021.
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    CFile() = default;
    // Opens the file; throws CFileException* when it cannot be opened.
    CFile(LPCTSTR fileName, UINT openFlags);
    ~CFile() override;
    // The descriptor has one owner; a copied object would hold the same one.
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Share flags are kept among the files this process has open: a file
    // opened with shareDenyWrite cannot be opened for writing again, and so on.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);  // throws CFileException* on failure
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    virtual void Abort();
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    bool IsOpen() const { return m_fd >= 0; }

private:
    // -1 means closed. 0 is a valid descriptor, which is why IsOpen tests for >= 0.
    int m_fd = -1;
    UINT m_flags = 0;
    CString m_strFileName;
};
