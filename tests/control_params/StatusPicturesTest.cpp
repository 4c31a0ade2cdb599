// The status picture beside each value element: the rule table, its title and background, by the label
// of the page stylesheet and by the id of the offline table stylesheet.
#include "SampleMenus.h"

#include "control/params/StatusPictures.h"

namespace {

constexpr ULONG kLevel = 1001;
constexpr ULONG kCode = 1004;
// The rows below that leave this bit out all expect the write-only picture, so a status without it
// tests that override.
constexpr ULONG R = VQFDT_PS_READABLE;

// Calls the rule choice directly, without a page. Invalid together with changed gives #221 on
// white because the invalid row comes first. Changed without the readable bit gives #230 and the
// write-only title, yet stays yellow, since the override leaves the chosen row's background alone.
TEST(StatusPictureRuleTest, FirstMatchingRowThenTheWriteOnlyOverride)
{
    const struct {
        ULONG status;
        // Decides the title of a value not read: 0 gives "Local Variable", 0x1 gives "Quality of
        // value unknown." The periodic rows need a dynamic bit here.
        ULONG classFlags;
        // In milliseconds. The expected titles still hold %d, so choosing a rule does not fill the
        // cycle in.
        ULONG cycle;
        LONG dialogType;
        // A dynamic value with a cycle of 5000 gets the periodic picture at 12 and the blank one
        // at 9.
        LONG dtmState;
        const wchar_t* picture;
        const wchar_t* title;
        const wchar_t* background;
    } cases[] = {
        {R | VQFDT_PS_INVALID, 0, 0, VQFDT_DLG_OFFLINE, 12, L"res:/CUS/#221", L"Invalid Value: ", L"white"},
        // Invalid wins over changed, and its background is white.
        {R | VQFDT_PS_INVALID | VQFDT_PS_CHANGED, 0, 0, 2, 12, L"res:/CUS/#221", L"Invalid Value: ", L"white"},
        {R | VQFDT_PS_CHANGED, 0, 0, 2, 12, L"res:/CUS/#223", L"Value modified.", L"yellow"},
        {R | VQFDT_PS_DIFFERS, 0, 0, 4, 12, L"res:/CUS/#223", L"Value modified.", L"yellow"},
        {R | VQFDT_PS_NOT_READ, 0, 0, 4, 12, L"res:/CUS/#220", L"Local Variable", L"white"},
        {R | VQFDT_PS_NOT_READ, 0x1, 0, 4, 12, L"res:/CUS/#222", L"Quality of value unknown.", L"white"},
        // Not read in the offline dialog: the row is skipped, a periodic or the blank picture follows.
        {R | VQFDT_PS_NOT_READ, 0x1, 0, 2, 9, L"res:/CUS/#220", L"", L"white"},
        {R | VQFDT_PS_NOT_READ, VQFDT_PC_DYNAMIC_LOW, 5000, 2, 12, L"res:/CUS/#224",
         L"Value periodically updated. (%d ms)", L"white"},
        {R | VQFDT_PS_OUT_OF_RANGE, VQFDT_PC_DYNAMIC, 5000, 4, 12, L"res:/CUS/#221",
         L"Value periodically updated (%d ms), but currently out of range!", L"white"},
        {R, 0x80000000, 5000, 4, 12, L"res:/CUS/#224", L"Value periodically updated. (%d ms)", L"white"},
        // Parked (0), a chart's 1000 ms, or a device that is not connected: blank.
        {R, VQFDT_PC_DYNAMIC, 0, 4, 12, L"res:/CUS/#220", L"", L"white"},
        {R, VQFDT_PC_DYNAMIC, 1000, 4, 12, L"res:/CUS/#220", L"", L"white"},
        {R, VQFDT_PC_DYNAMIC, 5000, 4, 9, L"res:/CUS/#220", L"", L"white"},
        {R, 0, 0, 2, 12, L"res:/CUS/#220", L"", L"white"},
        // Write-only: its own picture and title, the row's background.
        {VQFDT_PS_CHANGED, 0, 0, 2, 12, L"res:/CUS/#230", L"WriteOnly Parameter", L"yellow"},
        {VQFDT_PS_INVALID, 0, 0, 2, 12, L"res:/CUS/#230", L"WriteOnly Parameter", L"white"},
        {0, 0, 0, 2, 12, L"res:/CUS/#230", L"WriteOnly Parameter", L"white"},
    };
    for (const auto& c : cases) {
        const SStatusPictureRule rule = ChooseStatusPictureRule(c.status, c.classFlags, c.cycle, c.dialogType, c.dtmState);
        // The rows have no names, so a failure is reported with its five inputs in argument order.
        // The checks are EXPECTs, and one bad row does not hide the others.
        const std::string label = std::to_string(c.status) + " " + std::to_string(c.classFlags) + " " +
                                  std::to_string(c.cycle) + " " + std::to_string(c.dialogType) + " " +
                                  std::to_string(c.dtmState);
        // Compares the characters; equal literals in two source files need not share an address.
        EXPECT_STREQ(c.picture, rule.picture) << label;
        EXPECT_STREQ(c.title, rule.titleText) << label;
        EXPECT_STREQ(c.background, rule.background) << label;
    }
}

// The title is text with one replacement, not a format string. Printing it as a format would read
// arguments for the later marks that nobody passed.
TEST(StatusPictureRuleTest, OnlyTheFirstNumberMarkTakesTheCycle)
{
    EXPECT_EQ(L"every 5000 ms", ReplaceFirstNumberMark(L"every %d ms", 5000));
    // The first %d becomes 5000, while the second %d, the %s and the %x stay as they are.
    EXPECT_EQ(L"5000 %d %s %x", ReplaceFirstNumberMark(L"%d %d %s %x", 5000));
    EXPECT_EQ(L"no mark %s", ReplaceFirstNumberMark(L"no mark %s", 5000));
}

// ShowPage has to come first, because the other helpers work on the connected control and the page
// it shows. A test then sets a status, which updates the picture, and reads the result back from
// the page's elements: PictureOf starts from the value's parent, PictureById from the entry's
// control id.
class StatusPicturesTest : public ParamsTest {
protected:
    // The online page has the page stylesheet's labels, the offline page the table stylesheet's ids.
    void ShowPage(LONG dialogType, const std::string& localization = std::string())
    {
        DeviceModel device = ValueDevice();
        // An empty text adds no entry at all, so the built-in titles are used. 0x409 is the
        // language id of US English.
        if (!localization.empty())
            device.localizations[0x409] = localization;
        // The model is moved away here, so the localization must already be in it.
        Connect(std::move(device), dialogType);
        // A failing ASSERT leaves only this helper; the test that called it records the failure
        // and goes on.
        ASSERT_EQ(S_OK, Show(dialogType == VQFDT_DLG_OFFLINE ? kOfflinePage : kOnlinePage));
    }
    CComPtr<IHTMLElement> PictureById(ULONG id)
    {
        // The image's id is the entry's control id with "_Status" behind it, such as 12_Status for
        // control id 12. It is built anew on each call, so a changed control id changes what is
        // found.
        return Element((std::to_wstring(control->Entry(Index(id)).nControlId) + L"_Status").c_str());
    }
    ULONG Index(ULONG id) { return static_cast<ULONG>(IndexOf(id)); }
    // The picture in the label beside the value element of that name.
    CComPtr<IHTMLElement> PictureOf(const wchar_t* name)
    {
        // Goes up to the parent and takes the first IMG among all its descendants, at whatever
        // depth. The result is null when there is no parent or no image below it.
        CComPtr<IHTMLElement> parent;
        // The page must hold an element of that name, as the result is used at once.
        Named(name)->get_parentElement(&parent);
        CComPtr<IHTMLElement> picture;
        if (!parent)
            return picture;
        CComPtr<IDispatch> all;
        parent->get_all(&all);
        CComQIPtr<IHTMLElementCollection> collection(all);
        CComPtr<IDispatch> images;
        collection->tags(CComVariant(L"IMG"), &images);
        CComQIPtr<IHTMLElementCollection> found(images);
        CComPtr<IDispatch> first;
        if (found)
            found->item(CComVariant(0), CComVariant(0), &first);
        return CComQIPtr<IHTMLElement>(first);
    }
    // Reads the style set on the element itself, not the one a stylesheet gives it. An empty
    // result means no colour was set or none could be read as text.
    std::wstring Background(const wchar_t* name)
    {
        CComPtr<IHTMLStyle> style;
        Named(name)->get_style(&style);
        CComVariant colour;
        if (!style || FAILED(style->get_backgroundColor(&colour)) || colour.vt != VT_BSTR)
            return L"";
        return colour.bstrVal;
    }
    void SetStatus(ULONG id, ULONG status) { ASSERT_EQ(S_OK, control->SetParameterStatusByIndex(Index(id), status)); }
    // Puts a refused edit into the change cache without touching the page. The title follows only
    // at the next SetStatus, so the tests call that afterwards.
    void Cache(ULONG id, const wchar_t* value)
    {
        // Stored under the dialog type the control has now, so a page must be shown before.
        control->ChangeCache().SetParamToCache(control->GetDialogType(), id, CComVariant(value), VQFDT_PS_INVALID | R,
                                               LUMIVEX_CACHE_STAMP_CHECK);
    }
};

TEST_F(StatusPicturesTest, LabelPictureShowsTheRowAndColoursTheValue)
{
    ShowPage(VQFDT_DLG_ONLINE);
    SetStatus(kLevel, R | VQFDT_PS_CHANGED);
    EXPECT_EQ(L"res:/CUS/#223", Attribute(PictureOf(L"level"), L"src"));
    EXPECT_EQ(L"Value modified.", Attribute(PictureOf(L"level"), L"title"));
    EXPECT_EQ(L"yellow", Background(L"level"));
    // Going back to a plain status has to undo all three: the picture turns blank, the title empty
    // and the background white again.
    SetStatus(kLevel, R);
    EXPECT_EQ(L"res:/CUS/#220", Attribute(PictureOf(L"level"), L"src"));
    EXPECT_EQ(L"", Attribute(PictureOf(L"level"), L"title"));
    EXPECT_EQ(L"white", Background(L"level"));
}

TEST_F(StatusPicturesTest, InvalidTitleShowsTheRejectedEditButNeverAPassword)
{
    ShowPage(VQFDT_DLG_ONLINE);
    // Without an edit waiting: the DTM's value.
    SetStatus(kLevel, R | VQFDT_PS_INVALID);
    EXPECT_EQ(L"res:/CUS/#221", Attribute(PictureOf(L"level"), L"src"));
    // The rule's title is only a prefix; the value is put behind it, here the 1.5 of the document.
    EXPECT_EQ(L"Invalid Value: 1.5", Attribute(PictureOf(L"level"), L"title"));
    // The refused edit, not the valid value the DTM kept.
    Cache(kLevel, L"99");
    // The status is the same as two steps before and only the cache differs. An update skipped for
    // an unchanged status would leave 1.5 in the title.
    SetStatus(kLevel, R | VQFDT_PS_INVALID);
    EXPECT_EQ(L"Invalid Value: 99", Attribute(PictureOf(L"level"), L"title"));
    // A password, cached or kept by the DTM, never appears.
    SetStatus(kCode, R | VQFDT_PS_INVALID);
    EXPECT_EQ(L"Invalid Value: ", Attribute(PictureOf(L"code"), L"title"));
    Cache(kCode, L"typed secret");
    SetStatus(kCode, R | VQFDT_PS_INVALID);
    EXPECT_EQ(L"Invalid Value: ", Attribute(PictureOf(L"code"), L"title"));
}

TEST_F(StatusPicturesTest, TranslatedTitlesKeepTheirOtherMarksAsWritten)
{
    // The translations replace the built-in titles by element name and carry marks in places where
    // the built-in ones have none.
    ShowPage(VQFDT_DLG_ONLINE, "<localization><StringList><InvalidValue>Bad %s value (%d): </InvalidValue>"
                    "<Valueperiodicallyupdated>Every %d ms, %d %s</Valueperiodicallyupdated>"
                    "<WriteOnlyParameter>Write only %s</WriteOnlyParameter></StringList></localization>");
    SetStatus(kLevel, R | VQFDT_PS_INVALID);
    // The cycle belongs to the periodic titles only, so even the %d stays here, and the value
    // still goes behind the text.
    EXPECT_EQ(L"Bad %s value (%d): 1.5", Attribute(PictureOf(L"level"), L"title"));
    // The periodic row needs all of these together: a dynamic class, a cycle that is neither 0 nor
    // 1000, and DTM state 12. With one of them missing the picture would be blank.
    SParamEntry& entry = control->Entry(Index(kLevel));
    entry.ulClass |= VQFDT_PC_DYNAMIC;
    entry.ulCycleTime = 5000;
    control->SetDtmStateForTest(12);
    // Only the readable bit, because invalid or changed would win over the periodic row.
    SetStatus(kLevel, R);
    EXPECT_EQ(L"res:/CUS/#224", Attribute(PictureOf(L"level"), L"src"));
    EXPECT_EQ(L"Every 5000 ms, %d %s", Attribute(PictureOf(L"level"), L"title"));
    // Without the readable bit the write-only title wins, although the entry is still dynamic.
    SetStatus(kLevel, VQFDT_PS_CHANGED);
    EXPECT_EQ(L"Write only %s", Attribute(PictureOf(L"level"), L"title"));
}

TEST_F(StatusPicturesTest, ElementWithoutLabelPictureIsLeftAlone)
{
    ShowPage(VQFDT_DLG_ONLINE);
    // A label without a picture: nothing changes, not even the background, and the update succeeds.
    CComPtr<IHTMLElement> picture = PictureOf(L"level");
    // Stops here if the page had no picture to begin with; otherwise the test would pass without
    // removing anything.
    ASSERT_TRUE(picture);
    CComQIPtr<IHTMLDOMNode> node(picture);
    CComPtr<IHTMLDOMNode> removed;
    ASSERT_EQ(S_OK, node->removeNode(VARIANT_TRUE, &removed));
    // A missing picture counts as success, unlike the missing element at the end, which gives
    // E_FAIL.
    EXPECT_EQ(S_OK, control->UpdateStatusPicture(Named(L"level"), static_cast<long>(Index(kLevel))));
    // Taken after the first update, so the comparison covers only the change to "changed". The
    // check against yellow covers the case that the background was yellow already.
    const std::wstring before = Background(L"level");
    SetStatus(kLevel, R | VQFDT_PS_CHANGED);
    EXPECT_EQ(before, Background(L"level"));
    EXPECT_NE(L"yellow", Background(L"level"));
    EXPECT_EQ(E_FAIL, control->UpdateStatusPicture(nullptr, static_cast<long>(Index(kLevel))));
}

// With no edit waiting, the title ends after its prefix here, where the label way would add the
// DTM's 1.5.
TEST_F(StatusPicturesTest, PictureByIdTakesTheValueFromTheCacheOnly)
{
    ShowPage(VQFDT_DLG_OFFLINE);
    const ULONG index = Index(kLevel);
    // The table has no label around the value: the label way fails, the id way is taken.
    ASSERT_EQ(E_FAIL, control->UpdateStatusPicture(Named(L"level"), static_cast<long>(index)));
    SetStatus(kLevel, R | VQFDT_PS_INVALID);
    EXPECT_EQ(L"res:/CUS/#221", Attribute(PictureById(kLevel), L"src"));
    EXPECT_EQ(L"Invalid Value: ", Attribute(PictureById(kLevel), L"title"));
    EXPECT_EQ(L"white", Background(L"level"));
    // With an edit in the cache the same status gives the prefix plus 42.
    Cache(kLevel, L"42");
    SetStatus(kLevel, R | VQFDT_PS_INVALID);
    EXPECT_EQ(L"Invalid Value: 42", Attribute(PictureById(kLevel), L"title"));
    SetStatus(kLevel, R | VQFDT_PS_CHANGED);
    EXPECT_EQ(L"res:/CUS/#223", Attribute(PictureById(kLevel), L"src"));
    EXPECT_EQ(L"yellow", Background(L"level"));
    // A password's cached edit never appears.
    Cache(kCode, L"typed secret");
    SetStatus(kCode, R | VQFDT_PS_INVALID);
    EXPECT_EQ(L"Invalid Value: ", Attribute(PictureById(kCode), L"title"));
    // No element of that id: quietly nothing.
    control->Entry(index).nControlId += 77;
    EXPECT_EQ(S_OK, control->UpdateStatusImageById(Named(L"level"), static_cast<long>(index)));
}

}  // namespace
