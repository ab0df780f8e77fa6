// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/StylePage.h"
#include "styles/nSymbSet.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TDlgColour;

// The symbol page and the arrow page of the style editor.
//
// The symbol page chooses the point symbol: a basic or cartographic built-in symbol, or a symbol
// of a symbol set file (".syb" of the program folder, then of the configuration folder). Set
// symbols set bit 1 of 167 and the set's code in 118-121; their code goes into 59, or for codes
// from 256 on into 172-173 with 255 in 59; they carry their own colours, so the colour field is
// greyed for them. Also the symbol colour (55), the size (60, a 6-byte real: millimetres on paper
// when zero or positive, metres on the ground when negative), "Has label" (bit 0 of 66 clear)
// and translucent fills (bit 2 of 167). Binding shows the style and changes nothing: the set of
// a set symbol whose file is not among the known sets is kept until the user picks another.
//
// The arrow page chooses one of the twelve arrow and callout types and the fill of its head:
// 160 = head fill x 64 + type. The head fill (and the fill colour, 154, which only an arrow
// object's page has) applies to the types with a panel or bubble (5 and up).

// The built-in symbols of the two built-in sets.
const std::vector<int>& BasicSymbolCodes();
const std::vector<int>& CartographicSymbolCodes();

// One entry of the sets list: the built-in sets have no path.
struct TsymbolSetEntry {
    std::string name;
    std::string path;
    int32_t code = 0;
};
// "Basic symbols", "Cartographic symbols", then the symbol set files of the program folder and
// of the configuration folder, each named and coded from its header.
std::vector<TsymbolSetEntry> KnownSymbolSets();

class TstlSymbols : public QWidget {
public:
    TstlSymbols(QWidget* owner, int objectKind);

    void Bind(TStyleRec& style);
    TstylePageChanged OnChange;

    void SetListChange();
    void SymbolListChange();
    void SizeEdited();
    void UnitChoiceChange();
    void LabelClick();
    void TranslucentClick();
    void SymbolListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    int UnitMode() const { return m_unitMode; }
    const std::vector<TsymbolSetEntry>& Sets() const { return m_sets; }

    QLabel* SetsLabel = nullptr;
    QComboBox* SetList = nullptr;
    QLabel* SymbolsLabel = nullptr;
    QListWidget* SymbolList = nullptr;
    TDlgColour* SymbolColour = nullptr;
    QLabel* SizeLabel = nullptr;
    QLineEdit* SizeEdit = nullptr;
    QComboBox* UnitList = nullptr;
    QCheckBox* LabelBox = nullptr;
    QCheckBox* TranslucentBox = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lists the symbols of the chosen set; chosen by the user, the style takes the set.
    void FillSymbolList(bool chosen);
    void Changed();

    TStyleRec* m_style = nullptr;
    std::vector<TsymbolSetEntry> m_sets;
    TsymbSet m_loaded;
    TColorRef m_colour = 0;
    int m_unitMode = 0;
    int m_objectKind = 0;
    bool m_binding = false;
};

class TStlArrow : public QWidget {
public:
    TStlArrow(QWidget* owner, int objectKind);

    void Bind(TStyleRec& style);
    TstylePageChanged OnChange;

    void ArrowChange();
    void ArrowListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    QListWidget* ArrowList = nullptr;
    QComboBox* HeadFillList = nullptr;
    TDlgColour* FillColour = nullptr; // arrow objects only

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Enable();

    TStyleRec* m_style = nullptr;
    TColorRef m_fillColour = 0;
    bool m_binding = false;
};
