// The stored form of a data object's record.
//
// On an entity, the record is the entity's extended data under the
// application "KORAPPNAME":
//   1001 KORAPPNAME
//   1000 class name
//   1070 1                 framework header format
//   1011 insertion point   (a world position: follows the entity's transforms)
//   1040 rotation angle
//   then per item a 1070 type tag and the value:
//     int 1 / long 2: 1071; double 3: 1040; object id 4: 1005 handle;
//     point 5: 1010 (flag 0) or 1011 (flag 1); string 6: 1071 piece count,
//     then that many 1000 pieces of at most 255 UTF-8 bytes each.
// In a dictionary, the record is an xrecord with the same layout in the
// codes xrecords take (1 class name, 70 tags, 90 integers, 40 reals, 320
// handles, 10 / 11 points, 300 string pieces) and no header.
#pragma once

#include "host/db/database.h"
#include "host/db/dbmain.h"
#include "host/db/resbuf.h"
#include "kordb/vqfiler.h"

#include <string>

inline constexpr const wchar_t* kKorAppName = L"KORAPPNAME";

enum class VQRecordFlavor { kXData, kXRecord };

struct VQRecord {
    std::wstring className;
    AcGePoint3d insertPoint;  // header of entity records
    double rotateAngle = 0.0;
    VQItems items;
};

// The chain of a record (for xdata starting with its 1001 group), held in
// a block (records are written on every close of an object open for
// writing).
KorRbBlock korRecordToChain(const VQRecord& record, VQRecordFlavor flavor);

// Parses a chain (xdata chains may start with -3 and hold other
// applications, whose groups are skipped). db resolves handles. Returns
// false when the chain holds no record of ours. A record damaged after its
// class name keeps the items before the damage and describes the damage in
// problem.
bool korChainToRecord(const resbuf* chain, VQRecordFlavor flavor, AcDbDatabase* db, VQRecord& record,
                      std::wstring& problem);

// Whether two chains hold the same groups and values.
bool korChainsEqual(const resbuf* a, const resbuf* b);
