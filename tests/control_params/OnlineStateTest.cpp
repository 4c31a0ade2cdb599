// The DTM state in the online dialog: a new connection starts the cyclic update once the control is idle,
// a state away from it or a repeated one marks the device parameters as not read.
#include "WorkersFixture.h"

namespace {

class OnlineStateTest : public WorkersTest {
protected:
    void SetUp() override
    {
        WorkersTest::SetUp();
        control->UseDialogType(VQFDT_DLG_ONLINE);
        control->UseDtmState(0);
        // Two device parameters (class bit 0x1) and one of the data set.
        control->UseEntries({{1100, 0}, {1101, 0}, {1102, 0}}, 0x1);
        control->GetParamMap()[8].ulClass = 0;
        clearMarks();
    }
    void clearMarks()
    {
        for (ULONG i = 6; i < 9; ++i)
            control->GetParamMap()[i].ulStatus &= ~VQFDT_PS_NOT_READ;
    }
    std::vector<bool> NotRead()
    {
        std::vector<bool> marks;
        for (ULONG i = 6; i < 9; ++i)
            marks.push_back((control->GetParamMap()[i].ulStatus & VQFDT_PS_NOT_READ) != 0);
        return marks;
    }
};

TEST_F(OnlineStateTest, DisconnectedConnectedAndConnectedAgain)
{
    const struct {
        LONG state;
        std::vector<bool> notRead;
        int delayedStarts;
    } steps[] = {
        {9, {true, true, false}, 0},
        {LUMIVEX_DTM_STATE_CONNECTED, {false, false, false}, 1},
        {LUMIVEX_DTM_STATE_CONNECTED, {true, true, false}, 0},
    };
    for (const auto& step : steps) {
        clearMarks();
        control->SetCyclicStartDone(true);
        ASSERT_EQ(control->SetDTMState(step.state), S_OK) << step.state;
        EXPECT_EQ(NotRead(), step.notRead) << step.state;
        EXPECT_EQ(control->LiveWorkerCount(), step.delayedStarts) << step.state;
        if (step.delayedStarts != 0) {
            EXPECT_FALSE(control->CyclicStartDone());
            const int before = control->cyclicStarts;
            ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
            EXPECT_EQ(control->cyclicStarts, before + 1);
        }
    }
}

TEST_F(OnlineStateTest, TheOfflineDialogAndAReleasingControlLeaveTheMarksAlone)
{
    control->UseDialogType(VQFDT_DLG_OFFLINE);
    EXPECT_EQ(control->SetOnlineParameterStatus(true), S_OK);
    EXPECT_EQ(control->SetDTMState(9), S_OK);
    EXPECT_EQ(NotRead(), (std::vector<bool>{false, false, false}));
    control->UseDialogType(VQFDT_DLG_ONLINE);
    control->SetReleasing(true);
    control->SetDTMState(9);
    EXPECT_EQ(control->GetDTMState(), 9);
    EXPECT_EQ(NotRead(), (std::vector<bool>{false, false, false}));
    control->SetReleasing(false);
}

}  // namespace
