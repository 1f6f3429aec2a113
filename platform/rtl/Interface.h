#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>

#include "rtl/Guid.h"

// Declares the interface's identifier and the interface it extends. Put it first in the body.
#define ULV_INTERFACE(Base, GuidText)                                        \
public:                                                                      \
    using BaseInterface = Base;                                              \
    static constexpr ::rtl::Guid IID = ::rtl::Guid::Parse(GuidText);

namespace rtl {

constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

class TObject;

// Root of every interface: reference counting and interface lookup by identifier.
struct IInterface {
    using BaseInterface = void;
    static constexpr Guid IID = Guid::Parse("{00000000-0000-0000-C000-000000000046}");

    // Fills *out with a counted reference to the interface `iid`, or nullptr and E_NOINTERFACE.
    virtual int32_t QueryInterface(const Guid& iid, void** out) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IInterface() = default;
};

// Intrusive handle: copying adds a reference, destruction releases it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes a new reference to p.
    Ref(T* p) : FPtr(p) {
        if (FPtr) FPtr->AddRef();
    }
    Ref(const Ref& o) : Ref(o.FPtr) {}
    Ref(Ref&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : FPtr(static_cast<T*>(o.Detach())) {}
    ~Ref() { Reset(); }

    Ref& operator=(const Ref& o) {
        Ref(o).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).Swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Wraps a pointer that already carries one reference for us (as QueryInterface fills it).
    static Ref Adopt(T* p) {
        Ref r;
        r.FPtr = p;
        return r;
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(FPtr, nullptr); }

    void Reset() {
        if (T* p = std::exchange(FPtr, nullptr)) p->Release();
    }
    void Swap(Ref& o) noexcept { std::swap(FPtr, o.FPtr); }

    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    T& operator*() const { return *FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.FPtr == b.FPtr; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.FPtr == nullptr; }

private:
    T* FPtr = nullptr;
};

// Asks any interface for interface I; empty when the object does not implement it.
template <class I, class T>
Ref<I> Query(T* obj) {
    if (!obj) return {};
    void* out = nullptr;
    if (obj->QueryInterface(I::IID, &out) != S_OK || !out) return {};
    return Ref<I>::Adopt(static_cast<I*>(out));
}
template <class I, class T>
Ref<I> Query(const Ref<T>& obj) {
    return Query<I>(obj.Get());
}

// Root of the implementing classes; GetObject of the interfaces hands this out.
class TObject {
public:
    virtual ~TObject() = default;
    // The implementing class's name as the design spells it ("TTaxNsrManager").
    virtual std::string ClassName() const { return "TObject"; }
};

namespace detail {
template <class I, class Self>
bool FindInterface(Self* self, const Guid& iid, void** out) {
    if constexpr (std::is_void_v<I>) {
        return false;
    } else {
        // Walk I and the interfaces it extends; each cast stays inside I's own chain.
        if (iid == I::IID) {
            *out = static_cast<I*>(self);
            return true;
        }
        using B = typename I::BaseInterface;
        if constexpr (!std::is_void_v<B>) {
            if (FindInterface<B>(static_cast<I*>(self), iid, out)) return true;
        }
        return false;
    }
}
}  // namespace detail

// Implements reference counting and QueryInterface for the listed interfaces (and the interfaces
// they extend). The count is 0 after construction: the first Ref keeps the object alive and the
// last release destroys it.
template <class... Intfs>
class TInterfacedObject : public TObject, public Intfs... {
public:
    int32_t QueryInterface(const Guid& iid, void** out) override {
        if (!out) return E_NOINTERFACE;
        *out = nullptr;
        if (!(detail::FindInterface<Intfs>(this, iid, out) || ...)) {
            if (!QueryExtra(iid, out)) return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    int32_t AddRef() override { return ++FRefCount; }
    int32_t Release() override {
        int32_t n = --FRefCount;
        if (n < 0) std::abort();  // released more often than referenced: memory is corrupt
        if (n == 0) delete this;
        return n;
    }
    int32_t RefCount() const { return FRefCount.load(); }

    ~TInterfacedObject() override {
        // Destroying an object that is still referenced leaves dangling references behind.
        if (FRefCount.load() > 0) std::abort();
    }

protected:
    // Lets a subclass answer identifiers beyond its interface list (a shared GUID, an aggregate).
    virtual bool QueryExtra(const Guid&, void**) { return false; }

    std::atomic<int32_t> FRefCount{0};
};

// Creates an object and hands out the first reference.
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace rtl
