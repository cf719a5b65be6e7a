// Where the command line takes its answers from: a script file, the
// terminal, a list of lines (tests) or the typed arguments of acedCommand.
// Each answer carries where it came from, so that an answer the host cannot
// use is reported with its script line.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One answer to the command line.
struct KorAnswer {
    enum Kind { kText, kPoint, kReal, kInt, kEntity, kSelection };
    Kind kind = kText;
    std::wstring text;     // kText: the line as typed, without its line end
    AcGePoint3d point;     // kPoint
    double real = 0.0;     // kReal
    int integer = 0;       // kInt
    ads_name name = {0, 0};  // kEntity, kSelection
    int line = 0;          // 1-based line of a script or list, 0 for code
    bool badEncoding = false;  // the line was not valid UTF-8
};

// A source of answers, read in order.
class KorInputSource {
public:
    virtual ~KorInputSource() = default;
    // The next answer; false at the end of the input.
    virtual bool next(KorAnswer& answer) = 0;
    // Names the source in messages ("plan.scr").
    virtual std::wstring name() const = 0;
    // An interactive source shows prompts as questions and needs no echo.
    virtual bool interactive() const { return false; }
    // Answers from code (acedCommand) are echoed only when CMDECHO is on.
    virtual bool fromCode() const { return false; }
};

// The lines of a script file (UTF-8, with or without BOM, LF or CRLF).
class KorScriptFileInput : public KorInputSource {
public:
    // open() reports a file that cannot be read.
    explicit KorScriptFileInput(std::string path);
    ~KorScriptFileInput() override;
    bool open(std::wstring* error);
    bool next(KorAnswer& answer) override;
    std::wstring name() const override;

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
    int m_line = 0;
};

// A fixed list of lines, numbered from 1.
class KorLinesInput : public KorInputSource {
public:
    explicit KorLinesInput(std::vector<std::wstring> lines, std::wstring name = L"input");
    bool next(KorAnswer& answer) override;
    std::wstring name() const override { return m_name; }

private:
    std::vector<std::wstring> m_lines;
    std::wstring m_name;
    size_t m_pos = 0;
};

// Lines from standard input: typed on a terminal (interactive: prompts are
// questions, nothing is echoed) or piped in like a script.
class KorTerminalInput : public KorInputSource {
public:
    explicit KorTerminalInput(bool interactive = true) : m_interactive(interactive) {}
    bool next(KorAnswer& answer) override;
    std::wstring name() const override { return m_interactive ? L"terminal" : L"standard input"; }
    bool interactive() const override { return m_interactive; }

private:
    bool m_interactive;
    int m_line = 0;
};

// Typed answers given by code (acedCommand, acedCmd).
class KorCodeInput : public KorInputSource {
public:
    explicit KorCodeInput(std::vector<KorAnswer> answers) : m_answers(std::move(answers)) {}
    bool next(KorAnswer& answer) override;
    std::wstring name() const override { return L"acedCommand"; }
    bool fromCode() const override { return true; }
    size_t remaining() const { return m_answers.size() - m_pos; }

private:
    std::vector<KorAnswer> m_answers;
    size_t m_pos = 0;
};

// Makes the source the input of the command line for the scope's life:
// prompts read from it, and only from it, until the scope ends.
class KorInputScope {
public:
    explicit KorInputScope(KorInputSource& source);
    ~KorInputScope();
    KorInputScope(const KorInputScope&) = delete;
    KorInputScope& operator=(const KorInputScope&) = delete;
};

// What became of a run of the command line over one input.
struct KorRunStatus {
    bool ok = true;           // every line could be used
    bool stopped = false;     // the run ended early (an unknown command)
    int line = 0;             // the first line that could not be used
    std::wstring message;     // what was wrong with it, with the source and line
};

// Runs the command line over the input until it ends: each line at the
// command prompt names a command, which reads its answers from the same
// input. An unknown command stops the run. The input stays the caller's.
KorRunStatus korEdRun(KorInputSource& input);
// The same over a list of lines (tests).
KorRunStatus korEdRunLines(const std::vector<std::wstring>& lines);

// Puts the editor back as a new session finds it: system variables at their
// defaults, no selection sets, no pick-first, grip or previous set, no
// pending acedInitGet, no temporary vectors, the default view, no balance
// problems kept, an unnamed document without locks or pushed resource
// handles. Only between commands (a fresh test drawing).
void korEdResetSession();

// For the dialog driver while a modal dialog runs: the next line of the
// current input (comments skipped, not parsed); false at its end. A refused
// line is reported like any answer the host cannot use.
bool korEdNextDialogLine(std::wstring& line);
void korEdRefuseLine(const std::wstring& line, const std::wstring& why);
bool korEdInputIsInteractive();
// True while the command line reads answers given by code (acedCommand,
// acedCmd) and every one of them has been used. A command whose next prompt
// would end it on Enter (COPY after a copy, LINE, PLINE) then ends as Enter
// would, rather than being cancelled for the missing answer.
bool korEdCodeAnswersUsedUp();
