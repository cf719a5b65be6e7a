// The cable data object CKorLine on a cable polyline: its fields and
// record, its binding to a drawn polyline, the link check of its ends, the
// label (text, placement, the MText grouped with the cable) and the styling
// of the polyline by cable kind.
#pragma once

#include "host/db/dbmain.h"
#include "host/mfc/afx.h"
#include "kordb/kordb.h"

class CFeederBuilder;

class CKorLine : public VQDataEntity {
public:
    CKorLine();
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~CKorLine() override;
    // The kind name ("1/2线" ... "未知线").
    CString GetShowName() override;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classCKorLine;

    // Binds this object to a drawn polyline: both ends free, end points and
    // length from the polyline, label settings from the builder. 1 on a
    // polyline, 0 (nothing changed) otherwise.
    int InitFromPolyline(const ads_name polyline, const CFeederBuilder* builder);
    // Re-reads both end points from the bound polyline; 1 when it is one.
    int RefreshEndPoints();
    // Drops each end link that the device side does not confirm or whose
    // device is in the exclusion list. Changes only this object.
    void ValidateLinks(const AcDbObjectIdArray& exclusions);
    // The polyline changed: moved ends leave their devices and take the
    // free port near their new place; length and label are refreshed.
    int ObjectModified() override;
    // The polyline was erased: the devices at its linked ends forget it.
    void ObjectErased(const AcDbDatabase* db, const AcDbObject* obj, int erased) override;

    // Brings the lengths up to date: a proportional cable measures its
    // polyline (end points too) plus the offsets from its linked devices'
    // insertion points, scaled, as both shown and fixed length; any other
    // shows its fixed length.
    void RefreshLengths();
    // The label's MText contents; trims the fixed text and, when the label
    // states a length and has no fixed text, refreshes the lengths.
    CString BuildLabelText();
    // Where the label goes and its angle (radians); 1 when a placement
    // rule applies and the polyline can be read.
    int ComputeLabelPlacement(AcGePoint3d& anchor, double& angle);
    // Builds, places and updates the label, or creates it and groups it
    // with the cable. The caller stores the record.
    void UpdateLabel();
    // Layer, linetype, colour and width of the cable kind on the polyline,
    // and the layer on the label.
    void ApplyCableStyle();
    // Moves this object (read from a cable that was cut) onto one of its
    // pieces: ends and length from the piece, a new label, and the end
    // links kept by the mode (0 the start, 1 the end, 2 both, any other
    // none), the kept links' device ports pointed at the piece. Writes the
    // record into the piece. 1 when the piece is a polyline, else 0 with
    // nothing changed.
    int RebindToPolyline(AcDbObjectId piece, int mode);

    AcGePoint3d m_ptStart;
    AcGePoint3d m_ptEnd;
    AcDbObjectId m_idStartNote;
    AcDbObjectId m_idEndNote;
    AcDbObjectId m_idLabel;
    int m_nStartPort = -1;
    int m_nEndPort = -1;
    double m_dShowLength = -1.0;
    double m_dLength = 0.0;
    int m_nLabelMode = 0;
    int m_bProportional = 1;
    double m_dScale = 1.1;
    double m_dFixLength = 5.0;
    int m_nDecimals = 0;
    CString m_strLabelText;
    CString m_strTextStyle;
    double m_dTextSize = 350.0;
    double m_dLabelDist = 0.0;
    int m_nLabelPos = 0;
    // Nonzero: the label stands above the cable; 0: below.
    int m_nLabelSide = 1;
    double m_dReserveLen = 0.0;
    int m_bShowLabel = 1;
    int m_bShowLoss = 1;
    AcDbIntArray m_arrLossNets;
    long m_nCableKind = 0;
    long m_nStatus = 0;
    int m_nExtra = 0;
    double m_dExtra = 0.0;
    int m_nFloor = 1;
};

// The angle (radians, [0, 2 pi)) of a text along the segment, reading from
// left to right or from bottom to top.
double GetSegmentTextAngle(const AcGePoint3d& a, const AcGePoint3d& b);

// The first MText of the group that holds the cable; 1 and its id in label,
// else 0 (label cleared when no group holds the cable, else kept).
int FindCableLabel(const AcDbObjectId& cable, AcDbObjectId& label);

// The layer of a cable kind ("12线" ...); null outside 0 to 5.
const wchar_t* GetCableKindLayer(long cableKind);

// Makes sure the working drawing has the linetype: present already, or made
// from the system's own definition of that name. False when it has neither.
bool EnsureCableLinetype(const wchar_t* name);
