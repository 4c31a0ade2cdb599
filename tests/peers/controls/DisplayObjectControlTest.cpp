/*
 * Checks the control that stands in for the chart, graph and grid display objects. The tests drive
 * it through its interface methods, then read back what it kept and the order of calls in its
 * recorder. SetItem hands it an id and an event sink, which raised events then go through. The
 * recorder can also force a method to refuse or fail.
 */
#include <gtest/gtest.h>

#include "RecordingEventSink.h"
#include "peers/controls/DisplayObjectControl.h"

namespace {

CComPtr<DisplayObjectControl> MakeControl(PeerControlKind kind)
{
    return MakeComObject<DisplayObjectControl>(kind);
}

TEST(DisplayObjectControlTest, InitBindAndSetItemAreKept)
{
    CComPtr<DisplayObjectControl> graph = MakeControl(PeerControlKind::Graph);
    CComPtr<RecordingEventSink> sink = MakeComObject<RecordingEventSink>();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, graph->Init(nullptr, &ok));
    ASSERT_EQ(S_OK, graph->SetItem(210000, sink, &ok));
    ASSERT_EQ(S_OK, graph->Bind(CComVariant(L"Graph_210000"), &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_EQ(CComVariant(L"Graph_210000"), graph->BoundName());
    EXPECT_EQ(210000u, graph->ItemId());
    EXPECT_EQ((std::vector<std::wstring>{L"Init", L"SetItem", L"Bind"}), graph->Recorder().MethodNames());

    // The control's own event kinds (refresh, value request, timed method) go through the same sink.
    EXPECT_EQ(S_OK, graph->RaiseDisplayEvent(5, CComVariant(ULONG{210001})));
    ASSERT_EQ(1u, sink->events.size());
    // The event is marked with the id given to SetItem, while 210001 travels only as its data.
    EXPECT_EQ(210000, sink->events[0].controlId);
    EXPECT_EQ(5, sink->events[0].kind);
}

TEST(DisplayObjectControlTest, StopIsDoneUnlessTheTestSaysNotStopped)
{
    CComPtr<DisplayObjectControl> chart = MakeControl(PeerControlKind::Chart);
    CComPtr<RecordingEventSink> sink = MakeComObject<RecordingEventSink>();
    VARIANT_BOOL ok = VARIANT_FALSE;
    chart->SetItem(1, sink, &ok);

    chart->Recorder().AnswerFalse(L"Stop");
    // Starts as true so that the false below can only come from Stop.
    VARIANT_BOOL done = VARIANT_TRUE;
    EXPECT_EQ(S_OK, chart->Stop(&done));
    EXPECT_EQ(VARIANT_FALSE, done);
    EXPECT_FALSE(chart->Stopped());
    // A refused stop still returns S_OK, so a caller has to look at the flag. The sink stays, and
    // events can still be raised until a stop succeeds.
    EXPECT_TRUE(chart->Events().HasSink());

    chart->Recorder().AnswerNormally(L"Stop");
    EXPECT_EQ(S_OK, chart->Stop(&done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_TRUE(chart->Stopped());
    EXPECT_FALSE(chart->Events().HasSink());
}

TEST(DisplayObjectControlTest, OnlyTheChartTakesParameterProperties)
{
    struct Case {
        PeerControlKind kind;
        bool answers;
    };
    // Only the parameter properties depend on the kind; the hosted-control interface must be there
    // for all three.
    for (const Case& c : {Case{PeerControlKind::Chart, true}, Case{PeerControlKind::Graph, false},
                          Case{PeerControlKind::Grid, false}}) {
        CComPtr<DisplayObjectControl> control = MakeControl(c.kind);
        CComPtr<IvqFDTParamProperties> properties;
        EXPECT_EQ(c.answers ? S_OK : E_NOINTERFACE, control.QueryInterface(&properties))
            << static_cast<int>(c.kind);
        EXPECT_EQ(c.answers, static_cast<bool>(properties));
        CComPtr<IvqFdtHostedControl> hosted;
        EXPECT_EQ(S_OK, control.QueryInterface(&hosted));
    }

    CComPtr<DisplayObjectControl> chart = MakeControl(PeerControlKind::Chart);
    ASSERT_EQ(S_OK, chart->SetParamProperty(CComVariant(ULONG{1050}), CComBSTR(L"description"), CComVariant(L"Flow")));
    // The lookup gives a pointer, so a property that was never set is null and differs from one
    // set to an empty value.
    ASSERT_NE(nullptr, chart->ParamProperty(1050, L"description"));
    EXPECT_EQ(CComVariant(L"Flow"), *chart->ParamProperty(1050, L"description"));
    EXPECT_EQ(nullptr, chart->ParamProperty(1050, L"help"));
    // The id comes as a variant and has to convert to a number, so this text is refused.
    EXPECT_EQ(E_INVALIDARG, chart->SetParamProperty(CComVariant(L"not a number"), CComBSTR(L"help"), CComVariant(1)));
}

TEST(DisplayObjectControlTest, ReleaseControlAndFailures)
{
    CComPtr<DisplayObjectControl> grid = MakeControl(PeerControlKind::Grid);
    // A forced failure returns the given code, sets the flag to false and leaves the name unbound.
    grid->Recorder().FailCall(L"Bind", E_FAIL);
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(E_FAIL, grid->Bind(CComVariant(L"Grid_1"), &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_EQ(VT_EMPTY, grid->BoundName().vt);

    EXPECT_EQ(S_OK, grid->ReleaseControl(&ok));
    EXPECT_EQ(1u, grid->ReleaseCount());
    EXPECT_EQ(S_OK, grid->OnLanguageChanged(0));
    EXPECT_EQ(0, grid->Language());
    // Finds the same object again when it starts from another of its interfaces.
    EXPECT_EQ(grid.p, DisplayObjectControl::FromUnknown(static_cast<IvqFdtHostedControl*>(grid)).p);
}

}  // namespace
