// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QSlider;

// The stretch factors of the current printer, edited on two bars of -3 % to +3 % (a step is
// 0.1 %). Moving a bar sets the printer manager's factor at once.
class TPrnStretch : public QDialog {
public:
    explicit TPrnStretch(QWidget* owner = nullptr);
    void WidthChange(int position);
    void LengthChange(int position);

    QSlider* WidthBar = nullptr;
    QSlider* LengthBar = nullptr;
    QLabel* WidthLabel = nullptr;
    QLabel* LengthLabel = nullptr;
};

// Shows the stretch dialog, then saves the factors for the current printer.
void ShowStretchDialog(QWidget* owner = nullptr);
