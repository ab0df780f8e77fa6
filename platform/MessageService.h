// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The one way a message box reaches the user. Every box of the program goes through
// `ShowMessageBox`. A presenter shows it; without one (tests, batch runs, no screen) the box is
// recorded in the sink and answered with its default button, so nothing can wait on a hidden
// modal box.
namespace platform {

enum class MessageIcon { None, Question, Warning, Information, Error };
enum class MessageModality { Application, Task, System };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// Answers, numbered as the button identifiers callers compare with.
enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7
};

// An opaque window identifier; 0 is no window.
using WindowId = uintptr_t;

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageModality modality = MessageModality::Application;
    WindowId owner = 0;
    bool ownerIsForeground = false; // owned by whatever window is in front at the moment
    int defaultButton = 0;          // 0: the first button of the set
};

struct RecordedMessage {
    MessageBoxRequest request;
    int answer = 0;
};

using MessagePresenter = std::function<int(const MessageBoxRequest&)>;

// Shows the box and answers the button pressed.
int ShowMessageBox(const MessageBoxRequest& request);

// Installs the presenter that shows boxes on screen (the program does so once it has a screen);
// an empty presenter goes back to recording.
void SetMessagePresenter(MessagePresenter presenter);

// The presenter that shows a box with the widget toolkit; usable once a widget application runs.
MessagePresenter WidgetMessagePresenter();

// The recording sink: every box shown while no presenter is installed.
const std::vector<RecordedMessage>& RecordedMessages();
void ClearRecordedMessages();
// The answer the next recorded box gives (once); otherwise its default button.
void SetNextMessageAnswer(int answer);

// The first button of a set, which a box answers when nobody presses anything.
int DefaultAnswerOf(const MessageBoxRequest& request);

} // namespace platform
