// The maker's tool library in one include.
#pragma once

#include "kor01/arxtools.h"
#include "kor01/cbregister.h"
#include "kor01/gridctrl.h"
#include "kor01/pnxpath.h"
#include "kor01/tabsheet.h"
#include "kor01/utitools.h"
