// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which keys are held down now. The window layer feeds it from key events of the program's
// windows (the desktop gives no global key state); tests set it directly.
namespace platform {

// Keys are the upper-case letter or digit, or one of these codes.
enum KeyCode : int { KeyEscape = 27, KeyShift = 16, KeyControl = 17, KeyAlt = 18 };

bool IsKeyDown(int key);
void SetKeyDown(int key, bool down);
void ReleaseAllKeys();

} // namespace platform
