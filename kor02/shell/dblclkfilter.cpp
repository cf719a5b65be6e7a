// The drawing view's window-message filter. The module does not act on
// double-clicks yet, so the filter hands every message on to the host.
#include "kor02/shell/kormodule.h"

int DwgViewDblClkFilter(MSG*) { return 0; }
