// The cyclic update of the shown page, the delayed actions and the worker threads that carry them.
#include "WorkersFixture.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "control/params/SendMessageHelper.h"
#include "control/params/StartDelayedActionHelper.h"
#include "platform/com/ComCreate.h"
#include "platform/msxml/MsXml.h"

namespace {

class CyclicUpdateTest : public WorkersTest {
protected:
    size_t CycleMessages() const { return MessagesToDtm(VQFDT_DTMMSG_CYCLE_CHANGED).size(); }
    size_t ValuesShownMessages() const { return MessagesToDtm(LUMIVEX_DTMMSG_VALUES_SHOWN).size(); }
    std::vector<std::pair<ULONG, ULONG>> Parked() const
    {
        return {control->ParkedCycles().begin(), control->ParkedCycles().end()};
    }
};

TEST_F(CyclicUpdateTest, LeavingAPageWithoutPeriodicEntriesTellsTheDtmNothingAndClearsTheStartGuard)
{
    control->UseEntries({{1100, 0}, {1101, 0}});
    control->SetCyclicStartDone(true);
    EXPECT_EQ(control->StopDynamicUpdate(), S_OK);
    EXPECT_EQ(CycleMessages(), 0u);
    EXPECT_TRUE(Parked().empty());
    EXPECT_FALSE(control->CyclicStartDone());
}

TEST_F(CyclicUpdateTest, StoppingParksTheRunningCycleTimesAndAValueParkedFirstStays)
{
    control->UseEntries({{1100, 1000}, {1101, 0}, {1102, 250}});
    control->ParkCycle(6, 5000);
    control->SetCyclicStartDone(true);
    control->StopDynamicUpdate();
    EXPECT_EQ(control->CycleTimes(), (std::vector<ULONG>{0, 0, 0}));
    EXPECT_EQ(Parked(), (std::vector<std::pair<ULONG, ULONG>>{{6, 5000}, {8, 250}}));
    EXPECT_EQ(CycleMessages(), 1u);
    EXPECT_EQ(MessagesToDtm(VQFDT_DTMMSG_CYCLE_CHANGED)[0].ArgumentText(1), kInvokeId);
    EXPECT_FALSE(control->CyclicStartDone());
}

TEST_F(CyclicUpdateTest, StartingMovesTheParkedCycleTimesIntoTheMapAndTellsTheDtm)
{
    control->UseEntries({{1100, 0}, {1101, 0}, {1102, 0}});
    control->ParkCycle(6, 5000);
    control->ParkCycle(8, 250);
    EXPECT_EQ(control->StartDynamicUpdate(), S_OK);
    EXPECT_EQ(control->CycleTimes(), (std::vector<ULONG>{5000, 0, 250}));
    EXPECT_TRUE(Parked().empty());
    EXPECT_EQ(CycleMessages(), 1u);
    // Nothing parked: the DTM is told all the same.
    control->StartDynamicUpdate();
    EXPECT_EQ(CycleMessages(), 2u);
}

TEST_F(CyclicUpdateTest, TwoDelayedStartsDuringAReadLeadToOneStartAfterItAndBothWorkersEnd)
{
    control->UseEntries({{1100, 0}});
    control->ParkCycle(6, 5000);
    control->SetOperationState(4);
    control->SetCyclicStartDone(false);
    ASSERT_EQ(control->HandDelayedActionToWorker(1), S_OK);
    ASSERT_EQ(control->HandDelayedActionToWorker(1), S_OK);
    EXPECT_EQ(control->LiveWorkerCount(), 2);
    // While the read is pending the workers are told to ask again.
    for (int i = 0; i < 5; ++i)
        PumpWorkersUntil([] { return false; }, 1);
    EXPECT_EQ(control->cyclicStarts, 0);
    EXPECT_EQ(control->LiveWorkerCount(), 2);

    control->SetOperationState(0);
    ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
    EXPECT_EQ(control->cyclicStarts, 1);
    EXPECT_EQ(control->CycleTimes(), std::vector<ULONG>{5000});
    EXPECT_TRUE(control->CyclicStartDone());
}

TEST_F(CyclicUpdateTest, ADelayedActionOfAnIdleControlRunsAtOnceAndItsWorkerStillPausesBeforeItEnds)
{
    ASSERT_EQ(control->PostDelayedDtmNotification(), S_OK);
    ASSERT_TRUE(PumpWorkersUntil([&] { return ValuesShownMessages() == 1; }, 1));
    EXPECT_EQ(control->MessagesOf(LUMIVEX_MSG_DELAYED_ACTION), 1u);
    EXPECT_EQ(control->LiveWorkerCount(), 1);
    ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
    EXPECT_EQ(ValuesShownMessages(), 1u);
    // The guard holds until a poster clears it again.
    ASSERT_EQ(control->HandDelayedActionToWorker(2), S_OK);
    ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
    EXPECT_EQ(ValuesShownMessages(), 1u);
}

TEST_F(CyclicUpdateTest, AWorkersMessageRunsOnTheControlsThread)
{
    control->UseEntries({{1005, 0}});
    auto* work = new SendMessageHelper(CComVariant(static_cast<LONG>(VQFDT_MSG_PARAM_EDITED)), CComVariant(5));
    ASSERT_EQ(control->StartActXWorker(work), S_OK);
    ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
    ASSERT_EQ(control->messages.size(), 1u);
    EXPECT_EQ(control->messages[0].first, VQFDT_MSG_PARAM_EDITED);
    EXPECT_EQ(control->messages[0].second, std::this_thread::get_id());
}

TEST_F(CyclicUpdateTest, TheReleaseEndsWorkersThatStillPoll)
{
    control->SetOperationState(4);
    control->HandDelayedActionToWorker(1);
    control->HandDelayedActionToWorker(2);
    PumpWorkersUntil([] { return false; }, 2);
    ASSERT_EQ(control->LiveWorkerCount(), 2);
    EndWorkers();
    EXPECT_EQ(control->LiveWorkerCount(), 0);
    EXPECT_EQ(control->cyclicStarts, 0);
    EXPECT_EQ(ValuesShownMessages(), 0u);
    // Nothing new starts once the workers have been ended.
    EXPECT_EQ(control->HandDelayedActionToWorker(1), E_ABORT);
    EXPECT_EQ(control->LiveWorkerCount(), 0);
}

TEST_F(CyclicUpdateTest, WithoutAThreadTheDelayedActionRunsOnTheControlsThreadEvery100Ms)
{
    control->SetOperationState(4);
    RefuseThreadStarts(1);
    ASSERT_EQ(control->PostDelayedDtmNotification(), S_OK);
    EXPECT_EQ(GetLiveThreadCount(), 0);
    EXPECT_EQ(control->LiveWorkerCount(), 1);
    apartment->AdvanceAndPump(1000);
    EXPECT_EQ(ValuesShownMessages(), 0u);
    control->SetOperationState(0);
    apartment->AdvanceAndPump(ActXPause());
    EXPECT_EQ(ValuesShownMessages(), 1u);
    EXPECT_EQ(control->LiveWorkerCount(), 0);
}

TEST_F(CyclicUpdateTest, WithoutAThreadAnEditsValidationIsStillDelivered)
{
    control->UseEntries({{1005, 0}});
    RefuseThreadStarts(1);
    auto* work = new SendMessageHelper(CComVariant(static_cast<LONG>(VQFDT_MSG_PARAM_EDITED)), CComVariant(5));
    ASSERT_EQ(control->StartActXWorker(work), S_OK);
    EXPECT_EQ(control->MessagesOf(VQFDT_MSG_PARAM_EDITED), 0u);
    apartment->PumpPending();
    EXPECT_EQ(control->MessagesOf(VQFDT_MSG_PARAM_EDITED), 1u);
    EXPECT_EQ(control->LiveWorkerCount(), 0);
}

TEST_F(CyclicUpdateTest, WorkItemsWithoutAnInterfaceAnswerEPointer)
{
    StartDelayedActionHelper delayed{CComVariant(1)};
    SendMessageHelper message{CComVariant(1), CComVariant(2)};
    EXPECT_EQ(delayed.Run(nullptr), E_POINTER);
    EXPECT_EQ(message.Run(nullptr), E_POINTER);
    EXPECT_EQ(control->StartActXWorker(nullptr), E_INVALIDARG);
}

TEST_F(CyclicUpdateTest, ADelayedActionWithAnotherValueDoesNothing)
{
    EXPECT_EQ(control->ActiveXMessage(LUMIVEX_MSG_DELAYED_ACTION, CComVariant(7)), S_OK);
    EXPECT_EQ(control->ActiveXMessage(LUMIVEX_MSG_DELAYED_ACTION, CComVariant(L"x")), S_OK);
    EXPECT_EQ(control->cyclicStarts, 0);
    EXPECT_EQ(ValuesShownMessages(), 0u);
    control->SetMethodRunning(true);
    EXPECT_EQ(control->ActiveXMessage(LUMIVEX_MSG_DELAYED_ACTION, CComVariant(1)), S_FALSE);
}

TEST_F(CyclicUpdateTest, TheDynamicVariablesOfAKeptPageAreParkedAgainUnlessEditedOrRunning)
{
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
    document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<MENU ID=\"10\">"
                                               L"<ITEM><VALUE><VARIABLE ID=\"100\" class=\"DYNAMIC\"/></VALUE></ITEM>"
                                               L"<ITEM><VALUE><VARIABLE ID=\"101\" class=\"LOCAL|DYNAMIC\"/></VALUE></ITEM>"
                                               L"<ITEM><VALUE><VARIABLE ID=\"102\" class=\"DYNAMIC\"/></VALUE></ITEM>"
                                               L"<ITEM><VALUE><VARIABLE ID=\"103\" class=\"DYNAMIC\"/></VALUE></ITEM>"
                                               L"<ITEM><VALUE><VARIABLE ID=\"104\" class=\"LOCAL\"/></VALUE></ITEM>"
                                               L"<ITEM><VALUE><VARIABLE ID=\"999\" class=\"DYNAMIC\"/></VALUE></ITEM>"
                                               L"</MENU>"),
                                      &loaded));
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    control->UseDialogType(VQFDT_DLG_OFFLINE);
    control->UseEntries({{1100, 0}, {1101, 0}, {1102, 0}, {1103, 250}, {1104, 0}});
    // An edit waiting for Apply keeps its parameter out of the periodic reading.
    control->ChangeCache().SetParamToCache(VQFDT_DLG_OFFLINE, 1102, CComVariant(1), VQFDT_PS_CHANGED, 0x400);
    control->SetCyclicStartDone(true);
    ASSERT_EQ(control->RegisterDynamicVariables(CComQIPtr<IXMLDOMNode>(root)), S_OK);
    EXPECT_EQ(Parked(), (std::vector<std::pair<ULONG, ULONG>>{{6, 5000}, {7, 5000}}));
    EXPECT_FALSE(control->CyclicStartDone());
    ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
    EXPECT_EQ(control->cyclicStarts, 1);
    EXPECT_EQ(control->CycleTimes(), (std::vector<ULONG>{5000, 5000, 0, 250, 0}));
}

}  // namespace
