// The host's command machinery: the system registry with the command stack
// ("ACAD_REGISTERED_COMMANDS") and the dynamic linker ("DynamicLinker"),
// the host's own built-in commands, editor reactors around every command,
// acedCommand / acedCmd, and the checks the host makes after each command.
#pragma once

#include "host/db/dbmain.h"
#include "host/db/resbuf.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Messages the host sends to a module's acrxEntryPoint, and its answers.
namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

// The host API version this host implements; a module's acrxGetApiVersion
// must answer it.
constexpr int KOR_ACRX_API_VERSION = 17;

typedef void (*AcRxFunctionPtr)();

// Base of the objects the system registry holds.
class AcRxObject {
public:
    virtual ~AcRxObject() = default;
};

// A dictionary of objects by name (case-sensitive, as the host's registry).
class AcRxDictionary : public AcRxObject {
public:
    AcRxObject* at(const wchar_t* key) const;
    // Stores the object under the key and returns the one it replaced; the
    // dictionary does not own them.
    AcRxObject* atPut(const wchar_t* key, AcRxObject* obj);
    AcRxObject* remove(const wchar_t* key);

private:
    std::map<std::wstring, AcRxObject*> m_items;
};
AcRxDictionary* acrxSysRegistry();

#define ACRX_COMMAND_DOCK L"ACAD_REGISTERED_COMMANDS"
#define ACRX_DYNAMIC_LINKER L"DynamicLinker"

// Command flags.
constexpr int ACRX_CMD_MODAL = 0x0000;
constexpr int ACRX_CMD_TRANSPARENT = 0x0001;  // may start at a prompt of another command ('NAME)
constexpr int ACRX_CMD_USEPICKSET = 0x0002;   // keeps the pick-first set for the command
constexpr int ACRX_CMD_REDRAW = 0x0004;       // keeps the pick-first set after the command

class AcEdUIContext;

// One registered command.
class AcEdCommand : public AcRxObject {
public:
    const wchar_t* globalName() const { return m_global.c_str(); }
    const wchar_t* localName() const { return m_local.c_str(); }
    const wchar_t* groupName() const { return m_group.c_str(); }
    int commandFlags() const { return m_flags; }
    AcRxFunctionPtr functionAddr() const { return m_function; }
    void* resourceHandle() const { return m_resource; }

private:
    friend class AcEdCommandStack;
    std::wstring m_group, m_global, m_local;
    int m_flags = 0;
    AcRxFunctionPtr m_function = nullptr;
    void* m_resource = nullptr;
};

// The commands modules register, by group. Lookups by global or local name
// ignore case; the group registered last is searched first.
class AcEdCommandStack : public AcRxObject {
public:
    static AcEdCommandStack* cast(const AcRxObject* obj) {
        return dynamic_cast<AcEdCommandStack*>(const_cast<AcRxObject*>(obj));
    }
    // eDuplicateKey when the group has the global name already, eInvalidInput
    // for an empty group or name or a null function.
    Acad::ErrorStatus addCommand(const wchar_t* groupName, const wchar_t* globalName,
                                 const wchar_t* localName, int commandFlags, AcRxFunctionPtr function,
                                 AcEdUIContext* uiContext = nullptr, int fcode = -1,
                                 void* resourceHandle = nullptr, AcEdCommand** cmdPtrRet = nullptr);
    // eKeyNotFound when the group or command is not known.
    Acad::ErrorStatus removeCmd(const wchar_t* groupName, const wchar_t* globalName);
    Acad::ErrorStatus removeGroup(const wchar_t* groupName);
    // By global name (globalFlag) or local name; null when not found.
    AcEdCommand* lookupGlobalCmd(const wchar_t* name);
    AcEdCommand* lookupLocalCmd(const wchar_t* name);
    AcEdCommand* lookupCmd(const wchar_t* name, bool globalFlag, bool allGroups = true);
    // The names of a group's commands in registration order (empty when unknown).
    std::vector<std::wstring> groupCommands(const wchar_t* groupName) const;

private:
    struct Group {
        std::wstring name;
        std::vector<std::unique_ptr<AcEdCommand>> commands;
    };
    std::vector<Group> m_groups;  // in registration order
};
#define acedRegCmds AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK))

// The module loader as modules see it.
class AcRxDynamicLinker : public AcRxObject {
public:
    static AcRxDynamicLinker* cast(const AcRxObject* obj) {
        return dynamic_cast<AcRxDynamicLinker*>(const_cast<AcRxObject*>(obj));
    }
    // A module is locked (cannot be unloaded) until it unlocks itself.
    bool unlockApplication(void* appId);
    bool lockApplication(void* appId);
    bool isApplicationLocked(void* appId) const;
    bool registerAppMDIAware(void* appId);
    bool isAppMDIAware(void* appId) const;
    // Forgets a module's flags (at unload).
    void forgetApplication(void* appId);

private:
    struct Flags {
        bool unlocked = false;
        bool mdiAware = false;
    };
    std::map<void*, Flags> m_apps;
};
#define acrxDynamicLinker AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))

// Listens to the command line. Every command, the host's own and those of
// modules, transparent ones and those run by acedCommand, starts with
// commandWillStart and finishes with exactly one of the other three.
class AcEditorReactor {
public:
    virtual ~AcEditorReactor() = default;
    virtual void commandWillStart(const wchar_t* globalName) {}
    virtual void commandEnded(const wchar_t* globalName) {}
    virtual void commandCancelled(const wchar_t* globalName) {}
    virtual void commandFailed(const wchar_t* globalName) {}
};

class AcEditor {
public:
    void addReactor(AcEditorReactor* reactor);
    void removeReactor(AcEditorReactor* reactor);
    const std::vector<AcEditorReactor*>& reactors() const { return m_reactors; }

private:
    std::vector<AcEditorReactor*> m_reactors;
};
AcEditor* korEditor();
#define acedEditor korEditor()

// Runs host commands with their answers from code: acedCommand takes
// (type, value) pairs ended by 0 (or RTNONE): RTSTR wide text ("" is
// Enter), RTPOINT (2D) and RT3DPOINT as const double*, RTREAL/RTANG double,
// RTSHORT int, RTLONG int32, RTENAME and RTPICKS a name. The first answer
// names the command; answers left over start further commands. RTNORM when
// every command ended, RTCAN when one was cancelled (also when the answers
// ran out at a prompt), RTERROR for an unknown command or a failure.
int acedCommand(int rtype, ...);
int acedCmd(const resbuf* args);

// The host's own built-in commands (MOVE, COPY ...), found after the
// commands of modules. eDuplicateKey when the global name is taken.
typedef std::function<void()> KorCommandHandler;
Acad::ErrorStatus korEdAddHostCommand(const wchar_t* globalName, const wchar_t* localName, int flags,
                                      KorCommandHandler handler);
Acad::ErrorStatus korEdRemoveHostCommand(const wchar_t* globalName);

enum class KorCommandOutcome { kEnded, kCancelled, kFailed, kUnknown };
// Runs a command by name (global or local, any case, an optional leading
// '_' or '-') with the current input.
KorCommandOutcome korEdRunCommand(const std::wstring& name);
// The global name of the innermost running command (empty between commands).
std::wstring korEdCurrentCommand();
int korEdCommandDepth();
// A host command that ends because the user cancelled it says so, so that
// the reactors hear commandCancelled.
void korEdCancelCurrentCommand();

// The checks after every command: objects left open, an unbalanced
// resource-handle stack or document lock count. Each problem is printed on
// the command line with the command's name and kept here for tests.
const std::vector<std::wstring>& korEdBalanceProblems();
void korEdClearBalanceProblems();
