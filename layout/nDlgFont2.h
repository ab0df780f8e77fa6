// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;

// The font-and-height frame the pages of the frame editor share: a font list (the commonly used
// fonts first, then the installed ones) and a height shown as a line thickness in the paper
// unit. A height is taken only above 1 mm; a font only when it is installed. Every change taken
// calls the callback, which copies both into the page's record.
class TDlgFont2 : public QWidget {
public:
    TDlgFont2(QWidget* owner, std::function<void(TDlgFont2&)> callback, double heightMM, const std::string& fontName);

    void SetHeight(double heightMM);
    void SelectFont(const std::string& name);
    void FontChosen(int row);
    void HeightEdited();

    std::string fontName;
    double heightMM = 0;

    QComboBox* FontList = nullptr;
    QLineEdit* HeightEdit = nullptr;
    QLabel* UnitLabel = nullptr;

private:
    std::function<void(TDlgFont2&)> m_callback;
    bool m_filling = false;
};
