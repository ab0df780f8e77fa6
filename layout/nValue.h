// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
namespace platform {
class DeviceContext;
}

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
    // Kind 2 only: the scale bar of the current map.
    QWidget* Image1 = nullptr;

private:
    int m_kind;
    int m_decimals;
};

// The picture of kind 2: a double-line scale bar at the current map's scale (the screen's pixels
// per millimetre x the map's metres per pixel x 1000), in canvas pixels.
void DrawValueScaleBar(platform::DeviceContext& canvas, int width, int height);

// The dialog: true when it ended with OK and the text was accepted; the value is then replaced.
bool AskValue(double& value, const std::string& caption, const std::string& prompt, int kind, int decimals);
bool AskNumber(double& value, const std::string& caption, const std::string& prompt, int decimals);
// The result is rounded to the nearest integer.
bool AskInteger(int& value, const std::string& caption, const std::string& prompt);
bool AskDistance(double& metres, const std::string& caption, const std::string& prompt);
// A ground distance with the current map's scale bar shown under it.
bool AskDistanceWithScaleBar(double& metres, const std::string& caption, const std::string& prompt);
bool AskArea(double& squareMetres, const std::string& caption, const std::string& prompt);
bool AskPaperLength(double& millimetres, const std::string& caption, const std::string& prompt);
