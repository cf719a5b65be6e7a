// The module's resources as the host's resource lookup sees them: dialog
// templates written as C++ data, bitmaps and icons made at build time.
#pragma once

#include "host/win/windows.h"

// The table the module registers for its instance when it is loaded.
const KorModuleResources* KorModuleResourceTable();

// The dialog templates, one per dialog.
extern const KorDlgTemplate kDlgAboutTemplate;
extern const KorDlgTemplate kDlgBaseSettingTemplate, kDlgSysParaTemplate, kDlgLineStyleTemplate,
    kDlgSysDiagramStyleTemplate, kDlgCodeRuleTemplate;
extern const KorDlgTemplate kDlgAttenSettingTemplate, kDlgFeederAttenTemplate, kDlgSplitterAttenTemplate,
    kDlgCouplerAttenTemplate, kDlgCombinerAttenTemplate;
extern const KorDlgTemplate kDlgFeederPropTemplate;
extern const KorDlgTemplate kDlgDevicePropTemplate;
extern const KorDlgTemplate kDlgLinkPointLevelTemplate;
extern const KorDlgTemplate kDlgMediumAttenTemplate;
extern const KorDlgTemplate kDlgPictureChooserTemplate;
extern const KorDlgTemplate kDlgClearLevelTemplate, kDlgFloorCopyTemplate;

// The images made at build time.
extern const KorImageResource kKorBitmaps[];
extern const int kKorBitmapCount;
extern const KorImageResource kKorIcons[];
extern const int kKorIconCount;
