// A small entity for the database tests: an axis-aligned box with a corner
// and a size, so extents, transforms and the spatial index can be checked
// without the concrete entity classes; and a fixture database holding one.
#pragma once

#include "host/db/database.h"
#include "host/db/dbmain.h"
#include "host/db/dbtables.h"

#include <gtest/gtest.h>

#include <memory>

class KorTestBox : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(KorTestBox)
    KorTestBox() = default;
    KorTestBox(double x0, double y0, double x1, double y1) : m_lo(x0, y0, 0.0), m_hi(x1, y1, 0.0) {}

    Acad::ErrorStatus set(double x0, double y0, double x1, double y1) {
        const Acad::ErrorStatus es = assertWriteEnabled();
        if (es != Acad::eOk) return es;
        m_lo = {x0, y0, 0.0};
        m_hi = {x1, y1, 0.0};
        return Acad::eOk;
    }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override {
        const Acad::ErrorStatus es = AcDbEntity::transformBy(m);
        if (es != Acad::eOk) return es;
        AcDbExtents e(m_lo, m_lo);
        e.addPoint(m_hi);
        e.transformBy(m);
        m_lo = e.minPoint();
        m_hi = e.maxPoint();
        return Acad::eOk;
    }
    Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const override {
        ext = AcDbExtents(m_lo, m_lo);
        ext.addPoint(m_hi);
        return Acad::eOk;
    }

protected:
    void copyFieldsTo(AcDbObject* target) const override {
        AcDbEntity::copyFieldsTo(target);
        auto* t = static_cast<KorTestBox*>(target);
        t->m_lo = m_lo;
        t->m_hi = m_hi;
    }

private:
    AcGePoint3d m_lo, m_hi;
};

// Appends a box to model space and closes it.
inline AcDbObjectId korAddTestBox(AcDbDatabase* db, double x0, double y0, double x1, double y1) {
    AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
    auto* box = new KorTestBox(x0, y0, x1, y1);
    AcDbObjectId id;
    if (ms->appendAcDbEntity(id, box) != Acad::eOk) {
        delete box;
        return AcDbObjectId();
    }
    box->close();
    return id;
}

// A new working database with one unit box in model space.
class KorTestBoxDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<AcDbDatabase>();
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        box = korAddTestBox(db.get(), 0, 0, 1, 1);
    }
    void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }
    std::unique_ptr<AcDbDatabase> db;
    AcDbObjectId box;
};
