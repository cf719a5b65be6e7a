// Result buffers: the host's linked lists of typed values, used for extended
// data, selection filters and system variables; and the result codes of the
// host's C interface.
#pragma once

#include <cstdint>

// Result codes.
constexpr int RTNONE = 5000;   // an empty answer (Enter)
constexpr int RTREAL = 5001;
constexpr int RTPOINT = 5002;  // 2D point
constexpr int RTSHORT = 5003;
constexpr int RTANG = 5004;
constexpr int RTSTR = 5005;
constexpr int RTENAME = 5006;
constexpr int RTPICKS = 5007;  // selection set name
constexpr int RTORINT = 5008;
constexpr int RT3DPOINT = 5009;
constexpr int RTLONG = 5010;
constexpr int RTVOID = 5014;
constexpr int RTLB = 5016;     // list begin
constexpr int RTLE = 5017;     // list end
constexpr int RTDOTE = 5018;
constexpr int RTNIL = 5019;
constexpr int RTDXF0 = 5020;   // group code 0 in a filter (entity type)
constexpr int RTT = 5021;
constexpr int RTRESBUF = 5023;
constexpr int RTNORM = 5100;   // normal completion
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;   // cancelled (Escape)
constexpr int RTREJ = -5003;
constexpr int RTFAIL = -5004;
constexpr int RTKWORD = -5005; // a keyword was entered

struct ads_binary {
    short clen;
    char* buf;
};

union ads_u_val {
    double rreal;
    double rpoint[3];
    short rint;
    wchar_t* rstring;
    std::int64_t rlname[2];
    std::int32_t rlong;
    ads_binary rbinary;
    unsigned char ihandle[8];
};

// One node. The type is a result code (RTSTR ...) or a DXF group code
// (1001, 1010 ...); which member of resval holds the value follows from it:
// strings (0-9, 100, 102, 300-309, 410-419, 1000-1009 but 1004, RTSTR) own a
// wide string allocated with new[]; points (10-39, 1010-1039, RTPOINT,
// RT3DPOINT) use rpoint; reals (40-59, 140-149, 1040-1042, RTREAL, RTANG)
// rreal; 16-bit (60-79, 170-179, 270-289, 1070, RTSHORT) rint; 32-bit
// (90-99, 1071, RTLONG) rlong; names (-1, -2, RTENAME, RTPICKS) rlname;
// binary (310-319, 1004) rbinary; handles (320-369, 390-399, 480-481) keep
// the handle's value in rlname[0].
struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

// How the value of a node of this type is stored.
// kNone: a type without a value (RTLB, -3 ...); kUnknown: not a type at all.
enum class KorRbKind { kNone, kString, kPoint, kReal, kShort, kLong, kName, kBinary, kHandle, kUnknown };
KorRbKind korRbKind(int restype);

// A new node of the given type with a zeroed value.
resbuf* acutNewRb(int restype);
// Frees a whole chain with its strings and binary chunks.
int acutRelRb(resbuf* rb);
// Builds a chain from (type, value) pairs ended by 0, as the host does:
// acutBuildList(RTDXF0, L"INSERT", 8, L"LAYER1", -3, 1001, L"APP", 0).
// Strings are wide and copied; points are given as const double*.
// Returns null for an unknown type.
resbuf* acutBuildList(int restype, ...);
// A deep copy of a chain.
resbuf* korCopyRb(const resbuf* rb);
// Sets a string node's value, copying the text.
void korSetRbString(resbuf* rb, const wchar_t* text);
