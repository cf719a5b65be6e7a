// Handles, ids, entity names, run-time classes, the DXF filer, extents and
// the object and entity bases: open state, erase, extended data, extension
// dictionaries, persistent reactors, copies and the object-level and
// entity-level DXF groups.
#include "host/db/dbmain.h"

#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbtables.h"
#include "host/db/resbuf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <span>
#include <unordered_set>
#include <utility>

// Turns DXF groups into object and entity state and back, and sends open, close and erase requests
// to the database that owns the object. Reading goes from AcDbEntity::dxfInFields into
// AcDbObject::dxfInFields, which cuts the extended data off the tail first; the entity level then
// cuts off an embedded object, reads the common groups and leaves the rest in the filer. Writing
// follows the same order, but extended and embedded data are only noted in the filer and appended
// by takeGroups. The entity's property setters check their arguments, then call
// assertWriteEnabled, and only then change a field, so a refused call changes nothing.
const AcDbObjectId AcDbObjectId::kNull;

const wchar_t* acadErrorStatusText(Acad::ErrorStatus es) {
    // The status value is the index into this table, so the names must stand in the order of the
    // enumerators. A new status needs its name at the same position, or the texts after it shift.
    static const wchar_t* const names[] = {
        L"eOk", L"eNotImplementedYet", L"eNotApplicable", L"eInvalidInput", L"eAmbiguousInput",
        L"eKeyNotFound", L"eDuplicateKey", L"eInvalidIndex", L"eNullObjectId", L"eNullObjectPointer",
        L"eNullEntityPointer", L"eNotAnEntity", L"eWrongObjectType", L"eWrongDatabase", L"eNoDatabase",
        L"eNotInDatabase", L"eAlreadyInDb", L"eObjectToBeDeleted", L"eWasErased", L"ePermanentlyErased",
        L"eWasNotErased", L"eWasOpenForRead", L"eWasOpenForWrite", L"eWasOpenForNotify",
        L"eWasNotOpenForWrite", L"eNotOpenForRead", L"eNotOpenForWrite", L"eAtMaxReaders",
        L"eIsWriteProtected", L"eLockViolation", L"eHandleExists", L"eNotInGroup", L"eDegenerateGeometry",
        L"eInvalidExtents", L"eNullExtents", L"eNonPlanarEntity", L"eFileNotFound", L"eFileAccessErr",
        L"eFilerError", L"eBadDxfSequence", L"eInvalidDxfCode", L"eDwgNeedsRecovery", L"eOutOfMemory",
        L"eOutOfRange", L"eInvalidKey", L"eCannotBeErasedByCaller", L"eDuplicateRecordName",
        L"eSelfReference", L"eNoInterface", L"eRegappIdNotFound",
    };
    // A negative value becomes a huge index here, so the one upper bound check below covers both
    // ends.
    const auto i = static_cast<size_t>(es);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : L"eUnknownStatus";
}

// --- Handles ---

AcDbHandle AcDbHandle::fromHex(std::string_view hex) {
    while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t' || hex.back() == '\r')) hex.remove_suffix(1);
    // Seventeen digits would shift the first one out of the 64 bits, so longer text is refused
    // rather than cut. Empty text, or a character that is no hex digit, gives the default handle
    // as well.
    if (hex.empty() || hex.size() > 16) return AcDbHandle();
    // At most 16 digits: the value cannot overflow.
    std::uint64_t v = 0;
    for (const char c : hex) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return AcDbHandle();
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 << 4 | 15 = 31.
        v = v << 4 | digit;
    }
    return AcDbHandle(v);
}

// to_chars writes lower-case hex without leading zeros, so the letters are raised afterwards. A
// 64-bit value needs at most 16 digits, which fit the buffer; the value 0 gives "0".
std::string AcDbHandle::toHex() const {
    char buf[20];
    const auto r = std::to_chars(buf, buf + sizeof(buf), m_value, 16);
    std::string s(buf, r.ptr);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// --- Ids and entity names ---

bool AcDbObjectId::isValid() const {
    const AcDbDatabase* db = database();
    if (!db) return false;
    const AcDbObject* obj = db->objectPointer(*this);
    return obj && !obj->isErased();
}

// Not the opposite of isValid: an id that is null, or whose database or object is not found, is
// neither valid nor erased.
bool AcDbObjectId::isErased() const {
    const AcDbDatabase* db = database();
    const AcDbObject* obj = db ? db->objectPointer(*this) : nullptr;
    return obj && obj->isErased();
}

AcDbHandle AcDbObjectId::handle() const {
    const AcDbDatabase* db = database();
    return db ? db->handleOf(*this) : AcDbHandle();
}

AcDbDatabase* AcDbObjectId::database() const { return isNull() ? nullptr : AcDbDatabase::fromSerial(m_db); }

// An erased object has no class here, just as it is not valid, so callers must be ready for null.
const AcRxClass* AcDbObjectId::objectClass() const {
    const AcDbDatabase* db = database();
    const AcDbObject* obj = db ? db->objectPointer(*this) : nullptr;
    return (obj && !obj->isErased()) ? obj->isA() : nullptr;
}

// Packs the id as the pair of database serial and slot; acdbGetObjectId reads the same pair back.
// It does not look at the object and cannot fail.
Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id) {
    name[0] = id.dbSerial();
    name[1] = id.slot();
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
    id = AcDbObjectId();
    // The elements of the name are wider than the 32-bit parts of an id, so they are checked
    // before the casts; otherwise 0x100000001 would be cut to 1 and name another database or slot.
    if (name[0] < 0 || name[1] < 0 || name[0] > 0xFFFFFFFFLL || name[1] > 0xFFFFFFFFLL) return Acad::eInvalidInput;
    // Serial 0 stands for no database: the pair (0, 0) is the null id and succeeds, while (0, 5)
    // is refused. Whether an object stands in the slot is not checked for other pairs.
    if (name[0] == 0) return name[1] == 0 ? Acad::eOk : Acad::eInvalidInput;
    id = AcDbObjectId::fromParts(static_cast<std::uint32_t>(name[0]), static_cast<std::uint32_t>(name[1]));
    return Acad::eOk;
}

// --- Run-time classes ---

namespace {
// Raises only the ASCII letters, independent of the locale, so that registering and looking up
// build the same key.
std::wstring upper(std::wstring_view s) {
    std::wstring u(s);
    for (wchar_t& c : u)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return u;
}

// The map is made on first use, so a class object constructed during static initialization finds
// it ready in whatever order that happens. It holds plain pointers: a registered AcRxClass has to
// live as long as lookups are made.
std::map<std::wstring, const AcRxClass*>& classRegistry() {
    static std::map<std::wstring, const AcRxClass*> registry;
    return registry;
}
}  // namespace

AcRxClass::AcRxClass(const wchar_t* name, const wchar_t* dxfName, const AcRxClass* parent, AcDbObject* (*create)())
    : m_name(name), m_dxfName(dxfName), m_parent(parent), m_create(create) {
    // Only classes that have a DXF name and can be created are found by name; abstract ones stay
    // out. emplace keeps the entry already there, so the first class registered under a name wins.
    if (dxfName && *dxfName && create) classRegistry().emplace(upper(dxfName), this);
}

// A class counts as derived from itself, since the walk starts at this. It compares addresses, so
// there must be one AcRxClass object for a class.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    for (const AcRxClass* c = this; c; c = c->m_parent)
        if (c == other) return true;
    return false;
}

const AcRxClass* AcRxClass::findByDxfName(std::wstring_view dxfName) {
    // A class enters the registry when its AcRxClass object is constructed, so the classes are
    // registered before the lookup; without this a class not used yet would not be found.
    korRegisterDatabaseClasses();
    const auto& reg = classRegistry();
    const auto it = reg.find(upper(dxfName));
    return it == reg.end() ? nullptr : it->second;
}

// --- Filer ---

AcDbDxfFiler::AcDbDxfFiler(AcDbDatabase* db, AcDbDxfGroups groups, int dxfVersion)
    : m_db(db), m_version(dxfVersion), m_reading(true), m_groups(std::move(groups)) {}

// An object writes a few dozen groups: room for them from the start.
AcDbDxfFiler::AcDbDxfFiler(AcDbDatabase* db, int dxfVersion) : m_db(db), m_version(dxfVersion), m_reading(false) {
    m_groups.reserve(32);
}

// Copies the group out and advances. At the end the caller's group is left as it was.
bool AcDbDxfFiler::next(AcDbDxfGroup& group) {
    if (atEnd()) return false;
    group = m_groups[m_pos++];
    return true;
}

// Fixes the order of the finished output: the object's own groups, then the embedded object, then
// the extended data. Both tails are reached through pointers into the written object, which must
// therefore live unchanged until this call. The pointers are cleared so that they are appended
// once.
AcDbDxfGroups AcDbDxfFiler::takeGroups() {
    if (m_embeddedOut) m_groups.insert(m_groups.end(), m_embeddedOut->begin(), m_embeddedOut->end());
    m_embeddedOut = nullptr;
    if (m_xdataOut) m_xdataOut->unpackInto(m_groups);
    m_xdataOut = nullptr;
    return std::move(m_groups);
}

// Also forgets the noted embedded and extended data; otherwise the tails of the abandoned attempt
// could be appended to the new output.
void AcDbDxfFiler::restartWriting() {
    m_groups.clear();
    m_pos = 0;
    m_problems.clear();
    m_embeddedOut = nullptr;
    m_xdataOut = nullptr;
}

// The same walk finds where an embedded object starts, for splitOffEmbedded.
void AcDbDxfFiler::splitOffXData(KorPackedGroups& xdata) {
    // SIZE_MAX means that no embedded object was found. It is set anew for this walk so that an
    // index from an earlier one cannot be used.
    m_embeddedAt = SIZE_MAX;
    for (size_t i = m_pos; i < m_groups.size(); ++i) {
        const int code = m_groups[i].code;
        if (code == 101 && m_embeddedAt == SIZE_MAX) m_embeddedAt = i;
        // The extended data runs from the first 1001 to the end of the groups. It is packed before
        // the resize, which destroys those groups.
        if (code == 1001) {
            xdata.pack(m_groups.data() + i, m_groups.data() + m_groups.size());
            m_groups.resize(i);
            return;
        }
    }
    // Packing an empty range clears xdata, so an object read again does not keep its former
    // extended data.
    xdata.pack(nullptr, nullptr);
}

// Relies on the index found by splitOffXData, which must run first. The index still holds after
// that cut because the 101 lies before the 1001: with the 101 at 10 and the 1001 at 15, the groups
// are first cut to 15, then 10 to 14 move to embedded.
void AcDbDxfFiler::splitOffEmbeddedAt(AcDbDxfGroups& embedded) {
    const size_t at = m_embeddedAt;
    // This one test covers the case without an embedded object, since SIZE_MAX is beyond any size,
    // and an embedded object that the reading position has already passed.
    if (at < m_pos || at >= m_groups.size()) return;
    embedded.assign(std::make_move_iterator(m_groups.begin() + static_cast<std::ptrdiff_t>(at)),
                    std::make_move_iterator(m_groups.end()));
    m_groups.resize(at);
}

// Returns a view into the caller's text, which must outlive it. The '\r' at the back comes from
// lines that end in CR LF.
static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool AcDbDxfFiler::parseInt(const AcDbDxfGroup& g, std::int64_t& value) {
    std::string_view s = trimmed(g.text);
    // from_chars does not accept a leading '+', so it is taken off here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be the number: "12a" stops before the end and fails, as does a value
    // beyond 64 bits. value is written only on success, so callers can preset a default.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    value = v;
    return true;
}

// Plain decimals ("-12.375") whose digits fit in a double's 53-bit mantissa
// with at most 22 after the point: the integer of all digits divided by an
// exactly held power of ten is one correctly rounded operation, so the
// result is the one from_chars gives, at a fraction of its cost. False for
// anything else (exponents, long mantissas, a lone point), which goes to
// from_chars.
static bool parseShortDecimal(std::string_view s, double& value) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* end = p + s.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int digits = 0, before = 0, after = 0;
    // The digits before the point are not limited here, so the mantissa may wrap for very long
    // numbers; the test for more than 19 digits below then rejects the result. Up to 19 digits
    // always fit in 64 bits.
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++before) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    digits = before;
    if (p != end && *p == '.') {
        ++p;
        // Stopping at 19 digits leaves p before the end, which sends a longer number to
        // from_chars.
        for (; p != end && *p >= '0' && *p <= '9' && digits < 19; ++p, ++after, ++digits)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (after == 0) return false;
    }
    if (p != end || before == 0 || digits > 19 || after > 22 || mantissa > (std::uint64_t{1} << 53)) return false;
    // "-12.375" has the mantissa 12375 and three digits after the point: 12375 / 1000 = 12.375,
    // then the sign. Applying the sign last keeps "-0.0" a negative zero.
    const double v = static_cast<double>(mantissa) / kPow10[after];
    value = negative ? -v : v;
    return true;
}

// Tries the short form first and leaves the rest to from_chars. As in parseInt, the whole text
// must be used up and value stays unchanged on failure.
bool AcDbDxfFiler::parseReal(const AcDbDxfGroup& g, double& value) {
    std::string_view s = trimmed(g.text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (parseShortDecimal(s, value)) return true;
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan"; the finite test keeps them out of the geometry.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Strings that the database writes itself are in the caret notation of DXF:
// a control character is '^' and the character 0x40 above it ("^J" for a
// line feed), a caret is "^ ". A '^' followed by anything else stands for
// itself.
std::wstring AcDbDxfFiler::toWide(const AcDbDxfGroup& g) {
    // Most text has no caret and is converted directly. Otherwise the notation is undone on the
    // UTF-8 bytes before conversion, which cannot split a character because the bytes of
    // multi-byte characters are all above 0x7F.
    if (g.text.find('^') == std::string::npos) return korUtf8ToWide(g.text);
    std::string plain;
    plain.reserve(g.text.size());
    for (size_t i = 0; i < g.text.size(); ++i) {
        const char c = g.text[i];
        const char n = i + 1 < g.text.size() ? g.text[i + 1] : '\0';
        if (c == '^' && n == ' ') {
            plain.push_back('^');
            ++i;
        } else if (c == '^' && n >= 0x40 && n <= 0x5F) {
            plain.push_back(static_cast<char>(n - 0x40));
            ++i;
        } else {
            plain.push_back(c);
        }
    }
    return korUtf8ToWide(plain);
}

// The reverse of toWide: a tab (0x09) is written as "^I" (0x49) and a caret as "^ ". Escaping
// carets too is what keeps a literal "^J" in a name from being read back as a line feed.
void AcDbDxfFiler::writeString(int code, std::wstring_view text) {
    std::string s = korWideToUtf8(text);
    // A line break inside a value would end the group.
    if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '^'; })) {
        std::string escaped;
        for (char c : s) {
            if (c == '^') {
                escaped += "^ ";
            } else if (static_cast<unsigned char>(c) < 0x20) {
                escaped.push_back('^');
                escaped.push_back(static_cast<char>(c + 0x40));
            } else {
                escaped.push_back(c);
            }
        }
        s = std::move(escaped);
    }
    writeGroup(code, std::move(s));
}

void AcDbDxfFiler::writeInt(int code, std::int64_t value) { writeGroup(code, std::to_string(value)); }

void AcDbDxfFiler::writeReal(int code, double value) {
    // DXF text has no form for infinity or NaN, and parseReal would refuse them, so they are
    // written as 0.0.
    if (!std::isfinite(value)) value = 0.0;
    char buf[32];
    char* end;
    // Whole numbers below 10000 (the zeros of flat drawings above all) are
    // their digits: the shortest form, as to_chars would give it, found
    // without its search.
    if (value == std::trunc(value) && std::fabs(value) < 10000.0) {
        end = std::to_chars(buf, buf + sizeof(buf), static_cast<int>(value)).ptr;
        // The cast to int loses the sign of a negative zero, so its text is put in by hand and
        // ends up as "-0.0".
        if (std::signbit(value) && value == 0.0) {
            buf[0] = '-';
            buf[1] = '0';
            end = buf + 2;
        }
        *end++ = '.';
        *end++ = '0';
    } else {
        // to_chars gives the shortest text that reads back as the same double. A result such as
        // "12345" has neither point nor exponent and gets ".0", so that it still looks like a
        // real; "1e+20" is left alone.
        end = std::to_chars(buf, buf + sizeof(buf), value).ptr;
        if (std::find_if(buf, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
            *end++ = '.';
            *end++ = '0';
        }
    }
    writeGroup(code, std::string(buf, end));
}

// The coordinates of a DXF point are ten codes apart: code 10 gives the groups 10, 20 and 30.
// Without withZ the reader sees no z group at all, rather than a zero.
void AcDbDxfFiler::writePoint(int code, const AcGePoint3d& p, bool withZ) {
    writeReal(code, p.x);
    writeReal(code + 10, p.y);
    if (withZ) writeReal(code + 20, p.z);
}

// An id that leads to no handle is written as "0", the null handle, so the group keeps its place.
void AcDbDxfFiler::writeObjectId(int code, AcDbObjectId id) {
    const AcDbHandle h = id.handle();
    writeGroup(code, h.isNull() ? std::string("0") : h.toHex());
}

// --- Extents ---

void AcDbExtents::addPoint(const AcGePoint3d& p) {
    // The first point becomes both corners. Starting from the default corners instead would pull
    // them into the box even when no geometry is near them.
    if (!m_valid) {
        m_min = m_max = p;
        m_valid = true;
        return;
    }
    m_min.x = std::min(m_min.x, p.x); m_min.y = std::min(m_min.y, p.y); m_min.z = std::min(m_min.z, p.z);
    m_max.x = std::max(m_max.x, p.x); m_max.y = std::max(m_max.y, p.y); m_max.z = std::max(m_max.z, p.z);
}

// The two corners are enough, since the box is aligned with the axes. Empty extents add nothing.
void AcDbExtents::addExt(const AcDbExtents& e) {
    if (!e.m_valid) return;
    addPoint(e.m_min);
    addPoint(e.m_max);
}

void AcDbExtents::transformBy(const AcGeMatrix3d& m) {
    if (!m_valid) return;
    // The corners are copied because addPoint overwrites m_min and m_max while the loop still
    // needs the old values. Clearing m_valid makes the first transformed corner start a new box.
    const AcGePoint3d lo = m_min, hi = m_max;
    m_valid = false;
    // The bits of i choose the corner: 5 is binary 101 and takes hi.x, lo.y, hi.z. All eight are
    // needed because a rotation can make any of them an extreme. The result encloses the turned
    // box and may be larger than the geometry: a unit square turned by 45 degrees gets a box about
    // 1.414 wide.
    for (int i = 0; i < 8; ++i)
        addPoint(m * AcGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
}

// Boundaries count as inside, so extents contain themselves. Empty extents neither contain
// anything nor are contained.
bool AcDbExtents::contains(const AcDbExtents& e) const {
    return m_valid && e.m_valid && e.m_min.x >= m_min.x && e.m_min.y >= m_min.y && e.m_min.z >= m_min.z &&
           e.m_max.x <= m_max.x && e.m_max.y <= m_max.y && e.m_max.z <= m_max.z;
}

// Boxes overlap when their ranges overlap on all three axes; a shared face, edge or corner is
// enough.
bool AcDbExtents::intersects(const AcDbExtents& e) const {
    return m_valid && e.m_valid && e.m_min.x <= m_max.x && e.m_max.x >= m_min.x && e.m_min.y <= m_max.y &&
           e.m_max.y >= m_min.y && e.m_min.z <= m_max.z && e.m_max.z >= m_min.z;
}

// --- Objects ---

AcDbObject::AcDbObject() = default;
AcDbObject::~AcDbObject() = default;

// The root of the class chain: its null parent ends the walk of isDerivedFrom. Without a DXF name
// or create function it does not enter the registry.
const AcRxClass* AcDbObject::desc() {
    static const AcRxClass cls(L"AcDbObject", L"", nullptr, nullptr);
    return &cls;
}
const AcRxClass* AcDbObject::isA() const { return desc(); }

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId owner) {
    m_ownerId = owner;
    return Acad::eOk;
}

AcDbHandle AcDbObject::getHandle() const { return m_id.handle(); }
AcDbDatabase* AcDbObject::database() const { return m_id.database(); }

// The open state belongs to the database slot, so the request goes there. An object outside a
// database has no slot, and upgrading, downgrading and closing it succeed without doing anything.
Acad::ErrorStatus AcDbObject::upgradeOpen() {
    AcDbDatabase* db = database();
    return db ? db->upgradeSlot(this) : Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    AcDbDatabase* db = database();
    return db ? db->downgradeSlot(this) : Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close() {
    AcDbDatabase* db = database();
    return db ? db->closeSlot(this) : Acad::eOk;
}

// More than a check: success also marks the object as modified. Call it after the arguments are
// validated and right before the change, so that a rejected call does not leave the mark.
Acad::ErrorStatus AcDbObject::assertWriteEnabled() {
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    m_modified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    AcDbDatabase* db = database();
    // An object without a database may be erased without being open for write. Passing false takes
    // an erase back, and asking for the state the object already has is an error either way.
    if (db && !isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (erasing == m_erased) return erasing ? Acad::eWasErased : Acad::eWasNotErased;
    // The flag changes before the database is told, so that isErased already gives the new state
    // while the notification runs.
    m_erased = erasing;
    if (db) {
        db->notifyErased(this, erasing);
        if (isKindOf(AcDbEntity::desc())) db->noteExtentsChanged(m_id);
    }
    return Acad::eOk;
}

// --- Packed groups ---

AcDbDxfGroups KorPackedGroups::unpack() const {
    AcDbDxfGroups groups;
    unpackInto(groups);
    return groups;
}

// Appends to groups and leaves what is there. A packed group is a 32-bit code, a 32-bit length and
// the bytes of the text, with no terminator, so {1000, "AB"} takes 4 + 4 + 2 = 10 bytes.
void KorPackedGroups::unpackInto(AcDbDxfGroups& groups) const {
    if (m_bytes.empty()) return;
    size_t count = 0;
    // This first pass only hops from header to header to count the groups, so that the vector
    // grows once. The header is copied with memcpy because texts of any length leave the next one
    // unaligned.
    for (size_t at = 0; at + 2 * sizeof(std::int32_t) <= m_bytes.size(); ++count) {
        std::uint32_t length = 0;
        std::memcpy(&length, m_bytes.data() + at + sizeof(std::int32_t), sizeof length);
        at += 2 * sizeof(std::int32_t) + length;
    }
    groups.reserve(groups.size() + count);
    forEach([&groups](int code, std::string_view text) { groups.push_back({code, std::string(text)}); });
}

// Replaces the former contents. The exact size is summed first, so the bytes are allocated once;
// the layout must stay in step with unpackInto. An empty range, null pointers included, leaves no
// bytes.
void KorPackedGroups::pack(const AcDbDxfGroup* first, const AcDbDxfGroup* last) {
    size_t total = 0;
    for (const AcDbDxfGroup* g = first; g != last; ++g) total += 2 * sizeof(std::int32_t) + g->text.size();
    std::vector<char> bytes(total);
    char* out = bytes.data();
    for (const AcDbDxfGroup& g : std::span(first, last)) {
        const std::int32_t code = g.code;
        const auto length = static_cast<std::uint32_t>(g.text.size());
        std::memcpy(out, &code, sizeof code);
        std::memcpy(out + sizeof code, &length, sizeof length);
        out += sizeof code + sizeof length;
        if (length) std::memcpy(out, g.text.data(), length);
        out += length;
    }
    m_bytes = std::move(bytes);
}

resbuf* AcDbObject::xData(const wchar_t* appName) const { return korGroupsToRb(xDataGroups(appName)); }

// Each 1001 group decides whether the groups after it are taken, up to the next 1001. A null
// appName takes the data of every application; the 1001 itself is part of the result.
AcDbDxfGroups AcDbObject::xDataGroups(const wchar_t* appName) const {
    AcDbDxfGroups all = m_xdata.unpack();
    AcDbDxfGroups picked;
    picked.reserve(all.size());
    bool take = false;
    for (AcDbDxfGroup& g : all) {
        if (g.code == 1001) take = !appName || korNameEquals(korUtf8ToWide(g.text), appName);
        if (take) picked.push_back(std::move(g));
    }
    return picked;
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
    // The list may begin with the -3 that heads extended data in an entity list; it carries no
    // data and is skipped. Nothing after it is a successful call without effect, not a request to
    // remove data.
    if (xdata && xdata->restype == -3) xdata = xdata->rbnext;
    if (!xdata) return Acad::eOk;
    if (xdata->restype != 1001) return Acad::eInvalidInput;
    AcDbDxfGroups incoming;
    const Acad::ErrorStatus conv = korRbToGroups(xdata, incoming);
    if (conv != Acad::eOk) return conv;
    for (const AcDbDxfGroup& g : incoming)
        if (g.code < 1000) return Acad::eInvalidInput;

    AcDbDatabase* db = database();
    // Split the incoming groups per application; check each is registered.
    std::vector<std::pair<std::wstring, AcDbDxfGroups>> apps;
    // All names are checked before the object is touched, so one unregistered application refuses
    // the whole call.
    for (AcDbDxfGroup& g : incoming) {
        if (g.code == 1001) {
            const std::wstring name = korUtf8ToWide(g.text);
            if (name.empty()) return Acad::eInvalidInput;
            if (db) {
                // The data names its application as the APPID table spells it.
                const AcDbObjectId appId = db->findRecord(KorTableKind::kRegApp, name);
                const auto* rec = AcDbSymbolTableRecord::cast(db->objectPointer(appId));
                if (!rec) return Acad::eRegappIdNotFound;
                g.text = korWideToUtf8(rec->name());
            }
            apps.push_back({name, {}});
        }
        // The first group is a 1001, as checked above, so apps has an entry by the time this line
        // is reached.
        apps.back().second.push_back(std::move(g));
    }
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;

    AcDbDxfGroups data = m_xdata.unpack();
    // Each application's block is replaced on its own and the data of others keeps its place. If a
    // call names an application twice, its second block replaces the first.
    for (auto& [name, groups] : apps) {
        // Find the existing block of this application.
        size_t begin = data.size(), end = data.size();
        // data.size() serves as "not found". In 1001 A, 1000, 1001 B, 1070 the search for A sets
        // begin to 0 and stops at the next 1001 with end 2; for B, begin is 2 and end stays 4.
        for (size_t i = 0; i < data.size(); ++i) {
            if (data[i].code != 1001) continue;
            if (begin != data.size()) {
                end = i;
                break;
            }
            if (korNameEquals(korUtf8ToWide(data[i].text), name)) begin = i;
        }
        // A block with nothing but its 1001 is the request to delete that application's data.
        const bool removeOnly = groups.size() == 1;
        const auto first = data.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto last = data.begin() + static_cast<std::ptrdiff_t>(end);
        if (begin == data.size()) {
            if (!removeOnly)
                data.insert(data.end(), std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
        } else {
            // The new block goes in where the old one was, which keeps the order of the
            // applications. erase invalidates first and last, so its returned iterator is used.
            const auto at = data.erase(first, last);
            if (!removeOnly)
                data.insert(at, std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
        }
    }
    m_xdata.pack(data);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    // Only a live dictionary counts: an id that leads to an erased one is replaced by a new
    // dictionary.
    if (!m_extDict.isNull() && m_extDict.isValid()) return Acad::eAlreadyInDb;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    auto* dict = new AcDbDictionary();
    dict->setHardOwnership(true);
    dict->addPersistentReactor(m_id);
    AcDbObjectId id;
    const Acad::ErrorStatus added = db->addOwnedObject(id, dict, m_id);
    // The dictionary is still this function's to delete when the database refuses it. m_extDict is
    // set only after success, so it does not point at a dictionary that was never added.
    if (added != Acad::eOk) {
        delete dict;
        return added;
    }
    dict->close();
    m_extDict = id;
    return Acad::eOk;
}

// Null ids and repeats are dropped, so a reactor stands in the list once and
// removePersistentReactor leaves none behind.
void AcDbObject::addPersistentReactor(AcDbObjectId id) {
    if (!id.isNull() && !m_reactors.contains(id)) m_reactors.append(id);
}

Acad::ErrorStatus AcDbObject::removePersistentReactor(AcDbObjectId id) {
    return m_reactors.remove(id) ? Acad::eOk : Acad::eKeyNotFound;
}

// The copy is made by the run-time class and filled by the virtual copyFieldsTo, so a class that
// adds fields has to override that and call its base. The result is null when the class creates no
// object.
AcDbObject* AcDbObject::clone() const {
    AcDbObject* copy = isA()->create();
    if (copy) copyFieldsTo(copy);
    return copy;
}

// The id, owner, reactors and extension dictionary are not copied: they tie the original to other
// objects, and the copy starts without these ties.
void AcDbObject::copyFieldsTo(AcDbObject* target) const {
    target->m_xdata = m_xdata;
    target->m_appGroups = m_appGroups;
}

// Gives the null id for a null handle or when the filer has no database.
AcDbObjectId AcDbDxfFiler::resolveHandle(const AcDbDxfGroup& g) const {
    const AcDbHandle h = parseHandle(g);
    AcDbObjectId id;
    if (!h.isNull() && m_db) m_db->getAcDbObjectId(id, true, h);
    return id;
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
    // Extended data must go first: it runs to the end of the groups, and the readers after this
    // one would otherwise take it for their own. The same call finds the embedded object that the
    // entity level cuts off next.
    filer->splitOffXData(m_xdata);
    while (const AcDbDxfGroup* at = filer->nextGroup()) {
        const AcDbDxfGroup& g = *at;
        if (g.code == 5 || g.code == 105) {
            // A dimension style's handle is its 105 (its 5 names the arrow
            // block); every other object's is its 5. The other one is data.
            // Only objects kept by their DXF name (class name empty) can be one,
            // and asking for the name of every modelled object would cost.
            const bool dimStyle = *isA()->dxfName() == L'\0' && dxfTypeName() == L"DIMSTYLE";
            if (g.code == (dimStyle ? 105 : 5)) filer->setObjectHandle(AcDbDxfFiler::parseHandle(g));
            else m_appGroups.push_back(g);
        } else if (g.code == 102 && (g.text == "{ACAD_REACTORS" || g.text == "{ACAD_XDICTIONARY")) {
            const bool reactors = g.text == "{ACAD_REACTORS";
            const AcDbDxfGroup* member;
            // The members are consumed here up to the closing 102, so that the 330 of a reactor is
            // not taken for the owner's 330 below.
            while ((member = filer->nextGroup()) && member->code != 102) {
                const AcDbObjectId id = filer->resolveHandle(*member);
                if (id.isNull()) continue;
                if (reactors) addPersistentReactor(id); else m_extDict = id;
            }
        } else if (g.code == 102 && !g.text.empty() && g.text[0] == '{') {
            m_appGroups.push_back(g);
            while (const AcDbDxfGroup* member = filer->nextGroup()) {
                m_appGroups.push_back(*member);
                if (member->code == 102) break;
            }
        } else if (g.code == 330) {
            m_ownerId = filer->resolveHandle(g);
        } else {
            // The first group that does not belong to the object level is given back, because the
            // derived class reads on from it.
            filer->pushBack();
            break;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeHandle(dxfTypeName() == L"DIMSTYLE" ? 105 : 5, getHandle());
    AcDbObjectIdArray reactors;
    // Reactors that are erased or cannot be found are left out of the output but stay in the
    // object. When none is left the whole brace group is omitted.
    for (const AcDbObjectId& id : m_reactors)
        if (id.isValid()) reactors.append(id);
    if (!reactors.isEmpty()) {
        filer->writeGroup(102, "{ACAD_REACTORS");
        for (const AcDbObjectId& id : reactors) filer->writeObjectId(330, id);
        filer->writeGroup(102, "}");
    }
    if (m_extDict.isValid()) {
        filer->writeGroup(102, "{ACAD_XDICTIONARY");
        filer->writeObjectId(360, m_extDict);
        filer->writeGroup(102, "}");
    }
    filer->writeGroups(m_appGroups);
    filer->writeObjectId(330, m_ownerId);
    // Only noted here: derived classes still have groups to write, and extended data has to come
    // after them. takeGroups appends it.
    filer->setXDataToWrite(&m_xdata);
    return Acad::eOk;
}

// --- Opening ---

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    obj = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    AcDbDatabase* db = id.database();
    if (!db) return Acad::eNoDatabase;
    return db->openSlot(id.slot(), obj, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    ent = nullptr;
    AcDbObject* obj = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, mode, openErased);
    if (es != Acad::eOk) return es;
    ent = AcDbEntity::cast(obj);
    // The object was opened successfully but is of the wrong kind. It must be closed again, since
    // the caller gets no pointer to close it with.
    if (!ent) {
        obj->close();
        return Acad::eNotAnEntity;
    }
    return Acad::eOk;
}

// --- Entity names ---

namespace {
// is_transparent in both the hash and the comparison lets find take a wstring_view, so looking up
// a known name builds no string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>()(s); }
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const { return a == b; }
};
}  // namespace

// Equal names share one string, so two names can be compared by address, which dxfOutFields does
// for layers. The text is taken exactly: "Walls" and "WALLS" are two entries, although the tables
// match them as one name.
KorName::KorName(std::wstring_view name) {
    // Elements of an unordered set keep their address; names are never
    // removed. Entities come in runs on a few layers and linetypes, so the
    // names used last are looked at first.
    static std::unordered_set<std::wstring, NameHash, NameEqual> names;
    static const std::wstring* recent[4] = {};
    static unsigned next = 0;
    for (const std::wstring* r : recent) {
        if (r && *r == name) {
            m_name = r;
            return;
        }
    }
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(name).first;
    // The four recent entries are overwritten in turn. next may wrap around, since its range is a
    // multiple of 4.
    m_name = recent[next++ % 4] = &*it;
}

// --- Entities ---

ACRX_DEFINE_ABSTRACT_MEMBERS(AcDbEntity, AcDbObject)

// The database an entity's names are checked against: its own, else the
// working database.
static AcDbDatabase* nameDatabase(const AcDbEntity* ent) {
    AcDbDatabase* db = ent->database();
    return db ? db : acdbHostApplicationServices()->workingDatabase();
}

const wchar_t* AcDbEntity::layer() const { return m_layer.c_str(); }

// The entity keeps its layer by name, so the id is looked up at each call; it is null when there
// is no database to look in.
AcDbObjectId AcDbEntity::layerId() const {
    AcDbDatabase* db = nameDatabase(this);
    return db ? db->findRecord(KorTableKind::kLayer, m_layer) : AcDbObjectId();
}

// A record name as its table in the entity's database spells it (names
// match without regard to case); eKeyNotFound when the table has no such
// record. Without a database the name stays as given.
static Acad::ErrorStatus spellAsRecord(const AcDbEntity* ent, KorTableKind kind, std::wstring& name) {
    AcDbDatabase* db = nameDatabase(ent);
    if (!db) return Acad::eOk;
    const AcDbObjectId id = db->findRecord(kind, name);
    if (id.isNull()) return Acad::eKeyNotFound;
    if (const auto* rec = AcDbSymbolTableRecord::cast(db->objectPointer(id))) name = rec->name();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLayer(const wchar_t* name, bool) {
    if (!name || !*name) return Acad::eInvalidInput;
    std::wstring value = name;
    // The name is resolved before the write check, so an unknown layer gives eKeyNotFound and does
    // not mark the entity as modified.
    if (const Acad::ErrorStatus es = spellAsRecord(this, KorTableKind::kLayer, value); es != Acad::eOk) return es;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_layer = std::move(value);
    return Acad::eOk;
}

// Keeps the name of the record, not the id. The cast makes an id of any other kind of object
// invalid input, as is an erased layer.
Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId layerId, bool) {
    AcDbDatabase* db = layerId.database();
    const auto* rec = db ? AcDbLayerTableRecord::cast(db->objectPointer(layerId)) : nullptr;
    if (!rec || rec->isErased()) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_layer = rec->name();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(int color, bool) {
    // The same range that readEntityGroup accepts for group 62, so a color set here reads back as
    // the property.
    if (color < 0 || color > 257) return Acad::eOutOfRange;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_colorIndex = color;
    return Acad::eOk;
}

const wchar_t* AcDbEntity::linetype() const { return m_linetype.c_str(); }

Acad::ErrorStatus AcDbEntity::setLinetype(const wchar_t* name, bool) {
    if (!name || !*name) return Acad::eInvalidInput;
    std::wstring value = name;
    // These two are stored in upper case without asking the linetype table, so they work even when
    // it has no such records.
    if (korNameEquals(value, L"BYLAYER")) value = L"BYLAYER";
    else if (korNameEquals(value, L"BYBLOCK")) value = L"BYBLOCK";
    else if (const Acad::ErrorStatus es = spellAsRecord(this, KorTableKind::kLinetype, value); es != Acad::eOk)
        return es;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_linetype = std::move(value);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative scales.
    if (!(scale > 0.0) || !std::isfinite(scale)) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_linetypeScale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility v, bool) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_visibility = v;
    return Acad::eOk;
}

// Copies the five modelled properties only. What is kept as groups in m_unmodeled, the lineweight
// among them, stays as it is in this entity.
Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* other, bool) {
    if (!other) return Acad::eNullEntityPointer;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_layer = other->m_layer;
    m_linetype = other->m_linetype;
    m_colorIndex = other->m_colorIndex;
    m_linetypeScale = other->m_linetypeScale;
    m_visibility = other->m_visibility;
    return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* db) {
    if (!db) db = nameDatabase(this);
    if (assertWriteEnabled() != Acad::eOk) return;
    // Layer "0" is the fallback when there is no database or its current layer has no record. The
    // color, linetype, scale and visibility set below are the values that dxfOutFields leaves out.
    m_layer = L"0";
    if (db) {
        if (const auto* rec = AcDbSymbolTableRecord::cast(db->objectPointer(db->clayer()))) m_layer = rec->name();
    }
    m_colorIndex = 256;
    m_linetype = L"BYLAYER";
    m_linetypeScale = 1.0;
    m_visibility = AcDb::kVisible;
}

// Rewrites the real of group i (a coordinate or a distance).
static void setRealAt(AcDbDxfGroups& groups, size_t i, double v) {
    // A temporary filer does the formatting, so a changed value has the same form as any written
    // real. The group keeps its code and place.
    AcDbDxfFiler w(nullptr, 1021);
    w.writeReal(groups[i].code, v);
    groups[i].text = w.takeGroups().front().text;
}

// At this level only the extended data follows the transform; the base has no geometry of its own.
// Groups that hold no position, vector, distance or scale factor are left untouched.
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d& xform) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    if (!hasXData()) return Acad::eOk;
    AcDbDxfGroups x = xdataGroups();
    bool changed = false;
    const double scale = xform.scale();
    for (size_t i = 0; i < x.size(); ++i) {
        const int code = x[i].code;
        if (code == 1011 || code == 1012 || code == 1013) {
            double c[3] = {0.0, 0.0, 0.0};
            size_t at[3] = {i, 0, 0};
            int n = 1;
            AcDbDxfFiler::parseReal(x[i], c[0]);
            // Collects the y and z that directly follow, such as 1021 and 1031 after 1011. With
            // the x at index 4 and both present, at is {4, 5, 6} and n is 3; a missing coordinate
            // counts as 0 in the product.
            for (int k = 1; k <= 2 && i + static_cast<size_t>(k) < x.size() &&
                            x[i + static_cast<size_t>(k)].code == code + 10 * k;
                 ++k, ++n) {
                at[k] = i + static_cast<size_t>(k);
                AcDbDxfFiler::parseReal(x[at[k]], c[k]);
            }
            double r[3];
            // A position takes the whole transform, with its move; a displacement or direction is
            // multiplied as a vector, which a move does not change.
            if (code == 1011) {
                const AcGePoint3d p = xform * AcGePoint3d(c[0], c[1], c[2]);
                r[0] = p.x; r[1] = p.y; r[2] = p.z;
            } else {
                const AcGeVector3d given(c[0], c[1], c[2]);
                AcGeVector3d v = xform * given;
                // A direction turns but keeps its length (a move leaves it
                // as the file gave it).
                if (code == 1013 && !v.isZeroLength()) v *= given.length() / v.length();
                r[0] = v.x; r[1] = v.y; r[2] = v.z;
            }
            // Writes only the coordinates that were there, so the number of groups does not change
            // and the collected indexes stay right.
            for (int k = 0; k < n; ++k) setRealAt(x, at[k], r[k]);
            // Skips the y and z just handled; the loop's own step then moves past the last of
            // them.
            i += static_cast<size_t>(n - 1);
            changed = true;
        } else if (code == 1041 || code == 1042) {
            double v = 0.0;
            if (AcDbDxfFiler::parseReal(x[i], v)) {
                setRealAt(x, i, v * scale);
                changed = true;
            }
        }
    }
    if (changed) setXDataGroups(x);
    return Acad::eOk;
}

// The answers of an entity class that does not support an operation; classes that do override
// them.
Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents&) const { return Acad::eInvalidExtents; }
Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity*, AcDb::Intersect, AcGePoint3dArray&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::getGripPoints(AcGePoint3dArray&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbEntity::moveGripPointsAt(const AcDbIntArray&, const AcGeVector3d&) {
    return Acad::eNotApplicable;
}

void AcDbEntity::copyFieldsTo(AcDbObject* target) const {
    AcDbObject::copyFieldsTo(target);
    // The target must be an entity. clone ensures this by creating it from the same run-time
    // class.
    auto* t = static_cast<AcDbEntity*>(target);
    t->m_layer = m_layer;
    t->m_linetype = m_linetype;
    t->m_colorIndex = m_colorIndex;
    t->m_linetypeScale = m_linetypeScale;
    t->m_visibility = m_visibility;
    t->m_unmodeled = m_unmodeled;
    // The embedded groups are owned through a unique pointer, so the copy gets its own set; null
    // stays null.
    t->m_embedded = m_embedded ? std::make_unique<AcDbDxfGroups>(*m_embedded) : nullptr;
}

// Besides marking what is kept in m_unmodeled, this list decides in input without subclass markers
// where the entity's part ends. A code added here would be taken away from the classes that read
// it as their own in such input.
static bool isCommonEntityCode(int code) {
    switch (code) {
    case 6: case 8: case 48: case 60: case 62: case 67: case 284: case 347: case 348: case 370: case 390:
    case 410: case 420: case 430: case 440:
        return true;
    default: return false;
    }
}

// Bits of AcDbEntity::m_readCommon: the modelled common groups read so far.
enum : std::uint8_t { kReadLayer = 1, kReadLinetype = 2, kReadColor = 4, kReadScale = 8, kReadVisibility = 16 };

// Entities come in runs on one layer and one linetype: a name read again
// is taken from the last one without converting its text.
static KorName readName(const AcDbDxfGroup& g, std::string& lastText, KorName& lastName) {
    // The text and the name are a pair and must change together. The callers start them as
    // matching pairs too, so the first comparison is already valid.
    if (g.text != lastText) {
        lastName = KorName(AcDbDxfFiler::toWide(g));
        lastText = g.text;
    }
    return lastName;
}

bool AcDbEntity::readEntityGroup(const AcDbDxfGroup& g) {
    // The first of each modelled group sets the property; a repeat is kept
    // verbatim after it, so that the entity reads back as the file gave it.
    auto first = [this](std::uint8_t bit) {
        const bool seen = m_readCommon & bit;
        m_readCommon |= bit;
        return !seen;
    };
    std::int64_t iv = 0;
    double dv = 0.0;
    switch (g.code) {
    case 8:
        if (first(kReadLayer)) {
            static std::string lastText = "0";
            static KorName lastName(L"0");
            m_layer = readName(g, lastText, lastName);
            return true;
        }
        break;
    case 6:
        if (first(kReadLinetype)) {
            static std::string lastText = "BYLAYER";
            static KorName lastName(L"BYLAYER");
            m_linetype = readName(g, lastText, lastName);
            return true;
        }
        break;
    case 62:
        // The value is checked before first() marks the bit, so an unusable group does not count:
        // 62 with 300 is kept verbatim, and a valid 62 after it still sets the color.
        if (AcDbDxfFiler::parseInt(g, iv) && iv >= 0 && iv <= 257 && first(kReadColor)) {
            m_colorIndex = static_cast<int>(iv);
            return true;
        }
        break;
    case 48:
        if (AcDbDxfFiler::parseReal(g, dv) && dv > 0.0 && first(kReadScale)) {
            m_linetypeScale = dv;
            return true;
        }
        break;
    case 60:
        if (AcDbDxfFiler::parseInt(g, iv) && first(kReadVisibility)) {
            m_visibility = iv ? AcDb::kInvisible : AcDb::kVisible;
            return true;
        }
        break;
    default: break;
    }
    // Reached by common groups without a field, repeats and unusable values. 92, 160 and 310 carry
    // proxy graphics and are not in the common list, so in unmarked input they end the entity's
    // part instead.
    if (isCommonEntityCode(g.code) || g.code == 92 || g.code == 160 || g.code == 310) {
        m_unmodeled.push_back(g);
        return true;
    }
    return false;
}

// Only the first group with the code counts: if its text is not an integer the fallback is
// returned, even when a later one would parse.
int korDxfGroupInt(const AcDbDxfGroups& groups, int code, int fallback) {
    for (const AcDbDxfGroup& g : groups) {
        std::int64_t v = 0;
        if (g.code == code) return AcDbDxfFiler::parseInt(g, v) ? static_cast<int>(v) : fallback;
    }
    return fallback;
}

// Changes the first group with the code, the one korDxfGroupInt reads, and appends a new one only
// when there is none, so setting repeatedly adds no duplicates.
void korSetDxfGroupInt(AcDbDxfGroups& groups, int code, int value) {
    for (AcDbDxfGroup& g : groups) {
        if (g.code == code) {
            g.text = std::to_string(value);
            return;
        }
    }
    groups.push_back({code, std::to_string(value)});
}

// The lineweight has no field of its own; it lives in the kept 370 group, and an entity without
// one reports -1.
int AcDbEntity::lineWeight() const { return korDxfGroupInt(m_unmodeled, 370, -1); }

// groups must belong to obj, whose open state is what guards the change. The range is checked
// first, so a bad weight does not mark the object as modified.
Acad::ErrorStatus korSetLineWeightGroup(AcDbObject* obj, AcDbDxfGroups& groups, int weight) {
    if (weight < -3 || weight > 211) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = obj->assertWriteEnabled();
    if (es == Acad::eOk) korSetDxfGroupInt(groups, 370, weight);
    return es;
}

Acad::ErrorStatus AcDbEntity::setLineWeight(int weight) { return korSetLineWeightGroup(this, m_unmodeled, weight); }

Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    // Each read starts with no group seen; bits left from an earlier read would turn the first
    // layer or color into a repeat.
    m_readCommon = 0;
    AcDbDxfGroups embedded;
    // Has to follow the object level, which found the position, and come before the loop, because
    // the embedded groups would otherwise be read as part of this entity.
    filer->splitOffEmbedded(embedded);
    m_embedded = embedded.empty() ? nullptr : std::make_unique<AcDbDxfGroups>(std::move(embedded));
    const AcDbDxfGroup* first = filer->peek();
    const bool marked = first && first->code == 100 && first->text == "AcDbEntity";
    if (marked) filer->nextGroup();
    while (const AcDbDxfGroup* g = filer->peek()) {
        // With the marker, everything up to the next 100 belongs to the entity level. Without it,
        // the first code that is not common ends the part: in 8, 62, 10 the layer and color are
        // read here and the 10 is left for the derived class.
        if (g->code == 100 || (!marked && !isCommonEntityCode(g->code))) break;
        filer->nextGroup();
        // In marked input, codes that nobody here knows are kept in order, so they are written
        // back.
        if (!readEntityGroup(*g)) m_unmodeled.push_back(*g);
    }
    return Acad::eOk;
}

// Removes the stored picture of the entity, its byte counts (92, 160) and its data (310) together,
// since a count without its data would mislead a reader.
void AcDbEntity::dropProxyGraphics() {
    std::erase_if(m_unmodeled, [](const AcDbDxfGroup& g) { return g.code == 92 || g.code == 160 || g.code == 310; });
}

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbEntity");
    // Entities come in runs on one layer: the name written last is used
    // again without converting it (names are shared, so the same name is
    // the same text).
    static const std::wstring* lastLayer = nullptr;
    static std::string lastLayerText;
    // Comparing addresses is enough because KorName keeps one string for a name and never frees
    // it.
    if (&m_layer.str() == lastLayer) {
        filer->writeGroup(8, lastLayerText);
    } else {
        filer->writeString(8, m_layer);
        lastLayer = &m_layer.str();
        // Taken from the group just written, so the reused text already has its UTF-8 conversion
        // and caret escapes.
        lastLayerText = filer->groups().back().text;
    }
    // A property at its default is left out, unless a repeat of its group
    // is kept: the repeat would then be the first and set the property
    // when the file is read again.
    auto repeated = [this](int code) {
        return std::any_of(m_unmodeled.begin(), m_unmodeled.end(), [code](const AcDbDxfGroup& g) { return g.code == code; });
    };
    if (!korNameEquals(m_linetype, L"BYLAYER") || repeated(6)) filer->writeString(6, m_linetype);
    // If a file gave 62 as 256 and again as 1, the color is 256 and the 1 is kept. Leaving out the
    // 256 would make the 1 the first, and the entity would come back with color 1.
    if (m_colorIndex != 256 || repeated(62)) filer->writeInt(62, m_colorIndex);
    if (m_linetypeScale != 1.0 || repeated(48)) filer->writeReal(48, m_linetypeScale);
    if (m_visibility == AcDb::kInvisible || repeated(60)) filer->writeInt(60, m_visibility == AcDb::kInvisible ? 1 : 0);
    // The kept groups must follow the modelled ones, because the reader lets the first of each
    // code set the property.
    filer->writeGroups(m_unmodeled);
    filer->setEmbeddedToWrite(m_embedded.get());
    return Acad::eOk;
}
