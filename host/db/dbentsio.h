// Helpers shared by the entity classes (internal to host/db): reading a
// subclass's DXF groups with the values checked and the unknown ones kept,
// writing them back, and object-coordinate conversions.
#pragma once

#include "host/db/dbents.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace kdb {

constexpr double kDegPerRad = 180.0 / kge::kPi;

// Reads the groups after the parent classes' groups, up to the end of the
// object or the start of the extended data (1001). Subclass markers (100)
// are skipped and remembered, so that kept groups go back under theirs.
class GroupReader {
public:
    GroupReader(AcDbDxfFiler* filer, const char* entityName) : m_filer(filer), m_name(entityName) {}
    // The next group where it stands among the filer's groups (valid while
    // the filer lives); null at the end.
    const AcDbDxfGroup* next();
    const std::string& marker() const { return m_marker; }
    // Every marker seen, in order: views of the filer's groups, valid while
    // the filer lives.
    const std::vector<std::string_view>& markers() const { return m_markers; }

    // Value parsing; a malformed value is reported and leaves v unchanged.
    bool real(const AcDbDxfGroup& g, double& v);
    bool integer(const AcDbDxfGroup& g, int& v);
    bool integer64(const AcDbDxfGroup& g, std::int64_t& v);
    // g holds the x of a point (code c); consumes the following c+10 and
    // c+20 groups when present.
    void point(const AcDbDxfGroup& g, AcGePoint3d& p);
    // The same for a vector (the normal, 210).
    void vector(const AcDbDxfGroup& g, AcGeVector3d& v) {
        AcGePoint3d p;
        point(g, p);
        v = p.asVector();
    }
    void keep(const AcDbDxfGroup& g, KeptGroups& kept) { kept.push_back({m_marker, g}); }
    // Keeps g unless the entity took it: input without subclass markers
    // (R12) may place common entity groups among the geometry, and the
    // caller passes whether AcDbEntity::readEntityGroup stored it.
    void keepUnless(bool takenByEntity, const AcDbDxfGroup& g, KeptGroups& kept) {
        if (!takenByEntity) keep(g, kept);
    }
    bool unmarked() const { return m_marker.empty(); }

private:
    void badValue(const AcDbDxfGroup& g, const char* what);
    AcDbDxfFiler* m_filer;
    const char* m_name;
    std::string m_marker;
    std::vector<std::string_view> m_markers;
};

// Writes the kept groups of one subclass section; with unmarked, also those
// read without a marker (input without subclass markers).
void writeKept(AcDbDxfFiler* filer, const KeptGroups& kept, const std::string& marker, bool unmarked);
// Writes kept groups whose marker is none of the class's own, each run under
// its marker as read.
void writeForeignKept(AcDbDxfFiler* filer, const KeptGroups& kept, std::initializer_list<std::string> own);
void writeMarker(AcDbDxfFiler* filer, const std::string& marker);
// 210/220/230, only when the normal is not +Z.
void writeNormal(AcDbDxfFiler* filer, const AcGeVector3d& n);

// Stores a value in a field of an object that must be open for write.
template <class T>
Acad::ErrorStatus setField(AcDbObject* obj, T& field, const std::type_identity_t<T>& value) {
    if (const Acad::ErrorStatus es = obj->assertWriteEnabled(); es != Acad::eOk) return es;
    field = value;
    return Acad::eOk;
}

// Sets the unit normal of an object open for write (eInvalidInput for a
// zero vector); the OCS points listed stay where they are in the world.
Acad::ErrorStatus setNormal(AcDbObject* obj, AcGeVector3d& normal, const AcGeVector3d& n,
                            std::initializer_list<AcGePoint3d*> ocsPoints = {});

bool isPlusZ(const AcGeVector3d& n);
AcGePoint3d ocsToWcsPoint(const AcGePoint3d& p, const AcGeVector3d& normal);
AcGePoint3d wcsToOcsPoint(const AcGePoint3d& p, const AcGeVector3d& normal);
// The world angle of an OCS direction angle, and the sign (+1/-1) with
// which OCS angles run in the world XY plane.
double ocsAngleToWcs(double angle, const AcGeVector3d& normal);
double ocsAngleSense(const AcGeVector3d& normal);
// The unit normal of a transformed normal (kZAxis when degenerate).
AcGeVector3d transformNormal(const AcGeMatrix3d& m, const AcGeVector3d& n);
// Whether the linear part of m scales every direction in the plane of the
// normal by the same factor (arcs and circles stay circular).
bool isUniformInPlane(const AcGeMatrix3d& m, const AcGeVector3d& normal);
// The factor by which the linear part of m scales the OCS X axis of the
// normal: the scale of radii and widths in that plane.
double inPlaneScale(const AcGeMatrix3d& m, const AcGeVector3d& normal);

std::wstring widen(const std::string& utf8);

// Copies of a block's entities (attribute definitions left out) placed by
// m, appended to entitySet: what exploding a reference or a dimension gives.
Acad::ErrorStatus placeBlockContents(AcDbObjectId block, const AcGeMatrix3d& m, AcDbVoidPtrArray& entitySet);

}  // namespace kdb
