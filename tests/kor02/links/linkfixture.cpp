// The link tests' design and the check of the links of a whole drawing.
#include "tests/kor02/links/linkfixture.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"

#include <memory>
#include <sstream>

namespace linktest {

namespace {

// Draws the link tests' design in the working database and reads its records back for checking.
// DrawDesign goes from blocks to devices to cables, and Link then writes each link into both the
// cable's and the device's record, so both must exist by then. The query functions work on
// detached copies made by readAs, which leaves no record open between calls. LinksSound walks the
// model space and confirms each recorded link from the other side. Switching the working database
// redirects the drawing and listing functions to another drawing.
AcDbDatabase* working() { return acdbHostApplicationServices()->workingDatabase(); }

// The general template has no body, so readAs can be linked just for the two record types
// specialised below.
template <typename T>
const VQRuntimeClass* classOf();
template <>
const VQRuntimeClass* classOf<CKorLine>() { return &CKorLine::classCKorLine; }
template <>
const VQRuntimeClass* classOf<CKorNote>() { return &CKorNote::classCKorNote; }

// Gives null both when nothing opens under the id and when the record is of another kind, so
// callers can use it as a type test as well.
template <typename T>
std::unique_ptr<T> readAs(AcDbObjectId id) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
    if (!object) return nullptr;
    if (!object->IsKindOf(classOf<T>())) {
        // The object was opened successfully, so it has to be closed on this path too before null
        // is returned.
        object->CloseDefEntity();
        return nullptr;
    }
    // A copy the test owns; the framework's object is released at once.
    auto copy = std::make_unique<T>();
    // The copy is made by writing the fields to a filer and reading the same items back into a new
    // object. The entity's name is set separately afterwards.
    VQWriteFiler out;
    object->WriteFields(&out);
    VQReadFiler in(out.Items());
    copy->ReadFields(&in);
    copy->SetSafeName(id);
    object->CloseDefEntity();
    return copy;
}

std::string hex(AcDbObjectId id) {
    std::ostringstream s;
    s << std::hex << id.handle().value();
    return s.str();
}

}  // namespace

// The ports matter only when the block is first defined. A later call with the same name and other
// ports returns the existing block unchanged, so one name must stand for one set of ports within a
// drawing.
AcDbObjectId DeviceBlock(const wchar_t* name, const std::vector<AcGePoint3d>& ports) {
    AcDbBlockTable* table = nullptr;
    working()->getBlockTable(table, AcDb::kForWrite);
    AcDbObjectId id;
    // A test that draws its design again in the same drawing finds the
    // block defined already.
    if (table->getAt(name, id) == Acad::eOk) {
        table->close();
        return id;
    }
    auto* block = new AcDbBlockTableRecord();
    block->setName(name);
    // The record joins the table before it gets any entities, so that these are appended to a
    // block that already belongs to the database. From here on the database owns it, and it is
    // closed, not deleted.
    EXPECT_EQ(table->add(id, block), Acad::eOk);
    table->close();
    auto* outline = new AcDbPolyline();
    // Four corners suffice for the outline: setClosed adds the side from the last back to the
    // first.
    const AcGePoint2d corners[4] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (unsigned int i = 0; i < 4; ++i) outline->addVertexAt(i, corners[i]);
    outline->setClosed(true);
    block->appendAcDbEntity(outline);
    outline->close();
    for (const AcGePoint3d& p : ports) {
        auto* marker = new AcDbPoint(p);
        block->appendAcDbEntity(marker);
        marker->close();
    }
    block->close();
    return id;
}

// Ports are given as offsets from the insertion point and stored as drawing positions with z 0.
// For a splitter at (3000,0) the offset (100,40) becomes (3100,40). The order of the offsets fixes
// the port numbers that Link uses.
AcDbObjectId PlaceDevice(AcDbObjectId block, const AcGePoint3d& at, const std::vector<AcGePoint3d>& ports,
                         int kind, int subKind) {
    auto* ref = new AcDbBlockReference(at, block);
    // The reference has to be in model space first, because the record is attached through the id
    // it gets there.
    const AcDbObjectId id = GUARXTOOLS.addToModelSpace(ref, true);
    CKorNote note;
    note.SetSafeName(id);
    for (const AcGePoint3d& p : ports) note.AddPort(AcGePoint3d(at.x + p.x, at.y + p.y, 0.0));
    note.m_nKind = kind;
    note.m_nSubKind = subKind;
    // Comes last, since note is a local object and the ports and kinds set above reach the
    // entity's data through this call.
    note.UpdateXdata();
    return id;
}

AcDbObjectId DrawCable(const std::vector<AcGePoint2d>& points) {
    auto* pline = new AcDbPolyline();
    for (unsigned int i = 0; i < points.size(); ++i) pline->addVertexAt(i, points[i]);
    const AcDbObjectId id = GUARXTOOLS.addToModelSpace(pline, true);
    // InitFromPolyline takes an ads_name, so the new id is converted first.
    ads_name name;
    acdbGetAdsName(name, id);
    CKorLine cable;
    cable.InitFromPolyline(name, nullptr);
    cable.UpdateXdata();
    return id;
}

// The ids must be a cable and a device in that order, since the casts below are unchecked, and
// port must be a valid index. A former link of the end or port is overwritten without telling its
// old partner, which then holds a one-sided link.
void Link(AcDbObjectId cableId, bool atStart, AcDbObjectId deviceId, int port) {
    VQDefEntityReactorManager quiet(1);
    VQDefEntity* c = GUEntity.OpenDefEntity(cableId, 2);
    VQDefEntity* d = GUEntity.OpenDefEntity(deviceId, 2);
    // A failed ASSERT returns from Link alone; the caller carries on with its next statement.
    ASSERT_TRUE(c && d);
    auto* cable = static_cast<CKorLine*>(c);
    auto* device = static_cast<CKorNote*>(d);
    if (atStart) {
        cable->m_idStartNote = deviceId;
        cable->m_nStartPort = port;
    } else {
        cable->m_idEndNote = deviceId;
        cable->m_nEndPort = port;
    }
    device->m_arrPorts[port]->m_bLinked = 1;
    device->m_arrPorts[port]->m_idCable = cableId;
    c->CloseDefEntity();
    d->CloseDefEntity();
}

Design DrawDesign() {
    const std::vector<AcGePoint3d> centre = {{0, 0, 0}};
    // The order gives the port numbers: 0 left, 1 upper right, 2 lower right, 3 top. No cable is
    // linked to port 3, which leaves it free for tests that need an unlinked port.
    const std::vector<AcGePoint3d> splitterPorts = {{-100, 0, 0}, {100, 40, 0}, {100, -40, 0}, {0, 100, 0}};
    const AcDbObjectId sourceBlock = DeviceBlock(L"LKSOURCE", centre);
    const AcDbObjectId splitterBlock = DeviceBlock(L"LKSPLIT", splitterPorts);
    const AcDbObjectId antennaBlock = DeviceBlock(L"LKANTENNA", centre);
    Design d;
    d.source = PlaceDevice(sourceBlock, {0, 0, 0}, centre, 0, 0);
    d.splitter = PlaceDevice(splitterBlock, {3000, 0, 0}, splitterPorts, 2, 8);
    d.antenna1 = PlaceDevice(antennaBlock, {6000, 2000, 0}, centre, 4, 21);
    d.antenna2 = PlaceDevice(antennaBlock, {6000, -2000, 0}, centre, 4, 21);
    // Cable ends are placed exactly on the ports, for example 3000 - 100 = 2900 for the splitter's
    // left port; the geometry check of LinksSound depends on this.
    d.feed = DrawCable({{0, 0}, {2900, 0}});
    d.branch1 = DrawCable({{3100, 40}, {6000, 40}, {6000, 2000}});
    d.branch2 = DrawCable({{3100, -40}, {6000, -40}, {6000, -2000}});
    Link(d.feed, true, d.source, 0);
    Link(d.feed, false, d.splitter, 0);
    Link(d.branch1, true, d.splitter, 1);
    Link(d.branch1, false, d.antenna1, 0);
    Link(d.branch2, true, d.splitter, 2);
    Link(d.branch2, false, d.antenna2, 0);
    return d;
}

std::vector<AcDbObjectId> Entities() {
    std::vector<AcDbObjectId> ids;
    AcDbObjectPointer<AcDbBlockTableRecord> space(working()->modelSpaceId(), AcDb::kForRead);
    if (!space) return ids;
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity && !entity->isErased()) ids.push_back(id);
    }
    return ids;
}

// Goes by the record, not by the entity type: a polyline without a cable record is no cable.
bool IsCable(AcDbObjectId id) { return readAs<CKorLine>(id) != nullptr; }
bool IsDevice(AcDbObjectId id) { return readAs<CKorNote>(id) != nullptr; }

// An id without a cable record gives a null device and port -1, the same answer as a free end.
EndLink StartOf(AcDbObjectId cable) {
    const auto c = readAs<CKorLine>(cable);
    return c ? EndLink{c->m_idStartNote, c->m_nStartPort} : EndLink{};
}

EndLink EndOf(AcDbObjectId cable) {
    const auto c = readAs<CKorLine>(cable);
    return c ? EndLink{c->m_idEndNote, c->m_nEndPort} : EndLink{};
}

AcDbObjectId PortCable(AcDbObjectId device, int port) {
    const auto d = readAs<CKorNote>(device);
    // The flag decides whether a port is linked; an id left in m_idCable of an unlinked port is
    // not reported.
    if (!d || port >= d->m_arrPorts.length() || !d->m_arrPorts[port]->m_bLinked) return AcDbObjectId::kNull;
    return d->m_arrPorts[port]->m_idCable;
}

// Falls back to the origin, so a missing port cannot be told from one lying at (0,0,0).
AcGePoint3d PortPosition(AcDbObjectId device, int port) {
    const auto d = readAs<CKorNote>(device);
    return d && port < d->m_arrPorts.length() ? d->m_arrPorts[port]->m_ptPos : AcGePoint3d();
}

// Reads the polyline itself and not the cable record, so the result shows where the cable is drawn
// now. An entity that is no polyline gives an empty list.
std::vector<AcGePoint2d> CableVertices(AcDbObjectId cable) {
    std::vector<AcGePoint2d> points;
    AcDbObjectPointer<AcDbPolyline> pline(cable, AcDb::kForRead);
    if (!pline) return points;
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        AcGePoint2d p;
        pline->getPointAt(i, p);
        points.push_back(p);
    }
    return points;
}

AcGePoint3d CableStart(AcDbObjectId cable) {
    const auto v = CableVertices(cable);
    return v.empty() ? AcGePoint3d() : AcGePoint3d(v.front().x, v.front().y, 0.0);
}

AcGePoint3d CableEnd(AcDbObjectId cable) {
    const auto v = CableVertices(cable);
    return v.empty() ? AcGePoint3d() : AcGePoint3d(v.back().x, v.back().y, 0.0);
}

::testing::AssertionResult LinksSound(bool geometry) {
    // Faults are gathered over the whole drawing, so one failure message shows every broken link
    // and not just the first.
    std::ostringstream faults;
    for (const AcDbObjectId& id : Entities()) {
        if (const auto cable = readAs<CKorLine>(id)) {
            auto checkEnd = [&](const char* which, AcDbObjectId device, int port, const AcGePoint3d& at) {
                // A free end has a null device and port -1; a linked end has neither. A device
                // with port -1, or a port without a device, is a fault in itself.
                if (device.isNull() != (port == -1)) {
                    faults << "\n cable " << hex(id) << " " << which << ": device and port disagree";
                    return;
                }
                if (port == -1) return;
                const auto note = readAs<CKorNote>(device);
                if (!note) {
                    faults << "\n cable " << hex(id) << " " << which << " names " << hex(device)
                           << ", which carries no device";
                    return;
                }
                // The range is tested first, so that the later conditions index an existing port.
                // The port must then be linked and name this very cable.
                if (port < 0 || port >= note->m_arrPorts.length() || !note->m_arrPorts[port]->m_bLinked ||
                    note->m_arrPorts[port]->m_idCable != id) {
                    faults << "\n cable " << hex(id) << " " << which << " names port " << port << " of "
                           << hex(device) << ", which does not name it";
                    return;
                }
                // Reached only for a mutual link; compares the drawn end of the polyline with the
                // port's recorded position.
                if (geometry && !GUTools.ComparePP(at, note->m_arrPorts[port]->m_ptPos))
                    faults << "\n cable " << hex(id) << " " << which << " at (" << at.x << "," << at.y
                           << ") is linked to a port at (" << note->m_arrPorts[port]->m_ptPos.x << ","
                           << note->m_arrPorts[port]->m_ptPos.y << ")";
            };
            checkEnd("start", cable->m_idStartNote, cable->m_nStartPort, CableStart(id));
            checkEnd("end", cable->m_idEndNote, cable->m_nEndPort, CableEnd(id));
        } else if (const auto note = readAs<CKorNote>(id)) {
            for (int i = 0; i < note->m_arrPorts.length(); ++i) {
                const CKorPort* port = note->m_arrPorts[i];
                if (!port->m_bLinked) continue;
                const auto cable = readAs<CKorLine>(port->m_idCable);
                // The port number has to match as well: a cable that names this device at port 2
                // does not confirm port 1.
                const bool confirmed = cable && ((cable->m_idStartNote == id && cable->m_nStartPort == i) ||
                                                 (cable->m_idEndNote == id && cable->m_nEndPort == i));
                if (!confirmed)
                    faults << "\n device " << hex(id) << " port " << i << " names cable " << hex(port->m_idCable)
                           << ", which does not name it";
            }
        }
    }
    const std::string text = faults.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "one-sided links:" << text;
}

}  // namespace linktest
