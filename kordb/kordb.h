// KorDB: everything a module needs of the entity framework.
#pragma once

#include "kordb/vqentity.h"
#include "kordb/vqfiler.h"
#include "kordb/vqobject.h"
#include "kordb/vqpreview.h"
