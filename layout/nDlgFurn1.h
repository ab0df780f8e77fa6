// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class TDlgColour;

// The "Panel style" page of the furniture box dialog: background and border colours, the
// background's opacity, the border style and the border gutter's width (shown in the paper
// size unit, stored in millimetres). Every change is written at once.
class TDlgFurn1 : public QWidget {
public:
    TDlgFurn1(QWidget* owner, const std::string& iniFile, const std::string& section);

    void BackgroundChange();
    void BorderChange();
    void WidthEdited();

    TDlgColour* FillColourFrame = nullptr;
    TDlgColour* BorderColourFrame = nullptr;
    QComboBox* BackgroundList = nullptr;
    QComboBox* BorderList = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLabel* WidthUnit = nullptr;

private:
    void WriteColours();

    std::string m_file;
    std::string m_section;
    TColorRef m_fill = 0;
    TColorRef m_border = 0;
};
