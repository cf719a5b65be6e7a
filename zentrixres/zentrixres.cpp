// The resource library's table: its bitmaps are found by name, for the
// lifetime of the library in the process, as a loader maps a resource-only
// library's resources with the library.
#include "host/win/windows.h"

extern const KorImageResource kZentrixBitmaps[];
extern const int kZentrixBitmapCount;

namespace {

const KorModuleResources kResources = {nullptr, 0, kZentrixBitmaps, kZentrixBitmapCount, nullptr, 0};

struct ResourceMapping {
    HINSTANCE instance = korInstanceOf(&kResources);
    ResourceMapping() { korRegisterModuleResources(instance, &kResources); }
    ~ResourceMapping() { korUnregisterModuleResources(instance); }
};
const ResourceMapping kMapping;

}  // namespace
