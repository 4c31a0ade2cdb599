/*
 * Checks where a failing HRESULT is recorded as having begun: small helper functions fail, pass a
 * failure up, turn it into another or succeed, and each test then looks at the recorded origin
 * through a FailureOriginScope or LastFailureOrigin.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/com/HResult.h"

namespace {

HRESULT Deepest()
{
    RETURN_HR_IF(E_INVALIDARG, true);
    return S_OK;
}

HRESULT Middle()
{
    RETURN_IF_FAILED(Deepest());
    return S_OK;
}

HRESULT Converts()
{
    RETURN_HR_IF(E_FAIL, FAILED(Middle()));
    return S_OK;
}

HRESULT AnswersNone()
{
    RETURN_HR_IF(S_FALSE, true);
    return S_OK;
}

HRESULT Succeeds()
{
    RETURN_IF_FAILED(S_OK);
    RETURN_HR_IF(E_FAIL, false);
    return S_OK;
}

}  // namespace

TEST(FailureOrigin, AFailureThatTravelsUpKeepsTheLineWhereItBegan)
{
    FailureOriginScope scope;
    EXPECT_EQ(Middle(), E_INVALIDARG);
    const FailureOrigin* origin = scope.OriginOf(E_INVALIDARG);
    ASSERT_NE(origin, nullptr);
    EXPECT_NE(std::string(origin->file).find("FailureOriginTest.cpp"), std::string::npos);
    EXPECT_STREQ(origin->expression, "true");
    // The expected number is tied to the position of the RETURN_HR_IF in Deepest, so adding or
    // removing a line above that macro means changing the number here.
    EXPECT_EQ(origin->line, 12);
    EXPECT_NE(origin->Describe().find("(0x80070057)"), std::string::npos);
}

TEST(FailureOrigin, AFailureTurnedIntoAnotherStartsANewOrigin)
{
    FailureOriginScope scope;
    EXPECT_EQ(Converts(), E_FAIL);
    const FailureOrigin* origin = scope.OriginOf(E_FAIL);
    ASSERT_NE(origin, nullptr);
    EXPECT_STREQ(origin->expression, "FAILED(Middle())");
    EXPECT_EQ(scope.OriginOf(E_INVALIDARG), nullptr);
}

TEST(FailureOrigin, SuccessAndSuccessAnswersNoteNothing)
{
    FailureOriginScope scope;
    EXPECT_EQ(Succeeds(), S_OK);
    EXPECT_EQ(AnswersNone(), S_FALSE);
    EXPECT_FALSE(LastFailureOrigin().IsSet());
}

TEST(FailureOrigin, ATopLevelCallStartsEmptyAndEachThreadHasItsOwnSlot)
{
    EXPECT_EQ(Middle(), E_INVALIDARG);
    std::thread other([] { EXPECT_FALSE(LastFailureOrigin().IsSet()); });
    other.join();
    // A scope opened after an earlier failure on this thread must begin empty, so the failure of
    // Middle above does not show in it.
    FailureOriginScope scope;
    EXPECT_FALSE(LastFailureOrigin().IsSet());
    EXPECT_EQ(scope.OriginOf(E_INVALIDARG), nullptr);
}
