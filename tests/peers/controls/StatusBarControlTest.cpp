#include <gtest/gtest.h>

#include "peers/controls/StatusBarControl.h"

namespace {

// Used both as item id and as pane id in the tests below.
constexpr LONG kMethodItem = 1024;

class StatusBarControlTest : public ::testing::Test {
protected:
    CComPtr<StatusBarControl> bar = MakeComObject<StatusBarControl>();
};

TEST_F(StatusBarControlTest, PanesKeepTheirLastValue)
{
    EXPECT_FALSE(bar->PaneValue(1).has_value());
    EXPECT_EQ(S_OK, bar->SetPaneValue(1, 4));
    EXPECT_EQ(S_OK, bar->SetPaneValue(1, 2));
    EXPECT_EQ(S_OK, bar->SetPaneValue(6, 1));
    EXPECT_EQ(2, bar->PaneValue(1));
    EXPECT_EQ(1, bar->PaneValue(6));
}

TEST_F(StatusBarControlTest, ItemShowsTheStateItsValueSelects)
{
    ASSERT_EQ(S_OK, bar->AddItem(kMethodItem, 7));
    ASSERT_EQ(S_OK, bar->SetItemWidth(kMethodItem, 2, 250, 0));
    ASSERT_EQ(S_OK, bar->AddItemState(kMethodItem, 0, 0, 0, CComBSTR(L""), CComBSTR(L"No Method running")));
    ASSERT_EQ(S_OK, bar->AddItemState(kMethodItem, 20000, 0, 0, CComBSTR(L"Method execution running"),
                                      CComBSTR(L"Method is currently executed")));
    // The state for value 0 exists, but nothing is shown until a value has been set.
    EXPECT_EQ(nullptr, bar->ShownState(kMethodItem));

    ASSERT_EQ(S_OK, bar->SetPaneValue(kMethodItem, 20000));
    const auto* shown = bar->ShownState(kMethodItem);
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(L"Method execution running", shown->text);

    // Changes the text of the state on show, with no need to set the value again.
    ASSERT_EQ(S_OK, bar->SetItemStateText(kMethodItem, 20000, CComBSTR(L"Methode läuft"), CComBSTR(L"Tipp")));
    EXPECT_EQ(L"Methode läuft", bar->ShownState(kMethodItem)->text);
    EXPECT_EQ(L"Tipp", bar->ShownState(kMethodItem)->tooltip);

    // States match by exact value: 20003 has none, and the bar does not fall back to 20000.
    bar->SetPaneValue(kMethodItem, 20003);
    EXPECT_EQ(nullptr, bar->ShownState(kMethodItem));

    const auto* item = bar->FindItem(kMethodItem);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(7, item->style);
    EXPECT_EQ(250, item->width);
    // Still two, since the new text replaced that of state 20000 and added no state.
    EXPECT_EQ(2u, item->states.size());
}

TEST_F(StatusBarControlTest, StatesOfUnknownItemsOrStatesAreRefused)
{
    EXPECT_EQ(E_INVALIDARG, bar->AddItemState(5, 0, 0, 0, CComBSTR(L"a"), CComBSTR(L"b")));
    EXPECT_EQ(E_INVALIDARG, bar->SetItemWidth(5, 2, 250, 0));
    bar->AddItem(5, 7);
    // The item now exists but state 1 does not. The refused call must not create it, as the empty
    // list shows.
    EXPECT_EQ(E_INVALIDARG, bar->SetItemStateText(5, 1, CComBSTR(L"a"), CComBSTR(L"b")));
    EXPECT_TRUE(bar->FindItem(5)->states.empty());
}

TEST_F(StatusBarControlTest, SwitchesTranslationServiceAndForcedAnswers)
{
    EXPECT_EQ(S_OK, bar->ShowUserValuePane(VARIANT_FALSE));
    EXPECT_EQ(S_OK, bar->ShowAccessStatePane(VARIANT_TRUE));
    EXPECT_EQ(S_OK, bar->ShowReservedPane(VARIANT_FALSE));
    EXPECT_FALSE(bar->UserValuePaneShown());
    EXPECT_TRUE(bar->AccessStatePaneShown());
    EXPECT_FALSE(bar->ReservedPaneShown());

    EXPECT_EQ(S_OK, bar->SetTranslationService(nullptr));
    EXPECT_EQ(nullptr, bar->TranslationService());

    // The forced failure stores no value for pane 3, yet the call is counted.
    bar->Recorder().FailCall(L"SetPaneValue", E_UNEXPECTED);
    EXPECT_EQ(E_UNEXPECTED, bar->SetPaneValue(3, 1));
    EXPECT_FALSE(bar->PaneValue(3).has_value());
    EXPECT_EQ(1u, bar->Recorder().CallCount(L"SetPaneValue"));
}

}  // namespace
