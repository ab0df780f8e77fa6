// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A short tone for programs without a window. On a text console the console sounds the tone
// at the frequency (Hz) for the duration (ms); elsewhere the bell character goes to the error
// output, which a terminal turns into its bell and a caller that captures the output can see.
// Returns at once; nothing is reported.
namespace platform {

void Beep(int frequency, int durationMs);

} // namespace platform
