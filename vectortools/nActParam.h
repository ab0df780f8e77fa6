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
class QListWidget;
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
// For the actions whose entries ask for a box (3301, 3302, 3408) the catalogue first proposes
// the extents of the target section's "source" ("min x" ... "max y", 6 decimals).
bool EditActionParameters(int32_t code, const std::string& caption, const std::string& catalogueFile,
                          const std::string& targetFile, const std::string& targetSection);

// The list chooser "Select layers": the lines of a text file, several of which may be picked.
class TActDlg : public QWidget {
public:
    explicit TActDlg(QWidget* owner = nullptr);
    // One entry per line of the file (a missing file gives an empty list).
    void LoadList(const std::string& listFile);
    // "Select all" selects every line, "De-select all" none: the sender decides.
    void selectButClick(QObject* sender);
    // Deletes the result file, then writes the selected lines to it when some but not all are
    // selected; with none or all selected it stays deleted, which callers read as no filter.
    bool SaveSelection(const std::string& resultFile);

    QListWidget* List = nullptr;
    QPushButton* selBut = nullptr;
    QPushButton* deSelBut = nullptr;
};

// Shows the lines of `listFile` for picking (captioned "Select layers" whatever `caption` says);
// true after OK, the selection then saved to `resultFile` as `TActDlg::SaveSelection` does.
bool SelectListLines(const std::string& caption, const std::string& listFile, const std::string& resultFile);
