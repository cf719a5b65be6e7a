// The document manager: locks per command and the resource-handle stack.
#include "host/ed/eddoc.h"
#include "host/ed/edcmd.h"
#include "host/ed/edprint.h"

#include "host/db/database.h"

// Holds the state of the single document: its name, the locks on it and the stack of resource
// handles. Locks are keyed by korEdCommandDepth(), so a command and one nested inside it can each
// hold a lock. Pushes, pops and a reset pass the handle now current to the hook when one is set.
AcDbDatabase* AcApDocument::database() const { return acdbHostApplicationServices()->workingDatabase(); }

const wchar_t* AcApDocument::docTitle() const { return m_title.empty() ? L"Drawing1" : m_title.c_str(); }

AcAp::DocLockMode AcApDocument::myLockMode() const {
    return acDocManagerPtr()->currentLockMode();
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode, const wchar_t*,
                                               const wchar_t*, bool) {
    if (doc != &m_doc) return Acad::eInvalidInput;
    const int owner = korEdCommandDepth();
    for (const Lock& l : m_locks)
        if (l.owner == owner) return Acad::eLockViolation;
    m_locks.push_back({owner, mode});
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
    if (doc != &m_doc) return Acad::eInvalidInput;
    const int owner = korEdCommandDepth();
    // Searches by owner, not from the top, so a lock can be erased from the middle and the order
    // of the others stays.
    for (auto it = m_locks.begin(); it != m_locks.end(); ++it) {
        if (it->owner == owner) {
            m_locks.erase(it);
            return Acad::eOk;
        }
    }
    return Acad::eNotApplicable;
}

void AcApDocManager::pushResourceHandle(void* resourceHandle) {
    m_resources.push_back(resourceHandle);
    if (m_hook) m_hook(resourceHandle);
}

void AcApDocManager::popResourceHandle() {
    if (m_resources.empty()) {
        acutPrintf(L"\n** popResourceHandle: the resource-handle stack is empty.");
        return;
    }
    m_resources.pop_back();
    // Runs after the pop, so the hook gets the uncovered handle, or null once the stack is empty.
    if (m_hook) m_hook(currentResourceHandle());
}

void AcApDocManager::setDocumentFile(const std::wstring& fileName) {
    m_doc.m_fileName = fileName;
    const size_t slash = fileName.find_last_of(L"/\\");
    // A name without a separator is the title as a whole; "dwg/a.dwg" gives "a.dwg".
    m_doc.m_title = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
}

void AcApDocManager::reset() {
    m_locks.clear();
    m_resources.clear();
    m_doc.m_fileName.clear();
    m_doc.m_title.clear();
    // The hook itself stays installed across a reset.
    if (m_hook) m_hook(nullptr);
}

AcApDocManager* acDocManagerPtr() {
    static AcApDocManager manager;
    return &manager;
}
