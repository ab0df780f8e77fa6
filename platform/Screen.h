// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What the desktop tells of the screen. Without a screen (no Gui application) the answers are
// those of a plain 96 dpi, 24-bit screen of 1024 x 768 pixels.
namespace platform {

int ScreenBitsPerPixel();

// What a device tells of its size and resolution, as metafiles are recorded against it: its
// size in pixels and in whole millimetres (whose ratio is its resolution wherever lengths on
// paper matter), its logical pixels per inch and its colour depth.
struct DeviceCapabilities {
    int pixelWidth = 1024;
    int pixelHeight = 768;
    int mmWidth = 271;
    int mmHeight = 203;
    int logicalDpiX = 96;
    int logicalDpiY = 96;
    int bitsPerPixel = 24;
};
// The screen: its physical size where the desktop reports one, else its pixels at 96 per inch.
DeviceCapabilities ScreenCapabilities();
int ScreenLogicalDpiY();
int ScreenWidth();
int ScreenHeight();
// The desktop's work area in screen pixels.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int right = 1024;
    int bottom = 768;
};
ScreenArea DesktopArea();
// The button-face colour of the desktop style, as a colour reference.
uint32_t ButtonFaceColour();
// The height of a window caption and the width of a window border, in pixels.
int CaptionHeight();
int BorderWidth();

} // namespace platform
