// Fuzz target for the DXF reader: any bytes must load (or be refused) without
// a crash, a hang or a leak; whatever loaded must save, and the saved file
// must read back and save again to the same bytes.
#include "host/db/database.h"
#include "host/dxf/dxffile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Reads text and saves it again; aborts unless the save succeeds, or the
// reading when it must.
std::string resave(std::string_view text, bool mustRead) {
    AcDbDatabase db(false);
    KorDxfReport report;
    const Acad::ErrorStatus read = korReadDxfFromMemory(&db, text, &report);
    if (mustRead && read != Acad::eOk) std::abort();
    std::string saved;
    if (korWriteDxfToString(&db, saved, &report) != Acad::eOk) std::abort();
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string first = resave(std::string_view(reinterpret_cast<const char*>(data), size), false);
    // Whatever the input held, the first save is the drawing from then on.
    if (resave(first, true) != first) std::abort();
    return 0;
}
