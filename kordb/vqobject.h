// Run-time class records of the framework's data objects and the registry
// through which the framework re-creates an object from the class name that
// its stored record carries.
//
// A class record is plain data that its module fills at load time and hands
// to VQClassInit, which links it at the head of the list _gPEndClass.
#pragma once

#include <cstdint>
#include <string_view>

class VQObject;

// One record per class, in the framework's field order.
struct VQRuntimeClass {
    const wchar_t* m_lpszClassName;
    const wchar_t* m_lpszBaseClassName;
    VQRuntimeClass* m_pBaseClass;
    std::uintptr_t m_reserved1[4];
    VQRuntimeClass* m_pNextClass;
    std::uintptr_t m_reserved2[2];
    VQObject* (*m_pfnCreateObject)();
    std::uintptr_t m_reserved3;

    // True for this class or one derived from it.
    bool IsDerivedFrom(const VQRuntimeClass* base) const;
    // A new object of the class; null for abstract classes or without memory.
    VQObject* CreateObject() const;
};

// The head of the list of registered records (the last one registered).
extern VQRuntimeClass* _gPEndClass;

// Registers a record: it becomes the head of the list. A record registered
// a second time is not linked again (the list stays free of cycles).
struct VQClassInit {
    explicit VQClassInit(VQRuntimeClass* record);
};

// Withdraws a registration: the record leaves the list and the registry
// (an earlier record of the same name that is still listed takes its
// place). A module whose records live in its own memory withdraws them
// before it is unloaded. Records not registered are left alone.
void VQClassWithdraw(VQRuntimeClass* record);

// The registered record with this class name (the latest registration wins),
// or null.
const VQRuntimeClass* VQFindRuntimeClass(std::wstring_view className);

// Base of every data object of the framework.
class VQObject {
public:
    virtual const VQRuntimeClass* GetRuntimeClass() const;
    virtual ~VQObject() = default;

    // Nonzero when this object is of the class or of a class derived from it.
    int IsKindOf(const VQRuntimeClass* cls) const;

    static VQRuntimeClass classVQObject;
};
