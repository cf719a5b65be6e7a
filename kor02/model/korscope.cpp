// The cable scope guard and the two module-wide statics it sets.
#include "kor02/model/korscope.h"

#include "kor02/shell/korstatics.h"

int theCandidateFlag = 0;
AcDbObjectIdArray theCandidateCables KOR_STATIC_RANK(KOR_RANK_CANDIDATE_CABLES);

CCableScopeGuard::CCableScopeGuard(const AcDbObjectIdArray& cables) {
    m_nSavedFlag = theCandidateFlag;
    theCandidateFlag = 1;
    m_savedCables = theCandidateCables;
    theCandidateCables = cables;
}

CCableScopeGuard::~CCableScopeGuard() {
    theCandidateFlag = m_nSavedFlag;
    theCandidateCables = m_savedCables;
}
