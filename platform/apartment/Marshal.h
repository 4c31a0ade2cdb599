#pragma once
// Handing an interface to another thread, as the platform's COM does it: the owner marshals it into
// a stream, the other thread unmarshals a proxy whose calls run on the owner's thread while that
// thread pumps messages. Proxies exist for the interfaces that registered a factory (a header
// beside the interface does it, see InterfaceProxy.h). Unmarshalled on the owner thread itself, the
// stream gives the object. A call through a proxy whose owner is gone answers RPC_E_DISCONNECTED.
#include <functional>
#include <memory>

#include "Apartment.h"
#include "platform/com/Unknown.h"

// Only what marshalling needs of the platform's stream: it carries one marshalled interface.
struct IStream : IUnknown {
    LUMIVEX_INTERFACE_ID(0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
    using BaseInterface = IUnknown;

protected:
    ~IStream() = default;
};
using LPSTREAM = IStream*;

constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr HRESULT RPC_E_CHANGED_MODE = MakeHResult(0x80010106u);

// Makes the proxy of an interface: object is already queried for riid; *proxy gets an AddRef'ed proxy.
using ProxyFactory = std::function<HRESULT(std::shared_ptr<Apartment> owner, IUnknown* object, void** proxy)>;
bool RegisterInterfaceProxy(REFIID riid, ProxyFactory factory);

// Each thread's apartment is made on first use; CoInitialize counts, and the last CoUninitialize
// ends the apartment (abandoning calls still queued to it). S_FALSE when already initialised.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID riid, IUnknown* object, IStream** stream);
// Releases the stream, also when no interface comes out of it.
HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID riid, void** object);
