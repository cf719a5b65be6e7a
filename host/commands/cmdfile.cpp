// OPEN, SAVE, SAVEAS and EXPORT (drawing files through host/dxf, pictures
// through host/render), and APPLOAD / ARX (modules by path through the
// editor's module loader). A file name is used only as a path: it is never
// handed to a shell.
#include "host/commands/cmdcommon.h"
#include "host/commands/cmdhandlers.h"
#include "host/commands/hostcmds.h"

#include "host/db/database.h"
#include "host/dxf/dxffile.h"
#include "host/ed/edcmd.h"
#include "host/ed/eddoc.h"
#include "host/ed/edmodule.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"
#include "host/render/render.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

// The drawing OPEN made, owned here until the next OPEN replaces it.
std::unique_ptr<AcDbDatabase>& openedDrawing() {
    // Empty until the first successful OPEN. Returned by reference so that korOpenDrawing can move
    // a new drawing in, which destroys the one held before.
    static std::unique_ptr<AcDbDatabase> db;
    return db;
}

std::filesystem::path toPath(const std::wstring& name) { return std::filesystem::path(korEdToUtf8(name)); }

// This host keeps drawings as DXF: a ".dwg" name means the DXF of that name.
std::filesystem::path drawingPath(const std::wstring& name) {
    // "Plan.DWG" becomes "Plan.dxf", as the extension is compared in lower case. Any other name,
    // including one without an extension, is kept as typed.
    std::filesystem::path p = toPath(name);
    std::wstring ext = p.extension().wstring();
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    if (ext == L".dwg") p.replace_extension(".dxf");
    return p;
}

// Called only after a read or write has succeeded, so a failed OPEN or SAVE leaves the document's
// name and the drawing folder as they were.
void nameDocument(const std::filesystem::path& p) {
    acDocManagerPtr()->setDocumentFile(korEdFromUtf8(p.string()));
    const std::filesystem::path folder = p.parent_path();
    // A bare name such as "a.dxf" has no parent path; "." then stands for the folder.
    korEdSetDrawingFolder(folder.empty() ? std::string(".") : folder.string());
}

// Ends the command as failed with the message the editor prints.
[[noreturn]] void fail(const std::wstring& message) { throw std::runtime_error(korEdToUtf8(message)); }

// A file name typed at a prompt (the whole line; surrounding quotes
// dropped). Empty on Enter; false on Escape.
bool askFileName(const wchar_t* prompt, std::wstring& name) {
    // The 1 lets the answer contain spaces, which would otherwise end it.
    wchar_t buf[4096] = {};
    if (korcmd::answerOf(acedGetString(1, prompt, buf, 4096)) != korcmd::Answer::kValue) return false;
    name = buf;
    while (!name.empty() && iswspace(name.back())) name.pop_back();
    while (!name.empty() && iswspace(name.front())) name.erase(0, 1);
    // The size test keeps a lone quote from counting as a pair. Trimming came first, so spaces
    // inside the quotes stay part of the name.
    if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') name = name.substr(1, name.size() - 2);
    return true;
}

void saveTo(const std::wstring& name) {
    std::wstring error;
    if (!korSaveDrawing(name, &error)) fail(error);
    // The name printed is the one nameDocument has just set, so saving to "a.dwg" reports the
    // ".dxf" file really written.
    acutPrintf(L"\nSaved \"%ls\".", acDocManagerPtr()->curDocument()->fileName());
}

}  // namespace

// Reads into a fresh database and installs it only when the read succeeds; on failure the current
// drawing, its name and the selections are untouched. The error text is optional and may be null.
bool korOpenDrawing(const std::wstring& path, std::wstring* error) {
    const std::filesystem::path p = drawingPath(path);
    // The false leaves out the default drawing contents; the file read next fills the database.
    auto db = std::make_unique<AcDbDatabase>(false);
    KorDxfReport report;
    const Acad::ErrorStatus es = korReadDxf(db.get(), p, &report);
    if (es != Acad::eOk) {
        if (error) {
            *error = L"Cannot open drawing \"" + korEdFromUtf8(p.string()) + L"\": " + acadErrorStatusText(es);
            if (!report.empty()) *error += L"\n" + korEdFromUtf8(report.toString());
        }
        return false;
    }
    // A read can succeed and still report problems; they are printed and the drawing is opened all
    // the same.
    if (!report.empty())
        acutPrintf(L"\n%d problem(s) in \"%hs\":\n%hs", static_cast<int>(report.problemCount()), p.string().c_str(),
                   report.toString().c_str());
    // The order matters from here: the host must point at the new database, and the selections
    // must let go of the old drawing's ids, before the assignment to openedDrawing() destroys the
    // old one.
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    korEdSetPreviousSelection({});
    korEdSetPickFirst({});
    // The drawing this replaces, when OPEN made it, goes now.
    openedDrawing() = std::move(db);
    nameDocument(p);
    return true;
}

// Writes the working database. On success the document takes the path as its name, so after SAVEAS
// a later SAVE goes to the new file.
bool korSaveDrawing(const std::wstring& path, std::wstring* error) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    const std::filesystem::path p = drawingPath(path);
    if (!db) {
        if (error) *error = L"There is no drawing to save.";
        return false;
    }
    KorDxfReport report;
    const Acad::ErrorStatus es = korWriteDxf(db, p, &report);
    if (es != Acad::eOk) {
        if (error) {
            *error = L"Cannot save drawing \"" + korEdFromUtf8(p.string()) + L"\": " + acadErrorStatusText(es);
            if (!report.empty()) *error += L"\n" + korEdFromUtf8(report.toString());
        }
        return false;
    }
    nameDocument(p);
    return true;
}

namespace korcmd {

void openCommand() {
    std::wstring name;
    // Escape ends the command silently, while Enter gets the message below.
    if (!askFileName(L"\nEnter name of drawing to open: ", name)) return;
    if (name.empty()) {
        korEdPrint(L"\nNo drawing named.");
        return;
    }
    std::wstring error;
    if (!korOpenDrawing(name, &error)) fail(error);
    acutPrintf(L"\nOpened \"%ls\".", acDocManagerPtr()->curDocument()->fileName());
}

void saveAsCommand() {
    const std::wstring current = acDocManagerPtr()->curDocument()->fileName();
    std::wstring name;
    const std::wstring prompt = L"\nSave drawing as <" + current + L">: ";
    if (!askFileName(prompt.c_str(), name)) return;
    // Enter accepts the name offered in the prompt; a drawing that has no name yet leaves it
    // empty, and nothing is written.
    if (name.empty()) name = current;
    if (name.empty()) {
        korEdPrint(L"\nNo file name given; the drawing was not saved.");
        cancelCommand();
        return;
    }
    saveTo(name);
}

void saveCommand() {
    const std::wstring current = acDocManagerPtr()->curDocument()->fileName();
    // A drawing without a name has to ask for one; a named one is written without any prompt.
    if (current.empty()) {
        saveAsCommand();
        return;
    }
    saveTo(current);
}

void exportCommand() {
    AcDbDatabase* db = workingDatabase();
    std::wstring name;
    if (!askFileName(L"\nEnter picture file name (.png, .svg or .pdf): ", name)) return;
    if (name.empty()) {
        korEdPrint(L"\nNo file name given; nothing was exported.");
        cancelCommand();
        return;
    }
    // The export draws the editor's temporary vectors over the drawing itself.
    const Acad::ErrorStatus es = korExportDrawing(db, toPath(name), KorRenderOptions{});
    // This status gets its own text because the ending of the name chooses the picture format. The
    // name goes through toPath, not drawingPath, so no ending is replaced.
    if (es == Acad::eInvalidInput) fail(L"Cannot export \"" + name + L"\": the name must end in .png, .svg or .pdf.");
    if (es != Acad::eOk) fail(L"Cannot export \"" + name + L"\": " + acadErrorStatusText(es));
    acutPrintf(L"\nExported \"%ls\".", name.c_str());
}

namespace {

void loadModule(const wchar_t* prompt) {
    std::wstring name;
    // Escape and Enter both end the command without a message.
    if (!askFileName(prompt, name) || name.empty()) return;
    std::wstring error;
    if (!korLoadModule(korEdToUtf8(name), &error)) fail(L"Cannot load \"" + name + L"\": " + error);
    acutPrintf(L"\n\"%ls\" loaded.", name.c_str());
}

void unloadModule() {
    std::wstring name;
    if (!askFileName(L"\nEnter the module to unload: ", name) || name.empty()) return;
    std::wstring error;
    if (!korUnloadModule(korEdToUtf8(name), &error)) fail(L"Cannot unload \"" + name + L"\": " + error);
    acutPrintf(L"\n\"%ls\" unloaded.", name.c_str());
}

}  // namespace

void appLoadCommand() { loadModule(L"\nEnter the module to load: "); }

void arxCommand() {
    wchar_t word[133] = {};
    acedInitGet(0, L"? Load Unload");
    const Answer a = answerOf(acedGetKword(L"\nEnter an option [?/Load/Unload]: ", word));
    if (a != Answer::kValue) return;
    const std::wstring option = word;
    // acedGetKword gives back the keyword as spelled in the list, even when only "l" was typed, so
    // exact comparison is enough.
    if (option == L"?") {
        const auto modules = korLoadedModules();
        if (modules.empty()) korEdPrint(L"\nNo modules are loaded.");
        for (const std::string& m : modules) acutPrintf(L"\n%hs", m.c_str());
    } else if (option == L"Load") {
        loadModule(L"\nEnter the module to load: ");
    } else {
        // Only the three listed keywords can arrive here, so what is left is Unload.
        unloadModule();
    }
}

}  // namespace korcmd
