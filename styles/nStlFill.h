// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/StylePage.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TDlgColour;

// The fill page and the custom hatch page of the style editor: the area part of a style.
//
// The fill page sets the fill type (158), fill colour (154), background colour (176), background
// tint (174, percent), the background fill bits of 175 (bit 5 semi-translucent, bit 6 opaque,
// neither translucent) and polygon labels (159). The tint and background controls are enabled
// only for the hatches 0-5, empty fill (8), pattern fill (200) and custom hatching (201).
//
// The custom hatch page sets the hatch kind (105-106: base hatch 0-5 x 100 + line pattern 0-9),
// the spacing (103-104) and line width (29-30) in hundredths of a millimetre, and the secondary
// colour (the symbol colour, 55) with its switch (bit 1 of 175). Every edit there makes the fill
// type 201. A spacing of 0 is shown as 1 mm and written as 100 with the first edit made on the
// page: merely looking at a style leaves it as it was.

// The fill types in the order the fill list shows them.
const std::vector<int>& FillListCodes();
// Whether the tint and background controls apply to the fill type.
bool FillTakesBackground(int fillType);
// The custom hatch entries: name ("Vertical: dotted") and code, base hatch by base hatch.
struct ThatchEntry {
    std::string name;
    int code = 0;
};
std::vector<ThatchEntry> CustomHatchEntries();

class TStlFill : public QWidget {
public:
    explicit TStlFill(QWidget* owner = nullptr);

    void Bind(TStyleRec& style);
    TstylePageChanged OnChange;
    // The beep of a refused tint (tests count it).
    std::function<void()> Beep;

    void FillListChange();
    void LabelClick();
    void TintChange();
    void BackgroundFillChange();
    void FillListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    QListWidget* FillList = nullptr;
    QCheckBox* LabelBox = nullptr;
    TDlgColour* FillColour = nullptr;
    TDlgColour* BackColour = nullptr;
    QLabel* TintLabel = nullptr;
    QComboBox* TintBox = nullptr;
    QLabel* BackFillLabel = nullptr;
    QComboBox* BackFillList = nullptr;
    QTimer RepaintTimer;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Enable();
    void Changed();

    TStyleRec* m_style = nullptr;
    TColorRef m_fillColour = 0;
    TColorRef m_backColour = 0;
    bool m_binding = false;
};

class TStlHatch : public QWidget {
public:
    explicit TStlHatch(QWidget* owner = nullptr);

    void Bind(TStyleRec& style);
    TstylePageChanged OnChange;

    void HatchListChange();
    void SpacingEdited();
    void WidthEdited();
    void SecondaryClick();
    void HatchListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    QListWidget* HatchList = nullptr;
    QCheckBox* SecondaryBox = nullptr;
    TDlgColour* SecondaryColour = nullptr;
    QLabel* WidthLabel = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLabel* WidthUnit = nullptr;
    QLabel* SpacingLabel = nullptr;
    QLineEdit* SpacingEdit = nullptr;
    QLabel* SpacingUnit = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The fill type becomes custom hatching, a zero spacing 1 mm; the host is told.
    void Changed();

    TStyleRec* m_style = nullptr;
    TColorRef m_secondary = 0;
    bool m_binding = false;
};
