// The table of the module's resources: every dialog template, bitmap and
// icon, found by id through the host's resource lookup.
#include "kor02/resources/korresources.h"

namespace {

const KorDlgTemplate* const kDialogs[] = {
    &kDlgAboutTemplate,
    &kDlgBaseSettingTemplate, &kDlgSysParaTemplate, &kDlgLineStyleTemplate, &kDlgSysDiagramStyleTemplate, &kDlgCodeRuleTemplate,
    &kDlgAttenSettingTemplate, &kDlgFeederAttenTemplate, &kDlgSplitterAttenTemplate, &kDlgCouplerAttenTemplate, &kDlgCombinerAttenTemplate,
    &kDlgFeederPropTemplate, &kDlgDevicePropTemplate, &kDlgLinkPointLevelTemplate, &kDlgMediumAttenTemplate, &kDlgPictureChooserTemplate,
    &kDlgClearLevelTemplate, &kDlgFloorCopyTemplate,
};

}  // namespace

const KorModuleResources* KorModuleResourceTable() {
    static const KorModuleResources table = {
        kDialogs, static_cast<int>(sizeof kDialogs / sizeof kDialogs[0]), kKorBitmaps, kKorBitmapCount,
        kKorIcons, kKorIconCount};
    return &table;
}
