// SVG and PDF pages written while they are drawn: each path goes to the file
// as it is given, so that a page of any number of paths needs no more memory
// than the write buffer. Page coordinates as on the canvas (origin top left,
// Y down, in points).
#pragma once

#include "host/render/canvas.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A path on the page: moves, lines, cubic curves (three points each) and
// closes, in order.
class KorPagePath {
public:
    enum class Op : std::uint8_t { kMove, kLine, kCurve, kClose };

    void moveTo(const AcGePoint2d& p) { add(Op::kMove, {p}); }
    void lineTo(const AcGePoint2d& p) { add(Op::kLine, {p}); }
    void curveTo(const AcGePoint2d& c1, const AcGePoint2d& c2, const AcGePoint2d& end) { add(Op::kCurve, {c1, c2, end}); }
    void close() { m_ops.push_back(Op::kClose); }
    void clear() {
        m_ops.clear();
        m_points.clear();
    }
    bool empty() const { return m_ops.empty(); }
    const std::vector<Op>& ops() const { return m_ops; }
    // The points of the operations in order (none for a close).
    const std::vector<AcGePoint2d>& points() const { return m_points; }

private:
    void add(Op op, std::initializer_list<AcGePoint2d> pts) {
        m_ops.push_back(op);
        m_points.insert(m_points.end(), pts);
    }
    std::vector<Op> m_ops;
    std::vector<AcGePoint2d> m_points;
};

struct KorStrokeStyle {
    KorRgb color;
    double width = 1.0;
    // Drawn and blank lengths alternating, all positive; empty for solid.
    std::vector<double> dashes;
};

class KorVectorWriter {
public:
    // A writer of the format (SVG or PDF) on an open file, which it owns and
    // closes; null for the PNG format.
    static std::unique_ptr<KorVectorWriter> create(KorPictureFormat format, std::FILE* file, double width,
                                                   double height);
    virtual ~KorVectorWriter();

    virtual void fill(const KorPagePath& path, const KorRgb& color, KorFillRule rule) = 0;
    // Strokes with round joins and flat ends.
    virtual void stroke(const KorPagePath& path, const KorStrokeStyle& style) = 0;
    // Writes the end of the page and closes the file; false when any write failed.
    bool finish();

protected:
    explicit KorVectorWriter(std::FILE* file);
    // Buffered output; the buffer goes to sink() when it is full and at the end.
    void put(std::string_view s) {
        m_buffer.append(s);
        if (m_buffer.size() >= kFlushSize) flush();
    }
    void putNumber(double v, int decimals = 2);
    // "x y".
    void putPoint(const AcGePoint2d& p);
    // Writes the path's operations in order through putOp.
    void putPath(const KorPagePath& path);
    // One operation with its points (none for a close, three for a curve).
    virtual void putOp(KorPagePath::Op op, const AcGePoint2d* points) = 0;
    void flush();
    // Writes bytes to the file (PDF compresses its page first).
    virtual void sink(std::string_view bytes);
    void write(std::string_view bytes);
    // Marks the file as failed (a writer's own error).
    void fail() { m_failed = true; }
    virtual void writeEnd() = 0;
    std::uint64_t written() const { return m_written; }

private:
    static constexpr size_t kFlushSize = 1 << 16;
    std::FILE* m_file;
    std::string m_buffer;
    std::uint64_t m_written = 0;
    bool m_failed = false;
};
