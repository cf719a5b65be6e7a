// The host's own windows: the main frame and the drawing view (window
// class "CDwgView") that the host program makes at start and hands to the
// editor, so that modules find them with acedGetAcadFrame and
// acedGetAcadDwgView and the script's double-click reaches the view.
#pragma once

#include "host/mfc/afxwin.h"

// The drawing view: its run-time class is named "CDwgView", which is how
// modules tell a drawing view from the host's other windows.
class CDwgView : public CView {
    DECLARE_DYNAMIC(CDwgView)
};

// Makes the frame (titled after the document) with the view filling its
// client area at the editor's view size, and hands both to the editor.
// Calling it again keeps the windows made first.
void korCreateHostWindows();
// Takes them from the editor and destroys them (at exit, after the modules
// have unloaded).
void korDestroyHostWindows();
