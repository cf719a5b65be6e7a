// korcad: opens a drawing (or a new one), loads the plug-in modules, runs a
// script or the interactive command line, then saves and exports as asked
// and unloads the modules.
//
// Exit status: 0 when the script ran to its end; 1 when a line of it could
// not be used (the message names the line); 2 when the program could not
// start (options, a missing drawing, script or module); 3 when saving or
// exporting failed.
#include "app/korcadopts.h"

#include "host/db/database.h"
#include "host/dxf/dxffile.h"
#include "host/ed/aced.h"
#include "host/render/render.h"
#include "host/win/windows.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Modal dialogs read their "@" lines from the command line's input.
class CommandLineDialogInput : public KorDialogInput {
public:
    bool nextLine(std::wstring& line) override { return korEdNextDialogLine(line); }
    void refuse(const std::wstring& line, const std::wstring& why) override { korEdRefuseLine(line, why); }
    bool interactive() const override { return korEdInputIsInteractive(); }
};

void printToCommandLine(const std::wstring& text) { korEdPrint(text); }

fs::path programFolder(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return exe.parent_path();
}

void complain(const std::string& text) { std::cerr << "korcad: " << text << "\n"; }
void complain(const std::wstring& text) { complain(korEdToUtf8(text)); }

// The plug-in module installed next to the program, when there is one.
std::vector<std::string> defaultModules(const fs::path& folder) {
    std::error_code ec;
    for (const char* name : {"Kor02.so", "libKor02.so"})
        if (fs::is_regular_file(folder / name, ec)) return {(folder / name).string()};
    return {};
}

void zoomToDrawing(AcDbDatabase* db) {
    if (const auto window = korDrawingExtents(db)) {
        korEdZoomWindow(AcGePoint3d(window->corner1.x, window->corner1.y, 0.0),
                        AcGePoint3d(window->corner2.x, window->corner2.y, 0.0));
    }
}

}  // namespace

int main(int argc, char** argv) {
    KorcadOptions opt;
    std::string error;
    if (!korcadParseOptions(argc, argv, opt, error)) {
        complain(error);
        std::cerr << korcadUsage();
        return 2;
    }
    if (opt.help) {
        std::cout << korcadUsage();
        return 0;
    }

    const fs::path here = programFolder(argv[0]);
    const std::string systemDir = korcadFolder(opt.systemDir, "KOR_SYSTEM_DIR", "system");
    const std::string libraryDir = korcadFolder(opt.libraryDir, "KOR_LIBRARY_DIR", "library");
    if (systemDir.empty() || libraryDir.empty()) {
        complain("no system or library folder: give --system-dir and --library-dir (HOME is not set)");
        return 2;
    }
    if (!korcadPrepareFolder(systemDir, (here / "system").string(), error) ||
        !korcadPrepareFolder(libraryDir, (here / "library").string(), error)) {
        complain(error);
        return 2;
    }
    korEdSetHostFolders(systemDir, libraryDir);
    korEdSetSupportPath({systemDir, libraryDir, (here / "support").string()});

    std::unique_ptr<AcDbDatabase> db;
    if (opt.drawing.empty()) {
        db = std::make_unique<AcDbDatabase>(true);
    } else {
        db = std::make_unique<AcDbDatabase>(false);
        KorDxfReport report;
        const Acad::ErrorStatus es = korReadDxf(db.get(), opt.drawing, &report);
        if (es != Acad::eOk) {
            complain("cannot open the drawing " + opt.drawing + ": " + korEdToUtf8(acadErrorStatusText(es)));
            if (!report.empty()) std::cerr << report.toString() << "\n";
            return 2;
        }
        if (!report.empty()) std::cerr << opt.drawing << ":\n" << report.toString() << "\n";
        korEdSetDrawingFolder(fs::absolute(opt.drawing).parent_path().string());
        acDocManagerPtr()->setDocumentFile(korEdFromUtf8(opt.drawing));
    }
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    zoomToDrawing(db.get());

    CommandLineDialogInput dialogInput;
    korSetDialogInput(&dialogInput);
    korSetDialogOutput(printToCommandLine);

    std::unique_ptr<KorScriptFileInput> script;
    if (!opt.script.empty()) {
        script = std::make_unique<KorScriptFileInput>(opt.script);
        std::wstring why;
        if (!script->open(&why)) {
            complain(why);
            return 2;
        }
    }

    const std::vector<std::string> modules = opt.modules.empty() ? defaultModules(here) : opt.modules;
    for (const std::string& m : modules) {
        std::wstring why;
        if (!korLoadModule(m, &why)) {
            complain(why);
            korUnloadAllModules();
            return 2;
        }
    }

    KorRunStatus status;
    if (script) {
        status = korEdRun(*script);
    } else {
        KorTerminalInput terminal(isatty(STDIN_FILENO) != 0);
        status = korEdRun(terminal);
    }
    korEdPrint(L"\n");

    int exitCode = 0;
    if (!status.ok) {
        complain(status.message);
        exitCode = 1;
    }
    if (!opt.save.empty()) {
        KorDxfReport report;
        if (korWriteDxf(db.get(), opt.save, &report) != Acad::eOk) {
            complain("cannot save the drawing to " + opt.save + (report.empty() ? "" : ": " + report.toString()));
            if (exitCode == 0) exitCode = 3;
        }
    }
    if (!opt.exportFile.empty()) {
        const Acad::ErrorStatus es = korExportDrawing(db.get(), opt.exportFile, KorRenderOptions{});
        if (es != Acad::eOk) {
            complain("cannot export the drawing to " + opt.exportFile + ": " + korEdToUtf8(acadErrorStatusText(es)));
            if (exitCode == 0) exitCode = 3;
        }
    }
    korUnloadAllModules();
    korSetDialogInput(nullptr);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    db.reset();
    return exitCode;
}
