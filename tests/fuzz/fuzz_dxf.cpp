// Fuzz target for the DXF reader: any bytes must load (or be refused) without
// a crash, a hang or a leak; whatever loaded must save and read back as a
// usable drawing, and a drawing read from a file we wrote must save to the
// same bytes every time.
#include "host/db/database.h"
#include "host/dxf/dxffile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Reads text and saves it again; aborts unless both succeed.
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
    // The first save may still tidy what a damaged file held (duplicate
    // groups, stray values); from then on the file is stable.
    const std::string second = resave(first, true);
    if (resave(second, true) != second) std::abort();
    return 0;
}
