// The id map of a copy and the translation of extended-data handles
// through it.
#include "host/db/dbidmap.h"

#include "host/db/dbents.h"

#include <algorithm>
#include <memory>

// A null source or copy is not entered, which lets a null result of copyOf mean "not copied".
// Adding a source again replaces its earlier copy.
void KorIdMap::add(AcDbHandle source, AcDbHandle copy) {
    if (!source.isNull() && !copy.isNull()) m_copies[source.value()] = copy;
}

void KorIdMap::add(const std::vector<AcDbHandle>& sources, const std::vector<AcDbHandle>& copies) {
    // Surplus handles of the longer list stay unpaired: with three sources and two copies, the
    // third source has no entry.
    const size_t n = std::min(sources.size(), copies.size());
    for (size_t i = 0; i < n; ++i) add(sources[i], copies[i]);
}

AcDbHandle KorIdMap::copyOf(AcDbHandle source) const {
    const auto it = m_copies.find(source.value());
    return it == m_copies.end() ? AcDbHandle() : it->second;
}

std::vector<AcDbHandle> korCopiedHandles(const AcDbEntity* ent) {
    // The entity's own handle comes first, so that in pairing by place entity meets entity and
    // sub-entity meets sub-entity.
    std::vector<AcDbHandle> handles{ent->getHandle()};
    std::unique_ptr<AcDbObjectIterator> it;
    if (const auto* ref = AcDbBlockReference::cast(ent)) it.reset(ref->attributeIterator());
    else if (const auto* pline = AcDb2dPolyline::cast(ent)) it.reset(pline->vertexIterator());
    for (; it && !it->done(); it->step()) handles.push_back(it->objectId().handle());
    return handles;
}

Acad::ErrorStatus AcDbObject::translateCopiedHandles(const KorIdMap& map) {
    if (m_xdata.empty() || map.empty()) return Acad::eOk;
    AcDbDxfGroups groups = m_xdata.unpack();
    bool changed = false;
    for (AcDbDxfGroup& g : groups) {
        if (g.code != 1005) continue;
        const AcDbHandle copy = map.copyOf(AcDbHandle::fromHex(g.text));
        // A handle whose object was not copied keeps naming the original.
        if (copy.isNull()) continue;
        g.text = copy.toHex();
        changed = true;
    }
    // Write access is asked for only once a handle has changed, so an object without such handles
    // may be closed for writing.
    if (!changed) return Acad::eOk;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_xdata.pack(groups);
    return Acad::eOk;
}
