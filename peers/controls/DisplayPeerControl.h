#pragma once
// The frame every display stand-in is made in: created by kind, reached again from any of its interfaces
// by the class's own id (Peer::kPeerId, answered with the identity interface), and the answers of the
// interfaces all display controls have.
#include "DisplayControlBase.h"
#include "PeerControlKind.h"
#include "PeerObject.h"
#include "platform/com/ComObject.h"

template <class Peer, class Identity, class... Others>
class DisplayPeerControl : public ComObject<Identity, Others...>, public DisplayControlBase {
public:
    explicit DisplayPeerControl(PeerControlKind kind) : m_kind(kind) {}

    static HRESULT Create(PeerControlKind kind, REFIID riid, void** object)
    {
        return CreatePeerObject<Peer>(riid, object, kind);
    }
    // The stand-in behind an interface of one; null for any other object.
    static CComPtr<Peer> FromUnknown(IUnknown* unknown)
    {
        return PeerObjectFromUnknown<Peer, Identity>(unknown, Peer::kPeerId);
    }

    PeerControlKind Kind() const { return m_kind; }

    HRESULT SetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok) override
    {
        return AnswerSetItem(itemId, eventSink, ok);
    }
    // IvqFdtHostedControl
    HRESULT ReleaseControl(VARIANT_BOOL* released) override { return AnswerReleaseControl(released); }
    // IvqFdtTranslationEvent
    HRESULT OnLanguageChanged(LONG language) override { return AnswerLanguageChanged(language); }

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** object) override
    {
        return AnswerPeerId<Identity>(static_cast<Peer*>(this), riid, Peer::kPeerId, object);
    }

private:
    const PeerControlKind m_kind;
};
