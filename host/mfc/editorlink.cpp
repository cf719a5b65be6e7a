// Joins the MFC layer to the host's editor: modal dialogs and message boxes
// read their "@" lines from the command line's input and print on the
// command line, and the resource handle follows the document manager's
// resource stack.
#include "host/mfc/afxwin.h"

#include "host/ed/eddoc.h"
#include "host/ed/edinput.h"
#include "host/ed/edprint.h"

namespace {

class EditorDialogInput : public KorDialogInput {
public:
    bool nextLine(std::wstring& line) override { return korEdNextDialogLine(line); }
    void refuse(const std::wstring& line, const std::wstring& why) override { korEdRefuseLine(line, why); }
    bool interactive() const override { return korEdInputIsInteractive(); }
};

void printOnCommandLine(const std::wstring& text) { korEdPrint(text); }

// A pushed handle is where resources are looked up first; an empty stack
// leaves the lookup to the chain.
void followResourceStack(void* handle) { AfxSetResourceHandle(static_cast<HINSTANCE>(handle)); }

}  // namespace

void korUseEditorDialogInput() {
    static EditorDialogInput input;
    korSetDialogInput(&input);
    korSetDialogOutput(printOnCommandLine);
    acDocManager->setResourceHook(followResourceStack);
}
