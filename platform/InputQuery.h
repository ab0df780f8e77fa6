// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one way the program asks the user for a line of text (a scale, a grid size). As with the
// message boxes, a presenter shows the question; without one (tests, batch runs) the question is
// recorded and answered with the answer set beforehand, else cancelled, so nothing waits on a
// hidden box and nothing changes unasked.
namespace platform {

struct InputRequest {
    std::string caption;
    std::string prompt;
    std::string value;   // what the box offers at first
    bool secret = false; // a password: the box shows no character of it
};

// Answers the text entered, or nothing when the user cancelled.
using InputPresenter = std::function<std::optional<std::string>(const InputRequest&)>;

// Asks; true with `value` replaced by the text entered, false (value unchanged) on cancel.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

// Asks for a password: the box offers nothing and hides what is typed; true with `value` set to
// the text entered. The caller keeps it in memory only, for as long as it needs it.
bool InputSecret(const std::string& caption, const std::string& prompt, std::string& value);

void SetInputPresenter(InputPresenter presenter);
// The presenter that asks with the widget toolkit.
InputPresenter WidgetInputPresenter();

// The recording side: every question asked while no presenter is installed.
const std::vector<InputRequest>& RecordedInputs();
void ClearRecordedInputs();
// The answer the next recorded question gives (once); nothing cancels it.
void SetNextInputAnswer(std::optional<std::string> answer);

} // namespace platform
