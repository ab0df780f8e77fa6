// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlFill.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "styles/nDlgColour.h"
#include "styles/nStyleSample.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Two editor pages, for the fill and for custom hatching, that change a caller's style record in
// place. Bind keeps a pointer to the record, so the record must outlive its use by the page, and
// loads the controls from it. After that a handler writes its field into the record and calls
// Changed, which repaints the list and reports through OnChange. While m_binding is set, handlers
// return early, so loading the controls is not taken for an edit. List rows carry their code as a
// tag and are drawn from a changed copy of the bound record.
constexpr int kRowHeight = 32;
constexpr int kRepaintDelayMs = 50;
constexpr int kLinePatternTextId = 8700;
constexpr int kLinePatterns = 10;
constexpr int kBaseHatches = 6;
constexpr int kHatchSampleWidth = 60;
constexpr uint16_t kDefaultSpacing = 100; // 1 mm
constexpr int kTints[] = {0, 3, 5, 8, 10, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100};

// The values are the row numbers of BackFillList, so the constructor must add its texts in this
// order.
enum BackgroundFill { BackgroundOpaque = 0, BackgroundSemiTranslucent = 1, BackgroundTranslucent = 2 };

std::string FillName(int code) {
    std::string name;
    FillTypeName(code, name);
    return name;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The order here is the order of the rows. Rows are matched to fill types by tag, so moving a code
// changes the display and not what is stored in a style.
const std::vector<int>& FillListCodes() {
    static const std::vector<int> codes{FillEmpty,        FillTranslucent,   FillSemiTranslucent,
                                        FillOpaque,       FillVertical,      FillHorizontal,
                                        FillLeftDiagonal, FillRightDiagonal, FillSquareHatch,
                                        FillDiamondHatch, FillCustomHatch,   FillPattern};
    return codes;
}

// The range test needs the codes from FillVertical to FillDiamondHatch to be consecutive. The
// opaque, translucent and semi-translucent fills are not among the accepted types, and Enable then
// switches the background controls off.
bool FillTakesBackground(int fillType) {
    return (fillType >= FillVertical && fillType <= FillDiamondHatch) || fillType == FillEmpty ||
           fillType == FillPattern || fillType == FillCustomHatch;
}

std::vector<ThatchEntry> CustomHatchEntries() {
    std::vector<ThatchEntry> entries;
    for (int base = 0; base < kBaseHatches; ++base)
        for (int pattern = 0; pattern < kLinePatterns; ++pattern) {
            // The first pattern without a text ends the patterns of this base hatch, so the list
            // has at most 6 * 10 = 60 entries.
            const std::string patternName = TextOfId(kLinePatternTextId + pattern);
            if (patternName.empty())
                break;
            // Base 2 with pattern 7 gets code 207. HatchListDrawItem splits the name at the colon
            // and skips the blank after it, so the \": \" must stay.
            entries.push_back({FillName(base) + ": " + patternName, base * 100 + pattern});
        }
    return entries;
}

// ---- the fill page

TStlFill::TStlFill(QWidget* owner) : QWidget(owner), Beep(ErrorBeep) {
    setObjectName(QStringLiteral("StlFill"));
    resize(260, 330);
    FillList = new QListWidget(this);
    FillList->setObjectName(QStringLiteral("FillList"));
    // The painter reads the bound style, so rows stay undrawn until Bind has been called.
    SetOwnerDrawnRows(FillList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        FillListDrawItem(dc, index, rectangle, state);
    });
    LabelBox = new QCheckBox(Q(TextOfId(9333, "Label polygons")), this);
    FillColour = new TDlgColour(this);
    BackColour = new TDlgColour(this);
    TintLabel = new QLabel(Q("% " + TextOfId(9881, "Background tint")), this);
    TintBox = new QComboBox(this);
    // The list offers common percentages; others can be typed, and TintChange checks them.
    TintBox->setEditable(true);
    for (int tint : kTints)
        TintBox->addItem(QString::number(tint));
    BackFillLabel = new QLabel(QStringLiteral("Background fill"), this);
    BackFillList = new QComboBox(this);
    BackFillList->addItem(Q(TextOfId(9320, "Opaque")));
    BackFillList->addItem(Q(TextOfId(9392, "Semi-translucent")));
    BackFillList->addItem(Q(TextOfId(9321, "Translucent")));
    RepaintTimer.setSingleShot(true);
    RepaintTimer.setInterval(kRepaintDelayMs);

    // currentRowChanged also fires when code changes the row, which is why Bind needs m_binding.
    // The clicked, textEdited and activated signals below come from the user's actions alone.
    QObject::connect(FillList, &QListWidget::currentRowChanged, this, [this] { FillListChange(); });
    QObject::connect(LabelBox, &QCheckBox::clicked, this, [this] { LabelClick(); });
    QObject::connect(TintBox->lineEdit(), &QLineEdit::textEdited, this, [this] { TintChange(); });
    QObject::connect(TintBox, &QComboBox::activated, this, [this] { TintChange(); });
    QObject::connect(BackFillList, &QComboBox::activated, this, [this] { BackgroundFillChange(); });
    QObject::connect(&RepaintTimer, &QTimer::timeout, this, [this] { FillList->viewport()->update(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TStlFill::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width() - ScaledPixels(8);
    const int row = ScaledPixels(24);
    // The controls below the list take a block of fixed height at the bottom, and the list gets
    // what is left. Unscaled, a height of 330 gives y = 330 - 120 - 60 = 150 and a list 142 high.
    int y = height() - 5 * row - ScaledPixels(60);
    // The lower bound keeps the list one row high when the page is too low for the block, where
    // the difference would turn negative.
    FillList->setGeometry(ScaledPixels(4), ScaledPixels(4), w, std::max(row, y - ScaledPixels(8)));
    LabelBox->setGeometry(ScaledPixels(4), y, w, row);
    y += row + ScaledPixels(4);
    FillColour->setGeometry(ScaledPixels(4), y, w, FillColour->height());
    y += FillColour->height() + ScaledPixels(4);
    BackColour->setGeometry(ScaledPixels(4), y, w, BackColour->height());
    y += BackColour->height() + ScaledPixels(4);
    TintLabel->setGeometry(ScaledPixels(4), y + ScaledPixels(3), w / 2, row - 4);
    TintBox->setGeometry(ScaledPixels(4) + w / 2, y, w / 2, row - 2);
    y += row + ScaledPixels(4);
    BackFillLabel->setGeometry(ScaledPixels(4), y + ScaledPixels(3), w / 2, row - 4);
    BackFillList->setGeometry(ScaledPixels(4) + w / 2, y, w / 2, row - 2);
}

void TStlFill::Bind(TStyleRec& style) {
    m_binding = true;
    m_style = &style;
    // The colour controls work on these member copies through pointers; the callbacks below write
    // the changed copy back into the record.
    m_fillColour = style.FillColour();
    m_backColour = style.BackgroundColour();
    FillColour->Bind(TextOfId(9472, "Fill colour"), &m_fillColour, [this](TDlgColour&) {
        m_style->SetFillColour(m_fillColour);
        Changed();
    });
    BackColour->Bind("Background colour", &m_backColour, [this](TDlgColour&) {
        m_style->SetBackgroundColour(m_backColour);
        Changed();
    });
    // Clearing and refilling moves the current row and so fires FillListChange, which m_binding
    // holds back; without it the bound style could get the fill type of a passing row.
    FillList->clear();
    for (int code : FillListCodes())
        AddTagged(FillList, FillName(code), code);
    FillList->setCurrentRow(IndexOfTag(FillList, style.FillType()));
    TintBox->setEditText(QString::number(style.Byte(StyleOffset::BackgroundTint)));
    const uint8_t flags = style.FillFlags();
    // The semi-translucent bit wins if both bits are set, and neither bit means translucent.
    BackFillList->setCurrentIndex((flags & FillSemiTranslucentBackground) != 0 ? BackgroundSemiTranslucent
                                  : (flags & FillOpaqueBackground) != 0        ? BackgroundOpaque
                                                                               : BackgroundTranslucent);
    LabelBox->setChecked(style.Byte(StyleOffset::LabelPolygons) != 0);
    Enable();
    // The samples are painted once more after 50 ms. Another Bind within that time restarts the
    // timer, so quick changes of style end in one delayed repaint.
    RepaintTimer.start();
    m_binding = false;
}

// Depends on the record's present fill type, so it has to run after a style is bound or its type
// changes. Without a style the background controls are off.
void TStlFill::Enable() {
    const bool background = m_style != nullptr && FillTakesBackground(m_style->FillType());
    for (QWidget* control : std::initializer_list<QWidget*>{TintBox, TintLabel, BackFillLabel, BackFillList})
        control->setEnabled(background);
    BackColour->SetActive(background);
}

void TStlFill::Changed() {
    // The samples in all rows take their colours and flags from the record, so a change of one
    // field can alter the whole list.
    FillList->viewport()->update();
    ReportStyleChange(OnChange, *this);
}

void TStlFill::FillListChange() {
    // The current row is -1 while the list is empty, and there is no tag to read then.
    if (m_binding || m_style == nullptr || FillList->currentRow() < 0)
        return;
    // The type is stored before Enable, which reads it back from the record.
    m_style->SetFillType(static_cast<uint8_t>(TagAt(FillList, FillList->currentRow())));
    Enable();
    Changed();
}

void TStlFill::LabelClick() {
    if (m_binding || m_style == nullptr)
        return;
    m_style->SetByte(StyleOffset::LabelPolygons, LabelBox->isChecked() ? 1 : 0);
    Changed();
}

void TStlFill::TintChange() {
    if (m_binding || m_style == nullptr)
        return;
    uint8_t tint = 0;
    // Text that is not accepted leaves the record and the edit box as they are, so the user can go
    // on typing from it.
    if (!PercentOfText(TintBox->currentText().toStdString(), tint)) {
        if (Beep)
            Beep();
        return;
    }
    m_style->SetByte(StyleOffset::BackgroundTint, tint);
    Changed();
}

void TStlFill::BackgroundFillChange() {
    if (m_binding || m_style == nullptr)
        return;
    // Both bits are cleared first so that at most one is set afterwards; translucent is stored as
    // neither. The other flags stay, among them the secondary colour bit that the hatch page sets.
    uint8_t flags = m_style->FillFlags() & ~(FillSemiTranslucentBackground | FillOpaqueBackground);
    if (BackFillList->currentIndex() == BackgroundSemiTranslucent)
        flags |= FillSemiTranslucentBackground;
    else if (BackFillList->currentIndex() == BackgroundOpaque)
        flags |= FillOpaqueBackground;
    m_style->SetByte(StyleOffset::FillFlags, flags);
    Changed();
}

void TStlFill::FillListDrawItem(TDC& dc, int index, const TRect& r, int state) const {
    if (m_style == nullptr || index < 0 || index >= FillList->count())
        return;
    const int width = r.right - r.left;
    // For a row 200 wide from 0, the sample ends at 60, the highlight starts at 70 and the text at
    // 73. The part left of the split is filled as unselected, so the highlight does not show
    // behind the sample.
    const int split = r.left + width * 35 / 100;
    FillRow(dc, TRect{r.left, r.top, split, r.bottom}, false);
    FillRow(dc, TRect{split, r.top, r.right, r.bottom}, (state & kItemSelected) != 0);
    // The copy lets a row show the style with another fill type, keeping its colours and tint,
    // without touching the record.
    TStyleRec sample = *m_style;
    sample.SetFillType(static_cast<uint8_t>(TagAt(FillList, index)));
    DrawStyleSample(&dc, dc, SamplePolygon, 0, "Abc", sample,
                    TRect{r.left, r.top, r.left + width * 30 / 100, r.bottom});
    WriteRowText(dc, split + 3, r.top + 10, FillList->item(index)->text().toStdString(),
                 FillList->isEnabled());
}

// ---- the custom hatch page

TStlHatch::TStlHatch(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("StlHatch"));
    resize(260, 330);
    HatchList = new QListWidget(this);
    HatchList->setObjectName(QStringLiteral("HatchList"));
    SetOwnerDrawnRows(HatchList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        HatchListDrawItem(dc, index, rectangle, state);
    });
    // These rows are made once, before the signals are connected, so filling the list runs no
    // handler. Bind just moves the current row.
    for (const ThatchEntry& entry : CustomHatchEntries())
        AddTagged(HatchList, entry.name, entry.code);
    SecondaryBox = new QCheckBox(QStringLiteral("Use secondary colour"), this);
    SecondaryColour = new TDlgColour(this);
    WidthLabel = new QLabel(QStringLiteral("Hatch line width"), this);
    WidthEdit = new QLineEdit(this);
    WidthUnit = new QLabel(this);
    SpacingLabel = new QLabel(QStringLiteral("Hatch spacing"), this);
    SpacingEdit = new QLineEdit(this);
    SpacingUnit = new QLabel(this);

    QObject::connect(HatchList, &QListWidget::currentRowChanged, this, [this] { HatchListChange(); });
    QObject::connect(SecondaryBox, &QCheckBox::clicked, this, [this] { SecondaryClick(); });
    QObject::connect(WidthEdit, &QLineEdit::textEdited, this, [this] { WidthEdited(); });
    QObject::connect(SpacingEdit, &QLineEdit::textEdited, this, [this] { SpacingEdited(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TStlHatch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(4);
    const int w = width() - 2 * side;
    const int row = ScaledPixels(24);
    // Room is kept for three rows (the check box, the width and the spacing) and the colour
    // control; the list takes the rest, but at least one row.
    int y = height() - 3 * row - SecondaryColour->height() - ScaledPixels(16);
    HatchList->setGeometry(side, side, w, std::max(row, y - 2 * side));
    SecondaryBox->setGeometry(side, y, w, row);
    y += row;
    SecondaryColour->setGeometry(side, y, w, SecondaryColour->height());
    y += SecondaryColour->height() + side;
    // Both lines share one layout: half the width for the label, a quarter for the edit box and a
    // quarter for the unit.
    for (auto [label, edit, unit] :
         {std::tuple{WidthLabel, WidthEdit, WidthUnit}, std::tuple{SpacingLabel, SpacingEdit, SpacingUnit}}) {
        label->setGeometry(side, y + 3, w / 2, row - 4);
        edit->setGeometry(side + w / 2, y, w / 4, row - 2);
        unit->setGeometry(side + w / 2 + w / 4 + 4, y + 3, w / 4 - 4, row - 4);
        y += row;
    }
}

void TStlHatch::Bind(TStyleRec& style) {
    m_binding = true;
    m_style = &style;
    // The secondary hatch colour is stored in the record's symbol colour, so changing it here
    // changes that field.
    m_secondary = style.SymbolColour();
    SecondaryColour->Bind("secondary colour", &m_secondary, [this](TDlgColour&) {
        m_style->SetSymbolColour(m_secondary);
        Changed();
    });
    HatchList->setCurrentRow(IndexOfTag(HatchList, style.CustomHatchCode()));
    // A spacing of zero is shown as the default without writing it, so looking at a style does not
    // alter it. Changed stores the default with the first edit.
    const uint16_t spacing = style.HatchSpacing() == 0 ? kDefaultSpacing : style.HatchSpacing();
    // The record counts in hundredths of a millimetre: 250 is passed on as 2.5.
    SpacingEdit->setText(Q(LineWidthText(spacing / 100.0)));
    WidthEdit->setText(Q(LineWidthText(style.HatchLineWidth() / 100.0)));
    WidthUnit->setText(Q(LineWidthUnitName()));
    SpacingUnit->setText(Q(LineWidthUnitName()));
    const bool secondary = (style.FillFlags() & FillSecondaryOrSymbol) != 0;
    SecondaryBox->setChecked(secondary);
    SecondaryColour->SetActive(secondary);
    m_binding = false;
}

// An edit on this page, even of the colour alone, makes the style a custom hatch. The type and a
// spacing other than zero are stored before the report, so the listener finds a complete record.
void TStlHatch::Changed() {
    m_style->SetFillType(FillCustomHatch);
    if (m_style->HatchSpacing() == 0)
        m_style->SetWord(StyleOffset::HatchSpacing, kDefaultSpacing);
    ReportStyleChange(OnChange, *this);
    HatchList->viewport()->update();
}

void TStlHatch::HatchListChange() {
    if (m_binding || m_style == nullptr || HatchList->currentRow() < 0)
        return;
    // The tag is the combined code of base hatch and pattern, for example 305 for base 3 and
    // pattern 5.
    m_style->SetWord(StyleOffset::CustomHatchCode,
                     static_cast<uint16_t>(TagAt(HatchList, HatchList->currentRow())));
    Changed();
}

// Text that does not parse is passed over without a beep, and the last good value stays in the
// record while the user types. A result of zero is replaced by the default in Changed.
void TStlHatch::SpacingEdited() {
    uint16_t hundredths = 0;
    if (m_binding || m_style == nullptr ||
        !HundredthsOfThickness(SpacingEdit->text().toStdString(), hundredths))
        return;
    m_style->SetWord(StyleOffset::HatchSpacing, hundredths);
    Changed();
}

void TStlHatch::WidthEdited() {
    uint16_t hundredths = 0;
    if (m_binding || m_style == nullptr ||
        !HundredthsOfThickness(WidthEdit->text().toStdString(), hundredths))
        return;
    // Unlike the spacing, a width of zero is stored as it is.
    m_style->SetWord(StyleOffset::HatchLineWidth, hundredths);
    Changed();
}

void TStlHatch::SecondaryClick() {
    if (m_binding || m_style == nullptr)
        return;
    const bool on = SecondaryBox->isChecked();
    // Just this one bit changes, because the same byte holds the background bits set on the fill
    // page.
    m_style->SetByte(StyleOffset::FillFlags, on ? (m_style->FillFlags() | FillSecondaryOrSymbol)
                                                : (m_style->FillFlags() & ~FillSecondaryOrSymbol));
    SecondaryColour->SetActive(on);
    Changed();
}

void TStlHatch::HatchListDrawItem(TDC& dc, int index, const TRect& r, int state) const {
    if (m_style == nullptr || index < 0 || index >= HatchList->count())
        return;
    FillRow(dc, r, (state & kItemSelected) != 0);
    // The sample area is filled again as unselected over the row's own fill, so the highlight
    // starts right of it, at 60 pixels.
    FillRow(dc, TRect{r.left, r.top, r.left + kHatchSampleWidth, r.bottom}, false);
    // The copy is forced to a custom hatch with this row's code and a usable spacing, so the row
    // shows its hatch even if the style now has another fill type or no spacing.
    TStyleRec sample = *m_style;
    sample.SetFillType(FillCustomHatch);
    sample.SetWord(StyleOffset::CustomHatchCode, static_cast<uint16_t>(TagAt(HatchList, index)));
    if (sample.HatchSpacing() == 0)
        sample.SetWord(StyleOffset::HatchSpacing, kDefaultSpacing);
    DrawStyleSample(&dc, dc, SamplePolygon, 0, "Abc", sample,
                    TRect{r.left, r.top, r.left + kHatchSampleWidth, r.bottom});
    const std::string name = HatchList->item(index)->text().toStdString();
    // A name of the form \"base: pattern\" goes on two lines. Without a colon the whole name goes
    // on the first line, since substr takes npos as up to the end, and the second is left out.
    const size_t colon = name.find(':');
    WriteRowText(dc, r.left + 65, r.top, name.substr(0, colon), HatchList->isEnabled());
    if (colon != std::string::npos)
        WriteRowText(dc, r.left + 70, r.top + 15, name.substr(colon + 2), HatchList->isEnabled());
}
