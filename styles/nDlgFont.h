// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TDlgColour;
class TownerDrawCombo;

// The font field that dialogs embed wherever a text style is set: the font list with a sample of
// each font, bold and italic boxes, the text height with its unit and a colour field.
//
// Bold, italic and colour are the caller's variables, written at once on every change. The font
// name and the height are kept in the frame; the caller reads them when the frame reports a
// change through its change routine. Heights are millimetres on paper when zero or positive,
// metres on the ground when negative.

// The names of the fonts installed, in the font system's order.
void ListInstalledFonts(std::vector<std::string>& list);
// True when a font of exactly that name (letter case counts) is installed.
bool FontInstalled(const std::string& name);

// One row of the font list: the font's name and whether it is one of the commonly used fonts
// (tag 1) or of the full list (tag 0).
struct TfontEntry {
    std::string name;
    int tag = 0;
    bool operator==(const TfontEntry&) const = default;
};
// The rows: the commonly used fonts of the preference text (comma-separated; "Arial" and "Times
// New Roman" when it is empty) that are installed, then every installed font.
std::vector<TfontEntry> FontListEntries(std::string preferred, const std::vector<std::string>& installed);
// Whether a height typed (already converted to millimetres) is taken: from 0.5 up, or anything
// above 0 when the unit is on the ground.
bool HeightAccepted(double height, bool onGround);

class TDlgFont : public QWidget {
public:
    // Creates the frame and its colour field, scaled to the screen.
    explicit TDlgFont(QWidget* owner = nullptr);

    // The bold and italic bytes (0 or 1) and the colour are the caller's, which must outlive the
    // frame; the height is taken as a value.
    void Bind(const std::string& fontName, uint8_t* bold, double height, TColorRef* colour, uint8_t* italic);
    // Text objects (kind 4) carry their own height: the height row is hidden for them.
    void SetSampleKind(int kind);
    void ShowUnitChoice(bool flag);
    // Compact mode: no height row, the colour field moved up, the frame 30 pixels shorter.
    void HideHeight();

    void FontListChange();
    void BoldClick();
    void ItalicClick();
    void HeightEdited();
    void UnitChoiceChange();
    void FontListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    std::string FontName;
    double Height = 0;
    std::function<void(TDlgFont&)> OnChange;
    bool Compact = false;
    int SampleKind = 0;
    bool UnitChoice = false;

    QLabel* FontLabel = nullptr;
    TownerDrawCombo* FontList = nullptr;
    QLabel* HeightLabel = nullptr;
    QLineEdit* HeightEdit = nullptr;
    QLabel* UnitLabel = nullptr;
    QComboBox* UnitList = nullptr;
    TDlgColour* ColourFrame = nullptr;
    QCheckBox* BoldBox = nullptr;
    QCheckBox* ItalicBox = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Repaints the font list and calls the caller's change routine.
    void Changed();
    bool OnGround() const;
    void ShowHeightRow();

    uint8_t* m_bold = nullptr;
    uint8_t* m_italic = nullptr;
    TColorRef* m_colour = nullptr;
};
