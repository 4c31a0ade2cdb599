/*
 * Tells the control kinds apart and gives each a printable name. A new kind needs a case in the
 * name switch and in the one that creates the controls.
 */
#pragma once
// The kinds of the maker's controls that the stand-ins play.
#include <string_view>

enum class PeerControlKind {
    Header,
    StatusBar,
    Bar,
    Chart,
    Graph,
    Grid,
    BitEnumeration,
    PredefinedNumber,
};

constexpr std::wstring_view PeerControlKindName(PeerControlKind kind)
{
    switch (kind) {
    case PeerControlKind::Header: return L"Header";
    case PeerControlKind::StatusBar: return L"StatusBar";
    case PeerControlKind::Bar: return L"Bar";
    case PeerControlKind::Chart: return L"Chart";
    case PeerControlKind::Graph: return L"Graph";
    case PeerControlKind::Grid: return L"Grid";
    case PeerControlKind::BitEnumeration: return L"BitEnumeration";
    case PeerControlKind::PredefinedNumber: return L"PredefinedNumber";
    }
    // Only a value outside the enumerators gets here, and its name is empty.
    return L"";
}
