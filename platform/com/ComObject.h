#pragma once
// One object answering several interfaces with one identity and one reference count.
// An interface may name the interface it extends with `using BaseInterface = X;`, so that the
// object answers X too.
#include <atomic>
#include <concepts>
#include <new>
#include <utility>

#include "ComPtr.h"

template <class I>
concept HasBaseInterface = requires { typename I::BaseInterface; };

template <class I>
bool InterfaceMatches(REFIID riid)
{
    if (IsEqualIID(riid, __uuidof(I)))
        return true;
    if constexpr (HasBaseInterface<I>)
        return InterfaceMatches<typename I::BaseInterface>(riid);
    else
        return false;
}

// Derive from ComObject<Interfaces...>; create with MakeComObject<T>(...). The first interface
// gives the identity (IUnknown). Further interfaces can be answered by overriding QueryExtraInterface.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(riid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (void* found = Find<First, Rest...>(riid)) {
            *object = found;
        } else {
            return QueryExtraInterface(riid, object);
        }
        AddRef();
        return S_OK;
    }
    // QueryInterface(&pointer) as IUnknown offers it (the override above hides the base's form).
    template <class Q>
    HRESULT QueryInterface(Q** object)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(object));
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    ULONG ReferenceCount() const { return m_references; }

protected:
    // A further interface; set *object (already AddRef'ed) and answer S_OK, or E_NOINTERFACE.
    virtual HRESULT QueryExtraInterface(REFIID, void**) { return E_NOINTERFACE; }

private:
    template <class I, class... More>
    void* Find(REFIID riid)
    {
        if (InterfaceMatches<I>(riid))
            return static_cast<I*>(this);
        if constexpr (sizeof...(More) > 0)
            return Find<More...>(riid);
        else
            return nullptr;
    }

    std::atomic<ULONG> m_references{0};
};

// Creates T and hands it out as an owning pointer (reference count 1).
template <class T, class... Args>
CComPtr<T> MakeComObject(Args&&... args)
{
    CComPtr<T> object(new (std::nothrow) T(std::forward<Args>(args)...));
    return object;
}
