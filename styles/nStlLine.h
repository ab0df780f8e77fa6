// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/StylePage.h"

#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TDlgColour;
class TownerDrawTabs;

// The line page of the style editor and, on its second tab, the edge effect page.
//
// The line page sets the line type (53), colour (37), width (41, a 6-byte real: millimetres on
// paper when zero or positive, metres on the ground when negative), the dash (35), dot (33) and
// gap (31) lengths in hundredths (the pitch and the offset of zig-zag lines) and line labels
// (54). Right after binding, until its 50 ms timer has fired, the page ignores the dot and gap
// boxes and the unit choice, which settle while the page is shown.
//
// The edge page sets the effects beside the line (21 right, 23 left), the side lines (22, 24),
// the centre line (25), transparent gaps and translucent dashes (bits 0 and 1 of 26), the edge
// effect width (27, hundredths of a millimetre) and the symbol orientation of symbol lines (20);
// each list stores the position of its entry. Binding brings the orientation into range.

// Which boxes of the line page apply to a line type.
struct TlineTypeControls {
    bool dash = false;
    bool dot = false;
    bool gap = false;
    bool colour = false;
};
TlineTypeControls LineTypeControls(int lineType);
// The line types the line list offers, in order.
const std::vector<int>& LineListCodes();

class TStlEdge;

class TStlLine : public QWidget {
public:
    explicit TStlLine(QWidget* owner = nullptr);

    void Bind(TStyleRec& style);
    TstylePageChanged OnChange;
    // Repaints the line list, refreshes the enabling and tells the host.
    void Changed();

    void LineListChange();
    void WidthEdited();
    void DashEdited();
    void DotEdited();
    void GapEdited();
    void UnitChoiceChange();
    void LabelClick();
    void TabChange(int index);
    void LineListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    bool Ready() const { return m_ready; }
    int UnitMode() const { return m_unitMode; }
    TStlEdge* EdgePage() const { return m_edge; }

    TownerDrawTabs* Tabs = nullptr;
    TDlgColour* LineColour = nullptr;
    QListWidget* LineList = nullptr;
    QCheckBox* LabelBox = nullptr;
    QLabel* WidthLabel = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QComboBox* UnitList = nullptr;
    QLabel* DashLabel = nullptr;
    QLineEdit* DashEdit = nullptr;
    QLabel* DashUnit = nullptr;
    QLabel* DotLabel = nullptr;
    QLineEdit* DotEdit = nullptr;
    QLabel* DotUnit = nullptr;
    QLabel* GapLabel = nullptr;
    QLineEdit* GapEdit = nullptr;
    QLabel* GapUnit = nullptr;
    QTimer ReadyTimer;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Enable();
    void ShowUnits();
    void LengthEdited(QLineEdit* box, size_t offset);
    std::vector<QWidget*> LineTypeControlsList() const;

    TStyleRec* m_style = nullptr;
    TColorRef m_lineColour = 0;
    int m_unitMode = 0; // 0 on paper, 1 on the ground
    bool m_ready = false;
    bool m_binding = false;
    TStlEdge* m_edge = nullptr;
};

class TStlEdge : public QWidget {
public:
    explicit TStlEdge(QWidget* owner = nullptr);

    void Bind(TStyleRec& style);
    TstylePageChanged OnChange;

    void ListChange(QComboBox* list, size_t offset);
    void FlagClick(QCheckBox* box, uint8_t bit);
    void WidthEdited();

    QLabel* RightEffectLabel = nullptr;
    QComboBox* RightEffectList = nullptr;
    QLabel* RightLineLabel = nullptr;
    QComboBox* RightLineList = nullptr;
    QLabel* CentreLabel = nullptr;
    QComboBox* CentreList = nullptr;
    QLabel* LeftEffectLabel = nullptr;
    QComboBox* LeftEffectList = nullptr;
    QLabel* LeftLineLabel = nullptr;
    QComboBox* LeftLineList = nullptr;
    QLabel* WidthLabel = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLabel* WidthUnit = nullptr;
    QCheckBox* GapsBox = nullptr;
    QCheckBox* DashesBox = nullptr;
    QLabel* OrientationLabel = nullptr;
    QComboBox* OrientationList = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Report();

    TStyleRec* m_style = nullptr;
    bool m_binding = false;
};
