// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QWidget>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDlgColour;

// The parameter dialogue of a numbered action, built from the action's entries in the catalogue
// ("codes.ini"): section "Action <code>" ("script" for code 0), keys "param 1", "param 2" ...,
// each "caption,key,type,..." split by the shared field splitter. Types by their first letter:
// I integer, R real, S text (then the default and an optional unit), F a file to open and V a
// file to save (then the file types and the current name), C a colour (the rest is the colour
// chooser's caption), L a choice (the default index, then the choices) and B yes/no (ticked
// when the rest is "yes"). OK writes every value into a section of a target ini file and makes
// the chosen values the catalogue's new defaults.

// One row of the dialogue.
struct fieldRec {
    std::string caption;
    std::string key;
    std::string fileTypes;            // F, V
    int type = 0;                     // I 0, R 1, S 2, F 3, C 4, L 5, B 6, V 7
    TColorRef colour = 0;             // C
    std::vector<std::string> choices; // L
    QLabel* captionLabel = nullptr;
    QLabel* unitLabel = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
    QLabel* fileLabel = nullptr; // F, V: the file chosen
    TDlgColour* colourChooser = nullptr;
    QComboBox* list = nullptr;
    QCheckBox* check = nullptr;
};

class TActParam : public QWidget {
public:
    explicit TActParam(QWidget* owner = nullptr);

    // The catalogue file whose section the rows come from, and the action's code.
    void SetCatalogue(const std::string& catalogueFile, int32_t code);
    // True when at least one row was built.
    bool BuildRows(int32_t code);
    // Every row's value into the target section, then the rows as the catalogue's entries.
    void SaveValues(const std::string& targetFile, const std::string& targetSection);
    // The file picker of an F or V row (purpose slot 5).
    void BrowseClick(size_t row);

    std::deque<fieldRec> Rows;

private:
    std::string m_catalogue;
    std::string m_section;
    int32_t m_code = 0;
};

// Writes "code" into the target section, then shows the action's dialogue captioned `caption`
// when the catalogue holds parameter entries for it; true after OK (the values then written),
// and true without a dialogue when the action has no entries.
bool EditActionParameters(int32_t code, const std::string& caption, const std::string& catalogueFile,
                          const std::string& targetFile, const std::string& targetSection);
