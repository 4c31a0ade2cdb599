/*
 * Translates FDT application ids and operation phases from text to numbers and chooses the dialog
 * type for an application id. Both translations run through the same Lookup over a constant table.
 * ChooseFdtDialogType is a separate step that works on the numeric id and needs the function name
 * just for the unknown id.
 */
#include "FDT_Toolkit/include/VqFdtFunctionTables.h"

#include <cwchar>
#include <iterator>

#include "FDT_Toolkit/include/VqFdtParamFlags.h"

namespace {
struct STextValue {
    const wchar_t* text;
    LONG value;
};

constexpr STextValue kApplicationIds[] = {
    {L"fdtAdjustSetValue", FDT_APPID_ADJUST_SET_VALUE},
    {L"fdtAssetManagement", FDT_APPID_ASSET_MANAGEMENT},
    {L"fdtAuditTrail", FDT_APPID_AUDIT_TRAIL},
    {L"fdtConfiguration", FDT_APPID_CONFIGURATION},
    {L"fdtDiagnosis", FDT_APPID_DIAGNOSIS},
    {L"fdtForce", FDT_APPID_FORCE},
    {L"fdtManagement", FDT_APPID_MANAGEMENT},
    {L"fdtObserve", FDT_APPID_OBSERVE},
    {L"fdtOfflineCompare", FDT_APPID_OFFLINE_COMPARE},
    {L"fdtOfflineParameterize", FDT_APPID_OFFLINE_PARAMETERIZE},
    {L"fdtOnlineCompare", FDT_APPID_ONLINE_COMPARE},
    {L"fdtOnlineParameterize", FDT_APPID_ONLINE_PARAMETERIZE},
};

constexpr STextValue kOperationPhases[] = {
    {L"notSupported", 0},
    {L"engineering", 1},
    {L"commissioning", 2},
    {L"runtime", 4},
};

// The comparison is exact and case-sensitive: "runtime" gives 4, while "Runtime" gives E_FAIL. A
// null text also gives E_FAIL, and value is left untouched whenever no entry matches.
template <size_t N>
HRESULT Lookup(const STextValue (&table)[N], const wchar_t* text, LONG* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    if (text == nullptr)
        return E_FAIL;
    for (const STextValue& entry : table) {
        if (std::wcscmp(entry.text, text) == 0) {
            *value = entry.value;
            return S_OK;
        }
    }
    return E_FAIL;
}

constexpr const wchar_t* kMainOperationName = L"MainOperation";
}  // namespace

HRESULT FdtApplicationIdFromText(const wchar_t* text, LONG* applicationId)
{
    return Lookup(kApplicationIds, text, applicationId);
}

HRESULT FdtOperationPhaseFromText(const wchar_t* text, LONG* operationPhase)
{
    return Lookup(kOperationPhases, text, operationPhase);
}

SFdtDialogChoice ChooseFdtDialogType(LONG applicationId, const wchar_t* functionName)
{
    SFdtDialogChoice choice;
    choice.applicationId = applicationId;
    switch (applicationId) {
    case FDT_APPID_UNKNOWN:
        // An unknown id leads to a dialog just for this function name, and the id is then replaced
        // so that the caller can go on with a known one.
        if (functionName != nullptr && std::wcscmp(functionName, kMainOperationName) == 0) {
            choice.changed = true;
            choice.dialogType = VQFDT_DLG_OFFLINE;
            choice.applicationId = LUMIVEX_APPID_MAIN_OPERATION;
        }
        break;
    case FDT_APPID_CONFIGURATION:
    case FDT_APPID_OFFLINE_COMPARE:
    case FDT_APPID_OFFLINE_PARAMETERIZE:
        choice.changed = true;
        choice.dialogType = VQFDT_DLG_OFFLINE;
        choice.checkCyclic = true;
        break;
    case FDT_APPID_DIAGNOSIS:
    case FDT_APPID_OBSERVE:
    case FDT_APPID_ONLINE_COMPARE:
    case FDT_APPID_ONLINE_PARAMETERIZE:
        choice.changed = true;
        choice.dialogType = VQFDT_DLG_ONLINE;
        choice.checkCyclic = true;
        break;
    // This is the id substituted in the unknown case, so passing a returned id back in selects the
    // offline dialog again. The cyclic check is not requested here.
    case LUMIVEX_APPID_MAIN_OPERATION:
        choice.changed = true;
        choice.dialogType = VQFDT_DLG_OFFLINE;
        break;
    // Ids without a case, such as FDT_APPID_FORCE, keep the initial values of the choice apart
    // from the id itself.
    default:
        break;
    }
    return choice;
}
