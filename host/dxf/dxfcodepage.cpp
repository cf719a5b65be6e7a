// Code page and escape decoding of DXF text values, through glibc's iconv.
#include "host/dxf/dxfcodepage.h"

#include "host/db/dbutf8.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Windows-1252 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes below 0x80 are copied, 0x80 to 0x9F go through the table, and from 0xA0 up the byte value
// is the code point, so 0xE9 becomes U+00E9. No byte is refused, which is why this can serve as
// the fallback for input that other conversions reject.
void appendCp1252(std::string& out, unsigned char b) {
    if (b < 0x80) out += static_cast<char>(b);
    else if (b < 0xA0) korUtf8Append(out, kCp1252High[b - 0x80]);
    else korUtf8Append(out, b);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs four hex digits starting at 'at': "00E9" gives 0xE9. After a bad digit 'value' holds a
// partial number, so it counts only when the result is true.
bool parseHex4(std::string_view s, std::size_t at, std::uint32_t& value) {
    if (at + 4 > s.size()) return false;
    value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int d = hexDigit(s[at + k]);
        if (d < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

// One iconv conversion descriptor, closed with its owner.
class Iconv {
public:
    Iconv() = default;
    // A descriptor of -1 was never opened or failed to open, and must not reach iconv_close.
    ~Iconv() { if (ok()) iconv_close(m_cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool open(const std::string& from) {
        m_cd = iconv_open("UTF-8", from.c_str());
        return ok();
    }
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts the bytes; invalid or incomplete sequences are read as
    // Windows-1252, one byte at a time.
    void convert(std::string_view bytes, std::string& out, bool& lossy) {
        // Null arguments put the descriptor back in its initial shift state, so nothing left over
        // from the previous value affects this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        std::array<char, 512> buf;
        while (inLeft > 0) {
            char* o = buf.data();
            std::size_t oLeft = buf.size();
            const std::size_t r = iconv(m_cd, &in, &inLeft, &o, &oLeft);
            // iconv moves 'in' and 'o' past what it converted even when it stops with an error, so
            // the output so far is kept before the result is looked at.
            out.append(buf.data(), buf.size() - oLeft);
            if (r == static_cast<std::size_t>(-1)) {
                // E2BIG only means that buf is full; the next round goes on from 'in' with an
                // empty buffer.
                if (errno == E2BIG) continue;
                lossy = true;
                // 'in' stands at the first byte iconv could not use, for example a lead byte with
                // no trail byte at the end of the value. Consuming exactly one byte guarantees
                // that the loop ends and gives the next byte a chance to start a good sequence.
                appendCp1252(out, static_cast<unsigned char>(*in));
                ++in;
                --inLeft;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }

private:
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

// The code pages of the \M+N escapes: 1 Japanese, 2 Traditional Chinese,
// 3 Korean (Wansung), 4 Korean (Johab), 5 Simplified Chinese.
constexpr const char* kMbcsCodePages[6] = {nullptr, "CP932", "CP950", "CP949", "CP1361", "CP936"};

}  // namespace

// The two flags choose how convertBytes reads the file: mainOk means through iconv, otherwise utf8
// means checked UTF-8, and with neither set the bytes are Windows-1252.
struct KorDxfTextDecoder::Converter {
    bool utf8 = true;
    Iconv main;
    bool mainOk = false;
    // Indexed by the digit of the \M+N escape, so slot 0 stays empty. A slot is filled when its
    // page is first met.
    std::array<std::unique_ptr<Iconv>, 6> mbcs;
};

KorDxfTextDecoder::KorDxfTextDecoder() : m_conv(std::make_unique<Converter>()) {}
KorDxfTextDecoder::~KorDxfTextDecoder() = default;

// Blanks are dropped and ASCII letters raised to capitals before matching, so "ansi_1252" ends as
// "CP1252" and "ISO8859-1" as "ISO-8859-1".
std::string KorDxfTextDecoder::iconvName(std::string_view cp) {
    std::string upper;
    for (char c : cp) {
        if (c == ' ' || c == '\t') continue;
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    auto digitsAfter = [&](std::string_view prefix) -> std::string {
        // A bare prefix without digits does not match.
        if (upper.size() <= prefix.size() || upper.compare(0, prefix.size(), prefix) != 0) return {};
        const std::string rest = upper.substr(prefix.size());
        if (rest.size() > 5) return {};
        for (char c : rest)
            if (c < '0' || c > '9') return {};
        return rest;
    };
    if (upper == "UTF8" || upper == "UTF-8" || upper.empty()) return {};
    if (std::string n = digitsAfter("ANSI_"); !n.empty()) return n == "936" ? "GBK" : "CP" + n;
    if (std::string n = digitsAfter("DOS"); !n.empty()) return "CP" + n;
    if (std::string n = digitsAfter("ISO8859-"); !n.empty()) return "ISO-8859-" + n;
    if (upper == "MACINTOSH") return "MACINTOSH";
    if (upper == "BIG5") return "BIG5";
    if (upper == "GB2312") return "GBK";
    if (upper == "JOHAB") return "CP1361";
    return {};
}

void KorDxfTextDecoder::setUtf8() {
    m_conv->utf8 = true;
    m_conv->mainOk = false;
}

bool KorDxfTextDecoder::setCodePage(std::string_view dwgCodePage) {
    const std::string name = iconvName(dwgCodePage);
    m_conv->utf8 = false;
    // Cleared before the attempt, so that a failed name does not leave the previous code page in
    // use.
    m_conv->mainOk = false;
    if (!name.empty()) m_conv->mainOk = m_conv->main.open(name);
    return m_conv->mainOk;
}

void KorDxfTextDecoder::convertBytes(std::string_view bytes, std::string& out, bool& lossy) {
    if (m_conv->mainOk) {
        m_conv->main.convert(bytes, out, lossy);
        return;
    }
    if (!m_conv->utf8) {
        for (char c : bytes) appendCp1252(out, static_cast<unsigned char>(c));
        return;
    }
    // UTF-8 input: well-formed sequences pass, stray bytes are read as
    // Windows-1252 so that the text stays valid UTF-8.
    for (std::size_t i = 0; i < bytes.size();) {
        // A length of zero means that no well-formed sequence starts at i; then only this one byte
        // is replaced and checking resumes at the next.
        const std::size_t len = korUtf8SequenceLength(bytes, i);
        if (len) {
            out.append(bytes.data() + i, len);
            i += len;
        } else {
            lossy = true;
            appendCp1252(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
}

// One pass from text into out. The view s points into text, so text must stay unchanged until the
// final swap. A backslash that starts no known escape is copied alone and the characters after it
// are read as ordinary text.
void KorDxfTextDecoder::decodeEscapes(std::string& text) {
    std::string out;
    out.reserve(text.size());
    const std::string_view s(text);
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i++];
            continue;
        }
        const char kind = s[i + 1];
        if (kind == '\\') {  // an escaped backslash stays as it is
            // Both characters are taken at once; otherwise the second backslash could start an
            // escape with the text after it.
            out.append(s.data() + i, 2);
            i += 2;
            continue;
        }
        std::uint32_t cp = 0;
        if ((kind == 'U' || kind == 'u') && i + 2 < s.size() && s[i + 2] == '+' && parseHex4(s, i + 3, cp)) {
            std::size_t used = 7;
            // A high surrogate needs the low one from a directly following escape: D83D and DE00
            // give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both escapes, 14 characters, are
            // consumed. The compare cannot start past the end, because parseHex4 has already found
            // the digits up to i + 7.
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low = 0;
                if (s.compare(i + 7, 3, "\\U+") == 0 && parseHex4(s, i + 10, low) &&
                    low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    used = 14;
                } else {
                    // Only the first escape is consumed here; what follows is scanned on its own.
                    cp = 0xFFFD;
                }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            if (cp == 0) {  // a NUL would cut the text short downstream
                out.append(s.data() + i, used);
            } else {
                korUtf8Append(out, cp);
            }
            i += used;
            continue;
        }
        // The page digit comes first, then four hex digits: \M+182A0 is page 1 (CP932) with the
        // bytes 0x82 0xA0, which is U+3042.
        if ((kind == 'M' || kind == 'm') && i + 3 < s.size() && s[i + 2] == '+' && s[i + 3] >= '1' &&
            s[i + 3] <= '5' && parseHex4(s, i + 4, cp)) {
            const int page = s[i + 3] - '0';
            auto& conv = m_conv->mbcs[page];
            // A converter that failed to open stays in its slot, so the open is not tried again
            // for each escape.
            if (!conv) {
                conv = std::make_unique<Iconv>();
                conv->open(kMbcsCodePages[page]);
            }
            if (conv->ok()) {
                const char bytes[2] = {static_cast<char>(cp >> 8), static_cast<char>(cp & 0xFF)};
                bool lossy = false;
                std::string decoded;
                conv->convert(std::string_view(bytes, cp >> 8 ? 2 : 1), decoded, lossy);
                // The result goes to a separate string and a local flag, so a failed conversion
                // can be dropped: the escape then stays in the text as written and the caller's
                // 'lossy' is not touched.
                if (!lossy) {
                    out += decoded;
                    i += 8;
                    continue;
                }
            }
        }
        out += s[i++];
    }
    text.swap(out);
}

// Bytes are converted before escapes are decoded, because in code pages such as CP932 the second
// byte of a character can be 0x5C, the backslash. Pure ASCII skips the conversion. 'lossy' is only
// ever set here, not cleared, so the caller must initialise it.
void KorDxfTextDecoder::decode(std::string_view raw, std::string& out, bool& lossy) {
    bool high = false, escape = false;
    for (char c : raw) {
        high |= static_cast<unsigned char>(c) >= 0x80;
        escape |= c == '\\';
    }
    out.clear();
    if (!high) out.assign(raw);
    else convertBytes(raw, out, lossy);
    if (escape) decodeEscapes(out);
}
