// The commands whose work is not part of the module yet. Each says so on
// the command line in the same words and does nothing else; a command
// leaves this list when its real handler is written.
#include "kor02/shell/korcommands.h"

#define KOR_PENDING_COMMAND(name) \
    void name() { KorCommandNotAvailable(L"" #name); }





