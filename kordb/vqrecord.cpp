// Encoding of records as result-buffer chains and back (layout in vqrecord.h).
#include "kordb/vqrecord.h"

#include "host/db/database.h"

#include <cmath>
#include <cwctype>

namespace {

// Turns a VQRecord into a linked chain of result buffers, each marked with a group code, and reads
// such a chain back. Both directions take their codes from codesOf, so one item loop each serves
// entity data and dictionary records; only entity data adds the application group and the header.
// An item is a type tag followed by its value, and the reader depends on that pairing to find the
// next item. At the first group that does not fit it stops and leaves a message. korChainsEqual
// compares two chains group by group without parsing them.
struct Codes {
    int className, tag, integer, real, handle, point0, point1, piece;
};
// In xdata the class name and the string pieces share code 1000, and the header format shares 1070
// with the item tags, so position and not code tells them apart.
constexpr Codes kXDataCodes{1000, 1070, 1071, 1040, 1005, 1010, 1011, 1000};
constexpr Codes kXRecordCodes{1, 70, 90, 40, 320, 10, 11, 300};
constexpr short kHeaderFormat = 1;
constexpr size_t kMaxPieceBytes = 255;

const Codes& codesOf(VQRecordFlavor flavor) {
    return flavor == VQRecordFlavor::kXData ? kXDataCodes : kXRecordCodes;
}

size_t utf8Length(wchar_t c) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) return 1;
    if (u < 0x800) return 2;
    if (u < 0x10000) return 3;
    return 4;
}

// Splits text into pieces of at most kMaxPieceBytes UTF-8 bytes, never
// inside a character.
std::vector<std::wstring> splitPieces(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    std::wstring piece;
    size_t bytes = 0;
    for (wchar_t c : text) {
        const size_t n = utf8Length(c);
        // With 100 characters of three bytes each, 85 fill the 255 bytes exactly and the 86th
        // would make 258, so the pieces hold 85 and 15 characters.
        if (bytes + n > kMaxPieceBytes) {
            pieces.push_back(std::move(piece));
            // A moved-from string has no guaranteed content, so it is cleared before it is filled
            // again.
            piece.clear();
            bytes = 0;
        }
        piece.push_back(c);
        bytes += n;
    }
    // Empty text gives no pieces at all and is stored as a count of 0.
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// Builds a record's chain in one block.
class ChainBuilder {
public:
    resbuf* add(int type) { return m_block.add(type); }
    void addString(int type, const std::wstring& text) {
        resbuf* rb = add(type);
        m_block.setString(rb, text.c_str());
    }
    void addShort(int type, short v) { add(type)->resval.rint = v; }
    void addLong(int type, std::int32_t v) { add(type)->resval.rlong = v; }
    void addReal(int type, double v) { add(type)->resval.rreal = v; }
    void addPoint(int type, const AcGePoint3d& p) {
        resbuf* rb = add(type);
        rb->resval.rpoint[0] = p.x;
        rb->resval.rpoint[1] = p.y;
        rb->resval.rpoint[2] = p.z;
    }
    // Moves the block out, so this is the last call on a builder.
    KorRbBlock release() { return std::move(m_block); }

private:
    KorRbBlock m_block;
};

std::wstring handleText(AcDbObjectId id) {
    const AcDbHandle h = id.isNull() ? AcDbHandle() : id.handle();
    if (h.isNull()) return L"0";
    const std::string hex = h.toHex();
    return std::wstring(hex.begin(), hex.end());
}

// Gives a null id without a database, for a null handle, or when the lookup fails. The reader
// accepts that result, so a reference to an object that no longer exists reads back as null and
// does not count as damage.
AcDbObjectId idOfHandle(AcDbDatabase* db, AcDbHandle h) {
    AcDbObjectId id;
    if (!db || h.isNull()) return id;
    if (db->getAcDbObjectId(id, false, h) != Acad::eOk) return AcDbObjectId();
    return id;
}

// One character beyond ASCII empties the whole result, because a shortened handle could name a
// different object.
std::string narrow(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) {
        if (static_cast<std::uint32_t>(*p) > 0x7F) return std::string();
        out.push_back(static_cast<char>(*p));
    }
    return out;
}

// Also requires a non-null text pointer, so callers may read rstring once this holds.
bool isString(const resbuf* rb, int code) { return rb && rb->restype == code && rb->resval.rstring; }

bool equalsIgnoringCase(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::towupper(*a) != std::towupper(*b)) return false;
    // The loop stops at the end of the shorter text; the texts match only if both ended there.
    return *a == *b;
}

}  // namespace

KorRbBlock korRecordToChain(const VQRecord& record, VQRecordFlavor flavor) {
    const Codes& c = codesOf(flavor);
    ChainBuilder out;
    if (flavor == VQRecordFlavor::kXData) out.addString(1001, kKorAppName);
    out.addString(c.className, record.className);
    if (flavor == VQRecordFlavor::kXData) {
        out.addShort(c.tag, kHeaderFormat);
        out.addPoint(c.point1, record.insertPoint);
        out.addReal(c.real, record.rotateAngle);
    }
    for (const VQItem& item : record.items) {
        out.addShort(c.tag, static_cast<short>(item.type));
        switch (item.type) {
        // Both integer types are written under the same code; only the tag before the value keeps
        // them apart.
        case VQItemType::kInt:
        case VQItemType::kLong: out.addLong(c.integer, item.integer); break;
        case VQItemType::kDouble: out.addReal(c.real, item.real); break;
        case VQItemType::kObjectId:
            if (flavor == VQRecordFlavor::kXData) {
                out.addString(c.handle, handleText(item.id));
            } else {
                const AcDbHandle h = item.id.isNull() ? AcDbHandle() : item.id.handle();
                out.add(c.handle)->resval.rlname[0] = static_cast<std::int64_t>(h.value());
            }
            break;
        // The flag has no group of its own: the point's code carries it, and a flag other than 1
        // reads back as 0.
        case VQItemType::kPoint: out.addPoint(item.pointFlag == 1 ? c.point1 : c.point0, item.point); break;
        case VQItemType::kString: {
            const std::vector<std::wstring> pieces = splitPieces(item.text);
            // The count goes first so that the reader knows where the text ends: 300 ASCII letters
            // give the count 2, then pieces of 255 and 45.
            out.addLong(c.integer, static_cast<std::int32_t>(pieces.size()));
            for (const std::wstring& piece : pieces) out.addString(c.piece, piece);
            break;
        }
        }
    }
    return out.release();
}

bool korChainToRecord(const resbuf* chain, VQRecordFlavor flavor, AcDbDatabase* db, VQRecord& record,
                      std::wstring& problem) {
    const Codes& c = codesOf(flavor);
    problem.clear();
    record = VQRecord();
    const resbuf* rb = chain;
    if (rb && rb->restype == -3) rb = rb->rbnext;
    if (flavor == VQRecordFlavor::kXData) {
        while (rb && !(isString(rb, 1001) && equalsIgnoringCase(rb->resval.rstring, kKorAppName))) rb = rb->rbnext;
        if (!rb) return false;
        rb = rb->rbnext;
    }
    // The end of our groups: the next application's 1001 group.
    auto ours = [&](const resbuf* p) { return p && !(flavor == VQRecordFlavor::kXData && p->restype == 1001); };
    // Past this check the chain counts as a record, so the later returns are true and problem
    // tells whether it was damaged.
    if (!ours(rb) || !isString(rb, c.className) || !*rb->resval.rstring) return false;
    record.className = rb->resval.rstring;
    rb = rb->rbnext;

    if (flavor == VQRecordFlavor::kXData) {
        // The header groups are read in the order they are written. A failure in one of them
        // leaves the class name and no items.
        if (!ours(rb) || rb->restype != c.tag || rb->resval.rint != kHeaderFormat) {
            problem = L"记录头缺失或格式未知";
            return true;
        }
        rb = rb->rbnext;
        if (!ours(rb) || rb->restype != c.point1) {
            problem = L"记录头缺少插入点";
            return true;
        }
        record.insertPoint = AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        rb = rb->rbnext;
        if (!ours(rb) || rb->restype != c.real) {
            problem = L"记录头缺少旋转角";
            return true;
        }
        record.rotateAngle = rb->resval.rreal;
        rb = rb->rbnext;
    }

    int index = 0;
    while (ours(rb)) {
        ++index;
        // Only a damaged record needs the item's place in words.
        const auto where = [index] { return L"第 " + std::to_wstring(index) + L" 项"; };
        // The range is checked before the cast, so the switch below meets only the six known
        // types.
        if (rb->restype != c.tag || rb->resval.rint < 1 || rb->resval.rint > 6) {
            problem = where() + L"没有有效的类型标记 (组码 " + std::to_wstring(rb->restype) + L")";
            return true;
        }
        VQItem item;
        item.type = static_cast<VQItemType>(rb->resval.rint);
        const resbuf* v = rb->rbnext;
        if (!ours(v)) {
            problem = where() + L"的值缺失，记录到此结束";
            return true;
        }
        bool ok = false;
        switch (item.type) {
        case VQItemType::kInt:
        case VQItemType::kLong:
            ok = v->restype == c.integer;
            if (ok) item.integer = v->resval.rlong;
            break;
        case VQItemType::kDouble:
            ok = v->restype == c.real;
            if (ok) item.real = v->resval.rreal;
            break;
        case VQItemType::kObjectId:
            if (flavor == VQRecordFlavor::kXData) {
                ok = isString(v, c.handle);
                if (ok) {
                    const std::string hex = narrow(v->resval.rstring);
                    item.id = idOfHandle(db, AcDbHandle::fromHex(hex));
                }
            } else {
                ok = v->restype == c.handle;
                if (ok) item.id = idOfHandle(db, AcDbHandle(static_cast<std::uint64_t>(v->resval.rlname[0])));
            }
            break;
        case VQItemType::kPoint:
            ok = v->restype == c.point0 || v->restype == c.point1;
            if (ok) {
                item.pointFlag = v->restype == c.point1 ? 1 : 0;
                item.point = AcGePoint3d(v->resval.rpoint[0], v->resval.rpoint[1], v->resval.rpoint[2]);
            }
            break;
        case VQItemType::kString: {
            ok = v->restype == c.integer && v->resval.rlong >= 0;
            if (!ok) break;
            // The pieces are counted as they are found, so a stored count
            // larger than the record holds never drives an allocation.
            long left = v->resval.rlong;
            // v moves along the pieces and ends on the last one, so v->rbnext after the switch is
            // the next tag. With a count of 0 it stays on the count group.
            while (left > 0) {
                v = v->rbnext;
                if (!ours(v) || !isString(v, c.piece)) {
                    // This item is not in the list yet, so the text gathered for it is dropped.
                    problem = where() + L"的文字段数少于其计数";
                    return true;
                }
                item.text += v->resval.rstring;
                --left;
            }
            break;
        }
        }
        if (!ok) {
            problem = where() + L"的值组码不对 (" + std::to_wstring(v->restype) + L")";
            return true;
        }
        record.items.push_back(std::move(item));
        rb = v->rbnext;
    }
    return true;
}

bool korChainsEqual(const resbuf* a, const resbuf* b) {
    for (; a && b; a = a->rbnext, b = b->rbnext) {
        if (a->restype != b->restype) return false;
        switch (korRbKind(a->restype)) {
        case KorRbKind::kString:
            // Null and empty text count as different, and the views below are built only when both
            // pointers are non-null.
            if ((a->resval.rstring == nullptr) != (b->resval.rstring == nullptr)) return false;
            if (a->resval.rstring && std::wstring_view(a->resval.rstring) != std::wstring_view(b->resval.rstring))
                return false;
            break;
        case KorRbKind::kPoint:
            for (int i = 0; i < 3; ++i)
                if (a->resval.rpoint[i] != b->resval.rpoint[i]) return false;
            break;
        case KorRbKind::kReal:
            // Reals are compared exactly, without a tolerance, so even a change in the last bit
            // makes the chains differ.
            if (a->resval.rreal != b->resval.rreal) return false;
            break;
        case KorRbKind::kShort:
            if (a->resval.rint != b->resval.rint) return false;
            break;
        case KorRbKind::kLong:
            if (a->resval.rlong != b->resval.rlong) return false;
            break;
        case KorRbKind::kHandle:
        case KorRbKind::kName:
            if (a->resval.rlname[0] != b->resval.rlname[0] || a->resval.rlname[1] != b->resval.rlname[1])
                return false;
            break;
        // Groups of the remaining kinds match on their code alone.
        default: break;
        }
    }
    // If one chain is longer, its pointer is still set here and the result is false; two null
    // chains are equal.
    return a == nullptr && b == nullptr;
}
