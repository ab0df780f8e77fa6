// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

// The frame that asks how "Generate Display labels based on coordinate" writes its labels: the
// grid-reference format (the step's "format"), the separator ("separator", for the formats that
// have one) and whether numbers are rounded ("rounded to closest"). The separator and the
// rounding are written into the step at once; the format on OK.
class TDlgNumber : public QWidget {
public:
    TDlgNumber(QWidget* parent, const std::string& scriptFile, const std::string& stepSection);

    void ListClick();
    void ComboBox1Change();
    void CheckBox1Click();
    // Writes the chosen format's code; false when none is chosen.
    bool Apply();
    // The code of the chosen format; -1 when none.
    int ChosenFormat() const;

    QListWidget* List = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

private:
    std::string m_script;
    std::string m_step;
};

// The dialog on the step: true after OK.
bool AskLabelNumbering(const std::string& scriptFile, const std::string& stepSection);
