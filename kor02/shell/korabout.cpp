// The commands that tell the user about the system: aboutkor shows the
// about box, korhelp opens the help file in the HTML Help viewer.
#include "kor02/shell/korabout.h"

#include "kor02/shell/korcommands.h"

#include "kor01/pnxpath.h"

#include "host/ed/edwin.h"

CString KorHelpFilePath() { return Pnx_GetPnxPath() + KOR_HELP_FILE_NAME; }

// The template and its picture are found through MFC's resource chain,
// which holds the module from the moment it was loaded.
void aboutkor() {
    CDlgAbout dialog;
    dialog.DoModal();
}

void korhelp() {
    CMDIFrameWnd* frame = acedGetAcadFrame();
    HtmlHelpW(frame ? frame->GetSafeHwnd() : nullptr, KorHelpFilePath(), HH_DISPLAY_TOPIC, 0);
}
