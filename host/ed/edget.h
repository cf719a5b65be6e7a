// The host's user-input functions (acedGetPoint and its kin, acedInitGet,
// acedGetInput, acedEntSel), system variables, temporary screen vectors
// (acedGrDraw) and the support-file search. Answers come from the current
// input of the command line (see edinput.h).
#pragma once

#include "host/db/dbmain.h"
#include "host/db/resbuf.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef double ads_real;
typedef ads_real ads_point[3];
typedef ads_real* ads_pointp;

// acedInitGet control bits: they apply to the next input call only.
constexpr int RSG_NONULL = 0x0001;   // Enter is refused
constexpr int RSG_NOZERO = 0x0002;   // zero is refused
constexpr int RSG_NONEG = 0x0004;    // negative values are refused
constexpr int RSG_NOLIM = 0x0008;    // drawing limits are not checked (no limits here)
constexpr int RSG_GETZ = 0x0010;     // points keep their Z (typed 2D points get Z 0)
constexpr int RSG_DASH = 0x0020;     // rubber band drawn dashed (no effect here)
constexpr int RSG_2D = 0x0040;       // distances and points in the XY plane only
constexpr int RSG_OTHER = 0x0080;    // any other text is accepted as a keyword answer
constexpr int RSG_DDISTFIRST = 0x0100;
constexpr int RSG_TRACKUCS = 0x0200;
constexpr int RSG_NOORTHOZ = 0x0400;
constexpr int RSG_NOOSNAP = 0x0800;
constexpr int RSG_NODDIST = 0x1000;
constexpr int RSG_ALL = 0x1FFF;

// Sets the control bits and the keywords (separated by spaces; capitals
// mark the abbreviation, as in "LType" or "eXit"; "12" and "78" are
// keywords like any other) for the next input call. RTERROR, changing
// nothing, for unknown bits or a keyword list with a repeated keyword
// (ignoring case) or a keyword that cannot be typed (a control character).
int acedInitGet(int flags, const wchar_t* keywords);
// The keyword (or, with RSG_OTHER, the text) of the last RTKWORD answer.
int acedGetInput(wchar_t* result, size_t bufLen = 133);

// The point functions fill the result only on RTNORM. Typed answers: x,y or
// x,y,z; @dx,dy or @dx,dy,dz relative to LASTPOINT. Enter gives RTNONE
// (refused with RSG_NONULL), Escape RTCAN, a keyword RTKWORD.
int acedGetPoint(const ads_point base, const wchar_t* prompt, ads_point result);
int acedGetCorner(const ads_point base, const wchar_t* prompt, ads_point result);
// A number, or a point: from the base point, or (without one) a first point
// and then a second.
int acedGetDist(const ads_point base, const wchar_t* prompt, ads_real* result);
// An angle in degrees (returned in radians), or a point whose direction from
// the base point is the angle.
int acedGetAngle(const ads_point base, const wchar_t* prompt, ads_real* result);
int acedGetInt(const wchar_t* prompt, int* result);  // -32768 .. 32767
int acedGetReal(const wchar_t* prompt, ads_real* result);
// cronly nonzero: the whole line, spaces included; zero: one word (a line
// with a space is refused). Enter gives RTNORM with an empty string. At most
// bufLen-1 characters are stored.
int acedGetString(int cronly, const wchar_t* prompt, wchar_t* result, size_t bufLen = 133);
// Needs keywords from acedInitGet (RTERROR without). RTNORM with the keyword
// as listed; Enter RTNONE, leaving the buffer as it was.
int acedGetKword(const wchar_t* prompt, wchar_t* result, size_t bufLen = 133);
// Picks the entity under a point: the nearest within the pick box (PICKBOX
// pixels of the current view). RTERROR when nothing is there (after
// printing "Nothing selected."; the caller decides whether to ask again),
// RTNONE for Enter, RTCAN for Escape.
int acedEntSel(const wchar_t* prompt, ads_name entity, ads_point point);

// System variables (edvars.cpp): the host's OSMODE, CMDECHO, PICKFIRST,
// PICKBOX, ORTHOMODE, ATTREQ, ATTDIA (short), LASTPOINT (3D point), and
// those modules add. Names ignore case. RTERROR for an unknown name, a
// value of the wrong type or one the variable refuses (nothing changes).
int acedGetVar(const wchar_t* name, resbuf* result);
int acedSetVar(const wchar_t* name, const resbuf* value);

// A system variable that a module adds for a setting of its own: an
// integer (RTSHORT) or a real (RTREAL) that the module keeps. The host
// reads it with get and hands a new value to set, which answers an empty
// text when it took the value, else why it refused it (and keeps the old).
struct KorSysVarBinding {
    short type = RTSHORT;
    std::function<double()> get;
    std::function<std::wstring(double)> set;
};
// False, adding nothing, when the name is the host's or taken by a module,
// or the binding lacks a function or has another type.
bool korEdRegisterSysVar(const wchar_t* name, KorSysVarBinding binding);
void korEdUnregisterSysVar(const wchar_t* name);
// The host command SETVAR: asks for a variable's name, shows its value
// and asks for a new one (Enter keeps it); a refused value is asked again.
void korEdSetVarCommand();

// Temporary screen vectors: recorded with colour and highlight until the
// next redraw (acedRedraw or the start of the next command), for pictures
// of the screen.
int acedGrDraw(const ads_point from, const ads_point to, int color, int highlight);
// With no entity and mode 0 the screen is redrawn and the temporary vectors
// vanish.
int acedRedraw(const ads_name entity, int mode);
struct KorGrVector {
    AcGePoint3d from, to;
    int color;
    bool highlight;
};
const std::vector<KorGrVector>& korEdGrVectors();
void korEdClearGrVectors();

// Finds a support file: an absolute or relative path that exists as given,
// else the name in the drawing's folder and each support folder in order.
// Windows separators are accepted. RTNORM with the path, RTERROR.
int acedFindFile(const wchar_t* fileName, wchar_t* result, size_t bufLen = 260);
void korEdSetSupportPath(std::vector<std::string> folders);
void korEdSetDrawingFolder(std::string folder);

// The host program's folders: the system folder (settings, pictures, help)
// and the block-library folder. Empty until the host program sets them.
void korEdSetHostFolders(std::string systemFolder, std::string libraryFolder);
const std::string& korEdSystemFolder();
const std::string& korEdLibraryFolder();
// The same folders as the maker's library asks for them (Pnx_GetPnxPath,
// Pnx_GetSysPath): wide, without a trailing separator.
std::wstring korSystemDir();
std::wstring korLibraryDir();
