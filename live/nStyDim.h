// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nUtils.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

struct gobRec;
class TDlgColour;
class TDlgFont;
class QListWidget;

// The style of a dimension line, which such an object keeps as the text of its name:
// "<type>,<font name>,<bold>,<italic>,<font colour>,<height>,<line colour>" with bold and italic
// "yes" or "no", the colours as integers and the height (millimetres) with one decimal.
struct TdimensionStyle {
    int32_t type = 0;
    std::string fontName = "Arial";
    bool bold = false;
    bool italic = false;
    int64_t fontColour = 0;
    double height = 3;
    int64_t lineColour = 0;
};

// The stored form of the style.
std::string DimensionStyleText(const TdimensionStyle& style);
// Reads the fields in their stored order; bold and italic are on only for exactly "yes", and a
// field that is missing or no number keeps its default. A text without a comma is no style: the
// main configuration's [Default] "default dimension" (or its built-in default) is read instead.
TdimensionStyle ParseDimensionStyle(const std::string& text, const std::string& configFile);
// The 68 dimension types of the list, in list order.
std::vector<int32_t> DimensionTypeEntries();

// The dimension-line style page: a font choice, the line colour and the list of dimension types,
// each row drawn as a sample of the object's current style. Every change rewrites the object's
// name and repaints the list. The object must outlive the page.
class TStyDim : public QWidget {
public:
    static constexpr int kPageHeight = 270;

    TStyDim(QWidget* owner, gobRec& object);

    void FontChanged();
    void LineColourChanged();
    void DimBoxClick();

    const TdimensionStyle& Style() const { return m_style; }

    TDlgFont* FontChoice = nullptr;
    TDlgColour* LineColour = nullptr;
    QListWidget* DimBox = nullptr;

private:
    void Store();
    void DrawEntry(TDC& dc, int index, const TRect& rectangle, int state) const;

    gobRec& m_object;
    TdimensionStyle m_style;
    std::vector<int32_t> m_types;
    uint8_t m_bold = 0;
    uint8_t m_italic = 0;
    TColorRef m_fontColour = 0;
    TColorRef m_lineColour = 0;
};
