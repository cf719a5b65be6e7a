// Removing a device block's attributes by tag: the port labels, the code
// and the type text.
#pragma once

#include "host/db/dbmain.h"

// Every attribute tagged neither "CODE" nor "TYPE" (ignoring case).
void EraseLabelAttributes(AcDbObjectId blockRefId);
// Every attribute tagged "CODE" (ignoring case).
void EraseCodeAttribute(const AcDbObjectId& blockRefId);
// Every attribute tagged "TYPE" (ignoring case).
void EraseTypeAttribute(const AcDbObjectId& blockRefId);
