// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/StylePage.h"

#include "base/OwnerDrawItems.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "platform/Locale.h"
#include "styles/nDlgColour.h"

#include <cmath>

namespace {

// Holds the steps the style pages share: reading typed text into the small integers of a style,
// and painting list rows. The readers write their result only after every check has passed, so a
// page can keep its old value when they return false. The painters work directly on the given
// canvas and put back the font or the white brush they replaced.
constexpr int kListRowHeight = 18;

} // namespace

void ReportStyleChange(const TstylePageChanged& onChange, QWidget& page) {
    if (onChange)
        RunChangeRoutine([&] { onChange(page); });
}

bool TextIsNumber(const std::string& text, double& value) {
    return EditTextReal(text, platform::LocaleDecimalSeparator(), value);
}

bool HundredthsOfThickness(const std::string& text, uint16_t& hundredths) {
    double typed = 0;
    // `typed` serves only as the test that the text is a number; the thickness itself comes from
    // `ParseLineWidth`, which reads the text again.
    if (!TextIsNumber(text, typed))
        return false;
    const double millimetres = ParseLineWidth(text);
    if (millimetres == kNoLineWidth || !std::isfinite(millimetres))
        return false;
    const double value = std::nearbyint(millimetres * 100);
    // Clamped before the cast, because converting a real outside the range of the type is
    // undefined: 0.25 mm gives 25, 700 mm gives 65535 instead of 70000.
    hundredths = static_cast<uint16_t>(std::clamp(value, 0.0, 65535.0));
    return true;
}

bool PercentOfText(const std::string& text, uint8_t& percent) {
    int32_t value = 0;
    if (!EditTextInteger(text, value) || value < 0 || value > 100)
        return false;
    percent = static_cast<uint8_t>(value);
    return true;
}

void WriteRowText(TDC& dc, int x, int y, const std::string& text, bool enabled) {
    platform::FontSpec font;
    font.height = ScaledFontHeight(-11);
    font.face = InterfaceFaceName;
    const platform::FontSpec before = dc.SelectFont(font);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    dc.SetTextColour(enabled ? BaseBlack : BaseMidGrey);
    dc.TextOut(x, y, text);
    dc.SelectFont(before);
}

void FillRow(TDC& dc, const TRect& rectangle, bool selected) {
    SelectNewBrush(dc, selected ? BaseHighlight : BaseWhite);
    FillWholeRect(dc, rectangle);
    RestoreWhiteBrush(dc);
}

TownerDrawCombo* ListStyleCombo(QWidget* owner) {
    auto* list = new TownerDrawCombo(owner);
    // The row's text, tag and enabled state are read from the list at each drawing, so later
    // changes to the entries need no new painter.
    list->SetOwnerDrawnRows(ScaledPixels(kListRowHeight),
                            [list](TDC& dc, int index, const TRect& rectangle, int state) {
                                if (index < 0 || index >= list->count())
                                    return;
                                const TListItemInfo item{list->itemText(index).toStdString(), index,
                                                         TagAt(list, index), list->isEnabled(), false};
                                DrawListEntry(dc, "TComboBox", item, rectangle, state);
                            });
    return list;
}
