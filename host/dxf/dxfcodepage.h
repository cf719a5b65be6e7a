// Text of a DXF file into UTF-8: the file's code page ($DWGCODEPAGE, for
// files before AC1021), the \U+XXXX escapes and the \M+Nxxxx multibyte
// escapes of older files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class KorDxfTextDecoder {
public:
    KorDxfTextDecoder();
    ~KorDxfTextDecoder();
    KorDxfTextDecoder(const KorDxfTextDecoder&) = delete;
    KorDxfTextDecoder& operator=(const KorDxfTextDecoder&) = delete;

    // The file's bytes are UTF-8 (AC1021 and later).
    void setUtf8();
    // The file's bytes are in the code page $DWGCODEPAGE names ("ANSI_936").
    // False when the name is unknown or the system cannot convert from it;
    // the decoder then reads bytes above 0x7F as Windows-1252.
    bool setCodePage(std::string_view dwgCodePage);

    // The value as UTF-8 with escapes decoded. Sets 'lossy' when some bytes
    // were not valid in the code page (they are then read as Windows-1252).
    void decode(std::string_view raw, std::string& out, bool& lossy);

    // The iconv name of a $DWGCODEPAGE value, empty when unknown or UTF-8.
    static std::string iconvName(std::string_view dwgCodePage);

private:
    struct Converter;
    void convertBytes(std::string_view bytes, std::string& out, bool& lossy);
    void decodeEscapes(std::string& text);

    std::unique_ptr<Converter> m_conv;
};

