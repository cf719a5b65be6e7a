// Group-code tokenizer for ASCII DXF.
#include "host/dxf/dxftokenizer.h"

#include <cstring>

KorDxfTokenizer::KorDxfTokenizer(std::string_view text) : m_text(text) {
    // A UTF-8 byte-order mark is not part of the first group code.
    if (m_text.size() >= 3 && m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) m_pos = 3;
}

bool KorDxfTokenizer::readLine(std::string_view& line) {
    if (m_pos >= m_text.size()) return false;
    const char* begin = m_text.data() + m_pos;
    const std::size_t left = m_text.size() - m_pos;
    const void* nl = std::memchr(begin, '\n', left);
    std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : left;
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

KorDxfTokenizer::Result KorDxfTokenizer::next(KorDxfToken& token) {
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
    m_last = token;
    return Result::kOk;
}

void KorDxfTokenizer::pushBack() { m_replay = true; }
