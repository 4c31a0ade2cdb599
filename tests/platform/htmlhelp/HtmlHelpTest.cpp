/*
 * Checks that calls to HtmlHelp are kept in call order, with their file, command, data and caller,
 * until they are cleared.
 */
#include <gtest/gtest.h>

#include "platform/htmlhelp/HtmlHelp.h"

namespace {

TEST(HtmlHelpTest, RequestsAreRecordedInOrderUntilCleared)
{
    // Requests left by earlier calls would upset the count of two below.
    ClearHtmlHelpRequests();
    EXPECT_EQ(nullptr, HtmlHelp(nullptr, L"/res/device.chm", HH_DISPLAY_TOPIC, 0));
    HtmlHelpW(reinterpret_cast<HWND>(0x10), nullptr, 5, 7);
    const std::vector<HtmlHelpRequest> requests = HtmlHelpRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(L"/res/device.chm", requests[0].file);
    EXPECT_EQ(HH_DISPLAY_TOPIC, requests[0].command);
    EXPECT_EQ(nullptr, requests[0].caller);
    EXPECT_EQ(L"", requests[1].file);  // no file: an empty name
    EXPECT_EQ(5u, requests[1].command);
    EXPECT_EQ(7u, requests[1].data);
    ClearHtmlHelpRequests();
    EXPECT_TRUE(HtmlHelpRequests().empty());
}

}  // namespace
