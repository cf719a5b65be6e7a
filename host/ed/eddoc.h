// The document manager: the one open document (the working database), its
// locks and the resource-handle stack that modules push around dialogs.
#pragma once

#include "host/db/dbmain.h"

#include <string>
#include <vector>

class AcDbDatabase;

namespace AcAp {
enum DocLockMode { kNone = 0x00, kAutoWrite = 0x01, kNotLocked = 0x02, kWrite = 0x04, kRead = 0x20, kXWrite = 0x40 };
}

class AcApDocument {
public:
    // The drawing of the document: the working database.
    AcDbDatabase* database() const;
    const wchar_t* fileName() const { return m_fileName.c_str(); }
    const wchar_t* docTitle() const;
    // The mode of the innermost lock, kNotLocked without one.
    AcAp::DocLockMode myLockMode() const;

private:
    friend class AcApDocManager;
    std::wstring m_fileName;
    std::wstring m_title;
};

class AcApDocManager {
public:
    AcApDocument* curDocument() { return &m_doc; }
    AcApDocument* mdiActiveDocument() { return &m_doc; }
    int documentCount() const { return 1; }

    // One lock per owner: the running command (or the command prompt when
    // none runs) may hold one lock; a second lock from the same owner gives
    // eLockViolation, unlocking what the owner did not lock eNotApplicable.
    Acad::ErrorStatus lockDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kWrite,
                                   const wchar_t* globalCmdName = nullptr, const wchar_t* localCmdName = nullptr,
                                   bool prompt = true);
    Acad::ErrorStatus unlockDocument(AcApDocument* doc);
    int lockCount() const { return static_cast<int>(m_locks.size()); }
    AcAp::DocLockMode currentLockMode() const { return m_locks.empty() ? AcAp::kNotLocked : m_locks.back().mode; }

    // The resource handle dialogs are built from: a stack, the default
    // (null) at its bottom. Popping an empty stack is reported on the
    // command line and changes nothing.
    void pushResourceHandle(void* resourceHandle);
    void popResourceHandle();
    int resourceDepth() const { return static_cast<int>(m_resources.size()); }
    void* currentResourceHandle() const { return m_resources.empty() ? nullptr : m_resources.back(); }
    const std::vector<void*>& resourceStack() const { return m_resources; }
    // Told of every change of the current resource handle (the MFC layer
    // makes it MFC's resource handle).
    typedef void (*ResourceHook)(void* handle);
    void setResourceHook(ResourceHook hook) { m_hook = hook; }

    // The host program names the document after the drawing file.
    void setDocumentFile(const std::wstring& fileName);
    // An unnamed document with no locks and an empty resource stack, as a new
    // session starts (korEdResetSession).
    void reset();

private:
    struct Lock {
        int owner;  // command depth of the locker
        AcAp::DocLockMode mode;
    };
    AcApDocument m_doc;
    std::vector<Lock> m_locks;
    std::vector<void*> m_resources;
    ResourceHook m_hook = nullptr;
};

AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()
