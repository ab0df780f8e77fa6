// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class TDlgColour;

// [Map] key of the project as a real: its value when present and a number, else the default,
// which a missing key then receives (6 decimals).
double ReadOrInitMapReal(const std::string& key, const std::string& projectFile, double defaultValue);

// The "Extent" page of the project manager: the limits of the map, the centre of the starting
// view and its metres per pixel, in seven rows made when the project is loaded, and the
// background colour. Loading writes the value shown into every key that was missing, so the
// project holds them all afterwards; each change the user makes is written at once and flags
// the project as changed. "background colour" holds a colour, or -1 for none.
class TDlgExt : public QWidget {
public:
    explicit TDlgExt(QWidget* owner = nullptr);

    void Load(const std::string& projectFile);
    void EditChanged(QLineEdit* edit);
    void ColourChanged();
    void CheckBox1Click();

    QCheckBox* CheckBox1 = nullptr;
    TDlgColour* ColourFrame = nullptr;
    // The rows' edits, labels and unit labels, row 0 to 6 ("x min limit" ... "metres per pixel").
    std::vector<QLineEdit*> Edits;
    std::vector<QLabel*> Labels;
    std::vector<QLabel*> UnitLabels;
    TColorRef BackgroundColour() const { return m_colour; }

private:
    std::string m_file;
    TColorRef m_colour = 0;
};
