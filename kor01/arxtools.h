// The maker's drawing tools on top of the host: opening objects, selection
// with prompts, symbol tables and layers, model-space insertion, polyline
// helpers, extents, block attributes, groups and inserting a drawing file
// as a block definition; the point comparison; two drawing settings.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "host/db/dbtables.h"
#include "host/db/resbuf.h"
#include "host/ed/edss.h"
#include "host/ge/ge.h"
#include "host/mfc/afx.h"

class VQArxTools {
public:
    // The object opened in that mode, or null; the caller closes it.
    AcDbEntity* openAcDbEntity(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
    AcDbEntity* openAcDbEntity(const ads_name name, AcDb::OpenMode mode, bool openErased = false);
    AcDbObject* openAcDbObject(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);

    // Appends the ids of the set's entities in set order; the number appended.
    int ss2Array(const ads_name ss, AcDbObjectIdArray& ids);
    // Adds the entities to the set (made empty with acedSSAdd by the
    // caller); the number added.
    int Array2ss(const AcDbObjectIdArray& ids, ads_name ss);

    // Prompts, lets the user select under the filter (null: none) and
    // returns the ids in selection order; empty when nothing was selected.
    AcDbObjectIdArray SelectObjects(const resbuf* filter, const wchar_t* prompt);
    // Prompts for one entity passing the filter; its id and the picked point,
    // or the null id (point untouched) when nothing fitting was picked.
    AcDbObjectId SelectObject(const resbuf* filter, const wchar_t* prompt, AcGePoint3d& pickPoint);

    // Makes the layer exist (db null: the working drawing); eOk also when it
    // existed already.
    Acad::ErrorStatus addNewLayer(const wchar_t* name, AcDbDatabase* db = nullptr);
    // Appends the entity to model space and returns its id (null on failure,
    // the entity then still the caller's). With closeIt the entity is closed.
    AcDbObjectId addToModelSpace(AcDbEntity* entity, bool closeIt = false, AcDbDatabase* db = nullptr);
    // A new polyline through the points (zero bulges, default widths) in
    // model space of the working drawing; null with fewer than two points.
    AcDbObjectId MakePolyline(const AcGePoint3dArray& points);
    // Erases each entity that can be opened for writing; the number erased.
    int eraseEntitys(const AcDbObjectIdArray& ids);

    // recordClass is a symbol table record class (AcDbLayerTableRecord::desc()
    // ...). eOk and the id when that table holds the name.
    Acad::ErrorStatus nameToSymbolId(const AcRxClass* recordClass, const wchar_t* name, AcDbObjectId& id,
                                     AcDbDatabase* db = nullptr);
    // eOk and the record's name.
    Acad::ErrorStatus symbolIdToName(AcDbObjectId id, CString& name);
    // The ids of the table's records in table order, appended.
    Acad::ErrorStatus collectSymbolIds(const AcRxClass* recordClass, AcDbObjectIdArray& ids,
                                       AcDbDatabase* db = nullptr);

    // A new anonymous group of the entities in this order; its id, or null.
    AcDbObjectId CreateGroup(const AcDbObjectIdArray& ids);

    // Gives the block reference (open for write) one attribute per attribute
    // definition of the block definition that is not constant, with the
    // definition's text, placed by the rotation, then the scaling, then the
    // translation (from the definition's base point).
    Acad::ErrorStatus makeAttributes(AcDbObjectId blockDefId, AcDbBlockReference* blockRef,
                                     const AcGeMatrix3d& translation, const AcGeMatrix3d& scaling,
                                     const AcGeMatrix3d& rotation);
    // Reads the drawing file (the DXF of the same name when a ".dwg" is
    // named) into a new block definition of that name in db (null: the
    // working drawing); the file's own block definitions come along unless
    // the drawing has them already. eOk and the definition's id.
    Acad::ErrorStatus InsertDwgFile(const wchar_t* path, const wchar_t* blockName, AcDbObjectId& blockId,
                                    AcDbDatabase* db = nullptr);

    // Polyline helpers.
    int collectVertices(const AcDbPolyline* pline, AcGePoint3dArray& points);
    int collectVertices(const AcDbPolyline* pline, AcGePoint3dArray& points, AcGeDoubleArray& bulges);
    // Reverses the vertex order of an open polyline open for write; the
    // shape stays (bulges and widths move with their segments).
    Acad::ErrorStatus ReverseOPenPline(AcDbPolyline* pline);
    // The index of the vertex that begins the segment the point lies on
    // (within 1e-4 in the plane), or -1.
    int getPtPosition(const AcDbPolyline* pline, const AcGePoint2d& point);
    // A new polyline outside the database following pline from one point on
    // it to another; null when either point is not on it.
    AcDbPolyline* GetPartPline(const AcDbPolyline* pline, const AcGePoint3d& from, const AcGePoint3d& to);

    // Nonzero and the world extents of the block reference, also of one
    // that is not in a database.
    int GetBlockReferenceExtent(const AcDbBlockReference* blockRef, AcDbExtents& extents);
    int GetBlockReferenceExtent(AcDbObjectId blockRefId, AcDbExtents& extents);
    // Nonzero and the corners of the entities' common extents.
    int GetssExtend(const AcDbObjectIdArray& ids, AcGePoint3d& lowerLeft, AcGePoint3d& upperRight);

    // Integer system variables; RTNORM on success.
    int GetVar(const wchar_t* name, int& value);
    // The value, or 0 when the variable is unknown.
    int GetVar(const wchar_t* name);
    int SetVar(const wchar_t* name, int value);
};

extern VQArxTools GUARXTOOLS;

class qmtools {
public:
    // True when x and y each differ by at most 1e-4; z is not compared.
    bool ComparePP(const AcGePoint3d& a, const AcGePoint3d& b) const;
    bool ComparePP(const AcGePoint2d& a, const AcGePoint2d& b) const;
};

extern qmtools GUTools;

// Drawing settings of the tool library that the plug-in reads: the cable
// length mode (1: typed by the user; 0 and 2: measured, 0 also showing a
// length proportional to the drawn one) and the length scale of mode 0.
// The user sets them as the host system variables KORDRAWMODE and
// KORLINESCALE (SETVAR), which the library adds while it is loaded; the
// library keeps them in its settings file "kor01.ini" in the system folder
// and rewrites that file whenever one of them is set.
struct wbn {
    static double m_dLineScale;  // 1.0
    static int m_nDrawMode;      // 0
    // The defaults, then what the settings file holds; a line the file
    // cannot use is reported on the command line and skipped.
    static void Load();
};
