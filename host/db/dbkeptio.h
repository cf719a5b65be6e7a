// Reading the kept groups of dbkept.h's entities (internal to host/db): a
// cursor over the groups that parses values where they stand, remembers
// where each value was found and reports what is wrong with the entity's
// name.
#pragma once

#include "host/db/dbkept.h"

#include <string>

namespace kdb {

class KeptCursor {
public:
    KeptCursor(const AcDbDxfGroups& groups, AcDbDxfFiler* problems, std::string entityName)
        : m_groups(groups), m_problems(problems), m_name(std::move(entityName)) {}

    bool atEnd() const { return m_pos >= m_groups.size(); }
    size_t index() const { return m_pos; }
    // The code of the next group; -1 at the end.
    int peekCode() const { return atEnd() ? -1 : m_groups[m_pos].code; }
    const AcDbDxfGroup& peek() const { return m_groups[m_pos]; }
    // Consumes the next group (at the end: a group with code -1).
    const AcDbDxfGroup& next();
    // Consumes the next group when it has the code; false (nothing
    // consumed) otherwise.
    bool accept(int code) { return !atEnd() && m_groups[m_pos].code == code ? (++m_pos, true) : false; }
    // The subclass marker (100) last passed by next().
    const std::string& marker() const { return m_marker; }

    // Values of a group just consumed (g): false with a report when it
    // does not parse.
    bool real(const AcDbDxfGroup& g, double& v);
    bool integer(const AcDbDxfGroup& g, int& v);
    // g (consumed) holds the x of a point; consumes its y and z when they
    // follow. Returns the index of the x group.
    int point(const AcDbDxfGroup& g, AcGePoint3d& p);
    int point2d(const AcDbDxfGroup& g, AcGePoint2d& p);
    int vector(const AcDbDxfGroup& g, AcGeVector3d& v);

    // Expects a group with the code next and reads it; false with a report
    // when another group (or none) comes: the structure is broken.
    bool expectReal(int code, double& v, int* at = nullptr);
    bool expectInt(int code, int& v);
    bool expectPoint2d(int code, AcGePoint2d& p, int* at = nullptr);

    void problem(const std::string& what);
    // A structural problem: the groups do not make the entity.
    bool broken() const { return m_broken; }
    void setBroken(const std::string& what) {
        problem(what);
        m_broken = true;
    }

private:
    const AcDbDxfGroups& m_groups;
    AcDbDxfFiler* m_problems;
    std::string m_name;
    size_t m_pos = 0;
    std::string m_marker;
    bool m_broken = false;
};

// Degrees as written in the file, radians as kept.
constexpr double kRadPerDeg = kge::kPi / 180.0;

}  // namespace kdb
