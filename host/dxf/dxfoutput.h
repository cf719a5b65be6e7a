// Buffered DXF output: group codes right-aligned in three columns ("  0",
// " 10", "100", "1001"), LF line ends, into a string or a file. A file is
// written beside its final name and renamed into place only when complete;
// each full buffer goes to the file on a thread of its own while the next
// is filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

class KorDxfOutput {
public:
    // Output collected in memory (take it with str()).
    KorDxfOutput();
    ~KorDxfOutput();
    KorDxfOutput(const KorDxfOutput&) = delete;
    KorDxfOutput& operator=(const KorDxfOutput&) = delete;

    // Output to a temporary file in the folder of 'path'; commit() renames it
    // to 'path', destruction without commit removes it. False (with error())
    // when the temporary file cannot be created.
    bool openFile(const std::filesystem::path& path);

    // One group. Line breaks inside a value would put the file's pairs out
    // of step; they are written as the DXF caret forms ^J and ^M.
    void group(int code, std::string_view value);
    void group(int code, std::int64_t value);

    // Writes what is buffered; for a file, closes and renames it into place.
    bool commit();
    const std::string& error() const { return m_error; }
    // The text written so far (in-memory output only).
    std::string& str() {
        m_buffer.resize(m_used);
        return m_buffer;
    }
    std::size_t bytesWritten() const { return m_written + m_used; }

private:
    // Hands the buffer to the file (after the one handed before is written).
    bool flush();
    // Waits for the buffer handed last; false when writing it failed.
    bool finishWrite();
    void writeOut(const std::string& buffer, std::size_t size, std::size_t offset);
    // Room for n more bytes at m_buffer.data() + m_used.
    char* room(std::size_t n) {
        if (m_used + n > m_buffer.size()) makeRoom(n);
        return m_buffer.data() + m_used;
    }
    void makeRoom(std::size_t n);

    // m_buffer's first m_used bytes are the output; the rest is room that
    // groups are written into directly.
    std::string m_buffer;
    std::size_t m_used = 0;
    // The buffer being written to the file by m_writing while m_buffer fills.
    std::string m_spare;
    std::thread m_writing;
    int m_fd = -1;
    std::filesystem::path m_target, m_temp;
    std::size_t m_written = 0;  // bytes handed to the file
    bool m_failed = false;
    std::string m_error;
    // Set by the writing thread, read once it is joined.
    bool m_writeFailed = false;
    std::string m_writeError;
};
