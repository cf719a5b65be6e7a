// Buffered DXF output with an all-or-nothing file write.
#include "host/dxf/dxfoutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace {

// The constructor makes the buffer 4096 bytes larger than this, so that a group of ordinary size
// which crosses the threshold still fits without makeRoom.
constexpr std::size_t kFlushSize = 1 << 20;

// "  0\n", " 10\n", "100\n", "1001\n": the code line of each group code.
struct CodeLines {
    static constexpr int kMin = -5, kMax = 1071;
    // Eight bytes per row hold the longest line, four digits and LF, and let group() copy a whole
    // row of fixed size and then advance by len.
    char text[kMax - kMin + 1][8];
    unsigned char len[kMax - kMin + 1];
    CodeLines() {
        for (int c = kMin; c <= kMax; ++c) {
            char digits[8];
            auto r = std::to_chars(digits, digits + sizeof digits, c);
            const std::size_t n = static_cast<std::size_t>(r.ptr - digits);
            const std::size_t pad = n < 3 ? 3 - n : 0;
            char* out = text[c - kMin];
            std::memset(out, ' ', pad);
            std::memcpy(out + pad, digits, n);
            out[pad + n] = '\n';
            len[c - kMin] = static_cast<unsigned char>(pad + n + 1);
        }
    }
};
const CodeLines kCodeLines;

}  // namespace

KorDxfOutput::KorDxfOutput() { m_buffer.resize(kFlushSize + 4096); }

KorDxfOutput::~KorDxfOutput() {
    // The writing thread uses m_fd and m_spare, so it must be joined before the file is closed and
    // the members go away.
    finishWrite();
    if (m_fd >= 0) {
        ::close(m_fd);
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
    }
}

bool KorDxfOutput::openFile(const std::filesystem::path& path) {
    m_target = path;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        m_error = path.string() + " is a folder, not a drawing file";
        return false;
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    // The temporary file is in the target's own folder because a rename cannot cross file systems.
    // mkostemp replaces the X characters in pattern with the name it chose.
    std::string pattern = (folder / name).string();
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
        m_failed = true;
        return false;
    }
    m_temp = pattern;
    // mkostemp makes the file private; a drawing gets the permissions of the
    // file it replaces, or the usual ones for a new file.
    struct stat st;
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 a new file gets 0644.
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
    return true;
}

// For a file, flushing usually empties the buffer, so the size is tested again afterwards: a value
// larger than the whole buffer, or a failed flush that leaves m_used as it was, still needs it to
// grow.
void KorDxfOutput::makeRoom(std::size_t n) {
    if (m_fd >= 0) flush();
    if (m_used + n > m_buffer.size()) m_buffer.resize(std::max(2 * m_buffer.size(), m_used + n));
}

void KorDxfOutput::group(int code, std::string_view value) {
    // The code line, the value with each line break as two characters, LF.
    constexpr std::size_t kCodeRoom = 24;
    // Room for the worst case, every value character becoming two, is taken once, so the writes
    // below need no checks. The value must not point into m_buffer, which this call may swap or
    // reallocate.
    char* const start = room(kCodeRoom + 2 * value.size() + 1);
    char* out = start;
    if (code >= CodeLines::kMin && code <= CodeLines::kMax) {
        const std::size_t n = kCodeLines.len[code - CodeLines::kMin];
        std::memcpy(out, kCodeLines.text[code - CodeLines::kMin], sizeof kCodeLines.text[0]);
        out += n;
    } else {
        out = std::to_chars(out, out + kCodeRoom - 1, code).ptr;
        *out++ = '\n';
    }
    bool breaks = false;
    for (const char c : value) breaks |= c == '\n' || c == '\r';
    if (!breaks) {
        std::memcpy(out, value.data(), value.size());
        out += value.size();
    } else {
        // "a\nb" is written as "a^Jb", and a CR LF pair as "^M^J".
        for (const char c : value) {
            if (c == '\n' || c == '\r') {
                *out++ = '^';
                *out++ = c == '\n' ? 'J' : 'M';
            } else {
                *out++ = c;
            }
        }
    }
    *out++ = '\n';
    m_used += static_cast<std::size_t>(out - start);
    if (m_fd >= 0 && m_used >= kFlushSize) flush();
}

void KorDxfOutput::group(int code, std::int64_t value) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, value);
    group(code, std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
}

// Runs on m_writing. It reports failure through m_writeError and m_writeFailed rather than
// m_error, which the owner may read meanwhile.
void KorDxfOutput::writeOut(const std::string& buffer, std::size_t size, std::size_t offset) {
    const char* p = buffer.data();
    std::size_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_writeError = "cannot write " + m_temp.string() + ": " + std::strerror(errno);
            m_writeFailed = true;
            return;
        }
        // write may take fewer bytes than asked; the loop sends the rest.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The system starts putting what is written on disk now, so that the
    // commit's fsync does not wait for the whole file at the end.
    ::sync_file_range(m_fd, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

// Joining comes first, as it makes the thread's results visible here. An error already recorded is
// kept.
bool KorDxfOutput::finishWrite() {
    if (m_writing.joinable()) m_writing.join();
    if (m_writeFailed && !m_failed) {
        m_failed = true;
        m_error = m_writeError;
    }
    return !m_failed;
}

bool KorDxfOutput::flush() {
    if (m_fd < 0) return !m_failed;
    if (!finishWrite()) return false;
    if (m_used == 0) return true;
    // The earlier write has ended, so m_spare is free to resize. Bringing it up to m_buffer's size
    // keeps the room for groups from shrinking after the swap.
    if (m_spare.size() < m_buffer.size()) m_spare.resize(m_buffer.size());
    m_buffer.swap(m_spare);
    // The thread reads m_spare by reference, so nothing may change that buffer until finishWrite
    // has joined. The size and offset are passed as copies, before the counters change.
    m_writing = std::thread(&KorDxfOutput::writeOut, this, std::cref(m_spare), m_used, m_written);
    m_written += m_used;
    m_used = 0;
    return true;
}

bool KorDxfOutput::commit() {
    if (m_fd < 0) return !m_failed;
    // flush only starts the last write; the second call waits for it and picks up its error.
    bool ok = flush() && finishWrite();
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (ok && ::fdatasync(m_fd) != 0) {
        m_error = "cannot write " + m_temp.string() + ": " + std::strerror(errno);
        ok = false;
    }
    if (::close(m_fd) != 0 && ok) {
        m_error = "cannot write " + m_temp.string() + ": " + std::strerror(errno);
        ok = false;
    }
    // From here the destructor has nothing to close or remove, and a second commit just returns
    // the stored result.
    m_fd = -1;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(m_temp, m_target, ec);
        if (ec) {
            m_error = "cannot rename " + m_temp.string() + " to " + m_target.string() + ": " + ec.message();
            ok = false;
        }
    }
    if (!ok) std::filesystem::remove(m_temp, ec);
    m_failed = !ok;
    return ok;
}
