// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class TownerDrawCombo;

// The units frame: the unit and decimals of lengths and areas on the map, the unit of line
// thicknesses and of paper sizes, the latitude and longitude format at the cursor and, for the
// preferences, the preset scales. It edits the program-wide settings of the units service, so
// a change holds everywhere at once; only "linear dec places" is written at once. Freeing the
// frame writes the seven keys of [Units] into the settings file (and into the second settings
// file when one is given) and, when the scale list is shown, the scales into [scales]: whatever
// the host's result.
class TDlgUnits : public QWidget {
public:
    // Loads the [units] settings of the file into the program-wide settings (also for a file in
    // the temporary folder) and fills the lists.
    TDlgUnits(QWidget* owner, const std::string& settingsFile);
    ~TDlgUnits() override;

    void SetSecondFile(const std::string& file) { m_secondFile = file; }
    // Widens the frame by 100 pixels and shows the scale list.
    void ShowScales(bool flag);

    void LinearChange();
    void LinearDecChange();
    void AreaBoxChange();
    void AreaDecChange();
    void StyleChange();
    void PaperChange();
    void ComboBox1Change();

    TownerDrawCombo* Linear = nullptr;
    TownerDrawCombo* LinearDec = nullptr;
    TownerDrawCombo* AreaBox = nullptr;
    TownerDrawCombo* AreaDec = nullptr;
    TownerDrawCombo* Style = nullptr;
    TownerDrawCombo* Paper = nullptr;
    TownerDrawCombo* ComboBox1 = nullptr;
    QLabel* ScalesLabel = nullptr;
    QPlainTextEdit* ScalesMemo = nullptr;

private:
    TownerDrawCombo* AddList(int top, int left, int width, const char* name);
    void SaveScales();

    std::string m_file;
    std::string m_secondFile;
    bool m_scalesShown = false;
};

// The scale denominator of a line of the scale list: its integer value; else that of the line
// with every comma removed; else its real value rounded. False for an empty line and for one
// that reads as no number at all.
bool ScaleOfLine(const std::string& line, int32_t& scale);
// Writes the scales of the non-empty lines as [scales] "scale 1" ... and then "scales" = their
// count; keys beyond the count stay in the file.
void SaveScaleLines(const std::string& file, const std::vector<std::string>& lines);
