// Splits the text of an ASCII DXF file into (group code, value) pairs.
// The whole file is in memory; values are views into it. LF and CRLF line
// ends are both accepted; the line number of each group code is kept for
// reporting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct KorDxfToken {
    int code = 0;
    std::string_view value;   // without the line end
    std::uint32_t line = 0;   // 1-based line of the group code
    bool plain = false;       // value known to be ASCII without backslashes
};

class KorDxfTokenizer {
public:
    enum class Result { kOk, kEnd, kError };

    explicit KorDxfTokenizer(std::string_view text);

    // The next pair. kEnd at the end of the text (also when only blank lines
    // are left); kError with a message for a malformed group code or a
    // group code without a value line. After an error the tokenizer stays
    // at the end: a file whose pairs are out of step cannot be resynchronised
    // reliably.
    Result next(KorDxfToken& token) {
        // The common pair is read here, where the reader's loop can have it
        // inline; replays, errors and unusual lines take the long way.
        if (!m_replay && !m_failed && fastPair(token)) return Result::kOk;
        return nextSlow(token);
    }
    // Returns the last pair again on the next call (one pair of look-back).
    void pushBack();

    const std::string& error() const { return m_error; }
    // The error is a group code without its value at the very end: the
    // file was cut off rather than malformed.
    bool cutOff() const { return m_cutOff; }
    std::uint32_t errorLine() const { return m_errorLine; }
    // Offset of the next unread byte, for progress and memory release.
    std::size_t offset() const { return m_pos; }
    std::string_view text() const { return m_text; }

    // Group code text to number: optional blanks around an optional sign and
    // decimal digits, within the range DXF uses (-5 to 1071). False otherwise.
    static bool parseCode(std::string_view text, int& code);

private:
    Result nextSlow(KorDxfToken& token);
    bool readLine(std::string_view& line);
    bool fastPair(KorDxfToken& token);
    bool setPair(KorDxfToken& token, int code, std::string_view value, bool plain, std::size_t consumed);
    Result fail(std::uint32_t line, std::string message);

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::uint32_t m_line = 0;  // lines consumed so far
    KorDxfToken m_last;
    bool m_replay = false;
    bool m_failed = false;
    bool m_cutOff = false;
    std::string m_error;
    std::uint32_t m_errorLine = 0;
};
