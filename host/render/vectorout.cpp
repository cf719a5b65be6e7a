// The SVG and PDF page writers. The PDF page is one content stream
// compressed as it is written; its length and the cross-reference table
// follow it at the end.
#include "host/render/vectorout.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Only the low four bits count, so a caller can pass a whole byte for its second digit: for 0xA7,
// the shift by 4 gives 'a' and the byte itself gives '7'.
char hexDigit(int v) { return "0123456789abcdef"[v & 15]; }

// The constructor opens the svg and g elements and writeEnd closes them, so the file is well
// formed only after finish. Text reaches the file unchanged through the base class's sink.
class SvgWriter final : public KorVectorWriter {
public:
    SvgWriter(std::FILE* file, double width, double height) : KorVectorWriter(file) {
        put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
        putNumber(width);
        put("pt\" height=\"");
        putNumber(height);
        // The viewBox repeats the size given in points, which makes one path unit one point. The
        // join set on the group is inherited by the paths inside it.
        put("pt\" viewBox=\"0 0 ");
        putNumber(width);
        put(" ");
        putNumber(height);
        put("\">\n<g stroke-linejoin=\"round\">\n");
    }

    void fill(const KorPagePath& path, const KorRgb& color, KorFillRule rule) override {
        put("<path d=\"");
        putPath(path);
        put("\" fill=\"");
        putColor(color);
        // Each piece closes the quote of the attribute before it and leaves its own value open for
        // the final "/>" piece to close. An optional attribute can thus be left out without
        // upsetting the quoting.
        if (rule == KorFillRule::kEvenOdd) put("\" fill-rule=\"evenodd");
        put("\"/>\n");
    }

    void stroke(const KorPagePath& path, const KorStrokeStyle& style) override {
        put("<path d=\"");
        putPath(path);
        put("\" fill=\"none\" stroke=\"");
        putColor(style.color);
        // A width of 1 and an undashed line are SVG's initial values, so neither is written.
        if (style.width != 1.0) {
            put("\" stroke-width=\"");
            putNumber(style.width);
        }
        if (!style.dashes.empty()) {
            put("\" stroke-dasharray=\"");
            for (size_t i = 0; i < style.dashes.size(); ++i) {
                if (i) put(" ");
                putNumber(style.dashes[i]);
            }
        }
        put("\"/>\n");
    }

private:
    void writeEnd() override { put("</g>\n</svg>\n"); }

    void putColor(const KorRgb& c) {
        const char s[7] = {'#', hexDigit(c.r >> 4), hexDigit(c.r), hexDigit(c.g >> 4), hexDigit(c.g), hexDigit(c.b >> 4),
                           hexDigit(c.b)};
        // The array has no terminating zero, hence the explicit length. Red 255, green 128, blue 0
        // gives #ff8000.
        put(std::string_view(s, 7));
    }

    void putOp(KorPagePath::Op op, const AcGePoint2d* pts) override {
        switch (op) {
        case KorPagePath::Op::kMove: put("M"); point(pts[0]); break;
        case KorPagePath::Op::kLine: put("L"); point(pts[0]); break;
        case KorPagePath::Op::kCurve:
            put("C");
            point(pts[0]);
            put(" ");
            point(pts[1]);
            put(" ");
            point(pts[2]);
            break;
        case KorPagePath::Op::kClose: put("Z"); break;
        }
    }

    void point(const AcGePoint2d& p) { putPoint(p); }
};

// One page: catalog (1), page tree (2), page (3), content stream (4) and
// its length (5).
class PdfWriter final : public KorVectorWriter {
public:
    PdfWriter(std::FILE* file, double width, double height) : KorVectorWriter(file) {
        m_ok = deflateInit(&m_zip, Z_DEFAULT_COMPRESSION) == Z_OK;
        std::string head = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        // An object's offset is the length of the text before it, which holds because head begins
        // the file. The header takes 15 bytes, so object 1 starts at byte 15.
        m_offsets.push_back(head.size());
        head += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        m_offsets.push_back(head.size());
        head += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
        m_offsets.push_back(head.size());
        head += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " + number(height) +
                "] /Contents 4 0 R /Resources << >> >>\nendobj\n";
        m_offsets.push_back(head.size());
        // The compressed length is unknown until the page is complete, so it is a reference to
        // object 5, written after the stream.
        head += "4 0 obj\n<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n";
        write(head);
        // Taken after the head is written and before any compressed byte, so that writeEnd can get
        // the stream's length by subtraction.
        m_streamStart = written();
        m_inStream = true;
        // Page coordinates run down from the top left; PDF's run up from the bottom left.
        put("1 0 0 -1 0 ");
        // With a height of 800, the matrix sends y = 0 to 800 and y = 800 to 0.
        putNumber(height);
        put(" cm 1 j 0 J\n");
    }

    ~PdfWriter() override { deflateEnd(&m_zip); }

    void fill(const KorPagePath& path, const KorRgb& color, KorFillRule rule) override {
        // Colour operators may not stand between a path's construction and its painting, so state
        // changes go out before putPath. The remembered values start as PDF's own defaults (black,
        // width 1, solid), so a first black fill needs no operator.
        if (!(m_fill == color)) {
            m_fill = color;
            putColor(color);
            put(" rg\n");
        }
        putPath(path);
        put(rule == KorFillRule::kEvenOdd ? "f*\n" : "f\n");
    }

    void stroke(const KorPagePath& path, const KorStrokeStyle& style) override {
        if (!(m_stroke == style.color)) {
            m_stroke = style.color;
            putColor(style.color);
            put(" RG\n");
        }
        if (style.width != m_width) {
            m_width = style.width;
            putNumber(style.width);
            put(" w\n");
        }
        // Going back to a solid line writes "[] 0 d", which clears the earlier pattern.
        if (style.dashes != m_dashes) {
            m_dashes = style.dashes;
            put("[");
            for (size_t i = 0; i < style.dashes.size(); ++i) {
                if (i) put(" ");
                putNumber(style.dashes[i]);
            }
            put("] 0 d\n");
        }
        putPath(path);
        put("S\n");
    }

private:
    static std::string number(double v) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
        return std::string(buf, r.ptr);
    }

    // Scales 0..255 to PDF's 0..1, so 128 becomes 0.502. The caller adds the operator, rg for
    // fills or RG for strokes.
    void putColor(const KorRgb& c) {
        putNumber(c.r / 255.0, 3);
        put(" ");
        putNumber(c.g / 255.0, 3);
        put(" ");
        putNumber(c.b / 255.0, 3);
    }

    void putOp(KorPagePath::Op op, const AcGePoint2d* pts) override {
        switch (op) {
        case KorPagePath::Op::kMove: point(pts[0]); put("m\n"); break;
        case KorPagePath::Op::kLine: point(pts[0]); put("l\n"); break;
        case KorPagePath::Op::kCurve:
            point(pts[0]);
            point(pts[1]);
            point(pts[2]);
            put("c\n");
            break;
        case KorPagePath::Op::kClose: put("h\n"); break;
        }
    }

    void point(const AcGePoint2d& p) {
        putPoint(p);
        put(" ");
    }

    // The constructor's operators and all later ones are compressed here, as long as m_inStream is
    // set when the buffer is flushed.
    void sink(std::string_view bytes) override {
        if (!m_inStream) {
            write(bytes);
            return;
        }
        deflateChunk(bytes, Z_NO_FLUSH);
    }

    void deflateChunk(std::string_view bytes, int mode) {
        if (!m_ok) return;
        m_zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_zip.avail_in = static_cast<uInt>(bytes.size());
        char out[1 << 15];
        int rc;
        do {
            m_zip.next_out = reinterpret_cast<Bytef*>(out);
            m_zip.avail_out = sizeof out;
            rc = deflate(&m_zip, mode);
            if (rc == Z_STREAM_ERROR) {
                m_ok = false;
                fail();
                return;
            }
            // A completely filled output buffer means deflate may hold more, so the loop goes
            // round again. When finishing, it also runs until zlib reports the end of the stream.
            write(std::string_view(out, sizeof out - m_zip.avail_out));
        } while (m_zip.avail_out == 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
    }

    void writeEnd() override {
        // Buffered operators must be flushed while m_inStream is still set, or they would land
        // uncompressed. Only after Z_FINISH does written() cover the whole stream.
        flush();
        deflateChunk({}, Z_FINISH);
        m_inStream = false;
        const std::uint64_t length = written() - m_streamStart;
        std::string tail = "\nendstream\nendobj\n";
        m_offsets.push_back(written() + tail.size());
        tail += "5 0 obj\n" + std::to_string(length) + "\nendobj\n";
        const std::uint64_t xref = written() + tail.size();
        tail += "xref\n0 6\n0000000000 65535 f \n";
        for (const std::uint64_t off : m_offsets) {
            char entry[24];
            // A cross-reference entry must be exactly 20 bytes, including the space before the
            // newline. Offset 15 gives "0000000015 00000 n ".
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(off));
            tail += entry;
        }
        tail += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        write(tail);
        if (!m_ok) fail();
    }

    z_stream m_zip{};
    bool m_ok = false;
    bool m_inStream = false;
    std::uint64_t m_streamStart = 0;
    std::vector<std::uint64_t> m_offsets;  // of objects 1 to 5
    // The graphics state last set, so that a run of alike paths sets it once.
    KorRgb m_fill{0, 0, 0}, m_stroke{0, 0, 0};
    double m_width = 1.0;
    std::vector<double> m_dashes;
};

}  // namespace

// The returned writer owns the file and closes it. For PNG the result is null and the file stays
// open with the caller.
std::unique_ptr<KorVectorWriter> KorVectorWriter::create(KorPictureFormat format, std::FILE* file, double width,
                                                         double height) {
    switch (format) {
    case KorPictureFormat::kSvg: return std::make_unique<SvgWriter>(file, width, height);
    case KorPictureFormat::kPdf: return std::make_unique<PdfWriter>(file, width, height);
    case KorPictureFormat::kPng: break;
    }
    return nullptr;
}

KorVectorWriter::KorVectorWriter(std::FILE* file) : m_file(file) {}

KorVectorWriter::~KorVectorWriter() {
    if (m_file) std::fclose(m_file);
}

// Non-finite values become 0. At two decimals, 2.5 goes from "2.50" to "2.5", 3 from "3.00" to
// "3", and -0.001 from "-0.00" through "-0" to "0". Without a point nothing is trimmed, so "100"
// keeps its zeros.
void KorVectorWriter::putNumber(double v, int decimals) {
    if (!std::isfinite(v)) v = 0.0;
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    char* end = r.ptr;
    // Trailing zeros (and a bare point) say nothing.
    if (std::string_view(buf, static_cast<size_t>(end - buf)).find('.') != std::string_view::npos) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    std::string_view s(buf, static_cast<size_t>(end - buf));
    if (s == "-0") s = "0";
    put(s);
}

void KorVectorWriter::putPoint(const AcGePoint2d& p) {
    putNumber(p.x);
    put(" ");
    putNumber(p.y);
}

void KorVectorWriter::putPath(const KorPagePath& path) {
    const AcGePoint2d* pts = path.points().data();
    for (const KorPagePath::Op op : path.ops()) {
        putOp(op, pts);
        // Points lie in one flat array: a curve uses three, a close none, the others one. Move,
        // line, curve, close therefore reads points 0, 1 and 2 to 4.
        pts += op == KorPagePath::Op::kCurve ? 3 : op == KorPagePath::Op::kClose ? 0 : 1;
    }
}

void KorVectorWriter::flush() {
    if (m_buffer.empty()) return;
    sink(m_buffer);
    // The buffer is cleared right after the call, so a sink override must use up the bytes before
    // it returns.
    m_buffer.clear();
}

void KorVectorWriter::sink(std::string_view bytes) { write(bytes); }

void KorVectorWriter::write(std::string_view bytes) {
    // After the first failure nothing more is written; finish reports it.
    if (bytes.empty() || m_failed || !m_file) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) m_failed = true;
    m_written += bytes.size();
}

bool KorVectorWriter::finish() {
    writeEnd();
    flush();
    if (!m_file) return false;
    // Closing flushes the C library's own buffer, so a full disk may show only here. Clearing
    // m_file then keeps the destructor from closing it again.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed && !m_failed;
}
