// The entity framework: data objects that ride on drawing entities (their
// record is the entity's extended data under "KORAPPNAME") or live as
// records in a named dictionary, the access object GUEntity that opens and
// closes them, and the delivery of entity changes and erasures to the data
// objects' ObjectModified / ObjectErased.
//
// A data object does not keep its entity open between calls: OpenDefEntity
// reads the record and releases the entity, CloseDefEntity (for an object
// opened for writing) and UpdateXdata store the record in one short write.
// Only while a notification runs does the framework hold the entity open
// for the data object (GetNotifyEntity), readable and upgradeable; and
// while it runs, OpenDefEntity of that entity gives the notified object
// itself, so that whatever nested notifications change on it is part of
// the record the framework stores after the notification.
#pragma once

#include "host/db/dbmain.h"
#include "host/db/resbuf.h"
#include "host/mfc/afx.h"
#include "kordb/vqfiler.h"
#include "kordb/vqobject.h"

#include <string>

// Objects that carry attributes shown in dialogs.
class VQAttObject : public VQObject {
public:
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~VQAttObject() override = default;

    // Dialog exchange hooks; the framework's defaults do nothing.
    virtual int ReadFromDlg(void* dialog);
    virtual int WriteToDlg(void* dialog);
    // The name shown for the object; empty by default.
    virtual CString GetShowName();

    static VQRuntimeClass classVQAttObject;
};

// A data object bound to one drawing entity.
class VQDefEntity : public VQAttObject {
public:
    VQDefEntity() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~VQDefEntity() override = default;

    // Notifications, called by the framework after the carrying entity was
    // modified or erased (unless suspended). Defaults do nothing; results
    // are 5100.
    virtual int ObjectModified();
    virtual void ObjectErased(const AcDbDatabase* db, const AcDbObject* obj, int erased);
    virtual int Moved();
    virtual int Moded();
    virtual int Erased();
    virtual int PreErase();
    virtual int PreMod();
    virtual int PreMove();
    virtual int Move(const AcGeMatrix3d& xform);
    virtual int MoveEx(const AcGeMatrix3d& xform);
    virtual int Erase();
    // A copy of the data object; null by default (no copy).
    virtual VQDefEntity* Clone();
    // Ends an object from OpenDefEntity: stores its record when it is open
    // for writing, then destroys it. For an object the caller built itself
    // it stores the record when asked for writing and leaves the object to
    // its owner.
    virtual void CloseDefEntity();
    // Points offered for editing; none by default.
    virtual int GetEditPoints(AcGePoint3dArray& points);
    // The record: the class's fields, one filer item each. 5100.
    virtual int WriteFields(VQWriteFiler* filer);
    virtual int ReadFields(VQReadFiler* filer);
    virtual std::wstring GetTipText();
    virtual int ModPrivate();
    virtual std::wstring GetRegPath();

    // Binds the object to an entity.
    void SetSafeName(const ads_name name);
    void SetSafeName(AcDbObjectId id);
    // The entity the object is bound to.
    AcDbObjectId GetSafeName() const { return m_id; }
    void GetSafeName(ads_name name) const;
    // Writes the record into the entity's extended data under KORAPPNAME,
    // replacing an earlier one (the application is registered as needed).
    // eOk, or why it could not be stored.
    Acad::ErrorStatus UpdateXdata();
    // 2 makes an object opened for reading writable (its record is then
    // stored when it is closed); 1 makes it read-only again.
    Acad::ErrorStatus ModGradeOpen(int mode);
    // 0 not opened by the framework, 1 reading, 2 writing.
    int OpenMode() const { return m_nOpenMode; }

    // The framework's own header of the record: a point that follows the
    // entity's transforms, and an angle.
    AcGePoint3d GetInsertPt() const { return m_ptInsert; }
    void SetInsertPt(const AcGePoint3d& point) { m_ptInsert = point; }
    double GetRotateAngle() const { return m_dRotateAngle; }
    void SetRotateAngle(double angle) { m_dRotateAngle = angle; }

    // The entity the framework holds open for this object while its
    // notification runs (open for read, upgradeable; the object may upgrade
    // and downgrade it but never closes it); null at any other time.
    AcDbEntity* GetNotifyEntity() const { return m_pNotifyEntity; }

    static VQRuntimeClass classVQDefEntity;

private:
    friend class VQUEntity;
    friend class VQFrameworkAccess;
    AcDbObjectId m_id;
    int m_nOpenMode = 0;
    bool m_bFromOpen = false;
    AcGePoint3d m_ptInsert;
    double m_dRotateAngle = 0.0;
    AcDbEntity* m_pNotifyEntity = nullptr;
};

// Base of the data objects on one entity.
class VQDataEntity : public VQDefEntity {
public:
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~VQDataEntity() override = default;

    static VQRuntimeClass classVQDataEntity;
};

// A record in a named dictionary of the working drawing: an xrecord under
// m_strKey in the dictionary m_strDicName of the named-object dictionary.
class VQDicSubRecord : public VQAttObject {
public:
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~VQDicSubRecord() override = default;

    // Stores the record (dictionary and xrecord made when missing). eOk, or
    // why it could not be stored.
    virtual Acad::ErrorStatus Save();
    virtual int WriteFields(VQWriteFiler* filer);
    virtual int ReadFields(VQReadFiler* filer);

    // Reads the record stored under the key (which becomes m_strKey) into
    // this object. eKeyNotFound when there is none; the object then keeps
    // its values.
    Acad::ErrorStatus FromDictionaryRecord(const wchar_t* key);

    CString m_strDicName;
    CString m_strKey;

    static VQRuntimeClass classVQDicSubRecord;
};

// Opens and closes data objects; the global instance is GUEntity.
class VQUEntity {
public:
    // The data object carried by the entity, read from its record, or null
    // when the entity does not open or carries none (or one of a class that
    // is not registered). mode 1 reading, 2 writing. End it with
    // CloseDefEntity.
    VQDefEntity* OpenDefEntity(AcDbObjectId id, int mode, bool openErased = false);
    VQDefEntity* OpenDefEntity(const ads_name name, int mode, bool openErased = false);
    // 1 suspends every data object's notifications, 0 resumes them; the
    // previous setting is returned for the caller to restore.
    int CloseDefEntityReactor(int suspend);
    // Whether notifications are suspended now.
    bool NotificationsSuspended() const;
    // Makes the framework hear the changes of this database (done for every
    // database the framework touches; the host's documents call it too).
    void WatchDatabase(AcDbDatabase* db);
};

extern VQUEntity GUEntity;

// Suspends (1) or turns on (0) the notifications for its lifetime and then
// restores the previous setting; scopes nest.
class VQDefEntityReactorManager {
public:
    explicit VQDefEntityReactorManager(int suspend = 1);
    ~VQDefEntityReactorManager();
    VQDefEntityReactorManager(const VQDefEntityReactorManager&) = delete;
    VQDefEntityReactorManager& operator=(const VQDefEntityReactorManager&) = delete;

private:
    int m_previous;
};
