// The device placement commands: each places one device through
// InsertDevice with the kind, sub-kind, rotation and block of its row; the
// free-turn coupler takes the sub-kind of the quarter turn it ends nearest.
#include "host/db/dbents.h"
#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/devices.h"
#include "kor02/shell/korcommands.h"

#include <cmath>

namespace {

constexpr double kQuarter = 1.5707963267948966;
constexpr double kHalf = 3.141592653589793;
constexpr double kThreeQuarters = 4.71238898038469;

void place(int kind, int subKind, double rotation, const wchar_t* block, int turn = 0) {
    ads_name device = {0, 0};
    InsertDevice(kind, subKind, rotation, CString(block), turn, device);
}

// The coupler sub-kind whose sides are those of the up coupler turned by
// the rotation, taken at the nearest quarter turn: unturned 11 (left, right,
// top), a quarter 13 (left, top, bottom), a half 12 (left, right, bottom),
// three quarters 14 (right, top, bottom).
int couplerSubKindForRotation(double rotation) {
    static const int kByQuarter[4] = {11, 13, 12, 14};
    const long quarter = std::lround(kge::normalizeAngle(rotation) / kQuarter) % 4;
    return kByQuarter[quarter];
}

}  // namespace

void cpt() { place(1, 10000, 0.0, L"连接点"); }

void gf2() { place(2, 8, 0.0, L"二功分器"); }
void gf2t() { place(2, 8, kQuarter, L"二功分器"); }
void gf2l() { place(2, 8, kHalf, L"二功分器"); }
void gf2b() { place(2, 8, kThreeQuarters, L"二功分器"); }
void gf2r() { place(2, 8, 0.0, L"二功分器", 1); }
void gf3() { place(2, 9, 0.0, L"三功分器"); }
void gf3t() { place(2, 9, kQuarter, L"三功分器"); }
void gf3l() { place(2, 9, kHalf, L"三功分器"); }
void gf3b() { place(2, 9, kThreeQuarters, L"三功分器"); }
void gf3r() { place(2, 9, 0.0, L"三功分器", 1); }
void gf4() { place(2, 10, 0.0, L"四功分器"); }
void gf4t() { place(2, 10, kQuarter, L"四功分器"); }
void gf4l() { place(2, 10, kHalf, L"四功分器"); }
void gf4b() { place(2, 10, kThreeQuarters, L"四功分器"); }
void gf4r() { place(2, 10, 0.0, L"四功分器", 1); }

void oht() { place(3, 11, 0.0, L"向上耦合器"); }
void ohr() { place(3, 14, 0.0, L"向右耦合器"); }
void ohb() { place(3, 12, 0.0, L"向下耦合器"); }
void ohl() { place(3, 13, 0.0, L"向左耦合器"); }

void ohro() {
    ads_name device = {0, 0};
    if (!InsertDevice(3, 11, 0.0, CString(L"向上耦合器"), 1, device)) return;
    AcDbObjectId id;
    acdbGetObjectId(id, device);
    double rotation = 0.0;
    {
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
        if (!block) return;
        rotation = block->rotation();
    }
    const int subKind = couplerSubKindForRotation(rotation);
    if (subKind == 11) return;
    SetDeviceType(3, subKind, device);
    AlignBlockAttributes(device);
}

void tx() { place(4, 10000, 0.0, L"天线"); }

void ogsm() { place(0, 0, 0.0, L"信号源"); }
void ocdma() { place(0, 1, 0.0, L"信号源"); }
void otd() { place(0, 2, 0.0, L"信号源"); }
void owcdma() { place(0, 3, 0.0, L"信号源"); }
void ocdma2() { place(0, 4, 0.0, L"信号源"); }
void ophs() { place(0, 5, 0.0, L"信号源"); }
void odcs() { place(0, 6, 0.0, L"信号源"); }
void owlan() { place(0, 7, 0.0, L"信号源"); }

void gfgsm() { place(7, 0, 0.0, L"干放"); }
void gfcdma() { place(7, 1, 0.0, L"干放"); }
void gftd() { place(7, 2, 0.0, L"干放"); }
void gfwcdma() { place(7, 3, 0.0, L"干放"); }
void gfcdma2() { place(7, 4, 0.0, L"干放"); }
void gfphs() { place(7, 5, 0.0, L"干放"); }
void gfdcs() { place(7, 6, 0.0, L"干放"); }
void gfwlan() { place(7, 7, 0.0, L"干放"); }

void hl2() { place(5, 15, 0.0, L"二合路器"); }
void hl3() { place(5, 16, 0.0, L"三合路器"); }
void hl4() { place(5, 17, 0.0, L"四合路器"); }
void fl2() { place(6, 18, 0.0, L"二分路器"); }
void fl3() { place(6, 19, 0.0, L"三分路器"); }
void fl4() { place(6, 20, 0.0, L"四分路器"); }

void dq() { place(9, 10000, 0.0, L"两进两出电桥"); }
void dq12() { place(9, 10000, 0.0, L"一进两出电桥"); }
void dq21() { place(9, 10000, 0.0, L"两进一出电桥"); }
void fz() { place(10, 10000, 0.0, L"负载"); }
void saij() { place(8, 10000, 0.0, L"衰减器"); }
