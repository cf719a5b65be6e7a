// Interactive drags (AcEdJig): the host asks the jig's sampler for each
// position of the cursor and redraws its entity after each update. In the
// script language a "drag x,y" line is one cursor position and the line
// after the drag lines is the final answer (a point ends the drag there, a
// keyword, Enter or Escape).
#pragma once

#include "host/db/dbmain.h"

#include <string>

class AcEdJig {
public:
    enum DragStatus {
        kModeless = -17,
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -1,
        kNormal = 0,
        kKW1, kKW2, kKW3, kKW4, kKW5, kKW6, kKW7, kKW8, kKW9
    };
    enum UserInputControls {
        kGovernedByOrthoMode = 0x0001,
        kNullResponseAccepted = 0x0002,
        kDontEchoCancelForCtrlC = 0x0004,
        kDontUpdateLastPoint = 0x0008,
        kNoDwgLimitsChecking = 0x0010,
        kNoZeroResponseAccepted = 0x0020,
        kNoNegativeResponseAccepted = 0x0040,
        kAccept3dCoordinates = 0x0080,
        kAcceptMouseUpAsPoint = 0x0100,
        kAnyBlankTerminatesInput = 0x0200,
        kInitialBlankTerminatesInput = 0x0400,
        kAcceptOtherInputString = 0x0800,
    };

    AcEdJig() = default;
    virtual ~AcEdJig() = default;

    // Runs the drag until a final answer: kNormal for a point (after the
    // last update), kKW1.. for a keyword, kNull for Enter (only with
    // kNullResponseAccepted, else refused), kOther for other text (with
    // kAcceptOtherInputString), kCancel for Escape or the end of the input.
    DragStatus drag();
    virtual DragStatus sampler() = 0;
    virtual bool update() = 0;
    virtual AcDbEntity* entity() const { return nullptr; }

    // For the sampler: the current cursor position or final answer.
    // Without a base point the rubber band (and, for distances and angles,
    // the reference) is LASTPOINT. Called outside a drag they give kCancel.
    DragStatus acquirePoint(AcGePoint3d& point);
    DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);
    DragStatus acquireAngle(double& angle);
    DragStatus acquireAngle(double& angle, const AcGePoint3d& basePoint);
    DragStatus acquireDist(double& distance);
    DragStatus acquireDist(double& distance, const AcGePoint3d& basePoint);

    const wchar_t* keywordList() const { return m_keywords.c_str(); }
    void setKeywordList(const wchar_t* keywords);
    const wchar_t* dispPrompt() const { return m_prompt.c_str(); }
    void setDispPrompt(const wchar_t* format, ...);
    UserInputControls userInputControls() const { return m_controls; }
    void setUserInputControls(UserInputControls controls) { m_controls = controls; }

    // How many cursor positions the last drag sampled and updated (tests).
    int samplesTaken() const { return m_samples; }
    int updatesDone() const { return m_updates; }

private:
    struct Sample;
    DragStatus acquire(int kind, double* value, AcGePoint3d* point, const AcGePoint3d* base);

    std::wstring m_keywords;
    std::wstring m_prompt;
    UserInputControls m_controls = static_cast<UserInputControls>(0);
    Sample* m_sample = nullptr;
    int m_samples = 0;
    int m_updates = 0;
};
