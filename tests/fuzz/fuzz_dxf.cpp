// Fuzz target for the DXF reader: any bytes must load (or be refused) without
// a crash, a hang or a leak; whatever loaded must save, load again cleanly
// and save again to the same bytes.
#include "host/db/database.h"
#include "host/dxf/dxffile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AcDbDatabase db(false);
    KorDxfReport report;
    korReadDxfFromMemory(&db, std::string_view(reinterpret_cast<const char*>(data), size), &report);
    std::string saved;
    if (korWriteDxfToString(&db, saved, &report) != Acad::eOk) std::abort();
    // A file we wrote must read back cleanly and save to the same bytes.
    AcDbDatabase again(false);
    if (korReadDxfFromMemory(&again, saved, &report) != Acad::eOk) std::abort();
    std::string savedAgain;
    if (korWriteDxfToString(&again, savedAgain, &report) != Acad::eOk || savedAgain != saved) std::abort();
    return 0;
}
