// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

// The key codes the map frame's keyboard commands take: the virtual-key numbers stored files,
// tool-box definitions and the main window's key handlers pass around (letters and digits are
// their upper-case character codes).
constexpr int kKeyBackspace = 8;
constexpr int kKeySpace = 32;
constexpr int kKeyEscape = 27;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKeyDigit0 = '0';
constexpr int kKeyLetterA = 'A';
constexpr int kKeyPadAdd = 107;
constexpr int kKeyPadSubtract = 109;

// The key code of a Qt key: the keypad's + and - only with the keypad modifier, letters in
// upper case; 0 for a key without one.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
