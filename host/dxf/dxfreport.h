// What went wrong while reading or writing a drawing file: each problem with
// the line of the file where it was found, and the overall status.
#pragma once

#include "host/db/dbmain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KorDxfProblem {
    std::uint32_t line = 0;  // 1-based line of the file; 0 when not tied to a line
    std::string message;
};

class KorDxfReport {
public:
    // A damaged file can yield one problem per line; beyond this many only
    // the count goes on, so a report never grows with the size of the input.
    static constexpr std::size_t kMaxKept = 1000;

    void add(std::uint32_t line, std::string message);
    const std::vector<KorDxfProblem>& problems() const { return m_problems; }
    // Problems found, including those not kept.
    std::size_t problemCount() const { return m_count; }
    bool empty() const { return m_count == 0; }

    // eOk when the file was read (or written) and can be used, even if some
    // problems were reported; an error when it cannot.
    Acad::ErrorStatus status() const { return m_status; }
    void setStatus(Acad::ErrorStatus es) { m_status = es; }

    // "line 12: message" lines, for messages to the user and test output.
    std::string toString() const;
    void clear();

private:
    std::vector<KorDxfProblem> m_problems;
    std::size_t m_count = 0;
    Acad::ErrorStatus m_status = Acad::eOk;
};
