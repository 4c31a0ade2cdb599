#pragma once
// Making a stand-in control and reaching its class again from any of its interfaces, the same way
// for every stand-in: the class answers a query for its own id with its identity interface.
#include "platform/com/ComObject.h"

template <class Peer, class... Arguments>
HRESULT CreatePeerObject(REFIID riid, void** object, Arguments&&... arguments)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    CComPtr<Peer> made = MakeComObject<Peer>(std::forward<Arguments>(arguments)...);
    RETURN_HR_IF(E_OUTOFMEMORY, !made);
    return made->QueryInterface(riid, object);
}

// Identity: the interface the class hands out for peerId (its first one).
template <class Peer, class Identity>
CComPtr<Peer> PeerObjectFromUnknown(IUnknown* unknown, REFIID peerId)
{
    CComPtr<Peer> peer;
    void* found = nullptr;
    if (unknown && SUCCEEDED(unknown->QueryInterface(peerId, &found)) && found)
        peer.Attach(static_cast<Peer*>(static_cast<Identity*>(found)));
    return peer;
}

// The class's answer to a query for its own id: the identity interface, held once more.
template <class Identity, class Peer>
HRESULT AnswerPeerId(Peer* peer, REFIID riid, REFIID peerId, void** object)
{
    if (!IsEqualIID(riid, peerId))
        return E_NOINTERFACE;
    Identity* identity = peer;
    identity->AddRef();
    *object = identity;
    return S_OK;
}
