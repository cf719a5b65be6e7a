// The numbering command codeor and its sorting and line cutting.
#include "kor02/tools/numbering.h"

#include "host/db/resbuf.h"
#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"
#include "kordb/kordb.h"

#include <cmath>

namespace {

// The primary and secondary sort types of each reading order.
struct ReadingOrder {
    int primary;
    int secondary;
};
// Indexed by the code order mode. The two types of a pair lie on different axes: the primary
// orders the lines, the secondary the devices within a line. Mode 0 reads rows from the top, each
// left to right; mode 1 reads columns from the left, each top down.
constexpr ReadingOrder kReadingOrders[8] = {
    {kSortYDescending, kSortXAscending}, {kSortXAscending, kSortYDescending},
    {kSortYDescending, kSortXDescending}, {kSortXDescending, kSortYDescending},
    {kSortXDescending, kSortYAscending}, {kSortYAscending, kSortXDescending},
    {kSortXAscending, kSortYAscending}, {kSortYAscending, kSortXAscending},
};

// Whether a comes strictly before b in the order of the sort type.
bool comesBefore(const CKorNote* a, const CKorNote* b, int sortType) {
    const AcGePoint3d pa = a->GetInsertPt();
    const AcGePoint3d pb = b->GetInsertPt();
    switch (sortType) {
    case kSortXAscending: return pa.x < pb.x;
    case kSortXDescending: return pa.x > pb.x;
    case kSortYDescending: return pa.y > pb.y;
    case kSortYAscending: return pa.y < pb.y;
    default: return false;
    }
}

// Comparing with the first device of a group is enough, since the later members joined by matching
// it in the same fields.
bool sameGroup(const CKorNote* first, const CKorNote* device) {
    if (first->m_nKind != device->m_nKind) return false;
    if (theOptions.m_isCodeOrderFloor && first->m_nFloor != device->m_nFloor) return false;
    if (theOptions.m_isCodeOrderStatus && first->m_nStatus != device->m_nStatus) return false;
    return true;
}

}  // namespace

void SortDevicesByPosition(CDeviceList& devices, int sortType) {
    if (sortType < kSortXAscending || sortType > kSortYAscending) return;
    const INT_PTR count = devices.GetSize();
    for (INT_PTR p = 0; p < count; ++p) {
        INT_PTR best = p;
        for (INT_PTR k = p + 1; k < count; ++k) {
            if (comesBefore(devices[k], devices[best], sortType)) best = k;
        }
        if (best != p) {
            CKorNote* held = devices[p];
            devices[p] = devices[best];
            devices[best] = held;
        }
    }
}

void SplitDevicesIntoLines(CDeviceList& devices, CDeviceLineList& lines, double tolerance, int secondaryType) {
    // The lines are cut on the axis the secondary type does not sort: rows compare y, columns x.
    // The input must already be sorted on that axis, because a line ends at the first device out
    // of tolerance.
    const bool rows = secondaryType == kSortXAscending || secondaryType == kSortXDescending;
    auto compared = [rows](const CKorNote* device) {
        const AcGePoint3d p = device->GetInsertPt();
        return rows ? p.y : p.x;
    };
    for (INT_PTR i = 0; i < devices.GetSize(); ++i) {
        auto* line = new CDeviceList;
        line->Add(devices[i]);
        const double reference = compared(devices[i]);
        // The distance is measured from the line's first device, not from the neighbour, so a line
        // cannot drift. With a tolerance of 1000, y values 5000, 4600, 4100 and 3900 give a line
        // of three, and 3900 (1100 away) starts the next.
        while (i + 1 < devices.GetSize() && std::fabs(compared(devices[i + 1]) - reference) < tolerance) {
            line->Add(devices[i + 1]);
            // Removal moves the next candidate to i + 1, so i stays put until the line is full.
            devices.RemoveAt(i + 1);
        }
        SortDevicesByPosition(*line, secondaryType);
        lines.Add(line);
    }
}

void NumberDeviceGroup(CDeviceList& group) {
    const int mode = theOptions.m_nCodeOrderMode;
    // A mode outside the table leaves the group unnumbered.
    if (mode < 0 || mode > 7) return;
    const ReadingOrder order = kReadingOrders[mode];
    SortDevicesByPosition(group, order.primary);
    CDeviceLineList lines;
    SplitDevicesIntoLines(group, lines, kDeviceLineTolerance, order.secondary);
    // Runs on across the lines, so the second line continues where the first ended.
    int serial = 1;
    for (INT_PTR l = 0; l < lines.GetSize(); ++l) {
        CDeviceList* line = lines[l];
        for (INT_PTR d = 0; d < line->GetSize(); ++d) {
            CKorNote* device = (*line)[d];
            device->ModGradeOpen(2);
            device->m_nSerial = serial++;
            if (device->m_nKind == 4) {
                device->UpdatePortAttributes();
            } else {
                device->UpdateCodeAttribute();
            }
        }
        delete line;
    }
}

void codeor() {
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT", -3, 1001, L"KORAPPNAME", 0);
    const AcDbObjectIdArray ids = GUARXTOOLS.SelectObjects(filter, L"\n请框选编号所有器件:");
    acutRelRb(filter);

    CArray<CDeviceList*, CDeviceList*> groups;
    // Keeps its own record of what must be closed: numbering shortens the groups, so they no
    // longer hold all their devices by then. The devices stay open until the end because the lists
    // hold bare pointers to them.
    CDeviceList opened;
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        CKorNote* device = CKorNote::Cast(object);
        if (!device) {
            object->CloseDefEntity();
            continue;
        }
        CDeviceList* group = nullptr;
        for (INT_PTR g = 0; g < groups.GetSize() && !group; ++g) {
            // A group gets its first device in the same pass that creates it, so index 0 exists
            // here.
            if (sameGroup((*groups[g])[0], device)) group = groups[g];
        }
        if (!group) {
            group = new CDeviceList;
            groups.Add(group);
        }
        group->Add(device);
        opened.Add(device);
    }
    for (INT_PTR g = 0; g < groups.GetSize(); ++g) {
        NumberDeviceGroup(*groups[g]);
        delete groups[g];
    }
    for (INT_PTR d = 0; d < opened.GetSize(); ++d) opened[d]->CloseDefEntity();
}
