// The fixture of the device placement tests: a working drawing with the
// module loaded and the block library in the library folder, and helpers
// that make cables and devices and read back what a command left.
#pragma once

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "tests/kor02/support/kor02test.h"

#include <string>
#include <vector>

// What a device's data object holds, copied out so that it outlives the open.
struct DeviceRecord {
    bool present = false;
    int kind = -1;
    int subKind = -1;
    struct Port {
        AcGePoint3d position;
        int linked = 0;
        AcDbObjectId cable;
        std::wstring name;
    };
    std::vector<Port> ports;
};

// The same for a cable.
struct CableRecord {
    bool present = false;
    AcDbObjectId startDevice, endDevice;
    int startPort = -1, endPort = -1;
};

class DevicesTest : public kor02test::Kor02Test {
protected:
    void SetUp() override;

    // A polyline through the points carrying a cable data object with both
    // ends free.
    AcDbObjectId makeCable(const std::vector<AcGePoint2d>& points);
    // A device of the library's block at the point, typed as kind and
    // sub-kind; the null id when it could not be placed.
    AcDbObjectId placeDevice(const wchar_t* block, const AcGePoint3d& at, double rotation, int kind, int subKind);

    static DeviceRecord readDevice(AcDbObjectId id);
    static CableRecord readCable(AcDbObjectId id);
    // The vertices of a polyline.
    static std::vector<AcGePoint2d> vertices(AcDbObjectId id);
    // The model-space entities of that DXF type, in drawing order.
    std::vector<AcDbObjectId> entitiesOfType(const wchar_t* dxfType) const;
};
