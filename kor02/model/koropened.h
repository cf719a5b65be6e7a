// The owning handle of a data object opened through GUEntity: the object is
// closed with CloseDefEntity when the handle goes, on every way out.
#pragma once

#include "kordb/vqentity.h"

#include <memory>

struct KorDefEntityCloser {
    void operator()(VQDefEntity* object) const { object->CloseDefEntity(); }
};

template <typename T = VQDefEntity>
using KorOpened = std::unique_ptr<T, KorDefEntityCloser>;
