// The command handlers of the command group "Quillon", one per command and
// named after it, and the table that registers them in its fixed order.
#pragma once

#include "host/ed/edcmd.h"

#include <array>

// One command: its name (global and local alike) and its handler.
struct KorCommandEntry {
    const wchar_t* name;
    AcRxFunctionPtr handler;
};

// The group every command of the module is registered under.
#define KOR_COMMAND_GROUP L"Quillon"
constexpr int kKorCommandCount = 105;
// The commands in registration order.
extern const std::array<KorCommandEntry, kKorCommandCount> kKorCommands;

// Plug-in shell and settings.
void aboutkor();
void korhelp();
void krconfig();
void subv();

// Design data model.
void jzline();
void djz();

// Placement and connection.
void cpt();
void line12();
void line78();
void linet();
void line12L();
void line78L();
void linetL();
void line12Z();
void line78Z();
void linetZ();
void line12Z1();
void line78Z1();
void linetZ1();
void gf2();
void gf2t();
void gf2l();
void gf2b();
void gf2r();
void gf3();
void gf3t();
void gf3l();
void gf3b();
void gf3r();
void gf4();
void gf4t();
void gf4l();
void gf4b();
void gf4r();
void oht();
void ohr();
void ohb();
void ohl();
void ohro();
void tx();
void ogsm();
void ocdma();
void otd();
void ocdma2();
void owcdma();
void owlan();
void odcs();
void ophs();
void gfgsm();
void gfcdma();
void gftd();
void gfcdma2();
void gfwcdma();
void gfwlan();
void gfdcs();
void gfphs();
void saij();
void hl2();
void hl3();
void hl4();
void fl2();
void fl3();
void fl4();
void dq();
void dq21();
void dq12();
void fz();
void cgsm();
void alt();
void aib();
void bll();
void ull();
void upll();
void dvll();
void avll();
void exll();
void sal();
void rlk();
void mlk();
void clk();

// System diagram generation.
void ptos();
void s2p();

// Design tools and dialogs.
void tx1();
void nta();
void nba();
void nla();
void nra();
void nhe();
void nve();
void mm();
void mfcopy();
void codeor();
void ddp();
void mmf();
void mld();
void mst();
void mlt();
void sdp();
void hdp();
void scode();
void hcode();
void stype();
void htype();
void szymap();
void hzymap();
