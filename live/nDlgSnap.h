// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct gobRec;

// The frame that asks how far an object may be snapped: a ground distance, or a distance on the
// screen in pixels. Both are kept in [defaults] of the main configuration file ("snap metres",
// "snap pixels", "snap to distance", "snap to vertices").
class TDlgSnap : public QWidget {
public:
    explicit TDlgSnap(QWidget* parent);

    // Stores the boxes and answers the distance in metres (a screen distance at the metres per
    // pixel given).
    double Apply(double metresPerPixel);
    void RadioButtonClick(bool ground);

    QRadioButton* RadioButton1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
};

// The dialog with the caption (the action's title): the distance in metres, -1 when cancelled.
// The object is the one to be snapped; the question does not depend on it.
double AskSnapDistance(const gobRec* object, const std::string& caption);
