// Common combinations: the records of a parsed combination pattern (grid
// cells that become devices or stand for the selected connection points,
// and links that become cables), the parser of the pattern strings and the
// building of the devices and cables in the drawing.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"
#include "host/mfc/afx.h"

class CComboLink;

// Side codes of a cell: where a link leaves or enters it.
enum ComboSide { kSidePlusX = 1, kSideMinusY = 2, kSideMinusX = 3, kSidePlusY = 4 };

class CComboCell {
public:
    CComboCell(int x, int y);
    ~CComboCell();
    CComboCell(const CComboCell&) = delete;
    CComboCell& operator=(const CComboCell&) = delete;

    int m_nX;  // 0: the column of the selected connection points
    int m_nY;
    CComboLink* m_pInputLink = nullptr;  // the link whose second cell this is
    AcGePoint2d m_ptPosition;            // where its device stands, once placed
    int m_bVisited = 0;
    // The first element is the cell's own length value, owned by the cell.
    CArray<double*, double*> m_arrLengths;
    CString m_strBlockName;
    int m_nKind = 0;
    int m_nSubKind = 10000;
    int m_bSplitter = 0;
    int m_nOutputsBelow = 0;
};

class CComboLink {
public:
    CComboCell* m_pFirst = nullptr;
    CComboCell* m_pSecond = nullptr;
    int m_nFirstSide = 0;
    int m_nSecondSide = 0;
    int m_nDeviceSlot = -1;
};

class CComboBuilder {
public:
    CComboBuilder() = default;
    ~CComboBuilder();
    CComboBuilder(const CComboBuilder&) = delete;
    CComboBuilder& operator=(const CComboBuilder&) = delete;

    // Deletes every link and cell, empties both lists and resets the inputs.
    void Clear();
    // Turns a pattern "entry % cells % links" into cells and links. Links
    // that name a position without a cell are dropped and counted.
    void ParsePattern(const wchar_t* pattern);
    // Builds the parsed combination next to the selected connection points:
    // one device per cell beyond their column, spacing drawing units per
    // grid step, each turned so that the link entering it lands on its input
    // and those leaving it on the outputs facing their way, and a cable
    // along every link from port to port, clear of every device body and
    // never along another cable. Connection points already linked to a
    // cable in selectedCables are freed first. The number of cables made
    // goes to made when it is given. A pattern that lost links builds
    // nothing and says so.
    void BuildCombination(const AcDbObjectIdArray& connectionPoints, double spacing,
                          const AcDbObjectIdArray& selectedCables, int* made);

    CComboCell* InputCell = nullptr;
    CComboCell* m_pSecondInputCell = nullptr;
    int m_nInputDirection = -1;
    int m_nSecondInputDirection = -1;
    // The links (the entry link included) dropped by the last parse for
    // naming a position without a cell.
    int m_nUnresolvedLinks = 0;
    CArray<CComboLink*, CComboLink*> m_arrLinks;
    CArray<CComboCell*, CComboCell*> m_arrCells;
};

// Copies the cable record (kind, status, label settings and the other
// attributes, not the geometry or the links) from one cable to another;
// nothing when either is not a cable.
void CopyCableData(AcDbObjectId source, AcDbObjectId destination);

// One row of a pattern table: the picture offered and its pattern.
struct ComboPatternEntry {
    const wchar_t* m_szPicture;
    const wchar_t* m_szPattern;
};

// The built-in patterns for 2 to 6 connection points; null and 0 rows for
// any other number.
const ComboPatternEntry* ComboPatternTable(int points, int& rows);
