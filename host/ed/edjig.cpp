// AcEdJig driven by the command line: "drag x,y" lines are cursor moves,
// the next other line is the final answer.
#include "host/ed/edjig.h"
#include "host/ed/edinternal.h"
#include "host/ed/edprint.h"

#include <cmath>
#include <cstdarg>
#include <numbers>

using kored::Editor;

// Runs a jig's drag from input lines. drag() reads one answer at a time into a Sample on its
// stack, points m_sample at it and calls the jig's sampler(), which calls back through the acquire
// methods into acquire(). That reads the Sample and returns a status, or leaves a refusal text in
// it; drag() then refuses and prompts again, calls update(), or ends. m_sample is set only while
// sampler() runs.
struct AcEdJig::Sample {
    bool move = false;      // a "drag x,y" line
    KorAnswer answer;       // the final answer, or the drag line
    std::wstring moveText;  // the point of a drag line
    std::wstring refusal;   // set by acquire when the answer does not fit
};

namespace {

enum AcquireKind { kPoint, kAngle, kDist };

// atan2 gives -pi to pi; a negative result gets a full turn added. From 0,0 to 0,-5 it gives
// -pi/2, returned as 3 pi/2.
double angleOf(const AcGePoint3d& from, const AcGePoint3d& to) {
    double a = std::atan2(to.y - from.y, to.x - from.x);
    return a < 0.0 ? a + 2.0 * std::numbers::pi : a;
}

}  // namespace

void AcEdJig::setKeywordList(const wchar_t* keywords) { m_keywords = keywords ? keywords : L""; }

void AcEdJig::setDispPrompt(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    m_prompt = korEdFormat(format ? format : L"", args);
    va_end(args);
}

// The order of the tests decides how an answer is read: a drag move, Enter, a point, a number
// (angles and distances only), a keyword, and last other text. A path that sets a refusal returns
// kNoChange, but drag() looks at the refusal first, whatever the sampler makes of the status.
// value must not be null for angles and distances, nor point for kPoint.
AcEdJig::DragStatus AcEdJig::acquire(int kind, double* value, AcGePoint3d* point, const AcGePoint3d* base) {
    if (!m_sample) return kCancel;
    Sample& s = *m_sample;
    Editor& ed = Editor::get();
    const AcGePoint3d from = base ? *base : ed.lastPoint();
    const bool accept3d = m_controls & kAccept3dCoordinates;
    auto deliver = [&](AcGePoint3d p, bool hasZ) {
        // A Z counts only when it was given and the 3D control is set; otherwise the point takes
        // the base's height, or 0 without a base. With base 0,0,5 the answer 3,4 becomes 3,4,5.
        if (!accept3d || !hasZ) p.z = base ? base->z : 0.0;
        if (kind == kPoint) {
            *point = p;
            return kNormal;
        }
        const double v = kind == kDist ? std::hypot(p.x - from.x, p.y - from.y) : angleOf(from, p);
        // Only a final answer is refused for being zero, since the cursor may pass over the base
        // point during a move.
        if (kind == kDist && v == 0.0 && (m_controls & kNoZeroResponseAccepted) && !s.move) {
            s.refusal = L"Value must be nonzero.";
            return kNoChange;
        }
        *value = v;
        return kNormal;
    };
    if (s.move) {
        AcGePoint3d p;
        bool hasZ = false;
        if (!kored::parsePoint(s.moveText, p, &hasZ)) {
            s.refusal = L"A drag line needs a point (drag x,y).";
            return kNoChange;
        }
        return deliver(p, hasZ);
    }
    const KorAnswer& a = s.answer;
    if (a.kind == KorAnswer::kText && kored::trim(a.text).empty()) {
        if (m_controls & kNullResponseAccepted) return kNull;
        s.refusal = L"Requires a point.";
        return kNoChange;
    }
    bool hasZ = false;
    if (auto p = kored::answerPoint(a, &hasZ)) {
        const DragStatus st = deliver(*p, hasZ);
        // Drag moves have returned above, so they leave LASTPOINT alone. deliver() works on a
        // copy, so the point stored here has the Z of the answer.
        if (st == kNormal && !(m_controls & kDontUpdateLastPoint)) ed.setLastPoint(*p);
        return st;
    }
    if (kind != kPoint) {
        // A typed angle is in degrees. Two full turns are added before fmod to lift a negative
        // one: -90 gives -pi/2 + 4 pi = 7 pi/2, and the remainder is 3 pi/2.
        if (auto n = kored::answerNumber(a)) {
            if ((m_controls & kNoZeroResponseAccepted) && *n == 0.0) {
                s.refusal = L"Value must be nonzero.";
                return kNoChange;
            }
            if ((m_controls & kNoNegativeResponseAccepted) && *n < 0.0) {
                s.refusal = L"Value must be positive.";
                return kNoChange;
            }
            *value = kind == kAngle ? std::fmod(*n * std::numbers::pi / 180.0 + 4.0 * std::numbers::pi, 2.0 * std::numbers::pi) : *n;
            return kNormal;
        }
    }
    std::vector<kored::Keyword> keywords;
    kored::parseKeywords(m_keywords.c_str(), keywords);
    if (a.kind == KorAnswer::kText) {
        if (const kored::Keyword* k = kored::matchKeyword(keywords, a.text)) {
            ed.lastInput = k->word;
            // The subtraction needs k to point into keywords: the third keyword has index 2 and
            // gives kKW3. There are nine codes, so a tenth keyword goes on to the test for other
            // text.
            const int index = static_cast<int>(k - keywords.data());
            if (index < 9) return static_cast<DragStatus>(kKW1 + index);
        }
        if (m_controls & kAcceptOtherInputString) {
            ed.lastInput = kored::trim(a.text);
            return kOther;
        }
    }
    s.refusal = keywords.empty() ? L"Requires a point." : L"Point or option keyword required.";
    return kNoChange;
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) { return acquire(kPoint, nullptr, &point, nullptr); }
AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint) {
    return acquire(kPoint, nullptr, &point, &basePoint);
}
AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle) { return acquire(kAngle, &angle, nullptr, nullptr); }
AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& basePoint) {
    return acquire(kAngle, &angle, nullptr, &basePoint);
}
AcEdJig::DragStatus AcEdJig::acquireDist(double& distance) { return acquire(kDist, &distance, nullptr, nullptr); }
AcEdJig::DragStatus AcEdJig::acquireDist(double& distance, const AcGePoint3d& basePoint) {
    return acquire(kDist, &distance, nullptr, &basePoint);
}

AcEdJig::DragStatus AcEdJig::drag() {
    Editor& ed = Editor::get();
    m_samples = 0;
    m_updates = 0;
    ed.showPrompt(m_prompt);
    while (true) {
        // A new Sample for each answer, so that no refusal carries over to the next.
        Sample s;
        if (!ed.read(s.answer)) {
            ed.noteCancel();
            korEdPrint(L"*Cancel*");
            return kCancel;
        }
        if (s.answer.kind == KorAnswer::kText) {
            const std::wstring t = kored::trim(s.answer.text);
            if (kored::isCancelText(t)) {
                ed.echo(s.answer);
                ed.noteCancel();
                korEdPrint(L"\n*Cancel*");
                return kCancel;
            }
            // A lone apostrophe is no command and goes on to the sampler.
            if (t.size() > 1 && t[0] == L'\'') {
                ed.echo(s.answer);
                kored::runTransparent(t.substr(1), s.answer);
                ed.showPrompt(m_prompt);
                continue;
            }
            // The space is part of the match: "drag 10,20" leaves "10,20" in moveText, while
            // "drag" alone is taken as a final answer.
            if (kored::upper(t.substr(0, 5)) == L"DRAG ") {
                s.move = true;
                s.moveText = t.substr(5);
            }
        }
        if (!s.move) ed.echo(s.answer);
        m_sample = &s;
        const DragStatus st = sampler();
        m_sample = nullptr;
        if (!s.refusal.empty()) {
            ed.refuse(s.answer, s.refusal);
            ed.showPrompt(m_prompt);
            continue;
        }
        if (s.move) {
            // A refused move is not counted, and m_updates also counts the update for a final
            // point. A move that yields neither kNormal nor kCancel just waits for the next line.
            ++m_samples;
            if (st == kNormal) {
                update();
                ++m_updates;
            } else if (st == kCancel) {
                return kCancel;
            }
            continue;
        }
        if (st == kNormal) {
            update();
            ++m_updates;
        }
        // A pick ends the drag even where the sampler saw no change.
        return st == kNoChange ? kNormal : st;
    }
}
