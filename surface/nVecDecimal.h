// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The options page of the import and export wizards: decimal places of written coordinates and,
// where the wizard shows them, the text height of arrow objects and the null value of a grid.
// Texts that do not read as numbers leave the values as they were.
class TvecDecimal : public QWidget {
public:
    explicit TvecDecimal(QWidget* owner = nullptr);

    void SetDecimals(int n);
    // Show the value (0 decimals) and its box, which are hidden until then.
    void SetTextHeight(double x);
    void SetNullValue(double x);

    void Edit1Change();
    void Edit2Change();
    void ComboBox1Change();

    int Decimals = 6;
    double TextHeight = 0;
    double NullValue = 0;

    QLineEdit* DecimalsEdit = nullptr;
    QLabel* TextHeightLabel = nullptr;
    QLineEdit* TextHeightEdit = nullptr;
    QLabel* MetresLabel = nullptr;
    QLabel* NullLabel = nullptr;
    QComboBox* NullBox = nullptr;
    QCheckBox* ExportCaptions = nullptr;
};
