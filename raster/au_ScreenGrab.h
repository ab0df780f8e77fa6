// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QWidget;

// `Tscreengrab`: saves what a control shows on the screen as a 24-bit BMP file, a hidden aid of
// the file picker for making pictures of the program. The file is "1a_screengrab.bmp" in the
// program's private grab folder under the user's cache folder (made for the user alone, so that
// no other user can put a file or link in its place), replaced whole by each grab.
class Tscreengrab {
public:
    Tscreengrab();
    // The control's picture saved to `FileName`, with the default beep; false, no file written,
    // without a control or when the file cannot be written.
    bool Grab(QWidget* control);
    std::string FileName;
};

// The one grabber of the run, made on first use.
Tscreengrab& ScreenGrabber();
