/*
 * Carries an interface from its owner thread to another one. Marshalling stores the queried object
 * and the calling thread's apartment in a MarshalStream; unmarshalling gives the object itself on
 * the owner thread and elsewhere asks the factory registered for the interface id for a proxy. The
 * registry is shared by the threads under its own mutex, while the initialise count is separate
 * for each thread. When that count falls to zero the apartment ends, and streams made in it answer
 * RPC_E_DISCONNECTED.
 */
#include "Marshal.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/com/ComObject.h"

namespace {

struct ProxyRegistry {
    std::mutex mutex;
    std::vector<std::pair<IID, ProxyFactory>> factories;

    static ProxyRegistry& Instance()
    {
        static ProxyRegistry registry;
        return registry;
    }
    // Answers a copy, so the factory runs after the lock is released; an empty function means that
    // none is registered.
    ProxyFactory Find(REFIID riid)
    {
        std::lock_guard lock(mutex);
        for (const auto& [iid, factory] : factories) {
            if (IsEqualIID(iid, riid))
                return factory;
        }
        return {};
    }
};

// The marshalled form: the object (queried for the interface) and the apartment it lives in.
class MarshalStream : public ComObject<IStream> {
public:
    MarshalStream(const IID& riid, IUnknown* object, std::shared_ptr<Apartment> owner)
        : m_iid(riid), m_object(object), m_owner(std::move(owner))
    {
    }
    ~MarshalStream() override
    {
        // The object is let go on its own thread while that one lives.
        IUnknown* object = m_object.Detach();
        if (object == nullptr)
            return;
        // Serves as both call and abandon, since the queue runs one or the other. If the post is
        // refused neither runs, and the reference is given up here instead.
        auto release = [object] { object->Release(); };
        // An apartment that dies first lets go of it while it shuts down.
        if (m_owner->IsCurrentThread() || !m_owner->PostCall(release, release))
            object->Release();
    }
    HRESULT Unmarshal(REFIID riid, void** out)
    {
        if (!IsEqualIID(riid, m_iid) && !IsEqualIID(riid, IID_IUnknown))
            return E_NOINTERFACE;
        if (!m_owner->IsAlive())
            return RPC_E_DISCONNECTED;
        if (m_owner->IsCurrentThread())
            return m_object->QueryInterface(riid, out);
        // Looked up by the marshalled id, even when the caller asks for IUnknown.
        ProxyFactory factory = ProxyRegistry::Instance().Find(m_iid);
        if (!factory)
            return E_NOINTERFACE;
        return factory(m_owner, m_object, out);
    }
    static const IID& StreamId()
    {
        // Tells our own streams from any other object given to CoGetInterfaceAndReleaseStream.
        static const IID id = {0x6A1F0C57, 0x3B7E, 0x4D8A, {0x9C, 0x41, 0x52, 0x0E, 0x8B, 0x7D, 0x11, 0x3F}};
        return id;
    }

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** object) override
    {
        if (!IsEqualIID(riid, StreamId()))
            return E_NOINTERFACE;
        // This reference belongs to the caller; CoGetInterfaceAndReleaseStream hands it to keep.
        AddRef();
        *object = static_cast<IStream*>(this);
        return S_OK;
    }

private:
    IID m_iid;
    CComPtr<IUnknown> m_object;
    std::shared_ptr<Apartment> m_owner;
};

thread_local int t_initializeCount = 0;

}  // namespace

bool RegisterInterfaceProxy(REFIID riid, ProxyFactory factory)
{
    ProxyRegistry& registry = ProxyRegistry::Instance();
    std::lock_guard lock(registry.mutex);
    for (auto& [iid, existing] : registry.factories) {
        // A second registration replaces the first, so each id has one factory.
        if (IsEqualIID(iid, riid)) {
            existing = std::move(factory);
            return true;
        }
    }
    registry.factories.emplace_back(riid, std::move(factory));
    return true;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD flags)
{
    // Refused before anything is counted, so a failed call must not be paired with CoUninitialize.
    if ((flags & COINIT_APARTMENTTHREADED) == 0)
        return RPC_E_CHANGED_MODE;
    Apartment::Current();
    // Two calls answer S_OK and then S_FALSE, and the second CoUninitialize ends the apartment.
    return t_initializeCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // An extra call does nothing, so the count cannot go below zero.
    if (t_initializeCount == 0)
        return;
    if (--t_initializeCount == 0)
        Apartment::EndCurrent();
}

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID riid, IUnknown* object, IStream** stream)
{
    RETURN_HR_IF(E_INVALIDARG, object == nullptr || stream == nullptr);
    *stream = nullptr;
    CComPtr<IUnknown> typed;
    RETURN_IF_FAILED(object->QueryInterface(riid, reinterpret_cast<void**>(&typed)));
    // The calling thread is recorded as the owner, so this must be called on the thread the object
    // lives on.
    CComPtr<MarshalStream> made = MakeComObject<MarshalStream>(riid, typed.p, Apartment::Current());
    RETURN_HR_IF(E_OUTOFMEMORY, !made);
    *stream = made.Detach();
    return S_OK;
}

HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID riid, void** object)
{
    RETURN_HR_IF(E_INVALIDARG, stream == nullptr || object == nullptr);
    *object = nullptr;
    CComPtr<IStream> owned;
    // Takes over the caller's reference without adding one, so each return below releases the
    // stream.
    owned.Attach(stream);
    void* found = nullptr;
    RETURN_HR_IF(E_INVALIDARG, FAILED(stream->QueryInterface(MarshalStream::StreamId(), &found)) || found == nullptr);
    // The stream answers its own id with its IStream; the class is reached from there.
    auto* marshalled = static_cast<MarshalStream*>(static_cast<IStream*>(found));
    CComPtr<IStream> keep;
    keep.Attach(marshalled);
    return marshalled->Unmarshal(riid, object);
}
