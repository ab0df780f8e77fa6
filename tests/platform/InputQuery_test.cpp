// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InputQuery.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Checks the ways InputQuery gets an answer: with nothing set it records the request and returns
// false, a preset answer serves one call, and a presenter answers with nothing recorded. The
// record and the presenter are shared between tests, so the fixture clears both afterwards.
class InputQueryTest : public ::testing::Test {
protected:
    void SetUp() override { ClearRecordedInputs(); }
    void TearDown() override {
        SetInputPresenter(nullptr);
        ClearRecordedInputs();
    }
};

TEST_F(InputQueryTest, UnansweredQuestionIsRecordedAndCancelled) {
    std::string value = "2500";
    EXPECT_FALSE(InputQuery("Enter new scale", "scale 1:", value));
    EXPECT_EQ(value, "2500");
    ASSERT_EQ(RecordedInputs().size(), 1u);
    EXPECT_EQ(RecordedInputs()[0].caption, "Enter new scale");
    EXPECT_EQ(RecordedInputs()[0].prompt, "scale 1:");
    EXPECT_EQ(RecordedInputs()[0].value, "2500");
}

TEST_F(InputQueryTest, PresetAnswerIsGivenOnce) {
    SetNextInputAnswer("10000");
    std::string value = "1";
    EXPECT_TRUE(InputQuery("a", "b", value));
    EXPECT_EQ(value, "10000");
    // The preset is used up: the call fails and value keeps 10000, not the 1 it began with.
    EXPECT_FALSE(InputQuery("a", "b", value));
    EXPECT_EQ(value, "10000");
}

TEST_F(InputQueryTest, PresenterAnswersInPlaceOfTheRecord) {
    SetInputPresenter(
        [](const InputRequest& request) -> std::optional<std::string> { return request.value + "0"; });
    std::string value = "25";
    EXPECT_TRUE(InputQuery("a", "b", value));
    EXPECT_EQ(value, "250");
    EXPECT_TRUE(RecordedInputs().empty());
}

} // namespace
