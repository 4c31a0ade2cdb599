/*
 * Drives an FdtFrame through opening, closing and requested closing of a user interface, and
 * checks both the results and the order of events. The activation hooks and the
 * RecordingUserInterface write to one shared log, so a single comparison covers steps taken on
 * either side. Tests steer the outcome by setting answers on userInterface or activationResult
 * before the step that reads them. A requested close is only queued, and takes effect when
 * PumpMessages runs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RecordingUserInterface.h"
#include "peers/frame/FdtFrame.h"
#include "peers/frame/FunctionCallDocument.h"

namespace {

// Stands in where a DTM pointer is needed. The out parameter is cleared before the failure is
// returned, so a caller never reads an unset string.
class SilentDtm : public ComObject<IDtm> {
public:
    HRESULT GetFunctions(BSTR, BSTR* functions) override
    {
        *functions = nullptr;
        return E_NOTIMPL;
    }
};

class FdtFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The entry is logged before the result is returned, so a failed activation still shows up
        // as "Activate". The result is read at call time, which lets a test change it after SetUp.
        frame.SetActivationHook([this](IUnknown*) {
            log->push_back(L"Activate");
            return activationResult;
        });
        frame.SetDeactivationHook([this](IUnknown*) { log->push_back(L"Deactivate"); });
    }

    // Hands out a new user interface and keeps a pointer to it without a reference.
    FdtFrame::ControlFactory Factory()
    {
        // The local reference ends with the lambda, so the one taken by QueryInterface keeps the
        // object alive. userInterface is therefore valid only until the frame lets go of the
        // control, which the log shows as "destroyed".
        return [this](REFIID riid, void** object) {
            CComPtr<RecordingUserInterface> created = MakeComObject<RecordingUserInterface>(log);
            userInterface = created;
            return created->QueryInterface(riid, object);
        };
    }

    HRESULT Open(VARIANT_BOOL* initialised)
    {
        return frame.OpenUserInterface(Factory(), dtm, L"{ui-1}", 7, L"engineering", initialised);
    }

    // Declared before frame and so destroyed after it: a control still open at the end of a test
    // can log its last entries.
    std::shared_ptr<std::vector<std::wstring>> log = std::make_shared<std::vector<std::wstring>>();
    FdtFrame frame{L"/frame/schemas"};
    CComPtr<SilentDtm> dtm = MakeComObject<SilentDtm>();
    RecordingUserInterface* userInterface = nullptr;
    HRESULT activationResult = S_OK;
};

TEST_F(FdtFrameTest, OpensInTheOrderOfAnFdtFrame)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(&initialised));
    EXPECT_EQ(VARIANT_TRUE, initialised);

    EXPECT_EQ((std::vector<std::wstring>{L"Activate", L"SetContainer", L"Init"}), *log);
    // The frame's own list has CreateControl as well, because the factory writes nothing to the
    // log.
    EXPECT_EQ((std::vector<std::wstring>{L"CreateControl", L"Activate", L"SetContainer", L"Init"}), frame.Steps());
    EXPECT_EQ(S_OK, userInterface->schemaPathResult);
    EXPECT_EQ(L"/frame/schemas", userInterface->schemaFolderGiven);
    EXPECT_EQ(L"{ui-1}", userInterface->invokeIdGiven);
    EXPECT_EQ(WriteFunctionCallDocument(7, L"engineering"), userInterface->functionCallGiven);
    EXPECT_EQ(static_cast<IDtm*>(dtm), userInterface->dtmGiven);
    EXPECT_EQ(L"{ui-1}", frame.InvokeId());
    EXPECT_TRUE(frame.HasControl());
}

TEST_F(FdtFrameTest, ReleasesOnlyWhenPrepareToReleaseAnswersTrue)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(&initialised));

    userInterface->releaseAnswer = VARIANT_FALSE;
    // Starts as true so that the false expected below must have been written by the call. A
    // refusal is not an error: the result is S_OK and only the flag tells that the control stays.
    VARIANT_BOOL released = VARIANT_TRUE;
    EXPECT_EQ(S_OK, frame.CloseUserInterface(&released));
    EXPECT_EQ(VARIANT_FALSE, released);
    EXPECT_TRUE(frame.HasControl());
    EXPECT_EQ(L"PrepareToRelease", log->back());

    userInterface->releaseAnswer = VARIANT_TRUE;
    EXPECT_EQ(S_OK, frame.CloseUserInterface(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
    EXPECT_FALSE(frame.HasControl());
    // The refused attempt leaves a PrepareToRelease with no Deactivate after it. In the second
    // attempt the hook runs before the control is destroyed.
    EXPECT_EQ((std::vector<std::wstring>{L"Activate", L"SetContainer", L"Init", L"PrepareToRelease",
                                         L"PrepareToRelease", L"Deactivate", L"destroyed"}),
              *log);
    EXPECT_EQ(E_UNEXPECTED, frame.CloseUserInterface(&released));
}

TEST_F(FdtFrameTest, CloseRequestIsAcceptedAndRunsAfterTheRequestReturned)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(&initialised));

    VARIANT_BOOL accepted = VARIANT_TRUE;
    // A request that names another user interface succeeds as a call but is not accepted.
    EXPECT_EQ(S_OK, frame.RequestClose(CComBSTR(L"{other}"), &accepted));
    EXPECT_EQ(VARIANT_FALSE, accepted);

    EXPECT_EQ(S_OK, frame.RequestClose(CComBSTR(L"{ui-1}"), &accepted));
    EXPECT_EQ(VARIANT_TRUE, accepted);
    // Asking again while a close is pending is allowed, yet the two requests lead to one
    // PrepareToRelease, as the count at the end checks.
    EXPECT_EQ(S_OK, frame.RequestClose(CComBSTR(L"{ui-1}"), &accepted));
    EXPECT_TRUE(frame.ClosePending());
    // Init is still the last entry, so neither request has touched the control yet.
    EXPECT_EQ(L"Init", log->back());

    frame.PumpMessages();
    EXPECT_FALSE(frame.ClosePending());
    EXPECT_FALSE(frame.HasControl());
    EXPECT_EQ(S_OK, frame.RequestedCloseResult());
    EXPECT_EQ(VARIANT_TRUE, frame.RequestedCloseReleased());
    EXPECT_EQ(1, std::count(log->begin(), log->end(), L"PrepareToRelease"));
}

TEST_F(FdtFrameTest, RefusedRequestedCloseKeepsTheControl)
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(&initialised));
    userInterface->releaseAnswer = VARIANT_FALSE;

    VARIANT_BOOL accepted = VARIANT_FALSE;
    frame.RequestClose(CComBSTR(L"{ui-1}"), &accepted);
    frame.PumpMessages();
    EXPECT_TRUE(frame.HasControl());
    EXPECT_EQ(VARIANT_FALSE, frame.RequestedCloseReleased());
}

TEST_F(FdtFrameTest, QueuedCloseOfAFrameThatIsGoneDoesNothing)
{
    auto shortLived = std::make_unique<FdtFrame>(L"/frame/schemas");
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(S_OK, shortLived->OpenUserInterface(Factory(), dtm, L"{ui-2}", 1, L"", &initialised));
    VARIANT_BOOL accepted = VARIANT_FALSE;
    shortLived->RequestClose(CComBSTR(L"{ui-2}"), &accepted);
    // Destroying the frame drops its control without asking PrepareToRelease, while the close is
    // still queued. The fixture's frame then does the pumping, and the count of zero shows that
    // the stale request reached no control.
    shortLived.reset();
    EXPECT_EQ(L"destroyed", log->back());
    frame.PumpMessages();
    EXPECT_EQ(0, std::count(log->begin(), log->end(), L"PrepareToRelease"));
}

TEST_F(FdtFrameTest, OpeningStopsAtTheFirstFailure)
{
    VARIANT_BOOL initialised = VARIANT_TRUE;
    const FdtFrame::ControlFactory failing = [](REFIID, void** object) {
        *object = nullptr;
        return REGDB_E_CLASSNOTREG;
    };
    EXPECT_EQ(REGDB_E_CLASSNOTREG, frame.OpenUserInterface(failing, dtm, L"{ui-1}", 7, L"", &initialised));
    EXPECT_EQ(VARIANT_FALSE, initialised);
    EXPECT_FALSE(frame.HasControl());

    activationResult = E_OUTOFMEMORY;
    EXPECT_EQ(E_OUTOFMEMORY, Open(&initialised));
    // A single Activate means that the factory failure above never got as far as the hook. After
    // that failure opening could start afresh, but after the failed activation CreateControl is
    // refused.
    EXPECT_EQ((std::vector<std::wstring>{L"Activate"}), *log);
    EXPECT_EQ(E_UNEXPECTED, frame.CreateControl(Factory()));
}

TEST_F(FdtFrameTest, InitAnswersArePassedOn)
{
    ASSERT_EQ(S_OK, frame.CreateControl(Factory()));
    // Before Init the user interface has no invoke id, so no close request can name it.
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(S_OK, frame.RequestClose(CComBSTR(L""), &accepted));
    EXPECT_EQ(VARIANT_FALSE, accepted);
    userInterface->initAnswer = VARIANT_FALSE;
    userInterface->initResult = S_FALSE;
    VARIANT_BOOL initialised = VARIANT_TRUE;
    // S_FALSE and the false flag both come from the control and must arrive unchanged, not be
    // turned into S_OK or an error.
    EXPECT_EQ(S_FALSE, frame.InitControl(dtm, L"{ui-1}", L"<FDT/>", &initialised));
    EXPECT_EQ(VARIANT_FALSE, initialised);
    // The control stays, so that Init may be tried again.
    EXPECT_TRUE(frame.HasControl());
    EXPECT_EQ(E_POINTER, frame.InitControl(dtm, L"{ui-1}", L"<FDT/>", nullptr));
}

TEST_F(FdtFrameTest, ControlWithoutTheFdtInterfaces)
{
    class PlainObject : public ComObject<IFdtContainer> {
    public:
        HRESULT GetXmlSchemaPath(BSTR*) override { return E_NOTIMPL; }
    };
    const FdtFrame::ControlFactory plain = [](REFIID riid, void** object) {
        // The temporary pointer lasts until the end of the statement, by which time QueryInterface
        // has taken the caller's reference.
        return MakeComObject<PlainObject>()->QueryInterface(riid, object);
    };
    ASSERT_EQ(S_OK, frame.CreateControl(plain));
    // A control that cannot take a container is tolerated with S_FALSE, whereas Init and closing
    // fail with E_NOINTERFACE.
    EXPECT_EQ(S_FALSE, frame.HandOverContainer());
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(E_NOINTERFACE, frame.InitControl(dtm, L"{ui-1}", L"<FDT/>", &result));
    EXPECT_EQ(E_NOINTERFACE, frame.CloseUserInterface(&result));
    EXPECT_EQ(VARIANT_FALSE, result);
}

TEST_F(FdtFrameTest, ContainerCanBeToldToFail)
{
    // Set before Open because the control asks for the path while it is being opened. The failure
    // reaches the control alone: opening still returns S_OK, and the path is asked for once.
    frame.Container().FailSchemaPath(E_ACCESSDENIED);
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(&initialised));
    EXPECT_EQ(E_ACCESSDENIED, userInterface->schemaPathResult);
    EXPECT_EQ(1u, frame.Container().SchemaPathRequests());
}

TEST(FrameSchemaFolderTest, HoldsTheFiveSchemas)
{
    const std::filesystem::path folder(FrameSchemaFolder());
    // EXPECT rather than ASSERT lets the loop go on, so one run names all the missing files.
    for (const char* file : {"FDTDataTypesSchema.xml", "FDTApplicationIdSchema.xml", "DTMFunctionsSchema.xml",
                             "DTMFunctionCallSchema.xml", "FDTOperationPhaseSchema.xml"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file;
}

}  // namespace
