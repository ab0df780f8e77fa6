// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which keys are held down now, and which went down since they were last asked about. The
// desktop gives no global key state, so an event filter on the application object (installed
// when the application object is made) records every key down and key up that reaches a window
// of the program. Key events are delivered while the program handles its messages: a long loop
// sees a key that was pressed once it lets the messages through (the progress window does so on
// every percentage). Tests may also set the state directly.
namespace platform {

// Keys are the upper-case letter or digit, or one of these codes.
enum KeyCode : int { KeyEscape = 27, KeyShift = 16, KeyControl = 17, KeyAlt = 18 };

// The key is held down now.
bool IsKeyDown(int key);
// The key is held down now or went down since the last ask for it; the ask clears the second
// part, so a press and release between two asks is seen once.
bool KeyPressedSinceLastAsk(int key);
// A key down also counts as a press until it is asked about.
void SetKeyDown(int key, bool down);
// Forgets every key: none is down and none was pressed.
void ReleaseAllKeys();

} // namespace platform
