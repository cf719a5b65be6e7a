// The attribute erasers of device blocks: code and type texts by tag. The
// port-label eraser lives with the device attributes it serves
// (kor02/model), under the declaration repeated in erasers.h.
#include "kor02/tools/erasers.h"

#include "host/db/dbents.h"
#include "host/mfc/afx.h"
#include "kor01/arxtools.h"

namespace {

// Erases every attribute of the block reference tagged so, ignoring case.
void eraseAttributesTagged(const AcDbObjectId& blockRefId, const wchar_t* tag) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(blockRefId, AcDb::kForRead);
    if (!entity) return;
    if (const AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
        AcDbObjectIterator* it = block->attributeIterator();
        for (it->start(); !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForWrite);
            if (!attribute) continue;
            if (CString(attribute->tag()).CompareNoCase(tag) == 0) attribute->erase();
        }
        delete it;
    }
    entity->close();
}

}  // namespace

void EraseCodeAttribute(const AcDbObjectId& blockRefId) { eraseAttributesTagged(blockRefId, L"CODE"); }

void EraseTypeAttribute(const AcDbObjectId& blockRefId) { eraseAttributesTagged(blockRefId, L"TYPE"); }
