// The FDT enumeration texts that Init reads and the dialog type that the called function chooses.
#include <gtest/gtest.h>

#include "FDT_Toolkit/include/VqFdtFunctionTables.h"

namespace {

// A match is exact in case and length, and a failed lookup must leave the caller's value as it
// was. The preset -5 makes that visible, because no known text maps to it.
TEST(FdtFunctionTablesTest, ApplicationIdTexts)
{
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        LONG value;
    };
    // The twelve known texts give 1 to 12 in table order. A changed case, a trailing space or an
    // empty text fails, so L"fdtDiagnosis" gives 5 while L"fdtDiagnosis " leaves -5.
    const Case cases[] = {
        {L"fdtAdjustSetValue", S_OK, 1},       {L"fdtAssetManagement", S_OK, 2},
        {L"fdtAuditTrail", S_OK, 3},           {L"fdtConfiguration", S_OK, 4},
        {L"fdtDiagnosis", S_OK, 5},            {L"fdtForce", S_OK, 6},
        {L"fdtManagement", S_OK, 7},           {L"fdtObserve", S_OK, 8},
        {L"fdtOfflineCompare", S_OK, 9},       {L"fdtOfflineParameterize", S_OK, 10},
        {L"fdtOnlineCompare", S_OK, 11},       {L"fdtOnlineParameterize", S_OK, 12},
        {L"fdtonlineparameterize", E_FAIL, -5}, {L"FdtDiagnosis", E_FAIL, -5},
        {L"fdtIdentify", E_FAIL, -5},           {L"fdtMainOperation", E_FAIL, -5},
        {L"", E_FAIL, -5},                      {L"fdtDiagnosis ", E_FAIL, -5},
    };
    for (const Case& c : cases) {
        // Set anew for each row, so a result from the row before cannot pass for this one.
        LONG value = -5;
        EXPECT_EQ(FdtApplicationIdFromText(c.text, &value), c.hr);
        EXPECT_EQ(value, c.value);
    }
    LONG value = -5;
    EXPECT_EQ(FdtApplicationIdFromText(nullptr, &value), E_FAIL);
    EXPECT_EQ(value, -5);
}

TEST(FdtFunctionTablesTest, OperationPhaseTexts)
{
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        LONG value;
    };
    // The values are 0, 1, 2 and 4, with no phase at 3. Since 0 is a real result here, the
    // untouched marker is -1.
    const Case cases[] = {
        {L"notSupported", S_OK, 0}, {L"engineering", S_OK, 1}, {L"commissioning", S_OK, 2},
        {L"runtime", S_OK, 4},      {L"Runtime", E_FAIL, -1},  {L"maintenance", E_FAIL, -1},
    };
    for (const Case& c : cases) {
        LONG value = -1;
        EXPECT_EQ(FdtOperationPhaseFromText(c.text, &value), c.hr);
        EXPECT_EQ(value, c.value);
    }
}

TEST(FdtFunctionTablesTest, DialogTypeByApplicationId)
{
    struct Case {
        LONG applicationId;
        const wchar_t* name;
        bool changed;
        LONG dialogType;
        LONG finalApplicationId;
        bool checkCyclic;
    };
    // The name counts only while the id is 0: L"MainOperation" then turns into id 13 with dialog
    // type 2, but with id 1 the same name changes nothing. Id 13 given directly also picks type 2,
    // again without the cyclic check.
    const Case cases[] = {
        {0, L"MainOperation", true, 2, 13, false},
        {0, L"mainOperation", false, 0, 0, false},
        {0, L"Other", false, 0, 0, false},
        {0, nullptr, false, 0, 0, false},
        {1, L"MainOperation", false, 0, 1, false},
        {2, nullptr, false, 0, 2, false},
        {3, nullptr, false, 0, 3, false},
        {4, nullptr, true, 2, 4, true},
        {5, nullptr, true, 4, 5, true},
        {6, nullptr, false, 0, 6, false},
        {7, nullptr, false, 0, 7, false},
        {8, nullptr, true, 4, 8, true},
        {9, nullptr, true, 2, 9, true},
        {10, nullptr, true, 2, 10, true},
        {11, nullptr, true, 4, 11, true},
        {12, nullptr, true, 4, 12, true},
        {13, nullptr, true, 2, 13, false},
        {14, nullptr, false, 0, 14, false},
    };
    for (const Case& c : cases) {
        const SFdtDialogChoice choice = ChooseFdtDialogType(c.applicationId, c.name);
        SCOPED_TRACE(c.applicationId);
        EXPECT_EQ(choice.changed, c.changed);
        // Without a change the row's dialogType of 0 is just a filler, so it is not compared.
        if (c.changed) {
            EXPECT_EQ(choice.dialogType, c.dialogType);
        }
        EXPECT_EQ(choice.applicationId, c.finalApplicationId);
        EXPECT_EQ(choice.checkCyclic, c.checkCyclic);
    }
}

}  // namespace
