// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "styles/TStyleRec.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class TDlgColour;

// The tag of the heading rows of the symbol list.
constexpr int kSymbolHeadingTag = 1000;

// The height of a symbol row for a symbol size in millimetres: ten pixels a millimetre, sizes
// below 3 mm counting as 3 mm.
int SymbolRowHeight(double symbolSizeMm);

// The symbol page of the embedded style set editor: the standard point symbols in an
// owner-drawn list whose rows are as high as the symbol is drawn, with the symbol's colour, size
// and whether it is labelled. The page keeps its own copy of the style's symbol source block,
// switched to the standard symbols, and puts it back into the style when it is freed.
class TStlSymb : public QWidget {
public:
    explicit TStlSymb(QWidget* owner = nullptr);
    ~TStlSymb() override;

    void LoadStyle(TStyleRec& style);
    std::function<void()> OnChange;

    void SymbolsClick();
    void SymbolsDrawItem(TDC& dc, int index, const TRect& rectangle, int state);
    int SymbolsMeasureItem(int index) const;
    void Edit1Change();
    void CheckBox1Click();
    void Timer1Timer();

    TDlgColour* ColourRow = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QListWidget* Symbols = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildSymbolList();
    void UpdateRowHeights();
    void Changed();

    TStyleRec* m_style = nullptr;
    TColorRef m_colour = 0;
    std::array<uint8_t, 44> m_source{};
    bool m_loading = false;
};
