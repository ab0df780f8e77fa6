// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageService.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks that ShowMessageBox, with no presenter, records each request with its answer and returns
// the default button, or a preset answer for one call. An installed presenter decides instead and
// nothing is recorded. The record is shared between tests, so each one clears it first.
TEST(MessageService, RecordsBoxesAndAnswersTheirDefaultButton) {
    ClearRecordedMessages();
    MessageBoxRequest request;
    request.caption = "Kartolo";
    request.text = "Save changes?";
    request.buttons = MessageButtons::YesNoCancel;
    EXPECT_EQ(ShowMessageBox(request), AnswerYes);
    request.defaultButton = AnswerNo;
    EXPECT_EQ(ShowMessageBox(request), AnswerNo);
    ASSERT_EQ(RecordedMessages().size(), 2u);
    EXPECT_EQ(RecordedMessages()[0].request.text, "Save changes?");
    EXPECT_EQ(RecordedMessages()[1].answer, AnswerNo);
}

TEST(MessageService, PresetAnswerIsUsedOnce) {
    ClearRecordedMessages();
    MessageBoxRequest request;
    request.buttons = MessageButtons::OkCancel;
    SetNextMessageAnswer(AnswerCancel);
    EXPECT_EQ(ShowMessageBox(request), AnswerCancel);
    // The preset is gone, so the default button, OK, answers again.
    EXPECT_EQ(ShowMessageBox(request), AnswerOk);
}

TEST(MessageService, InstalledPresenterShowsInsteadOfRecording) {
    ClearRecordedMessages();
    std::string shown;
    SetMessagePresenter([&](const MessageBoxRequest& request) {
        shown = request.text;
        return AnswerRetry;
    });
    MessageBoxRequest request;
    request.text = "Disk not ready";
    EXPECT_EQ(ShowMessageBox(request), AnswerRetry);
    // The presenter holds a reference to the local string, so it must be removed before the test
    // ends.
    SetMessagePresenter(nullptr);
    EXPECT_EQ(shown, "Disk not ready");
    EXPECT_TRUE(RecordedMessages().empty());
}
