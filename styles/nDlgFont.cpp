// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nDlgFont.h"

#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "platform/CanvasFont.h"
#include "platform/Locale.h"
#include "platform/Screen.h"
#include "styles/nDlgColour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// Layout figures are in design pixels and pass through ScaledPixels or the constructor's
// ScaleControl call. The compact figures belong together: dropping the height row shortens the
// frame by 30, and the colour field moves up by the same 30, from 82 to 52.
constexpr int kDesignedWidth = 281;
constexpr int kDesignedHeight = 140;
constexpr int kCompactShrink = 30;
constexpr int kColourRow = 82;
constexpr int kCompactColourRow = 52;
constexpr int kFontRowHeight = 22;
constexpr int kSampleWidth = 58;
constexpr int kSamplePoints = 14;
// The sample kind for which ShowHeightRow hides the height controls.
constexpr int kTextObjectKind = 4;

// The sample's character height in pixels: 14 points on the screen.
int SampleHeight() {
    // At 96 dots per inch this is 14 * 96 / 72 = 18.67, rounded to 19 and returned as -19.
    return -static_cast<int>(std::lround(kSamplePoints * platform::ScreenLogicalDpiY() / 72.0));
}

} // namespace

// Appends to the list without clearing it, so entries already there stay in front.
void ListInstalledFonts(std::vector<std::string>& list) {
    const std::vector<std::string>& installed = platform::InstalledFontFamilies();
    list.insert(list.end(), installed.begin(), installed.end());
}

// The whole name must match, including upper and lower case.
bool FontInstalled(const std::string& name) {
    const std::vector<std::string>& installed = platform::InstalledFontFamilies();
    return std::find(installed.begin(), installed.end(), name) != installed.end();
}

// Preferred fonts that are installed come first with tag 1, in the order of the preference, then
// every installed font with tag 0. A preferred font therefore appears twice: "Arial,Foo" with
// Arial and Courier installed gives Arial/1, Arial/0, Courier/0.
std::vector<TfontEntry> FontListEntries(std::string preferred, const std::vector<std::string>& installed) {
    if (BasicTrimBlanks(preferred).empty())
        preferred = "Arial,Times New Roman";
    std::vector<TfontEntry> entries;
    // TakeFirstField eats the string from the front, which ends the loop; this is why the
    // parameter is taken by value.
    while (!preferred.empty()) {
        const std::string name = BasicTrimBlanks(TakeFirstField(preferred));
        if (std::find(installed.begin(), installed.end(), name) != installed.end())
            entries.push_back({name, 1});
    }
    for (const std::string& name : installed)
        entries.push_back({name, 0});
    return entries;
}

// On paper at least 0.5 is needed; on the ground any height above zero will do. Zero and negative
// values are refused in both cases, since the sign is added only afterwards.
bool HeightAccepted(double height, bool onGround) {
    return height >= 0.5 || (height > 0 && onGround);
}

TDlgFont::TDlgFont(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgFont"));
    resize(kDesignedWidth, kDesignedHeight);
    FontLabel = new QLabel(QString::fromStdString(TextOfId(10201, "Font")), this);
    FontLabel->setGeometry(3, 2, 200, 14);
    FontList = new TownerDrawCombo(this);
    FontList->setObjectName(QStringLiteral("FontList"));
    FontList->setGeometry(3, 17, kDesignedWidth - 6, 28);
    FontList->SetOwnerDrawnRows(ScaledPixels(kFontRowHeight),
                                [this](TDC& dc, int index, const TRect& rectangle, int state) {
                                    FontListDrawItem(dc, index, rectangle, state);
                                });
    HeightLabel = new QLabel(QStringLiteral("height"), this);
    HeightLabel->setGeometry(3, 55, 44, 16);
    HeightEdit = new QLineEdit(this);
    HeightEdit->setObjectName(QStringLiteral("HeightEdit"));
    HeightEdit->setGeometry(50, 52, 60, 21);
    UnitLabel = new QLabel(this);
    UnitLabel->setGeometry(116, 55, 160, 16);
    UnitList = new QComboBox(this);
    UnitList->setObjectName(QStringLiteral("UnitList"));
    // Takes the same place as UnitLabel; ShowHeightRow shows at most one of the two.
    UnitList->setGeometry(116, 52, kDesignedWidth - 119, 22);
    UnitList->addItem(QStringLiteral("mms on paper"));
    UnitList->addItem(QString::fromStdString(LengthUnitName() + " on the ground"));
    UnitList->hide();
    ColourFrame = new TDlgColour(this);
    ColourFrame->setObjectName(QStringLiteral("ColourFrame"));
    BoldBox = new QCheckBox(QString::fromStdString(TextOfId(9335, "Bold")), this);
    BoldBox->setObjectName(QStringLiteral("BoldBox"));
    BoldBox->setGeometry(3, kDesignedHeight - 22, 70, 20);
    ItalicBox = new QCheckBox(QString::fromStdString(TextOfId(9336, "Italic")), this);
    ItalicBox->setObjectName(QStringLiteral("ItalicBox"));
    ItalicBox->setGeometry(80, kDesignedHeight - 22, 70, 20);

    // These signals fire on user actions only, so the values Bind puts into the controls do not
    // come back as changes.
    QObject::connect(FontList, &QComboBox::activated, this, [this] { FontListChange(); });
    QObject::connect(BoldBox, &QCheckBox::clicked, this, [this] { BoldClick(); });
    QObject::connect(ItalicBox, &QCheckBox::clicked, this, [this] { ItalicClick(); });
    QObject::connect(HeightEdit, &QLineEdit::textEdited, this, [this] { HeightEdited(); });
    QObject::connect(UnitList, &QComboBox::activated, this, [this] { UnitChoiceChange(); });
    MarkAsFrame(this);
    ScaleControl(this);
    UnitLabel->setText(QString::fromStdString(LineWidthUnitName()));
}

// Bold, italic and colour stay bound by pointer, so those variables must outlive the binding. The
// font name and height are copied, and edits to them appear only in FontName and Height. Bold and
// italic may be null: the box then starts unchecked.
void TDlgFont::Bind(const std::string& fontName, uint8_t* bold, double height, TColorRef* colour,
                    uint8_t* italic) {
    FontName = fontName;
    m_bold = bold;
    m_italic = italic;
    m_colour = colour;
    Height = height;
    UnitList->setItemText(1, QString::fromStdString(LengthUnitName() + " on the ground"));
    // The sign of the height carries the unit: negative means on the ground. A height of -25
    // selects entry 1, and the edit box gets the text for 25.
    UnitList->setCurrentIndex(height < 0 ? 1 : 0);
    ColourFrame->Bind(TextOfId(9337, "Font colour"), colour, [this](TDlgColour&) { Changed(); });
    BoldBox->setChecked(bold != nullptr && *bold != 0);
    ItalicBox->setChecked(italic != nullptr && *italic != 0);

    std::vector<std::string> installed;
    ListInstalledFonts(installed);
    FontList->clear();
    for (const TfontEntry& entry : FontListEntries(ReadPreference("Fonts:Commonly used fonts"), installed))
        AddTagged(FontList, entry.name, entry.tag);
    // A bound font that is not in the list leaves the first row selected, yet FontName keeps the
    // bound name until the user picks another.
    int selected = FontList->count() > 0 ? 0 : -1;
    const int named =
        FontList->findText(QString::fromStdString(fontName), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (named >= 0)
        selected = named;
    FontList->setCurrentIndex(selected);
    HeightEdit->setText(QString::fromStdString(LineWidthText(std::fabs(height))));
}

void TDlgFont::SetSampleKind(int kind) {
    SampleKind = kind;
    UnitLabel->setText(QString::fromStdString(LineWidthUnitName()));
    ShowHeightRow();
}

void TDlgFont::ShowUnitChoice(bool flag) {
    UnitChoice = flag;
    ShowHeightRow();
}

// Works once and cannot be undone; the guard keeps a second call from shrinking the frame again.
void TDlgFont::HideHeight() {
    if (Compact)
        return;
    // Set before the resize, because resizeEvent reads it to place the colour field.
    Compact = true;
    ShowHeightRow();
    resize(width(), height() - ScaledPixels(kCompactShrink));
}

// The one place that decides the height row's visibility, from Compact, SampleKind and UnitChoice;
// whoever changes one of these must call it.
void TDlgFont::ShowHeightRow() {
    const bool shown = !Compact && SampleKind != kTextObjectKind;
    HeightLabel->setVisible(shown);
    HeightEdit->setVisible(shown);
    UnitLabel->setVisible(shown && !UnitChoice);
    UnitList->setVisible(shown && UnitChoice);
}

bool TDlgFont::OnGround() const {
    return UnitList->currentIndex() == 1;
}

// The rows are repainted first because their samples use the bound colour. OnChange may be empty,
// and runs through RunChangeRoutine so that its exceptions stay out of the Qt event handler.
void TDlgFont::Changed() {
    FontList->RepaintRows();
    if (OnChange)
        RunChangeRoutine([this] { OnChange(*this); });
}

void TDlgFont::FontListChange() {
    const std::string name = FontList->currentText().toStdString();
    if (!FontInstalled(name))
        return;
    FontName = name;
    Changed();
}

void TDlgFont::BoldClick() {
    if (m_bold != nullptr)
        *m_bold = BoldBox->isChecked() ? 1 : 0;
    Changed();
}

void TDlgFont::ItalicClick() {
    if (m_italic != nullptr)
        *m_italic = ItalicBox->isChecked() ? 1 : 0;
    Changed();
}

// Runs at every keystroke. Text that is unfinished or refused is ignored without a message, and
// Height keeps the last accepted value. A parsed height of 0.3 is refused on paper but stored as
// -0.3 on the ground.
void TDlgFont::HeightEdited() {
    double typed = 0;
    const std::string text = HeightEdit->text().toStdString();
    if (!EditTextReal(text, platform::LocaleDecimalSeparator(), typed))
        return;
    const double height = ParseLineWidth(text);
    if (height == kNoLineWidth || !HeightAccepted(height, OnGround()))
        return;
    Height = OnGround() ? -height : height;
    Changed();
}

// Only the sign changes, not the number: 5 on paper becomes -5 on the ground.
void TDlgFont::UnitChoiceChange() {
    Height = OnGround() ? -std::fabs(Height) : std::fabs(Height);
    Changed();
}

void TDlgFont::FontListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= FontList->count())
        return;
    const bool enabled = FontList->isEnabled();
    const bool selected = (state & kItemSelected) != 0;
    SelectNewBrush(dc, selected ? BaseHighlight : BaseWhite);
    FillWholeRect(dc, rectangle);
    // The strip under the sample stays white even in a selected row, so the highlight covers only
    // the part with the name.
    SelectNewBrush(dc, BaseWhite);
    FillWholeRect(dc, TRect{rectangle.left, rectangle.top, rectangle.left + ScaledPixels(kSampleWidth),
                            rectangle.bottom});
    RestoreWhiteBrush(dc);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);

    const std::string name = FontList->itemText(index).toStdString();
    // Only the low 24 bits, the three colour channels, are used; without a bound colour the sample
    // is black. The grey for a disabled list is set last and overrides the rest.
    TColorRef sampleColour = m_colour != nullptr ? (*m_colour & 0xFFFFFF) : BaseBlack;
    if (sampleColour == BasePanelGrey)
        sampleColour = BaseBlack;
    if (!enabled)
        sampleColour = BaseMidGrey;
    platform::FontSpec sample;
    sample.height = SampleHeight();
    sample.face = name;
    // Keeps the font that was selected on entry, which is put back after both texts are drawn.
    const platform::FontSpec before = dc.SelectFont(sample);
    dc.SetTextColour(sampleColour);
    // Centres the text vertically: 16 pixels of text in a row of 22 start 3 below the top.
    const int sampleTop = rectangle.top + (rectangle.Height() - dc.TextExtent("Abc").height) / 2;
    dc.TextOut(rectangle.left + ScaledPixels(5), sampleTop, "Abc");

    platform::FontSpec listFont;
    listFont.height = ScaledFontHeight(-11);
    listFont.face = InterfaceFaceName;
    dc.SelectFont(listFont);
    dc.SetTextColour(enabled ? BaseBlack : BaseMidGrey);
    const int nameTop = rectangle.top + (rectangle.Height() - dc.TextExtent(name).height) / 2;
    dc.TextOut(rectangle.left + ScaledPixels(60), nameTop, name);
    dc.SelectFont(before);

    // A line between the commonly used fonts and the full list.
    if (index > 0 && TagAt(FontList, index) == 0 && TagAt(FontList, index - 1) == 1) {
        // Drawn along the top of the first tag 0 row. With no preferred font installed there is no
        // step from 1 to 0, and so no line.
        SelectNewPen(dc, BaseMidGrey);
        dc.MoveTo(rectangle.left, rectangle.top);
        dc.LineTo(rectangle.right, rectangle.top);
        RestoreBlackPen(dc);
    }
}

void TDlgFont::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(3);
    // The colour field follows the frame's width and keeps its own height; a frame narrower than
    // both margins gives width 0 instead of a negative one.
    ColourFrame->setGeometry(side, ScaledPixels(Compact ? kCompactColourRow : kColourRow),
                             std::max(0, width() - 2 * side), ColourFrame->height());
    // The check boxes hang from the bottom edge, so they move up by themselves when HideHeight
    // shortens the frame.
    const int boxTop = height() - ScaledPixels(22);
    BoldBox->move(BoldBox->x(), boxTop);
    ItalicBox->move(ItalicBox->x(), boxTop);
}
