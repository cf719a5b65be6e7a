// The connection assignment search: the collectors of cable ends around a
// device, the evaluators of one map of ends onto markers or ports, the
// exhaustive enumeration of every map in lexicographic order, the pruned
// depth-first search that chooses the same map, and the appliers.
#include "kor02/placement/assign.h"

#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/cableend.h"
#include "kordb/kordb.h"

#include <memory>
#include <vector>

namespace {

// Moves clones of cable polylines onto candidate targets, prices them, and keeps the cheapest map
// in which every end has its own target. Collectors first turn cables into end records; both
// searches then price ends through evaluatePair and reject clone pairs through clonesCross, which
// is why they agree on costs. The exhaustive search steps a map with NextInjectiveAssignment,
// while PrunedSearch builds maps end by end and caches what it has tested. Nothing is written to
// the drawing until applyMap runs with the chosen map. Markers and ports share all of this code
// and differ only where the Targets value is tested.
constexpr double kNoCost = 1e9;

bool inWindow(const AcGePoint3d& p, const AcGePoint3d& lower, const AcGePoint3d& upper) {
    return lower.x <= p.x && p.x <= upper.x && lower.y <= p.y && p.y <= upper.y;
}

// Either condition is enough: an end with a valid device id but port -1 counts as free, and so
// does one with port 2 but no valid device.
bool endIsFree(const AcDbObjectId& device, int port) { return port < 0 || !device.isValid(); }

// Shared tail of the collectors: reads the polyline and appends a record for
// the end that qualifies and lies alone in the window or, when the caller
// names the end, lies in the window wherever the other end lies.
int collectEnd(AcDbObjectId cable, const AcGePoint3d& lower, const AcGePoint3d& upper, bool startQualifies,
               bool endQualifies, CKorLine* line, bool withDirection, CableEndArray& ends,
               CableEndChoice choice = CableEndChoice::kAloneInWindow) {
    // Every path after a successful open has to reach the close at the bottom, so the checks below
    // nest instead of returning early.
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(cable, AcDb::kForRead);
    if (!entity) return 0;
    const AcDbPolyline* pline = AcDbPolyline::cast(entity);
    int appended = 0;
    if (pline && pline->numVerts() >= 2) {
        const int last = static_cast<int>(pline->numVerts()) - 1;
        AcGePoint3d start, end;
        pline->getPointAt(0, start);
        pline->getPointAt(last, end);
        const bool startIn = inWindow(start, lower, upper), endIn = inWindow(end, lower, upper);
        // With a window from 0 to 10 in x, ends at 5 and 20 select the start, but ends at 5 and 8
        // select neither, because a cable wholly inside gives no hint which end belongs to the
        // device.
        bool takeStart = startIn && !endIn, takeEnd = endIn && !startIn;
        // A named end drops the condition on the other end, but it still has to lie in the window
        // itself and still has to qualify below.
        if (choice == CableEndChoice::kStart) takeStart = startIn, takeEnd = false;
        if (choice == CableEndChoice::kEnd) takeStart = false, takeEnd = endIn;
        int vertex = -1, next = -1;
        if (takeStart && startQualifies) {
            vertex = 0;
            next = 1;
        } else if (takeEnd && endQualifies) {
            vertex = last;
            next = last - 1;
        }
        // A vertex of -1 means no end was taken; the record is allocated only past this test, so a
        // refused cable leaves nothing to free.
        if (vertex >= 0) {
            auto* record = new CCableEnd;
            record->m_idLine = cable;
            AcGePoint2d nextPoint, endPoint;
            pline->getPointAt(next, nextPoint);
            pline->getPointAt(vertex, endPoint);
            if (withDirection) {
                // Points from the end vertex back along its own cable, not normalised: an end at
                // (10,0) with its neighbour at (4,0) gives (-6,0). Only the direction is stored in
                // this form; the vertex index that the evaluators and appliers read is set in the
                // other branch.
                record->m_vecDir = AcGeVector3d(nextPoint.x - endPoint.x, nextPoint.y - endPoint.y, 0.0);
            } else {
                record->m_ptNext = nextPoint;
                record->m_nVertex = vertex;
                record->m_pLine = line;
            }
            // The array holds plain pointers, so from here on the caller has to delete the record.
            ends.append(record);
            appended = 1;
        }
    }
    entity->close();
    return appended;
}

// Opens the cable's data object and reads the freeness of both ends; false
// when it carries no cable object.
bool readCableEnds(AcDbObjectId cable, bool& startFree, bool& endFree) {
    // The two flags are written only when the object is a cable; callers must look at the return
    // value before using them.
    VQDefEntity* object = GUEntity.OpenDefEntity(cable, 1, false);
    if (!object) return false;
    const bool isCable = object->IsKindOf(&CKorLine::classCKorLine) != 0;
    if (isCable) {
        const auto* line = static_cast<const CKorLine*>(object);
        startFree = endIsFree(line->m_idStartNote, line->m_nStartPort);
        endFree = endIsFree(line->m_idEndNote, line->m_nEndPort);
    }
    object->CloseDefEntity();
    return isCable;
}

// The cable polyline of an end, cloned outside the database; null when it
// does not open as a polyline.
std::unique_ptr<AcDbPolyline> cloneCable(const CCableEnd* end, AcGePoint3d* endVertex) {
    // The clone outlives the entity, which is closed again before returning, so many clones can be
    // moved and intersected while the drawing's own polylines stay closed and unchanged.
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(end->m_idLine, AcDb::kForRead);
    if (!entity) return nullptr;
    std::unique_ptr<AcDbPolyline> clone;
    if (const AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
        clone.reset(AcDbPolyline::cast(pline->clone()));
        // Reads the end's position before any move. The port cost needs this original point, and
        // it could no longer be had from the clone once that has been moved.
        if (endVertex) pline->getPointAt(static_cast<unsigned int>(end->m_nVertex), *endVertex);
    }
    entity->close();
    return clone;
}

// The length of the moved clone's end segment: target to its neighbour.
double endSegmentLength(const AcDbPolyline* clone, int vertex, const AcGePoint3d& target) {
    const int count = static_cast<int>(clone->numVerts());
    if (count < 2) return 0.0;
    // The first vertex is measured to the one after it and any other to the one before it. A
    // target at (0,0) with the neighbour at (30,40) gives 50.
    const int neighbour = vertex == 0 ? 1 : vertex - 1;
    // Guards against a recorded vertex index that does not fit the clone's vertex count; such an
    // end is priced at length 0.
    if (neighbour < 0 || neighbour >= count) return 0.0;
    AcGePoint2d p;
    clone->getPointAt(static_cast<unsigned int>(neighbour), p);
    return AcGePoint2d(target.x, target.y).distanceTo(p);
}

// The two searches differ only in these rules.
enum class Targets { kMarkers, kPorts };

// How one end moved onto one target fares on its own.
struct PairResult {
    // With no clone the defaults stand: the end is feasible and costs nothing, yet it still takes
    // up a target in the map.
    std::unique_ptr<AcDbPolyline> clone;  // null when the cable did not open
    bool feasible = true;
    double cost = 0.0;
};

AcGePoint3d targetPoint(Targets kind, const PointMarkerArray& markers, const PortArray& ports, int t) {
    const AcGePoint3d p = kind == Targets::kMarkers ? markers[t]->position() : ports[t]->m_ptPos;
    // Drops z so that the move and the distances work in the drawing plane.
    return AcGePoint3d(p.x, p.y, 0.0);
}

// Moves a clone of the end's cable onto the target, tests it against the
// outline and prices it, as one evaluation does for one end.
PairResult evaluatePair(Targets kind, const CCableEnd* end, const AcGePoint3d& target,
                        const DeviceOutlinePieces& outline) {
    PairResult r;
    AcGePoint3d endVertex;
    r.clone = cloneCable(end, &endVertex);
    if (!r.clone) return r;
    // The return value matters for markers only, where 1 makes the end far cheaper below. The move
    // must come before the intersections and the length, which are both taken from the moved
    // clone.
    const int small = MoveCableEndOrtho(r.clone.get(), end->m_nVertex, target);
    if (kind == Targets::kMarkers) {
        AcGePoint3dArray gathered;
        for (const AcDbCurve* piece : outline) {
            AcGePoint3dArray points;
            r.clone->intersectWith(piece, AcDb::kOnBothOperands, points);
            gathered.append(points);
            RemoveDuplicatePoints(gathered);
            // Points are gathered over all pieces and stripped of duplicates, so a cable that
            // passes through the corner shared by two pieces counts one point and stays feasible.
            // Two distinct points anywhere on the outline reject the target.
            if (gathered.length() > 1) {
                r.feasible = false;
                break;
            }
        }
        const double length = endSegmentLength(r.clone.get(), end->m_nVertex, target);
        // A move reported as 1 is priced at a hundredth: a segment of 250 then costs 2.5 and beats
        // any ordinary one longer than that.
        r.cost = small == 1 ? length / 100.0 : length;
    } else {
        for (const AcDbCurve* piece : outline) {
            AcGePoint3dArray points;
            r.clone->intersectWith(piece, AcDb::kOnBothOperands, points);
            // Unlike the marker rule, this counts each piece by itself: meeting two different
            // pieces once each is allowed, and only two or more points on the same piece reject
            // the port.
            if (points.length() > 1) {
                r.feasible = false;
                break;
            }
        }
        // The distance the end travels weighs double: a final segment of 50 after a shift of 10
        // costs 50 + 2 * 10 = 70. Ports close to where the cable already ends are thus preferred.
        r.cost = endSegmentLength(r.clone.get(), end->m_nVertex, target) + 2.0 * endVertex.distanceTo(target);
    }
    return r;
}

// Whether two moved clones cross (a belongs to the earlier end).
bool clonesCross(Targets kind, const AcDbPolyline* a, const AcDbPolyline* b) {
    AcGePoint3dArray points;
    a->intersectWith(b, AcDb::kOnBothOperands, points);
    if (kind == Targets::kMarkers) RemoveDuplicatePoints(points);
    // Any shared point counts, so clones that merely touch are rejected as well. Both arguments
    // must be non-null; the callers leave out ends that have no clone.
    return !points.isEmpty();
}

bool targetLinked(Targets kind, const PortArray& ports, int t) {
    // The kind is tested first because a marker search passes an empty port list, which must not
    // be indexed.
    return kind == Targets::kPorts && ports[t]->m_bLinked != 0;
}

int evaluateMap(Targets kind, const CableEndArray& ends, const PointMarkerArray& markers, const PortArray& ports,
                const DeviceOutlinePieces& outline, const AcDbIntArray& assignment, double& cost,
                AssignmentSearchStats* stats) {
    cost = 0.0;
    const int n = ends.length();
    // Runs before any clone is made, so a map that uses a linked port costs no geometry at all.
    for (int i = 0; i < n; ++i)
        if (targetLinked(kind, ports, assignment[i])) return 0;
    std::vector<std::unique_ptr<AcDbPolyline>> clones;
    bool feasible = true;
    for (int i = 0; i < n && feasible; ++i) {
        PairResult r = evaluatePair(kind, ends[i], targetPoint(kind, markers, ports, assignment[i]), outline);
        if (stats) ++stats->pairMoves;
        // An end whose cable does not open adds no cost and no clone, and the map goes on without
        // it.
        if (!r.clone) continue;
        feasible = r.feasible;
        if (feasible) cost += r.cost;
        // The list has no gaps for skipped ends, so its indices are not end indices; it does keep
        // end order, which clonesCross expects of its arguments.
        clones.push_back(std::move(r.clone));
    }
    for (size_t a = 0; feasible && a < clones.size(); ++a) {
        for (size_t b = a + 1; feasible && b < clones.size(); ++b) {
            if (stats) ++stats->crossTests;
            if (clonesCross(kind, clones[a].get(), clones[b].get())) feasible = false;
        }
    }
    // When 0 is returned, cost may hold the sum of the ends priced so far and must not be used.
    return feasible ? 1 : 0;
}

int usableTargets(Targets kind, const PointMarkerArray& markers, const PortArray& ports) {
    if (kind == Targets::kMarkers) return markers.length();
    int free = 0;
    for (const CKorPort* p : ports)
        if (p->m_bLinked == 0) ++free;
    return free;
}

int findExhaustive(Targets kind, const CableEndArray& ends, const PointMarkerArray& markers, const PortArray& ports,
                   const DeviceOutlinePieces& outline, AcDbIntArray& best, AssignmentSearchStats* stats) {
    const int n = ends.length();
    const int m = kind == Targets::kMarkers ? markers.length() : ports.length();
    // Refuses at once when distinct targets cannot suffice: three ends and four ports, two of them
    // linked, leave 2 < 3. The test also ensures at least n targets, which the starting map and
    // the stepping below rely on.
    if (n == 0 || usableTargets(kind, markers, ports) < n) return 0;
    AcDbIntArray assignment;
    // The map 0, 1, ..., n-1 is the lexicographically first one, so stepping from it visits every
    // map.
    for (int i = 0; i < n; ++i) assignment.append(i);
    double bestCost = kNoCost;
    bool found = false;
    do {
        double cost = 0.0;
        if (stats) ++stats->maps;
        // The strict comparison keeps the first of several equally cheap maps, and a map costing
        // kNoCost or more is not taken. The array best is left untouched if no map qualifies.
        if (evaluateMap(kind, ends, markers, ports, outline, assignment, cost, stats) && cost < bestCost) {
            best = assignment;
            bestCost = cost;
            found = true;
        }
    } while (NextInjectiveAssignment(assignment, m));
    return found ? 1 : 0;
}

// The pruned search. Each (end, target) pair is moved and tested once and
// each pair of moved clones intersected at most once; the maps are walked
// depth first in lexicographic order, so the first map of the lowest cost
// is the one the enumeration would keep. A prefix stops as soon as it is
// infeasible or its partial cost (a sum of non-negative costs in end order,
// so it only grows) reaches the best cost.
class PrunedSearch {
public:
    // Sizes every table up front. The cross table has one byte for each ordered couple of pairs: 4
    // ends and 8 targets give 32 pairs and 32 * 32 = 1024 entries, so it grows with the square of
    // ends times targets.
    PrunedSearch(Targets kind, const CableEndArray& ends, const PointMarkerArray& markers, const PortArray& ports,
                 const DeviceOutlinePieces& outline, AssignmentSearchStats* stats)
        : m_kind(kind), m_ends(ends), m_markers(markers), m_ports(ports), m_outline(outline), m_stats(stats),
          m_n(ends.length()), m_m(kind == Targets::kMarkers ? markers.length() : ports.length()),
          m_pairs(static_cast<size_t>(m_n) * m_m), m_pairDone(m_pairs.size(), false),
          m_cross(m_pairs.size() * m_pairs.size(), -1), m_used(m_m, false), m_current(m_n, -1) {}

    int run(AcDbIntArray& best) {
        // The same refusal as in the exhaustive search, needed for both to give the same answer.
        if (m_n == 0 || usableTargets(m_kind, m_markers, m_ports) < m_n) return 0;
        walk(0, 0.0);
        if (!m_found) return 0;
        // The caller's array is emptied only after a map was found, so a failed search leaves its
        // contents alone.
        best.setLogicalLength(0);
        for (int t : m_best) best.append(t);
        return 1;
    }

private:
    // Row by end, column by target: with 5 targets, end 2 on target 3 is slot 2 * 5 + 3 = 13.
    size_t pairIndex(int end, int target) const { return static_cast<size_t>(end) * m_m + target; }

    // The returned reference stays valid through the recursion, because m_pairs is never resized
    // after construction.
    const PairResult& pair(int end, int target) {
        const size_t k = pairIndex(end, target);
        if (!m_pairDone[k]) {
            m_pairs[k] = evaluatePair(m_kind, m_ends[end], targetPoint(m_kind, m_markers, m_ports, target), m_outline);
            m_pairDone[k] = true;
            if (m_stats) ++m_stats->pairMoves;
        }
        return m_pairs[k];
    }

    bool crosses(int endA, int targetA, int endB, int targetB) {
        // Reads the clones straight from m_pairs without evaluating them, so both pairs must have
        // gone through pair() and have a clone. The walk guarantees this: the earlier pair is part
        // of the prefix and the later one was just fetched.
        const size_t a = pairIndex(endA, targetA), b = pairIndex(endB, targetB);
        signed char& cached = m_cross[a * m_pairs.size() + b];
        // A cached value of -1 means not yet tested, 0 apart and 1 crossing.
        if (cached < 0) {
            cached = clonesCross(m_kind, m_pairs[a].clone.get(), m_pairs[b].clone.get()) ? 1 : 0;
            if (m_stats) ++m_stats->crossTests;
        }
        return cached == 1;
    }

    // On entry m_current holds the targets of the ends before this one, m_used marks those same
    // targets, and partial is their summed cost. Each call leaves both tables as it found them.
    void walk(int end, double partial) {
        if (end == m_n) {
            if (m_stats) ++m_stats->maps;
            // Strict, like the pruning test below, so a later map of equal cost does not replace
            // the first.
            if (partial < m_bestCost) {
                m_bestCost = partial;
                m_best = m_current;
                m_found = true;
            }
            return;
        }
        // Trying targets in ascending order at every depth is what makes the walk lexicographic;
        // another order could settle ties differently from the exhaustive search.
        for (int t = 0; t < m_m; ++t) {
            if (m_used[t] || targetLinked(m_kind, m_ports, t)) continue;
            const PairResult& r = pair(end, t);
            if (!r.feasible) continue;
            const double cost = r.clone ? partial + r.cost : partial;
            // Equality is pruned too: with a best of 70, a prefix of 40 plus a pair of 30 is
            // dropped, since it could at most tie with an earlier map. Testing this before the
            // crossings saves intersections.
            if (cost >= m_bestCost) continue;
            bool crossing = false;
            if (r.clone) {
                // Only the new end is tested against the prefix; the prefix's own ends were tested
                // against each other when they were placed.
                for (int e = 0; e < end && !crossing; ++e)
                    if (m_pairs[pairIndex(e, m_current[e])].clone) crossing = crosses(e, m_current[e], end, t);
            }
            if (crossing) continue;
            m_used[t] = true;
            m_current[end] = t;
            walk(end + 1, cost);
            // Releases the target so that the next one tried for this end, and other branches, can
            // use it again.
            m_used[t] = false;
            m_current[end] = -1;
        }
    }

    Targets m_kind;
    const CableEndArray& m_ends;
    const PointMarkerArray& m_markers;
    const PortArray& m_ports;
    const DeviceOutlinePieces& m_outline;
    AssignmentSearchStats* m_stats;
    // Both counts must stay declared ahead of the tables: members are initialised in declaration
    // order and the table sizes are computed from them. For the same reason m_pairs comes before
    // m_pairDone and m_cross.
    int m_n, m_m;
    std::vector<PairResult> m_pairs;
    std::vector<bool> m_pairDone;
    std::vector<signed char> m_cross;
    std::vector<bool> m_used;
    std::vector<int> m_current, m_best;
    double m_bestCost = kNoCost;
    bool m_found = false;
};

// PrunedSearch keeps references to its lists, so the list that a search does not use is a lasting
// object and not a temporary.
const PointMarkerArray kNoMarkers;
const PortArray kNoPorts;

}  // namespace

// Needs at least one element and m no smaller than the length. With m = 3, [0,2,1] steps to
// [1,0,2]: the last two places run out, the first advances, and the tail is refilled from the
// smallest values. After false the array no longer holds a valid map.
bool NextInjectiveAssignment(AcDbIntArray& a, int m) {
    const int n = a.length();
    auto usedElsewhere = [&](int k) {
        for (int j = 0; j < n; ++j)
            if (j != k && a[j] == a[k]) return true;
        return false;
    };
    auto advance = [&](int k) {
        do {
            // Skips values held by other places, but stops at m without that check; reaching m is
            // the signal that this place has run out.
            ++a[k];
        } while (a[k] < m && usedElsewhere(k));
    };
    advance(n - 1);
    for (int k = n - 1; k >= 1; --k) {
        if (a[k] >= m) {
            // The mark -1 frees the value held here, so the place to the left may advance onto it,
            // and tells the refill below which places to set.
            a[k] = -1;
            advance(k - 1);
        }
    }
    if (a[0] >= m) return false;
    for (int k = 1; k < n; ++k) {
        if (a[k] != -1) continue;
        auto taken = [&](int t) {
            for (int j = 0; j < n; ++j)
                if (a[j] == t) return true;
            return false;
        };
        // Filling from left to right with the smallest unused target yields the lowest possible
        // tail, so no map is skipped.
        int smallest = 0;
        while (taken(smallest)) ++smallest;
        a[k] = smallest;
    }
    return true;
}

int CollectFreeCableEndDir(AcDbObjectId cable, const AcGePoint3d& lower, const AcGePoint3d& upper,
                           CableEndArray& ends) {
    bool startFree = false, endFree = false;
    if (!readCableEnds(cable, startFree, endFree)) return 0;
    return collectEnd(cable, lower, upper, startFree, endFree, nullptr, true, ends);
}

// A nonzero anyEnd admits linked ends too, but the entity must still carry a cable object and the
// end must still lie alone in the window.
int CollectCableEndInWindow(AcDbObjectId cable, const AcGePoint3d& lower, const AcGePoint3d& upper,
                            CableEndArray& ends, int anyEnd) {
    bool startFree = false, endFree = false;
    if (!readCableEnds(cable, startFree, endFree)) return 0;
    const bool any = anyEnd != 0;
    return collectEnd(cable, lower, upper, any || startFree, any || endFree, nullptr, false, ends);
}

// Works on a cable object the caller already holds and stores that pointer in the record, so the
// object has to stay valid for as long as the record's m_pLine is used.
int CollectFreeCableEnd(CKorLine* line, const AcGePoint3d& lower, const AcGePoint3d& upper, CableEndArray& ends,
                        CableEndChoice choice) {
    if (!line || !line->IsKindOf(&CKorLine::classCKorLine)) return 0;
    const bool startFree = endIsFree(line->m_idStartNote, line->m_nStartPort);
    const bool endFree = endIsFree(line->m_idEndNote, line->m_nEndPort);
    return collectEnd(line->GetSafeName(), lower, upper, startFree, endFree, line, false, ends, choice);
}

// The assignment needs an in-range target for each end. Whether the targets are distinct is not
// checked here; the searches only pass maps that are.
int EvaluateMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers,
                             const DeviceOutlinePieces& outline, const AcDbIntArray& assignment, double& cost) {
    return evaluateMap(Targets::kMarkers, ends, markers, kNoPorts, outline, assignment, cost, nullptr);
}

int EvaluatePortAssignment(const CableEndArray& ends, const PortArray& ports, const DeviceOutlinePieces& outline,
                           const AcDbIntArray& assignment, double& cost) {
    return evaluateMap(Targets::kPorts, ends, kNoMarkers, ports, outline, assignment, cost, nullptr);
}

// The search object is a temporary, so all of its clones are gone by the time this returns.
int FindMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers,
                         const DeviceOutlinePieces& outline, AcDbIntArray& best, AssignmentSearchStats* stats) {
    return PrunedSearch(Targets::kMarkers, ends, markers, kNoPorts, outline, stats).run(best);
}

int FindMarkerAssignmentExhaustive(const CableEndArray& ends, const PointMarkerArray& markers,
                                   const DeviceOutlinePieces& outline, AcDbIntArray& best,
                                   AssignmentSearchStats* stats) {
    return findExhaustive(Targets::kMarkers, ends, markers, kNoPorts, outline, best, stats);
}

int FindPortAssignment(const CableEndArray& ends, const PortArray& ports, const DeviceOutlinePieces& outline,
                       AcDbIntArray& best, AssignmentSearchStats* stats) {
    return PrunedSearch(Targets::kPorts, ends, kNoMarkers, ports, outline, stats).run(best);
}

int FindPortAssignmentExhaustive(const CableEndArray& ends, const PortArray& ports,
                                 const DeviceOutlinePieces& outline, AcDbIntArray& best,
                                 AssignmentSearchStats* stats) {
    return findExhaustive(Targets::kPorts, ends, kNoMarkers, ports, outline, best, stats);
}

// Finding opens cables for reading only, so a result of 0 is decided before anything is opened for
// writing.
int SearchMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers,
                           const DeviceOutlinePieces& outline) {
    AcDbIntArray best;
    if (!FindMarkerAssignment(ends, markers, outline, best)) return 0;
    return ApplyMarkerAssignment(ends, markers, best);
}

int SearchPortAssignment(const CableEndArray& ends, const PortArray& ports, const DeviceOutlinePieces& outline) {
    AcDbIntArray best;
    if (!FindPortAssignment(ends, ports, outline, best)) return 0;
    return ApplyPortAssignment(ends, ports, best);
}

namespace {

int applyMap(const CableEndArray& ends, const AcDbIntArray& assignment, auto positionOf) {
    for (int i = 0; i < ends.length(); ++i) {
        CCableEnd* end = ends[i];
        // Each cable is opened and closed within its own turn, so two ends of the same cable can
        // be moved one after the other.
        if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(end->m_idLine, AcDb::kForWrite)) {
            if (AcDbPolyline* pline = AcDbPolyline::cast(entity))
                MoveCableEndOrtho(pline, end->m_nVertex, positionOf(assignment[i]));
            entity->close();
        }
        // Recorded even if the cable did not open, in line with the searches, which let such an
        // end occupy a target.
        end->m_nTarget = assignment[i];
    }
    return 1;
}

}  // namespace

int ApplyMarkerAssignment(const CableEndArray& ends, const PointMarkerArray& markers, const AcDbIntArray& assignment) {
    return applyMap(ends, assignment, [&](int t) { return markers[t]->position(); });
}

int ApplyPortAssignment(const CableEndArray& ends, const PortArray& ports, const AcDbIntArray& assignment) {
    return applyMap(ends, assignment, [&](int t) { return ports[t]->m_ptPos; });
}
