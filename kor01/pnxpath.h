// The plug-in's folders and number formatting: the system folder
// (settings, pictures, help) and the block-library folder as the host
// program was told them, and fixed-decimal text of a real.
#pragma once

#include "host/mfc/afx.h"

// The system folder, without a trailing separator; empty when the host
// program knows none.
CString Pnx_GetPnxPath();
// The block-library folder, without a trailing separator.
CString Pnx_GetSysPath();
// The value with exactly that many decimals (0 to 15), rounded as printf
// rounds and without a sign on a value that rounds to zero; the third
// argument is kept for callers and has no effect.
CString Pnx_ftoa(double value, int decimals, int unused);
