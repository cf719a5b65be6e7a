// The cable builder's defaults.
#include "kor02/placement/feederbuilder.h"

// Names no end devices and reserves room for eight points, adding none.
CFeederBuilder::CFeederBuilder() : m_arrPoints(8) {
    m_entStartNote[0] = m_entStartNote[1] = 0;
    m_entEndNote[0] = m_entEndNote[1] = 0;
}

CFeederBuilder::~CFeederBuilder() = default;
