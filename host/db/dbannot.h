// Annotations: dimensions (DIMENSION), leaders (LEADER), multileaders
// (MULTILEADER) and tables (ACAD_TABLE). Kept as their groups with the
// geometry parsed (dbkept.h).
//
// Dimensions and tables are drawn through an anonymous block of their own
// ("*D..." and "*T..."), which holds what the dimension or table looks like.
// A transform moves that block's contents with the entity, so that the
// block keeps matching it; a copy (an entity made by clone()) gets its own
// copy of the block when it is appended to a database, as the host makes it.
#pragma once

#include "host/db/dbkept.h"

#include <array>
#include <string>
#include <vector>

// What dimensions and tables share: the anonymous block they are drawn
// through.
class KorBlockDrawnEntity : public KorKeptEntity {
public:
    ACRX_DECLARE_MEMBERS(KorBlockDrawnEntity)

    // The block's name as the file gives it (group 2; empty when none).
    std::wstring blockName() const;
    // The block by that name in the entity's database (or, for a copy not
    // yet in a database, its original's block); null when there is none.
    AcDbObjectId blockTableRecord() const;
    // From the block's coordinates to the world: what is drawn is the
    // block's entities placed by this transform.
    virtual AcGeMatrix3d blockTransform() const = 0;
    // The extents of the block's entities placed by blockTransform(),
    // leaving out points on the layer "DEFPOINTS" (never drawn);
    // eInvalidExtents when there is no block or nothing in it.
    Acad::ErrorStatus getBlockExtents(AcDbExtents& extents) const;
    // Copies of the block's entities placed by blockTransform() (the lines,
    // arrows and texts of a dimension, the cells of a table).
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    // For the database: a copy joining a database gets its own block (the
    // original's contents as placed for the copy), named like the
    // original's ("*D12" gives the next free "*D").
    void joinDatabase();

protected:
    // The index of the block name group (2), -1 when none.
    virtual int blockNameAt() const = 0;
    // The transform of the contents that the block does not hold yet (a
    // copy's, until it joins a database).
    const AcGeMatrix3d& pendingTransform() const { return m_pending; }
    // Moves the block's contents by contentXform (in the block's own
    // coordinates), or, for an entity not in a database, keeps it pending.
    // eNotApplicable when a block entity cannot follow.
    Acad::ErrorStatus transformContents(const AcGeMatrix3d& contentXform);
    void copyFieldsTo(AcDbObject* target) const override;

private:
    mutable AcDbObjectId m_block;
    AcGeMatrix3d m_pending;
    // Made by clone(): its block is its original's until it joins a database.
    bool m_isCopy = false;
};

// DIMENSION. The dimension type (70 & 7) says what the definition points
// are (world coordinates unless noted):
//   rotated (0), aligned (1): 10 on the dimension line, 13 and 14 the
//     extension lines' origins;
//   angular (2): 13-14 the first line, 15-10 the second, 16 (OCS) on the arc;
//   diameter (3): 15 and 10 the ends of the chord; radius (4): 10 the
//     center, 15 on the curve; 40 the leader length;
//   angular by three points (5): 15 the vertex, 13 and 14 on the lines,
//     10 on the arc;
//   ordinate (6): 10 the origin, 13 the feature, 14 the leader's end.
// 11 (OCS) is the middle of the text, 12 (OCS) the block's insertion point.
class AcDbDimension : public KorBlockDrawnEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbDimension)
    enum DimType {
        kRotated = 0, kAligned = 1, kAngular = 2, kDiameter = 3, kRadius = 4, kAngular3Point = 5, kOrdinate = 6
    };

    AcDbDimension() = default;

    DimType dimensionType() const { return m_d.type; }
    // DXF 70 whole (32: the block is this dimension's own; 64: ordinate of
    // X; 128: the text is where the user put it).
    int dimensionFlags() const { return m_d.flags; }
    // A definition point in world coordinates by its group code (10, 11, 12,
    // 13, 14, 15, 16); false when the dimension does not have it.
    bool definitionPoint(int code, AcGePoint3d& point) const;
    AcGePoint3d textPosition() const;
    // The text (group 1): empty for the measurement, "<>" inside it stands
    // for the measurement, " " for no text.
    const std::wstring& dimensionText() const { return m_d.text; }
    // The measurement (42) as the file gives it; negative when unknown.
    double measurement() const { return m_d.measurement; }
    // Radians: the text's rotation (53), the rotation of a rotated
    // dimension's line (50), the obliqueness of its extension lines (52).
    double textRotation() const { return m_d.textRotation; }
    double rotation() const { return m_d.rotation; }
    double oblique() const { return m_d.oblique; }
    double leaderLength() const { return m_d.leaderLength; }
    int textAttachment() const { return m_d.attachment; }
    const std::wstring& dimensionStyleName() const { return m_d.styleName; }
    AcGeVector3d normal() const { return m_d.normal; }

    // The block's insertion point (12), then what the block does not hold yet.
    AcGeMatrix3d blockTransform() const override;

    // Moves, rotations, uniform scales and mirrors (the text stays
    // readable); eNotApplicable for others.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // What is drawn: the block's extents; without a block, the extents of
    // the definition points and the text position.
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    int blockNameAt() const override { return m_d.blockNameAt; }
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        DimType type = kRotated;
        int flags = 0;
        int blockNameAt = -1;
        // Group code 10..16 -> value (OCS for 11, 12, 16) and index of its x.
        AcGePoint3d points[7];
        int pointAt[7] = {-1, -1, -1, -1, -1, -1, -1};
        std::wstring text;
        double measurement = -1.0;
        double textRotation = 0.0, rotation = 0.0, oblique = 0.0;
        int textRotationAt = -1, rotationAt = -1, obliqueAt = -1;
        double leaderLength = 0.0;
        int leaderLengthAt = -1;
        int attachment = 5;
        std::wstring styleName;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        int normalAt = -1;
    } m_d;
};

// LEADER: a line or spline through vertices (world) from the arrowhead
// onwards, optionally ending in a hook line, pointing at its annotation (a
// multiline text, a tolerance or a block reference, named by handle).
class AcDbLeader : public KorKeptEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbLeader)
    // DXF 73.
    enum AnnoType { kMText = 0, kTolerance = 1, kBlockRef = 2, kNoAnno = 3 };

    AcDbLeader() = default;

    int numVertices() const { return static_cast<int>(m_d.vertices.size()); }
    AcGePoint3d vertexAt(int index) const { return m_d.vertices[static_cast<size_t>(index)]; }
    const std::vector<AcGePoint3d>& vertices() const { return m_d.vertices; }
    bool hasArrowHead() const { return m_d.arrowHead; }
    bool isSplined() const { return m_d.splined; }
    AnnoType annoType() const { return m_d.annoType; }
    bool hasHookLine() const { return m_d.hookLine; }
    // The annotation's handle (340) and the object it names in the
    // entity's database (null when none).
    AcDbHandle annotationHandle() const { return m_d.annotation; }
    AcDbObjectId annotationObjId() const;
    double annoHeight() const { return m_d.annoHeight; }
    double annoWidth() const { return m_d.annoWidth; }
    const std::wstring& dimensionStyleName() const { return m_d.styleName; }
    AcGeVector3d normal() const { return m_d.normal; }
    // The direction of the text's X axis (211).
    AcGeVector3d horizontalDirection() const { return m_d.horizontal; }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        std::vector<AcGePoint3d> vertices;
        std::vector<int> vertexAt;
        bool arrowHead = true, splined = false, hookLine = false;
        AnnoType annoType = kNoAnno;
        AcDbHandle annotation;
        double annoHeight = 0.0, annoWidth = 0.0;
        int annoHeightAt = -1, annoWidthAt = -1;
        std::wstring styleName;
        AcGeVector3d normal = AcGeVector3d::kZAxis, horizontal = AcGeVector3d::kXAxis;
        int normalAt = -1, horizontalAt = -1;
        int blockOffsetAt = -1, annoOffsetAt = -1;
    } m_d;
};

// MULTILEADER: leaders (each with its lines through vertices, world) and
// one content, a multiline text or a block, as its context data gives them.
// Colours are the packed values of the file (high byte 0xC0 by layer, 0xC1
// by block, 0xC2 RGB in the low three bytes, 0xC3 a colour index in the low
// byte).
class AcDbMLeader : public KorKeptEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbMLeader)
    // DXF 172.
    enum ContentType { kNoneContent = 0, kBlockContent = 1, kMTextContent = 2, kToleranceContent = 3 };
    // DXF 170.
    enum LeaderType { kInVisibleLeader = 0, kStraightLeader = 1, kSplineLeader = 2 };

    struct LeaderLine {
        std::vector<AcGePoint3d> vertices;
        int index = 0;
    };
    // One leader: its lines run from their first vertex (the arrowhead)
    // to the landing point (lastLeaderPoint), then along the dogleg.
    struct Leader {
        std::vector<LeaderLine> lines;
        AcGePoint3d lastLeaderPoint;
        bool hasLastLeaderPoint = false;
        AcGeVector3d doglegVector = AcGeVector3d::kXAxis;
        double doglegLength = 0.0;
        int branchIndex = 0;
    };

    AcDbMLeader() = default;

    const std::vector<Leader>& leaders() const { return m_d.leaders; }
    ContentType contentType() const { return m_d.contentType; }
    LeaderType leaderLineType() const { return m_d.leaderType; }
    std::int32_t leaderLineColor() const { return m_d.leaderColor; }
    // The arrowhead's size (context data) and block (null: the default
    // closed filled arrow).
    double arrowSize() const { return m_d.arrowSize; }
    AcDbObjectId arrowSymbolId() const;
    bool enableDogleg() const { return m_d.dogleg; }
    double scale() const { return m_d.scale; }

    // Text content.
    bool hasMText() const { return m_d.hasText; }
    const std::wstring& textContents() const { return m_d.text; }
    AcGePoint3d textLocation() const { return m_d.textLocation; }
    AcGeVector3d textDirection() const { return m_d.textDirection; }
    AcGeVector3d textNormal() const { return m_d.textNormal; }
    double textHeight() const { return m_d.textHeight; }
    double textRotation() const { return m_d.textRotation; }
    double textWidth() const { return m_d.textWidth; }
    // 1..9 as for MTEXT.
    int textAttachment() const { return m_d.textAttachment; }
    double textLineSpacingFactor() const { return m_d.lineSpacing; }
    AcDbObjectId textStyleId() const;
    std::int32_t textColor() const { return m_d.textColor; }

    // Block content.
    bool hasBlock() const { return m_d.hasBlock; }
    AcDbObjectId blockContentId() const;
    AcGePoint3d blockPosition() const { return m_d.blockPosition; }
    AcGeVector3d blockNormal() const { return m_d.blockNormal; }
    AcGeScale3d blockScale() const { return m_d.blockScale; }
    double blockRotation() const { return m_d.blockRotation; }
    std::int32_t blockColor() const { return m_d.blockColor; }
    // From the block's coordinates to the world.
    AcGeMatrix3d blockTransform() const;

    // Moves, rotations, uniform scales and mirrors (the text stays readable,
    // its box mirrored as a whole); eNotApplicable for others.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    void copyFieldsTo(AcDbObject* target) const override;

private:
    // The text's box: its upper left corner, direction and up, size by the
    // width model, and where the attachment point lies in it (fractions).
    struct TextBox {
        AcGePoint3d topLeft;
        AcGeVector3d dir, up;
        double width = 0.0, height = 0.0, fx = 0.0, fy = 0.0;
        std::array<AcGePoint3d, 4> corners() const;
    };
    bool textBox(TextBox& box) const;
    struct Data {
        std::vector<Leader> leaders;
        ContentType contentType = kMTextContent;
        LeaderType leaderType = kStraightLeader;
        std::int32_t leaderColor = 0;
        double arrowSize = 0.0;
        AcDbHandle arrowBlock;
        bool dogleg = true;
        double scale = 1.0;
        bool hasText = false;
        std::wstring text;
        AcGePoint3d textLocation;
        AcGeVector3d textDirection = AcGeVector3d::kXAxis, textNormal = AcGeVector3d::kZAxis;
        double textHeight = 0.0, textRotation = 0.0, textWidth = 0.0;
        int textAttachment = 1;
        double lineSpacing = 1.0;
        AcDbHandle textStyle;
        std::int32_t textColor = 0;
        bool hasBlock = false;
        AcDbHandle block;
        AcGePoint3d blockPosition;
        AcGeVector3d blockNormal = AcGeVector3d::kZAxis;
        AcGeScale3d blockScale;
        double blockRotation = 0.0;
        std::int32_t blockColor = 0;
        // What a transform rewrites: points, vectors (normalised again),
        // lengths (scaled), the block rotation and the block matrix.
        std::vector<int> pointAt, directionAt, lengthAt, blockScaleAt;
        int textDirectionAt = -1, textLocationAt = -1, textRotationAt = -1, blockRotationAt = -1, blockMatrixAt = -1;
    } m_d;
};

// ACAD_TABLE: placed like a block reference (insertion point 10, the
// table's X direction 11, the normal), drawn through its "*T" block.
class AcDbTable : public KorBlockDrawnEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbTable)
    AcDbTable() = default;

    AcGePoint3d position() const;
    AcGeVector3d direction() const { return m_d.direction; }
    AcGeVector3d normal() const { return m_d.normal; }
    int numRows() const { return static_cast<int>(m_d.rowHeights.size()); }
    int numColumns() const { return static_cast<int>(m_d.columnWidths.size()); }
    const std::vector<double>& rowHeights() const { return m_d.rowHeights; }
    const std::vector<double>& columnWidths() const { return m_d.columnWidths; }
    double width() const;
    double height() const;

    // The placement (position, direction, normal), then what the block
    // does not hold yet.
    AcGeMatrix3d blockTransform() const override;

    // Moves, rotations and uniform scales; a mirror places the table on the
    // mirrored side with its text readable. eNotApplicable for others.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // What is drawn: the block's extents; without a block, the table's frame.
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    int blockNameAt() const override { return m_d.blockNameAt; }
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        int blockNameAt = -1;
        AcGePoint3d position;  // OCS, as in the file
        AcGeVector3d direction = AcGeVector3d::kXAxis;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        int positionAt = -1, directionAt = -1, normalAt = -1;
        std::vector<double> rowHeights, columnWidths;
        // Lengths a scale rewrites: row heights, column widths, cell text heights.
        std::vector<int> lengthAt;
    } m_d;
};

// Makes sure the classes of the drawing kinds above and of dbellipse.h,
// dbspline.h, dbhatch.h and dbfill.h are known by their DXF names.
void korRegisterDrawingKindClasses();
