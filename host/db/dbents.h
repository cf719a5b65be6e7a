// The concrete entity classes of the drawing database: curves (lines, arcs,
// circles, rays, construction lines, lightweight and 2D polylines), points,
// texts and multiline texts, block references with their attributes, and
// attribute definitions. Each class reads and writes its own DXF groups and
// keeps the groups it does not model so that they are written back.
//
// Geometry is planar in the entity's object coordinate system (OCS, given by
// the normal with the host's arbitrary-axis rule); with the usual normal +Z
// the OCS is the world system.
#pragma once

#include "host/db/dbmain.h"

#include <memory>
#include <string>
#include <vector>

namespace kdb {

// A group the class does not model, with the subclass marker (100 group) it
// was read under ("" for input without markers), so that it goes back in
// the same subclass section.
struct KeptGroup {
    std::string marker;
    AcDbDxfGroup group;
};
using KeptGroups = std::vector<KeptGroup>;
// The integer of the first kept group with the code, or fallback.
int keptInt(const KeptGroups& kept, int code, int fallback);

// One primitive piece of a curve: a straight piece or a circular arc, as a
// function of the curve's parameter over [p0, p1] (either end may be
// infinite for rays and construction lines). Points are world coordinates.
struct CurvePiece {
    bool isArc = false;
    double p0 = 0.0, p1 = 0.0;
    // Straight: point(p) = base + dir * (p - pBase).
    AcGePoint3d base;
    AcGeVector3d dir;
    // Arc: angle(p) = angBase + rate * (p - pBase) about center, in the XY
    // plane, at height center.z.
    AcGePoint3d center;
    double radius = 0.0;
    double angBase = 0.0;
    double rate = 1.0;
    double pBase = 0.0;

    AcGePoint3d pointAt(double p) const;
    AcGeVector3d derivAt(double p) const;
    // Length per unit of parameter.
    double speed() const;
};

// The circle that circles and arcs are drawn on: center (OCS), radius,
// thickness and normal.
struct CircleData {
    AcGePoint3d centerOcs;
    double radius = 0.0;
    double thickness = 0.0;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
};

// What attribute definitions and attributes share: the tag, the flags
// (1 invisible, 2 constant, 4 verifiable, 8 preset) and the field length.
struct AttributeData {
    std::wstring tag;
    int flags = 0;
    int fieldLength = 0;
    bool hasVersion = false;  // the file gave the subclass's version (280)
    int version = 0;
};

// Makes a point of two coordinates and an elevation.
inline AcGePoint3d to3d(const AcGePoint2d& p, double z = 0.0) { return {p.x, p.y, z}; }

// The matrix from an object coordinate system with the given normal to the
// world system (the host's arbitrary-axis rule), and its inverse.
AcGeMatrix3d ocsToWcs(const AcGeVector3d& normal);
AcGeMatrix3d wcsToOcs(const AcGeVector3d& normal);

// The deterministic text width model: the advance of one character as a
// multiple of the text height times the width factor (1.0 for wide East
// Asian characters, 0.6 for any other).
double charAdvance(wchar_t ch);
// The advance of a string of TEXT (with %%d, %%c, %%p and %%nnn counted as one
// character and %%o, %%u as none).
double textAdvance(const std::wstring& text);

}  // namespace kdb

// Iterator over the sub-entities an entity owns (attributes of a block
// reference, vertices of a 2D polyline), in their order. It works on a
// snapshot taken when it is made; entity() gives the sub-entity itself,
// which is valid while its owner is open.
class AcDbObjectIterator {
public:
    AcDbObjectIterator(std::vector<AcDbObjectId> ids, std::vector<AcDbEntity*> entities);
    void start(bool atEnd = false);
    bool done() const;
    void step(bool backwards = false, bool skipErased = true);
    AcDbObjectId objectId() const;
    AcDbEntity* entity() const;
    bool seek(AcDbObjectId id);

private:
    void skipErasedForward();
    void skipErasedBackward();
    std::vector<AcDbObjectId> m_ids;
    std::vector<AcDbEntity*> m_entities;
    long m_pos = 0;
};

// Base of every curve: the parameter interface. A curve's geometry is the
// list of its pieces (kdb::CurvePiece); the parameter queries work on it.
// Lines and rays: parameter = distance from the start (base point); arcs and
// circles: parameter = angle; polylines: vertex index plus the fraction of
// the segment (of its angle for a bulge arc).
class AcDbCurve : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbCurve)

    virtual bool isClosed() const { return false; }
    virtual bool isPeriodic() const { return false; }

    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
    virtual Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& deriv) const;
    // The point of the curve nearest to givenPoint (in the XY plane); with
    // extend, the curve's open ends are extended (lines beyond their ends,
    // arcs to their circles).
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    // The area enclosed by the curve (closed as if its ends were joined).
    virtual Acad::ErrorStatus getArea(double& area) const;

    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                    AcGePoint3dArray& points) const override;

    // The pieces of the curve in world coordinates, in parameter order.
    virtual std::vector<kdb::CurvePiece> pieces() const = 0;

protected:
    // The parameter domain; infinite ends for unbounded curves.
    void paramRange(double& start, double& end) const;
};

class AcDbPoint : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbPoint)
    AcDbPoint() = default;
    explicit AcDbPoint(const AcGePoint3d& position);

    AcGePoint3d position() const { return m_d.position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    double thickness() const { return m_d.thickness; }
    Acad::ErrorStatus setThickness(double t);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    // The angle of the X axis used for displaying point symbols (radians).
    double ecsRotation() const;
    Acad::ErrorStatus setEcsRotation(double r);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        AcGePoint3d position;
        double thickness = 0.0;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        double ecsRotationDeg = 0.0;  // degrees, as in the file
        kdb::KeptGroups kept;
    } m_d;
};

class AcDbLine : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbLine)
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);

    AcGePoint3d startPoint() const { return m_d.start; }
    AcGePoint3d endPoint() const { return m_d.end; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);
    double thickness() const { return m_d.thickness; }
    Acad::ErrorStatus setThickness(double t);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);

    std::vector<kdb::CurvePiece> pieces() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        AcGePoint3d start, end;
        double thickness = 0.0;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        kdb::KeptGroups kept;
    } m_d;
};

// A circle in its OCS: center (OCS), radius, normal.
class AcDbCircle : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbCircle)
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);

    // Center in world coordinates.
    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const { return m_d.radius; }
    Acad::ErrorStatus setRadius(double r);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return m_d.thickness; }
    Acad::ErrorStatus setThickness(double t);
    double circumference() const;

    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    std::vector<kdb::CurvePiece> pieces() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data : kdb::CircleData {
        kdb::KeptGroups kept;
    } m_d;
};

// An arc counter-clockwise about its normal from the start to the end angle
// (radians, in the OCS).
class AcDbArc : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbArc)
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);

    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const { return m_d.radius; }
    Acad::ErrorStatus setRadius(double r);
    double startAngle() const;
    double endAngle() const;
    Acad::ErrorStatus setStartAngle(double a);
    Acad::ErrorStatus setEndAngle(double a);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return m_d.thickness; }
    Acad::ErrorStatus setThickness(double t);
    // The swept angle, in (0, 2*pi].
    double totalAngle() const;

    std::vector<kdb::CurvePiece> pieces() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data : kdb::CircleData {
        double startDeg = 0.0, endDeg = 0.0;  // degrees, as in the file
        kdb::KeptGroups kept;
    } m_d;
};

// Shared by rays and construction lines: a base point and a unit direction.
class AcDbRay : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbRay)
    AcDbRay() = default;

    AcGePoint3d basePoint() const { return m_d.base; }
    Acad::ErrorStatus setBasePoint(const AcGePoint3d& p);
    AcGeVector3d unitDir() const { return m_d.dir; }
    // Normalised; a zero vector is refused with eInvalidInput.
    Acad::ErrorStatus setUnitDir(const AcGeVector3d& v);
    AcGePoint3d secondPoint() const { return m_d.base + m_d.dir; }
    Acad::ErrorStatus setSecondPoint(const AcGePoint3d& p);

    std::vector<kdb::CurvePiece> pieces() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;
    virtual const char* subclassMarker() const { return "AcDbRay"; }
    virtual bool unboundedBothWays() const { return false; }

private:
    struct Data {
        AcGePoint3d base;
        AcGeVector3d dir = AcGeVector3d::kXAxis;
        kdb::KeptGroups kept;
    } m_d;
};

// An infinite construction line: parameter = signed distance from the base point.
class AcDbXline : public AcDbRay {
public:
    ACRX_DECLARE_MEMBERS(AcDbXline)
    AcDbXline() = default;

protected:
    const char* subclassMarker() const override { return "AcDbXline"; }
    bool unboundedBothWays() const override { return true; }
};

// Lightweight polyline: 2D vertices in its OCS at one elevation, with bulges
// (tan of a quarter of the arc's angle, positive counter-clockwise) and
// start and end widths per vertex.
class AcDbPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbPolyline)
    enum SegType { kLine, kArc, kCoincident, kPoint, kEmpty };

    AcDbPolyline() = default;
    explicit AcDbPolyline(unsigned int reserve);

    unsigned int numVerts() const { return static_cast<unsigned int>(m_d.verts.size()); }
    // Inserts before index (index == numVerts appends). A negative width
    // means the polyline's constant width.
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
    // The vertex in world coordinates (with the elevation).
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    // eOk with the width when every vertex has it at both ends, else eInvalidInput.
    Acad::ErrorStatus getConstantWidth(double& width) const;
    Acad::ErrorStatus constantWidth(double& width) const { return getConstantWidth(width); }
    Acad::ErrorStatus setConstantWidth(double width);
    // Removes every vertex (reuse true keeps the first numVerts).
    Acad::ErrorStatus reset(bool reuse, unsigned int numVerts);

    void setClosed(bool closed);
    bool isClosed() const override { return (m_d.flags & 1) != 0; }
    bool hasPlinegen() const { return (m_d.flags & 128) != 0; }
    void setPlinegen(bool on);
    double elevation() const { return m_d.elevation; }
    void setElevation(double z);
    double thickness() const { return m_d.thickness; }
    Acad::ErrorStatus setThickness(double t);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);

    // Segment i runs from vertex i to vertex i+1 (the last one of a closed
    // polyline back to vertex 0).
    SegType segType(unsigned int index) const;
    // Whether pt (2D, OCS) lies on segment index; param is then its
    // parameter on the polyline.
    bool onSegAt(unsigned int index, const AcGePoint2d& pt, double& param) const;
    bool isOnlyLines() const;
    double length() const;

    std::vector<kdb::CurvePiece> pieces() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    // Lines and arcs, one per segment, outside the database.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Vertex {
        AcGePoint2d pt;
        double bulge = 0.0;
        double startWidth = 0.0, endWidth = 0.0;
        bool hasId = false;
        std::int64_t id = 0;  // the vertex identifier (91) of newer files
    };
    unsigned int segmentCount() const;
    struct Data {
        std::vector<Vertex> verts;
        int flags = 0;  // 70: 1 closed, 128 plinegen
        double constantWidth = 0.0;
        double elevation = 0.0;
        double thickness = 0.0;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        bool readConstantWidth = false;  // the file had a 43 group
        bool readVertexWidths = false;   // the file had 40/41 groups
        kdb::KeptGroups kept;
    } m_d;
};

class AcDbSequenceEnd;

// A vertex of an old-style polyline (POLYLINE/VERTEX/SEQEND): a database
// object owned by its polyline. Position in the polyline's OCS (world for
// 3D polylines and meshes).
class AcDb2dVertex : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDb2dVertex)
    AcDb2dVertex() = default;
    explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                          double endWidth = 0.0);

    AcGePoint3d position() const { return m_d.position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    double bulge() const { return m_d.bulge; }
    Acad::ErrorStatus setBulge(double b);
    double startWidth() const { return m_d.startWidth; }
    double endWidth() const { return m_d.endWidth; }
    Acad::ErrorStatus setStartWidth(double w);
    Acad::ErrorStatus setEndWidth(double w);
    // DXF 70: 1 extra vertex of curve fitting, 8 spline-fit vertex, 16 spline
    // frame control point, 32 3D polyline vertex, 64 mesh vertex, 128 face record.
    int vertexFlags() const { return m_d.flags; }
    Acad::ErrorStatus setVertexFlags(int flags);
    // A polyface mesh's face record (flag 128): the vertex number of corner
    // 0..3 (DXF 71 to 74, counted from 1; negative when the edge from that
    // corner is hidden; 0 for no corner).
    int faceVertexAt(int corner) const { return kdb::keptInt(m_d.kept, 71 + (corner & 3), 0); }

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    friend class AcDb2dPolyline;  // transforms its vertices
    struct Data {
        AcGePoint3d position;
        double bulge = 0.0;
        double startWidth = 0.0, endWidth = 0.0;
        int flags = 0;
        std::string marker;  // the vertex kind's subclass marker as read
        kdb::KeptGroups kept;
    } m_d;
};

// The end marker of a POLYLINE's vertices or an INSERT's attributes.
class AcDbSequenceEnd : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbSequenceEnd)
    AcDbSequenceEnd() = default;
};

namespace kdb {

// The sub-entities of an owner (vertices, attributes) and its end marker.
// Before the owner is in a database the owner holds them; once it is, they
// are database objects owned by it (added when appended, or when the owner
// is next used after being added).
class SubEntityList {
public:
    SubEntityList() = default;
    ~SubEntityList();
    SubEntityList(const SubEntityList&) = delete;
    SubEntityList& operator=(const SubEntityList&) = delete;

    Acad::ErrorStatus append(const AcDbObject* owner, AcDbObjectId& id, AcDbEntity* ent);
    Acad::ErrorStatus setEnd(const AcDbObject* owner, AcDbSequenceEnd* end);
    // Adds the held sub-entities to the owner's database when it has one.
    void sync(const AcDbObject* owner) const;
    // Copies of every sub-entity (not erased), held by target.
    void cloneInto(SubEntityList& target) const;

    std::vector<AcDbEntity*> entities(bool includeErased = false) const;
    std::vector<AcDbObjectId> ids(bool includeErased = false) const;
    AcDbSequenceEnd* end() const { return m_end.ent ? static_cast<AcDbSequenceEnd*>(m_end.ent) : nullptr; }
    AcDbObjectId endId() const { return m_end.id; }
    bool empty() const;

private:
    struct Item {
        AcDbObjectId id;
        AcDbEntity* ent = nullptr;
        bool held = false;  // owned here (not yet in a database)
    };
    void syncItem(const AcDbObject* owner, Item& item) const;
    mutable std::vector<Item> m_items;
    mutable Item m_end;
};

}  // namespace kdb

// Old-style polyline (POLYLINE): the vertices are sub-entities.
class AcDb2dPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline)
    AcDb2dPolyline() = default;

    // Appends a vertex: held until the polyline is in a database, otherwise
    // added to the database (left open for write; the caller closes it). A
    // vertex that is already in the polyline's database (the DXF reader adds
    // it with its own handle) is only attached.
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
    // The SEQEND that closes the vertex list (the reader attaches the one it
    // read so that its handle is kept; a polyline without one gets one).
    Acad::ErrorStatus setSequenceEnd(AcDbSequenceEnd* end);
    AcDbObjectId sequenceEndId() const;
    AcDbSequenceEnd* sequenceEnd() const;
    // The vertices in order; the caller deletes the iterator.
    AcDbObjectIterator* vertexIterator() const;
    int numVerts() const;

    bool isClosed() const override { return (m_d.flags & 1) != 0; }
    void makeClosed();
    void makeOpen();
    double elevation() const { return m_d.origin.z; }
    void setElevation(double z);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return m_d.thickness; }
    Acad::ErrorStatus setThickness(double t);
    double defaultStartWidth() const { return m_d.startWidth; }
    double defaultEndWidth() const { return m_d.endWidth; }
    // DXF 70 (1 closed, 8 3D polyline, 16 polygon mesh, 64 polyface mesh ...).
    int polylineFlags() const { return m_d.flags; }
    bool is3d() const { return (m_d.flags & (8 | 16 | 64)) != 0; }
    // A polygon mesh's vertex counts in M and N (DXF 71, 72; 0 when not given).
    int meshMCount() const { return kdb::keptInt(m_d.kept, 71, 0); }
    int meshNCount() const { return kdb::keptInt(m_d.kept, 72, 0); }

    std::vector<kdb::CurvePiece> pieces() const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    // The curve's vertices (spline frame points left out).
    std::vector<const AcDb2dVertex*> curveVertices() const;
    struct Data {
        AcGePoint3d origin;  // 10: x, y 0, z the elevation
        int flags = 0;
        double startWidth = 0.0, endWidth = 0.0;
        double thickness = 0.0;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        std::string marker;
        bool hasFollowFlag = false;
        kdb::KeptGroups kept;
    } m_d;
    kdb::SubEntityList m_verts;
};

// TEXT: a single line. The position (10) is the start of the baseline; the
// alignment point (11) is where the text is justified for every mode but
// left/baseline. Horizontal modes: 0 left, 1 center, 2 right, 3 aligned,
// 4 middle, 5 fit; vertical: 0 baseline, 1 bottom, 2 middle, 3 top.
class AcDbText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbText)
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const wchar_t* text, AcDbObjectId style = AcDbObjectId::kNull,
             double height = 0.0, double rotation = 0.0);

    // Points in world coordinates.
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGePoint3d alignmentPoint() const;
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& p);
    bool isDefaultAlignment() const { return m_t.hMode == 0 && m_t.vMode == 0; }
    double height() const { return m_t.height; }
    Acad::ErrorStatus setHeight(double h);
    double rotation() const;
    Acad::ErrorStatus setRotation(double r);
    double widthFactor() const { return m_t.widthFactor; }
    Acad::ErrorStatus setWidthFactor(double w);
    double oblique() const;
    Acad::ErrorStatus setOblique(double a);
    double thickness() const { return m_t.thickness; }
    Acad::ErrorStatus setThickness(double t);
    AcGeVector3d normal() const { return m_t.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    int horizontalMode() const { return m_t.hMode; }
    int verticalMode() const { return m_t.vMode; }
    Acad::ErrorStatus setHorizontalMode(int mode);
    Acad::ErrorStatus setVerticalMode(int mode);
    // Backwards (71 bit 2) and upside down (71 bit 4).
    bool isMirroredInX() const { return (m_t.generation & 2) != 0; }
    bool isMirroredInY() const { return (m_t.generation & 4) != 0; }
    Acad::ErrorStatus mirroredInX(bool on);
    Acad::ErrorStatus mirroredInY(bool on);
    Acad::ErrorStatus setMirroredInX(bool on) { return mirroredInX(on); }
    Acad::ErrorStatus setMirroredInY(bool on) { return mirroredInY(on); }
    const wchar_t* textString() const { return m_t.text.c_str(); }
    std::wstring textStringConst() const { return m_t.text; }
    Acad::ErrorStatus setTextString(const wchar_t* text);
    // The text style by id (looked up by name in the drawing's style table)
    // and by name as written in the file.
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    const wchar_t* textStyleName() const { return m_t.styleName.c_str(); }
    Acad::ErrorStatus setTextStyleName(const wchar_t* name);

    // The text's box corners (world): baseline start, baseline end, top end,
    // top start, from the width model.
    void getBoundingPoints(AcGePoint3dArray& corners) const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    friend class AcDbAttribute;       // takes a definition's text fields
    friend class AcDbBlockReference;  // explodes attributes into texts
    void copyFieldsTo(AcDbObject* target) const override;
    // Fields that subclasses read in their own section ("AcDbAttribute"):
    // reads group g when it belongs to the subclass; first when g is the
    // first group of that section.
    virtual bool readSubclassGroup(AcDbDxfFiler* filer, const AcDbDxfGroup& g, bool first);
    virtual void writeSubclassSection(AcDbDxfFiler* filer) const;
    virtual const char* subclassMarker() const { return nullptr; }
    void writeKept(AcDbDxfFiler* filer, const std::string& marker) const;
    // Keeps the position consistent with the alignment point after a change
    // of a justified text.
    void adjustPosition();
    double boxWidth() const;

    struct TextData {
        AcGePoint3d position, alignment;  // OCS, as in the file
        double height = 0.0;
        double rotationDeg = 0.0;  // degrees, as in the file, so that values round-trip
        double widthFactor = 1.0;
        double obliqueDeg = 0.0;
        double thickness = 0.0;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        int hMode = 0, vMode = 0;
        int generation = 0;
        bool hasAlignment = false;  // the file had an 11 group
        std::wstring text;
        std::wstring styleName = L"Standard";
        kdb::KeptGroups kept;
    } m_t;
};

// An attribute definition of a block (ATTDEF): tag, prompt, default text and modes.
class AcDbAttributeDefinition : public AcDbText {
public:
    ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition)
    AcDbAttributeDefinition() = default;
    AcDbAttributeDefinition(const AcGePoint3d& position, const wchar_t* text, const wchar_t* tag,
                            const wchar_t* prompt, AcDbObjectId style = AcDbObjectId::kNull);

    const wchar_t* tag() const { return m_a.tag.c_str(); }
    Acad::ErrorStatus setTag(const wchar_t* tag);
    const wchar_t* prompt() const { return m_a.prompt.c_str(); }
    Acad::ErrorStatus setPrompt(const wchar_t* prompt);
    bool isInvisible() const { return (m_a.flags & 1) != 0; }
    bool isConstant() const { return (m_a.flags & 2) != 0; }
    bool isVerifiable() const { return (m_a.flags & 4) != 0; }
    bool isPreset() const { return (m_a.flags & 8) != 0; }
    Acad::ErrorStatus setInvisible(bool on);
    Acad::ErrorStatus setConstant(bool on);
    Acad::ErrorStatus setVerifiable(bool on);
    Acad::ErrorStatus setPreset(bool on);
    int fieldLength() const { return m_a.fieldLength; }
    Acad::ErrorStatus setFieldLength(int n);

protected:
    void copyFieldsTo(AcDbObject* target) const override;
    bool readSubclassGroup(AcDbDxfFiler* filer, const AcDbDxfGroup& g, bool first) override;
    void writeSubclassSection(AcDbDxfFiler* filer) const override;
    const char* subclassMarker() const override { return "AcDbAttributeDefinition"; }

private:
    struct Data : kdb::AttributeData {
        std::wstring prompt;
    } m_a;
};

// An attribute of a block reference (ATTRIB), owned by the reference.
class AcDbAttribute : public AcDbText {
public:
    ACRX_DECLARE_MEMBERS(AcDbAttribute)
    AcDbAttribute() = default;
    AcDbAttribute(const AcGePoint3d& position, const wchar_t* text, const wchar_t* tag,
                  AcDbObjectId style = AcDbObjectId::kNull);

    const wchar_t* tag() const { return m_a.tag.c_str(); }
    Acad::ErrorStatus setTag(const wchar_t* tag);
    bool isInvisible() const { return (m_a.flags & 1) != 0; }
    bool isConstant() const { return (m_a.flags & 2) != 0; }
    bool isVerifiable() const { return (m_a.flags & 4) != 0; }
    bool isPreset() const { return (m_a.flags & 8) != 0; }
    Acad::ErrorStatus setInvisible(bool on);
    int fieldLength() const { return m_a.fieldLength; }
    Acad::ErrorStatus setFieldLength(int n);
    using AcDbEntity::setPropertiesFrom;
    // Takes the text properties, tag, modes and placement of a definition,
    // placed by the block transform (as a new reference's attributes are).
    Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* def, const AcGeMatrix3d& blockTransform);

protected:
    void copyFieldsTo(AcDbObject* target) const override;
    bool readSubclassGroup(AcDbDxfFiler* filer, const AcDbDxfGroup& g, bool first) override;
    void writeSubclassSection(AcDbDxfFiler* filer) const override;
    const char* subclassMarker() const override { return "AcDbAttribute"; }

private:
    kdb::AttributeData m_a;
};

// MTEXT: formatted text kept verbatim, wrapped at the reference width (0:
// no wrapping). Attachment 1..9: top left, top center, top right, middle
// left ... bottom right.
class AcDbMText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbMText)
    enum AttachmentPoint {
        kTopLeft = 1, kTopCenter, kTopRight, kMiddleLeft, kMiddleCenter, kMiddleRight,
        kBottomLeft, kBottomCenter, kBottomRight
    };
    enum FlowDirection { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };
    enum LineSpacingStyle { kAtLeast = 1, kExactly = 2 };

    AcDbMText() = default;

    const wchar_t* contents() const { return m_d.contents.c_str(); }
    std::wstring contentsString() const { return m_d.contents; }
    Acad::ErrorStatus setContents(const wchar_t* text);
    AcGePoint3d location() const { return m_d.location; }
    Acad::ErrorStatus setLocation(const AcGePoint3d& p);
    AttachmentPoint attachment() const { return m_d.attachment; }
    Acad::ErrorStatus setAttachment(AttachmentPoint a);
    FlowDirection flowDirection() const { return m_d.flow; }
    Acad::ErrorStatus setFlowDirection(FlowDirection f);
    // Rotation of the text direction about the normal (radians).
    double rotation() const;
    Acad::ErrorStatus setRotation(double r);
    AcGeVector3d direction() const { return m_d.direction; }
    Acad::ErrorStatus setDirection(const AcGeVector3d& d);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double textHeight() const { return m_d.height; }
    Acad::ErrorStatus setTextHeight(double h);
    double width() const { return m_d.width; }
    Acad::ErrorStatus setWidth(double w);
    double lineSpacingFactor() const { return m_d.spacingFactor; }
    Acad::ErrorStatus setLineSpacingFactor(double f);
    LineSpacingStyle lineSpacingStyle() const { return m_d.spacingStyle; }
    Acad::ErrorStatus setLineSpacingStyle(LineSpacingStyle s);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    const wchar_t* textStyleName() const { return m_d.styleName.c_str(); }
    Acad::ErrorStatus setTextStyleName(const wchar_t* name);

    // The contents without formatting codes, lines split at \P.
    std::vector<std::wstring> plainLines() const;
    // Width and height of the text box from the width model.
    double actualWidth() const;
    double actualHeight() const;
    void getBoundingPoints(AcGePoint3dArray& corners) const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    std::vector<std::wstring> wrappedLines() const;
    AcGeVector3d readDirection() const;
    struct Data {
        std::wstring contents;
        AcGePoint3d location;
        AttachmentPoint attachment = kTopLeft;
        FlowDirection flow = kLtoR;
        AcGeVector3d direction = AcGeVector3d::kXAxis;  // world
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        double height = 0.0;
        double width = 0.0;
        double spacingFactor = 1.0;
        LineSpacingStyle spacingStyle = kAtLeast;
        std::wstring styleName = L"Standard";
        bool readRotation = false;   // the file gave 50
        bool readDirection = false;  // the file gave 11
        double readRotationValue = 0.0;
        AcGeVector3d readDirectionValue;  // 11 as the file gave it
        kdb::KeptGroups kept;
    } m_d;
};

// INSERT: a placed block definition. The block is named in DXF and found by
// name in the drawing's block table when first asked (the BLOCKS section may
// come after the reference). Attributes are sub-entities.
class AcDbBlockReference : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockReference)
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);

    AcDbObjectId blockTableRecord() const;
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
    // The block's name as the file gives it (or the record's name).
    std::wstring blockName() const;
    AcGePoint3d position() const;  // world
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    double rotation() const;
    Acad::ErrorStatus setRotation(double r);
    AcGeScale3d scaleFactors() const { return m_d.scale; }
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& s);
    AcGeVector3d normal() const { return m_d.normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    // From the block's own coordinates (base point at the origin) to the world.
    AcGeMatrix3d blockTransform() const;
    // Sets position, rotation, scale and normal from a block transform.
    Acad::ErrorStatus setBlockTransform(const AcGeMatrix3d& m);

    // Attributes: held until the reference is in a database; a reference in
    // a database adds the attribute to it (left open for write, the caller
    // closes it). An attribute already in the database (the DXF reader adds
    // it with its own handle) is only attached.
    Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute);
    Acad::ErrorStatus appendAttribute(AcDbAttribute* attribute);
    // The caller deletes the iterator.
    AcDbObjectIterator* attributeIterator() const;
    bool hasAttributes() const;
    Acad::ErrorStatus setSequenceEnd(AcDbSequenceEnd* end);
    AcDbObjectId sequenceEndId() const;
    AcDbSequenceEnd* sequenceEnd() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // The extents of the block's entities placed by the block transform, and
    // the visible attributes; eInvalidExtents when there is nothing to measure.
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    // Copies of the block's entities placed by the block transform (attribute
    // definitions left out, nested references kept as references; under an
    // uneven scale circles and arcs become ellipses and polylines with arcs
    // their segments), then the reference's visible attributes as texts.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        AcGePoint3d position;  // OCS, as in the file
        double rotationDeg = 0.0;
        AcGeScale3d scale;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        mutable AcDbObjectId block;
        std::wstring blockName;
        std::string marker;  // AcDbBlockReference, or AcDbMInsertBlock for arrays
        kdb::KeptGroups kept;
    } m_d;
    kdb::SubEntityList m_attrs;
};

// Makes sure every class of this file is known by its DXF name (the reader
// creates objects through AcRxClass::findByDxfName).
void acdbRegisterEntityClasses();
