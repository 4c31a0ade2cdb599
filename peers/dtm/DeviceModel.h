#pragma once
// What the simulator knows of its device, as loaded from a device file (examples/README-device-format.md).
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"

struct SimParameter {
    ULONG id = 0;
    std::wstring name;
    VARTYPE type = VT_R4;
    CComVariant dataSetValue;  // the value in the data set (offline)
    CComVariant deviceValue;   // the value in the device
    CComVariant onlineValue;   // the DTM's kept online value (information kind 0x200000); written to the
                               // device by a device write, refreshed by a device read
    CComVariant storedValue;   // the value last stored (compared by validation)
    CComVariant minimum;       // VT_EMPTY: no limit
    CComVariant maximum;
    CComVariant defaultValue;
    std::wstring unit;
    ULONG unitParameter = 0;  // non-zero: the unit is the enumeration text of that parameter
    ULONG handling = 0;       // handling and class value (information kind 1)
    ULONG status = 0x11;      // status word: editable and readable
    std::wstring help;
    std::wstring invalidName;    // first text of the invalid-value message (kind 0x4)
    std::wstring invalidDetail;  // second text (kind 0x100000)
    LONG enumKind = 0;           // 0 none, 1 enumeration, 2 bit enumeration
    std::vector<std::wstring> enumEntries;  // "value;text"
    bool usesValueCheck = false;
    ULONG valueObject = 0;  // the value object of the variable (GetValueObject); 0: the item itself
    bool changed = false;   // listed by GetChangedValues
};

// What a method or an action list does when it runs.
struct SimRun {
    ULONG itemId = 0;
    ULONG actionCode = 0;   // the request: 0x10000 METHOD, 0x1001D MENU shown, 0x10009..0x10011 action list
    DWORD durationMs = 0;   // time until the end message
    bool fails = false;     // the request is refused
    std::vector<std::pair<ULONG, std::wstring>> sets;  // parameter id, value text
};

struct SimFunction {
    LONG functionId = 0;
    std::wstring name;           // fdt:name
    std::wstring applicationId;  // empty: none
    bool standard = false;       // StandardFunction rather than Function
};

struct DeviceModel {
    std::wstring name;
    std::vector<SimParameter> parameters;
    std::map<ULONG, CComVariant> itemInfo;  // GetItemInfo answers by item id
    bool displayFlag = false;
    std::vector<SimRun> runs;
    std::map<std::wstring, std::wstring> images;  // name -> path
    std::map<LCID, std::string> localizations;     // language -> document text (UTF-8)
    std::wstring menuDocument;
    std::vector<SimFunction> functions;
    std::wstring functionsDocument;  // given whole in the file, replaces the built one

    // The first parameter with the id, found through an index so that large devices stay linear.
    SimParameter* FindParameter(ULONG id);
    const SimParameter* FindParameter(ULONG id) const;
    const SimRun* FindRun(ULONG itemId, ULONG actionCode) const;

private:
    void IndexParameters() const;

    // `parameters` is changed freely by loaders and tests: the index is made again when its size changed
    // or an entry no longer matches.
    mutable std::unordered_map<ULONG, size_t> m_parameterIndex;
    mutable size_t m_indexedCount = 0;
    mutable ULONG m_lastIndexedId = 0;  // the id of the last entry indexed, to tell an append from an edit
};
