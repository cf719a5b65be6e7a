// The editor of the host in one include: command line input and output,
// selection sets, jigs, commands and reactors, documents, windows, modules.
#pragma once

#include "host/ed/edcmd.h"
#include "host/ed/eddoc.h"
#include "host/ed/edget.h"
#include "host/ed/edinput.h"
#include "host/ed/edjig.h"
#include "host/ed/edmodule.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"
#include "host/ed/edwin.h"
