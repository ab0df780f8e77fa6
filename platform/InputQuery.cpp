// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InputQuery.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <mutex>

namespace platform {
namespace {

// Puts a question for a line of text to an installed presenter or, without one, to a record that
// replies with a prepared answer. Both public questions go through Ask, which alone decides
// between the two and writes the caller's value. The presenter, the record and the prepared answer
// share one state behind a mutex; a presenter has to be set before the first question that should
// reach the user.
struct InputState {
    std::mutex mutex;
    InputPresenter presenter;
    std::vector<InputRequest> recorded;
    std::optional<std::string> nextAnswer;
};

InputState& State() {
    static InputState state;
    return state;
}

bool Ask(const InputRequest& request, std::string& value) {
    InputPresenter presenter;
    std::optional<std::string> answer;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // Copied so that the call below needs no lock and a presenter replaced meanwhile lives
        // until it returns.
        presenter = state.presenter;
        if (!presenter) {
            state.recorded.push_back(request);
            answer = std::move(state.nextAnswer);
            // A moved-from optional still counts as holding a value: without the reset the next
            // question would be answered too.
            state.nextAnswer.reset();
        }
    }
    // The presenter runs outside the lock: its dialog may pump events that ask again.
    if (presenter)
        answer = presenter(request);
    if (!answer)
        return false;
    value = *answer;
    return true;
}

} // namespace

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    return Ask(InputRequest{caption, prompt, value, false}, value);
}

bool InputSecret(const std::string& caption, const std::string& prompt, std::string& value) {
    // The caller's present value is not passed on, so it reaches neither the box nor the record.
    return Ask(InputRequest{caption, prompt, std::string(), true}, value);
}

void SetInputPresenter(InputPresenter presenter) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.presenter = std::move(presenter);
}

InputPresenter WidgetInputPresenter() {
    return [](const InputRequest& request) -> std::optional<std::string> {
        bool accepted = false;
        const QString text = QInputDialog::getText(
            QApplication::activeWindow(), QString::fromStdString(request.caption),
            QString::fromStdString(request.prompt), request.secret ? QLineEdit::Password : QLineEdit::Normal,
            QString::fromStdString(request.value), &accepted);
        if (!accepted)
            return std::nullopt;
        return text.toStdString();
    };
}

const std::vector<InputRequest>& RecordedInputs() {
    return State().recorded;
}

void ClearRecordedInputs() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.recorded.clear();
    state.nextAnswer.reset();
}

void SetNextInputAnswer(std::optional<std::string> answer) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.nextAnswer = std::move(answer);
}

} // namespace platform
