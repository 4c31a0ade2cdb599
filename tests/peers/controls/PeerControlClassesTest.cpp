/*
 * Creates the peer controls through COM by class id and checks which implementation object comes
 * back. The fixture registers the classes before each test and revokes them afterwards, so
 * CoCreateInstance finds them only in between. FromUnknown then leads from the returned interface
 * to the implementation, whose Kind tells apart classes that share one interface.
 */
#include <gtest/gtest.h>

#include "FDT_Toolkit/interfaces/IvqFDTDisplayObject.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/interfaces/IvqFdtStatusBar.h"
#include "peers/controls/DisplayObjectControl.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/controls/StatusBarControl.h"
#include "platform/com/ComCreate.h"

namespace {

class PeerControlClassesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPeerControlClasses(); }
    void TearDown() override { RevokePeerControlClasses(); }
};

TEST_F(PeerControlClassesTest, EachClassIdMakesItsKindOfControl)
{
    struct Case {
        const CLSID* clsid;
        PeerControlKind kind;
    };
    const Case groups[] = {{&CLSID_vqHeaderControl, PeerControlKind::Header},
                           {&CLSID_vqBarControl, PeerControlKind::Bar},
                           {&CLSID_vqBitEnumerationControl, PeerControlKind::BitEnumeration},
                           {&CLSID_vqPredefinedNumberControl, PeerControlKind::PredefinedNumber}};
    for (const Case& c : groups) {
        CComPtr<IvqFDTParamGroupDisplay> display;
        ASSERT_EQ(S_OK, CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, &display));
        CComPtr<ParamGroupDisplayControl> control = ParamGroupDisplayControl::FromUnknown(display);
        // Stops the test before Kind() would be called through a null pointer; TearDown still runs
        // after a fatal assertion.
        ASSERT_TRUE(control);
        EXPECT_EQ(c.kind, control->Kind());
    }

    const Case objects[] = {{&CLSID_vqChartControl, PeerControlKind::Chart},
                            {&CLSID_vqGraphControl, PeerControlKind::Graph},
                            {&CLSID_vqGridControl, PeerControlKind::Grid}};
    for (const Case& c : objects) {
        CComPtr<IvqFDTDisplayObject> display;
        ASSERT_EQ(S_OK, CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, &display));
        CComPtr<DisplayObjectControl> control = DisplayObjectControl::FromUnknown(display);
        ASSERT_TRUE(control);
        EXPECT_EQ(c.kind, control->Kind());
        // A display-object control is no parameter-group display.
        CComPtr<IvqFDTParamGroupDisplay> group;
        EXPECT_EQ(E_NOINTERFACE, display->QueryInterface(&group));
    }

    // One class id stands behind this interface here, so reaching the implementation is the whole
    // check and no kind is compared.
    CComPtr<IvqFdtStatusBar> statusBar;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_vqStatusBarControl, nullptr, CLSCTX_INPROC_SERVER, &statusBar));
    EXPECT_TRUE(StatusBarControl::FromUnknown(statusBar));
}

TEST_F(PeerControlClassesTest, AggregationAndRevokedClassesAreRefused)
{
    CComPtr<StatusBarControl> outerObject = MakeComObject<StatusBarControl>();
    // A borrowed pointer: outerObject keeps the reference for the rest of the test. Casting by way
    // of one named interface fixes which IUnknown base is taken.
    IUnknown* outer = static_cast<IvqFdtStatusBar*>(outerObject.p);
    CComPtr<IUnknown> inner;
    // COM lets an aggregating caller ask for IID_IUnknown only, so asking for it leaves the outer
    // object as the reason for refusal.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CoCreateInstance(CLSID_vqBarControl, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&inner)));

    // TearDown revokes once more after this, so RevokePeerControlClasses has to tolerate a second
    // call.
    RevokePeerControlClasses();
    CComPtr<IvqFDTParamGroupDisplay> display;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_vqBarControl, nullptr, CLSCTX_INPROC_SERVER, &display));
}

}  // namespace
