// The command table of the group "Quillon": 105 commands in registration
// order, each under its own name.
#include "kor02/shell/korcommands.h"

// Binds each command name to its handler in one constant table, which InitModule walks to register
// the commands and UnloadModule withdraws as a whole group. The macro takes both halves of an
// entry from one token, so name and function cannot drift apart: KOR_COMMAND(gf2) gives L"" "gf2",
// which the compiler joins into the wide literal L"gf2", and &gf2.
#define KOR_COMMAND(name) KorCommandEntry{L"" #name, &name}

// The array's size is fixed by kKorCommandCount, so change both together. One entry too many fails
// to compile, but one too few compiles and leaves a last entry with null name and handler, which
// InitModule would still pass to addCommand. The extern declaration in the header gives this const
// object external linkage; without it the table would be private to this source file.
const std::array<KorCommandEntry, kKorCommandCount> kKorCommands = {{
    KOR_COMMAND(aboutkor), KOR_COMMAND(korhelp),  KOR_COMMAND(jzline),  KOR_COMMAND(cpt),
    KOR_COMMAND(line12),   KOR_COMMAND(line78),   KOR_COMMAND(linet),   KOR_COMMAND(line12L),
    KOR_COMMAND(line78L),  KOR_COMMAND(linetL),   KOR_COMMAND(line12Z), KOR_COMMAND(line78Z),
    KOR_COMMAND(linetZ),   KOR_COMMAND(line12Z1), KOR_COMMAND(line78Z1), KOR_COMMAND(linetZ1),
    KOR_COMMAND(gf2),      KOR_COMMAND(gf2t),     KOR_COMMAND(gf2l),    KOR_COMMAND(gf2b),
    KOR_COMMAND(gf2r),     KOR_COMMAND(gf3),      KOR_COMMAND(gf3t),    KOR_COMMAND(gf3l),
    KOR_COMMAND(gf3b),     KOR_COMMAND(gf3r),     KOR_COMMAND(gf4),     KOR_COMMAND(gf4t),
    KOR_COMMAND(gf4l),     KOR_COMMAND(gf4b),     KOR_COMMAND(gf4r),    KOR_COMMAND(oht),
    KOR_COMMAND(ohr),      KOR_COMMAND(ohb),      KOR_COMMAND(ohl),     KOR_COMMAND(ohro),
    KOR_COMMAND(tx),       KOR_COMMAND(tx1),      KOR_COMMAND(ogsm),    KOR_COMMAND(ocdma),
    KOR_COMMAND(otd),      KOR_COMMAND(ocdma2),   KOR_COMMAND(owcdma),  KOR_COMMAND(owlan),
    KOR_COMMAND(odcs),     KOR_COMMAND(ophs),     KOR_COMMAND(gfgsm),   KOR_COMMAND(gfcdma),
    KOR_COMMAND(gftd),     KOR_COMMAND(gfcdma2),  KOR_COMMAND(gfwcdma), KOR_COMMAND(gfwlan),
    KOR_COMMAND(gfdcs),    KOR_COMMAND(gfphs),    KOR_COMMAND(saij),    KOR_COMMAND(hl2),
    KOR_COMMAND(hl3),      KOR_COMMAND(hl4),      KOR_COMMAND(fl2),     KOR_COMMAND(fl3),
    KOR_COMMAND(fl4),      KOR_COMMAND(dq),       KOR_COMMAND(dq21),    KOR_COMMAND(dq12),
    KOR_COMMAND(fz),       KOR_COMMAND(nta),      KOR_COMMAND(nba),     KOR_COMMAND(nla),
    KOR_COMMAND(nra),      KOR_COMMAND(nhe),      KOR_COMMAND(nve),     KOR_COMMAND(cgsm),
    KOR_COMMAND(alt),      KOR_COMMAND(aib),      KOR_COMMAND(ptos),    KOR_COMMAND(bll),
    KOR_COMMAND(ull),      KOR_COMMAND(upll),     KOR_COMMAND(dvll),    KOR_COMMAND(avll),
    KOR_COMMAND(exll),     KOR_COMMAND(krconfig), KOR_COMMAND(subv),    KOR_COMMAND(mm),
    KOR_COMMAND(mfcopy),   KOR_COMMAND(codeor),   KOR_COMMAND(ddp),     KOR_COMMAND(mmf),
    KOR_COMMAND(mld),      KOR_COMMAND(mst),      KOR_COMMAND(mlt),     KOR_COMMAND(sal),
    KOR_COMMAND(rlk),      KOR_COMMAND(mlk),      KOR_COMMAND(clk),     KOR_COMMAND(sdp),
    KOR_COMMAND(hdp),      KOR_COMMAND(scode),    KOR_COMMAND(hcode),   KOR_COMMAND(stype),
    KOR_COMMAND(htype),    KOR_COMMAND(szymap),   KOR_COMMAND(hzymap),  KOR_COMMAND(s2p),
    KOR_COMMAND(djz),
}};

