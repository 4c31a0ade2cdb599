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

// The pointer of riid in an object seen as entry I: I itself or an interface it extends, else null.
template <class I>
void* InterfaceIn(I* entry, REFIID riid)
{
    if (IsEqualIID(riid, __uuidof(I)))
        return entry;
    if constexpr (HasBaseInterface<I>)
        return InterfaceIn<typename I::BaseInterface>(entry, riid);
    else
        return nullptr;
}

// The interfaces an object answers, in lookup order. A query is answered by the first entry that is the
// interface asked for or extends it, so where two entries share a base (two dual interfaces and
// IDispatch) the earlier one answers it; IUnknown, the object's identity, is always the first entry.
// An object that derives from its interfaces through other classes answers from a list of its own:
//     HRESULT QueryInterface(REFIID riid, void** object) override { return Interfaces::Query(this, riid, object); }
template <class First, class... Rest>
struct InterfaceList {
    // The same list with more entries after it (a derived object's own interfaces).
    template <class... More>
    using Then = InterfaceList<First, Rest..., More...>;

    // The entry's pointer for riid, not AddRef'ed; null when no entry answers.
    template <class T>
    static void* Find(T* object, REFIID riid)
    {
        if (IsEqualIID(riid, IID_IUnknown))
            return static_cast<IUnknown*>(static_cast<First*>(object));
        return FindIn<T, First, Rest...>(object, riid);
    }
    // QueryInterface over the list: the pointer AddRef'ed and S_OK, or null and E_NOINTERFACE.
    template <class T>
    static HRESULT Query(T* object, REFIID riid, void** out)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = Find(object, riid);
        if (*out == nullptr)
            return E_NOINTERFACE;
        object->AddRef();
        return S_OK;
    }

private:
    template <class T, class I, class... More>
    static void* FindIn(T* object, REFIID riid)
    {
        if (void* found = InterfaceIn<I>(static_cast<I*>(object), riid))
            return found;
        if constexpr (sizeof...(More) > 0)
            return FindIn<T, More...>(object, riid);
        else
            return nullptr;
    }
};

// Derive from ComObject<Interfaces...>; create with MakeComObject<T>(...). The interfaces are its
// InterfaceList: looked up in order, the first gives the identity (IUnknown). Further interfaces can be
// answered by overriding QueryExtraInterface.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    // The interfaces in lookup order; the first one is the identity.
    using Interfaces = InterfaceList<First, Rest...>;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        const HRESULT hr = Interfaces::Query(this, riid, object);
        if (hr != E_NOINTERFACE)
            return hr;
        return QueryExtraInterface(riid, object);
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
    std::atomic<ULONG> m_references{0};
};

// Creates T and hands it out as an owning pointer (reference count 1).
template <class T, class... Args>
CComPtr<T> MakeComObject(Args&&... args)
{
    CComPtr<T> object(new (std::nothrow) T(std::forward<Args>(args)...));
    return object;
}
