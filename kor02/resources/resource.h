// Resource ids of the module's dialog templates, bitmaps and icons.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 4015
#define IDB_ABOUT 12018
