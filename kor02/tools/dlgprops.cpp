// The entry functions of the property dialogs: each runs its dialog for one
// entity with the module's resources current.
#include "kor02/tools/dlgprops.h"

#include "kor02/shell/kormodule.h"

const wchar_t* const kInstallStatusNames[5] = {L"新增", L"更换", L"原有", L"利旧", L"移位"};

namespace {

template <class Dialog>
void RunPropertyDialog(const AcDbObjectId* id) {
    const KorModuleResourceScope resources;
    Dialog dialog(nullptr);
    if (id) dialog.m_id = *id;
    dialog.DoModal();
}

}  // namespace

void ShowFeederPropDialog(AcDbObjectId* id) { RunPropertyDialog<CDlgFeederProp>(id); }

void ShowDevicePropDialog(AcDbObjectId* id) { RunPropertyDialog<CDlgDeviceProp>(id); }

void ShowLinkPointLevelDialog(AcDbObjectId* id) { RunPropertyDialog<CDlgLinkPointLevel>(id); }

void ShowMediumAttenDialog(AcDbObjectId* id) { RunPropertyDialog<CDlgMediumAtten>(id); }
