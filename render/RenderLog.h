// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Faults of single objects met while a map is drawn (an offset line that cannot be built, a
// pattern that cannot be laid out) are logged, not shown in message boxes: one bad object of a
// layer drawn at every redraw would otherwise stop the user with a box each time. Each
// different text is logged once per run (and written to the standard log stream); later
// repeats are only counted. The painter skips the object's part that failed and goes on.
// User-interface thread only.

void LogRenderFault(const std::string& text);
// The texts logged so far, oldest first.
const std::vector<std::string>& RenderLogLines();
// How often the text was met, the first time included.
int RenderFaultCount(const std::string& text);
// Forgets everything logged and counted (for tests).
void ClearRenderLog();
