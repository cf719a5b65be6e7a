// The problem list of a drawing file read or write.
#include "host/dxf/dxfreport.h"

void KorDxfReport::add(std::uint32_t line, std::string message) {
    // The count rises even when the message is dropped, so after 1003 problems 1000 are kept and
    // toString() ends with "3 more problems".
    ++m_count;
    if (m_problems.size() < kMaxKept) m_problems.push_back({line, std::move(message)});
}

std::string KorDxfReport::toString() const {
    std::string out;
    for (const KorDxfProblem& p : m_problems) {
        if (p.line) out += "line " + std::to_string(p.line) + ": ";
        out += p.message;
        out += '\n';
    }
    if (m_count > m_problems.size())
        out += std::to_string(m_count - m_problems.size()) + " more problems\n";
    return out;
}

void KorDxfReport::clear() {
    m_problems.clear();
    m_count = 0;
    // The status is reset too, or a reused report would still carry the earlier failure.
    m_status = Acad::eOk;
}
