// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageService.h"

#include <QApplication>
#include <QMessageBox>

#include <mutex>
#include <optional>

namespace platform {
namespace {

// Decides how each message box request is answered. All the state sits behind one mutex in a
// single shared object. ShowMessageBox takes the presenter from it and calls it, or, when there is
// none, stores the request together with the answer it gives. An answer set beforehand applies to
// one recorded box only; after that DefaultAnswerOf decides again. The widget presenter uses
// DefaultAnswerOf too, both to preselect a button and to answer when there is no widget
// application.
struct MessageState {
    std::mutex mutex;
    MessagePresenter presenter;
    std::vector<RecordedMessage> recorded;
    std::optional<int> nextAnswer;
};

// The state is built on first use, so a call made during static initialisation of another source
// file already finds it constructed.
MessageState& State() {
    static MessageState state;
    return state;
}

} // namespace

// A non-zero defaultButton is returned as given, without a check that the set contains it.
// Otherwise the set decides: YesNoCancel gives AnswerYes, which is 6.
int DefaultAnswerOf(const MessageBoxRequest& request) {
    if (request.defaultButton != 0)
        return request.defaultButton;
    switch (request.buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return AnswerOk;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return AnswerYes;
    case MessageButtons::RetryCancel:
        return AnswerRetry;
    case MessageButtons::AbortRetryIgnore:
        return AnswerAbort;
    }
    return AnswerOk;
}

int ShowMessageBox(const MessageBoxRequest& request) {
    // The presenter is copied out under the lock and called after it is released. A modal box runs
    // an event loop that may call back into this service, and the mutex is not recursive, so
    // calling under the lock could block forever.
    MessagePresenter presenter;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        presenter = state.presenter;
        if (!presenter) {
            // The prepared answer is used once: after SetNextMessageAnswer(AnswerNo), a first
            // YesNo box answers 7 and a second one 6.
            int answer = state.nextAnswer.value_or(DefaultAnswerOf(request));
            state.nextAnswer.reset();
            state.recorded.push_back(RecordedMessage{request, answer});
            return answer;
        }
    }
    return presenter(request);
}

void SetMessagePresenter(MessagePresenter presenter) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.presenter = std::move(presenter);
}

const std::vector<RecordedMessage>& RecordedMessages() {
    return State().recorded;
}

// A prepared answer that was not used is dropped too, so it cannot reach a box recorded later.
void ClearRecordedMessages() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.recorded.clear();
    state.nextAnswer.reset();
}

void SetNextMessageAnswer(int answer) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.nextAnswer = answer;
}

MessagePresenter WidgetMessagePresenter() {
    return [](const MessageBoxRequest& request) -> int {
        // QMessageBox needs a QApplication; with a core or GUI application, or none at all, the
        // default answer is returned at once.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return DefaultAnswerOf(request);
        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(request.caption));
        box.setText(QString::fromStdString(request.text));
        switch (request.icon) {
        case MessageIcon::None:
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        box.setWindowModality(request.modality == MessageModality::Application ? Qt::ApplicationModal
                                                                              : Qt::WindowModal);
        // Pairs each toolkit button with the answer callers expect, so one list serves to build
        // the box, choose its default and translate the result.
        struct Choice {
            QMessageBox::StandardButton button;
            int answer;
        };
        std::vector<Choice> choices;
        switch (request.buttons) {
        case MessageButtons::Ok:
            choices = {{QMessageBox::Ok, AnswerOk}};
            break;
        case MessageButtons::OkCancel:
            choices = {{QMessageBox::Ok, AnswerOk}, {QMessageBox::Cancel, AnswerCancel}};
            break;
        case MessageButtons::YesNo:
            choices = {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}};
            break;
        case MessageButtons::YesNoCancel:
            choices = {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}, {QMessageBox::Cancel, AnswerCancel}};
            break;
        case MessageButtons::RetryCancel:
            choices = {{QMessageBox::Retry, AnswerRetry}, {QMessageBox::Cancel, AnswerCancel}};
            break;
        case MessageButtons::AbortRetryIgnore:
            choices = {{QMessageBox::Abort, AnswerAbort}, {QMessageBox::Retry, AnswerRetry}, {QMessageBox::Ignore, AnswerIgnore}};
            break;
        }
        QMessageBox::StandardButtons buttons;
        for (const auto& choice : choices)
            buttons |= choice.button;
        box.setStandardButtons(buttons);
        const int wanted = DefaultAnswerOf(request);
        for (const auto& choice : choices) {
            if (choice.answer == wanted)
                box.setDefaultButton(choice.button);
        }
        const int pressed = box.exec();
        for (const auto& choice : choices) {
            if (choice.button == pressed)
                return choice.answer;
        }
        // Reached when the result matches no choice: an Ok box or an unknown set gives AnswerOk,
        // every other set AnswerCancel.
        return choices.empty() ? AnswerOk : (request.buttons == MessageButtons::Ok ? AnswerOk : AnswerCancel);
    };
}

} // namespace platform
