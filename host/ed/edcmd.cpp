// The system registry, the command stack, the host's built-in commands,
// running a command with its reactors and balance checks, the command loop
// over an input, and acedCommand.
#include "host/ed/edcmd.h"
#include "host/ed/eddoc.h"
#include "host/ed/edinternal.h"
#include "host/ed/edprint.h"

#include "host/db/database.h"

#include <algorithm>
#include <cstdarg>
#include <exception>
#include <numbers>

using kored::Editor;

// ---------------------------------------------------------------- registry

AcRxObject* AcRxDictionary::at(const wchar_t* key) const {
    if (!key) return nullptr;
    // Looking up with find keeps a failed search from adding an entry, which operator[] would do.
    // A null result means a missing key as well as a key stored with a null object.
    const auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second;
}

AcRxObject* AcRxDictionary::atPut(const wchar_t* key, AcRxObject* obj) {
    if (!key) return nullptr;
    // operator[] creates a null slot for a new key, so the caller gets null back the first time
    // and the replaced object after that. The dictionary holds plain pointers and deletes nothing,
    // so the object handed back is still the caller's concern.
    AcRxObject*& slot = m_items[key];
    AcRxObject* old = slot;
    slot = obj;
    return old;
}

// Takes the entry out and hands its object back undeleted; null when the key is not there.
AcRxObject* AcRxDictionary::remove(const wchar_t* key) {
    if (!key) return nullptr;
    const auto it = m_items.find(key);
    if (it == m_items.end()) return nullptr;
    AcRxObject* old = it->second;
    m_items.erase(it);
    return old;
}

AcRxDictionary* acrxSysRegistry() {
    // The command stack and the linker are constructed before the registry that points to them,
    // and statics are destroyed in reverse order, so both outlive it. Keep them declared first.
    static AcEdCommandStack commands;
    static AcRxDynamicLinker linker;
    static AcRxDictionary registry = [] {
        AcRxDictionary d;
        d.atPut(ACRX_COMMAND_DOCK, &commands);
        d.atPut(ACRX_DYNAMIC_LINKER, &linker);
        return d;
    }();
    return &registry;
}

// ---------------------------------------------------------------- command stack

namespace {

// Folds both names to upper case, so group and command names match regardless of case: "Line"
// equals "LINE".
bool sameName(const std::wstring& a, const wchar_t* b) { return kored::upper(a) == kored::upper(b); }

}  // namespace

// Finds or creates the group, then appends the command to it. Global names are unique within a
// group only: the same name may stand in two groups, and lookupCmd then decides which one wins.
// Local names are not checked for duplicates.
Acad::ErrorStatus AcEdCommandStack::addCommand(const wchar_t* groupName, const wchar_t* globalName,
                                               const wchar_t* localName, int commandFlags,
                                               AcRxFunctionPtr function, AcEdUIContext*, int, void* resourceHandle,
                                               AcEdCommand** cmdPtrRet) {
    // Cleared before any check, so the caller finds null here after every error return.
    if (cmdPtrRet) *cmdPtrRet = nullptr;
    if (!groupName || !*groupName || !globalName || !*globalName || !function) return Acad::eInvalidInput;
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) { return sameName(g.name, groupName); });
    // A new group goes to the end of the list, which lookupCmd searches first. An existing group
    // keeps its place and the spelling of its first registration.
    if (group == m_groups.end()) {
        m_groups.push_back(Group{groupName, {}});
        group = m_groups.end() - 1;
    }
    for (const auto& c : group->commands)
        if (sameName(c->m_global, globalName)) return Acad::eDuplicateKey;
    auto cmd = std::make_unique<AcEdCommand>();
    cmd->m_group = group->name;
    cmd->m_global = globalName;
    // A command without a local name answers to its global name in both kinds of lookup.
    cmd->m_local = (localName && *localName) ? localName : globalName;
    cmd->m_flags = commandFlags;
    cmd->m_function = function;
    cmd->m_resource = resourceHandle;
    // The address has to be taken before the move below empties cmd. The command itself stays
    // where it is on the heap, so the pointer holds until the command or its group is removed.
    if (cmdPtrRet) *cmdPtrRet = cmd.get();
    group->commands.push_back(std::move(cmd));
    return Acad::eOk;
}

// Destroys the command, so pointers to it from addCommand or lookupCmd dangle afterwards. An
// emptied group stays in the list and keeps its place in the search order.
Acad::ErrorStatus AcEdCommandStack::removeCmd(const wchar_t* groupName, const wchar_t* globalName) {
    if (!groupName || !globalName) return Acad::eInvalidInput;
    for (Group& g : m_groups) {
        if (!sameName(g.name, groupName)) continue;
        const auto it = std::find_if(g.commands.begin(), g.commands.end(),
                                     [&](const auto& c) { return sameName(c->m_global, globalName); });
        // Stopping at the first group of that name is enough, since addCommand keeps group names
        // unique regardless of case.
        if (it == g.commands.end()) return Acad::eKeyNotFound;
        g.commands.erase(it);
        return Acad::eOk;
    }
    return Acad::eKeyNotFound;
}

// Destroys the group with all its commands. Adding a group of the same name later puts it at the
// end, where it is searched before the others.
Acad::ErrorStatus AcEdCommandStack::removeGroup(const wchar_t* groupName) {
    if (!groupName) return Acad::eInvalidInput;
    const auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) { return sameName(g.name, groupName); });
    if (it == m_groups.end()) return Acad::eKeyNotFound;
    m_groups.erase(it);
    return Acad::eOk;
}

AcEdCommand* AcEdCommandStack::lookupCmd(const wchar_t* name, bool globalFlag, bool) {
    if (!name) return nullptr;
    // Groups are searched from the newest to the oldest, so a later group's command hides one of
    // the same name in an earlier group. Within a group the first one registered wins.
    for (auto g = m_groups.rbegin(); g != m_groups.rend(); ++g)
        for (const auto& c : g->commands)
            if (sameName(globalFlag ? c->m_global : c->m_local, name)) return c.get();
    return nullptr;
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const wchar_t* name) { return lookupCmd(name, true); }
AcEdCommand* AcEdCommandStack::lookupLocalCmd(const wchar_t* name) { return lookupCmd(name, false); }

// Lists global names in the order of registration; an unknown or null group gives an empty list.
std::vector<std::wstring> AcEdCommandStack::groupCommands(const wchar_t* groupName) const {
    std::vector<std::wstring> names;
    if (!groupName) return names;
    for (const Group& g : m_groups)
        if (sameName(g.name, groupName))
            for (const auto& c : g.commands) names.push_back(c->m_global);
    return names;
}

// ---------------------------------------------------------------- dynamic linker

bool AcRxDynamicLinker::unlockApplication(void* appId) {
    // An application's first call creates its record in m_apps; the lock and MDI flags share that
    // record until forgetApplication drops it.
    if (!appId) return false;
    m_apps[appId].unlocked = true;
    return true;
}

bool AcRxDynamicLinker::lockApplication(void* appId) {
    if (!appId) return false;
    m_apps[appId].unlocked = false;
    return true;
}

bool AcRxDynamicLinker::isApplicationLocked(void* appId) const {
    const auto it = m_apps.find(appId);
    // An application without a record counts as locked, so unlocking has to be asked for
    // explicitly.
    return it == m_apps.end() || !it->second.unlocked;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId) {
    if (!appId) return false;
    m_apps[appId].mdiAware = true;
    return true;
}

bool AcRxDynamicLinker::isAppMDIAware(void* appId) const {
    const auto it = m_apps.find(appId);
    return it != m_apps.end() && it->second.mdiAware;
}

void AcRxDynamicLinker::forgetApplication(void* appId) { m_apps.erase(appId); }

// ---------------------------------------------------------------- editor reactors

void AcEditor::addReactor(AcEditorReactor* reactor) {
    // A reactor is kept once however often it is added, so one removeReactor call is enough. The
    // list does not own its reactors.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void AcEditor::removeReactor(AcEditorReactor* reactor) {
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

AcEditor* korEditor() {
    static AcEditor editor;
    return &editor;
}

// ---------------------------------------------------------------- running commands

namespace {

struct HostCommand {
    std::wstring global, local;
    int flags;
    KorCommandHandler handler;
};

// The list is created on first use, so commands can be registered from static initialisers of
// other source files whatever order those run in.
std::vector<HostCommand>& hostCommands() {
    static std::vector<HostCommand> commands;
    return commands;
}

std::vector<std::wstring>& balanceProblems() {
    static std::vector<std::wstring> problems;
    return problems;
}

struct FoundCommand {
    std::wstring global;
    int flags = 0;
    KorCommandHandler run;
};

// Looks a name up: the commands of modules first, then the host's own. The
// prefixes "_" (the global name), "." (the built-in command) and "-" (the
// command-line form) may come in any combination; they change nothing here.
bool findCommand(std::wstring name, FoundCommand& found) {
    // At most three prefix characters are dropped, so "_.-LINE" gives "LINE"; a name made of
    // prefixes alone ends up empty and is not found.
    size_t strip = 0;
    while (strip < name.size() && strip < 3 && (name[strip] == L'_' || name[strip] == L'-' || name[strip] == L'.')) ++strip;
    name.erase(0, strip);
    if (name.empty()) return false;
    if (AcEdCommandStack* stack = acedRegCmds) {
        // Global names are tried over all groups before any local name, so a global name in an old
        // group beats an equal local name in a newer one.
        AcEdCommand* cmd = stack->lookupCmd(name.c_str(), true);
        if (!cmd) cmd = stack->lookupCmd(name.c_str(), false);
        if (cmd) {
            // Name, flags and function are copied, so runFound does not depend on the stack's
            // entry, which the command may remove while it runs.
            found = FoundCommand{cmd->globalName(), cmd->commandFlags(), cmd->functionAddr()};
            return true;
        }
    }
    for (const HostCommand& c : hostCommands()) {
        if (sameName(c.global, name.c_str()) || sameName(c.local, name.c_str())) {
            found = FoundCommand{c.global, c.flags, c.handler};
            return true;
        }
    }
    return false;
}

void fire(void (AcEditorReactor::*event)(const wchar_t*), const std::wstring& name) {
    // Reactors may add or remove reactors during the event. Walking a copy keeps the loop valid,
    // and checking each against the current list skips those removed meanwhile, whose objects may
    // be gone. Those added meanwhile wait for the next event.
    const std::vector<AcEditorReactor*> snapshot = acedEditor->reactors();
    for (AcEditorReactor* r : snapshot) {
        const auto& now = acedEditor->reactors();
        if (std::find(now.begin(), now.end(), r) != now.end()) (r->*event)(name.c_str());
    }
}

int openObjects() {
    // Counts in the database that is current at the time of the call, and gives 0 when there is
    // none.
    const AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    return db ? db->openObjectCount() : 0;
}

// Shows the problem at the command line and also records it for korEdBalanceProblems, where it
// stays until korEdClearBalanceProblems.
void reportProblem(const std::wstring& text) {
    acutPrintf(L"\n** %ls", text.c_str());
    balanceProblems().push_back(text);
}

// Runs a command from start to end: snapshot, start event, body, one closing event, held erasures,
// balance check. A command started from inside another comes here again and stacks its own entry
// on ed.running.
KorCommandOutcome runFound(const FoundCommand& cmd) {
    Editor& ed = Editor::get();
    // Has to be read before the push below, after which the stack is not empty for any command.
    const bool outermost = ed.running.empty();
    if (outermost) {
        korEdClearGrVectors();
        if (!(cmd.flags & ACRX_CMD_USEPICKSET)) kored::clearPickFirst();
    }
    // The snapshot is taken before the reactors hear of the start, so what they leave open counts
    // against this command too. The entry is pushed first so that korEdCurrentCommand already
    // names it during the event.
    ed.running.push_back(kored::balanceSnapshot(cmd.global));
    // The erasures this command's body holds back (see eraseEntities) are
    // those kept after the ones of the commands it runs inside.
    const AcDbDatabase* startDb = acdbHostApplicationServices()->workingDatabase();
    // The serial is kept instead of the pointer because the database may be gone when the command
    // returns; fromSerial looks it up again below.
    const std::uint32_t startSerial = startDb ? startDb->serial() : 0;
    const size_t heldBefore = startDb ? startDb->heldErasureCount() : 0;
    fire(&AcEditorReactor::commandWillStart, cmd.global);
    bool failed = false;
    // No exception may leave this block: the closing event, the pop of ed.running and the balance
    // check below have to happen for a failed command as well.
    try {
        cmd.run();
    } catch (const Acad::ErrorStatus& es) {
        failed = true;
        acutPrintf(L"\n; error: %ls failed: %ls", cmd.global.c_str(), acadErrorStatusText(es));
    } catch (const std::exception& e) {
        failed = true;
        acutPrintf(L"\n; error: %ls failed: %hs", cmd.global.c_str(), e.what());
    } catch (...) {
        failed = true;
        acutPrintf(L"\n; error: %ls failed: unknown exception", cmd.global.c_str());
    }
    // Cancellation is noted on the command's own stack entry, so it is read while that entry is
    // still on top. A failure outranks it, in the event sent as in the outcome returned.
    const bool cancelled = ed.running.back().cancelled;
    if (failed) fire(&AcEditorReactor::commandFailed, cmd.global);
    else if (cancelled) fire(&AcEditorReactor::commandCancelled, cmd.global);
    else fire(&AcEditorReactor::commandEnded, cmd.global);
    // What the command erased is announced now that it has ended; the
    // outermost command announces whatever is left.
    if (outermost) {
        if (AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase()) db->sendHeldErasures();
    } else if (AcDbDatabase* db = AcDbDatabase::fromSerial(startSerial)) {
        db->sendHeldErasures(heldBefore);
    }
    // Copied because pop_back destroys the entry. The check comes after the closing event and the
    // erasures, so reactors can still release what they hold before it counts.
    const kored::CommandRun done = ed.running.back();
    ed.running.pop_back();
    kored::checkBalance(done);
    // The selection made before the command survives it only with ACRX_CMD_REDRAW. Nested commands
    // leave it to the outermost one.
    if (outermost && !(cmd.flags & ACRX_CMD_REDRAW)) kored::clearPickFirst();
    return failed ? KorCommandOutcome::kFailed : cancelled ? KorCommandOutcome::kCancelled : KorCommandOutcome::kEnded;
}

std::wstring shownName(const std::wstring& name) { return kored::upper(name); }

// Runs the commands that code answers name, as acedCommand does.
int runCodeAnswers(std::vector<KorAnswer> answers) {
    // The answers become an input of their own for the length of this call. Each command started
    // below reads its answers from it, and the next one left is taken as a command name: LINE, two
    // points, an empty text, then CIRCLE runs two commands.
    KorCodeInput input(std::move(answers));
    KorInputScope scope(input);
    Editor& ed = Editor::get();
    int result = RTNORM;
    KorAnswer a;
    while (ed.read(a)) {
        if (a.kind != KorAnswer::kText) {
            ed.refuse(a, L"A command name is required here.");
            return RTERROR;
        }
        const std::wstring name = kored::trim(a.text);
        // An empty text where a name is due is skipped, so a surplus Enter after a command does no
        // harm.
        if (name.empty()) continue;
        FoundCommand cmd;
        if (!findCommand(name, cmd)) {
            acutPrintf(L"\nUnknown command \"%ls\".", shownName(name).c_str());
            return RTERROR;
        }
        const KorCommandOutcome outcome = runFound(cmd);
        // A failure drops the answers that are left, while a cancelled command lets the rest run;
        // RTCAN is then returned even if later commands end normally.
        if (outcome == KorCommandOutcome::kFailed) return RTERROR;
        if (outcome == KorCommandOutcome::kCancelled) result = RTCAN;
    }
    return result;
}

}  // namespace

// Records the counts that checkBalance compares with later, with the cancelled flag off. The
// command loop uses the pair for double-clicks as well.
kored::CommandRun kored::balanceSnapshot(const std::wstring& name) {
    return kored::CommandRun{name, false, openObjects(), acDocManagerPtr()->resourceDepth(), acDocManagerPtr()->lockCount()};
}

void kored::checkBalance(const kored::CommandRun& run) {
    const int open = openObjects();
    // Only a rise is reported; closing objects that were open before the run passes silently.
    if (open > run.openObjects) {
        std::wstring list;
        if (const AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase()) {
            // The list names every object open now, the count in the message is the rise: with 1
            // open before and 3 after, it says 2 and lists 3.
            for (const AcDbObjectId& id : db->openObjectIds()) {
                const AcRxClass* cls = id.objectClass();
                list += (list.empty() ? L" (" : L", ") + std::wstring(cls ? cls->name() : L"?") + L" " +
                        korEdFromUtf8(id.handle().toHex());
            }
            if (!list.empty()) list += L")";
        }
        reportProblem(run.globalName + L": " + std::to_wstring(open - run.openObjects) +
                      L" object(s) left open" + list + L".");
    }
    const int resources = acDocManagerPtr()->resourceDepth();
    // Any difference is reported here and for the locks below, so a surplus pop shows up too, as a
    // negative number.
    if (resources != run.resourceDepth)
        reportProblem(run.globalName + L": resource-handle stack unbalanced (" + std::to_wstring(resources - run.resourceDepth) +
                      L" pushed handle(s) not popped).");
    const int locks = acDocManagerPtr()->lockCount();
    if (locks != run.lockCount)
        reportProblem(run.globalName + L": document lock count unbalanced (" + std::to_wstring(locks - run.lockCount) +
                      L" lock(s) not released).");
}

Acad::ErrorStatus korEdAddHostCommand(const wchar_t* globalName, const wchar_t* localName, int flags,
                                      KorCommandHandler handler) {
    if (!globalName || !*globalName || !handler) return Acad::eInvalidInput;
    // Checked against the host's own commands alone. A module may register the same name, and
    // findCommand then prefers the module's.
    for (const HostCommand& c : hostCommands())
        if (sameName(c.global, globalName)) return Acad::eDuplicateKey;
    hostCommands().push_back(HostCommand{globalName, (localName && *localName) ? localName : globalName, flags,
                                         std::move(handler)});
    return Acad::eOk;
}

Acad::ErrorStatus korEdRemoveHostCommand(const wchar_t* globalName) {
    auto& cmds = hostCommands();
    // A null name matches nothing and so ends in eKeyNotFound.
    const auto it = std::find_if(cmds.begin(), cmds.end(), [&](const HostCommand& c) { return globalName && sameName(c.global, globalName); });
    if (it == cmds.end()) return Acad::eKeyNotFound;
    cmds.erase(it);
    return Acad::eOk;
}

KorCommandOutcome korEdRunCommand(const std::wstring& name) {
    FoundCommand cmd;
    // An unknown name prints nothing here; the caller learns it from kUnknown and words its own
    // message.
    if (!findCommand(kored::trim(name), cmd)) return KorCommandOutcome::kUnknown;
    return runFound(cmd);
}

std::wstring korEdCurrentCommand() {
    const Editor& ed = Editor::get();
    return ed.running.empty() ? std::wstring() : ed.running.back().globalName;
}

int korEdCommandDepth() { return static_cast<int>(Editor::get().running.size()); }

void korEdCancelCurrentCommand() { Editor::get().noteCancel(); }

const std::vector<std::wstring>& korEdBalanceProblems() { return balanceProblems(); }
void korEdClearBalanceProblems() { balanceProblems().clear(); }

// Runs a command in the middle of another one. It is refused, with the answer that named it, when
// it is unknown or lacks ACRX_CMD_TRANSPARENT.
void kored::runTransparent(const std::wstring& name, const KorAnswer& answer) {
    FoundCommand cmd;
    if (!findCommand(name, cmd)) {
        Editor::get().refuse(answer, L"Unknown command \"" + shownName(name) + L"\".");
        return;
    }
    if (!(cmd.flags & ACRX_CMD_TRANSPARENT)) {
        Editor::get().refuse(answer, L"** That command may not be invoked transparently **");
        return;
    }
    runFound(cmd);
}

// ---------------------------------------------------------------- the command loop

KorRunStatus korEdRun(KorInputSource& input) {
    Editor& ed = Editor::get();
    // Only the outermost run resets the status; a run nested in it goes on with the same one.
    const bool outermost = ed.frames.empty();
    if (outermost) ed.status = KorRunStatus{};
    KorInputScope scope(input);
    KorAnswer a;
    while (true) {
        ed.showPrompt(L"\nCommand: ");
        if (!ed.read(a)) break;
        if (a.kind != KorAnswer::kText) {
            ed.refuse(a, L"A command name is required here.");
            continue;
        }
        std::wstring t = kored::trim(a.text);
        if (t.empty()) continue;
        ed.echo(a);
        // Seven characters hold the longest word tested, "DBLCLK " with its blank; DRAG compares
        // the first five. The blank is part of the match, so a command whose name merely begins
        // with these letters is still looked up as a command.
        const std::wstring head = kored::upper(t.substr(0, 7));
        // The order of these tests matters: cancel, dialog and mouse lines and points are sorted
        // out first, and whatever remains is taken as a command name.
        if (kored::isCancelText(t)) {
            kored::clearPickFirst();
            korEdPrint(L"\n*Cancel*");
        } else if (t[0] == L'@') {
            ed.refuse(a, L"No dialog is open.");
        } else if (head == L"DBLCLK ") {
            AcGePoint3d p;
            if (kored::parsePoint(t.substr(7), p)) {
                // The filters may open dialogs and lock the document: the
                // double-click is held to the same balance as a command.
                const kored::CommandRun before = kored::balanceSnapshot(L"DBLCLK");
                kored::doubleClick(p);
                kored::checkBalance(before);
            } else {
                ed.refuse(a, L"DBLCLK needs a point (DBLCLK x,y).");
            }
        } else if (head.substr(0, 5) == L"DRAG ") {
            ed.refuse(a, L"No drag is running.");
        } else if (AcGePoint3d p; kored::parsePoint(t, p)) {
            // A bare point such as 10,20 is a pick at the empty prompt and adds to the pick-first
            // selection, unless PICKFIRST is 0.
            if (ed.shortVar(L"PICKFIRST") == 0) ed.refuse(a, L"Selection at the command prompt is off (PICKFIRST 0).");
            else if (!kored::pickFirstAddAt(p)) korEdPrint(L"\nNothing selected.");
        } else {
            // The apostrophe of a transparent call has no meaning at this prompt, so 'ZOOM runs as
            // ZOOM.
            if (t[0] == L'\'') t.erase(0, 1);
            if (korEdRunCommand(t) == KorCommandOutcome::kUnknown) {
                acutPrintf(L"\nUnknown command \"%ls\".", shownName(t).c_str());
                const std::wstring why = L"Unknown command \"" + shownName(t) + L"\".";
                // The status keeps the first unknown command of the run; later ones are printed
                // but do not replace it. Commands that fail or are cancelled do not change the
                // status here.
                if (ed.status.ok) {
                    ed.status.ok = false;
                    ed.status.line = a.line;
                    ed.status.message = why + L" (" + ed.where(a) + L")";
                }
                // Someone at the keyboard can just type again. Other input stops, because the
                // lines that follow may be answers meant for the missing command and would be run
                // as commands themselves.
                if (!ed.topInteractive()) {
                    ed.status.stopped = true;
                    break;
                }
            }
        }
    }
    return ed.status;
}

KorRunStatus korEdRunLines(const std::vector<std::wstring>& lines) {
    KorLinesInput input(lines, L"script");
    return korEdRun(input);
}

// ---------------------------------------------------------------- acedCommand

int acedCommand(int rtype, ...) {
    // The arguments are pairs of a type code and its value, ended by 0 or RTNONE, as in RTSTR,
    // L"LINE", RTPOINT, p, 0. All are collected before anything runs, so a bad list has no effect
    // on the drawing.
    std::vector<KorAnswer> answers;
    va_list ap;
    va_start(ap, rtype);
    int type = rtype;
    bool bad = false;
    while (type != 0 && type != RTNONE && !bad) {
        KorAnswer a;
        switch (type) {
        case RTSTR: {
            const wchar_t* s = va_arg(ap, const wchar_t*);
            a.text = s ? s : L"";
            break;
        }
        case RTPOINT:
        case RT3DPOINT: {
            const double* p = va_arg(ap, const double*);
            if (!p) {
                bad = true;
                break;
            }
            a.kind = KorAnswer::kPoint;
            // RTPOINT reads two doubles and takes z as 0, so the caller's array may have just two
            // elements.
            a.point = AcGePoint3d(p[0], p[1], type == RT3DPOINT ? p[2] : 0.0);
            break;
        }
        case RTREAL:
        case RTORINT:
            a.kind = KorAnswer::kReal;
            a.real = va_arg(ap, double);
            break;
        case RTANG:
            a.kind = KorAnswer::kReal;
            // Angles arrive in radians and are passed on in degrees, as typed: pi/2 becomes 90.
            a.real = va_arg(ap, double) * 180.0 / std::numbers::pi;
            break;
        case RTSHORT:
        case RTLONG:
            a.kind = KorAnswer::kInt;
            // A short is promoted to int when passed through an ellipsis, so it has to be read as
            // int.
            a.integer = va_arg(ap, int);
            break;
        case RTENAME:
        case RTPICKS: {
            const std::int64_t* n = va_arg(ap, const std::int64_t*);
            if (!n) {
                bad = true;
                break;
            }
            a.kind = type == RTENAME ? KorAnswer::kEntity : KorAnswer::kSelection;
            a.name[0] = n[0];
            a.name[1] = n[1];
            break;
        }
        default:
            // The size of an unknown type's value is not known, so nothing after it can be read
            // and the whole list is given up.
            bad = true;
            break;
        }
        if (!bad) {
            answers.push_back(a);
            // The next type code is read after the value of this one; va_arg depends on that
            // strict order.
            type = va_arg(ap, int);
        }
    }
    va_end(ap);
    if (bad || answers.empty()) return RTERROR;
    return runCodeAnswers(std::move(answers));
}

// The same as acedCommand with the answers in a linked list, which is read but neither changed nor
// freed. A null list gives RTERROR.
int acedCmd(const resbuf* args) {
    std::vector<KorAnswer> answers;
    for (const resbuf* rb = args; rb; rb = rb->rbnext) {
        KorAnswer a;
        switch (rb->restype) {
        case RTSTR: a.text = rb->resval.rstring ? rb->resval.rstring : L""; break;
        case RTPOINT:
        case RT3DPOINT:
            a.kind = KorAnswer::kPoint;
            a.point = AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
            break;
        case RTREAL:
        case RTORINT: a.kind = KorAnswer::kReal; a.real = rb->resval.rreal; break;
        case RTANG: a.kind = KorAnswer::kReal; a.real = rb->resval.rreal * 180.0 / std::numbers::pi; break;
        case RTSHORT: a.kind = KorAnswer::kInt; a.integer = rb->resval.rint; break;
        case RTLONG: a.kind = KorAnswer::kInt; a.integer = rb->resval.rlong; break;
        case RTENAME:
        case RTPICKS:
            a.kind = rb->restype == RTENAME ? KorAnswer::kEntity : KorAnswer::kSelection;
            a.name[0] = rb->resval.rlname[0];
            a.name[1] = rb->resval.rlname[1];
            break;
        // This continues the loop over the list, past the push_back: RTNONE is skipped here,
        // whereas in acedCommand it ends the arguments.
        case RTNONE: continue;
        default: return RTERROR;
        }
        answers.push_back(a);
    }
    if (answers.empty()) return RTERROR;
    return runCodeAnswers(std::move(answers));
}
