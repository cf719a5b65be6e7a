// The base of entities that are kept as their DXF groups, with the geometry
// among the groups parsed into fields: hatches, dimensions, leaders,
// multileaders, tables, solids, traces, 3D faces and wipeouts. These kinds
// carry far more groups than any drawing or transform needs (styles, cell
// data, context data); keeping every group in its place, as read, is what
// lets them go back to the file unchanged. A transform writes the new values
// into the groups that hold them and parses the groups again, so the fields
// are always a view of the groups and never disagree with them.
#pragma once

#include "host/db/dbents.h"

#include <string>

class KorKeptEntity : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(KorKeptEntity)

    // The groups after the AcDbEntity segment, with their subclass markers,
    // as they are written.
    const AcDbDxfGroups& keptGroups() const { return m_groups; }

    // Reads the groups and parses them; eBadDxfSequence (with the problem
    // reported) when they do not make the entity, so that the reader keeps
    // it verbatim instead.
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    // Parses the kept groups into the class's fields. Problems go to
    // problems (the reading filer; null when parsing again after a change).
    virtual Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) = 0;
    // Input without subclass markers (R12): inserts the class's markers
    // into the groups (which start after the AcDbEntity segment).
    virtual void addSubclassMarkers(AcDbDxfGroups& groups) const = 0;

    AcDbDxfGroups& groups() { return m_groups; }
    // Rewrite values where they stand: a real, an integer, and a point or
    // vector whose x is at index at (its y and, when present, z follow).
    void setReal(size_t at, double value);
    void setInt(size_t at, std::int64_t value);
    void setPoint(size_t at, const AcGePoint3d& p);
    void setVector(size_t at, const AcGeVector3d& v) { setPoint(at, AcGePoint3d(v.x, v.y, v.z)); }
    // Parses the groups again after they were rewritten.
    Acad::ErrorStatus reparse() { return parseGroups(nullptr); }

    void copyFieldsTo(AcDbObject* target) const override;

private:
    AcDbDxfGroups m_groups;
};
