// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nAccForm.h"

#include "links/nAccessServer.h"
#include "links/nApproach.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests the links to Access and Approach where neither program is present. The filter text is
// checked on its own over a table of rows; the form, the Approach calls and the server keeper are
// judged by their answers and by the recorded messages. Those records are shared state, so a test
// clears them before the calls it judges by them.
TEST(AccessForms, TheFilterQuotesTextIdsAndTakesOnlyNumbersUnquoted) {
    const struct {
        std::vector<std::string> ids;
        bool textIds;
        // One id gives an equality and several give an IN list. A quote inside a text id is
        // doubled, so A "big" one becomes "A ""big"" one".
        const char* condition;
    } rows[] = {
        {{"12", "15"}, false, "`PARCEL ID` IN (12,15)"},
        {{"12"}, false, "`PARCEL ID`=12"},
        {{"12", "15"}, true, "`PARCEL ID` IN (\"12\",\"15\")"},
        {{"A \"big\" one"}, true, "`PARCEL ID`=\"A \"\"big\"\" one\""},
        {{"12", "15) OR (1=1"}, false, ""},
        {{}, true, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AccessFilterCondition("PARCEL ID", row.ids, row.textIds), row.condition) << row.condition;
}

TEST(AccessForms, AFormAnswersThatAccessIsNotPresent) {
    platform::ClearRecordedMessages();
    EXPECT_FALSE(OpenAccessForm("/data/parcels.mdb", "Owners", true, false, {"12"}, "pass", "ID"));
    // Stops the test here on a wrong count, because the next line indexes the first message.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string text = platform::RecordedMessages()[0].request.text;
    EXPECT_NE(text.find("Microsoft Access is not present"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Owners\" of parcels.mdb"), std::string::npos) << text;
    platform::ClearRecordedMessages();
}

TEST(AutomationLinks, ApproachAndTheAccessKeeperAreInertWithoutTheirServers) {
    EXPECT_FALSE(ApproachPresent());
    // The list starts filled, so finding it empty shows that the failed call cleared it.
    std::vector<std::string> list{"left over"};
    EXPECT_FALSE(ApproachForms("/data/people.apr", list));
    EXPECT_TRUE(list.empty());
    list = {"left over"};
    EXPECT_FALSE(ApproachColumns("/data/people.apr", "Form 1", list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(ApproachShowRecord("/data/people.apr", "Form 1", "ID", "7"));
    platform::ClearRecordedMessages();
    EXPECT_FALSE(StartAccessServer());
    EXPECT_FALSE(AccessServerHeld());
    StopAccessServer();
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

} // namespace
