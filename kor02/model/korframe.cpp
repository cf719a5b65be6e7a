// The drawing-frame records: the frame scale list that a drawing keeps in
// its named-object dictionary, the frame entity with its one value, and the
// break line, whose record is empty.
#include "kor02/model/korclasses.h"

namespace {

// Items per stored frame: its id and its scale.
constexpr int kItemsPerFrame = 2;

}  // namespace

KorTkDicRecord::KorTkDicRecord() {
    m_strDicName = L"KorDic";
    // Without a stored list both lists simply stay empty.
    FromDictionaryRecord(L"TkRecord");
}

int KorTkDicRecord::WriteFields(VQWriteFiler* filer) {
    KorWriteRecordVersion(filer);
    const int count = m_aFrameIds.length();
    filer->WriteItem(count);
    for (int i = 0; i < count; ++i) {
        filer->WriteItem(m_aFrameIds[i]);
        // A frame whose scale is missing from a misaligned list is written
        // at the scale 1.0 rather than read past the list's end.
        filer->WriteItem(i < m_aFrameScales.length() ? m_aFrameScales[i] : 1.0);
    }
    return RTNORM;
}

int KorTkDicRecord::ReadFields(VQReadFiler* filer) {
    if (!KorReadRecordVersion(filer)) return RTNORM;
    int count = 0;
    if (filer->ReadItem(count) != Acad::eOk) return RTNORM;
    // A count that the record cannot hold is damage: nothing is appended.
    if (count < 0 || !filer->CountFits(count, kItemsPerFrame)) return RTNORM;
    for (int i = 0; i < count; ++i) {
        AcDbObjectId frame;
        double scale = 0.0;
        // A frame is appended with its scale or not at all, so that the two
        // lists stay index-aligned when a damaged record ends early.
        if (filer->ReadItem(frame) != Acad::eOk || filer->ReadItem(scale) != Acad::eOk) break;
        m_aFrameIds.append(frame);
        m_aFrameScales.append(scale);
    }
    return RTNORM;
}

int KorTkEntity::WriteFields(VQWriteFiler* filer) {
    KorWriteRecordVersion(filer);
    filer->WriteItem(m_dValue);
    return RTNORM;
}

int KorTkEntity::ReadFields(VQReadFiler* filer) {
    if (KorReadRecordVersion(filer)) filer->ReadItem(m_dValue);
    return RTNORM;
}
