// Data objects on entities and in dictionaries: reading and storing their
// records, GUEntity, the suspension switch, and the database reactor that
// turns entity changes and erasures into the data objects' notifications.
#include "kordb/vqentity.h"

#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbtables.h"
#include "host/ed/edcmd.h"
#include "host/ed/edprint.h"
#include "kordb/vqrecord.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

VQUEntity GUEntity;

namespace {

int g_suspended = 0;
// Entities whose record the framework is writing: their change is its own.
std::unordered_set<AcDbObjectId> g_selfWrite;
// A notification that runs now: the entity held open for it and the data
// object notified. While it runs, OpenDefEntity of that entity hands out
// the notified object itself (so that changes made to it by nested
// notifications and by the object's own reaction end up in one record);
// modes keeps the open mode of each such hand-out to restore at its close.
struct Delivery {
    AcDbEntity* held = nullptr;
    VQDefEntity* obj = nullptr;
    std::vector<int> modes;
};
std::unordered_map<AcDbObjectId, Delivery> g_delivering;
// Damaged records already reported (database serial, handle).
std::set<std::pair<std::uint32_t, std::uint64_t>> g_reported;

struct ChainDeleter {
    void operator()(resbuf* rb) const { acutRelRb(rb); }
};
using Chain = std::unique_ptr<resbuf, ChainDeleter>;

class SelfWriteScope {
public:
    explicit SelfWriteScope(AcDbObjectId id) : m_id(id), m_added(g_selfWrite.insert(id).second) {}
    ~SelfWriteScope() {
        if (m_added) g_selfWrite.erase(m_id);
    }
    SelfWriteScope(const SelfWriteScope&) = delete;
    SelfWriteScope& operator=(const SelfWriteScope&) = delete;

private:
    AcDbObjectId m_id;
    bool m_added;
};

void reportDamage(const AcDbObject* obj, const std::wstring& problem) {
    if (problem.empty() || !obj) return;
    const AcDbDatabase* db = obj->database();
    const auto key = std::make_pair(db ? db->serial() : 0u, obj->getHandle().value());
    if (!g_reported.insert(key).second) return;
    const std::string hex = obj->getHandle().toHex();
    acutPrintf(L"\n对象 %ls 的 KORAPPNAME 数据已损坏 (%ls)，只读取其中完好的部分。",
               std::wstring(hex.begin(), hex.end()).c_str(), problem.c_str());
}

// The record carried by the object; false when it carries none.
bool readRecord(const AcDbObject* obj, VQRecord& record) {
    KorRbBlock block(obj->xDataGroups(kKorAppName));
    const resbuf* chain = block.chain();
    if (!chain) return false;
    std::wstring problem;
    if (!korChainToRecord(chain, VQRecordFlavor::kXData, obj->database(), record, problem)) return false;
    reportDamage(obj, problem);
    return true;
}

Acad::ErrorStatus ensureRegApp(AcDbDatabase* db) {
    if (!db) return Acad::eNoDatabase;
    if (!db->findRecord(KorTableKind::kRegApp, kKorAppName).isNull()) return Acad::eOk;
    auto* app = new AcDbRegAppTableRecord();
    app->setName(kKorAppName);
    AcDbObjectId id;
    const Acad::ErrorStatus es = db->appendRecord(KorTableKind::kRegApp, app, id);
    if (es != Acad::eOk) delete app;
    return es;
}

}  // namespace

// Access to the data objects' private state for the framework's helpers.
class VQFrameworkAccess {
public:
    static VQRecord record(VQDefEntity* obj) {
        VQRecord record;
        const VQRuntimeClass* cls = obj->GetRuntimeClass();
        record.className = cls && cls->m_lpszClassName ? cls->m_lpszClassName : L"";
        record.insertPoint = obj->m_ptInsert;
        record.rotateAngle = obj->m_dRotateAngle;
        VQWriteFiler filer;
        obj->WriteFields(&filer);
        record.items = filer.Items();
        return record;
    }

    static KorRbBlock chain(VQDefEntity* obj) { return korRecordToChain(record(obj), VQRecordFlavor::kXData); }

    // A new data object of the record's class, filled from the record.
    static VQDefEntity* make(const VQRecord& record, AcDbObjectId id, int mode) {
        const VQRuntimeClass* cls = VQFindRuntimeClass(record.className);
        if (!cls || !cls->IsDerivedFrom(&VQDefEntity::classVQDefEntity)) return nullptr;
        VQObject* created = cls->CreateObject();
        auto* obj = dynamic_cast<VQDefEntity*>(created);
        if (!obj) {
            delete created;
            return nullptr;
        }
        obj->m_id = id;
        obj->m_nOpenMode = mode;
        obj->m_bFromOpen = true;
        obj->m_ptInsert = record.insertPoint;
        obj->m_dRotateAngle = record.rotateAngle;
        VQReadFiler filer(record.items);
        obj->ReadFields(&filer);
        return obj;
    }

    static void setNotifyEntity(VQDefEntity* obj, AcDbEntity* ent) { obj->m_pNotifyEntity = ent; }

    // The notified object, owned by the delivery: closing it never deletes it.
    static void ownByDelivery(VQDefEntity* obj) { obj->m_bFromOpen = false; }

    // The object being notified for the entity, handed out by OpenDefEntity.
    static VQDefEntity* share(Delivery& d, int mode) {
        d.modes.push_back(d.obj->m_nOpenMode);
        d.obj->m_nOpenMode = mode;
        return d.obj;
    }

    // Ends one hand-out of a notified object; false when obj is not one.
    static bool unshare(VQDefEntity* obj) {
        const auto it = g_delivering.find(obj->m_id);
        if (it == g_delivering.end() || it->second.obj != obj || it->second.modes.empty()) return false;
        obj->m_nOpenMode = it->second.modes.back();
        it->second.modes.pop_back();
        return true;
    }
};

namespace {

// Stores the chain as the entity's KORAPPNAME data.
Acad::ErrorStatus storeChain(AcDbObjectId id, const resbuf* chain) {
    AcDbDatabase* db = id.database();
    Acad::ErrorStatus es = ensureRegApp(db);
    if (es != Acad::eOk) return es;
    const auto held = g_delivering.find(id);
    if (held != g_delivering.end()) {
        // Inside the entity's own notification: through the open the
        // framework holds (its change is not notified again).
        AcDbEntity* ent = held->second.held;
        if (ent->isWriteEnabled()) return ent->setXData(chain);
        es = ent->upgradeOpen();
        if (es != Acad::eOk) return es;
        es = ent->setXData(chain);
        ent->downgradeOpen();
        return es;
    }
    SelfWriteScope scope(id);
    AcDbEntity* ent = nullptr;
    es = acdbOpenAcDbEntity(ent, id, AcDb::kForWrite);
    if (es == Acad::eOk) {
        es = ent->setXData(chain);
        ent->close();
        return es;
    }
    if (es == Acad::eWasOpenForWrite) {
        // The caller has the entity open for writing: the record goes with
        // the caller's change.
        AcDbEntity* open = AcDbEntity::cast(db->objectPointer(id));
        if (open && open->isWriteEnabled()) return open->setXData(chain);
    }
    return es;
}

// The entity to read a record from: opened for read (released by the
// caller when owned), or the object itself when it is open elsewhere.
struct ReadSource {
    AcDbEntity* ent = nullptr;
    bool owned = false;
    ~ReadSource() {
        if (owned && ent) ent->close();
    }
};

bool openForReading(AcDbObjectId id, bool openErased, ReadSource& src) {
    const auto held = g_delivering.find(id);
    if (held != g_delivering.end()) {
        src.ent = held->second.held;
        return true;
    }
    const Acad::ErrorStatus es = acdbOpenAcDbEntity(src.ent, id, AcDb::kForRead, openErased);
    if (es == Acad::eOk) {
        src.owned = true;
        return true;
    }
    if (es == Acad::eWasOpenForWrite) {
        AcDbDatabase* db = id.database();
        AcDbEntity* ent = db ? AcDbEntity::cast(db->objectPointer(id)) : nullptr;
        if (ent && (openErased || !ent->isErased())) {
            src.ent = ent;
            return true;
        }
    }
    src.ent = nullptr;
    return false;
}

// One notification's run: the entity held for the data object and the
// object handed out by OpenDefEntity meanwhile. The held open is released
// before the delivery ends, so that its own close is not notified, and
// whatever way the notification leaves.
class DeliveryScope {
public:
    DeliveryScope(AcDbObjectId id, AcDbEntity* held, bool owned, VQDefEntity* obj)
        : m_id(id), m_held(held), m_owned(owned), m_obj(obj) {
        VQFrameworkAccess::ownByDelivery(obj);
        VQFrameworkAccess::setNotifyEntity(obj, held);
        g_delivering[id] = Delivery{held, obj, {}};
    }
    ~DeliveryScope() {
        VQFrameworkAccess::setNotifyEntity(m_obj, nullptr);
        if (m_owned) m_held->close();
        g_delivering.erase(m_id);
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    AcDbObjectId m_id;
    AcDbEntity* m_held;
    bool m_owned;
    VQDefEntity* m_obj;
};

// The data object that hears a notification about the entity: none for the
// framework's own record writes, while the entity's data object is already
// reacting, or when the entity holds no record of a registered class.
std::unique_ptr<VQDefEntity> listenerOf(const AcDbEntity* ent) {
    const AcDbObjectId id = ent->objectId();
    if (g_selfWrite.count(id) || g_delivering.count(id)) return nullptr;
    VQRecord record;
    if (!readRecord(ent, record)) return nullptr;
    return std::unique_ptr<VQDefEntity>(VQFrameworkAccess::make(record, id, 1));
}

// Hears every change of the watched databases.
class NotificationReactor : public AcDbDatabaseReactor {
public:
    void objectModified(const AcDbDatabase*, const AcDbObject* obj) override {
        if (g_suspended) return;
        const AcDbEntity* ent = AcDbEntity::cast(obj);
        if (!ent || ent->isErased()) return;
        const std::unique_ptr<VQDefEntity> data = listenerOf(ent);
        if (!data) return;
        const AcDbObjectId id = ent->objectId();

        // Hold the entity open for the data object while it reacts.
        AcDbEntity* held = nullptr;
        const bool owned = acdbOpenAcDbEntity(held, id, AcDb::kForRead) == Acad::eOk;
        if (!owned) held = const_cast<AcDbEntity*>(ent);
        const DeliveryScope scope(id, held, owned, data.get());
        KorRbBlock before = VQFrameworkAccess::chain(data.get());
        data->ObjectModified();

        // Store what the notification changed. An unchanged object is not
        // written again.
        KorRbBlock after = VQFrameworkAccess::chain(data.get());
        if (!korChainsEqual(before.chain(), after.chain()) && ensureRegApp(held->database()) == Acad::eOk) {
            if (held->isWriteEnabled() || held->upgradeOpen() == Acad::eOk) held->setXData(after.chain());
        }
    }

    void objectErased(const AcDbDatabase* db, const AcDbObject* obj, bool erased) override {
        if (g_suspended || !erased) return;
        const AcDbEntity* ent = AcDbEntity::cast(obj);
        if (!ent) return;
        const std::unique_ptr<VQDefEntity> data = listenerOf(ent);
        if (!data) return;
        const DeliveryScope scope(ent->objectId(), const_cast<AcDbEntity*>(ent), false, data.get());
        data->ObjectErased(db, obj, 1);
    }

    void goodbye(const AcDbDatabase* db) override { m_watched.erase(db->serial()); }

    void watch(AcDbDatabase* db) {
        if (!db || !m_watched.insert(db->serial()).second) return;
        db->addReactor(this);
    }

private:
    std::unordered_set<std::uint32_t> m_watched;
};

// Never destroyed: databases that outlive the library's statics at exit
// still call it when they go.
NotificationReactor& notificationReactor() {
    static NotificationReactor* reactor = new NotificationReactor();
    return *reactor;
}

// Watches the working drawing from the start of every command, so that the
// host's own editing commands reach the data objects of a drawing the
// framework has not touched yet.
class WorkingDatabaseWatcher : public AcEditorReactor {
public:
    WorkingDatabaseWatcher() { acedEditor->addReactor(this); }
    ~WorkingDatabaseWatcher() override { acedEditor->removeReactor(this); }
    void commandWillStart(const wchar_t*) override {
        GUEntity.WatchDatabase(acdbHostApplicationServices()->workingDatabase());
    }
};
const WorkingDatabaseWatcher kWorkingDatabaseWatcher;

}  // namespace

// --- VQAttObject ---

int VQAttObject::ReadFromDlg(void*) { return RTNORM; }
int VQAttObject::WriteToDlg(void*) { return RTNORM; }
CString VQAttObject::GetShowName() { return CString(); }

// --- VQDefEntity ---

int VQDefEntity::ObjectModified() { return RTNORM; }
void VQDefEntity::ObjectErased(const AcDbDatabase*, const AcDbObject*, int) {}
int VQDefEntity::Moved() { return RTNORM; }
int VQDefEntity::Moded() { return RTNORM; }
int VQDefEntity::Erased() { return RTNORM; }
int VQDefEntity::PreErase() { return RTNORM; }
int VQDefEntity::PreMod() { return RTNORM; }
int VQDefEntity::PreMove() { return RTNORM; }
int VQDefEntity::Move(const AcGeMatrix3d&) { return RTNORM; }
int VQDefEntity::MoveEx(const AcGeMatrix3d&) { return RTNORM; }
int VQDefEntity::Erase() { return RTNORM; }
VQDefEntity* VQDefEntity::Clone() { return nullptr; }
int VQDefEntity::GetEditPoints(AcGePoint3dArray&) { return RTNORM; }
int VQDefEntity::WriteFields(VQWriteFiler*) { return RTNORM; }
int VQDefEntity::ReadFields(VQReadFiler*) { return RTNORM; }
std::wstring VQDefEntity::GetTipText() { return std::wstring(); }
int VQDefEntity::ModPrivate() { return RTNORM; }
std::wstring VQDefEntity::GetRegPath() { return std::wstring(); }

void VQDefEntity::CloseDefEntity() {
    if (m_nOpenMode == 2) UpdateXdata();
    if (VQFrameworkAccess::unshare(this)) return;
    if (m_bFromOpen) delete this;
}

void VQDefEntity::SetSafeName(const ads_name name) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) == Acad::eOk) SetSafeName(id);
}

void VQDefEntity::SetSafeName(AcDbObjectId id) {
    m_id = id;
    GUEntity.WatchDatabase(id.database());
}

void VQDefEntity::GetSafeName(ads_name name) const {
    name[0] = name[1] = 0;
    if (!m_id.isNull()) acdbGetAdsName(name, m_id);
}

Acad::ErrorStatus VQDefEntity::UpdateXdata() {
    if (m_id.isNull()) return Acad::eNullObjectId;
    AcDbDatabase* db = m_id.database();
    if (!db) return Acad::eNoDatabase;
    GUEntity.WatchDatabase(db);
    KorRbBlock chain = VQFrameworkAccess::chain(this);
    return storeChain(m_id, chain.chain());
}

Acad::ErrorStatus VQDefEntity::ModGradeOpen(int mode) {
    m_nOpenMode = mode == 2 ? 2 : 1;
    return Acad::eOk;
}

// --- VQDicSubRecord ---

int VQDicSubRecord::WriteFields(VQWriteFiler*) { return RTNORM; }
int VQDicSubRecord::ReadFields(VQReadFiler*) { return RTNORM; }

namespace {

VQRecord dictionaryRecord(VQDicSubRecord* rec) {
    VQRecord record;
    const VQRuntimeClass* cls = rec->GetRuntimeClass();
    record.className = cls && cls->m_lpszClassName ? cls->m_lpszClassName : L"";
    VQWriteFiler filer;
    rec->WriteFields(&filer);
    record.items = filer.Items();
    return record;
}

}  // namespace

Acad::ErrorStatus VQDicSubRecord::Save() {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db) return Acad::eNoDatabase;
    if (m_strDicName.IsEmpty() || m_strKey.IsEmpty()) return Acad::eInvalidKey;
    KorRbBlock chain = korRecordToChain(dictionaryRecord(this), VQRecordFlavor::kXRecord);

    AcDbDictionary* nod = nullptr;
    Acad::ErrorStatus es = db->getNamedObjectsDictionary(nod, AcDb::kForWrite);
    if (es != Acad::eOk) return es;
    AcDbDictionary* dict = nullptr;
    AcDbObject* found = nullptr;
    if (nod->getAt(m_strDicName, found, AcDb::kForWrite) == Acad::eOk) {
        dict = AcDbDictionary::cast(found);
        if (!dict) {
            found->close();
            nod->close();
            return Acad::eWrongObjectType;
        }
    } else {
        dict = new AcDbDictionary();
        AcDbObjectId dictId;
        es = nod->setAt(m_strDicName, dict, dictId);
        if (es != Acad::eOk) {
            delete dict;
            nod->close();
            return es;
        }
    }
    nod->close();

    AcDbObject* existing = nullptr;
    if (dict->getAt(m_strKey, existing, AcDb::kForWrite) == Acad::eOk) {
        AcDbXrecord* xrec = AcDbXrecord::cast(existing);
        es = xrec ? xrec->setFromRbChain(chain.chain()) : Acad::eWrongObjectType;
        existing->close();
    } else {
        auto* xrec = new AcDbXrecord();
        AcDbObjectId xrecId;
        es = dict->setAt(m_strKey, xrec, xrecId);
        if (es == Acad::eOk) {
            es = xrec->setFromRbChain(chain.chain());
            xrec->close();
        } else {
            delete xrec;
        }
    }
    dict->close();
    return es;
}

Acad::ErrorStatus VQDicSubRecord::FromDictionaryRecord(const wchar_t* key) {
    m_strKey = key;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db) return Acad::eNoDatabase;
    if (m_strDicName.IsEmpty() || m_strKey.IsEmpty()) return Acad::eInvalidKey;
    AcDbObjectId dictId, recId;
    {
        AcDbDictionary* nod = nullptr;
        Acad::ErrorStatus es = db->getNamedObjectsDictionary(nod, AcDb::kForRead);
        if (es != Acad::eOk) return es;
        es = nod->getAt(m_strDicName, dictId);
        nod->close();
        if (es != Acad::eOk) return es;
    }
    AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForRead);
    if (!dict) return dict.openStatus();
    Acad::ErrorStatus es = dict->getAt(m_strKey, recId);
    if (es != Acad::eOk) return es;
    dict.close();
    AcDbObjectPointer<AcDbXrecord> xrec(recId, AcDb::kForRead);
    if (!xrec) return xrec.openStatus();
    const Chain chain(xrec->rbChain());
    VQRecord record;
    std::wstring problem;
    if (!korChainToRecord(chain.get(), VQRecordFlavor::kXRecord, db, record, problem)) return Acad::eKeyNotFound;
    reportDamage(xrec.object(), problem);
    const VQRuntimeClass* cls = GetRuntimeClass();
    if (!cls || record.className != cls->m_lpszClassName) return Acad::eWrongObjectType;
    VQReadFiler filer(std::move(record.items));
    ReadFields(&filer);
    return Acad::eOk;
}

// --- VQUEntity ---

VQDefEntity* VQUEntity::OpenDefEntity(AcDbObjectId id, int mode, bool openErased) {
    AcDbDatabase* db = id.database();
    if (!db) return nullptr;
    WatchDatabase(db);
    const auto delivering = g_delivering.find(id);
    if (delivering != g_delivering.end()) {
        Delivery& d = delivering->second;
        if (!openErased && d.held->isErased()) return nullptr;
        return VQFrameworkAccess::share(d, mode == 2 ? 2 : 1);
    }
    VQRecord record;
    {
        ReadSource src;
        if (!openForReading(id, openErased, src) || !readRecord(src.ent, record)) return nullptr;
    }
    return VQFrameworkAccess::make(record, id, mode == 2 ? 2 : 1);
}

VQDefEntity* VQUEntity::OpenDefEntity(const ads_name name, int mode, bool openErased) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk) return nullptr;
    return OpenDefEntity(id, mode, openErased);
}

int VQUEntity::CloseDefEntityReactor(int suspend) {
    const int previous = g_suspended;
    g_suspended = suspend ? 1 : 0;
    return previous;
}

bool VQUEntity::NotificationsSuspended() const { return g_suspended != 0; }

void VQUEntity::WatchDatabase(AcDbDatabase* db) { notificationReactor().watch(db); }

// --- VQDefEntityReactorManager ---

VQDefEntityReactorManager::VQDefEntityReactorManager(int suspend)
    : m_previous(GUEntity.CloseDefEntityReactor(suspend)) {}

VQDefEntityReactorManager::~VQDefEntityReactorManager() { GUEntity.CloseDefEntityReactor(m_previous); }
