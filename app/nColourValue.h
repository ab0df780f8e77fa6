// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QWidget>

class QLabel;

// The frame of the "Colour value" dialog: the red, green and blue parts of a colour (0 to 255)
// and a preview filled with it.
class TDlgColour2 : public QWidget {
public:
    explicit TDlgColour2(QWidget* owner, platform::ColourRef colour);

    platform::ColourRef Colour() const { return m_colour; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QWidget* Preview = nullptr;

    void PreviewPaint(QWidget& box);

private:
    platform::ColourRef m_colour;
};

// Shows the colour in the modal dialog "Colour value" (OK only).
void ShowColourValue(platform::ColourRef colour);
