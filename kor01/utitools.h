// Binary value files: one value at a time in a fixed little-endian layout,
// so a file written on one machine reads back the same on every other.
// int and long are 32 bits, double is a 64-bit IEEE value, a string is a
// 32-bit character count followed by its UTF-8 bytes.
#pragma once

#include "host/mfc/afx.h"

#include <cstdio>
#include <functional>

class GUtiTools {
public:
    // Each writes one value; false when the file refused the bytes.
    bool X_FWrite(int value, FILE* fp);
    bool X_FWrite(long value, FILE* fp);  // must fit in 32 bits
    bool X_FWrite(double value, FILE* fp);
    bool X_FWrite(const CString& value, FILE* fp);

    // Each reads one value written by the X_FWrite of the same type; false
    // (the value untouched) at the end of the file, on a short read or on a
    // string length beyond kMaxStringBytes.
    bool X_FRead(int& value, FILE* fp);
    bool X_FRead(long& value, FILE* fp);
    bool X_FRead(double& value, FILE* fp);
    bool X_FRead(CString& value, FILE* fp);

    // Writes the file at path (a Windows-style name) through a temporary
    // file beside it, which replaces the file only once write has succeeded
    // and the temporary is closed: a failed write leaves the earlier file
    // as it was. False when the file could not be written.
    bool X_FReplace(const CString& path, const std::function<bool(FILE*)>& write);

    // The longest string (in UTF-8 bytes) either side accepts.
    static constexpr unsigned kMaxStringBytes = 1u << 20;
};

extern GUtiTools UtiTools;
