// The command reactors the module registers around every host command.
// The module keeps no edit state across host commands yet, so each reactor
// hears the command and leaves everything as it is.
#include "kor02/shell/kormodule.h"

void OnCommandWillStart(const wchar_t*) {}
void OnCommandEnded(const wchar_t*) {}
void OnCommandCancelled(const wchar_t*) {}
void OnCommandFailed(const wchar_t*) {}
