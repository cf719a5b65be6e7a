// The cable link record: a dictionary record whose fields follow the link
// and label data of a cable. The system only reads and writes such records
// unchanged; the framework makes the objects from stored records.
#include "kor02/model/korclasses.h"

namespace {

// A start or end point follows the entity it was taken from.
constexpr int kFollowingPoint = 1;

}  // namespace

KorLinkLineDicRecord::KorLinkLineDicRecord() { m_strDicName = L"KorLinkLineDicRecord"; }

int KorLinkLineDicRecord::WriteFields(VQWriteFiler* filer) {
    KorWriteRecordVersion(filer);
    filer->WriteItem(m_ptStart, kFollowingPoint);
    filer->WriteItem(m_ptEnd, kFollowingPoint);
    filer->WriteItem(m_idStartNote);
    filer->WriteItem(m_idEndNote);
    filer->WriteItem(m_nStartPort);
    filer->WriteItem(m_nEndPort);
    filer->WriteItem(m_idLabel);
    filer->WriteItem(m_dShowLength);
    filer->WriteItem(m_bProportional);
    filer->WriteItem(m_dScale);
    filer->WriteItem(m_dFixLength);
    filer->WriteItem(m_nDecimals);
    filer->WriteItem(m_nLabelPos);
    filer->WriteItem(m_dLabelDist);
    filer->WriteItem(m_nLabelMode);
    filer->WriteItem(m_dLength);
    filer->WriteItem(m_strTextStyle);
    filer->WriteItem(m_dTextSize);
    filer->WriteItem(m_strLabelText);
    return RTNORM;
}

int KorLinkLineDicRecord::ReadFields(VQReadFiler* filer) {
    if (!KorReadRecordVersion(filer)) return RTNORM;
    filer->ReadItem(m_ptStart);
    filer->ReadItem(m_ptEnd);
    filer->ReadItem(m_idStartNote);
    filer->ReadItem(m_idEndNote);
    filer->ReadItem(m_nStartPort);
    filer->ReadItem(m_nEndPort);
    filer->ReadItem(m_idLabel);
    filer->ReadItem(m_dShowLength);
    filer->ReadItem(m_bProportional);
    filer->ReadItem(m_dScale);
    filer->ReadItem(m_dFixLength);
    filer->ReadItem(m_nDecimals);
    filer->ReadItem(m_nLabelPos);
    filer->ReadItem(m_dLabelDist);
    filer->ReadItem(m_nLabelMode);
    filer->ReadItem(m_dLength);
    filer->ReadItem(m_strTextStyle);
    filer->ReadItem(m_dTextSize);
    filer->ReadItem(m_strLabelText);
    return RTNORM;
}
