// The attribute erasers of device blocks: code and type texts by tag. The
// port-label eraser lives with the device attributes it serves
// (kor02/model), under the declaration repeated in erasers.h.
#include "kor02/tools/erasers.h"

#include "kor02/model/kornote.h"

void EraseCodeAttribute(const AcDbObjectId& blockRefId) { EraseAttributesTagged(blockRefId, L"CODE"); }

void EraseTypeAttribute(const AcDbObjectId& blockRefId) { EraseAttributesTagged(blockRefId, L"TYPE"); }
