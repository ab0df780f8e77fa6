// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;

// The frame that asks how to move every coordinate of a drawing file: shift by constants
// (mode 1, action 3406), stretch about a point (mode 2, action 3405) or revolve about a point
// (mode 3, action 3407). Its OK writes the one-step script of the action with the step keys
// "x", "y" and "factor" or "angle" (metres, and degrees for the angle) and runs it.
class TpStretch : public QWidget {
public:
    TpStretch(QWidget* parent, int mode, const std::string& source, const std::string& target);

    // Writes and runs the script; true when the action reported success.
    bool Run();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* unit1 = nullptr;
    QLabel* unit2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;

    int mode = 1;
    std::string sourceFile;
    std::string targetFile;
};

// The dialog captions of the three modes.
std::string StretchCaption(int mode);

// The dialogs in modes 1, 2 and 3: true when the action ran and reported success. A failed run
// is shown and the dialog stays open, so that the user can change the values or cancel.
bool ShiftVectors(const std::string& source, const std::string& target);
bool MultiplyVectors(const std::string& source, const std::string& target);
bool RotateVectors(const std::string& source, const std::string& target);
