// What every embedded control of the shown page is told at once: the device texts, a method's result and
// the language.
#include "PageControlsFixture.h"
#include "platform/com/SafeArray.h"

class BrowserControlCommandsTest : public PageControlsTest {
public:
    static Texts Properties(ParamGroupDisplayControl& control)
    {
        return Only(Told(control.Recorder()), L"SetProperty(");
    }
};

TEST_F(BrowserControlCommandsTest, PageWithoutObjectsTellsNobody)
{
    ShowPage(L"<div id='500000'>no controls</div>");
    EXPECT_EQ(control->CallDeviceTextsOnBrowserControls(), S_OK);
    EXPECT_EQ(control->DisplayParameterByID(996, CComVariant(L"FT-101")), S_OK);
    EXPECT_EQ(control->Tag(), L"FT-101");
    EXPECT_EQ(control->TranslateBrowserControls(), S_OK);
}

TEST_F(BrowserControlCommandsTest, OnlyParameterGroupControlsGetTheDeviceTextsAndTheMethodResult)
{
    ShowPage(Object(L"500", CLSID_TEXT_vqGraphControl) + Object(L"7", CLSID_TEXT_vqBarControl));
    CComPtr<DisplayObjectControl> graph = DisplayObject(L"500");
    CComPtr<ParamGroupDisplayControl> bar = ParamGroup(L"7");
    ASSERT_TRUE(graph && bar);

    // A number shown for the tag is kept as its text and sent at once.
    EXPECT_EQ(control->DisplayParameterByID(996, CComVariant(42)), S_OK);
    EXPECT_EQ(control->DisplayParameterByID(981, CComVariant(L"Omrek")), S_OK);
    EXPECT_EQ(Properties(*bar), (Texts{L"SetProperty(I4 9, 42)", L"SetProperty(I4 10, Omrek)"}));

    bar->Recorder().ClearCalls();
    // The end of a page: tag, device type, picture, manufacturer, one walk each.
    EXPECT_EQ(control->CallDeviceTextsOnBrowserControls(), S_OK);
    EXPECT_EQ(Properties(*bar), (Texts{L"SetProperty(I4 9, 42)", L"SetProperty(I4 11, )", L"SetProperty(I4 12, )",
                                       L"SetProperty(I4 10, Omrek)"}));

    bar->Recorder().ClearCalls();
    EXPECT_EQ(control->CallFunctionOnBrowserControls(&CLumivexCtrl::SetMethodResultOnControl), S_OK);
    EXPECT_EQ(Properties(*bar), (Texts{L"SetProperty(I4 14, [UI4 0, (empty)])"}));
    EXPECT_EQ(Told(graph->Recorder()), Texts{});
}

TEST_F(BrowserControlCommandsTest, OnlyTheFourDeviceTextsAreKept)
{
    ShowPage(Object(L"7", CLSID_TEXT_vqBarControl));
    CComPtr<ParamGroupDisplayControl> bar = ParamGroup(L"7");
    ASSERT_TRUE(bar);
    ASSERT_EQ(control->DisplayParameterByID(990, CComVariant(L"FM-300")), S_OK);
    ASSERT_EQ(control->DisplayParameterByID(980, CComVariant(L"fm300.png")), S_OK);
    bar->Recorder().ClearCalls();

    // Another parameter changes no device text; a value that is no text keeps the one shown.
    EXPECT_EQ(control->DisplayParameterByID(1000, CComVariant(L"other")), S_OK);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    CComVariant notText(array);
    SafeArrayDestroy(array);
    EXPECT_EQ(control->DisplayParameterByID(990, notText), S_OK);
    EXPECT_EQ(Properties(*bar), Texts{});
    EXPECT_EQ(control->DeviceType(), L"FM-300");
    EXPECT_EQ(control->DevicePicture(), L"fm300.png");
    EXPECT_EQ(control->Tag(), L"");
}

TEST_F(BrowserControlCommandsTest, WalksNeedABrowser)
{
    control->UseWebBrowser(nullptr);
    EXPECT_EQ(control->CallDeviceTextsOnBrowserControls(), S_OK);
    EXPECT_EQ(control->CallFunctionOnBrowserControls(&CLumivexCtrl::SetTagOnControl), E_UNEXPECTED);
    // No page shown yet: the language goes to nobody.
    EXPECT_EQ(control->TranslateBrowserControls(), S_OK);
}
