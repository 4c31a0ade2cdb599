// FDT Init and PrepareToRelease of the test control, run by the frame stand-in against the DTM simulator.
#include "ToolkitFixture.h"

#include <algorithm>
#include <functional>
#include <new>

#include "peers/frame/FdtFrame.h"
#include "peers/frame/FunctionCallDocument.h"

namespace {

// These carry the values of the Win32 IDCANCEL, IDYES and IDNO results, and are queued in the
// simulator as the user's answers to message boxes.
constexpr LONG kIdCancel = 2;
constexpr LONG kIdYes = 6;
constexpr LONG kIdNo = 7;
// One invoke id serves the whole suite. Init, the repeated Init and the registration checks must
// all use the same id, or the checks would look for a different registration.
const std::wstring kInvokeId = L"ui-1";

// A DTM that hides one of the simulator's interfaces, as an older DTM that lacks it.
class DtmWithout : public IDtm {
public:
    // The simulator's own IDtm is fetched here, past the hiding, so GetFunctions can still be
    // forwarded even when IDtm is the hidden interface.
    DtmWithout(IUnknown* dtm, const IID& hidden) : m_dtm(dtm), m_hidden(hidden) { m_dtm->QueryInterface(&m_functions); }
    virtual ~DtmWithout() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // This test comes before the wrapper's own interfaces are considered. Hiding IDtm
        // therefore makes the wrapper refuse an interface it really implements.
        if (IsEqualIID(riid, m_hidden))
            return E_NOINTERFACE;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IDtm))) {
            *object = static_cast<IDtm*>(this);
            AddRef();
            return S_OK;
        }
        // Other interfaces come straight from the simulator, so calls made through them are
        // recorded there as if no wrapper stood in between.
        return m_dtm->QueryInterface(riid, object);
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) override
    {
        // Forwarding keeps the functions document the same as the one the simulator gives when it
        // is used directly.
        return m_functions->GetFunctions(operationPhase, functions);
    }

private:
    CComPtr<IUnknown> m_dtm;
    CComPtr<IDtm> m_functions;
    IID m_hidden;
    // The count starts at zero, so the first CComPtr that takes the new object brings it to one.
    // The object deletes itself when the count returns to zero, so it must be created with new and
    // held by a reference.
    ULONG m_references = 0;
};

class FdtInitTest : public ToolkitFixture {
protected:
    // The frame makes the test control that the fixture already hosts its dialog items in.
    FdtFrame::ControlFactory Factory()
    {
        // Instead of creating an object, the factory hands out another reference to the fixture's
        // control. The tests can then inspect through m_control the same instance that the frame
        // drives.
        return [this](REFIID riid, void** object) { return m_control->QueryInterface(riid, object); };
    }

    // SetContainer and Init through the frame.
    HRESULT Open(LONG functionId, VARIANT_BOOL* initialised, IDtm* dtm = nullptr, std::wstring_view operationPhase = L"")
    {
        // A null dtm selects the fixture's simulator; tests that need a DTM with a hidden
        // interface pass their wrapper instead.
        return m_frame.OpenUserInterface(Factory(), dtm != nullptr ? dtm : DtmForFrame(), kInvokeId, functionId,
                                         operationPhase, initialised);
    }

    // Init again on the same control with the same invoke id.
    HRESULT InitAgain(LONG functionId, VARIANT_BOOL* initialised)
    {
        // Only Init runs here. The control and its container stay as Open left them, so the result
        // shows what state an earlier Init left behind.
        return m_frame.InitControl(DtmForFrame(), kInvokeId, WriteFunctionCallDocument(functionId, L""), initialised);
    }

    // Replaces the simulated device's functions and leaves the rest of its model alone. Call it
    // before Open, since Init reads the functions document. It returns void because ASSERT_EQ can
    // only be used in such a function.
    void UseFunctions(std::vector<SimFunction> functions)
    {
        DeviceModel device = m_dtm->Device();
        device.functions = std::move(functions);
        ASSERT_EQ(m_dtm->LoadDevice(std::move(device)), S_OK);
    }

    // Gives the position of the first recorded call of that name that also satisfies match; an
    // empty match accepts every call of that name. When nothing is found it returns the number of
    // calls, so callers must check the result against that size before using it as an index.
    size_t IndexOfCall(const std::string& method, const std::function<bool(const DtmCall&)>& match = {}) const
    {
        const auto& calls = m_dtm->Calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            // The name is compared first, so a predicate sees only calls of its own method and can
            // rely on that method's arguments.
            if (calls[i].method == method && (!match || match(calls[i])))
                return i;
        }
        return calls.size();
    }

    // Recognises message 4 by its first argument. Converting to VT_UI4 first lets the check work
    // whichever integer type the sender used; the control sends VT_I4. An argument that does not
    // convert counts as no match.
    static bool IsInitializedMessage(const DtmCall& call)
    {
        CComVariant id;
        return SUCCEEDED(VariantChangeType(&id, &call.arguments[0], 0, VT_UI4)) && id.ulVal == 4;
    }

    size_t InitializedMessages() const
    {
        const auto calls = m_dtm->CallsTo("IvqFdtDtmMessage::Message");
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), IsInitializedMessage));
    }

    // As a member of the derived class, the frame is destroyed before the control and the
    // simulator held by the base fixture.
    FdtFrame m_frame;
};

// Builds one entry for the simulated device. A null applicationId becomes an empty text, because a
// std::wstring must not be assigned a null pointer.
SimFunction Function(LONG id, const wchar_t* name, const wchar_t* applicationId, bool standard)
{
    SimFunction function;
    function.functionId = id;
    function.name = name;
    function.applicationId = applicationId ? applicationId : L"";
    function.standard = standard;
    return function;
}

// Follows one user interface through its whole life: what Init reads and registers, in which order
// it talks to the DTM, and what release takes back.
TEST_F(FdtInitTest, FrameOpensAndClosesTheUserInterface)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised), S_OK);
    EXPECT_EQ(initialised, VARIANT_TRUE);
    EXPECT_EQ(m_control->InvokeId(), kInvokeId);
    EXPECT_EQ(m_control->Fdt().GetFunctionId(), 5);
    // Function 5 of the simulator's default device leads to application id 10. The id comes from
    // the functions document, not from the function call.
    EXPECT_EQ(m_control->Fdt().GetApplicationId(), 10);
    EXPECT_EQ(CComBSTR(m_control->Fdt().GetFunctionName()), L"Parameterize");
    EXPECT_EQ(m_control->GetDialogType(), VQFDT_DLG_OFFLINE);
    EXPECT_NE(m_control->GetFdtContainer(), nullptr);
    EXPECT_TRUE(m_dtm->IsRegistered(kInvokeId));
    EXPECT_TRUE(m_dtm->ReceivedInitialized(kInvokeId));

    // Registered through the preferred interface first; message 4 comes after it, once.
    const size_t registered = IndexOfCall("IvqFdtActiveXRegistration2::Register");
    const size_t initializedMessage = IndexOfCall("IvqFdtDtmMessage::Message", IsInitializedMessage);
    // Both positions are checked against the size first, because a missing call yields the size
    // itself and would otherwise be used as an index below.
    ASSERT_LT(registered, m_dtm->Calls().size());
    ASSERT_LT(initializedMessage, m_dtm->Calls().size());
    EXPECT_LT(registered, initializedMessage);
    EXPECT_EQ(m_dtm->Calls()[initializedMessage].ArgumentType(0), VT_I4);
    EXPECT_EQ(m_dtm->Calls()[initializedMessage].ArgumentType(1), VT_EMPTY);
    EXPECT_EQ(InitializedMessages(), 1u);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtActiveXRegistration::Register"), 0u);

    // The function-call document is handed out again.
    CComBSTR document;
    EXPECT_EQ(m_control->Fdt().GetFunctionCallDocument(&document), S_OK);
    EXPECT_EQ(document, WriteFunctionCallDocument(5, L"").c_str());
    CComBSTR invokeId;
    EXPECT_EQ(m_control->Fdt().GetActiveXInvokeId(&invokeId), S_OK);
    EXPECT_EQ(invokeId, kInvokeId.c_str());
    // A null out pointer gives E_FAIL from these two getters, unlike Init and PrepareToRelease,
    // which answer E_POINTER.
    EXPECT_EQ(m_control->Fdt().GetActiveXInvokeId(nullptr), E_FAIL);
    EXPECT_EQ(m_control->Fdt().GetFunctionCallDocument(nullptr), E_FAIL);

    m_apartment->PumpPending();
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(m_frame.CloseUserInterface(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    // The whole step list is compared, so an extra, missing or reordered step fails the test. The
    // container must come before Init, and PrepareToRelease before the control is deactivated.
    EXPECT_EQ(m_frame.Steps(), (std::vector<std::wstring>{L"CreateControl", L"Activate", L"SetContainer", L"Init",
                                                          L"PrepareToRelease", L"Deactivate", L"Release"}));
    // A successful release removes the registration and also drops the control's data set.
    EXPECT_FALSE(m_dtm->IsRegistered(kInvokeId));
    EXPECT_EQ(m_control->GetDataSet(), nullptr);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtActiveXRegistration2::Unregister"), 1u);
}

// SetDialogType receives the invoke id as its second argument, next to the chosen type.
TEST_F(FdtInitTest, TheDialogTypeIsChosenWithTheInvokeIdKept)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised), S_OK);
    const RecordedCall* chosen = m_control->Recorder().LastCall(L"SetDialogType");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->arguments[0].lVal, VQFDT_DLG_OFFLINE);
    ASSERT_EQ(chosen->arguments.size(), 2u);
    EXPECT_STREQ(chosen->arguments[1].bstrVal, kInvokeId.c_str());
}

TEST_F(FdtInitTest, InitTwiceRegistersOnce)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised), S_OK);
    // Set to true beforehand so that the false below proves the second Init wrote the result
    // itself. That false does not mean the control was closed: the first registration stands and
    // no second one is made.
    initialised = VARIANT_TRUE;
    EXPECT_EQ(InitAgain(5, &initialised), S_FALSE);
    EXPECT_EQ(initialised, VARIANT_FALSE);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtActiveXRegistration2::Register"), 1u);
}

// Calls the control directly, without the frame. Only a missing result pointer is an error code; a
// missing DTM, document or invoke id gives S_FALSE with a false result.
TEST_F(FdtInitTest, MissingArguments)
{
    IDtmActiveXControl& control = *m_control;
    CComBSTR invokeId(L"x");
    CComBSTR call(WriteFunctionCallDocument(5, L"").c_str());
    EXPECT_EQ(control.Init(invokeId, call, DtmForFrame(), nullptr), E_POINTER);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(control.Init(invokeId, call, nullptr, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(control.Init(invokeId, nullptr, DtmForFrame(), &result), S_FALSE);
    EXPECT_EQ(control.Init(nullptr, call, DtmForFrame(), &result), S_FALSE);
    // None of the refused calls may reach the DTM, so arguments have to be checked before
    // registration.
    EXPECT_TRUE(m_dtm->Calls().empty());
    EXPECT_EQ(control.PrepareToRelease(nullptr), E_POINTER);
}

TEST_F(FdtInitTest, RetryAfterAFailedInitialisationOfTheControlSucceeds)
{
    // Makes the control's own initialisation fail at a point where the DTM has already accepted
    // the registration.
    m_control->m_hrGetAllParams = E_FAIL;
    VARIANT_BOOL initialised = VARIANT_TRUE;
    EXPECT_EQ(Open(5, &initialised), S_FALSE);
    EXPECT_EQ(initialised, VARIANT_FALSE);
    // The invoke id must be empty after the failure. A control that kept it would look
    // initialised, and a repeated Init would be turned away as in InitTwiceRegistersOnce.
    EXPECT_TRUE(CComBSTR(m_control->InvokeId()).IsEmpty());
    // The registration stays; no message 4 was sent.
    EXPECT_TRUE(m_dtm->IsRegistered(kInvokeId));
    EXPECT_EQ(InitializedMessages(), 0u);

    m_control->m_hrGetAllParams = S_OK;
    EXPECT_EQ(InitAgain(5, &initialised), S_OK);
    EXPECT_EQ(initialised, VARIANT_TRUE);
    EXPECT_EQ(m_control->InvokeId(), kInvokeId);
    // The retry registers again although the first registration was never removed, so the count is
    // two while message 4 goes out just once.
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtActiveXRegistration2::Register"), 2u);
    EXPECT_EQ(InitializedMessages(), 1u);
    EXPECT_TRUE(m_dtm->ReceivedInitialized(kInvokeId));
}

TEST_F(FdtInitTest, RetryAfterAFailedInitializedMessageSucceeds)
{
    InjectedAnswer failure;
    failure.result = E_FAIL;
    // Only the first message 4 fails, and the predicate leaves other messages alone. The retry
    // below therefore succeeds without clearing the injection.
    failure.times = 1;
    failure.when = IsInitializedMessage;
    m_dtm->Inject("IvqFdtDtmMessage::Message", failure);
    VARIANT_BOOL initialised = VARIANT_TRUE;
    EXPECT_EQ(Open(5, &initialised), S_FALSE);
    EXPECT_EQ(initialised, VARIANT_FALSE);
    EXPECT_TRUE(CComBSTR(m_control->InvokeId()).IsEmpty());

    EXPECT_EQ(InitAgain(5, &initialised), S_OK);
    EXPECT_EQ(initialised, VARIANT_TRUE);
    EXPECT_TRUE(m_dtm->ReceivedInitialized(kInvokeId));
}

// A refused registration must end Init before the control's own initialisation starts, which the
// recorder shows by having no ActiveX_Initialize call.
TEST_F(FdtInitTest, FailedRegistrationStopsInit)
{
    m_dtm->Fail("IvqFdtActiveXRegistration2::Register", E_ACCESSDENIED);
    VARIANT_BOOL initialised = VARIANT_TRUE;
    EXPECT_EQ(Open(5, &initialised), S_FALSE);
    EXPECT_EQ(initialised, VARIANT_FALSE);
    EXPECT_EQ(m_control->Recorder().CallCount(L"ActiveX_Initialize"), 0u);
}

// Runs the frame's steps one by one, because Open always writes a valid function call. The
// document here is well-formed but holds no function id. Unlike a failed initialisation of the
// control, this failure takes the registration back and lets go of the DTM and the document.
TEST_F(FdtInitTest, AnUnreadableFunctionIdUndoesTheRegistration)
{
    VARIANT_BOOL initialised = VARIANT_TRUE;
    ASSERT_EQ(m_frame.CreateControl(Factory()), S_OK);
    m_frame.HandOverContainer();
    EXPECT_EQ(m_frame.InitControl(DtmForFrame(), kInvokeId, L"<FDT><NoCall/></FDT>", &initialised), S_FALSE);
    EXPECT_EQ(initialised, VARIANT_FALSE);
    EXPECT_FALSE(m_dtm->IsRegistered(kInvokeId));
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtActiveXRegistration2::Unregister"), 1u);
    EXPECT_EQ(m_control->DtmObject(), nullptr);
    EXPECT_EQ(m_control->Fdt().GetDtm(), nullptr);
    CComBSTR document;
    m_control->Fdt().GetFunctionCallDocument(&document);
    EXPECT_TRUE(document.IsEmpty());
}

// HandOverContainer is left out on purpose. The same function call that loads after a hand-over is
// refused here, and no registration remains.
TEST_F(FdtInitTest, WithoutTheSchemaCacheTheFunctionCallDoesNotLoad)
{
    VARIANT_BOOL initialised = VARIANT_TRUE;
    ASSERT_EQ(m_frame.CreateControl(Factory()), S_OK);
    EXPECT_EQ(m_frame.InitControl(DtmForFrame(), kInvokeId, WriteFunctionCallDocument(5, L""), &initialised),
              S_FALSE);
    EXPECT_FALSE(m_dtm->IsRegistered(kInvokeId));
}

TEST_F(FdtInitTest, ContainerHandOverBuildsTheSchemaCache)
{
    ASSERT_EQ(m_frame.CreateControl(Factory()), S_OK);
    // S_FALSE is a success code here: the hand-over worked and asked the container once for its
    // schema path. The second hand-over shows that the container's own error is passed on
    // unchanged.
    EXPECT_EQ(m_frame.HandOverContainer(), S_FALSE);
    EXPECT_EQ(m_frame.Container().SchemaPathRequests(), 1u);
    m_frame.Container().FailSchemaPath(E_ACCESSDENIED);
    EXPECT_EQ(m_frame.HandOverContainer(), E_ACCESSDENIED);
}

TEST_F(FdtInitTest, SchemaFolderByMessageAlsoLetsInitReadTheFunctionCall)
{
    ASSERT_EQ(m_frame.CreateControl(Factory()), S_OK);
    // The message carries the schema folder as text and takes the place of the container
    // hand-over, so Init can read the function call without a container.
    EXPECT_EQ(m_control->Toolkit().ActiveXMessage(0x2709u, CComVariant(FrameSchemaFolder().c_str())), S_OK);
    VARIANT_BOOL initialised = VARIANT_FALSE;
    EXPECT_EQ(m_frame.InitControl(DtmForFrame(), kInvokeId, WriteFunctionCallDocument(5, L""), &initialised), S_OK);
    EXPECT_EQ(initialised, VARIANT_TRUE);
}

// With IvqFdtActiveXRegistration2 hidden, Init falls back to the older interface. It still
// succeeds, but does not send message 4.
TEST_F(FdtInitTest, OlderRegistrationSendsNoInitializedMessage)
{
    CComPtr<IDtm> older(new DtmWithout(DtmUnknown(), __uuidof(IvqFdtActiveXRegistration2)));
    VARIANT_BOOL initialised = VARIANT_FALSE;
    EXPECT_EQ(Open(5, &initialised, older), S_OK);
    EXPECT_EQ(initialised, VARIANT_TRUE);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtActiveXRegistration::Register"), 1u);
    EXPECT_EQ(InitializedMessages(), 0u);

    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(m_frame.CloseUserInterface(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    // Unregistered with a NULL control.
    const auto registrations = m_dtm->CallsTo("IvqFdtActiveXRegistration::Register");
    // The older interface is left through Register as well: one call from Init and one from the
    // release make two.
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_FALSE(m_dtm->IsRegistered(kInvokeId));
}

// The pointer has the type IDtm, yet QueryInterface refuses that interface. The outcome is
// E_POINTER, the same as when GetFunctions fails.
TEST_F(FdtInitTest, ADtmWithoutIDtmTakesTheNoDocumentPath)
{
    // The object handed over does not answer IDtm when asked.
    CComPtr<IDtm> noDtm(new DtmWithout(DtmUnknown(), __uuidof(IDtm)));
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(Open(5, &result, noDtm), E_POINTER);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_TRUE(CComBSTR(m_control->InvokeId()).IsEmpty());
}

// The cases share one control, so each also shows that the failure before it left Init usable.
// Here Init returns the failing code itself, not S_FALSE. The broken document must stay last,
// because the output check after the loop looks at the newest text.
TEST_F(FdtInitTest, FunctionsDocumentMissingOrBroken)
{
    struct Case {
        const char* name;
        InjectedAnswer answer;
        HRESULT expected;
    };
    // A failing call hands out nothing; its answer is not looked at.
    InjectedAnswer none;
    none.result = E_FAIL;
    InjectedAnswer empty;
    empty.answer = CComVariant(L"");
    InjectedAnswer broken;
    broken.answer = CComVariant(L"<FDT><unclosed></FDT>");
    const Case cases[] = {
        {"no document", none, E_POINTER}, {"empty text", empty, E_FAIL}, {"not well-formed", broken, E_FAIL}};
    for (const Case& c : cases) {
        // Without this, the answer injected for the previous case could still be in force.
        m_dtm->ClearInjections();
        m_dtm->Inject("IDtm::GetFunctions", c.answer);
        VARIANT_BOOL result = VARIANT_TRUE;
        // The first case opens the user interface through the frame; the later ones find the
        // control in place and only repeat Init.
        if (!m_frame.HasControl()) {
            EXPECT_EQ(Open(5, &result), c.expected) << c.name;
        } else {
            EXPECT_EQ(InitAgain(5, &result), c.expected) << c.name;
        }
        EXPECT_EQ(result, VARIANT_FALSE) << c.name;
        EXPECT_TRUE(CComBSTR(m_control->InvokeId()).IsEmpty()) << c.name;
    }
    // The loader's report of the broken document reached the toolkit's output hook.
    ASSERT_FALSE(m_control->m_outputTexts.empty());
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // parser's own wording open.
    EXPECT_EQ(m_control->m_outputTexts.back().rfind(L"::LoadXMLDocument (ParseError)\n", 0), 0u);

    // The registration stayed through each failure; once the DTM hands out its functions, Init succeeds.
    EXPECT_TRUE(m_dtm->IsRegistered(kInvokeId));
    m_dtm->ClearInjections();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(InitAgain(5, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(m_control->InvokeId(), kInvokeId);
    EXPECT_EQ(m_control->Fdt().GetApplicationId(), 10);
}

struct FunctionCase {
    const char* name;
    std::vector<SimFunction> functions;
    // Zero is expected when the lookup yields no application id.
    LONG applicationId;
    LONG dialogType;
    // Tells a chosen type from an untouched one. Type 2 is expected both for function_only, where
    // SetDialogType is called, and for no_such_function, where it is not, so the type alone would
    // not show the difference.
    bool dialogTypeSet;
};

class FunctionLookupTest : public FdtInitTest, public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(FunctionLookupTest, ApplicationIdAndDialogTypeFromTheFunctionsDocument)
{
    const FunctionCase& c = GetParam();
    // The device must be loaded before Open, since Init reads its functions only once per call.
    UseFunctions(c.functions);
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised), S_OK);
    EXPECT_EQ(initialised, VARIANT_TRUE);
    EXPECT_EQ(m_control->Fdt().GetApplicationId(), c.applicationId);
    EXPECT_EQ(m_control->GetDialogType(), c.dialogType);
    EXPECT_EQ(m_control->Recorder().CallCount(L"SetDialogType") > 0, c.dialogTypeSet);
}

// Each case opens function 5. A standard function wins over a plain one even when listed later:
// with fdtOfflineCompare (9) first and fdtDiagnosis (5) second, the result is 5. A standard
// function without an application id still ends the search, giving 0. Comparison is
// case-sensitive, and a function named MainOperation gets 13 without any application id. An entry
// for function 6 is ignored.
const FunctionCase kFunctionCases[] = {
    {"standard_function", {Function(5, L"Observe", L"fdtObserve", true)}, 8, 4, true},
    {"standard_function_before_function",
     {Function(5, L"Observe", L"fdtObserve", true), Function(5, L"Other", L"fdtOfflineCompare", false)}, 8, 4, true},
    {"standard_function_wins_wherever_it_stands",
     {Function(5, L"Other", L"fdtOfflineCompare", false), Function(5, L"Observe", L"fdtDiagnosis", true)}, 5, 4,
     true},
    {"function_only", {Function(5, L"Compare", L"fdtOfflineCompare", false)}, 9, 2, true},
    {"standard_function_without_application_id_is_not_passed_over",
     {Function(5, L"Plain", nullptr, true), Function(5, L"Other", L"fdtOnlineCompare", false)}, 0, 2, false},
    {"application_id_differing_in_case", {Function(5, L"Param", L"fdtonlineParameterize", true)}, 0, 2, false},
    {"main_operation", {Function(5, L"MainOperation", nullptr, false)}, 13, 2, true},
    {"main_operation_differing_in_case", {Function(5, L"mainOperation", nullptr, false)}, 0, 2, false},
    {"audit_trail_keeps_the_type", {Function(5, L"Audit", L"fdtAuditTrail", true)}, 3, 2, false},
    {"no_such_function", {Function(6, L"Other", L"fdtObserve", true)}, 0, 2, false},
};

// The case's own name becomes the test's suffix, so names in the table must be unique.
INSTANTIATE_TEST_SUITE_P(Table, FunctionLookupTest, ::testing::ValuesIn(kFunctionCases),
                         [](const ::testing::TestParamInfo<FunctionCase>& info) { return std::string(info.param.name); });

// The phase travels in the function-call document; the text "commissioning" is read as 2.
TEST_F(FdtInitTest, OperationPhaseIsRead)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised, nullptr, L"commissioning"), S_OK);
    EXPECT_EQ(m_control->Fdt().GetOperationPhase(), 2);
}

// ---- Release prompts ----

struct ReleaseCase {
    const char* name;
    LONG applicationId;
    LONG dtmState;
    bool dirty;
    bool dataSetChanged;
    bool deviceChanged;
    // Taken in the order the prompts appear, so the first answer belongs to the apply prompt when
    // the control is dirty.
    std::vector<LONG> answers;
    std::vector<std::wstring> expectedTexts;  // message box texts in order
    ULONG expectedMessage;                    // 0: none of 49 and 50
    bool applied;
    // Also decides the expected return code, S_OK or S_FALSE, and whether the registration must be
    // gone.
    VARIANT_BOOL released;
};

// These texts are compared word for word with what the control passes to the DTM's message box.
const wchar_t* const kApplyPrompt = L"Apply changes?";
const wchar_t* const kUploadPrompt = L"Parameter changed in the device, do you want to load the changes to the data set?";
const wchar_t* const kDownloadPrompt = L"Parameter changed in the DTM, do you want to store the changes to the device?";

class ReleasePromptTest : public FdtInitTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleasePromptTest, PromptsByApplicationIdAndDtmState)
{
    const ReleaseCase& c = GetParam();
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised), S_OK);
    // Replaces the id that Init found for function 5, so one device serves all cases. It has to
    // follow Open, because Init sets the id itself.
    m_control->SetApplicationId(c.applicationId);
    m_control->Toolkit().SetDTMState(c.dtmState);
    m_control->SetDirtyFlag(c.dirty);
    m_control->m_bDataSetChanged = c.dataSetChanged ? 1 : 0;
    m_control->m_bDeviceChanged = c.deviceChanged ? 1 : 0;
    for (LONG answer : c.answers)
        m_dtm->QueueMessageBoxAnswer(answer);
    // Drops the calls recorded during Init, so the checks below count only what the release does.
    // The registration itself is not affected.
    m_dtm->ClearCalls();

    IDtmActiveXControl& control = *m_control;
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(control.PrepareToRelease(&released), c.released ? S_OK : S_FALSE);
    EXPECT_EQ(released, c.released);

    const auto boxes = m_dtm->CallsTo("IvqFdtActiveXRegistration::MessageBox");
    // A fatal check, because the loop below indexes the expected texts by the number of boxes.
    ASSERT_EQ(boxes.size(), c.expectedTexts.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].ArgumentText(0), c.expectedTexts[i]);
        EXPECT_EQ(boxes[i].arguments[2].ulVal, 35u);
    }
    // Only the two transfer prompts have their caption checked. The last box is enough, since the
    // apply prompt comes first and at most one transfer prompt follows.
    if (!boxes.empty() && c.expectedTexts.back() != kApplyPrompt) {
        EXPECT_EQ(boxes.back().ArgumentText(1),
                  c.expectedTexts.back() == kUploadPrompt ? L"Upload Parameters" : L"Download Parameters");
    }
    // Counts messages 49 (upload) and 50 (download) together. Sending both, or either one where 0
    // is expected, fails the test.
    size_t transfers = 0;
    for (const DtmCall& call : m_dtm->CallsTo("IvqFdtDtmMessage::Message")) {
        const ULONG id = call.arguments[0].ulVal;
        if (id == 49 || id == 50) {
            ++transfers;
            EXPECT_EQ(id, c.expectedMessage);
            EXPECT_EQ(call.ArgumentType(1), VT_BSTR);
            EXPECT_EQ(call.ArgumentText(1), L"");
        }
    }
    EXPECT_EQ(transfers, c.expectedMessage != 0 ? 1u : 0u);
    EXPECT_EQ(m_control->Recorder().CallCount(L"Apply"), c.applied ? 1u : 0u);
    EXPECT_EQ(m_dtm->IsRegistered(kInvokeId), !c.released);
}

// Reading the table: with id 12 and state 12, a changed data set offers the download, but if the
// device changed too, only the upload is offered and message 49 is sent. State 8 or id 5
// suppresses the transfer prompts, though id 5 still gets the apply prompt. No continues the
// release without sending or applying; Cancel stops it, so dirty_cancel_stops never reaches the
// download prompt.
const ReleaseCase kReleaseCases[] = {
    {"download_offered_for_12", 12, 12, false, true, false, {kIdYes}, {kDownloadPrompt}, 50, false, VARIANT_TRUE},
    {"upload_wins_over_download", 12, 12, false, true, true, {kIdYes}, {kUploadPrompt}, 49, false, VARIANT_TRUE},
    {"upload_for_10", 10, 9, false, false, true, {kIdYes}, {kUploadPrompt}, 49, false, VARIANT_TRUE},
    {"main_operation_no_sends_nothing", 13, 12, false, true, false, {kIdNo}, {kDownloadPrompt}, 0, false,
     VARIANT_TRUE},
    {"cancel_keeps_the_user_interface", 12, 12, false, true, false, {kIdCancel}, {kDownloadPrompt}, 0, false,
     VARIANT_FALSE},
    {"state_8_no_prompt", 12, 8, false, true, true, {}, {}, 0, false, VARIANT_TRUE},
    {"diagnosis_no_prompt", 5, 12, false, true, true, {}, {}, 0, false, VARIANT_TRUE},
    {"nothing_changed_no_prompt", 12, 12, false, false, false, {}, {}, 0, false, VARIANT_TRUE},
    {"dirty_yes_applies", 5, 12, true, false, false, {kIdYes}, {kApplyPrompt}, 0, true, VARIANT_TRUE},
    {"dirty_no_does_not_apply", 5, 12, true, false, false, {kIdNo}, {kApplyPrompt}, 0, false, VARIANT_TRUE},
    {"dirty_cancel_stops", 12, 12, true, true, false, {kIdCancel}, {kApplyPrompt}, 0, false, VARIANT_FALSE},
    {"dirty_then_download", 12, 12, true, true, false, {kIdYes, kIdYes}, {kApplyPrompt, kDownloadPrompt}, 50,
     true, VARIANT_TRUE},
};

INSTANTIATE_TEST_SUITE_P(Table, ReleasePromptTest, ::testing::ValuesIn(kReleaseCases),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST_F(FdtInitTest, AFailedApplyAtReleaseKeepsTheUserInterface)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised), S_OK);
    m_control->SetDirtyFlag(true);
    // The user agrees to apply, but applying fails. Release must then stop, with the registration
    // and data set kept, so that the unsaved changes are not lost.
    m_control->m_hrApply = E_FAIL;
    m_dtm->QueueMessageBoxAnswer(kIdYes);
    IDtmActiveXControl& control = *m_control;
    VARIANT_BOOL released = VARIANT_TRUE;
    EXPECT_EQ(control.PrepareToRelease(&released), S_FALSE);
    EXPECT_EQ(released, VARIANT_FALSE);
    EXPECT_TRUE(m_dtm->IsRegistered(kInvokeId));
    EXPECT_NE(m_control->GetDataSet(), nullptr);
}

TEST_F(FdtInitTest, CloseRequestThroughTheDtm)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Open(5, &initialised), S_OK);
    EXPECT_EQ(m_control->Fdt().FireSendCloseActiveX(), S_OK);
    const DtmCall* request = m_dtm->LastCall("IvqFdtActiveXRegistration::RequestClose");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->ArgumentText(0), kInvokeId);
    // The DTM may refuse to close; the control reports this as S_FALSE, not as an error.
    m_dtm->SetAcceptClose(false);
    EXPECT_EQ(m_control->Fdt().FireSendCloseActiveX(), S_FALSE);
}

// Open is not called, so the control has no DTM to send the request to and answers E_NOINTERFACE.
TEST_F(FdtInitTest, CloseRequestWithoutADtm)
{
    EXPECT_EQ(m_control->Fdt().FireSendCloseActiveX(), E_NOINTERFACE);
}

}  // namespace
