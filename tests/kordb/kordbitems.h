// Writing a table of typed filer items as they are, each as its own item
// type, so that a test can store any item sequence in a record.
#pragma once

#include "kordb/vqfiler.h"

namespace kordbtest {

inline void writeItems(VQWriteFiler* filer, const VQItems& items) {
    for (const VQItem& item : items) {
        switch (item.type) {
        case VQItemType::kInt: filer->WriteItem(static_cast<int>(item.integer)); break;
        case VQItemType::kLong: filer->WriteItem(static_cast<long>(item.integer)); break;
        case VQItemType::kDouble: filer->WriteItem(item.real); break;
        case VQItemType::kObjectId: filer->WriteItem(item.id); break;
        case VQItemType::kPoint: filer->WriteItem(item.point, item.pointFlag); break;
        case VQItemType::kString: filer->WriteItem(item.text); break;
        }
    }
}

}  // namespace kordbtest
