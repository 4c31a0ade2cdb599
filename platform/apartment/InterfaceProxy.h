#pragma once
// The base of a proxy: it holds the object and its owner apartment, and runs each call there.
// A proxy class derives from InterfaceProxy<I> and forwards every method with Forward:
//     HRESULT SetDTMState(LONG state) override { return Forward([=](I* o) { return o->SetDTMState(state); }); }
// Arguments travel as they are (the caller waits for the answer); interface arguments are not wrapped.
#include <memory>

#include "Apartment.h"
#include "platform/com/ComObject.h"

template <class I>
class InterfaceProxy : public ComObject<I> {
public:
    InterfaceProxy(std::shared_ptr<Apartment> owner, I* object) : m_owner(std::move(owner)), m_object(object) {}
    ~InterfaceProxy() override
    {
        // The object is let go on its own thread; a dead owner cannot take it any more.
        I* object = m_object.Detach();
        if (object == nullptr)
            return;
        auto release = [object] { object->Release(); };
        // An owner that dies first lets go of it while it shuts down.
        if (m_owner->IsCurrentThread() || !m_owner->PostCall(release, release))
            object->Release();
    }

protected:
    template <class Call>
    HRESULT Forward(Call call)
    {
        I* object = m_object;
        return m_owner->Call([&call, object] { return call(object); });
    }

private:
    std::shared_ptr<Apartment> m_owner;
    CComPtr<I> m_object;
};
