// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TliveLay;
namespace nDataRead {
class TdataRead;
}

// Rewrites the IDs, display labels, label angles and justification of every object of a
// drawing file in one pass ("Amend labels and IDs").

// What to do to each object.
struct TamendSettings {
    // 0 leave, 1 equal to the display label, 2 renumber from `startSerial`.
    int idRule = 0;
    int64_t startSerial = 1;
    bool addPrefix = false;
    bool addSuffix = false;
    std::string prefix, suffix; // as applied (blanks for underscores)
    // 0 leave, 1 equal to the ID, 2 `labelText` for all, 3 style name, 4 live table value,
    // 5 style number, 6 external table value.
    int labelRule = 0;
    std::string labelText;
    int liveColumn = -1;     // of the live table, rule 4
    int externalColumn = -1; // of `external`, rule 6
    int externalLink = -1;   // the column of `external` that holds the IDs
    bool rotate = false;
    double degrees = 0;
    bool justify = false;
    int justification = 0; // 0 left, 1 centre, 2 right
    bool keepOneIn = false;
    int keepEvery = 2;
    // The style set for rule 3.
    std::string styleSet;
};

// The pass: every object of the source, amended, written to the target (which is replaced only
// when the pass is whole). With `renames` each changed ID is listed as (old, new), as the
// objects then carry it. The live table serves rule 4, `external` rule 6. False when the source
// cannot be read or the target cannot be written.
bool AmendDrawing(const std::string& source, const std::string& target, const TamendSettings& settings,
                  nDataRead::TdataRead* liveTable, nDataRead::TdataRead* external,
                  std::vector<std::pair<std::string, std::string>>* renames);

// A date as a table stores it, eight digits year, month, day, as day/month/year; other text
// unchanged.
std::string StoredDateText(const std::string& text);

// The frame of the dialog "Amend labels and IDs".
class TpLabels : public QWidget {
public:
    TpLabels(QWidget* parent, const std::string& source, const std::string& target, TliveLay* live);

    // Reads the controls, stores the prefix, suffix and start serial, and amends the file.
    // False, with nothing changed, when a choice was cancelled or the file could not be amended.
    bool Apply();
    void UpdateEnabling();
    TamendSettings Settings() const;

    QRadioButton* RadioButton11 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QRadioButton* RadioButton10 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton8 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLineEdit* Edit6 = nullptr;

private:
    std::string m_source;
    std::string m_target;
    TliveLay* m_live = nullptr;
};

// The dialog: true when it was closed with OK. With a live layer the result replaces the source
// (the live drawing, kept in the undo journal first), without one the target.
bool AmendLabelsAndIDs(const std::string& source, const std::string& target, TliveLay* live);
