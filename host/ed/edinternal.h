// Shared state of the editor's own source files: the input frames, the
// pending acedInitGet, the running commands, the view. Not for use outside
// host/ed.
#pragma once

#include "host/ed/edget.h"
#include "host/ed/edinput.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kored {

// One input the command line reads from; acedCommand pushes one of its own,
// so that the command it runs cannot read past its arguments.
struct Frame {
    KorInputSource* source = nullptr;
    bool ended = false;
    KorAnswer last;  // the answer read last, for refusals
};

// A command being run: its reactors, its cancel, its balance at start.
struct CommandRun {
    std::wstring globalName;
    bool cancelled = false;
    int openObjects = 0;
    int resourceDepth = 0;
    int lockCount = 0;
};

// The view of the drawing window: a plain linear map between pixels (x to
// the right, y down from the top) and world XY.
struct View {
    double left = 0.0;     // world x at pixel column 0
    double top = 1000.0;   // world y at pixel row 0
    double unitsPerPixel = 1.0;
    int widthPx = 1600;
    int heightPx = 1000;
};

struct Keyword {
    std::wstring word;    // as listed
    std::wstring upper;   // upper case, for matching
    size_t minLength;     // the shortest prefix accepted (its abbreviation)
    std::wstring inner;   // the capitals of an inner abbreviation ("X" of "eXit")
};

struct InitGet {
    int flags = 0;
    std::vector<Keyword> keywords;
};

struct SysVar {
    int type;  // RTSHORT, RT3DPOINT, RTSTR
    short value = 0;
    AcGePoint3d point;
    std::wstring text;
};

class Editor {
public:
    static Editor& get();
    // The state of a new session (input frames and running commands aside).
    void reset();

    // Input.
    std::vector<Frame> frames;
    bool read(KorAnswer& answer);  // next answer of the top frame, comments skipped
    bool topInteractive() const;
    bool topFromCode() const;
    bool echoOn() const;  // prompts and answers are shown
    void showPrompt(std::wstring_view prompt);
    void echo(const KorAnswer& answer);
    void refuse(const KorAnswer& answer, const std::wstring& why);
    std::wstring where(const KorAnswer& answer) const;
    KorRunStatus status;  // of the outermost run

    // acedInitGet.
    InitGet pending;
    InitGet takeInitGet();
    std::wstring lastInput;

    // Commands.
    std::vector<CommandRun> running;
    void noteCancel();

    // System variables, by upper-case name.
    std::map<std::wstring, SysVar> vars;
    AcGePoint3d lastPoint() const;
    void setLastPoint(const AcGePoint3d& p);
    short shortVar(const wchar_t* name) const;

    View view;
    std::vector<KorGrVector> grVectors;
    std::vector<std::string> supportPath;
    std::string drawingFolder;

private:
    Editor();
};

// The outcome of interpreting one answer at a prompt.
struct Verdict {
    enum Kind { kAccept, kRefuse } kind;
    int rc = RTNORM;
    std::wstring why;
    static Verdict accept(int rc) { return {kAccept, rc, {}}; }
    static Verdict refuse(std::wstring why) { return {kRefuse, RTNORM, std::move(why)}; }
};

// Shows the prompt and reads answers until one is accepted: Escape (or the
// end of the input) gives RTCAN, a line 'NAME runs a transparent command and
// asks again, mouse moves ("drag x,y") are ignored.
int ask(std::wstring_view prompt, const std::function<Verdict(const KorAnswer&)>& interpret);

// Parsing of typed answers.
std::wstring trim(std::wstring_view text);
std::wstring upper(std::wstring_view text);
bool isCancelText(std::wstring_view text);
bool parseNumber(std::wstring_view text, double& value);
bool parseInteger(std::wstring_view text, long long& value);
// x,y or x,y,z, or with a leading @ relative to LASTPOINT. hasZ tells
// whether a Z was typed.
bool parsePoint(std::wstring_view text, AcGePoint3d& point, bool* hasZ = nullptr);
// The point an answer gives (typed or from code).
std::optional<AcGePoint3d> answerPoint(const KorAnswer& answer, bool* hasZ = nullptr);
std::optional<double> answerNumber(const KorAnswer& answer);
// Asks for a point with the prompt, Enter and keywords refused (the second
// point of a distance, the corners of a window).
int askPoint(const wchar_t* prompt, AcGePoint3d& point);
// The keywords of a list ("Width LType eXit 12"); false for a list the host
// refuses (a repeated keyword, a control character).
bool parseKeywords(const wchar_t* list, std::vector<Keyword>& out);
// The keyword the text selects, or null.
const Keyword* matchKeyword(const std::vector<Keyword>& keywords, std::wstring_view text);
// "x, y or keyword" style hint for refusals.
std::wstring keywordHint(const std::vector<Keyword>& keywords);
std::wstring formatPoint(const AcGePoint3d& p);

// The open objects, resource depth and locks now, under a name; the check
// against them that reports every difference with that name (edcmd.cpp).
CommandRun balanceSnapshot(const std::wstring& name);
void checkBalance(const CommandRun& before);

// Runs a command started with 'NAME at a prompt (edcmd.cpp).
void runTransparent(const std::wstring& name, const KorAnswer& answer);

// The entity under a point (nearest within the pick box), or null; with
// accept, the nearest of those it accepts, so an entity lying on top (a
// label over its cable) does not hide one a filtered pick asks for.
AcDbObjectId pickAt(const AcGePoint3d& point, const std::function<bool(AcDbObjectId)>& accept = {});
// How far a picked point lies from the entity, in the XY plane.
double pickDistance(const AcDbEntity* ent, const AcGePoint3d& point);
// The pick-first (and grip) set of the command prompt (edss.cpp).
void clearPickFirst();
// A point at the command prompt adds the entity under it to the pick-first
// set; false when nothing is there.
bool pickFirstAddAt(const AcGePoint3d& point);
// Forgets every selection set and the pick-first, grip and previous sets.
void resetSelections();
// DBLCLK x,y at the command prompt (edwin.cpp).
void doubleClick(const AcGePoint3d& point);

}  // namespace kored
