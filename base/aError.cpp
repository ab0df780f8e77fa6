// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/aError.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "platform/MessageService.h"

#include <QApplication>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Builds message boxes for errors and for numbers: the ShowError... and ShowValue... variants hand
// their arguments to ShowNumbers, which formats them with NumberText and passes one text to
// ShowError, where the platform request is filled in. NumberText drops needless decimals through
// SignificantDecimals. The trace uses the same box and stays silent until InitShutdownTrace has
// found its marker file.
std::string ShowErrorCaption = "Kartolo";
bool ShutdownTraceOn = false;

namespace {

void ShowNumbers(const std::string* message, std::initializer_list<double> values) {
    std::string text = message != nullptr ? *message : std::string();
    // Without a message the first number starts the text, so no separator precedes it; a message
    // that is given but empty still gets one.
    bool first = message == nullptr;
    for (double value : values) {
        if (!first)
            text += '\r';
        text += NumberText(value);
        first = false;
    }
    ShowError(text);
}

} // namespace

void ShowError(const std::string& text) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = ShowErrorCaption;
    request.icon = platform::MessageIcon::Question;
    request.modality = platform::MessageModality::Task;
    request.ownerIsForeground = true;
    platform::ShowMessageBox(request);
}

void ShowErrorValue(const std::string& message, double a) {
    ShowNumbers(&message, {a});
}
void ShowErrorValues2(const std::string& message, double a, double b) {
    ShowNumbers(&message, {a, b});
}
void ShowErrorValues3(const std::string& message, double a, double b, double c) {
    ShowNumbers(&message, {a, b, c});
}
void ShowErrorValues4(const std::string& message, double a, double b, double c, double d) {
    ShowNumbers(&message, {a, b, c, d});
}
void ShowValue(double a) {
    ShowNumbers(nullptr, {a});
}
void ShowValues2(double a, double b) {
    ShowNumbers(nullptr, {a, b});
}
void ShowValues3(double a, double b, double c) {
    ShowNumbers(nullptr, {a, b, c});
}
void ShowValues4(double a, double b, double c, double d) {
    ShowNumbers(nullptr, {a, b, c, d});
}
void ShowValues6(double a, double b, double c, double d, double e, double f) {
    ShowNumbers(nullptr, {a, b, c, d, e, f});
}
void ShowValues8(double a, double b, double c, double d, double e, double f, double g, double h) {
    ShowNumbers(nullptr, {a, b, c, d, e, f, g, h});
}

void ShowLastError() {
    // errno is copied before anything else runs, since later library calls may change it.
    const int code = errno;
    ShowErrorValue(std::strerror(code), code);
}

void ErrorBeep() {
    // Beeping needs a widgets application; with none, or with a plain QCoreApplication, the call
    // does nothing.
    if (QCoreApplication::instance() != nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

int SignificantDecimals(int maxDecimals, double x) {
    if (maxDecimals <= 0 || x == std::floor(x))
        return 0;
    const std::string text = FormatFixed(x, maxDecimals);
    int trailing = 0;
    // Counts zeros from the end, at most maxDecimals of them: 2.5 with 10 decimals is
    // 2.5000000000, nine trailing zeros, so one decimal remains.
    while (trailing < maxDecimals && text[text.size() - 1 - static_cast<size_t>(trailing)] == '0')
        ++trailing;
    return maxDecimals - trailing;
}

std::string NumberText(double x) {
    return FormatFixed(x, SignificantDecimals(10, x));
}

void TraceMessage(const std::string& text) {
    if (ShutdownTraceOn)
        ShowError("!! " + text);
}

void InitShutdownTrace(const std::string& programFolder) {
    // The folder must end with its separator, because the file name is appended as it is.
    ShutdownTraceOn = FileIsThere(programFolder + "closedown.txt");
}
