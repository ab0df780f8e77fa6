// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nStyDim.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nOS.h"
#include "styles/TStyleRec.h"
#include "styles/nDlgColour.h"
#include "styles/nDlgFont.h"
#include "styles/nStyleSample.h"
#include "vector/btypes.h"

#include <QListWidget>

namespace {

// Edits the style of a dimension line, which is stored as comma-separated text in the object's
// name. The page parses that text once when it is made, then works on its own copy. The font and
// colour controls are bound to separate members, and each change passes through one store step
// that gathers them into the style, writes the text back and repaints the list. The rows are drawn
// from the same members, so they show the style as it stands.
constexpr int kRowHeight = 30;
constexpr size_t kFontNameLimit = 24;

std::string YesNo(bool flag) {
    return flag ? "yes" : "no";
}

} // namespace

// A bold Arial of type 102 with black text, height 3 and line colour 255 becomes
// "102,Arial,yes,no,0,3.0,255". The parser reads by position, so the two orders must stay the
// same.
std::string DimensionStyleText(const TdimensionStyle& style) {
    return std::to_string(style.type) + "," + style.fontName + "," + YesNo(style.bold) + "," +
           YesNo(style.italic) + "," + std::to_string(style.fontColour) + "," + FormatFixed(style.height, 1) +
           "," + std::to_string(style.lineColour);
}

TdimensionStyle ParseDimensionStyle(const std::string& text, const std::string& configFile) {
    std::string line = text.find(',') == std::string::npos ? DefaultDimensionText(configFile) : text;
    TdimensionStyle style;
    std::string field;
    // Each call cuts the next field off the working copy, even when its value is then rejected, so
    // one bad field does not shift those after it.
    const auto next = [&line, &field]() {
        nOS::Tos::SplitCommaField(line, field);
        return nOS::Tos::TrimBlanks(field);
    };
    int32_t whole = 0;
    double real = 0;
    if (ParseInteger(next(), whole))
        style.type = static_cast<int32_t>(whole);
    // An empty name keeps the default font.
    if (const std::string name = next(); !name.empty())
        style.fontName = name;
    style.bold = next() == "yes";
    style.italic = next() == "yes";
    if (ParseInteger(next(), whole))
        style.fontColour = whole;
    if (ParseReal(next(), real))
        style.height = real;
    if (ParseInteger(next(), whole))
        style.lineColour = whole;
    return style;
}

std::vector<int32_t> DimensionTypeEntries() {
    std::vector<int32_t> types;
    // Round 1 gives 100 to 103, 10100 to 10103 and 90100 to 90103. Round 5 has no middle group,
    // which makes 24 + 20 + 24 = 68 entries. In round 0 the first two groups are both 0 to 3.
    for (int i = 0; i <= 5; ++i) {
        for (int j = 0; j <= 3; ++j)
            types.push_back(100 * i + j);
        if (i < 5)
            for (int j = 0; j <= 3; ++j)
                types.push_back(10100 * i + j);
        for (int j = 0; j <= 3; ++j)
            types.push_back(90000 + 100 * i + j);
    }
    return types;
}

TStyDim::TStyDim(QWidget* owner, gobRec& object) : QWidget(owner), m_object(object) {
    resize(300, kPageHeight);
    m_style = ParseDimensionStyle(GetObjectLongString(object.name), PathOfConfigFile());
    m_types = DimensionTypeEntries();
    // The controls are bound to the addresses of these members, so they must be filled before the
    // binding and live as long as the page.
    m_bold = m_style.bold ? 1 : 0;
    m_italic = m_style.italic ? 1 : 0;
    m_fontColour = static_cast<TColorRef>(m_style.fontColour);
    m_lineColour = static_cast<TColorRef>(m_style.lineColour);

    FontChoice = new TDlgFont(this);
    FontChoice->move(0, 0);
    FontChoice->HideHeight();
    FontChoice->Bind(m_style.fontName, &m_bold, m_style.height, &m_fontColour, &m_italic);
    FontChoice->OnChange = [this](TDlgFont&) { FontChanged(); };

    LineColour = new TDlgColour(this);
    LineColour->move(0, FontChoice->y() + FontChoice->height());
    LineColour->Bind("Line colour", &m_lineColour, [this](TDlgColour&) { LineColourChanged(); });

    DimBox = new QListWidget(this);
    DimBox->setObjectName(QStringLiteral("DimBox"));
    const int top = LineColour->y() + LineColour->height() + 4;
    DimBox->setGeometry(0, top, width(), kPageHeight - top);
    SetOwnerDrawnRows(DimBox, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        DrawEntry(dc, index, rectangle, state);
    });
    for (int32_t type : m_types)
        DimBox->addItem(QString::number(type));
    // The last match stays current, so type 0 selects row 4 rather than row 0. A type not in the
    // list selects none and is kept until a row is clicked.
    for (size_t k = 0; k < m_types.size(); ++k)
        if (m_types[k] == m_style.type)
            DimBox->setCurrentRow(static_cast<int>(k));
    // Only a click is connected, so setting the row above does not rewrite the object's name.
    QObject::connect(DimBox, &QListWidget::itemClicked, this, [this] { DimBoxClick(); });
}

void TStyDim::Store() {
    // The height is not gathered here: its control is hidden, and the parsed value is written
    // back.
    m_style.fontName = FontChoice->FontName.substr(0, kFontNameLimit);
    m_style.bold = m_bold != 0;
    m_style.italic = m_italic != 0;
    m_style.fontColour = m_fontColour;
    m_style.lineColour = m_lineColour;
    SetObjectString(m_object.name, DimensionStyleText(m_style));
    DimBox->viewport()->update();
}

void TStyDim::FontChanged() {
    Store();
}

void TStyDim::LineColourChanged() {
    Store();
}

void TStyDim::DimBoxClick() {
    const int row = DimBox->currentRow();
    if (row < 0 || row >= static_cast<int>(m_types.size()))
        return;
    m_style.type = m_types[static_cast<size_t>(row)];
    Store();
}

void TStyDim::DrawEntry(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= static_cast<int>(m_types.size()))
        return;
    const bool selected = (state & kItemSelected) != 0;
    const TColorRef white = platform::RgbColour(255, 255, 255);
    TStyleRec sample;
    sample.SetSymbolColour(static_cast<uint32_t>(m_types[static_cast<size_t>(index)]));
    sample.SetFontName(FontChoice->FontName.substr(0, kFontNameLimit));
    sample.SetByte(StyleOffset::Bold, m_bold);
    sample.SetByte(StyleOffset::Italic, m_italic);
    // The selected row is drawn in white, whatever colours the style has.
    sample.SetLabelColour(selected ? white : m_fontColour);
    sample.SetLabelHeight(m_style.height);
    sample.SetLineColour(selected ? white : m_lineColour);
    DrawStyleSample(&dc, dc, SampleDataLabel, 0, "", sample, rectangle);
}
