// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;

// Asking for one number: a plain number, a ground distance, an area or a paper length. The value
// goes in and comes out in the program's base units (metres, square metres, millimetres of
// paper); the user sees and types it in the units the units service has chosen.
enum TvalueKind : int {
    ValuePlain = 0,
    ValueGroundDistance = 1,
    ValueGroundDistanceWithScaleBar = 2,
    ValueArea = 3,
    ValuePaperLength = 4,
};

// The frame of the value dialog: the prompt, the edit and the unit's name.
class TValue : public QWidget {
public:
    TValue(QWidget* owner, int kind, double value, int decimals);

    // The text shown for a value of the frame's kind.
    std::string TextOf(double value) const;
    // True with the value read back from the edit when its text is accepted.
    bool ReadValue(double& value) const;

    QLabel* Label1 = nullptr; // the prompt
    QLineEdit* Edit1 = nullptr;
    QLabel* Units1 = nullptr;

private:
    int m_kind;
    int m_decimals;
};

// The dialog: true when it ended with OK and the text was accepted; the value is then replaced.
bool AskValue(double& value, const std::string& caption, const std::string& prompt, int kind, int decimals);
bool AskNumber(double& value, const std::string& caption, const std::string& prompt, int decimals);
// The result is rounded to the nearest integer.
bool AskInteger(int& value, const std::string& caption, const std::string& prompt);
bool AskDistance(double& metres, const std::string& caption, const std::string& prompt);
bool AskArea(double& squareMetres, const std::string& caption, const std::string& prompt);
bool AskPaperLength(double& millimetres, const std::string& caption, const std::string& prompt);
