// Shared pieces of the cable and level tests: the test host with the module
// loaded and the block library in its library folder, devices placed from
// the library, cables drawn by the cable commands, and the data objects
// read back.
#pragma once

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/model/koropened.h"
#include "tests/kor02/support/kor02test.h"

#include <memory>
#include <string>
#include <vector>

namespace cabletest {

template <typename T>
using Opened = KorOpened<T>;

// The cable / device of the entity opened in the mode (1 read, 2 write);
// null (and a test failure) when the entity carries none.
Opened<CKorLine> openCable(AcDbObjectId id, int mode = 1);
Opened<CKorNote> openDevice(AcDbObjectId id, int mode = 1);

using kor02test::entitiesOf;
// The polyline's vertices.
std::vector<AcGePoint3d> verticesOf(AcDbObjectId pline);
std::wstring layerOf(AcDbObjectId id);
// The level of network 0 at the device's port; NaN when the port has none.
double gsmLevel(AcDbObjectId device, int port);
// The text of the device's attribute with that tag; empty when it has none.
std::wstring attributeText(AcDbObjectId device, const std::wstring& tag);

class CablesTest : public kor02test::Kor02Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A library block placed at the point and given the kind and sub-kind.
    AcDbObjectId place(const wchar_t* block, int kind, int subKind, const AcGePoint3d& at, double rotation = 0.0);
    // Runs the cable command with the answers; the cable it made (null and
    // a test failure when it made none). With refusals expected, answers
    // the prompt refuses do not fail the test (a script stops being ok at
    // the first of them).
    AcDbObjectId draw(const std::wstring& command, const std::vector<std::wstring>& answers,
                      bool refusalsExpected = false);
    // A 1/2-inch cable drawn point by point through the points.
    AcDbObjectId cable(const std::vector<AcGePoint2d>& points);
    // Runs cgsm picking what crosses a small square around the point.
    void propagateFrom(const AcGePoint3d& at);

private:
    int m_savedDrawMode = 0;
    double m_savedLineScale = 1.0;
};

}  // namespace cabletest
