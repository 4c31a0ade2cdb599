/*
 * Builds parameter entries and hands out a fixed table of six of them. An entry's name is either
 * borrowed from the caller or held in a buffer the entry owns, and pszName is the pointer to read
 * in both cases. TakeOwnedName switches an entry to its own buffer, and copying duplicates an
 * owned name but shares a borrowed one. GetDefaultParameterMap builds its table on the first call
 * and returns either that shared table or a new copy.
 */
#include "FDT_Toolkit/include/SParamEntry.h"

#include <algorithm>
#include <cwchar>

#include "platform/atl/Window.h"
#include "platform/win/WindowResources.h"

namespace {

constexpr ULONG kFixedEntryCount = 6;
constexpr INT kHeaderControlId = 3014;
constexpr const wchar_t* kFixedFormat = L"%s";

SParamEntry FixedEntry(ULONG paramId, const wchar_t* name, INT controlId)
{
    // The resource id 0 keeps the constructor from loading a string, so the entry borrows the
    // literal, which lives as long as the program.
    return SParamEntry(paramId, name, 0, controlId, kFixedFormat, VQFDT_PS_NEW_ENTRY, VQFDT_PC_NEW_ENTRY,
                       nullptr, nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
}
}  // namespace

SParamEntry::SParamEntry() noexcept = default;

SParamEntry::SParamEntry(ULONG paramId, const wchar_t* name, INT nameResourceId, INT controlId,
                         const wchar_t* format, ULONG status, ULONG classFlags, HWND controlWindow,
                         HWND markerWindow, INT marker, ULONG statusMask, ULONG cycleTime, INT unitControlId)
    : ulParamId(paramId),
      pszName(name),
      nNameResourceId(nameResourceId),
      nControlId(controlId),
      pszFormat(format),
      ulStatus(status),
      bMarker(marker),
      hWndControl(controlWindow),
      hWndMarker(markerWindow),
      ulClass(classFlags),
      ulStatusMask(statusMask),
      ulCycleTime(cycleTime),
      nUnitControlId(unitControlId)
{
    // Without a resource id the name stays borrowed, so the caller's text must outlive this entry
    // and its copies.
    if (nameResourceId == 0)
        return;
    wchar_t loaded[kMaxResourceNameLength + 1] = {};
    const int length = LoadString(AtlGetResourceInstance(), static_cast<UINT>(nameResourceId), loaded,
                                  static_cast<int>(kMaxResourceNameLength + 1));
    // LoadString returns the length without the terminator and 0 when nothing was loaded. In that
    // case a private copy of name is used, if there is one.
    if (length > 0) {
        TakeOwnedName(loaded, static_cast<size_t>(length));
    } else if (name != nullptr) {
        TakeOwnedName(name, std::wcslen(name));
    }
}

SParamEntry::SParamEntry(const SParamEntry& source) { *this = source; }

SParamEntry& SParamEntry::operator=(const SParamEntry& source)
{
    // Self-assignment must end here, because the reset below would free the very name that is
    // copied afterwards.
    if (this == &source)
        return *this;
    ulParamId = source.ulParamId;
    nNameResourceId = source.nNameResourceId;
    nControlId = source.nControlId;
    pszFormat = source.pszFormat;
    ulStatus = source.ulStatus;
    bMarker = source.bMarker;
    hWndControl = source.hWndControl;
    hWndMarker = source.hWndMarker;
    ulClass = source.ulClass;
    usEnumKind = source.usEnumKind;
    varEnumList = source.varEnumList;
    ulStatusMask = source.ulStatusMask;
    ulCycleTime = source.ulCycleTime;
    nUnitControlId = source.nUnitControlId;
    m_ownedName.reset();
    pszName = source.pszName;
    // Two entries never share an owned name.
    if (source.OwnsName() && source.pszName != nullptr)
        TakeOwnedName(source.pszName, std::wcslen(source.pszName));
    return *this;
}

void SParamEntry::TakeOwnedName(const wchar_t* name, size_t length)
{
    // The assignment frees the former buffer before the copy reads name, so name must not point
    // into it.
    m_ownedName = std::make_unique<wchar_t[]>(length + 1);
    std::copy_n(name, length, m_ownedName.get());
    m_ownedName[length] = L'\0';
    pszName = m_ownedName.get();
}

SParamEntry* GetDefaultParameterMap(ULONG* count, bool copy)
{
    // The lambda runs once, even with concurrent first callers. The extra seventh element stays
    // default-constructed and is not part of the reported count.
    static SParamEntry* const fixedTable = [] {
        // Kept until the process ends.
        auto* table = new SParamEntry[kFixedEntryCount + 1];
        table[0] = FixedEntry(1, L"DeviceType", 0);
        table[1] = FixedEntry(990, L"DeviceType", kHeaderControlId);
        table[2] = FixedEntry(991, L"Description", kHeaderControlId);
        table[3] = FixedEntry(996, L"Tag", kHeaderControlId);
        table[4] = FixedEntry(980, L"DevicePicture", 0);
        table[5] = FixedEntry(981, L"Manufacturer", 0);
        return table;
    }();
    if (count != nullptr)
        *count = kFixedEntryCount;
    // The shared table must not be deleted, and a change made to it shows up in later calls and in
    // copies taken later.
    if (!copy)
        return fixedTable;
    // The caller owns this array and releases it with delete[].
    auto* table = new SParamEntry[kFixedEntryCount + 1];
    std::copy_n(fixedTable, kFixedEntryCount, table);
    return table;
}
