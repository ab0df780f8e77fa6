// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QListWidget;
class QRadioButton;

// The options of a TIGER/Line import: county boundaries, census tract boundaries, or line
// features of chosen kinds, and whether boundaries come in as polygons. They live in a step
// of an action script: "code" 3110, "data type" ("county", "tract", or the feature-class
// letters of the chosen kinds: "A" Roads ... "F" Boundaries, "H" Water) and "as polygons".
class TDlgTiger : public QWidget {
public:
    explicit TDlgTiger(QWidget* owner = nullptr);

    // The step's options into the controls: a missing "data type" means tract boundaries;
    // both polygon boxes are ticked unless "as polygons" is "no".
    void LoadOptions(const std::string& script, const std::string& section);
    void SaveOptions(const std::string& script, const std::string& section) const;
    // Each polygon box with its boundary choice, the list with the line features.
    void UpdateEnabled();
    void RadioButton3Click() { UpdateEnabled(); }
    // The two polygon boxes say the same: the one clicked gives its state to the other.
    void CheckBox1Click(QCheckBox* sender);

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
};

// The dialogue "Import Tiger line file" on the script's section; true after OK, the options
// then written there.
bool EditTigerOptions(const std::string& script, const std::string& section);
