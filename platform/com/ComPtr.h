/*
 * Holds one COM reference per non-null pointer: copying or assigning a raw pointer adds a
 * reference, moving transfers it, and destruction releases it. CComQIPtr instead keeps the
 * reference that QueryInterface returns for T. Attach and operator& store a pointer without
 * AddRef, so whatever arrives that way must already be counted.
 */
#pragma once
// CComPtr and CComQIPtr: the owning interface pointers every system class holds interfaces in.
#include <memory>
#include <type_traits>
#include <utility>

#include "Unknown.h"

template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* p) noexcept : p(p)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* other) noexcept
    {
        // The new object gets its AddRef before the old one is released, because the old object
        // may hold the last reference to the new one.
        if (other != p) {
            if (other)
                other->AddRef();
            T* old = std::exchange(p, other);
            if (old)
                old->Release();
        }
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != std::addressof(other)) {
            Release();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    T* operator->() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    operator T*() const noexcept { return p; }
    // Address for an out argument; the pointer must be empty.
    T** operator&() noexcept { return &p; }
    explicit operator bool() const noexcept { return p != nullptr; }
    bool operator!() const noexcept { return p == nullptr; }

    void Release() noexcept
    {
        // The member is emptied before the call, so code that reenters during the final release
        // finds null and cannot release twice.
        T* old = std::exchange(p, nullptr);
        if (old)
            old->Release();
    }
    // Takes over a reference without AddRef.
    void Attach(T* other) noexcept
    {
        // The held reference goes first, so other must bring a reference of its own even when it
        // equals p.
        Release();
        p = other;
    }
    // Hands the reference out without Release.
    T* Detach() noexcept { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** out) const noexcept
    {
        if (out == nullptr)
            return E_POINTER;
        *out = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const noexcept
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (p == nullptr)
            return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
    }
    // Identity: both answer the same IUnknown.
    bool IsEqualObject(IUnknown* other) const noexcept;

    T* p = nullptr;
};

template <class T>
bool CComPtr<T>::IsEqualObject(IUnknown* other) const noexcept
{
    if (p == nullptr && other == nullptr)
        return true;
    if (p == nullptr || other == nullptr)
        return false;
    // COM promises a stable pointer only for IUnknown; two interfaces of one object may have
    // different addresses, so both sides are asked for it before comparing.
    CComPtr<IUnknown> a;
    CComPtr<IUnknown> b;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    return a.p == b.p;
}

// Asks the given pointer for T on construction and assignment.
template <class T>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    CComQIPtr(T* p) noexcept : CComPtr<T>(p) {}
    CComQIPtr(IUnknown* unknown) noexcept
        requires(!std::is_same_v<T, IUnknown>)
    {
        Query(unknown);
    }
    template <class Other>
    CComQIPtr(const CComPtr<Other>& other) noexcept
    {
        Query(other.p);
    }
    CComQIPtr& operator=(IUnknown* unknown) noexcept
        requires(!std::is_same_v<T, IUnknown>)
    {
        // Asked before the old reference goes, which may be the one keeping unknown alive.
        T* fresh = nullptr;
        // With a null argument or a refused interface fresh stays null, and the assignment empties
        // this pointer.
        if (unknown)
            unknown->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&fresh));
        CComPtr<T>::Attach(fresh);
        return *this;
    }

private:
    // Writes into p without releasing anything, so it is fit only for constructors, where p is
    // still null.
    void Query(IUnknown* unknown) noexcept
    {
        if (unknown)
            unknown->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
    }
};
