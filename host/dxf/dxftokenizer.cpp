// Group-code tokenizer for ASCII DXF.
#include "host/dxf/dxftokenizer.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

KorDxfTokenizer::KorDxfTokenizer(std::string_view text) : m_text(text) {
    // A UTF-8 byte-order mark is not part of the first group code.
    if (m_text.size() >= 3 && m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) m_pos = 3;
}

namespace {

// Offset of the first line feed in [begin, begin + left), or left. DXF lines
// are mostly a few bytes long, where one 16-byte compare (or a plain loop)
// beats a library call; long lines go to memchr.
// 'plain' is set when the line is seen to hold only ASCII without a
// backslash, so that its text needs no decoding.
std::size_t lineLength(const char* begin, std::size_t left, bool& plain) {
    plain = false;
#ifdef __SSE2__
    if (left >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
        if (mask) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask)));
            const unsigned special = static_cast<unsigned>(
                _mm_movemask_epi8(chunk) | _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
            plain = (special & ((1u << at) - 1)) == 0;
            return at;
        }
        const void* nl = std::memchr(begin + 16, '\n', left - 16);
        return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : left;
    }
#endif
    const std::size_t shortRun = left < 16 ? left : 16;
    for (std::size_t i = 0; i < shortRun; ++i)
        if (begin[i] == '\n') return i;
    if (shortRun == left) return left;
    const void* nl = std::memchr(begin + shortRun, '\n', left - shortRun);
    return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : left;
}

}  // namespace

bool KorDxfTokenizer::readLine(std::string_view& line) {
    if (m_pos >= m_text.size()) return false;
    const char* begin = m_text.data() + m_pos;
    const std::size_t left = m_text.size() - m_pos;
    bool plain;
    std::size_t len = lineLength(begin, left, plain);
    const bool nl = len < left;
    m_pos += nl ? len + 1 : len;
    if (len > 0 && begin[len - 1] == '\r') --len;
    line = std::string_view(begin, len);
    ++m_line;
    return true;
}

bool KorDxfTokenizer::parseCode(std::string_view text, int& code) {
    std::size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r')) --n;
    if (i == n) return false;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n || n - i > 5) return false;
    int value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < -5 || value > 1071) return false;
    code = value;
    return true;
}

KorDxfTokenizer::Result KorDxfTokenizer::fail(std::uint32_t line, std::string message) {
    m_failed = true;
    m_error = std::move(message);
    m_errorLine = line;
    m_pos = m_text.size();
    return Result::kError;
}

// The common case in one pass: a code line of blanks and digits ending in a
// line feed, then its value line. Anything else (a sign, an empty line, a
// malformed code, the end of the text) is left to the general path.
bool KorDxfTokenizer::fastPair(KorDxfToken& token) {
    const char* p = m_text.data() + m_pos;
    const char* end = m_text.data() + m_text.size();
#ifdef __SSE2__
    // Most pairs fit in 16 bytes: blanks and digits up to a line feed, then a
    // short value and its line feed. One load answers both lines.
    if (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned nl =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
        const unsigned second = nl & (nl - 1);
        if (second) {
            const unsigned codeLen = static_cast<unsigned>(__builtin_ctz(nl));
            const unsigned spaces =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' '))));
            const unsigned blanks = static_cast<unsigned>(__builtin_ctz(~spaces));
            // Digits are the bytes from '0' to '9': above '0' - 1 and below '9' + 1.
            const __m128i above = _mm_cmpgt_epi8(chunk, _mm_set1_epi8('0' - 1));
            const __m128i below = _mm_cmplt_epi8(chunk, _mm_set1_epi8('9' + 1));
            const unsigned digitMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(above, below)));
            const unsigned count = codeLen > blanks ? codeLen - blanks : 0;
            const unsigned want = (1u << count) - 1;
            if (count >= 1 && count <= 5 && ((digitMask >> blanks) & want) == want) {
                int code = 0;
                for (unsigned i = blanks; i < codeLen; ++i) code = code * 10 + (p[i] - '0');
                if (code <= 1071) {
                    const unsigned valueAt = codeLen + 1;
                    std::size_t len = static_cast<unsigned>(__builtin_ctz(second)) - valueAt;
                    const unsigned special = static_cast<unsigned>(
                        _mm_movemask_epi8(chunk) |
                        _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
                    const bool plain = ((special >> valueAt) & ((1u << len) - 1)) == 0;
                    const char* value = p + valueAt;
                    const std::size_t consumed = static_cast<std::size_t>(value - m_text.data()) + len + 1;
                    if (len > 0 && value[len - 1] == '\r') --len;
                    return setPair(token, code, std::string_view(value, len), plain, consumed);
                }
            }
        }
    }
#endif
    while (p < end && *p == ' ') ++p;
    const char* digits = p;
    int code = 0;
    while (p < end && *p >= '0' && *p <= '9' && p - digits < 5) code = code * 10 + (*p++ - '0');
    if (p == digits || code > 1071) return false;
    while (p < end && (*p == ' ' || *p == '\r')) ++p;
    if (p == end || *p != '\n') return false;
    ++p;
    if (p == end) return false;  // no value line: the general path reports it
    const std::size_t left = static_cast<std::size_t>(end - p);
    bool plain;
    std::size_t len = lineLength(p, left, plain);
    const std::size_t consumed = static_cast<std::size_t>(p - m_text.data()) + (len < left ? len + 1 : len);
    if (len > 0 && p[len - 1] == '\r') --len;
    return setPair(token, code, std::string_view(p, len), plain, consumed);
}

// The fields are stored one by one in both copies: copying the token just
// written as a whole would read it back before its stores have completed,
// a stall on every pair.
bool KorDxfTokenizer::setPair(KorDxfToken& token, int code, std::string_view value, bool plain, std::size_t consumed) {
    const std::uint32_t line = m_line + 1;
    token.code = code;
    token.value = value;
    token.plain = plain;
    token.line = line;
    m_last.code = code;
    m_last.value = value;
    m_last.plain = plain;
    m_last.line = line;
    m_line += 2;
    m_pos = consumed;
    return true;
}

KorDxfTokenizer::Result KorDxfTokenizer::nextSlow(KorDxfToken& token) {
    if (m_replay) {
        m_replay = false;
        token = m_last;
        return Result::kOk;
    }
    if (m_failed) return Result::kError;
    std::string_view codeLine;
    for (;;) {
        if (!readLine(codeLine)) return Result::kEnd;
        if (!codeLine.empty()) break;
        // Blank lines where a group code is expected occur only at the very
        // end of some files; anywhere else they put the pairs out of step.
        std::size_t p = m_pos;
        bool rest_blank = true;
        for (; p < m_text.size(); ++p) {
            const char c = m_text[p];
            if (c != '\n' && c != '\r' && c != ' ' && c != '\t' && c != '\0' && c != '\x1a') {
                rest_blank = false;
                break;
            }
        }
        if (rest_blank) {
            m_pos = m_text.size();
            return Result::kEnd;
        }
        return fail(m_line, "empty line where a group code was expected");
    }
    const std::uint32_t codeLineNo = m_line;
    int code = 0;
    if (!parseCode(codeLine, code)) {
        std::string shown(codeLine.substr(0, 40));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20) c = '?';
        return fail(codeLineNo, "invalid group code '" + shown + "'");
    }
    std::string_view value;
    if (!readLine(value)) {
        m_cutOff = true;
        return fail(codeLineNo, "group code " + std::to_string(code) + " without a value (file truncated)");
    }
    token.code = code;
    token.value = value;
    token.line = codeLineNo;
    token.plain = false;
    m_last = token;
    return Result::kOk;
}

void KorDxfTokenizer::pushBack() { m_replay = true; }
