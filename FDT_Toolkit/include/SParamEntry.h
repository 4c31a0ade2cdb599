#pragma once
// One entry of the Parameter Map: a parameter that the user interface shows, with its display, status word,
// class flags, enumeration and cycle time. The table is an array of entries; the entry after the last
// parameter has no name and ends it.
#include <memory>

#include "VqFdtParamFlags.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinTypes.h"

struct SParamEntry {
    static constexpr ULONG kTerminatorId = 0xFFFFFFFF;
    static constexpr size_t kMaxResourceNameLength = 255;

    // A terminator: id -1, no name, status 0x71, class 0x80000000, every status bit in the mask.
    SParamEntry() noexcept;
    // A non-zero name resource id makes the entry own its name: the string of that id in the module's
    // string table (at most 255 characters) when it is there and not empty, else a copy of the given name.
    SParamEntry(ULONG paramId, const wchar_t* name, INT nameResourceId, INT controlId, const wchar_t* format,
                ULONG status, ULONG classFlags, HWND controlWindow, HWND markerWindow, INT marker,
                ULONG statusMask, ULONG cycleTime, INT unitControlId);
    SParamEntry(const SParamEntry& source);
    SParamEntry& operator=(const SParamEntry& source);
    ~SParamEntry() = default;

    // Destroys every entry of an array made by array allocation, those beyond the count included.
    static void DeleteArray(SParamEntry* entries) noexcept { delete[] entries; }

    bool OwnsName() const noexcept { return nNameResourceId != 0; }
    // A status update keeps the bits outside the mask and takes those inside it.
    ULONG MaskedStatus(ULONG update) const noexcept { return (ulStatus & ~ulStatusMask) | (update & ulStatusMask); }

    ULONG ulParamId = kTerminatorId;
    const wchar_t* pszName = nullptr;
    INT nNameResourceId = 0;
    INT nControlId = 0;
    const wchar_t* pszFormat = nullptr;  // not owned
    ULONG ulStatus = VQFDT_PS_NEW_ENTRY;
    INT bMarker = 0;
    HWND hWndControl = nullptr;
    HWND hWndMarker = nullptr;
    ULONG ulClass = VQFDT_PC_NEW_ENTRY;
    USHORT usEnumKind = VQFDT_ENUM_NONE;
    CComVariant varEnumList;
    ULONG ulStatusMask = VQFDT_PS_MASK_ALL;
    ULONG ulCycleTime = 0;
    INT nUnitControlId = 0;

private:
    void TakeOwnedName(const wchar_t* name, size_t length);

    // Holds the name when the entry owns it; pszName then points into it.
    std::unique_ptr<wchar_t[]> m_ownedName;
};

// The six fixed identification entries and the terminator, made once per process. With copy set, a new
// array of seven entries that the caller destroys with SParamEntry::DeleteArray; else the fixed table
// itself. The count is 6.
SParamEntry* GetDefaultParameterMap(ULONG* count, bool copy);
