// Objects and entities that the database does not model (HATCH, DIMENSION,
// SPLINE, LAYOUT, MATERIAL ...): kept with their DXF type name and groups,
// written back unchanged in their place. A raw entity's common entity groups
// are parsed (layer, colour ...) so that layer operations work on it; its
// extents are unknown. Raw symbol-table records are in dbtables.h.
#pragma once

#include "host/db/dbmain.h"
#include "host/db/dbtables.h"

#include <string>

class AcDbRawObject : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbRawObject)
    AcDbRawObject() = default;
    // An object of the given DXF type with its groups after the object-level
    // groups (handle, owner and extended data are not part of them).
    AcDbRawObject(std::wstring dxfType, AcDbDxfGroups groups);

    std::wstring dxfTypeName() const override { return m_type; }
    void setDxfTypeName(std::wstring type) { m_type = std::move(type); }
    const AcDbDxfGroups& rawGroups() const { return m_groups; }
    Acad::ErrorStatus setRawGroups(AcDbDxfGroups groups);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    std::wstring m_type;
    AcDbDxfGroups m_groups;
};

class AcDbRawEntity : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbRawEntity)
    AcDbRawEntity() = default;
    explicit AcDbRawEntity(std::wstring dxfType) : m_type(std::move(dxfType)) {}

    std::wstring dxfTypeName() const override { return m_type; }
    void setDxfTypeName(std::wstring type) { m_type = std::move(type); }
    // The groups after the AcDbEntity segment.
    const AcDbDxfGroups& rawGroups() const { return m_groups; }

    // Geometry is not understood: not transformable, extents unknown.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    std::wstring m_type;
    AcDbDxfGroups m_groups;
};

// For the file reader: a raw object or raw entity for a DXF type that no
// class models. Entity types are told from object types by the section
// they are read in.
AcDbObject* korNewRawObject(std::wstring_view dxfType, bool isEntity);
