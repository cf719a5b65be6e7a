// The parameters of one cable being made: its points and end devices when
// the caller supplies them, the drawing mode of the interactive commands,
// and the label defaults that a new cable data object takes over.
#pragma once

#include "host/db/dbmain.h"
#include "host/mfc/afx.h"

class CFeederBuilder {
public:
    CFeederBuilder();
    ~CFeederBuilder();

    // Vertices supplied by the caller (the interactive modes leave it empty).
    AcGePoint3dArray m_arrPoints;
    // Devices at the first and the last vertex; {0, 0} for none.
    ads_name m_entStartNote;
    ads_name m_entEndNote;
    // 0 point by point, 1 L, 2 Z, 3 Z1.
    int m_nDrawMode = 0;

    // Label defaults, each copied into the cable field of the same name.
    int m_nLabelMode = 1;
    int m_bProportional = 0;
    double m_dScale = 1.1;
    int m_nLabelPos = 0;
    double m_dLabelDist = 0.0;
    double m_dFixLength = 1000.0;
    int m_nDecimals = 0;
    CString m_strTextStyle;
    double m_dTextSize = 350.0;
    CString m_strLabelText;
    int m_nLabelSide = 1;
};
