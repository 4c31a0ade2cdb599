#pragma once
// What Init reads from the FDT documents: the application id and operation phase texts, and the dialog type
// that the called function chooses.
#include "platform/com/ComTypes.h"
#include "platform/com/HResult.h"

// FDT application ids as the system numbers them; 13 is the system's own for "MainOperation".
constexpr LONG FDT_APPID_UNKNOWN = 0;
constexpr LONG FDT_APPID_ADJUST_SET_VALUE = 1;
constexpr LONG FDT_APPID_ASSET_MANAGEMENT = 2;
constexpr LONG FDT_APPID_AUDIT_TRAIL = 3;
constexpr LONG FDT_APPID_CONFIGURATION = 4;
constexpr LONG FDT_APPID_DIAGNOSIS = 5;
constexpr LONG FDT_APPID_FORCE = 6;
constexpr LONG FDT_APPID_MANAGEMENT = 7;
constexpr LONG FDT_APPID_OBSERVE = 8;
constexpr LONG FDT_APPID_OFFLINE_COMPARE = 9;
constexpr LONG FDT_APPID_OFFLINE_PARAMETERIZE = 10;
constexpr LONG FDT_APPID_ONLINE_COMPARE = 11;
constexpr LONG FDT_APPID_ONLINE_PARAMETERIZE = 12;
constexpr LONG LUMIVEX_APPID_MAIN_OPERATION = 13;

// Text tables of the FDT enumerations: exact, case-sensitive; the first match wins; no match is E_FAIL and
// leaves the target unchanged.
HRESULT FdtApplicationIdFromText(const wchar_t* text, LONG* applicationId);
HRESULT FdtOperationPhaseFromText(const wchar_t* text, LONG* operationPhase);

// The dialog type that an application id (and, for id 0, the function name) chooses at Init. changed is
// false when the type stays as it is; checkCyclic says whether the cyclic-update pane is refreshed.
struct SFdtDialogChoice {
    bool changed = false;
    LONG dialogType = 0;
    LONG applicationId = 0;
    bool checkCyclic = false;
};
SFdtDialogChoice ChooseFdtDialogType(LONG applicationId, const wchar_t* functionName);
