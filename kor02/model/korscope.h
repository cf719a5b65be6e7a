// The cable scope guard: while one lives, every device insertion takes its
// candidate cables from the guard's list instead of searching the drawing.
#pragma once

#include "host/db/dbmain.h"

// Nonzero while a guard is active.
extern int theCandidateFlag;
// The candidate cables of device insertions while the flag is set.
extern AcDbObjectIdArray theCandidateCables;

class CCableScopeGuard {
public:
    // Makes a copy of the list the current candidate set.
    explicit CCableScopeGuard(const AcDbObjectIdArray& cables);
    // Brings back the candidate set that was current before.
    virtual ~CCableScopeGuard();
    CCableScopeGuard(const CCableScopeGuard&) = delete;
    CCableScopeGuard& operator=(const CCableScopeGuard&) = delete;

private:
    int m_nSavedFlag = 0;
    AcDbObjectIdArray m_savedCables;
};
