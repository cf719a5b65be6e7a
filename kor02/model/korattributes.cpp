// What a device shows as attributes of its block reference: the device
// code (CODE), the type text (TYPE) and per port the level texts, each level
// in its network's colour, laid side by side as one line.
#include "kor02/model/kornote.h"

#include "host/db/dbtables.h"
#include "host/ed/edprint.h"
#include "kor01/arxtools.h"
#include "kor01/pnxpath.h"
#include "kor02/settings/designoptions.h"

#include <cwchar>
#include <vector>

namespace {

// Text justification modes: horizontal 0 left, vertical 0 baseline.
constexpr int kHorizontalLeft = 0;
constexpr int kVerticalBaseline = 0;

// Indexed by the sub-kind of device kinds 0 and 7. The range test 0 to 7 in FormatDeviceTypeText
// relies on these eight entries, so the two change together.
const wchar_t* const kNetworkTypeNames[] = {L"GSM", L"CDMA", L"TD", L"WCDMA", L"2000", L"PHS", L"DCS", L"WLAN"};

// Width along the drawing's x axis, taken from the extents. A piece whose extents cannot be had
// counts as 0 wide, so its neighbour is placed at the same x.
double pieceWidth(const AcDbAttribute* piece) {
    AcDbExtents extents;
    if (piece->getGeomExtents(extents) != Acad::eOk) return 0.0;
    return extents.maxPoint().x - extents.minPoint().x;
}

// Lays the pieces out as one line by the justification of the first.
void layOutPieces(const std::vector<AcDbAttribute*>& pieces) {
    if (pieces.empty()) return;
    const AcDbAttribute* first = pieces.front();
    // Left-justified pieces grow to the right: the first stays and each next one starts where the
    // one before it ends. With widths 30, 20 and 10 and a start at x = 100, the second goes to 130
    // and the third to 150.
    if (first->horizontalMode() == kHorizontalLeft) {
        const bool baseline = first->verticalMode() == kVerticalBaseline;
        const AcGePoint3d start = baseline ? first->position() : first->alignmentPoint();
        double x = start.x;
        for (size_t i = 1; i < pieces.size(); ++i) {
            x += pieceWidth(pieces[i - 1]);
            const AcGePoint3d place(x, start.y, 0.0);
            // Left and baseline text is placed by its position; with another vertical mode the
            // alignment point governs, so the point to move is chosen per piece.
            if (pieces[i]->verticalMode() == kVerticalBaseline)
                pieces[i]->setPosition(place);
            else
                pieces[i]->setAlignmentPoint(place);
        }
        return;
    }
    // For the other horizontal modes the last piece stays and the line is built leftwards. With
    // widths 30, 20 and 10 and an end at x = 100, the middle piece goes to 90 and the first to 70.
    const AcGePoint3d end = pieces.back()->alignmentPoint();
    double x = end.x;
    // The test comes before the decrement, so the body runs from size - 2 down to 0 and the
    // unsigned index does not wrap inside it; a single piece gives no pass.
    for (size_t i = pieces.size() - 1; i-- > 0;) {
        x -= pieceWidth(pieces[i + 1]);
        pieces[i]->setAlignmentPoint(AcGePoint3d(x, end.y, end.z));
    }
}

// Rewrites one attribute (CODE or TYPE) of the device's block reference:
// turned by the block's rotation about its base point and moved to its
// position, not scaled.
void appendTurnedAttribute(AcDbObjectId blockRefId, const wchar_t* tag, const CString& text) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(blockRefId, AcDb::kForWrite);
    if (!entity) return;
    if (AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
        // The definition's geometry lies about the block's origin, so the vector from the origin
        // to the insertion point brings it to where the block stands.
        const AcGeMatrix3d translation = AcGeMatrix3d::translation(block->position() - AcGePoint3d::kOrigin);
        const AcGeMatrix3d rotation = AcGeMatrix3d::rotation(block->rotation(), AcGeVector3d::kZAxis, AcGePoint3d::kOrigin);
        const AcGeMatrix3d scaling = AcGeMatrix3d::scaling(1.0, AcGePoint3d::kOrigin);
        AcDbAttribute* appended = nullptr;
        AppendAttributeFromDefinition(block->blockTableRecord(), block, &appended, tag, text, translation, scaling,
                                      rotation);
        // Stays null when the definition has no matching tag or the append failed. Otherwise the
        // attribute comes back open and has to be closed here.
        if (appended) appended->close();
    }
    entity->close();
}

}  // namespace

// Returns 1 for a kind that has a type text and 0 for the others, which leave text alone. For
// kinds 0 and 7 a sub-kind outside 0 to 7 also leaves text as it was passed, with the result still
// 1. For kinds 3, 8 and 9 a dbValue of 10 gives "10dB".
int FormatDeviceTypeText(int kind, int subKind, int dbValue, CString& text) {
    switch (kind) {
    case 0:
    case 7:
        if (subKind >= 0 && subKind <= 7) text = kNetworkTypeNames[subKind];
        return 1;
    case 3:
    case 8:
    case 9:
        text.Format(L"%ddB", dbValue);
        return 1;
    default:
        return 0;
    }
}

// Copies the definition's attribute into blockRef, which must be open for write. Returns 3 when
// the definition cannot be read, else 0, even if no tag matched; *appended is then not written, so
// callers preset it to null and test it. An attribute handed back is still open and is the
// caller's to close.
int AppendAttributeFromDefinition(AcDbObjectId blockDefId, AcDbBlockReference* blockRef,
                                  AcDbAttribute** appended, const wchar_t* tag, const wchar_t* text,
                                  const AcGeMatrix3d& first, const AcGeMatrix3d& second,
                                  const AcGeMatrix3d& third) {
    AcDbObject* object = nullptr;
    if (acdbOpenAcDbObject(object, blockDefId, AcDb::kForRead) != Acad::eOk) return 3;
    AcDbBlockTableRecord* definition = AcDbBlockTableRecord::cast(object);
    AcDbBlockTableRecordIterator* it = nullptr;
    if (!definition || definition->newIterator(it) != Acad::eOk || !it) {
        object->close();
        return 3;
    }
    AcDbAttribute* last = nullptr;
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
        const AcDbAttributeDefinition* def = AcDbAttributeDefinition::cast(entity);
        // A constant definition has its text in the block itself and gets no attribute on the
        // reference. The tag has to match in case too, whereas the erasing functions below ignore
        // case.
        if (def && !def->isConstant() && std::wcscmp(def->tag(), tag) == 0) {
            auto* attribute = new AcDbAttribute();
            attribute->setPropertiesFrom(def);
            attribute->setInvisible(def->isInvisible());
            attribute->setFieldLength(def->fieldLength());
            attribute->setPosition(def->position());
            attribute->setThickness(def->thickness());
            attribute->setOblique(def->oblique());
            attribute->setRotation(def->rotation());
            attribute->setHeight(def->height());
            attribute->setTextStyleName(def->textStyleName());
            attribute->mirroredInX(def->isMirroredInX());
            attribute->mirroredInY(def->isMirroredInY());
            // The modes go in before the alignment point, because text uses that point only when
            // its justification is not left and baseline.
            attribute->setHorizontalMode(def->horizontalMode());
            attribute->setVerticalMode(def->verticalMode());
            attribute->setAlignmentPoint(def->alignmentPoint());
            attribute->setTag(def->tag());
            attribute->setTextString(text);
            // A refused attribute still belongs to this function and is deleted; an accepted one
            // belongs to the drawing and may only be closed.
            if (blockRef->appendAttribute(attribute) != Acad::eOk) {
                acutPrintf(L"\nERROR: Could not append ATTRIBUTE.");
                delete attribute;
            } else {
                // The matrices apply last argument first, so a rotation about the origin comes
                // before the move. For a block turned by 90 degrees at (100, 50), a definition
                // point (10, 0) turns to (0, 10) and lands at (100, 60); moving first would swing
                // the text around the drawing's origin.
                attribute->transformBy(third);
                attribute->transformBy(second);
                attribute->transformBy(first);
                // Set after the transforms, so the definition's width factor holds whatever they
                // did to it.
                attribute->setWidthFactor(def->widthFactor());
                // Only the last one goes back to the caller; the others are
                // finished here.
                if (last) last->close();
                last = attribute;
            }
        }
        entity->close();
    }
    delete it;
    object->close();
    if (last) {
        if (appended)
            *appended = last;
        else
            last->close();
    }
    return 0;
}

namespace {

// Erases the attributes of the block reference whose tag passes the test;
// with onlyFirst it stops after the first.
template <typename Test>
void eraseAttributes(AcDbObjectId blockRefId, Test matches, bool onlyFirst) {
    AcDbObjectPointer<AcDbBlockReference> block(blockRefId, AcDb::kForRead);
    if (!block || !block->hasAttributes()) return;
    AcDbObjectIterator* it = block->attributeIterator();
    for (it->start(); !it->done(); it->step()) {
        // The pointer closes the attribute at the end of each pass. One that cannot be opened for
        // write is passed over and stays.
        AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForWrite);
        if (!attribute) continue;
        if (matches(CString(attribute->tag()))) {
            attribute->erase();
            if (onlyFirst) break;
        }
    }
    delete it;
}

}  // namespace

void EraseAttributeByTag(AcDbObjectId blockRefId, const wchar_t* tag) {
    eraseAttributes(blockRefId, [tag](const CString& t) { return t.CompareNoCase(tag) == 0; }, true);
}

void EraseAttributesTagged(AcDbObjectId blockRefId, const wchar_t* tag) {
    eraseAttributes(blockRefId, [tag](const CString& t) { return t.CompareNoCase(tag) == 0; }, false);
}

// Port labels carry the port's name as tag, which differs from port to port, so they are found by
// exclusion: whatever is neither CODE nor TYPE goes.
void EraseLabelAttributes(AcDbObjectId blockRefId) {
    eraseAttributes(
        blockRefId, [](const CString& t) { return t.CompareNoCase(L"CODE") != 0 && t.CompareNoCase(L"TYPE") != 0; },
        false);
}

// The old attribute is erased before the switch is tested, so turning the code off removes its
// text. Returns 1 when the code is hidden, else 0, also when the device has no code and nothing is
// written.
int CKorNote::UpdateCodeAttribute() {
    EraseAttributeByTag(GetSafeName(), L"CODE");
    if (!m_bShowCode) return 1;
    CString code;
    if (GetDeviceCode(code)) appendTurnedAttribute(GetSafeName(), L"CODE", code);
    return 0;
}

int CKorNote::UpdateTypeAttribute() {
    EraseAttributeByTag(GetSafeName(), L"TYPE");
    if (!m_bShowType) return 1;
    CString text;
    if (FormatDeviceTypeText(m_nKind, m_nSubKind, m_nDbValue, text)) appendTurnedAttribute(GetSafeName(), L"TYPE", text);
    return 0;
}

// Clears the port labels once and then rewrites them port by port. The result is 0 only for a
// device without ports.
int CKorNote::UpdatePortAttributes() {
    EraseLabelAttributes(GetSafeName());
    bool wrote = false;
    for (CKorPort* port : m_arrPorts) {
        if (!port->m_idCable.isValid()) continue;
        port->UpdateAttribute();
        wrote = true;
    }
    // With no cable at any port, the first port carries the label, so an unconnected device still
    // shows one.
    if (!wrote && !m_arrPorts.isEmpty()) {
        m_arrPorts.first()->UpdateAttribute();
        wrote = true;
    }
    return wrote ? 1 : 0;
}

void CKorPort::FormatLevels(CStringArray& texts, CArray<int, int>& networks) const {
    for (const PortLevel* level : m_arrLevels) {
        texts.Add(Pnx_ftoa(level->m_dLevel, 1, 0) + L"/ ");
        networks.Add(static_cast<int>(level->m_nNetwork));
    }
    // The unit has no entry in networks, so two levels give three texts and two networks.
    // UpdateAttribute relies on this to leave the unit uncoloured.
    if (!m_arrLevels.isEmpty()) texts.Add(CString(L"dBm"));
}

// Appends without erasing, so the port's old label must be gone first; UpdatePortAttributes sees
// to that.
void CKorPort::UpdateAttribute() {
    if (!m_pOwner) return;
    CStringArray texts;
    CArray<int, int> networks;
    FormatLevels(texts, networks);
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(m_pOwner->GetSafeName(), AcDb::kForWrite);
    if (!entity) return;
    AcDbBlockReference* block = AcDbBlockReference::cast(entity);
    if (!block) {
        entity->close();
        return;
    }
    const AcGeMatrix3d translation = AcGeMatrix3d::translation(block->position() - AcGePoint3d::kOrigin);
    // Port labels move with the block but do not turn with it, unlike CODE and TYPE.
    const AcGeMatrix3d identity;
    const AcDbObjectId definition = block->blockTableRecord();
    std::vector<AcDbAttribute*> pieces;
    // The pieces come from one definition, the one tagged with the port's name, and so start at
    // the same point until layOutPieces spreads them.
    auto append = [&](const CString& text) {
        AcDbAttribute* piece = nullptr;
        AppendAttributeFromDefinition(definition, block, &piece, m_strName, text, translation, identity, identity);
        if (piece) pieces.push_back(piece);
        return piece;
    };
    // For kind 4 the code leads the label line; the slash is added only when level texts follow
    // it.
    if (m_pOwner->m_nKind == 4 && m_pOwner->m_bShowCode) {
        CString code;
        m_pOwner->GetDeviceCode(code);
        if (texts.GetSize() > 0 && m_pOwner->m_bShowLevels) code += L"/";
        append(code);
    }
    if (m_pOwner->m_bShowLevels) {
        for (INT_PTR i = 0; i < texts.GetSize(); ++i) {
            AcDbAttribute* piece = append(texts[i]);
            // Each level in the colour of its own network.
            if (piece && i < networks.GetSize()) piece->setColorIndex(theOptions.GetNetworkColor(networks[i]));
        }
    }
    // The pieces must still be open here, since the layout measures and moves them.
    layOutPieces(pieces);
    for (AcDbAttribute* piece : pieces) piece->close();
    block->close();
}
