// The table of the host's own commands and their registration with the
// editor. Selecting commands take the pick-first set (objects selected at
// the command prompt) as their selection; GRIP_STRETCH takes it as its
// grip set; ZOOM and SETVAR may run inside another command.
#include "host/commands/hostcmds.h"

#include "host/commands/cmdhandlers.h"
#include "host/ed/edcmd.h"
#include "host/ed/edget.h"

namespace {

struct HostCommandEntry {
    const wchar_t* name;
    int flags;
    void (*handler)();
};

constexpr HostCommandEntry kHostCommands[] = {
    {L"MOVE", ACRX_CMD_USEPICKSET, korcmd::moveCommand},
    {L"COPY", ACRX_CMD_USEPICKSET, korcmd::copyCommand},
    {L"ROTATE", ACRX_CMD_USEPICKSET, korcmd::rotateCommand},
    {L"SCALE", ACRX_CMD_USEPICKSET, korcmd::scaleCommand},
    {L"MIRROR", ACRX_CMD_USEPICKSET, korcmd::mirrorCommand},
    {L"ARRAY", ACRX_CMD_USEPICKSET, korcmd::arrayCommand},
    {L"ERASE", ACRX_CMD_USEPICKSET, korcmd::eraseCommand},
    {L"EXPLODE", ACRX_CMD_USEPICKSET, korcmd::explodeCommand},
    {L"COPYCLIP", ACRX_CMD_USEPICKSET, korcmd::copyClipCommand},
    {L"CUTCLIP", ACRX_CMD_USEPICKSET, korcmd::cutClipCommand},
    {L"PASTECLIP", ACRX_CMD_MODAL, korcmd::pasteClipCommand},
    {L"GRIP_STRETCH", ACRX_CMD_USEPICKSET, korcmd::gripStretchCommand},
    {L"LINE", ACRX_CMD_MODAL, korcmd::lineCommand},
    {L"PLINE", ACRX_CMD_MODAL, korcmd::plineCommand},
    {L"ZOOM", ACRX_CMD_TRANSPARENT, korcmd::zoomCommand},
    {L"SETVAR", ACRX_CMD_TRANSPARENT, korEdSetVarCommand},
    {L"LIST", ACRX_CMD_USEPICKSET, korcmd::listCommand},
    {L"OPEN", ACRX_CMD_MODAL, korcmd::openCommand},
    {L"SAVE", ACRX_CMD_MODAL, korcmd::saveCommand},
    {L"SAVEAS", ACRX_CMD_MODAL, korcmd::saveAsCommand},
    {L"EXPORT", ACRX_CMD_MODAL, korcmd::exportCommand},
    {L"APPLOAD", ACRX_CMD_MODAL, korcmd::appLoadCommand},
    {L"ARX", ACRX_CMD_MODAL, korcmd::arxCommand},
};

}  // namespace

void korRegisterHostCommands() {
    for (const HostCommandEntry& c : kHostCommands) korEdAddHostCommand(c.name, c.name, c.flags, c.handler);
}

void korUnregisterHostCommands() {
    for (const HostCommandEntry& c : kHostCommands) korEdRemoveHostCommand(c.name);
}
