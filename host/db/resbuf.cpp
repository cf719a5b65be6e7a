// Result buffers: allocation, the host's variadic list builder, copies, and
// the conversion between chains and DXF groups used by extended data and
// xrecords.
#include "host/db/resbuf.h"

#include "host/db/database.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>

KorRbKind korRbKind(int t) {
    switch (t) {
    case RTSTR: case RTDXF0: case -4: return KorRbKind::kString;
    case RTPOINT: case RT3DPOINT: case RTORINT: return KorRbKind::kPoint;
    case RTREAL: case RTANG: return KorRbKind::kReal;
    case RTSHORT: return KorRbKind::kShort;
    case RTLONG: return KorRbKind::kLong;
    case RTENAME: case RTPICKS: case -1: case -2: return KorRbKind::kName;
    case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: case RTNONE: case RTVOID: case RTNORM: case -3:
        return KorRbKind::kNone;
    default: break;
    }
    if (t == 1004) return KorRbKind::kBinary;
    if ((t >= 0 && t <= 9) || t == 100 || t == 102 || t == 105 || (t >= 300 && t <= 309) ||
        (t >= 410 && t <= 419) || (t >= 430 && t <= 439) || (t >= 470 && t <= 479) || t == 999 ||
        (t >= 1000 && t <= 1009))
        return KorRbKind::kString;
    if ((t >= 10 && t <= 39) || (t >= 110 && t <= 139) || (t >= 210 && t <= 239) || (t >= 1010 && t <= 1039))
        return KorRbKind::kPoint;
    if ((t >= 40 && t <= 59) || (t >= 140 && t <= 149) || (t >= 460 && t <= 469) || (t >= 1040 && t <= 1059))
        return KorRbKind::kReal;
    if ((t >= 60 && t <= 79) || (t >= 170 && t <= 179) || (t >= 270 && t <= 299) || (t >= 370 && t <= 389) ||
        (t >= 400 && t <= 409) || (t >= 1060 && t <= 1070))
        return KorRbKind::kShort;
    if ((t >= 90 && t <= 99) || (t >= 160 && t <= 169) || (t >= 420 && t <= 429) || (t >= 440 && t <= 459) ||
        t == 1071)
        return KorRbKind::kLong;
    if (t >= 310 && t <= 319) return KorRbKind::kBinary;
    if ((t >= 320 && t <= 369) || (t >= 390 && t <= 399) || t == 480 || t == 481) return KorRbKind::kHandle;
    return KorRbKind::kUnknown;
}

resbuf* acutNewRb(int restype) {
    auto* rb = new resbuf;
    std::memset(rb, 0, sizeof(resbuf));
    rb->restype = static_cast<short>(restype);
    return rb;
}

static void freeValue(resbuf* rb) {
    switch (korRbKind(rb->restype)) {
    case KorRbKind::kString:
        delete[] rb->resval.rstring;
        rb->resval.rstring = nullptr;
        break;
    case KorRbKind::kBinary:
        delete[] rb->resval.rbinary.buf;
        rb->resval.rbinary.buf = nullptr;
        rb->resval.rbinary.clen = 0;
        break;
    default: break;
    }
}

int acutRelRb(resbuf* rb) {
    while (rb) {
        resbuf* next = rb->rbnext;
        freeValue(rb);
        delete rb;
        rb = next;
    }
    return RTNORM;
}

void korSetRbString(resbuf* rb, const wchar_t* text) {
    if (!rb) return;
    delete[] rb->resval.rstring;
    const size_t n = text ? std::wcslen(text) : 0;
    rb->resval.rstring = new wchar_t[n + 1];
    if (n) std::wmemcpy(rb->resval.rstring, text, n);
    rb->resval.rstring[n] = L'\0';
}

static void setBinary(resbuf* rb, const char* data, int len) {
    if (len < 0) len = 0;
    if (len > 32767) len = 32767;
    rb->resval.rbinary.clen = static_cast<short>(len);
    rb->resval.rbinary.buf = len ? new char[static_cast<size_t>(len)] : nullptr;
    if (len) std::memcpy(rb->resval.rbinary.buf, data, static_cast<size_t>(len));
}

resbuf* acutBuildList(int restype, ...) {
    va_list ap;
    va_start(ap, restype);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (int type = restype; type != 0; type = va_arg(ap, int)) {
        const KorRbKind kind = korRbKind(type);
        if (kind == KorRbKind::kUnknown || type < -32768 || type > 32767) {
            acutRelRb(head);
            va_end(ap);
            return nullptr;
        }
        resbuf* rb = acutNewRb(type);
        switch (kind) {
        case KorRbKind::kString: korSetRbString(rb, va_arg(ap, const wchar_t*)); break;
        case KorRbKind::kPoint: {
            const double* p = va_arg(ap, const double*);
            if (p) {
                rb->resval.rpoint[0] = p[0];
                rb->resval.rpoint[1] = p[1];
                rb->resval.rpoint[2] = (type == RTPOINT) ? 0.0 : p[2];
            }
            break;
        }
        case KorRbKind::kReal: rb->resval.rreal = va_arg(ap, double); break;
        case KorRbKind::kShort: rb->resval.rint = static_cast<short>(va_arg(ap, int)); break;
        case KorRbKind::kLong: rb->resval.rlong = static_cast<std::int32_t>(va_arg(ap, int)); break;
        case KorRbKind::kName: {
            const std::int64_t* n = va_arg(ap, const std::int64_t*);
            if (n) {
                rb->resval.rlname[0] = n[0];
                rb->resval.rlname[1] = n[1];
            }
            break;
        }
        case KorRbKind::kBinary: {
            const ads_binary* b = va_arg(ap, const ads_binary*);
            if (b) setBinary(rb, b->buf, b->clen);
            break;
        }
        case KorRbKind::kHandle: rb->resval.rlname[0] = va_arg(ap, std::int64_t); break;
        case KorRbKind::kNone:
        case KorRbKind::kUnknown: break;
        }
        if (tail) tail->rbnext = rb; else head = rb;
        tail = rb;
    }
    va_end(ap);
    return head;
}

resbuf* korCopyRb(const resbuf* rb) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (; rb; rb = rb->rbnext) {
        resbuf* c = acutNewRb(rb->restype);
        switch (korRbKind(rb->restype)) {
        case KorRbKind::kString: korSetRbString(c, rb->resval.rstring); break;
        case KorRbKind::kBinary: setBinary(c, rb->resval.rbinary.buf, rb->resval.rbinary.clen); break;
        default: c->resval = rb->resval; break;
        }
        if (tail) tail->rbnext = c; else head = c;
        tail = c;
    }
    return head;
}

// --- Groups <-> chains ---

static bool isPointX(int code) {
    return (code >= 10 && code <= 19) || (code >= 110 && code <= 119) || (code >= 210 && code <= 219) ||
           (code >= 1010 && code <= 1019);
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

namespace {

// Builds a chain node by node with an allocation for each, as acutRelRb frees it.
class HeapChain {
public:
    resbuf* add(int restype) {
        resbuf* rb = acutNewRb(restype);
        if (m_tail) m_tail->rbnext = rb; else m_head = rb;
        m_tail = rb;
        return rb;
    }
    void setString(resbuf* rb, const wchar_t* text) { korSetRbString(rb, text); }
    void setBinary(resbuf* rb, const char* data, int length) { ::setBinary(rb, data, length); }
    resbuf* head() const { return m_head; }

private:
    resbuf* m_head = nullptr;
    resbuf* m_tail = nullptr;
};

// The nodes of the groups, appended to the chain being built.
template <typename Chain>
void appendGroups(const AcDbDxfGroups& groups, Chain& out) {
    for (size_t i = 0; i < groups.size(); ++i) {
        const AcDbDxfGroup& g = groups[i];
        const KorRbKind kind = korRbKind(g.code);
        if (kind == KorRbKind::kUnknown || kind == KorRbKind::kNone || kind == KorRbKind::kName) continue;
        if (kind == KorRbKind::kPoint && !isPointX(g.code)) continue;  // a stray y or z
        resbuf* rb = out.add(g.code);
        std::int64_t iv = 0;
        double dv = 0.0;
        switch (kind) {
        case KorRbKind::kString: out.setString(rb, AcDbDxfFiler::toWide(g).c_str()); break;
        case KorRbKind::kPoint:
            AcDbDxfFiler::parseReal(g, dv);
            rb->resval.rpoint[0] = dv;
            for (int k = 1; k <= 2 && i + 1 < groups.size() && groups[i + 1].code == g.code + 10 * k; ++k) {
                dv = 0.0;
                AcDbDxfFiler::parseReal(groups[++i], dv);
                rb->resval.rpoint[k] = dv;
            }
            break;
        case KorRbKind::kReal: AcDbDxfFiler::parseReal(g, dv); rb->resval.rreal = dv; break;
        case KorRbKind::kShort: AcDbDxfFiler::parseInt(g, iv); rb->resval.rint = static_cast<short>(iv); break;
        case KorRbKind::kLong: AcDbDxfFiler::parseInt(g, iv); rb->resval.rlong = static_cast<std::int32_t>(iv); break;
        case KorRbKind::kHandle:
            rb->resval.rlname[0] = static_cast<std::int64_t>(AcDbHandle::fromHex(g.text).value());
            break;
        case KorRbKind::kBinary: {
            std::string bytes;
            for (size_t k = 0; k + 1 < g.text.size(); k += 2) {
                const int hi = hexDigit(g.text[k]), lo = hexDigit(g.text[k + 1]);
                if (hi < 0 || lo < 0) break;
                bytes.push_back(static_cast<char>(hi * 16 + lo));
            }
            out.setBinary(rb, bytes.data(), static_cast<int>(bytes.size()));
            break;
        }
        default: break;
        }
    }
}

}  // namespace

resbuf* korGroupsToRb(const AcDbDxfGroups& groups) {
    HeapChain out;
    appendGroups(groups, out);
    return out.head();
}

KorRbBlock::KorRbBlock(const AcDbDxfGroups& groups) {
    m_nodes.reserve(groups.size());
    appendGroups(groups, *this);
}

// First sizes of the blocks: a data object's record fits without regrowing.
constexpr size_t kFirstNodes = 128, kFirstTexts = 32, kFirstTextChars = 1024;

resbuf* KorRbBlock::add(int restype) {
    if (m_nodes.capacity() == 0) m_nodes.reserve(kFirstNodes);
    resbuf& rb = m_nodes.emplace_back();
    std::memset(&rb, 0, sizeof rb);
    rb.restype = static_cast<short>(restype);
    return &rb;
}

void KorRbBlock::setString(resbuf* rb, const wchar_t* text) {
    if (m_texts.capacity() == 0) {
        m_texts.reserve(kFirstTexts);
        m_text.reserve(kFirstTextChars);
    }
    m_texts.emplace_back(static_cast<size_t>(rb - m_nodes.data()), m_text.size());
    const size_t n = text ? std::wcslen(text) : 0;
    m_text.insert(m_text.end(), text, text + n);
    m_text.push_back(L'\0');
}

void KorRbBlock::setBinary(resbuf* rb, const char* data, int length) {
    length = std::clamp(length, 0, 32767);
    rb->resval.rbinary.clen = static_cast<short>(length);
    m_binaries.emplace_back(static_cast<size_t>(rb - m_nodes.data()), m_bytes.size());
    m_bytes.insert(m_bytes.end(), data, data + length);
}

const resbuf* KorRbBlock::chain() {
    if (m_nodes.empty()) return nullptr;
    for (size_t i = 0; i + 1 < m_nodes.size(); ++i) m_nodes[i].rbnext = &m_nodes[i + 1];
    m_nodes.back().rbnext = nullptr;
    for (const auto& [node, at] : m_texts) m_nodes[node].resval.rstring = m_text.data() + at;
    for (const auto& [node, at] : m_binaries)
        m_nodes[node].resval.rbinary.buf = m_nodes[node].resval.rbinary.clen ? m_bytes.data() + at : nullptr;
    return m_nodes.data();
}

Acad::ErrorStatus korRbToGroups(const resbuf* rb, AcDbDxfGroups& out) {
    AcDbDxfFiler w(nullptr, 1021);
    for (; rb; rb = rb->rbnext) {
        const int code = rb->restype;
        switch (korRbKind(code)) {
        case KorRbKind::kString:
            if (code >= 5000 || code < 0) return Acad::eInvalidInput;
            w.writeString(code, rb->resval.rstring ? rb->resval.rstring : L"");
            break;
        case KorRbKind::kPoint:
            if (!isPointX(code)) return Acad::eInvalidInput;
            w.writeReal(code, rb->resval.rpoint[0]);
            w.writeReal(code + 10, rb->resval.rpoint[1]);
            w.writeReal(code + 20, rb->resval.rpoint[2]);
            break;
        case KorRbKind::kReal:
            if (code >= 5000) return Acad::eInvalidInput;
            w.writeReal(code, rb->resval.rreal);
            break;
        case KorRbKind::kShort:
            if (code >= 5000) return Acad::eInvalidInput;
            w.writeInt(code, rb->resval.rint);
            break;
        case KorRbKind::kLong:
            if (code >= 5000) return Acad::eInvalidInput;
            w.writeInt(code, rb->resval.rlong);
            break;
        case KorRbKind::kHandle:
            w.writeHandle(code, AcDbHandle(static_cast<std::uint64_t>(rb->resval.rlname[0])));
            break;
        case KorRbKind::kBinary: {
            static const char* digits = "0123456789ABCDEF";
            std::string hex;
            const int n = rb->resval.rbinary.buf ? rb->resval.rbinary.clen : 0;
            for (int k = 0; k < n; ++k) {
                const auto b = static_cast<unsigned char>(rb->resval.rbinary.buf[k]);
                hex.push_back(digits[b >> 4]);
                hex.push_back(digits[b & 15]);
            }
            w.writeGroup(code, std::move(hex));
            break;
        }
        default: return Acad::eInvalidInput;
        }
    }
    AcDbDxfGroups groups = w.takeGroups();
    out.insert(out.end(), groups.begin(), groups.end());
    return Acad::eOk;
}
