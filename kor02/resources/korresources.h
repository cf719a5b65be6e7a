// The module's resources as the host's resource lookup sees them: dialog
// templates written as C++ data, bitmaps and icons made at build time.
#pragma once

#include "host/win/windows.h"

// The table the module registers for its instance when it is loaded.
const KorModuleResources* KorModuleResourceTable();

// The dialog templates, one per dialog.
extern const KorDlgTemplate kDlgAboutTemplate;

// The images made at build time.
extern const KorImageResource kKorBitmaps[];
extern const int kKorBitmapCount;
extern const KorImageResource kKorIcons[];
extern const int kKorIconCount;
