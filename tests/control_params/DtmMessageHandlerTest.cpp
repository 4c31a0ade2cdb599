// The control's rows of the DTM's messages, ahead of the toolkit's chain.
#include "ApplyFixture.h"

#include <memory>

#include "FDT_Toolkit/values/XMLNodeValues.h"

namespace {

using Trace = std::vector<std::wstring>;

CComVariant Pair(const CComVariant& first, const CComVariant& second)
{
    return dtmsim::MakeVariantArray({first, second});
}

class DtmMessageHandlerTest : public ApplyFixture {
protected:
    // The shown page holds the tag and the damping (entries after the toolkit's reserved ones).
    void PutOnPage(std::initializer_list<ULONG> ids)
    {
        const ULONG reserved = control->GetParamCount();
        const ULONG count = reserved + static_cast<ULONG>(ids.size());
        auto entries = std::make_unique<SParamEntry[]>(count + 1);
        for (ULONG i = 0; i < reserved; ++i)
            entries[i] = control->GetParamMap()[i];
        ULONG next = reserved;
        for (ULONG id : ids) {
            entries[next].ulParamId = id;
            entries[next].pszName = L"on the page";
            ++next;
        }
        control->SetParamMap(std::move(entries), count);
    }
    std::wstring HeldValue(ULONG variableId)
    {
        CComBSTR text;
        const std::wstring query = L"//VARIABLE[@ID=\"" + std::to_wstring(variableId) + L"\"]/../@value";
        GetXMLNodeBSTR(&text, control->MenuDocument(), CComBSTR(query.c_str()));
        return text.Str();
    }
    static bool Has(const Trace& calls, const std::wstring& call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(DtmMessageHandlerTest, OutsideChangesReachTheDocumentThePageAndTheCache)
{
    struct Case {
        const char* what;
        ULONG message;
        LONG dialogType;
        ULONG id;
        CComVariant value;
        bool cachedAfter;        // an invalid value waits in the cache
        size_t validations;      // the page's validation, or the DTM's check of a value not on the page
        std::wstring heldValue;  // the held document's value attribute of the variable afterwards
    };
    const Case cases[] = {
        {"valid, on the page", VQFDT_MSG_DATASET_CHANGED, VQFDT_DLG_OFFLINE, 1031, CComVariant(L"PT-5"), false, 1, L"PT-5"},
        {"invalid, on the page", VQFDT_MSG_DATASET_CHANGED, VQFDT_DLG_OFFLINE, 1032, CComVariant(99.0f), true, 1, L"99"},
        {"not on the page", VQFDT_MSG_DATASET_CHANGED, VQFDT_DLG_OFFLINE, 1029, CComVariant(1), false, 1, L"1"},
        {"a data-set change online", VQFDT_MSG_DATASET_CHANGED, VQFDT_DLG_ONLINE, 1031, CComVariant(L"PT-6"), false, 0,
         L"PT-100-01"},
        {"an online change online", VQFDT_MSG_ONLINE_VALUE_CHANGED, VQFDT_DLG_ONLINE, 1031, CComVariant(L"PT-6"), false, 1,
         L"PT-100-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(simulator->Device().menuDocument.c_str())));
        ShowPage(c.dialogType, kOfflinePage);
        PutOnPage({1031, 1032});
        Send(c.message, Pair(CComVariant(c.id), c.value));
        EXPECT_EQ(IsCached(c.id), c.cachedAfter);
        EXPECT_EQ(simulator->CountCalls("IvqFdtEddServices::ValidateValue"), c.validations);
        EXPECT_EQ(HeldValue(c.id - 1000), c.heldValue);
        control->ChangeCache().RemoveOutdatedParams(c.dialogType, LUMIVEX_CACHE_STAMP_CHECK);
    }
}

TEST_F(DtmMessageHandlerTest, AnOnlineChangeReadsTheDeviceAgain)
{
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    control->SetReadDevice(false);
    Send(VQFDT_MSG_ONLINE_VALUE_CHANGED, Pair(CComVariant(1028u), CComVariant(3.0f)));
    EXPECT_TRUE(control->ReadsDevice());
    EXPECT_TRUE(Has(control->TakeCalls(), L"ValuesShown"));
}

TEST_F(DtmMessageHandlerTest, TheApplysOwnDataSetWriteIsNoOutsideChange)
{
    PutOnPage({1031});
    Cache(1031, CComVariant(L"PT-7"), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    EXPECT_EQ(S_OK, control->Apply());
    // The simulator reported the write back while it ran; the value went its way and nothing re-validated.
    EXPECT_EQ(simulator->MessagesToControl(VQFDT_MSG_DATASET_CHANGED).size(), 1u);
    EXPECT_EQ(simulator->CountCalls("IvqFdtEddServices::ValidateValue"), 0u);
    EXPECT_EQ(HeldValue(31), L"PT-100-01");
    EXPECT_FALSE(IsCached(1031));
}

TEST_F(DtmMessageHandlerTest, NewDocuments)
{
    const std::wstring menuDisplay = simulator->Device().menuDocument;
    const std::wstring other = L"<MENU ID=\"0\" name=\"Other\"/>";
    struct Case {
        const char* what;
        LONG application;
        ULONG message;
        CComVariant data;
        HRESULT result;
        Trace calls;
        bool keepsTree;
    };
    const Case cases[] = {
        {"no text", 13, LUMIVEX_MSG_NEW_DOCUMENT, CComVariant(5), E_FAIL, {}, false},
        {"menu display refuses another document", 1, LUMIVEX_MSG_NEW_DOCUMENT, CComVariant(other.c_str()), S_OK,
         {L"ValuesShown"}, false},
        {"menu display takes its own", 1, LUMIVEX_MSG_NEW_DOCUMENT, CComVariant(menuDisplay.c_str()), S_OK,
         {L"SetNewDocument"}, false},
        {"any document elsewhere", 13, LUMIVEX_MSG_NEW_DOCUMENT, CComVariant(other.c_str()), S_OK, {L"SetNewDocument"},
         false},
        {"keeping the tree", 13, LUMIVEX_MSG_NEW_DOCUMENT_KEEP_TREE, CComVariant(other.c_str()), S_OK,
         {L"SetNewDocument"}, true},
        {"replacing", 13, LUMIVEX_MSG_REPLACE_DOCUMENT, CComVariant(other.c_str()), S_OK, {L"SetNewDocument"}, false},
        {"replacing without text", 13, LUMIVEX_MSG_REPLACE_DOCUMENT, CComVariant(5), E_FAIL, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control->SetApplication(c.application);
        control->SetKeepTree(false);
        control->SetReadDevice(true);
        EXPECT_EQ(Send(c.message, c.data), c.result);
        EXPECT_EQ(control->TakeCalls(), c.calls);
        EXPECT_EQ(control->KeepsTree(), c.keepsTree);
        // A replaced document (or a refused replacement) skips the next device read.
        EXPECT_EQ(control->ReadsDevice(), c.message != LUMIVEX_MSG_REPLACE_DOCUMENT);
    }
}

TEST_F(DtmMessageHandlerTest, TheEndOfAMethodOrAnActionList)
{
    struct Case {
        const char* what;
        ULONG message;
        CComVariant data;
        HRESULT result;
        bool ownRequestEnded;
    };
    const CComVariant own(kInvokeId);
    const CComVariant other(L"someone else");
    const Case cases[] = {
        {"our method", LUMIVEX_MSG_METHOD_DONE, Pair(own, CComVariant(77u)), S_OK, true},
        {"another's method", LUMIVEX_MSG_METHOD_DONE, Pair(other, CComVariant(77u)), S_OK, false},
        {"our action list", LUMIVEX_MSG_ACTION_DONE, dtmsim::MakeVariantArray({own}), S_OK, true},
        {"no array", LUMIVEX_MSG_ACTION_DONE, CComVariant(kInvokeId), E_POINTER, false},
        {"an empty array", LUMIVEX_MSG_METHOD_DONE, dtmsim::MakeVariantArray({}), DISP_E_BADINDEX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control->SetMethodRunning(true);
        EXPECT_EQ(Send(c.message, c.data), c.result);
        EXPECT_EQ(control->IsMethodRunning(), !c.ownRequestEnded);
        const Trace calls = control->TakeCalls();
        EXPECT_EQ(Has(calls, L"Progress 100"), c.ownRequestEnded);
        // After a method the cyclic update comes back once the control is idle.
        EXPECT_EQ(Has(calls, L"Delayed 1"), c.message == LUMIVEX_MSG_METHOD_DONE && SUCCEEDED(c.result));
    }
}

TEST_F(DtmMessageHandlerTest, ADeviceValueOfThisAndOfAnotherRequester)
{
    PutOnPage({1031});
    Cache(1031, CComVariant(L"edit"), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    const auto value = [](const wchar_t* requester) {
        return dtmsim::MakeVariantArray({CComVariant(1031u), CComVariant(L"device"), CComVariant(requester)});
    };
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_DEVICE_VALUE, value(L"someone else")));
    EXPECT_TRUE(IsCached(1031));
    control->SetDirtyFlag(true);
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_DEVICE_VALUE, value(kInvokeId)));
    EXPECT_FALSE(IsCached(1031));
    EXPECT_FALSE(control->IsDirty());
}

TEST_F(DtmMessageHandlerTest, OperationStatesKeepTheirLowBits)
{
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_OPERATION_STATE, CComVariant(0x0Cu)));
    EXPECT_EQ(control->OperationState(), 4u);
    EXPECT_TRUE(control->ApplyFinishedEvent().IsSet());
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_OPERATION_STATE, CComVariant(0u)));
    EXPECT_EQ(control->OperationState(), 0u);
}

TEST_F(DtmMessageHandlerTest, TheEndOfAnOfflineUploadDropsTheCachedChanges)
{
    Cache(1031, CComVariant(L"edit"), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_OPERATION_STATE, CComVariant(LUMIVEX_OPERATION_UPLOAD)));
    EXPECT_TRUE(IsCached(1031));
    simulator->ClearCalls();
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_OPERATION_STATE, CComVariant(LUMIVEX_OPERATION_IDLE)));
    EXPECT_FALSE(IsCached(1031));  // the uploaded values win
    EXPECT_TRUE(control->ForcesRedisplay());
    const DtmCall* ended = simulator->LastCall("IvqFdtDtmMessage::Message");
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(dtmsim::ToULong(ended->arguments[0]).value_or(0), LUMIVEX_DTMMSG_TRANSFER_ENDED);
    EXPECT_EQ(dtmsim::ValueText(ended->arguments[1]), kInvokeId);
    // The DTM's own list of changed values is taken in again.
    EXPECT_TRUE(IsCached(1032));
}

TEST_F(DtmMessageHandlerTest, TextsAndDisplaysEnabled)
{
    EXPECT_EQ(S_OK, Send(VQFDT_MSG_STORE_TEXT, CComVariant(L"kept")));
    EXPECT_EQ(S_OK, Send(VQFDT_MSG_STORE_TEXT, CComVariant(12)));
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    simulator->SetDTMState(kInvokeId, LUMIVEX_DTM_STATE_CONNECTED);
    control->TakeCalls();
    Send(VQFDT_MSG_ENABLE_DISPLAYS, CComVariant(true));
    EXPECT_TRUE(Has(control->TakeCalls(), L"Delayed 1"));
    ShowPage(VQFDT_DLG_OFFLINE, kOfflinePage);
    Send(VQFDT_MSG_ENABLE_DISPLAYS, CComVariant(true));
    EXPECT_FALSE(Has(control->TakeCalls(), L"Delayed 1"));
}

}  // namespace
