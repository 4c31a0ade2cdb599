#include "PeerControlClasses.h"

#include "DisplayObjectControl.h"
#include "ParamGroupDisplayControl.h"
#include "StatusBarControl.h"
#include "platform/com/ComCreate.h"

namespace {

struct PeerControlClass {
    const CLSID* clsid;
    PeerControlKind kind;
};

// Eight class ids share three classes; the kind is what still tells a bar from a header once the
// object exists.
constexpr PeerControlClass kPeerControlClasses[] = {
    {&CLSID_vqHeaderControl, PeerControlKind::Header},
    {&CLSID_vqStatusBarControl, PeerControlKind::StatusBar},
    {&CLSID_vqBarControl, PeerControlKind::Bar},
    {&CLSID_vqChartControl, PeerControlKind::Chart},
    {&CLSID_vqGraphControl, PeerControlKind::Graph},
    {&CLSID_vqGridControl, PeerControlKind::Grid},
    {&CLSID_vqBitEnumerationControl, PeerControlKind::BitEnumeration},
    {&CLSID_vqPredefinedNumberControl, PeerControlKind::PredefinedNumber},
};

HRESULT CreatePeerControl(PeerControlKind kind, IUnknown* outer, REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    // Aggregation is refused only after *object was set to null, so the caller finds no stale
    // pointer after this failure.
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    switch (kind) {
    case PeerControlKind::StatusBar:
        return StatusBarControl::Create(riid, object);
    case PeerControlKind::Chart:
    case PeerControlKind::Graph:
    case PeerControlKind::Grid:
        return DisplayObjectControl::Create(kind, riid, object);
    case PeerControlKind::Header:
    case PeerControlKind::Bar:
    case PeerControlKind::BitEnumeration:
    case PeerControlKind::PredefinedNumber:
        return ParamGroupDisplayControl::Create(kind, riid, object);
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here.
    return E_UNEXPECTED;
}

}  // namespace

void RegisterPeerControlClasses()
{
    for (const PeerControlClass& entry : kPeerControlClasses) {
        // Copied out of the table entry so that the lambda can hold the kind by value and does not
        // refer to the loop variable after the loop has ended.
        const PeerControlKind kind = entry.kind;
        RegisterComClass(*entry.clsid, [kind](IUnknown* outer, REFIID riid, void** object) {
            return CreatePeerControl(kind, outer, riid, object);
        });
    }
}

void RevokePeerControlClasses()
{
    for (const PeerControlClass& entry : kPeerControlClasses)
        RevokeComClass(*entry.clsid);
}
