// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Error and debugging boxes of the newer library, and the close-down trace.
//
// `ShowError` shows the text task-modal, owned by the foreground window, with a question icon
// and the caption of `ShowErrorCaption` ("Kartolo"). The number boxes put each number on a line of
// its own (lines separated by a carriage return), written with `NumberText`.

extern std::string ShowErrorCaption;
// Whether close-down stages are reported: set once at start-up from "closedown.txt".
extern bool ShutdownTraceOn;

void ShowError(const std::string& text);
void ShowErrorValue(const std::string& message, double a);
void ShowErrorValues2(const std::string& message, double a, double b);
void ShowErrorValues3(const std::string& message, double a, double b, double c);
void ShowErrorValues4(const std::string& message, double a, double b, double c, double d);
void ShowValue(double a);
void ShowValues2(double a, double b);
void ShowValues3(double a, double b, double c);
void ShowValues4(double a, double b, double c, double d);
void ShowValues6(double a, double b, double c, double d, double e, double f);
void ShowValues8(double a, double b, double c, double d, double e, double f, double g, double h);

// Shows the system's text of the last error code of this thread, with the code.
void ShowLastError();
// The default message beep.
void ErrorBeep();

// The decimals x needs at most `maxDecimals`: 0 for a whole number.
int SignificantDecimals(int maxDecimals, double x);
// x in fixed point with a point and `SignificantDecimals(10, x)` decimals.
std::string NumberText(double x);

// Shows "!! " and the text when the close-down trace is on.
void TraceMessage(const std::string& text);
// Sets the close-down trace from the marker file in the program folder.
void InitShutdownTrace(const std::string& programFolder);
