// What the base level of the toolkit answers on its own: construction, information kinds, the base level of
// the message chain, the addressed-message reader, the error output and the toolkit texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FDT_Toolkit/values/ParamUpdateInfo.h"
#include "FDT_Toolkit/values/VAPacker.h"
#include "TestToolkitControl.h"
#include "platform/com/SafeArray.h"

namespace {

// Each test gets a fresh control, because gtest builds a new fixture object per test. Table() and
// Info() are two views of that one control, so a change made through one shows through the other.
class BaseLevelTest : public ::testing::Test {
protected:
    CTestToolkitControl::Base& Table() { return m_control->Toolkit(); }
    IvqFdtActiveXInfo& Info() { return *m_control; }
    CComPtr<CTestToolkitControl> m_control = CTestToolkitControl::Create();
};

// Pins the starting state that later tests lean on: six table entries, language 0x409, displays
// both locked and enabled, and no data set or container.
TEST_F(BaseLevelTest, ConstructionGivesTheDocumentedState)
{
    EXPECT_EQ(m_control->GetParamCount(), 6u);
    EXPECT_EQ(m_control->GetDTMState(), 0);
    EXPECT_EQ(m_control->GetDialogType(), 2);
    EXPECT_EQ(m_control->GetLanguage(), 0x409u);
    EXPECT_TRUE(m_control->AreDisplaysLocked());
    EXPECT_TRUE(m_control->AreDisplaysEnabled());
    EXPECT_FALSE(m_control->IsDirty());
    EXPECT_EQ(m_control->GetDataSet(), nullptr);
    EXPECT_EQ(m_control->GetFdtContainer(), nullptr);
    EXPECT_NE(m_control->GetBackgroundBrush(), nullptr);
    CComBSTR path;
    // No resource path is no error: the answer is S_OK with an empty string. A null output pointer
    // is the case that fails.
    EXPECT_EQ(m_control->GetResourcePath(&path), S_OK);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(m_control->GetResourcePath(nullptr), E_POINTER);
    // The table is the toolkit's own copy, not the fixed one.
    EXPECT_NE(m_control->GetParamMap(), GetDefaultParameterMap(nullptr, false));
}

// Kind 0x10 answers with a zero-based array of unsigned ids in table order. An upper bound of 5
// means six elements, which agrees with GetParamCount right after construction.
TEST_F(BaseLevelTest, ParameterIdsRightAfterConstruction)
{
    CComVariant ids;
    ASSERT_EQ(Info().GetActiveXInformation(CComVariant(0x10), &ids), S_OK);
    ASSERT_EQ(ids.vt, VT_ARRAY | VT_UI4);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(ids.parray, 1, &lower);
    SafeArrayGetUBound(ids.parray, 1, &upper);
    EXPECT_EQ(lower, 0);
    // Has to stop the test on a mismatch, because the loop below indexes expected, which holds six
    // ids, up to this bound.
    ASSERT_EQ(upper, 5);
    const ULONG expected[] = {1, 990, 991, 996, 980, 981};
    for (LONG i = 0; i <= upper; ++i) {
        ULONG id = 0;
        SafeArrayGetElement(ids.parray, &i, &id);
        EXPECT_EQ(id, expected[i]);
    }
}

// With no cycle time set, kind 0x20 still answers S_OK with a VARIANT array. A reader can unpack
// it as usual and gets zero records, so it needs no special case for an empty list.
TEST_F(BaseLevelTest, CyclicListRightAfterConstructionIsEmpty)
{
    CComVariant list;
    ASSERT_EQ(Info().GetActiveXInformation(CComVariant(0x20), &list), S_OK);
    ASSERT_EQ(list.vt, VT_ARRAY | VT_VARIANT);
    std::vector<SParamUpdateInfo> records;
    ASSERT_EQ(UnpackVector(records, list), S_OK);
    EXPECT_TRUE(records.empty());
}

TEST_F(BaseLevelTest, CyclicListHoldsEntriesWithACycleTimeInTableOrder)
{
    // The first argument is the table index, not the parameter id: index 4 is id 980 and index 1
    // is id 990. They are set in reverse on purpose, so that 990 coming first below shows the
    // order of the table and not the order of the calls.
    m_control->SetEntryCycle(4, 500);
    m_control->SetEntryCycle(1, 2000);
    CComVariant list;
    ASSERT_EQ(Info().GetActiveXInformation(CComVariant(0x20), &list), S_OK);
    std::vector<SParamUpdateInfo> records;
    ASSERT_EQ(UnpackVector(records, list), S_OK);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_nParamId, 990u);
    EXPECT_EQ(records[0].m_nCycleTime, 2000u);
    EXPECT_EQ(records[1].m_nParamId, 980u);
    EXPECT_EQ(records[1].m_nCycleTime, 500u);
}

// Separates two kinds of refusal. A number that names no supported kind answers S_FALSE and leaves
// the caller's variant as it was, while a kind that cannot be read as a number is a real failure.
TEST_F(BaseLevelTest, OtherInformationKindsAreNotAnsweredAndLeaveTheOutput)
{
    for (int kind : {1, 2, 0x40}) {
        CComVariant out(L"untouched");
        EXPECT_EQ(Info().GetActiveXInformation(CComVariant(kind), &out), S_FALSE) << kind;
        EXPECT_EQ(out.vt, VT_BSTR);
        EXPECT_STREQ(out.bstrVal, L"untouched");
    }
    CComVariant out;
    EXPECT_TRUE(FAILED(Info().GetActiveXInformation(CComVariant(L"no number"), &out)));
    // Kind 0x10 can be read but not set, so even a kind known to the getter answers S_FALSE here.
    EXPECT_EQ(Info().SetActiveXInformation(CComVariant(0x10), CComVariant(1)), S_FALSE);
    EXPECT_TRUE(FAILED(Info().SetActiveXInformation(CComVariant(L"x"), CComVariant(1))));
}

TEST_F(BaseLevelTest, SetContainerWithoutTheFrameInterfaceBuildsNoCache)
{
    EXPECT_EQ(Info().SetContainer(nullptr), S_FALSE);
    CComPtr<CTestToolkitControl> notAContainer = CTestToolkitControl::Create();
    // The second control is a live object but no container. It shows that the answer depends on
    // what the object offers and not just on a null check, and that nothing is kept from it.
    EXPECT_EQ(Info().SetContainer(static_cast<IvqFdtActiveX2*>(notAContainer.p)), S_FALSE);
    EXPECT_EQ(m_control->GetFdtContainer(), nullptr);
}

// ---- The base level of the message chain ----

CComVariant VariantArray(std::vector<CComVariant> elements)
{
    CComVariant packed;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
        const LONG index = static_cast<LONG>(i);
        // SafeArrayPutElement stores a copy, so the array does not depend on the vector, which
        // ends with this function. With no elements the loop is skipped and the result is a valid
        // array of length zero.
        SafeArrayPutElement(array, &index, &elements[i]);
    }
    // Filling vt and parray by hand passes the array to packed, whose destructor clears the
    // variant and destroys the array. No separate SafeArrayDestroy may follow.
    packed.vt = VT_ARRAY | VT_VARIANT;
    packed.parray = array;
    return packed;
}


// One message to send and the answer it must get; name is printed when the row fails.
struct MessageCase {
    const char* name;
    ULONG id;
    CComVariant data;
    HRESULT expected;
};

// Wrong data is answered differently by message: S_FALSE for the resource folder, E_INVALIDARG for
// 0x2709 and 0x270A, and E_UNEXPECTED for the messages that carry an address pair. 0x270E answers
// S_OK even for a lone number, because in this dialog type the message is passed over before its
// data is unpacked. In an online dialog the same lone number gives E_UNEXPECTED.
TEST_F(BaseLevelTest, MessagesWithWrongDataTypes)
{
    const MessageCase cases[] = {
        {"resource folder as number", 0x270C, CComVariant(5), S_FALSE},
        {"schema folder as number", 0x2709, CComVariant(5), E_INVALIDARG},
        {"schema folder as boolean", 0x2709, CComVariant(true), E_INVALIDARG},
        {"enable displays as number", 0x270A, CComVariant(1), E_INVALIDARG},
        {"data-set change not a pair", 0x2702, CComVariant(996), E_UNEXPECTED},
        {"status change not a pair", 0x270B, CComVariant(L"996"), E_UNEXPECTED},
        {"status change with only the address", 0x270B, VariantArray({CComVariant(996u)}), E_UNEXPECTED},
        {"online value in an offline dialog", 0x270E, CComVariant(996), S_OK},
        {"unused toolkit id 0x2701", 0x2701, CComVariant(), S_FALSE},
        {"unused toolkit id 0x2703", 0x2703, CComVariant(), S_FALSE},
        {"unused toolkit id 0x2708", 0x2708, CComVariant(), S_FALSE},
        {"kept text 0x270D", 0x270D, CComVariant(L"text"), S_FALSE},
        {"pane 4 is the frame's", 0x270F, CComVariant(static_cast<USHORT>(1)), S_FALSE},
        {"unknown id", 0x12345, CComVariant(1), S_FALSE},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(Table().ActiveXMessage(c.id, c.data), c.expected) << c.name;
    }
    // The rows share one control, so this looks back over all of them: the number sent as a
    // resource folder in the first row must not have become a path.
    CComBSTR path;
    m_control->GetResourcePath(&path);
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(BaseLevelTest, ResourceFolderComesAsText)
{
    EXPECT_EQ(Table().ActiveXMessage(0x270Cu, CComVariant(L"/res/folder")), S_OK);
    CComBSTR path;
    EXPECT_EQ(m_control->GetResourcePath(&path), S_OK);
    EXPECT_EQ(path, L"/res/folder");
    // A number is refused without clearing what is held, so the folder set before must still be
    // there afterwards.
    EXPECT_EQ(Table().ActiveXMessage(0x270Cu, CComVariant(7)), S_FALSE);
    // Cleared so that the second comparison sees a fresh answer and not the text left from the
    // first.
    path.Empty();
    m_control->GetResourcePath(&path);
    EXPECT_EQ(path, L"/res/folder");
}

// The value is judged as a number, whatever its type: 1, unsigned 1 and the text "1" lock the
// displays. Other numbers, an empty value and a text that is no number unlock them, and the
// message still answers S_OK.
TEST_F(BaseLevelTest, AccessStateLocksTheDisplaysOnlyForOne)
{
    struct Case {
        CComVariant value;
        bool locked;
    };
    const Case cases[] = {
        {CComVariant(1), true},        {CComVariant(8), false},           {CComVariant(0), false},
        {CComVariant(1u), true},       {CComVariant(L"1"), true},         {CComVariant(2), false},
        {CComVariant(), false},        {CComVariant(L"locked"), false},   {CComVariant(0x10000), false},
    };
    for (const Case& c : cases) {
        // Locks the displays again before each row, so that an unlocked state afterwards must come
        // from the row's own value and not from the row before.
        Table().ActiveXMessage(0x2705u, CComVariant(1));
        ASSERT_TRUE(m_control->AreDisplaysLocked());
        EXPECT_EQ(Table().ActiveXMessage(0x2705u, c.value), S_OK);
        EXPECT_EQ(m_control->AreDisplaysLocked(), c.locked) << c.value.vt;
    }
}

TEST_F(BaseLevelTest, LanguageIsKeptAndTranslatesTheDialog)
{
    EXPECT_EQ(Table().ActiveXMessage(0x2700u, CComVariant(0x407)), S_OK);
    EXPECT_EQ(m_control->GetLanguage(), 0x407u);
    // The recorder keeps the calls that reach the control, so this shows that the new language is
    // passed on to the dialog as well as stored.
    const RecordedCall* call = m_control->Recorder().LastCall(L"OnLanguageChanged");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments[0].lVal, 0x407);
    // A language that cannot be converted fails the message, and 0x407 stays in force.
    EXPECT_TRUE(FAILED(Table().ActiveXMessage(0x2700u, CComVariant(L"German"))));
    EXPECT_EQ(m_control->GetLanguage(), 0x407u);
}

// The counterpart to the row in MessagesWithWrongDataTypes where the number 1 is refused: a real
// boolean is accepted and handed to the control as VARIANT_FALSE, not widened to a number.
TEST_F(BaseLevelTest, EnableDisplaysTakesABoolean)
{
    EXPECT_EQ(Table().ActiveXMessage(0x270Au, CComVariant(false)), S_OK);
    const RecordedCall* call = m_control->Recorder().LastCall(L"EnableParamDisplays");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments[0].boolVal, VARIANT_FALSE);
}

// The COM form takes the id as a variant, converts it to an unsigned number and then calls the
// control's own ActiveXMessage, where the recorder sees it. The text "65554" arrives as 0x10012,
// and as no handler knows that id the answer is S_FALSE.
TEST_F(BaseLevelTest, ComFormConvertsTheIdAndEntersAtTheControl)
{
    IvqFdtActiveX& com = *m_control;
    EXPECT_EQ(com.ActiveXMessage(CComVariant(L"65554"), CComVariant()), S_FALSE);
    const RecordedCall* call = m_control->Recorder().LastCall(L"ActiveXMessage");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments[0].ulVal, 0x10012u);
    EXPECT_EQ(com.ActiveXMessage(CComVariant(0x270C), CComVariant(L"/r")), S_OK);
    EXPECT_TRUE(FAILED(com.ActiveXMessage(CComVariant(L"not an id"), CComVariant())));
    // A negative number has no unsigned counterpart, so the conversion fails instead of wrapping
    // round to a large id.
    EXPECT_TRUE(FAILED(com.ActiveXMessage(CComVariant(-1), CComVariant())));
}

// ---- The addressed-message reader ----

TEST(UnPackAddressedMsgDocTest, ReadsTheAddressAndTheDocument)
{
    CComVariant address, document;
    // Element 0 is the address and element 1 the document. Both come out with the type they were
    // packed with, so the number is not turned into text.
    ASSERT_EQ(CTestToolkitControl::UnPackAddressedMsgDoc(VariantArray({CComVariant(996u), CComVariant(L"<d/>")}),
                                                         &address, &document),
              S_OK);
    EXPECT_EQ(address.vt, VT_UI4);
    EXPECT_EQ(address.ulVal, 996u);
    EXPECT_EQ(document.vt, VT_BSTR);
    EXPECT_STREQ(document.bstrVal, L"<d/>");
}

TEST(UnPackAddressedMsgDocTest, AMissingElementOrWrongTypeLeavesTheOutputs)
{
    struct Case {
        const char* name;
        CComVariant message;
    };
    // Honestly labelled as an array of numbers, so the variant's type alone is enough to refuse
    // it.
    CComVariant numbers;
    numbers.vt = VT_ARRAY | VT_UI4;
    numbers.parray = SafeArrayCreateVector(VT_UI4, 0, 2);
    // Said to hold VARIANTs, but the array holds texts or numbers.
    CComVariant textsAsVariants;
    // Here the label is wrong: the variant type says VARIANT while the array was created for BSTR.
    // A reader that trusted the label would take string pointers for VARIANT structures, so
    // refusing this row takes a look at the array's own element type.
    textsAsVariants.vt = VT_ARRAY | VT_VARIANT;
    textsAsVariants.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    const LONG first = 0;
    const LONG second = 1;
    // For a BSTR array the call takes the string itself, not its address, and copies it. The
    // temporary may therefore go at the end of the statement.
    SafeArrayPutElement(textsAsVariants.parray, &first, CComBSTR(L"996").m_str);
    SafeArrayPutElement(textsAsVariants.parray, &second, CComBSTR(L"<d/>").m_str);
    CComVariant numbersAsVariants;
    numbersAsVariants.vt = VT_ARRAY | VT_VARIANT;
    numbersAsVariants.parray = SafeArrayCreateVector(VT_UI4, 0, 2);
    const Case cases[] = {
        {"one element", VariantArray({CComVariant(996u)})},
        {"no element", VariantArray({})},
        {"not an array", CComVariant(996u)},
        {"array of numbers", numbers},
        {"texts said to be variants", textsAsVariants},
        {"numbers said to be variants", numbersAsVariants},
    };
    for (const Case& c : cases) {
        // Both outputs start with a known text, so a partial write shows. In the row with one
        // element the address could be read, yet it must not be handed out without the document.
        CComVariant address(L"a"), document(L"d");
        EXPECT_EQ(CTestToolkitControl::UnPackAddressedMsgDoc(c.message, &address, &document), E_UNEXPECTED)
            << c.name;
        EXPECT_STREQ(address.bstrVal, L"a") << c.name;
        EXPECT_STREQ(document.bstrVal, L"d") << c.name;
    }
}

// ---- Error output and texts ----

TEST_F(BaseLevelTest, DeviceParameterErrorTextIsPassedLiterally)
{
    // The percent signs are the point: if this text were used as a format string, %s would look
    // for an argument that was never passed.
    CComBSTR text(L"value %s at 100%");
    EXPECT_EQ(Table().ErrorDevParResponse(3u, text, CComVariant()), S_OK);
    ASSERT_EQ(m_control->m_outputTexts.size(), 1u);
    EXPECT_EQ(m_control->m_outputTexts[0], L"value %s at 100%");

    IvqFdtActiveX& com = *m_control;
    EXPECT_EQ(com.ErrorDevParResponse(CComVariant(L"4"), text, CComVariant()), S_OK);
    EXPECT_EQ(m_control->m_outputTexts.size(), 2u);
    // The parameter that is no number fails in the conversion, before anything is put out, so the
    // count below stays at two.
    EXPECT_TRUE(FAILED(com.ErrorDevParResponse(CComVariant(L"four"), text, CComVariant())));
    EXPECT_EQ(m_control->m_outputTexts.size(), 2u);
}

TEST_F(BaseLevelTest, ErrorMsgCutsLongTextsAndAnswersSOk)
{
    // Far longer than the text that comes out: of 2000 characters 511 are kept. Overlong text is
    // cut rather than refused, and the answer stays S_OK.
    const std::wstring longText(2000, L'x');
    EXPECT_EQ(m_control->ErrorMsg(L"%s", longText.c_str()), S_OK);
    ASSERT_EQ(m_control->m_outputTexts.size(), 1u);
    EXPECT_EQ(m_control->m_outputTexts[0].size(), 511u);
    // A null format is allowed and puts out an empty text.
    EXPECT_EQ(m_control->ErrorMsg(nullptr), S_OK);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"");
    // The output hook discards: OnError hands its answer back.
    EXPECT_EQ(m_control->OnError(L"code 0x%X", 0x80004005u), E_NOTIMPL);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"code 0x80004005");
}

// An id without a text, such as 4003 or 0, also answers S_OK and gives an empty string, so callers
// have to look at the text and not at the result code. A null output is the one failure here.
TEST_F(BaseLevelTest, BuiltInTextsWithoutATranslationService)
{
    struct Case {
        ULONG id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1001, L"There was an error during upload parameters.\r\nDo you want to stop upload?"},
        {1002, L"Upload Parameters"},
        {1003, L"There was an error during download parameters.\r\nDo you want to stop download?"},
        {1004, L"Download Parameters"},
        {1005, L"Parameter changed in the device, do you want to load the changes to the data set?"},
        {1006, L"Parameter changed in the DTM, do you want to store the changes to the device?"},
        {4001, L"Warning"},
        {4002, L"Apply changes?"},
        {4003, L""},
        {0, L""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each row starts empty and frees its own text.
        CComBSTR text;
        EXPECT_EQ(m_control->TranslateMessage(c.id, &text), S_OK);
        EXPECT_EQ(text, c.text) << c.id;
    }
    EXPECT_EQ(m_control->TranslateMessage(4002, nullptr), E_POINTER);
}

// ---- Without a DTM ----

TEST_F(BaseLevelTest, WithoutADtm)
{
    // Starts at 1 so that the 0 below proves the output is reset even though the call fails.
    ULONG status = 1;
    EXPECT_EQ(Table().GetParamStatus(996, &status), E_FAIL);
    EXPECT_EQ(status, 0u);
    CComVariant value;
    EXPECT_EQ(Table().GetParamValue(996, &value), E_FAIL);
    // A null output is reported ahead of the missing DTM, which on its own gives E_FAIL.
    EXPECT_EQ(Table().GetParamValue(996, nullptr), E_POINTER);
    EXPECT_EQ(Table().GetOnlineParamValue(996, &value), E_FAIL);
    // The empty value is refused before the DTM is looked for. With a usable value the next line
    // gets as far as the missing DTM and answers E_FAIL.
    EXPECT_EQ(Table().SetParamValue(996, CComVariant()), E_INVALIDARG);
    EXPECT_EQ(Table().SetParamValue(996, CComVariant(1)), E_FAIL);
    EXPECT_EQ(Table().ReadParamFromDevice(996), E_POINTER);
    // Nothing is sent and nobody answers the message box.
    EXPECT_EQ(m_control->SendDtmMessage(3, CComVariant()), E_FAIL);
    EXPECT_EQ(m_control->UserMessageBox(CComBSTR(L"t"), CComBSTR(L"c"), 35), 0);
}

TEST_F(BaseLevelTest, DeviceRequestsWithoutADtmAnswerEPointer)
{
    // Index 0 is valid in the table of six, so E_POINTER comes from the missing DTM and not from
    // the index. Each of the two requests puts out one text, hence the count of two.
    EXPECT_EQ(Table().FireReadDeviceParameter(0), E_POINTER);
    EXPECT_EQ(Table().FireWriteDeviceParameter(0), E_POINTER);
    ASSERT_EQ(m_control->m_outputTexts.size(), 2u);
    EXPECT_EQ(m_control->m_outputTexts[0], L" Could not retrieve private interface of dtm!");
}

TEST_F(BaseLevelTest, ReleaseWithoutAnythingHeldSucceedsTwice)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(Table().ActiveX_Release(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ok = VARIANT_FALSE;
    EXPECT_EQ(Table().ActiveX_Release(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // The null pointer is reported, yet the cleanup still runs: the count below is three, one for
    // each call, this one included.
    EXPECT_EQ(Table().ActiveX_Release(nullptr), E_POINTER);
    // The tooltips are removed each time.
    EXPECT_EQ(m_control->Recorder().CallCount(L"OnLanguageChanged"), 3u);
}

TEST_F(BaseLevelTest, InitializeWithoutArguments)
{
    // Starts as true so that a failing call has to write false itself to pass.
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(Table().ActiveX_Initialize(nullptr, &ok), E_POINTER);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // The control stands in for the DTM: a valid object that is no data set. The cast settles
    // which of its interfaces supplies the IUnknown pointer.
    CComPtr<IUnknown> dtm(static_cast<IvqFdtActiveX2*>(m_control.p));
    EXPECT_EQ(Table().ActiveX_Initialize(dtm, nullptr), E_POINTER);
    // An object that is no data set.
    ok = VARIANT_TRUE;
    EXPECT_TRUE(FAILED(Table().ActiveX_Initialize(dtm, &ok)));
    EXPECT_EQ(ok, VARIANT_FALSE);
}

}  // namespace
