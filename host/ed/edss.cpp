// Selection sets: the selection modes through the spatial index, filters,
// the prompted selection of the script language, the set functions and the
// pick-first, grip and previous sets.
#include "host/ed/edss.h"
#include "host/ed/edinternal.h"
#include "host/ed/edprint.h"

#include "host/db/database.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <map>
#include <unordered_map>

using kored::Editor;
using kored::Verdict;

namespace {

// Marks an ads_name as a selection set: every key made here carries these bits, and findSet
// refuses a name without them, so an untagged name is turned away before the map is searched.
constexpr std::int64_t kSetTag = 0x5353000000000000LL;

// Everything the selection functions share between calls. The map owns the sets handed out by
// name, while previous, pickFirst and grips are plain id lists that callers only ever see copied
// into a new set or through the korEd accessors.
struct Sets {
    std::map<std::int64_t, std::vector<AcDbObjectId>> sets;
    std::int64_t next = 1;
    AcDbObjectIdArray previous, pickFirst, grips;
};

// Built on first use and shared by every function here; resetSelections assigns over it in place,
// so references to it stay good.
Sets& state() {
    static Sets s;
    return s;
}

// Turns a name into the stored set, or null for a null, untagged, freed or unknown name. The
// pointer leads into a std::map node: making other sets does not move it, but freeing this set or
// a reset ends it.
std::vector<AcDbObjectId>* findSet(const ads_name ss) {
    if (!ss || ss[1] != 0 || (ss[0] & kSetTag) != kSetTag) return nullptr;
    auto& sets = state().sets;
    const auto it = sets.find(ss[0]);
    return it == sets.end() ? nullptr : &it->second;
}

// Takes over the ids and writes the new name into ss. The counter only goes up, so a key is not
// handed out twice: with next at 1 the key is the tag with 1 in its low bits, and next becomes 2.
void makeSet(std::vector<AcDbObjectId> ids, ads_name ss) {
    const std::int64_t key = kSetTag | state().next++;
    state().sets[key] = std::move(ids);
    ss[0] = key;
    ss[1] = 0;
}

AcDbDatabase* working() { return acdbHostApplicationServices()->workingDatabase(); }

// Looks at an entity without opening it. Null covers no working database, an invalid id and an
// object that is not an entity, so callers need one test; an erased entity can still come back and
// is checked separately.
const AcDbEntity* peekEntity(AcDbObjectId id) {
    const AcDbDatabase* db = working();
    if (!db || !id.isValid()) return nullptr;
    return AcDbEntity::cast(db->objectPointer(id));
}

// Wildcard match without case: * any run, ? one character.
bool wildMatch(std::wstring_view pattern, std::wstring_view text) {
    // Greedy match with one point of return: star is the last * met and mark the text position it
    // currently reaches. For A*C against ABCBC, the first C fits too early, so the star is
    // stretched until the final C ends both strings.
    size_t p = 0, t = 0, star = std::wstring_view::npos, mark = 0;
    auto same = [](wchar_t a, wchar_t b) { return std::towupper(static_cast<wint_t>(a)) == std::towupper(static_cast<wint_t>(b)); };
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            mark = t;
        } else if (star != std::wstring_view::npos) {
            // A mismatch after a star lets that star swallow one more character and tries the rest
            // of the pattern again. Going back to the latest star is enough, so there is no
            // recursion.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // The text is used up; stars left over match nothing at all, but any other pattern character
    // still waiting means the text was too short.
    return p == pattern.size();
}

bool matchList(const std::vector<std::wstring>& patterns, std::wstring_view text) {
    for (const std::wstring& p : patterns)
        if (wildMatch(p, text)) return true;
    return false;
}

// The terminator is handled like a comma, so the last item is pushed too. The result is never
// empty: null or blank text gives one empty item, and "A,,B" gives A, an empty item and B.
std::vector<std::wstring> splitCommas(const wchar_t* text) {
    std::vector<std::wstring> out;
    std::wstring item;
    for (const wchar_t* p = text ? text : L""; ; ++p) {
        if (*p == L',' || *p == 0) {
            out.push_back(kored::trim(item));
            item.clear();
            if (*p == 0) break;
        } else {
            item += *p;
        }
    }
    return out;
}

// A selection filter: every group given must hold.
struct Filter {
    // Each inner vector is one group of the filter. Patterns within a group are alternatives, but
    // separate groups must all match: layer groups "A*,B" and "*1" together accept A1 and refuse
    // B.
    std::vector<std::vector<std::wstring>> types, layers;
    std::vector<std::wstring> apps;
    bool empty() const { return types.empty() && layers.empty() && apps.empty(); }

    bool accepts(AcDbObjectId id) const {
        const AcDbEntity* ent = peekEntity(id);
        if (!ent || ent->isErased()) return false;
        // An empty filter still refuses erased objects and non-entities, because this test comes
        // after that check.
        if (empty()) return true;
        for (const auto& t : types)
            if (!matchList(t, ent->dxfTypeName())) return false;
        for (const auto& l : layers)
            if (!matchList(l, ent->layer())) return false;
        for (const std::wstring& app : apps) {
            resbuf* xd = ent->xData(app.c_str());
            // The answer is noted before the chain is released, and the release comes before the
            // early return, so no path out of the loop leaks the buffers.
            const bool has = xd != nullptr;
            acutRelRb(xd);
            if (!has) return false;
        }
        return true;
    }
};

// False for a group the host does not filter on.
bool parseFilter(const resbuf* rb, Filter& f) {
    // A 1001 group counts only once -3 has been seen; an application name ahead of it makes the
    // whole filter invalid.
    bool inXdata = false;
    for (; rb; rb = rb->rbnext) {
        switch (rb->restype) {
        case RTDXF0:
            f.types.push_back(splitCommas(rb->resval.rstring));
            break;
        case 8:
            f.layers.push_back(splitCommas(rb->resval.rstring));
            break;
        case -3:
            inXdata = true;
            break;
        case 1001:
            if (!inXdata || !rb->resval.rstring) return false;
            // Application names are flattened into one list, because all of them must be present;
            // a comma here means "and", unlike in the type and layer groups.
            for (const std::wstring& app : splitCommas(rb->resval.rstring)) f.apps.push_back(app);
            break;
        default:
            // One unknown group rejects the whole filter, rather than being ignored and selecting
            // more than was asked for.
            return false;
        }
    }
    return true;
}

std::vector<AcDbObjectId> applyFilter(const AcDbObjectIdArray& ids, const Filter& f) {
    std::vector<AcDbObjectId> out;
    out.reserve(static_cast<size_t>(ids.length()));
    for (const AcDbObjectId& id : ids)
        if (f.accepts(id)) out.push_back(id);
    return out;
}

// Walks the drawing by feeding each entity's name back in as the previous one, starting from a
// zero name. The name moves on even when no id can be had for it, so the walk cannot stick on one
// entity.
AcDbObjectIdArray allEntities() {
    AcDbObjectIdArray ids;
    ads_name prev = {0, 0}, ent = {0, 0};
    while (acdbEntNext(prev, ent) == RTNORM) {
        AcDbObjectId id;
        if (acdbGetObjectId(id, ent) == Acad::eOk) ids.append(id);
        prev[0] = ent[0];
        prev[1] = ent[1];
    }
    return ids;
}

AcDbObjectIdArray lastEntity() {
    AcDbObjectIdArray ids;
    ads_name ent = {0, 0};
    AcDbObjectId id;
    if (acdbEntLast(ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) ids.append(id);
    return ids;
}

AcDbObjectIdArray window(const AcGePoint3d& a, const AcGePoint3d& b, bool crossing) {
    const AcDbDatabase* db = working();
    if (!db) return {};
    return crossing ? db->entitiesCrossing(a, b) : db->entitiesInside(a, b);
}

// The caller must pass at least three doubles, since z is read as well.
AcGePoint3d pointArg(const void* p) {
    const double* d = static_cast<const double*>(p);
    return AcGePoint3d(d[0], d[1], d[2]);
}

// Drops ids that are no longer valid; a stored list such as the previous selection can outlast its
// entities.
AcDbObjectIdArray live(const AcDbObjectIdArray& ids) {
    AcDbObjectIdArray out;
    for (const AcDbObjectId& id : ids)
        if (id.isValid()) out.append(id);
    return out;
}

// The set a prompted selection builds, in the order of adding: picks in
// pick order, a window's entities in drawing order after them. An entity
// added again keeps its place; one removed and added again goes to the end.
class Picking {
public:
    // Removing erases only the map entry and leaves the old slot in m_added behind. Adding A, B,
    // removing A and adding A again gives slots A, B, A with A mapped to slot 2.
    void add(const AcDbObjectIdArray& ids, bool removing) {
        for (const AcDbObjectId& id : ids) {
            if (removing) {
                m_latest.erase(id);
            } else if (m_latest.emplace(id, m_added.size()).second) {
                // The slot number was taken from the size just before this push, so it is the
                // index the id lands on.
                m_added.push_back(id);
            }
        }
    }
    // Keeps a slot only if the map still points at it, which skips removed entries and outdated
    // places. Slots A, B, A with A at 2 come out as B, A.
    AcDbObjectIdArray ordered() const {
        AcDbObjectIdArray out;
        for (size_t i = 0; i < m_added.size(); ++i) {
            const auto it = m_latest.find(m_added[i]);
            if (it != m_latest.end() && it->second == i) out.append(m_added[i]);
        }
        return out;
    }

private:
    std::vector<AcDbObjectId> m_added;                   // every addition, removed ones included
    std::unordered_map<AcDbObjectId, size_t> m_latest;  // member -> its place in m_added
};

// "Select objects:" until Enter.
int promptedSelection(AcDbObjectIdArray& result) {
    Picking picking;
    bool removing = false;
    while (true) {
        // Set only by the empty answer; it tells the end of the selection apart from other
        // accepted answers, which also return RTNORM and go round again.
        bool done = false;
        const int rc = kored::ask(removing ? L"\nRemove objects: " : L"\nSelect objects: ", [&](const KorAnswer& a) {
            // Shared ending for every way of naming entities: drops dead ids, then adds or removes
            // them by the current mode. The count printed is of usable ids, so an entity already
            // picked is counted again.
            auto found = [&](const AcDbObjectIdArray& ids) {
                const AcDbObjectIdArray usable = live(ids);
                picking.add(usable, removing);
                acutPrintf(L" %d found", usable.length());
                return Verdict::accept(RTNORM);
            };
            if (a.kind == KorAnswer::kSelection) {
                const std::vector<AcDbObjectId>* set = findSet(a.name);
                if (!set) return Verdict::refuse(L"Not a selection set.");
                AcDbObjectIdArray ids;
                for (const AcDbObjectId& id : *set) ids.append(id);
                return found(ids);
            }
            if (a.kind == KorAnswer::kEntity) {
                AcDbObjectId id;
                if (acdbGetObjectId(id, a.name) != Acad::eOk) return Verdict::refuse(L"Not an entity.");
                return found(AcDbObjectIdArray{id});
            }
            if (a.kind == KorAnswer::kText && kored::trim(a.text).empty()) {
                done = true;
                return Verdict::accept(RTNORM);
            }
            // Tried before the keywords, so whatever reads as a point is a pick. A pick on empty
            // space is accepted with 0 found and the selection goes on.
            if (auto p = kored::answerPoint(a)) {
                const AcDbObjectId id = kored::pickAt(*p);
                return found(id.isNull() ? AcDbObjectIdArray{} : AcDbObjectIdArray{id});
            }
            // An answer that is not text yields an empty word, which matches no keyword and ends
            // at the refusal below.
            const std::wstring word = kored::upper(kored::trim(a.kind == KorAnswer::kText ? a.text : L""));
            if (word == L"W" || word == L"WINDOW" || word == L"C" || word == L"CROSSING") {
                AcGePoint3d c1, c2;
                int r = kored::askPoint(L"\nSpecify first corner: ", c1);
                if (r == RTNORM) r = kored::askPoint(L"\nSpecify opposite corner: ", c2);
                // Hands a corner's failure code on as the result of the outer question, so Escape
                // at a corner can end the whole selection through the checks after it.
                if (r != RTNORM) return Verdict::accept(r);
                return found(window(c1, c2, word[0] == L'C'));
            }
            if (word == L"ALL") return found(allEntities());
            if (word == L"L" || word == L"LAST") return found(lastEntity());
            if (word == L"P" || word == L"PREVIOUS") return found(state().previous);
            if (word == L"R" || word == L"REMOVE") {
                // Only the mode changes here; the next turn of the loop shows the other prompt,
                // and what was picked so far is kept.
                removing = true;
                return Verdict::accept(RTNORM);
            }
            if (word == L"A" || word == L"ADD") {
                removing = false;
                return Verdict::accept(RTNORM);
            }
            return Verdict::refuse(L"*Invalid selection*: expects a point or Window/Crossing/ALL/Last/Previous/Remove/Add.");
        });
        if (rc == RTCAN) return RTCAN;
        if (rc != RTNORM) return rc;
        if (done) break;
    }
    // Written only on a normal end, so a cancelled selection leaves the caller's list as it was.
    result = picking.ordered();
    return RTNORM;
}

}  // namespace

AcDbObjectId kored::pickAt(const AcGePoint3d& point, const std::function<bool(AcDbObjectId)>& accept) {
    const AcDbDatabase* db = working();
    if (!db) return {};
    const Editor& ed = Editor::get();
    // The pick box is in pixels and the search in drawing units: PICKBOX 3 at 0.5 units per pixel
    // reaches 1.5 units each way. At least one pixel is used, so a setting of 0 can still pick.
    const double aperture = std::max(1, static_cast<int>(ed.shortVar(L"PICKBOX"))) * ed.view.unitsPerPixel;
    const AcDbObjectIdArray candidates = db->entitiesCrossing(AcGePoint3d(point.x - aperture, point.y - aperture, 0.0),
                                                              AcGePoint3d(point.x + aperture, point.y + aperture, 0.0));
    AcDbObjectId best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const AcDbObjectId& id : candidates) {
        const AcDbEntity* ent = peekEntity(id);
        // The accept test runs on each candidate, not on the winner, so an entity the filter
        // refuses does not hide an acceptable one beneath it.
        if (!ent || ent->isErased() || (accept && !accept(id))) continue;
        const double d = kored::pickDistance(ent, point);
        // Equal distances: the entity drawn last lies on top.
        if (d <= aperture && d <= bestDistance) {
            best = id;
            bestDistance = d;
        }
    }
    return best;
}

int acedSSGet(const wchar_t* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) {
    if (!ss) return RTERROR;
    Filter f;
    // The filter is checked before anything is asked, so a bad one fails without troubling the
    // user.
    if (!parseFilter(filter, f)) return RTERROR;
    const std::wstring m = kored::upper(mode ? mode : L"");
    AcDbObjectIdArray picked;
    bool prompted = false;
    if (m.empty()) {
        if (pt1) {
            // The filter goes into the pick itself; filtering only afterwards would give nothing
            // whenever a refused entity lay nearest.
            const AcDbObjectId id = kored::pickAt(pointArg(pt1), [&f](AcDbObjectId candidate) { return f.accepts(candidate); });
            if (!id.isNull()) picked.append(id);
        } else {
            const int rc = promptedSelection(picked);
            if (rc != RTNORM) return rc;
            prompted = true;
        }
    } else if (m == L"W" || m == L"C") {
        if (!pt1 || !pt2) return RTERROR;
        picked = window(pointArg(pt1), pointArg(pt2), m == L"C");
    } else if (m == L"X") {
        picked = allEntities();
    } else if (m == L"L") {
        picked = lastEntity();
    } else if (m == L"P") {
        picked = state().previous;
    } else if (m == L"I") {
        picked = state().pickFirst;
    } else {
        return RTERROR;
    }
    // Runs for every mode, even without a filter, since it also drops erased entities from the
    // stored previous and pick-first lists.
    std::vector<AcDbObjectId> ids = applyFilter(picked, f);
    if (ids.empty()) return RTERROR;
    // Only a prompted selection replaces the previous set, and it does so with the filtered ids.
    // This must come before makeSet, which takes the vector away.
    if (prompted) {
        AcDbObjectIdArray prev;
        for (const AcDbObjectId& id : ids) prev.append(id);
        state().previous = prev;
    }
    makeSet(std::move(ids), ss);
    return RTNORM;
}

// A second free of the same name returns RTERROR, as the key is gone and is not given to another
// set.
int acedSSFree(const ads_name ss) {
    if (!findSet(ss)) return RTERROR;
    state().sets.erase(ss[0]);
    return RTNORM;
}

int acedSSLength(const ads_name ss, long* length) {
    const auto* set = findSet(ss);
    if (!set || !length) return RTERROR;
    *length = static_cast<long>(set->size());
    return RTNORM;
}

int acedSSName(const ads_name ss, long index, ads_name entity) {
    const auto* set = findSet(ss);
    // The sign is tested before the cast; a negative index cast to size_t would turn into a huge
    // number.
    if (!set || !entity || index < 0 || static_cast<size_t>(index) >= set->size()) return RTERROR;
    return acdbGetAdsName(entity, (*set)[static_cast<size_t>(index)]) == Acad::eOk ? RTNORM : RTERROR;
}

int acedSSAdd(const ads_name entity, const ads_name ss, ads_name result) {
    if (!result) return RTERROR;
    AcDbObjectId id;
    // A zero name means "no entity", just like a null pointer.
    const bool hasEntity = entity && (entity[0] != 0 || entity[1] != 0);
    // The entity is checked before any set is made or changed, so a failure leaves no new set for
    // the caller to free.
    if (hasEntity && (acdbGetObjectId(id, entity) != Acad::eOk || !id.isValid())) return RTERROR;
    if (!ss) {
        std::vector<AcDbObjectId> ids;
        if (hasEntity) ids.push_back(id);
        makeSet(std::move(ids), result);
        return RTNORM;
    }
    auto* set = findSet(ss);
    if (!set) return RTERROR;
    // An entity already in the set keeps its place and the call still succeeds.
    if (hasEntity && std::find(set->begin(), set->end(), id) == set->end()) set->push_back(id);
    result[0] = ss[0];
    result[1] = ss[1];
    return RTNORM;
}

int acedSSDel(const ads_name entity, const ads_name ss) {
    auto* set = findSet(ss);
    AcDbObjectId id;
    if (!set || !entity || acdbGetObjectId(id, entity) != Acad::eOk) return RTERROR;
    const auto it = std::find(set->begin(), set->end(), id);
    if (it == set->end()) return RTERROR;
    // Later members move down one: after deleting index 1 of three, the former index 2 answers to
    // 1. A loop that deletes by index has to allow for this.
    set->erase(it);
    return RTNORM;
}

int acedSSMemb(const ads_name entity, const ads_name ss) {
    const auto* set = findSet(ss);
    AcDbObjectId id;
    if (!set || !entity || acdbGetObjectId(id, entity) != Acad::eOk) return RTERROR;
    return std::find(set->begin(), set->end(), id) != set->end() ? RTNORM : RTERROR;
}

// Either pointer may be null if that set is not wanted. The sets are copies, so changing them does
// not touch the stored lists, and each one counts as open until freed.
int acedSSGetFirst(resbuf** gset, resbuf** pset) {
    auto give = [](const AcDbObjectIdArray& ids) {
        std::vector<AcDbObjectId> usable;
        for (const AcDbObjectId& id : ids)
            if (id.isValid()) usable.push_back(id);
        if (usable.empty()) return acutNewRb(RTNONE);
        resbuf* rb = acutNewRb(RTPICKS);
        makeSet(std::move(usable), rb->resval.rlname);
        return rb;
    };
    if (gset) *gset = give(state().grips);
    if (pset) *pset = give(state().pickFirst);
    return RTNORM;
}

int acedSSSetFirst(const ads_name pset, const ads_name) {
    if (!pset) {
        kored::clearPickFirst();
        return RTNORM;
    }
    const auto* set = findSet(pset);
    if (!set) return RTERROR;
    AcDbObjectIdArray ids;
    for (const AcDbObjectId& id : *set) ids.append(id);
    // Both lists get their own copy, so the caller may free the named set afterwards.
    state().pickFirst = ids;
    state().grips = ids;
    return RTNORM;
}

// An unknown or freed name gives an empty list, the same as an empty set.
AcDbObjectIdArray korEdSelectionIds(const ads_name ss) {
    AcDbObjectIdArray ids;
    if (const auto* set = findSet(ss))
        for (const AcDbObjectId& id : *set) ids.append(id);
    return ids;
}

void korEdSetPreviousSelection(const AcDbObjectIdArray& ids) { state().previous = ids; }
// This and the other two getters return references to the live lists, so their contents change
// with later selections; copy the list to keep it.
const AcDbObjectIdArray& korEdPreviousSelection() { return state().previous; }
void korEdSetPickFirst(const AcDbObjectIdArray& ids) { state().pickFirst = ids; }
void korEdSetGripSet(const AcDbObjectIdArray& ids) { state().grips = ids; }
const AcDbObjectIdArray& korEdPickFirst() { return state().pickFirst; }
const AcDbObjectIdArray& korEdGripSet() { return state().grips; }
int korEdOpenSelectionSets() { return static_cast<int>(state().sets.size()); }

void kored::resetSelections() {
    // Set names stay unique across the reset, so a stale name finds nothing.
    const std::int64_t next = state().next;
    state() = Sets{};
    state().next = next;
}

// Both lists are emptied together, so no grips remain on entities that are no longer selected.
void kored::clearPickFirst() {
    state().pickFirst.removeAll();
    state().grips.removeAll();
}

namespace {

// Adds the entity at the end of the set unless it is there already.
void appendOnce(AcDbObjectIdArray& ids, AcDbObjectId id) {
    if (ids.find(id) < 0) ids.append(id);
}

}  // namespace

// Adds to the current pick-first and grip sets without clearing them. It returns true whenever an
// entity is hit, even one already in both; a miss changes nothing.
bool kored::pickFirstAddAt(const AcGePoint3d& point) {
    const AcDbObjectId id = pickAt(point);
    if (id.isNull()) return false;
    appendOnce(state().pickFirst, id);
    appendOnce(state().grips, id);
    return true;
}
