// Value files: each value as fixed-width little-endian bytes, assembled
// byte by byte so the layout does not depend on the machine.
#include "kor01/utitools.h"

#include "host/win/windows.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// Converts numbers and strings to bytes and back for value files, and replaces whole files. The
// typed overloads go through writeBytes and readBytes, which also turn a null file or a short
// count into false. Nothing in the stream tells the type of a value, so a reader must ask for the
// same types in the same order as the writer.
GUtiTools UtiTools;

namespace {

bool writeBytes(const unsigned char* bytes, size_t count, FILE* fp) {
    return fp && std::fwrite(bytes, 1, count, fp) == count;
}

bool readBytes(unsigned char* bytes, size_t count, FILE* fp) {
    return fp && std::fread(bytes, 1, count, fp) == count;
}

bool writeU32(std::uint32_t v, FILE* fp) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return writeBytes(b, 4, fp);
}

bool readU32(std::uint32_t& v, FILE* fp) {
    unsigned char b[4];
    if (!readBytes(b, 4, fp)) return false;
    // The widening comes before the shift: an unsigned char promotes to int, and a top byte of
    // 0x80 or more shifted by 24 would run into the sign bit.
    v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
}

}  // namespace

bool GUtiTools::X_FWrite(int value, FILE* fp) { return writeU32(static_cast<std::uint32_t>(value), fp); }

bool GUtiTools::X_FWrite(long value, FILE* fp) {
    // On disk a long is 32 bits wide, as on the machines the files come from.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    return writeU32(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), fp);
}

bool GUtiTools::X_FWrite(double value, FILE* fp) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
    return writeBytes(b, 8, fp);
}

bool GUtiTools::X_FWrite(const CString& value, FILE* fp) {
    const std::string utf8 = value.toUtf8();
    // Checked before the count goes out, so a string that is too long leaves no bytes in the file.
    if (utf8.size() > kMaxStringBytes) return false;
    if (!writeU32(static_cast<std::uint32_t>(utf8.size()), fp)) return false;
    return utf8.empty() || writeBytes(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), fp);
}

bool GUtiTools::X_FRead(int& value, FILE* fp) {
    std::uint32_t v = 0;
    if (!readU32(v, fp)) return false;
    value = static_cast<int>(static_cast<std::int32_t>(v));
    return true;
}

bool GUtiTools::X_FRead(long& value, FILE* fp) {
    std::uint32_t v = 0;
    if (!readU32(v, fp)) return false;
    // Going through int32_t restores the sign: bytes FF FF FF FF give -1, where a direct cast to a
    // 64-bit long would give 4294967295.
    value = static_cast<long>(static_cast<std::int32_t>(v));
    return true;
}

bool GUtiTools::X_FRead(double& value, FILE* fp) {
    unsigned char b[8];
    if (!readBytes(b, 8, fp)) return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool GUtiTools::X_FRead(CString& value, FILE* fp) {
    std::uint32_t length = 0;
    // The limit is tested before the buffer is made, so a damaged count cannot ask for up to 4 GB.
    if (!readU32(length, fp) || length > kMaxStringBytes) return false;
    std::string utf8(length, '\0');
    if (length && !readBytes(reinterpret_cast<unsigned char*>(utf8.data()), length, fp)) return false;
    value = CString(korFromUtf8(utf8));
    return true;
}

bool GUtiTools::X_FReplace(const CString& path, const std::function<bool(FILE*)>& write) {
    const CString temporary = path + L".tmp";
    FILE* fp = _wfopen(temporary, L"wb");
    if (!fp) return false;
    bool ok = write(fp);
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may be written only here.
    ok = std::fclose(fp) == 0 && ok;
    if (ok) ok = std::rename(korPlatformPath(temporary.str()).c_str(), korPlatformPath(path.str()).c_str()) == 0;
    if (!ok) DeleteFileW(temporary);
    return ok;
}
