// Entities the database keeps as their file groups, drawn from those groups:
// multilines (their element lines), meshes (the edges of their faces, seen
// from above), raster images (their frame: the picture file is not read)
// and feature control frames (their boxes and text).
#include "host/render/painter.h"

#include "host/db/dbraw.h"
#include "host/render/textcodes.h"

#include <algorithm>
#include <cmath>

namespace korrender {

namespace {

// Reads a raw entity's groups in order.
class GroupReader {
public:
    explicit GroupReader(const AcDbDxfGroups& groups) : m_groups(groups) {}
    bool done() const { return m_at >= m_groups.size(); }
    int code() const { return m_groups[m_at].code; }
    std::wstring wide() const { return AcDbDxfFiler::toWide(m_groups[m_at]); }
    void next() { ++m_at; }
    double real() const {
        double v = 0.0;
        return AcDbDxfFiler::parseReal(m_groups[m_at], v) && std::isfinite(v) ? v : 0.0;
    }
    long integer() const {
        std::int64_t v = 0;
        return AcDbDxfFiler::parseInt(m_groups[m_at], v) ? static_cast<long>(v) : 0;
    }
    // A point whose x is the current group: x, y and z (z when given) read.
    AcGePoint3d point() {
        const int base = code();
        AcGePoint3d p(real(), 0.0, 0.0);
        next();
        if (!done() && code() == base + 10) {
            p.y = real();
            next();
        }
        if (!done() && code() == base + 20) {
            p.z = real();
            next();
        }
        return p;
    }
    // Moves to the next group with the code; false when there is none.
    bool seek(int wanted) {
        while (!done() && code() != wanted) next();
        return !done();
    }

private:
    const AcDbDxfGroups& m_groups;
    size_t m_at = 0;
};

// The symbols of the geometric tolerance font, by the letter that stands
// for them; where the display's font has no glyph for the symbol itself,
// the nearest that it has.
wchar_t gdtSymbol(wchar_t letter) {
    switch (letter) {
    case L'a': return L'\u2220';  // angularity
    case L'b': return L'\u22A5';  // perpendicularity
    case L'c': return L'\u25B1';  // flatness
    case L'd': return L'\u2312';  // profile of a surface
    case L'e': return L'\u25CB';  // circularity
    case L'f': return L'\u2225';  // parallelism
    case L'g': return L'\u2298';  // cylindricity
    case L'h': return L'\u2197';  // circular run-out
    case L'i': return L'\u2261';  // symmetry
    case L'j': return L'\u2295';  // position
    case L'k': return L'\u2312';  // profile of a line
    case L'l': return L'\u24C1';  // least material condition
    case L'm': return L'\u24C2';  // maximum material condition
    case L'n': return L'\u00D8';  // diameter
    case L'p': return L'\u24C5';  // projected tolerance zone
    case L'r': return L'\u25CE';  // concentricity
    case L's': return L'\u24C8';  // regardless of feature size
    case L't': return L'\u2197';  // total run-out
    case L'u': return L'\u2014';  // straightness
    default: return letter;
    }
}

// A cell of a feature control frame: the text with its tolerance-font
// groups ({\Fgdt;j}) turned into their symbols and other codes decoded.
std::wstring toleranceCell(std::wstring_view cell) {
    std::wstring out;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell.substr(i, 7) == L"{\\Fgdt;") {
            const size_t end = cell.find(L'}', i);
            if (end == std::wstring_view::npos) break;
            for (size_t k = i + 7; k < end; ++k) out += gdtSymbol(cell[k]);
            i = end;
            continue;
        }
        out += cell[i];
    }
    return korDecodeTextCodes(out);
}

std::vector<std::wstring> split(std::wstring_view s, std::wstring_view sep) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::wstring_view::npos; start = at + sep.size())
        parts.emplace_back(s.substr(start, at - start));
    parts.emplace_back(s.substr(start));
    return parts;
}

}  // namespace

bool Painter::drawRawEntity(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, const Pen& pen) {
    const auto* raw = AcDbRawEntity::cast(ent);
    if (!raw) return false;
    const std::wstring& type = raw->dxfTypeName();
    GroupReader r(raw->rawGroups());
    if (type == L"MLINE") {
        // Each vertex gives, per element, its distance along the miter.
        struct Vertex {
            AcGePoint3d at;
            AcGeVector3d miter;
            std::vector<double> offsets;
        };
        std::vector<Vertex> vertices;
        bool closed = false;
        while (!r.done()) {
            if (r.code() == 71) closed = (r.integer() & 2) != 0;
            if (r.code() == 11) {
                Vertex& v = vertices.emplace_back();
                v.at = r.point();
                continue;
            }
            if (r.code() == 13 && !vertices.empty()) {
                vertices.back().miter = r.point().asVector();
                continue;
            }
            if (r.code() == 74 && !vertices.empty()) {
                const long count = r.integer();
                r.next();
                // The first parameter is the offset; the rest mark breaks.
                if (count > 0 && !r.done() && r.code() == 41) vertices.back().offsets.push_back(r.real());
                continue;
            }
            r.next();
        }
        if (vertices.size() < 2) return true;
        const size_t elements = vertices.front().offsets.size();
        for (size_t e = 0; e < elements; ++e) {
            std::vector<AcGePoint3d> pts;
            for (const Vertex& v : vertices) {
                if (e >= v.offsets.size()) break;
                pts.push_back(v.at + v.miter * v.offsets[e]);
            }
            strokeWorld(pts, closed, ctx, pen);
        }
    } else if (type == L"MESH") {
        std::vector<AcGePoint3d> vertices;
        if (!r.seek(92)) return true;
        const long count = r.integer();
        r.next();
        while (!r.done() && r.code() == 10 && static_cast<long>(vertices.size()) < count) vertices.push_back(r.point());
        if (!r.seek(93)) return true;
        long left = r.integer();
        r.next();
        // The face list: a count, then that many vertex indices, and so on.
        const Pen solid{pen.color, {}, pen.width};
        while (left > 0 && !r.done() && r.code() == 90) {
            const long n = r.integer();
            r.next();
            --left;
            std::vector<AcGePoint3d> face;
            for (long k = 0; k < n && left > 0 && !r.done() && r.code() == 90; ++k, --left, r.next()) {
                const long index = r.integer();
                if (index >= 0 && index < static_cast<long>(vertices.size()))
                    face.push_back(vertices[static_cast<size_t>(index)]);
            }
            if (face.size() > 1) strokeWorld(face, true, ctx, solid);
        }
    } else if (type == L"IMAGE") {
        AcGePoint3d origin;
        AcGeVector3d u, v;
        AcGePoint3d size;
        while (!r.done()) {
            switch (r.code()) {
            case 10: origin = r.point(); continue;
            case 11: u = r.point().asVector(); continue;
            case 12: v = r.point().asVector(); continue;
            case 13: size = r.point(); continue;
            default: r.next(); break;
            }
        }
        const AcGeVector3d w = u * size.x, h = v * size.y;
        strokeWorld({origin, origin + w, origin + w + h, origin + h}, true, ctx, {pen.color, {}, pen.width});
    } else if (type == L"TOLERANCE") {
        std::wstring dimStyle = L"Standard";
        std::wstring contents;
        AcGePoint3d at;
        AcGeVector3d dir = AcGeVector3d::kXAxis;
        while (!r.done()) {
            switch (r.code()) {
            case 3: dimStyle = r.wide(); break;
            case 1: contents = r.wide(); break;
            case 10: at = r.point(); continue;
            case 11: dir = r.point().asVector(); continue;
            default: break;
            }
            r.next();
        }
        drawTolerance(contents, at, dir, dimStyleInfo(dimStyle), ctx, layer, pen);
    } else {
        return false;
    }
    return true;
}

void Painter::drawTolerance(const std::wstring& contents, const AcGePoint3d& at, const AcGeVector3d& direction,
                            const DimStyleInfo& style, const Context& ctx, const LayerInfo& layer, const Pen& pen) {
    if (!finite(at)) return;
    const AcGeVector3d x = direction.length() > 0.0 ? direction.normal() : AcGeVector3d::kXAxis;
    const AcGeVector3d y = AcGeVector3d::kZAxis.crossProduct(x).normal();
    const double h = style.textHeight;
    const double rowHeight = 2.0 * h;
    const Pen frame{pen.color, {}, pen.width};
    // Rows from the insertion point downwards, cells from left to right,
    // each as wide as its text with a margin on both sides.
    double top = rowHeight / 2.0;
    for (const std::wstring& row : split(contents, L"\n")) {
        double left = 0.0;
        for (const std::wstring& rawCell : split(row, L"%%v")) {
            const std::wstring cell = toleranceCell(rawCell);
            KorTextBlock measure;
            measure.spans = {{cell, pen.color}};
            measure.height = h;
            const double width = (cell.empty() ? 0.0 : m_target.measureText(measure).x) + 2.0 * h * 0.5;
            auto corner = [&](double cx, double cy) { return at + x * cx + y * cy; };
            strokeWorld({corner(left, top), corner(left + width, top), corner(left + width, top - rowHeight),
                         corner(left, top - rowHeight)},
                        true, ctx, frame);
            if (!cell.empty()) {
                // The cell's codes are decoded already: what is left is shown as it is.
                std::wstring plain;
                for (wchar_t c : cell) {
                    if (c == L'\\' || c == L'{' || c == L'}') plain += L'\\';
                    plain += c;
                }
                MTextParams m;
                m.contents = plain;
                m.location = corner(left + width / 2.0, top - rowHeight / 2.0);
                m.direction = x;
                m.height = h;
                m.attachment = 5;
                drawMTextContent(m, ctx, pen.color, layer);
            }
            left += width;
        }
        top -= rowHeight;
    }
}

}  // namespace korrender
