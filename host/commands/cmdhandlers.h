// The bodies of the host's own commands, registered by
// korRegisterHostCommands (cmdregister.cpp). Each reads its answers from
// the command line and follows the host's prompts.
#pragma once

namespace korcmd {

// Editing (cmdmodify.cpp).
void moveCommand();
void copyCommand();
void rotateCommand();
void scaleCommand();
void mirrorCommand();
void arrayCommand();
void eraseCommand();
void explodeCommand();
void gripStretchCommand();

// Clipboard (cmdclip.cpp).
void copyClipCommand();
void cutClipCommand();
void pasteClipCommand();

// Drawing and looking (cmddraw.cpp).
void lineCommand();
void plineCommand();
void zoomCommand();
void listCommand();

// Files and modules (cmdfile.cpp).
void openCommand();
void saveCommand();
void saveAsCommand();
void exportCommand();
void appLoadCommand();
void arxCommand();

}  // namespace korcmd
