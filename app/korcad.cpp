// korcad: opens a drawing (or a new one), loads the plug-in modules, runs a
// script or the interactive command line, then saves and exports as asked
// and unloads the modules.
//
// Exit status: 0 when the script ran to its end; 1 when a line of it could
// not be used (the message names the line, and nothing is saved or
// exported); 2 when the program could not start (options, a missing
// drawing, script or module); 3 when saving or exporting failed.
#include "app/korcadopts.h"

#include "host/commands/hostcmds.h"
#include "host/db/database.h"
#include "host/ed/aced.h"
#include "host/mfc/afxwin.h"
#include "host/mfc/hostwindows.h"
#include "host/render/render.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

fs::path programFolder(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return exe.parent_path();
}

void complain(const std::string& text) { std::cerr << "korcad: " << text << "\n"; }
void complain(const std::wstring& text) { complain(korEdToUtf8(text)); }

// The plug-in module installed next to the program, when there is one.
std::optional<fs::path> defaultModule(const fs::path& folder) {
    std::error_code ec;
    for (const char* name : {"libKor02.so", "Kor02.so"})
        if (fs::is_regular_file(folder / name, ec)) return folder / name;
    return std::nullopt;
}

// A large drawing is hundreds of megabytes of small allocations; touched
// 4 KB page by 4 KB page they cost a fault each, a good part of the time
// of a load and save. Where the system gives huge pages only on request,
// the program starts again once with the C library told to ask for them
// for its heap (a setting read only at start); if that cannot be done it
// runs as it is.
void startWithHugePages(char** argv) {
    constexpr const char* kTunable = "glibc.malloc.hugetlb=1";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) return;
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(mode, modes) || modes.find("[madvise]") == std::string::npos) return;
    std::string value = tunables && *tunables ? std::string(tunables) + ":" + kTunable : kTunable;
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
}

// Reading a drawing grows arrays of hundreds of kilobytes to megabytes
// again and again; by default each is a fresh mapping of zeroed pages,
// returned when it is outgrown. Kept in the heap, the memory freed serves
// the next, and a free heap top is kept for the allocations that follow.
void tuneAllocator() {
    constexpr int kMapAbove = 32 << 20;  // the most the C library takes
    constexpr int kTrimAbove = 64 << 20;
    ::mallopt(M_MMAP_THRESHOLD, kMapAbove);
    ::mallopt(M_TRIM_THRESHOLD, kTrimAbove);
}

bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The default module (unless switched off or named again by --module),
// then the --module paths in order.
std::vector<std::string> modulesToLoad(const KorcadOptions& opt, const fs::path& here) {
    std::vector<std::string> paths;
    if (opt.defaultModules) {
        const std::optional<fs::path> kor02 = defaultModule(here);
        if (!kor02) {
            complain("the plug-in module Kor02 is not installed next to the program; going on without it");
        } else if (std::none_of(opt.modules.begin(), opt.modules.end(),
                                [&](const std::string& m) { return samePath(m, *kor02); })) {
            paths.push_back(kor02->string());
        }
    }
    paths.insert(paths.end(), opt.modules.begin(), opt.modules.end());
    return paths;
}

// Takes down what the session set up, in reverse order.
struct SessionEnd {
    SessionEnd() = default;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
    ~SessionEnd() {
        korUnloadAllModules();
        korDestroyHostWindows();
        korSetDialogInput(nullptr);
        korUnregisterHostCommands();
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
};

void zoomToDrawing(AcDbDatabase* db) {
    if (const auto window = korDrawingExtents(db)) {
        korEdZoomWindow(AcGePoint3d(window->corner1.x, window->corner1.y, 0.0),
                        AcGePoint3d(window->corner2.x, window->corner2.y, 0.0));
    }
}

// The view is fitted to the drawing when the first answer arrives, before
// anything can use it: measuring every entity of a large drawing is a good
// part of opening it, and a run that only loads and saves never needs it.
class FitViewFirst : public KorInputSource {
public:
    explicit FitViewFirst(KorInputSource& input) : m_input(input) {}
    bool next(KorAnswer& answer) override {
        if (!m_input.next(answer)) return false;
        if (!m_fitted) {
            m_fitted = true;
            zoomToDrawing(acdbHostApplicationServices()->workingDatabase());
        }
        return true;
    }
    std::wstring name() const override { return m_input.name(); }
    bool interactive() const override { return m_input.interactive(); }
    bool fromCode() const override { return m_input.fromCode(); }

private:
    KorInputSource& m_input;
    bool m_fitted = false;
};

// Leaks are looked for when the process ends: under the sanitizers that do
// that, the drawing is freed as any other memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KOR_FREE_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer) || __has_feature(thread_sanitizer)
#define KOR_FREE_AT_EXIT 1
#endif
#endif

// The program's whole run; main() ends the process after it.
int run(int argc, char** argv) {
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

    // A new drawing is ours; one read from a file belongs to the host's
    // drawing files, like every drawing OPEN reads later.
    std::unique_ptr<AcDbDatabase> newDrawing;
    if (opt.drawing.empty()) {
        newDrawing = std::make_unique<AcDbDatabase>(true);
        acdbHostApplicationServices()->setWorkingDatabase(newDrawing.get());
    } else {
        if (const std::string problem = korcadDrawingProblem(opt.drawing); !problem.empty()) {
            complain(problem);
            return 2;
        }
        std::wstring why;
        if (!korOpenDrawing(korEdFromUtf8(opt.drawing), &why)) {
            complain(why);
            return 2;
        }
    }
    korRegisterHostCommands();
    // From here on every way out unloads the modules (the last loaded
    // first, which saves their settings) before the windows and the
    // drawing go.
    const SessionEnd sessionEnd;

    // Modal dialogs read their "@" lines from the command line's input.
    korUseEditorDialogInput();
    korCreateHostWindows();

    std::unique_ptr<KorScriptFileInput> script;
    if (!opt.script.empty()) {
        script = std::make_unique<KorScriptFileInput>(opt.script);
        std::wstring why;
        if (!script->open(&why)) {
            complain(why);
            return 2;
        }
    }

    for (const std::string& m : modulesToLoad(opt, here)) {
        std::wstring why;
        if (!korLoadModule(m, &why)) {
            complain(why);
            return 2;
        }
    }

    KorRunStatus status;
    const bool interactive = !script && isatty(STDIN_FILENO) != 0;
    if (script) {
        FitViewFirst input(*script);
        status = korEdRun(input);
    } else {
        KorTerminalInput terminal(interactive);
        FitViewFirst input(terminal);
        status = korEdRun(input);
    }
    korEdPrint(L"\n");

    // At the terminal a refused answer was asked again on the spot; only a
    // script (or piped input) that could not be followed fails the run, and
    // then the half-edited drawing is neither saved nor exported, so the
    // file named by --save keeps what it held.
    if (!status.ok && !interactive) {
        complain(status.message);
        const std::string input = script ? "the script" : "the standard input";
        if (!opt.save.empty()) complain("nothing was saved to " + opt.save + ": " + input + " failed");
        if (!opt.exportFile.empty()) complain("nothing was exported to " + opt.exportFile + ": " + input + " failed");
        return 1;
    }
    // The drawing saved and exported is the working one: OPEN in the script
    // may have replaced the drawing the program started with.
    int exitCode = 0;
    if (!opt.save.empty()) {
        std::wstring why;
        if (!korSaveDrawing(korEdFromUtf8(opt.save), &why)) {
            complain(why);
            exitCode = 3;
        }
    }
    if (!opt.exportFile.empty()) {
        const Acad::ErrorStatus es =
            korExportDrawing(acdbHostApplicationServices()->workingDatabase(), opt.exportFile, KorRenderOptions{});
        if (es != Acad::eOk) {
            complain("cannot export the drawing to " + opt.exportFile + ": " + korEdToUtf8(acadErrorStatusText(es)));
            exitCode = 3;
        }
    }
    return exitCode;
}

}  // namespace

// Once the run is over (the modules unloaded, their settings and the
// drawing saved), the process ends without taking the drawing apart object
// by object: the system frees its memory at once, where freeing a large
// drawing's objects one by one takes a tenth of the time of loading it.
int main(int argc, char** argv) {
    startWithHugePages(argv);
    tuneAllocator();
    const int code = run(argc, argv);
#ifdef KOR_FREE_AT_EXIT
    return code;
#else
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
#endif
}
