// The cable kind of a new cable: its kind, length, status, label and the
// look of the kind, set once the cable has been drawn.
#pragma once

#include "host/db/dbmain.h"

// Gives the new cable polyline its kind (CableKind), a length typed by the
// user or measured (askLength nonzero), the status "new", its label and the
// style of the kind. A cancelled length question deletes the cable again.
void SetCableKind(const ads_name cable, int kind, int askLength);
