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
    // Also the handles among the kept groups (a hatch's boundary objects, a
    // leader's annotation).
    Acad::ErrorStatus translateCopiedHandles(const KorIdMap& map) override;

protected:
    // Parses the kept groups into the class's fields. Problems go to
    // problems (the reading filer; null when parsing again after a change).
    virtual Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) = 0;
    // Input without subclass markers (R12): inserts the class's markers
    // into the groups (which start after the AcDbEntity segment).
    virtual void addSubclassMarkers(AcDbDxfGroups& groups) const = 0;

    // A change of the groups: count groups from index at replaced by
    // groups (count 0 inserts them there).
    struct GroupEdit {
        size_t at = 0;
        size_t count = 0;
        AcDbDxfGroups groups;
    };
    // The edit that writes a real, an integer, or a point or vector whose
    // x group is at index at (its y follows; its z is written when the
    // groups have one or the value is not 0).
    GroupEdit realEdit(size_t at, double value) const;
    GroupEdit intEdit(size_t at, std::int64_t value) const;
    GroupEdit pointEdit(size_t at, const AcGePoint3d& p) const;
    GroupEdit vectorEdit(size_t at, const AcGeVector3d& v) const {
        return pointEdit(at, AcGePoint3d(v.x, v.y, v.z));
    }
    // The edit that inserts a point (code, code + 10, code + 20) before index at.
    GroupEdit insertPointEdit(size_t at, int code, const AcGePoint3d& p) const;
    // Applies the edits (which must not overlap) and parses the groups
    // again, so that the fields show the new values.
    Acad::ErrorStatus applyEdits(std::vector<GroupEdit> edits);

    void copyFieldsTo(AcDbObject* target) const override;

private:
    AcDbDxfGroups m_groups;
};
