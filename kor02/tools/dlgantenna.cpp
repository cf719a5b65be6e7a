// The directional antenna command: the user double-clicks one of the two
// antenna pictures in the picture chooser, and its block is placed as a
// directional antenna.
#include "kor02/shell/korcommands.h"

#include "kor02/placement/devices.h"
#include "kor02/shell/kormodule.h"
#include "kor02/tools/dlgchooser.h"

#include "kor01/pnxpath.h"

namespace {

// One row of the antenna table: the picture file in the system folder's
// "ICON" folder and the block placed for it.
struct DirectionalAntenna {
    const wchar_t* picture;
    const wchar_t* block;
};

const DirectionalAntenna kDirectionalAntennas[] = {
    {L"tx1.bmp", L"非全向天线1"},
    {L"tx2.bmp", L"非全向天线2"},
};

constexpr int kAntennaKind = 4;
constexpr int kDirectionalSubKind = 22;

// The row the user double-clicked, or null when the chooser was cancelled
// or confirmed without a choice.
const DirectionalAntenna* ChooseAntenna() {
    const KorModuleResourceScope resources;
    CDlgFScreenTypeLib chooser(nullptr);
    for (const DirectionalAntenna& row : kDirectionalAntennas) {
        auto* item = new ChooserItem;
        item->SetPicturePath(Pnx_GetPnxPath() + L"\\ICON\\" + row.picture);
        item->m_pRow = &row;
        chooser.m_arrItems.Add(item);
    }
    if (chooser.DoModal() != IDOK || !chooser.m_pChosen) return nullptr;
    return static_cast<const DirectionalAntenna*>(chooser.m_pChosen->m_pRow);
}

}  // namespace

void tx1() {
    const DirectionalAntenna* antenna = ChooseAntenna();
    if (!antenna) return;
    ads_name device{};
    InsertDevice(kAntennaKind, kDirectionalSubKind, 0.0, antenna->block, 0, device);
}
