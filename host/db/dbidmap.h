// The id map of a copy: which object each copied object became, by handle.
// Copying commands fill it with everything one operation copies (entities
// with their attributes or vertices, groups) and then point the handles
// that the copies' extended data hold (1005 groups) at the copies, so that
// a copied cable's record names the copied label, not the original's.
#pragma once

#include "host/db/dbmain.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class KorIdMap {
public:
    void add(AcDbHandle source, AcDbHandle copy);
    // Pairs two lists of handles place by place (see korCopiedHandles).
    void add(const std::vector<AcDbHandle>& sources, const std::vector<AcDbHandle>& copies);
    // The handle of the copy of the object with the handle; null when that
    // object was not copied.
    AcDbHandle copyOf(AcDbHandle source) const;
    bool empty() const { return m_copies.empty(); }

private:
    std::unordered_map<std::uint64_t, AcDbHandle> m_copies;
};

// The handles of an entity and of its live sub-entities (the attributes of
// a block reference, the vertices of a 2D polyline) in their order, which a
// copy of the entity has in the same places.
std::vector<AcDbHandle> korCopiedHandles(const AcDbEntity* ent);
