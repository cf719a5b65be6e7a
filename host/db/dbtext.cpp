// Texts: TEXT, attribute definitions (ATTDEF) and attributes (ATTRIB), and
// MTEXT. Their extents come from the deterministic width model, so that
// layouts that depend on text widths come out the same everywhere. A mirror
// keeps texts readable: the text's box is mirrored, the letters are not.
#include "host/db/dbentsio.h"

#include "host/db/database.h"
#include "host/db/dbtables.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

// Below this a transformed text direction is the same direction, changed
// only by rounding: the entity was moved or scaled, not turned.
constexpr double kTurnTolerance = 1e-12;

// A text box: origin at the start of the baseline, unit direction along the
// baseline and up, width and height (world coordinates).
struct Frame {
    // The origin is the lower left corner of the box as the text is read. The far corners are
    // found as origin + dir * width and origin + up * height, so dir and up have to stay unit
    // vectors or the box is scaled twice.
    AcGePoint3d origin;
    AcGeVector3d dir, up;
    double width = 0.0, height = 0.0;
};

// Transforms a frame the way texts follow a transform: with a mirror the box
// is mirrored as a whole and then read again from its readable corner.
Frame transformFrame(const Frame& f, const AcGeMatrix3d& m, double& dirScale, double& upScale) {
    // Vectors go through the linear part of the matrix only, while the origin also takes its
    // translation. Their new lengths are the scale factors along and across the text, which the
    // callers need to update height and width factor.
    AcGeVector3d d = m * f.dir, u = m * f.up;
    Frame out;
    out.origin = m * f.origin;
    dirScale = d.length();
    upScale = u.length();
    // A matrix that flattens one direction gives it length zero. The vector is then left as it is,
    // because dividing would fill the frame with values that are not numbers.
    if (dirScale > 0.0) d /= dirScale;
    if (upScale > 0.0) u /= upScale;
    out.width = f.width * dirScale;
    out.height = f.height * upScale;
    if (m.isMirroring()) {
        // The sign of d.x decides which way the mirrored box reads. Mirrored in the Y axis, a box
        // of width 10 starting at x = 3 has origin -3 and d = (-1, 0, 0), so the new start is -13
        // and d turns to +X. The small margin lets a vertical text, whose d.x is zero but for
        // rounding, keep its direction.
        if (d.x >= -1e-12) {
            // Keep the direction: the top edge becomes the baseline.
            out.origin = out.origin + u * out.height;
            // For a text mirrored in the X axis, with height 2 and its baseline at y = 5, the
            // origin lands at -5 and u points down. Moving the origin by u * 2 gives -7, and with
            // u reversed the box again covers -7 to -5.
            u = -u;
        } else {
            // Reverse the direction: the far end becomes the start.
            out.origin = out.origin + d * out.width;
            d = -d;
        }
    }
    out.dir = d;
    out.up = u;
    return out;
}

// Texts hold their style by name, so the id is looked up on every call. An object that is not in a
// database is resolved against the working database; with neither, the result is a null id.
AcDbObjectId findStyle(const AcDbObject* obj, const std::wstring& name) {
    AcDbDatabase* db = obj->database() ? obj->database() : acdbHostApplicationServices()->workingDatabase();
    return db ? db->findRecord(KorTableKind::kTextStyle, name) : AcDbObjectId();
}

// Leaves name untouched when it returns false, which happens for an id without a database, for an
// object that is not a text style, and for an erased record.
bool styleName(AcDbObjectId id, std::wstring& name) {
    AcDbDatabase* db = id.database();
    const AcDbTextStyleTableRecord* rec = db ? AcDbTextStyleTableRecord::cast(db->objectPointer(id)) : nullptr;
    if (!rec || rec->isErased()) return false;
    name = rec->name();
    return true;
}

// The style setters of TEXT and MTEXT: by the id of a live text style
// record, or by a name that is not empty.
Acad::ErrorStatus setStyleField(AcDbObject* obj, std::wstring& field, AcDbObjectId style) {
    std::wstring name;
    if (!styleName(style, name)) return Acad::eInvalidInput;
    return kdb::setField(obj, field, name);
}

// Only the pointer and the first character are tested. The name is not looked up, so a text can
// carry the name of a style that has no record.
Acad::ErrorStatus setStyleField(AcDbObject* obj, std::wstring& field, const wchar_t* name) {
    if (!name || !*name) return Acad::eInvalidInput;
    return kdb::setField(obj, field, std::wstring(name));
}

void addCorners(AcDbExtents& ext, const AcGePoint3dArray& corners) {
    for (const AcGePoint3d& p : corners) ext.addPoint(p);
}

}  // namespace

// --- AcDbText ---

ACRX_DEFINE_MEMBERS(AcDbText, AcDbEntity, L"TEXT")

AcDbText::AcDbText(const AcGePoint3d& position, const wchar_t* text, AcDbObjectId style, double height,
                   double rotation) {
    // The point is stored as given, without the conversion to the OCS that setPosition makes. The
    // height is not range checked here either, unlike in setHeight.
    m_t.position = position;
    m_t.text = text ? text : L"";
    m_t.height = height;
    // Angles are held in degrees, the unit in which groups 50 and 51 are read and written, and
    // converted to radians only at the interface.
    m_t.rotationDeg = rotation * kdb::kDegPerRad;
    std::wstring name;
    // A null or dead style is not an error here: the text just keeps the style name that its data
    // starts with.
    if (!style.isNull() && styleName(style, name)) m_t.styleName = name;
}

// Position and alignment are stored in the OCS of the normal, and callers see world coordinates.
// Code that changes the normal therefore has to take the world points first or convert both fields
// along with it.
AcGePoint3d AcDbText::position() const { return kdb::ocsToWcsPoint(m_t.position, m_t.normal); }
AcGePoint3d AcDbText::alignmentPoint() const { return kdb::ocsToWcsPoint(m_t.alignment, m_t.normal); }
double AcDbText::rotation() const { return m_t.rotationDeg / kdb::kDegPerRad; }
double AcDbText::oblique() const { return m_t.obliqueDeg / kdb::kDegPerRad; }

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& p) {
    return kdb::setField(this, m_t.position, kdb::wcsToOcsPoint(p, m_t.normal));
}

// Marks the alignment point as present, so that it is written out even while the justification is
// the default one. For the other justifications the position then follows from the new point.
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& p) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_t.alignment = kdb::wcsToOcsPoint(p, m_t.normal);
    m_t.hasAlignment = true;
    adjustPosition();
    return Acad::eOk;
}

// Written as a negated comparison so that a NaN is refused together with negative values. Zero is
// accepted. The check comes before assertWriteEnabled, so a refused value does not touch the
// object.
Acad::ErrorStatus AcDbText::setHeight(double h) {
    if (!(h >= 0.0)) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_t.height = h;
    // The alignment point is the fixed point of a justified text. Height, width factor, rotation,
    // justification and string all shape the box, so each of their setters has to recompute the
    // position afterwards.
    adjustPosition();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setRotation(double r) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_t.rotationDeg = r * kdb::kDegPerRad;
    adjustPosition();
    return Acad::eOk;
}

// Zero is refused here, unlike for the height. The factor multiplies the box width, and
// transformBy goes on multiplying it, so a zero could never grow back.
Acad::ErrorStatus AcDbText::setWidthFactor(double w) {
    if (!(w > 0.0)) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_t.widthFactor = w;
    adjustPosition();
    return Acad::eOk;
}

// Needs no adjustPosition, since the oblique angle takes no part in the box. The same holds for
// the thickness.
Acad::ErrorStatus AcDbText::setOblique(double a) {
    return kdb::setField(this, m_t.obliqueDeg, a * kdb::kDegPerRad);
}

Acad::ErrorStatus AcDbText::setThickness(double t) {
    return kdb::setField(this, m_t.thickness, t);
}

// Both stored points are handed over with the normal because they are coordinates in its OCS and
// depend on it.
Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& n) {
    return kdb::setNormal(this, m_t.normal, n, {&m_t.position, &m_t.alignment});
}

Acad::ErrorStatus AcDbText::setHorizontalMode(int mode) {
    if (mode < 0 || mode > 5) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_t.hMode = mode;
    adjustPosition();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setVerticalMode(int mode) {
    if (mode < 0 || mode > 3) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_t.vMode = mode;
    adjustPosition();
    return Acad::eOk;
}

// The two mirror flags share one integer, bit 2 for X and bit 4 for Y. With generation 4,
// switching X on gives 6 and switching it off again gives 4, so the other flag and unknown bits
// survive.
Acad::ErrorStatus AcDbText::mirroredInX(bool on) {
    return kdb::setField(this, m_t.generation, on ? (m_t.generation | 2) : (m_t.generation & ~2));
}

Acad::ErrorStatus AcDbText::mirroredInY(bool on) {
    return kdb::setField(this, m_t.generation, on ? (m_t.generation | 4) : (m_t.generation & ~4));
}

Acad::ErrorStatus AcDbText::setTextString(const wchar_t* text) {
    if (!text) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_t.text = text;
    adjustPosition();
    return Acad::eOk;
}

AcDbObjectId AcDbText::textStyle() const { return findStyle(this, m_t.styleName); }

Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) { return setStyleField(this, m_t.styleName, style); }

Acad::ErrorStatus AcDbText::setTextStyleName(const wchar_t* name) {
    return setStyleField(this, m_t.styleName, name);
}

// The style is not consulted, which is why changing it does not move a justified text. With height
// 2, width factor 0.5 and an advance of 6 units the box is 6 wide.
double AcDbText::boxWidth() const { return m_t.height * m_t.widthFactor * kdb::textAdvance(m_t.text); }

namespace {

// Where the alignment point sits in the box, as fractions of width and height.
void anchorFractions(int hMode, int vMode, double& fx, double& fy) {
    // Mode 4 centres the text in both directions whatever vMode says. For the rest, hMode 1 and 2
    // give the middle and the right end, and vMode 2 and 3 the middle and the top. vMode 1 gives
    // the same fraction as 0, the baseline.
    fx = hMode == 1 || hMode == 4 ? 0.5 : hMode == 2 ? 1.0 : 0.0;
    fy = hMode == 4 ? 0.5 : vMode == 2 ? 0.5 : vMode == 3 ? 1.0 : 0.0;
}

// The frame of a text in its OCS (2D plane at the position's z).
Frame ocsFrame(const AcGePoint3d& position, const AcGePoint3d& alignment, double rotation, double height,
               double width, int hMode, int vMode) {
    Frame f;
    f.height = height;
    f.dir = AcGeVector3d(std::cos(rotation), std::sin(rotation), 0.0);
    f.width = width;
    // These two modes take direction and width from the two points, so the stored rotation and the
    // modelled width count only when the points coincide in the plane.
    if (hMode == 3 || hMode == 5) {  // aligned, fit: the baseline runs from position to alignment
        const AcGeVector3d v(alignment.x - position.x, alignment.y - position.y, 0.0);
        if (!v.isZeroLength()) {
            f.dir = v.normal();
            f.width = v.length();
        }
        f.origin = position;
    } else if (hMode == 0 && vMode == 0) {
        f.origin = position;
    } else {
        double fx, fy;
        anchorFractions(hMode, vMode, fx, fy);
        // The up vector is needed already here, to step from the alignment point back to the
        // origin. A centred text of width 10 and height 2 with vMode 3 starts 5 to the left of its
        // alignment point and 2 below it.
        f.up = AcGeVector3d(-f.dir.y, f.dir.x, 0.0);
        f.origin = alignment - f.dir * (fx * f.width) - f.up * (fy * f.height);
    }
    f.up = AcGeVector3d(-f.dir.y, f.dir.x, 0.0);
    return f;
}

}  // namespace

void AcDbText::adjustPosition() {
    // With default alignment the position is itself the fixed point, and for modes 3 and 5 both
    // points are given by the user. In these cases there is nothing to derive.
    if (isDefaultAlignment() || m_t.hMode == 3 || m_t.hMode == 5) return;
    const Frame f = ocsFrame(m_t.position, m_t.alignment, rotation(), m_t.height, boxWidth(), m_t.hMode, m_t.vMode);
    m_t.position = f.origin;
}

void AcDbText::getBoundingPoints(AcGePoint3dArray& corners) const {
    const Frame f = ocsFrame(m_t.position, m_t.alignment, rotation(), m_t.height, boxWidth(), m_t.hMode, m_t.vMode);
    // The order is start of the baseline, its end, top end, top start, so the corners run around
    // the box. The points are in the OCS until the loop converts them.
    const AcGePoint3d pts[4] = {f.origin, f.origin + f.dir * f.width, f.origin + f.dir * f.width + f.up * f.height,
                                f.origin + f.up * f.height};
    for (const AcGePoint3d& p : pts) corners.append(kdb::ocsToWcsPoint(p, m_t.normal));
}

Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const {
    AcGePoint3dArray corners;
    getBoundingPoints(corners);
    // The box is built in a fresh object and then assigned, so what the caller passed in is
    // replaced, not extended.
    AcDbExtents ext;
    addCorners(ext, corners);
    extents = ext;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The box in world coordinates.
    const AcGePoint3d positionWcs = position();
    // Everything that depends on the old normal, points and sizes is computed before the first
    // field changes. Moving an assignment above these lines would mix old and new coordinate
    // systems.
    const Frame o = ocsFrame(m_t.position, m_t.alignment, rotation(), m_t.height, boxWidth(), m_t.hMode, m_t.vMode);
    const AcGeMatrix3d toW = kdb::ocsToWcs(m_t.normal);
    Frame w;
    w.origin = kdb::ocsToWcsPoint(o.origin, m_t.normal);
    w.dir = toW * o.dir;
    w.up = toW * o.up;
    w.width = o.width;
    w.height = o.height;
    double sd = 1.0, su = 1.0;
    const Frame t = transformFrame(w, xform, sd, su);
    const AcGeVector3d n2 = kdb::transformNormal(xform, m_t.normal);
    // The rotation is an angle in the OCS of the new normal, so the transformed direction has to
    // be expressed there before atan2 is taken.
    const AcGeVector3d dirOcs = kdb::wcsToOcs(n2) * t.dir;
    // A move leaves the rotation as the file gave it, bit for bit.
    const bool turned = (t.dir - w.dir).length() > kTurnTolerance || (n2 - m_t.normal).length() > kTurnTolerance;
    m_t.normal = n2;
    // The height follows the scale across the text. The width is height times factor, so the
    // factor takes only the ratio: a uniform scale of 2 leaves it alone, while stretching a
    // horizontal text by 3 along X alone keeps the height and triples the factor.
    m_t.height *= su;
    if (su > 0.0) m_t.widthFactor *= sd / su;
    m_t.thickness *= (xform * AcGeVector3d::kZAxis).length();
    if (turned)
        m_t.rotationDeg = kge::normalizeAngle(std::atan2(dirOcs.y, dirOcs.x)) * kdb::kDegPerRad;
    // The insertion point is a point of the drawing: it goes where the
    // transform takes it. Only a mirror, which makes another corner of the
    // box the readable start, places it from the box.
    const AcGePoint3d origin = kdb::wcsToOcsPoint(t.origin, n2);
    // For a justified text the stored position, as read from a file, may differ from the origin
    // that the width model yields. Transforming the stored point keeps that difference, while
    // taking the box origin would drop it.
    m_t.position = xform.isMirroring() ? origin : kdb::wcsToOcsPoint(xform * positionWcs, n2);
    if (m_t.hMode == 3 || m_t.hMode == 5) {
        // The far end of the baseline becomes the second point. After a mirror that reverses the
        // text, the two points have thus changed places and the text still reads from position to
        // alignment.
        m_t.alignment = kdb::wcsToOcsPoint(t.origin + t.dir * t.width, n2);
    } else if (!isDefaultAlignment()) {
        double fx, fy;
        anchorFractions(m_t.hMode, m_t.vMode, fx, fy);
        // The anchor is placed again from the transformed box. After a mirror the same fractions
        // apply to the new readable corner, so a right-justified text stays right-justified.
        m_t.alignment = kdb::wcsToOcsPoint(t.origin + t.dir * (fx * t.width) + t.up * (fy * t.height), n2);
    } else if (m_t.hasAlignment) {
        m_t.alignment = kdb::wcsToOcsPoint(xform * kdb::ocsToWcsPoint(m_t.alignment, m_t.normal), n2);
    }
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbText::getGripPoints(AcGePoint3dArray& points) const {
    // A text has a single grip, the point that holds it in place: the position by default,
    // otherwise the alignment point.
    points.append(isDefaultAlignment() ? position() : alignmentPoint());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (indices.isEmpty()) return Acad::eOk;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The offset is a world vector and the points are in the OCS, so it is turned first. Both
    // points move by the same amount, which keeps the box rigid; the index values do not matter as
    // long as there is one.
    const AcGeVector3d o = kdb::wcsToOcs(m_t.normal) * offset;
    m_t.position += o;
    m_t.alignment += o;
    return Acad::eOk;
}

// A plain text has no groups of its own beyond those in dxfInFields. Subclasses override this and
// return true for a group they have consumed.
bool AcDbText::readSubclassGroup(AcDbDxfFiler*, const AcDbDxfGroup&, bool) { return false; }

// A plain text closes with a second AcDbText section that carries only the vertical justification.
// The attribute classes override this, since they write it as 74 in their own section.
void AcDbText::writeSubclassSection(AcDbDxfFiler* filer) const {
    kdb::writeMarker(filer, "AcDbText");
    if (m_t.vMode != 0) filer->writeInt(73, m_t.vMode);
}

void AcDbText::writeKept(AcDbDxfFiler* filer, const std::string& marker) const {
    kdb::writeKept(filer, m_t.kept, marker, false);
}

Acad::ErrorStatus AcDbText::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    // Start from the defaults, because groups with default values are left out when writing.
    // Without the reset, reading into a used object would keep its old values for them.
    m_t = TextData();
    kdb::GroupReader r(filer, std::wcscmp(isA()->dxfName(), L"TEXT") == 0 ? "TEXT" : "ATTRIB/ATTDEF");
    // Only the text's own sections are read: the sections of other classes
    // (an attribute's AcDbXrecord) reuse 2, 10, 40, 70 with other meanings.
    const char* own = subclassMarker();
    std::size_t sections = 0;  // markers seen so far
    bool ownPart = false, textPart = true;
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        // A grown marker count means that this group is the first one of a new section. It is
        // compared once per group, and first matters to the attribute classes, where the leading
        // 280 has its own meaning.
        const bool first = r.markers().size() != sections;
        if (first) {
            sections = r.markers().size();
            // The class marker is null for an entity without a section of its own, so it is tested
            // before the comparison.
            ownPart = own && r.marker() == own;
            textPart = r.marker() == "AcDbText";
        }
        // The subclass is asked before the switch because codes overlap: in an attribute 73 is the
        // field length, in a text the vertical justification. In data without markers nothing but
        // this order tells them apart.
        if ((r.unmarked() || ownPart) && readSubclassGroup(filer, g, first && ownPart)) continue;
        // Groups from other sections, and those of its own section that the subclass declined, are
        // stored for writing back, so a round trip does not lose them.
        if (!r.unmarked() && !textPart) {
            r.keep(g, m_t.kept);
            continue;
        }
        switch (g.code) {
            case 1: m_t.text = AcDbDxfFiler::toWide(g); break;
            case 7: m_t.styleName = AcDbDxfFiler::toWide(g); break;
            case 10: r.point(g, m_t.position); break;
            case 11:
                r.point(g, m_t.alignment);
                m_t.hasAlignment = true;
                break;
            case 39: r.real(g, m_t.thickness); break;
            case 40: r.real(g, m_t.height); break;
            case 41: r.real(g, m_t.widthFactor); break;
            case 50: r.real(g, m_t.rotationDeg); break;
            case 51: r.real(g, m_t.obliqueDeg); break;
            case 71: r.integer(g, m_t.generation); break;
            case 72: r.integer(g, m_t.hMode); break;
            case 73: r.integer(g, m_t.vMode); break;
            case 210: r.vector(g, m_t.normal); break;
            // Without markers the common entity groups arrive in the same stream as the text's, so
            // they are offered to the entity here. What it does not take is kept.
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_t.kept);
        }
    }
    // Checked after the loop, when the last value read is known. Resetting to 0 after the report
    // keeps the ranges that the setters enforce.
    if (m_t.hMode < 0 || m_t.hMode > 5) {
        filer->reportProblem("TEXT: horizontal justification (72) " + std::to_string(m_t.hMode) + " out of range");
        m_t.hMode = 0;
    }
    if (m_t.vMode < 0 || m_t.vMode > 3) {
        filer->reportProblem("TEXT: vertical justification " + std::to_string(m_t.vMode) + " out of range");
        m_t.vMode = 0;
    }
    // A zero vector defines no OCS, and every point conversion depends on one, so the world Z axis
    // takes its place.
    if (m_t.normal.isZeroLength()) m_t.normal = AcGeVector3d::kZAxis;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    kdb::writeMarker(filer, "AcDbText");
    // Optional groups are written only when they differ from the value that reading starts with.
    // Point, height, string and style are always written.
    if (m_t.thickness != 0.0) filer->writeReal(39, m_t.thickness);
    filer->writePoint(10, m_t.position);
    filer->writeReal(40, m_t.height);
    filer->writeString(1, m_t.text);
    if (m_t.rotationDeg != 0.0) filer->writeReal(50, m_t.rotationDeg);
    if (m_t.widthFactor != 1.0) filer->writeReal(41, m_t.widthFactor);
    if (m_t.obliqueDeg != 0.0) filer->writeReal(51, m_t.obliqueDeg);
    filer->writeString(7, m_t.styleName);
    if (m_t.generation != 0) filer->writeInt(71, m_t.generation);
    if (m_t.hMode != 0) filer->writeInt(72, m_t.hMode);
    // A justified text needs the point to be placed again. With default justification it is
    // written only if one was read or set, so none is invented.
    if (m_t.hasAlignment || !isDefaultAlignment()) filer->writePoint(11, m_t.alignment);
    kdb::writeNormal(filer, m_t.normal);
    // Kept groups of the first text section go out before the next marker, because a group belongs
    // to the marker that precedes it.
    kdb::writeKept(filer, m_t.kept, "AcDbText", true);
    writeSubclassSection(filer);
    std::initializer_list<std::string> own = {"AcDbText"};
    // A class with its own section marker adds it to the list, as that section has just been
    // written by writeSubclassSection along with its kept groups.
    if (const char* m = subclassMarker()) {
        kdb::writeForeignKept(filer, m_t.kept, {"AcDbText", m});
    } else {
        kdb::writeForeignKept(filer, m_t.kept, own);
    }
    return Acad::eOk;
}

// The cast is unchecked: target has to be an AcDbText or a class derived from it. The base class
// copies its part first. The overrides in the attribute classes and MTEXT follow the same pattern.
void AcDbText::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    static_cast<AcDbText*>(target)->m_t = m_t;
}

// --- Attribute definitions and attributes ---

namespace {
// Changes one bit and leaves the others, so flag bits without a setter survive. With flags 8,
// switching bit 1 on gives 9.
Acad::ErrorStatus setFlag(AcDbObject* obj, int& flags, int bit, bool on) {
    if (const Acad::ErrorStatus es = obj->assertWriteEnabled(); es != Acad::eOk) return es;
    flags = on ? (flags | bit) : (flags & ~bit);
    return Acad::eOk;
}

// An empty string is accepted, a null pointer is not. The field is untouched in both failure
// cases.
Acad::ErrorStatus assignText(AcDbObject* obj, std::wstring& field, const wchar_t* text) {
    if (!text) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = obj->assertWriteEnabled(); es != Acad::eOk) return es;
    field = text;
    return Acad::eOk;
}

Acad::ErrorStatus assignFieldLength(AcDbObject* obj, int& field, int n) {
    if (n < 0) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = obj->assertWriteEnabled(); es != Acad::eOk) return es;
    field = n;
    return Acad::eOk;
}

// The groups that definitions and attributes share: the version (a 280
// first in the section; a later 280 is the position lock), the tag (2), the
// flags (70), the field length (73) and the vertical alignment (74), which
// these subclasses carry in place of the text's.
bool readAttributeGroup(AcDbDxfFiler* filer, const char* type, const AcDbDxfGroup& g, kdb::AttributeData& a,
                        int& vMode, bool first) {
    kdb::GroupReader r(filer, type);
    switch (g.code) {
        case 280:
            // Returning false hands the group back to dxfInFields, which keeps it for writing. The
            // same happens to a leading 280 whose value cannot be read.
            if (!first) return false;
            a.hasVersion = r.integer(g, a.version);
            return a.hasVersion;
        case 2: a.tag = AcDbDxfFiler::toWide(g); return true;
        case 70: r.integer(g, a.flags); return true;
        case 73: r.integer(g, a.fieldLength); return true;
        // The value goes to the text's own vMode, so box and justification work for attributes as
        // they do for plain texts.
        case 74: r.integer(g, vMode); return true;
        default: return false;
    }
}

// Has to come directly after the section marker: the reader takes a 280 as the version only when
// it is the first group there. The version is written only if one is present, so its absence also
// survives a round trip.
void writeAttributeVersion(AcDbDxfFiler* filer, const kdb::AttributeData& a) {
    if (a.hasVersion) filer->writeInt(280, a.version);
}

void writeAttributeGroups(AcDbDxfFiler* filer, const kdb::AttributeData& a, int vMode) {
    filer->writeString(2, a.tag);
    filer->writeInt(70, a.flags);
    if (a.fieldLength != 0) filer->writeInt(73, a.fieldLength);
    if (vMode != 0) filer->writeInt(74, vMode);
}

}  // namespace

// --- AcDbAttributeDefinition ---

ACRX_DEFINE_MEMBERS(AcDbAttributeDefinition, AcDbText, L"ATTDEF")

AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const wchar_t* text, const wchar_t* tag,
                                                 const wchar_t* prompt, AcDbObjectId style)
    : AcDbText(position, text, style) {
    // Null pointers become empty strings here, whereas setTag and setPrompt refuse them.
    m_a.tag = tag ? tag : L"";
    m_a.prompt = prompt ? prompt : L"";
}

Acad::ErrorStatus AcDbAttributeDefinition::setTag(const wchar_t* tag) { return assignText(this, m_a.tag, tag); }

Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const wchar_t* prompt) {
    return assignText(this, m_a.prompt, prompt);
}

// The four setters share one integer, written as group 70: 1 invisible, 2 constant, 4 verifiable,
// 8 preset.
Acad::ErrorStatus AcDbAttributeDefinition::setInvisible(bool on) { return setFlag(this, m_a.flags, 1, on); }
Acad::ErrorStatus AcDbAttributeDefinition::setConstant(bool on) { return setFlag(this, m_a.flags, 2, on); }
Acad::ErrorStatus AcDbAttributeDefinition::setVerifiable(bool on) { return setFlag(this, m_a.flags, 4, on); }
Acad::ErrorStatus AcDbAttributeDefinition::setPreset(bool on) { return setFlag(this, m_a.flags, 8, on); }

Acad::ErrorStatus AcDbAttributeDefinition::setFieldLength(int n) { return assignFieldLength(this, m_a.fieldLength, n); }

bool AcDbAttributeDefinition::readSubclassGroup(AcDbDxfFiler* filer, const AcDbDxfGroup& g, bool first) {
    // The prompt exists only for definitions, so group 3 is taken here before the shared reader
    // sees the rest.
    if (g.code == 3) {
        m_a.prompt = AcDbDxfFiler::toWide(g);
        return true;
    }
    return readAttributeGroup(filer, "ATTDEF", g, m_a, m_t.vMode, first);
}

void AcDbAttributeDefinition::writeSubclassSection(AcDbDxfFiler* filer) const {
    kdb::writeMarker(filer, "AcDbAttributeDefinition");
    writeAttributeVersion(filer, m_a);
    filer->writeString(3, m_a.prompt);
    writeAttributeGroups(filer, m_a, m_t.vMode);
    // Comes last so that the groups kept from this section, such as a later 280, cannot be
    // mistaken for the version on the next read.
    writeKept(filer, "AcDbAttributeDefinition");
}

void AcDbAttributeDefinition::copyFieldsTo(AcDbObject* target) const {
    AcDbText::copyFieldsTo(target);
    static_cast<AcDbAttributeDefinition*>(target)->m_a = m_a;
}

// --- AcDbAttribute ---

ACRX_DEFINE_MEMBERS(AcDbAttribute, AcDbText, L"ATTRIB")

AcDbAttribute::AcDbAttribute(const AcGePoint3d& position, const wchar_t* text, const wchar_t* tag, AcDbObjectId style)
    : AcDbText(position, text, style) {
    m_a.tag = tag ? tag : L"";
}

Acad::ErrorStatus AcDbAttribute::setTag(const wchar_t* tag) { return assignText(this, m_a.tag, tag); }

Acad::ErrorStatus AcDbAttribute::setInvisible(bool on) { return setFlag(this, m_a.flags, 1, on); }

Acad::ErrorStatus AcDbAttribute::setFieldLength(int n) { return assignFieldLength(this, m_a.fieldLength, n); }

Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* def,
                                                       const AcGeMatrix3d& blockTransform) {
    if (!def) return Acad::eNullEntityPointer;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The steps depend on each other: properties and text data are copied in the block's
    // coordinates, and the transform is applied once at the end. The definition's string comes
    // along too, so a value set on the attribute before this call is replaced.
    setPropertiesFrom(def);
    // The unread groups belong to this attribute, not to the definition. They are saved because
    // the next assignment overwrites the whole text data.
    const kdb::KeptGroups kept = m_t.kept;
    m_t = static_cast<const AcDbText*>(def)->m_t;
    m_t.kept = kept;
    m_a.tag = def->tag();
    // The flags are built from the definition's four properties, so other bits do not carry over.
    // An invisible preset definition gives 1 + 8 = 9.
    m_a.flags = (def->isInvisible() ? 1 : 0) | (def->isConstant() ? 2 : 0) | (def->isVerifiable() ? 4 : 0) |
                (def->isPreset() ? 8 : 0);
    m_a.fieldLength = def->fieldLength();
    return transformBy(blockTransform);
}

bool AcDbAttribute::readSubclassGroup(AcDbDxfFiler* filer, const AcDbDxfGroup& g, bool first) {
    return readAttributeGroup(filer, "ATTRIB", g, m_a, m_t.vMode, first);
}

void AcDbAttribute::writeSubclassSection(AcDbDxfFiler* filer) const {
    kdb::writeMarker(filer, "AcDbAttribute");
    writeAttributeVersion(filer, m_a);
    writeAttributeGroups(filer, m_a, m_t.vMode);
    writeKept(filer, "AcDbAttribute");
}

void AcDbAttribute::copyFieldsTo(AcDbObject* target) const {
    AcDbText::copyFieldsTo(target);
    static_cast<AcDbAttribute*>(target)->m_a = m_a;
}

// --- AcDbMText ---

ACRX_DEFINE_MEMBERS(AcDbMText, AcDbEntity, L"MTEXT")

Acad::ErrorStatus AcDbMText::setContents(const wchar_t* text) {
    if (!text) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.contents, text);
}

Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& p) {
    return kdb::setField(this, m_d.location, p);
}

// The attachment is one of nine numbered points, and attachmentFractions computes row and column
// from the number, so a value out of range would put the box in the wrong place.
Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a) {
    if (a < kTopLeft || a > kBottomRight) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.attachment, a);
}

Acad::ErrorStatus AcDbMText::setFlowDirection(FlowDirection f) {
    if (f < kLtoR || f > kByStyle) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.flow, f);
}

double AcDbMText::rotation() const {
    // MTEXT stores a world direction, not an angle. Its angle is measured in the OCS of the
    // normal, and a component along the normal is ignored.
    const AcGeVector3d d = kdb::wcsToOcs(m_d.normal) * m_d.direction;
    return kge::normalizeAngle(std::atan2(d.y, d.x));
}

Acad::ErrorStatus AcDbMText::setRotation(double r) {
    return kdb::setField(this, m_d.direction, kdb::ocsToWcs(m_d.normal) * AcGeVector3d(std::cos(r), std::sin(r), 0.0));
}

Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& d) {
    if (d.isZeroLength()) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.direction, d.normal());
}

Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The angle is taken before the normal changes and applied in the new OCS afterwards. The text
    // keeps its rotation relative to its plane, and the direction lies in that plane.
    const double r = rotation();
    m_d.normal = n.normal();
    m_d.direction = kdb::ocsToWcs(m_d.normal) * AcGeVector3d(std::cos(r), std::sin(r), 0.0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setTextHeight(double h) {
    // Unlike for TEXT, zero is refused. NaN fails the comparison as well.
    if (!(h > 0.0)) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.height, h);
}

Acad::ErrorStatus AcDbMText::setWidth(double w) {
    // Zero is a valid width and means that lines are not wrapped.
    if (!(w >= 0.0)) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.width, w);
}

Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double f) {
    if (!(f >= 0.25 && f <= 4.0)) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.spacingFactor, f);
}

Acad::ErrorStatus AcDbMText::setLineSpacingStyle(LineSpacingStyle s) {
    if (s != kAtLeast && s != kExactly) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.spacingStyle, s);
}

AcDbObjectId AcDbMText::textStyle() const { return findStyle(this, m_d.styleName); }

Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style) { return setStyleField(this, m_d.styleName, style); }

Acad::ErrorStatus AcDbMText::setTextStyleName(const wchar_t* name) {
    return setStyleField(this, m_d.styleName, name);
}

// Reduces the contents to the characters that count for the width, with formatting codes removed.
// The list starts with one line, so even empty contents give a result with one empty line.
std::vector<std::wstring> AcDbMText::plainLines() const {
    std::vector<std::wstring> lines(1);
    const std::wstring& s = m_d.contents;
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        // Bare braces only group formatting and take no room. Escaped braces are handled in the
        // switch below and do count as characters.
        if (c == L'{' || c == L'}') continue;
        // A backslash at the very end has no code after it and is taken as a plain character,
        // which also keeps the next read inside the string.
        if (c != L'\\' || i + 1 >= s.size()) {
            lines.back() += c;
            continue;
        }
        const wchar_t k = s[++i];
        switch (k) {
            case L'P':
            case L'N':
            case L'X': lines.emplace_back(); break;
            case L'~': lines.back() += L' '; break;
            case L'\\':
            case L'{':
            case L'}': lines.back() += k; break;
            // These codes switch a line style on or off and have no argument, so just the two
            // characters are dropped.
            case L'L': case L'l': case L'O': case L'o': case L'K': case L'k': break;
            case L'S': {  // stacked text up to ';': the wider part counts
                const size_t end = s.find(L';', i + 1);
                const std::wstring st = s.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
                const size_t sep = st.find_first_of(L"^/#");
                // The parts are stacked, so they share one width. For \S1/200; the parts are 1 and
                // 200, and the one with the larger advance is added. Without a separator the whole
                // argument is the first part.
                const std::wstring a = st.substr(0, sep), b = sep == std::wstring::npos ? L"" : st.substr(sep + 1);
                lines.back() += kdb::textAdvance(a) >= kdb::textAdvance(b) ? a : b;
                // The index is left on the semicolon, and the loop's increment steps past it. If
                // it is missing, the argument runs to the end of the contents.
                i = end == std::wstring::npos ? s.size() : end;
                break;
            }
            default: {
                // Codes with an argument up to ';' (\A \C \c \F \f \H \Q \T \W \p).
                if (std::wcschr(L"ACcFfHQTWp", k)) {
                    const size_t end = s.find(L';', i + 1);
                    // For \H2.5;Ab the index jumps to the semicolon and only Ab is counted.
                    i = end == std::wstring::npos ? s.size() : end;
                } else {
                    lines.back() += k;
                }
            }
        }
    }
    return lines;
}

// Breaks each plain line greedily at the frame width. Size and box depend on the result, so a
// change here moves every MTEXT that is not attached at its lower left corner.
std::vector<std::wstring> AcDbMText::wrappedLines() const {
    std::vector<std::wstring> plain = plainLines();
    // Without a width nothing is wrapped, and testing the height avoids a division by zero in the
    // limit.
    if (m_d.width <= 0.0 || m_d.height <= 0.0) return plain;
    const double limit = m_d.width / m_d.height;  // in advance units
    std::vector<std::wstring> out;
    for (const std::wstring& line : plain) {
        // Break opportunities: at spaces and around wide characters.
        std::vector<std::wstring> tokens;
        for (wchar_t c : line) {
            // Every space and every wide character becomes a token of its own, and a narrow
            // character joins the previous token only if that one is a narrow word. "ab cd" thus
            // gives "ab", " " and "cd".
            const bool wide = kdb::charAdvance(c) > 0.6;
            if (tokens.empty() || wide || c == L' ' || tokens.back() == L" " ||
                kdb::charAdvance(tokens.back().back()) > 0.6)
                tokens.emplace_back(1, c);
            else
                tokens.back() += c;
        }
        std::wstring cur;
        for (const std::wstring& t : tokens) {
            // With width 5 and height 2.5 the limit is 2. If each character of "ab cd" advances
            // 0.5, "ab cd" needs 2.5 and breaks before "cd". Spaces never cause a break, and a
            // word longer than the limit stays whole on its own line.
            if (!cur.empty() && t != L" " && kdb::textAdvance(cur + t) > limit) {
                while (!cur.empty() && cur.back() == L' ') cur.pop_back();
                // The spaces before the break have been trimmed, so they do not widen the finished
                // line.
                out.push_back(cur);
                cur.clear();
            }
            // Spaces at the start of a line are dropped, both after a break and at the start of a
            // paragraph.
            if (cur.empty() && t == L" ") continue;
            cur += t;
        }
        // Pushed even when empty, so that a blank paragraph still takes up a line.
        out.push_back(cur);
    }
    return out;
}

double AcDbMText::actualWidth() const {
    double w = 0.0;
    // This is the width of the longest wrapped line, not the frame width: it may be smaller, or
    // larger when a single word does not fit.
    for (const std::wstring& line : wrappedLines()) w = std::max(w, kdb::textAdvance(line) * m_d.height);
    return w;
}

double AcDbMText::actualHeight() const {
    // At least one line is assumed, so the unsigned n - 1 below cannot wrap around. Three lines of
    // height 3 with factor 1 give 3 + 2 * 5 = 13.
    const size_t n = std::max<size_t>(1, wrappedLines().size());
    // Baselines are 5/3 of the text height apart, times the spacing factor.
    return m_d.height + static_cast<double>(n - 1) * (5.0 / 3.0) * m_d.height * m_d.spacingFactor;
}

namespace {
void attachmentFractions(int attachment, double& fx, double& fy) {
    // The points are numbered by row from the top, starting at 1. Number 1 gives (0, 1), the top
    // left corner, number 5 gives (0.5, 0.5) and number 9 gives (1, 0).
    const int col = (attachment - 1) % 3, row = (attachment - 1) / 3;
    fx = col * 0.5;
    fy = 1.0 - row * 0.5;
}
}  // namespace

void AcDbMText::getBoundingPoints(AcGePoint3dArray& corners) const {
    const AcGeVector3d n = m_d.normal.normal();
    // The direction may be tilted out of the text's plane, so the part along the normal is removed
    // first. If nothing is left, the X axis is used.
    AcGeVector3d d = m_d.direction - n * m_d.direction.dotProduct(n);
    d = d.isZeroLength() ? AcGeVector3d::kXAxis : d.normal();
    const AcGeVector3d u = n.crossProduct(d);
    const double w = actualWidth(), h = actualHeight();
    double fx, fy;
    attachmentFractions(m_d.attachment, fx, fy);
    const AcGePoint3d o = m_d.location - d * (fx * w) - u * (fy * h);
    // transformBy relies on this order: corner 0 is the origin, corner 1 lies along the direction
    // and corner 3 along the up vector.
    corners.append(o);
    corners.append(o + d * w);
    corners.append(o + d * w + u * h);
    corners.append(o + u * h);
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& extents) const {
    AcGePoint3dArray corners;
    getBoundingPoints(corners);
    AcDbExtents ext;
    addCorners(ext, corners);
    extents = ext;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    AcGePoint3dArray c;
    // The box is measured before any field changes, since contents, height and frame width all
    // enter into it.
    getBoundingPoints(c);
    Frame f;
    f.origin = c[0];
    f.width = c[0].distanceTo(c[1]);
    f.height = c[0].distanceTo(c[3]);
    const AcGeVector3d n = m_d.normal.normal();
    f.dir = m_d.direction - n * m_d.direction.dotProduct(n);
    f.dir = f.dir.isZeroLength() ? AcGeVector3d::kXAxis : f.dir.normal();
    f.up = n.crossProduct(f.dir);
    double sd = 1.0, su = 1.0;
    const Frame t = transformFrame(f, xform, sd, su);
    double fx, fy;
    attachmentFractions(m_d.attachment, fx, fy);
    // The location is found again from the transformed box with the same fractions. After a mirror
    // the attachment therefore keeps its name, and a text attached top left is still held at the
    // top left of the readable box.
    m_d.location = t.origin + t.dir * (fx * t.width) + t.up * (fy * t.height);
    // A move leaves the direction as the file gave it, bit for bit.
    if ((t.dir - f.dir).length() > kTurnTolerance) m_d.direction = t.dir;
    m_d.normal = kdb::transformNormal(xform, m_d.normal);
    // Height and frame width are scaled separately, each by the scale along its own axis. Under a
    // uniform scale their ratio, and with it the line breaks, stays the same.
    m_d.height *= su;
    m_d.width *= sd;
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbMText::getGripPoints(AcGePoint3dArray& points) const {
    points.append(m_d.location);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (indices.isEmpty()) return Acad::eOk;
    // The location is a world point, so the offset is added without any conversion, unlike for
    // TEXT. setLocation does the storing.
    return setLocation(m_d.location + offset);
}

// The unit direction that the groups read give: 11 when it is not zero,
// else the rotation 50 about the normal, else the X axis.
AcGeVector3d AcDbMText::readDirection() const {
    // The value as read is kept apart from the unit vector given here, because dxfOutFields writes
    // it back unnormalised. The rotation is taken in radians, without the degree conversion that
    // TEXT makes.
    if (m_d.readDirection && !m_d.readDirectionValue.isZeroLength()) return m_d.readDirectionValue.normal();
    if (!m_d.readRotation) return AcGeVector3d::kXAxis;
    const double r = m_d.readRotationValue;
    return kdb::ocsToWcs(m_d.normal) * AcGeVector3d(std::cos(r), std::sin(r), 0.0);
}

Acad::ErrorStatus AcDbMText::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "MTEXT");
    std::wstring chunks, last;
    // These are read as plain integers and checked after the loop, so that no enumeration holds a
    // value outside its range.
    int attachment = kTopLeft, flow = kLtoR, spacing = kAtLeast;
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            // Groups 3 and 1 are collected separately and joined after the loop, so the text of
            // group 1 ends up last wherever it stands. The pieces in 3 are appended in the order
            // read.
            case 1: last = AcDbDxfFiler::toWide(g); break;
            case 3: chunks += AcDbDxfFiler::toWide(g); break;
            case 7: m_d.styleName = AcDbDxfFiler::toWide(g); break;
            case 10: r.point(g, m_d.location); break;
            case 11: {
                AcGePoint3d d;
                r.point(g, d);
                m_d.readDirectionValue = d.asVector();
                m_d.readDirection = true;
                break;
            }
            case 40: r.real(g, m_d.height); break;
            case 41: r.real(g, m_d.width); break;
            case 44: r.real(g, m_d.spacingFactor); break;
            case 50:
                m_d.readRotation = r.real(g, m_d.readRotationValue);
                break;
            case 71: r.integer(g, attachment); break;
            case 72: r.integer(g, flow); break;
            case 73: r.integer(g, spacing); break;
            case 210:
                r.vector(g, m_d.normal);
                // Replaced at once, because readDirection builds an OCS from the normal when only
                // a rotation was given.
                if (m_d.normal.isZeroLength()) m_d.normal = AcGeVector3d::kZAxis;
                break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    m_d.contents = chunks + last;
    if (attachment < kTopLeft || attachment > kBottomRight) {
        filer->reportProblem("MTEXT: attachment point (71) " + std::to_string(attachment) + " out of range");
        attachment = kTopLeft;
    }
    m_d.attachment = static_cast<AttachmentPoint>(attachment);
    // A flow or spacing style out of range falls back silently, whereas the attachment is reported
    // first.
    m_d.flow = flow >= kLtoR && flow <= kByStyle ? static_cast<FlowDirection>(flow) : kLtoR;
    m_d.spacingStyle = spacing == kExactly ? kExactly : kAtLeast;
    // Has to wait until the loop is over: the rotation is relative to the normal, which may come
    // after it.
    m_d.direction = readDirection();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    kdb::writeMarker(filer, "AcDbMText");
    filer->writePoint(10, m_d.location);
    filer->writeReal(40, m_d.height);
    filer->writeReal(41, m_d.width);
    filer->writeInt(71, m_d.attachment);
    filer->writeInt(72, m_d.flow);
    // Contents in 250-character pieces: 3 groups, then the rest in 1.
    constexpr size_t kChunk = 250;
    size_t pos = 0;
    // Contents of 600 characters give two groups 3 of 250 and a group 1 with 100. Exactly 250
    // characters go into group 1 alone, and empty contents still write an empty one.
    while (m_d.contents.size() - pos > kChunk) {
        filer->writeString(3, std::wstring_view(m_d.contents).substr(pos, kChunk));
        pos += kChunk;
    }
    filer->writeString(1, std::wstring_view(m_d.contents).substr(pos));
    filer->writeString(7, m_d.styleName);
    kdb::writeNormal(filer, m_d.normal);
    // The direction as the file gave it, until the text is turned: 11 as
    // read (not made a unit vector), or only the rotation 50.
    const bool unchanged = m_d.direction.x == readDirection().x && m_d.direction.y == readDirection().y &&
                           m_d.direction.z == readDirection().z;
    // The second test covers a direction that was computed again from the same angle and differs
    // only by rounding. The value read is then written as it stood, even if it lies outside the
    // normalised range.
    const bool unchangedRotation =
        m_d.readRotation && (unchanged || std::fabs(kge::normalizeAngle(m_d.readRotationValue) - rotation()) < 1e-12);
    const AcGeVector3d dir = m_d.readDirection && unchanged ? m_d.readDirectionValue : m_d.direction;
    // The groups that were read decide which are written: 11, 50 or both. A text created in memory
    // has neither and gets 11.
    if (m_d.readDirection || !m_d.readRotation) filer->writePoint(11, AcGePoint3d(dir.x, dir.y, dir.z));
    if (m_d.readRotation) filer->writeReal(50, unchangedRotation ? m_d.readRotationValue : rotation());
    filer->writeInt(73, m_d.spacingStyle);
    filer->writeReal(44, m_d.spacingFactor);
    kdb::writeKept(filer, m_d.kept, "AcDbMText", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbMText"});
    return Acad::eOk;
}

void AcDbMText::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    static_cast<AcDbMText*>(target)->m_d = m_d;
}
