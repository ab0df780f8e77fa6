// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlSymbols.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFileUtils.h"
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

#include <cmath>

namespace {

// Two pages of the style editor change one TStyleRec in place. Bind stores a pointer to the
// caller's record and loads the controls from it, and until then the handlers and row painters do
// nothing. List rows carry the symbol code or arrow type as a tag. A user's choice is written into
// the record's bytes, the list is repainted and OnChange is told. The rows are drawn from a copy
// of the record with just the row's symbol or arrow swapped in, so they follow the style's other
// settings. While Bind runs, m_binding keeps the control handlers from writing back.
constexpr int kSymbolRowHeight = 40;
constexpr int kArrowRowHeight = 48;
constexpr int kArrowTypes = 12;
constexpr int kFirstPanelArrow = 5;
// Compared with the page's object kind, not with an arrow type; it is independent of
// kFirstPanelArrow although both are 5.
constexpr int kArrowObjectKind = 5;
// These two are positions in m_sets and rows of SetList, so KnownSymbolSets has to put the
// built-in sets first; symbol set files start at index 2.
constexpr int kBasicSet = 0;
constexpr int kCartographicSet = 1;
constexpr uint8_t kSampleSymbolFlag = 0x08; // cleared in the rows' samples

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Codes that are not basic count as cartographic when Bind picks a set, even those above 35 that
// CartographicSymbolCodes does not list.
bool IsBasicSymbol(int code) {
    return code < 8 || code == 100 || code == kSymbolNone;
}

} // namespace

const std::vector<int>& BasicSymbolCodes() {
    static const std::vector<int> codes{0, 1, 2, 3, 4, 5, 6, 7, 100, kSymbolNone};
    return codes;
}

const std::vector<int>& CartographicSymbolCodes() {
    static const std::vector<int> codes = [] {
        std::vector<int> list;
        for (int code = 8; code <= 35; ++code)
            list.push_back(code);
        return list;
    }();
    return codes;
}

// The order matters: the page uses a SetList row directly as an index into this vector. When both
// folders are the same, it is searched once, so its files are not listed twice.
std::vector<TsymbolSetEntry> KnownSymbolSets() {
    std::vector<TsymbolSetEntry> sets{{"Basic symbols", "", 0}, {"Cartographic symbols", "", 0}};
    std::vector<std::string> folders{BaseFolder};
    if (ConfigFolder != BaseFolder)
        folders.push_back(ConfigFolder);
    for (const std::string& folder : folders) {
        std::vector<std::string> paths; // the listing starts a fresh list
        ListFilePaths(folder, "syb", paths);
        for (const std::string& path : paths)
            sets.push_back({SymbolSetName(path), path, SymbolSetCode(path)});
    }
    return sets;
}

// ---- the symbol page

TstlSymbols::TstlSymbols(QWidget* owner, int objectKind) : QWidget(owner), m_objectKind(objectKind) {
    setObjectName(QStringLiteral("StlSymbols"));
    resize(260, 360);
    SetsLabel = new QLabel(QStringLiteral("Symbol sets"), this);
    SetList = new QComboBox(this);
    // The sets are read once, when the page is built, and SetList gets its items in the same
    // order. Adding to one without the other would make rows point at the wrong set.
    m_sets = KnownSymbolSets();
    for (const TsymbolSetEntry& set : m_sets)
        SetList->addItem(Q(set.name));
    SetList->setCurrentIndex(0);
    SymbolsLabel = new QLabel(QStringLiteral("Symbols in set"), this);
    SymbolList = new QListWidget(this);
    SymbolList->setObjectName(QStringLiteral("SymbolList"));
    SetOwnerDrawnRows(SymbolList, kSymbolRowHeight,
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          SymbolListDrawItem(dc, index, rectangle, state);
                      });
    SymbolColour = new TDlgColour(this);
    SizeLabel = new QLabel(QStringLiteral("Size"), this);
    SizeEdit = new QLineEdit(this);
    UnitList = new QComboBox(this);
    // The item index is the unit mode: 0 for paper, 1 for ground. Bind and UnitChoiceChange rely
    // on this order.
    UnitList->addItem(Q(LineWidthUnitName() + " on paper"));
    UnitList->addItem(Q(LengthUnitName() + " on the ground"));
    LabelBox = new QCheckBox(QStringLiteral("Has label"), this);
    TranslucentBox = new QCheckBox(QStringLiteral("Use translucent fills"), this);

    // The combo boxes, check boxes and line edit use signals that Qt emits for user actions only.
    // currentRowChanged also fires when code changes the row, which is why SymbolListChange
    // depends on m_binding and on the signal blocker in FillSymbolList.
    QObject::connect(SetList, &QComboBox::activated, this, [this] { SetListChange(); });
    QObject::connect(SymbolList, &QListWidget::currentRowChanged, this, [this] { SymbolListChange(); });
    QObject::connect(SizeEdit, &QLineEdit::textEdited, this, [this] { SizeEdited(); });
    QObject::connect(UnitList, &QComboBox::activated, this, [this] { UnitChoiceChange(); });
    QObject::connect(LabelBox, &QCheckBox::clicked, this, [this] { LabelClick(); });
    QObject::connect(TranslucentBox, &QCheckBox::clicked, this, [this] { TranslucentClick(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TstlSymbols::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(4);
    const int w = width() - 2 * side;
    const int row = ScaledPixels(22);
    int y = side;
    SetsLabel->setGeometry(side, y, w, row - 6);
    y += row - 6;
    SetList->setGeometry(side, y, w, row);
    y += row + side;
    SymbolsLabel->setGeometry(side, y, w, row - 6);
    y += row - 6;
    // Height kept for the colour field, the size row and the two check boxes, which are placed up
    // from the bottom edge; the list gets the rest. With side 4, row 22, a page 360 high and a
    // colour field 40 high, this is 118: the list starts at 62 and is 180 high, and the colour
    // field starts at 246. On a very low page the list still keeps one row's height.
    const int below = SymbolColour->height() + 3 * row + 3 * side;
    SymbolList->setGeometry(side, y, w, std::max(row, height() - y - below));
    y = height() - below + side;
    SymbolColour->setGeometry(side, y, w, SymbolColour->height());
    y += SymbolColour->height() + side;
    SizeLabel->setGeometry(side, y + 3, w / 6, row - 4);
    SizeEdit->setGeometry(side + w / 6, y, w / 4, row - 2);
    UnitList->setGeometry(side + w / 6 + w / 4 + 4, y, w - w / 6 - w / 4 - 4, row - 2);
    y += row;
    LabelBox->setGeometry(side, y, w, row);
    y += row;
    TranslucentBox->setGeometry(side, y, w, row);
}

void TstlSymbols::Bind(TStyleRec& style) {
    // Set before any control is touched and cleared last, so that filling the controls cannot
    // alter the style being shown. The page keeps the address of the style, which must therefore
    // stay valid until another one is bound.
    m_binding = true;
    m_style = &style;
    // The fallback when the style has no set symbol or its set is not known. A symbol from an
    // unknown set with 255 as its code byte is shown under the basic set, while the record keeps
    // its own set code.
    int set = IsBasicSymbol(style.SymbolCode()) ? kBasicSet : kCartographicSet;
    if (style.UsesSetSymbol())
        for (size_t i = 2; i < m_sets.size(); ++i)
            if (m_sets[i].code == style.SymbolSetCodeOf()) {
                set = static_cast<int>(i);
                break;
            }
    SetList->setCurrentIndex(set);
    // The colour field edits this member, not the record; the callback below copies the result
    // into the style.
    m_colour = style.SymbolColour();
    SymbolColour->Bind("Symbol colour", &m_colour, [this](TDlgColour&) {
        m_style->SetSymbolColour(m_colour);
        Changed();
    });
    const double size = static_cast<double>(style.SymbolSize());
    // The sign of the stored size carries the unit. A size of -12 is shown as 12 with the ground
    // unit chosen, and zero counts as a size on paper.
    m_unitMode = size < 0 ? 1 : 0;
    SizeEdit->setText(Q(size < 0 ? FormatFixed(-size, 0) : LineWidthText(size)));
    // The ground unit's name is asked for again at each binding, so the item follows a change made
    // since the page was built.
    UnitList->setItemText(1, Q(LengthUnitName() + " on the ground"));
    UnitList->setCurrentIndex(m_unitMode);
    LabelBox->setChecked((style.Byte(StyleOffset::SymbolLabelFlags) & 1) == 0);
    TranslucentBox->setChecked((style.SymbolFlags() & SymbolTranslucentFills) != 0);
    FillSymbolList(false);
    m_binding = false;
}

void TstlSymbols::FillSymbolList(bool chosen) {
    // With chosen false, as from Bind, the list is only shown and the record stays untouched. With
    // chosen true, the style also takes over the set, but its symbol code stays as it was until
    // the user picks a row.
    const int set = std::max(0, SetList->currentIndex());
    SymbolsLabel->setText(Q("Symbols in \"" + m_sets[static_cast<size_t>(set)].name + "\""));
    // Clearing the list and selecting a row would otherwise run SymbolListChange, and after a
    // user's choice of set m_binding is false and would not stop it from storing a symbol nobody
    // picked.
    const QSignalBlocker quiet(SymbolList);
    SymbolList->clear();
    int selected = m_style->SymbolCode();
    if (set == kBasicSet || set == kCartographicSet) {
        // Only the flag is cleared; the old set code stays in the record.
        if (chosen)
            m_style->SetByte(StyleOffset::SymbolFlags, m_style->SymbolFlags() & ~SymbolFromSet);
        for (int code : set == kBasicSet ? BasicSymbolCodes() : CartographicSymbolCodes()) {
            std::string name;
            PointSymbolName(code, name);
            AddTagged(SymbolList, name, code);
        }
        SymbolColour->SetActive(true);
    } else {
        const TsymbolSetEntry& entry = m_sets[static_cast<size_t>(set)];
        if (chosen) {
            m_style->SetByte(StyleOffset::SymbolFlags, m_style->SymbolFlags() | SymbolFromSet);
            m_style->SetInt32(StyleOffset::SymbolSetCode, entry.code);
        }
        m_loaded.Load(entry.path);
        for (const TsymbEntry& symbol : m_loaded.Entries)
            AddTagged(SymbolList, symbol.name, symbol.code);
        SymbolColour->SetActive(false);
        // In a set symbol, 255 in the code byte means that the real code is in the separate word.
        // For symbol 300 the byte holds 255 and the word 300, so the row tagged 300 is looked for.
        if (selected == kSymbolNone)
            selected = m_style->Word(StyleOffset::SetSymbolCodeHigh);
    }
    SymbolList->setCurrentRow(IndexOfTag(SymbolList, selected));
    SymbolList->viewport()->update();
    if (chosen)
        ReportStyleChange(OnChange, *this);
}

void TstlSymbols::Changed() {
    SymbolList->viewport()->update();
    ReportStyleChange(OnChange, *this);
}

void TstlSymbols::SetListChange() {
    if (m_binding || m_style == nullptr)
        return;
    FillSymbolList(true);
}

void TstlSymbols::SymbolListChange() {
    // A row of -1 means that nothing is selected, so there is no tag to read.
    if (m_binding || m_style == nullptr || SymbolList->currentRow() < 0)
        return;
    const int code = TagAt(SymbolList, SymbolList->currentRow());
    // The code byte holds up to 255. Code 40 goes straight into it; code 300 goes into the word,
    // and the byte gets 255 to point there, the form that FillSymbolList reads back.
    if (code < 256) {
        m_style->SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(code));
    } else {
        m_style->SetWord(StyleOffset::SetSymbolCodeHigh, static_cast<uint16_t>(code));
        m_style->SetByte(StyleOffset::SymbolCode, kSymbolNone);
    }
    Changed();
}

void TstlSymbols::SizeEdited() {
    double typed = 0;
    const std::string text = SizeEdit->text().toStdString();
    // Text that is not a number, such as an emptied field, leaves the last size in the style, so
    // the sample does not jump while the user is typing.
    if (m_binding || m_style == nullptr || !TextIsNumber(text, typed))
        return;
    if (m_unitMode == 0 && typed >= 0)
        m_style->SetSymbolSize(ParseLineWidth(text));
    else
        m_style->SetSymbolSize(-typed);
    Changed();
}

void TstlSymbols::UnitChoiceChange() {
    if (m_binding || m_style == nullptr)
        return;
    // The typed number is kept and read anew in the chosen unit, not converted: 5 on paper becomes
    // 5 on the ground. If the text is no number, the mode changes but the stored size does not.
    m_unitMode = UnitList->currentIndex() == 1 ? 1 : 0;
    double typed = 0;
    const std::string text = SizeEdit->text().toStdString();
    // Taking the absolute value before negating gives a ground size its negative sign even if the
    // user typed a minus.
    if (TextIsNumber(text, typed))
        m_style->SetSymbolSize(m_unitMode == 1 ? -std::fabs(ParseGroundLength(text)) : ParseLineWidth(text));
    Changed();
}

void TstlSymbols::LabelClick() {
    if (m_binding || m_style == nullptr)
        return;
    const uint8_t flags = m_style->Byte(StyleOffset::SymbolLabelFlags);
    // The bit means "no label", so ticking the box clears it. The other bits are kept: 5 becomes 4
    // when ticked and 5 again when unticked.
    m_style->SetByte(StyleOffset::SymbolLabelFlags, LabelBox->isChecked() ? (flags & ~1) : (flags | 1));
    Changed();
}

void TstlSymbols::TranslucentClick() {
    if (m_binding || m_style == nullptr)
        return;
    const uint8_t flags = m_style->SymbolFlags();
    // Only the translucency bit changes; the same byte also says whether the symbol comes from a
    // set.
    m_style->SetByte(StyleOffset::SymbolFlags, TranslucentBox->isChecked()
                                                   ? (flags | SymbolTranslucentFills)
                                                   : (flags & ~SymbolTranslucentFills));
    Changed();
}

void TstlSymbols::SymbolListDrawItem(TDC& dc, int index, const TRect& r, int state) const {
    if (m_style == nullptr || index < 0 || index >= SymbolList->count())
        return;
    const int side = r.bottom - r.top;
    FillRow(dc, r, (state & kItemSelected) != 0);
    // The square for the sample is painted as unselected even in the selected row, so the symbol
    // does not stand on the selection colour.
    FillRow(dc, TRect{r.left, r.top, r.left + side, r.bottom}, false);
    // Works on a copy, because painting must not change the style being edited.
    TStyleRec sample = *m_style;
    uint8_t flags = sample.SymbolFlags() & ~kSampleSymbolFlag;
    const int code = TagAt(SymbolList, index);
    const int set = SetList->currentIndex();
    if (set == kBasicSet || set == kCartographicSet) {
        sample.SetByte(StyleOffset::SymbolFlags, flags & ~SymbolFromSet);
        sample.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(code));
    } else {
        sample.SetByte(StyleOffset::SymbolFlags, flags | SymbolFromSet);
        sample.SetInt32(StyleOffset::SymbolSetCode, m_sets[static_cast<size_t>(set)].code);
        // Here a set symbol goes through the word whatever its code, unlike in SymbolListChange:
        // code 40 gives 255 in the byte and 40 in the word. The copy is only drawn, so the stored
        // form of the style is not affected.
        sample.SetByte(StyleOffset::SymbolCode, kSymbolNone);
        sample.SetWord(StyleOffset::SetSymbolCodeHigh, static_cast<uint16_t>(code));
    }
    DrawStyleSample(&dc, dc, SamplePoint, 0, "Abc", sample, TRect{r.left, r.top, r.left + side, r.bottom});
    WriteRowText(dc, r.left + side + 4, r.top + 4, SymbolList->item(index)->text().toStdString(),
                 SymbolList->isEnabled());
}

// ---- the arrow page

TStlArrow::TStlArrow(QWidget* owner, int objectKind) : QWidget(owner) {
    setObjectName(QStringLiteral("StlArrow"));
    resize(260, 360);
    ArrowList = new QListWidget(this);
    ArrowList->setObjectName(QStringLiteral("ArrowList"));
    SetOwnerDrawnRows(ArrowList, kArrowRowHeight,
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          ArrowListDrawItem(dc, index, rectangle, state);
                      });
    for (int type = 0; type < kArrowTypes; ++type) {
        std::string name;
        ArrowTypeName(type, name);
        AddTagged(ArrowList, name, type);
    }
    HeadFillList = new QComboBox(this);
    // The item index is the value stored in the top two bits of the arrow byte, so the order of
    // these items is part of the record's format.
    HeadFillList->addItem(Q(TextOfId(9320, "Opaque")));
    HeadFillList->addItem(Q(TextOfId(9392, "Semi-translucent")));
    HeadFillList->addItem(Q(TextOfId(9321, "Translucent")));
    // On pages for other object kinds FillColour stays null, and the code that uses it has to test
    // for that.
    if (objectKind == kArrowObjectKind)
        FillColour = new TDlgColour(this);
    QObject::connect(ArrowList, &QListWidget::currentRowChanged, this, [this] { ArrowChange(); });
    // Both controls share one handler because type and head fill are packed into the same byte and
    // are written together.
    QObject::connect(HeadFillList, &QComboBox::activated, this, [this] { ArrowChange(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TStlArrow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(4);
    const int w = width() - 2 * side;
    const int row = ScaledPixels(22);
    // Laid out from the bottom up: the colour field if there is one, then the head fill, then the
    // list in what is left. At height 360 with side 4, row 22 and no colour field, the head fill
    // starts at 334 and the list runs from 4 to 330.
    int bottom = height() - side;
    if (FillColour != nullptr) {
        FillColour->setGeometry(side, bottom - FillColour->height(), w, FillColour->height());
        bottom -= FillColour->height() + side;
    }
    HeadFillList->setGeometry(side, bottom - row, w, row);
    ArrowList->setGeometry(side, side, w, std::max(row, bottom - row - 2 * side));
}

void TStlArrow::Bind(TStyleRec& style) {
    m_binding = true;
    m_style = &style;
    const uint8_t arrow = style.Byte(StyleOffset::Arrow);
    ArrowList->setCurrentRow(IndexOfTag(ArrowList, arrow & kArrowTypeMask));
    const int fill = (arrow >> 6) & 3;
    // Two bits can hold 3, for which there is no item. The box then shows no choice, and
    // ArrowChange keeps the stored value.
    HeadFillList->setCurrentIndex(fill < HeadFillList->count() ? fill : -1);
    if (FillColour != nullptr) {
        m_fillColour = style.FillColour();
        FillColour->Bind(TextOfId(9472, "Fill colour"), &m_fillColour, [this](TDlgColour&) {
            m_style->SetFillColour(m_fillColour);
            ArrowList->viewport()->update();
            ReportStyleChange(OnChange, *this);
        });
    }
    Enable();
    m_binding = false;
}

void TStlArrow::Enable() {
    // The type is read from the record, not from the list, so ArrowChange has to store the new
    // byte before it calls this.
    const bool panel =
        m_style != nullptr && (m_style->Byte(StyleOffset::Arrow) & kArrowTypeMask) >= kFirstPanelArrow;
    HeadFillList->setEnabled(panel);
    if (FillColour != nullptr)
        FillColour->SetActive(panel);
}

void TStlArrow::ArrowChange() {
    if (m_binding || m_style == nullptr)
        return;
    const uint8_t stored = m_style->Byte(StyleOffset::Arrow);
    // A control without a selection gives no value, so the stored part is used instead. Picking
    // another arrow thus does not lose a head fill that the box cannot show.
    const int type =
        ArrowList->currentRow() >= 0 ? TagAt(ArrowList, ArrowList->currentRow()) : stored & kArrowTypeMask;
    const int fill = HeadFillList->currentIndex() >= 0 ? HeadFillList->currentIndex() : (stored >> 6) & 3;
    // Type 7 with head fill 2 is stored as 2 * 64 + 7 = 135; Bind gets the 2 back by shifting
    // right by six bits.
    m_style->SetByte(StyleOffset::Arrow, static_cast<uint8_t>(fill * 64 + type));
    Enable();
    ArrowList->viewport()->update();
    ReportStyleChange(OnChange, *this);
}

void TStlArrow::ArrowListDrawItem(TDC& dc, int index, const TRect& r, int state) const {
    if (m_style == nullptr || index < 0 || index >= ArrowList->count())
        return;
    const int width = r.right - r.left;
    FillRow(dc, r, (state & kItemSelected) != 0);
    FillRow(dc, TRect{r.left, r.top, r.left + width / 2, r.bottom}, false);
    TStyleRec sample = *m_style;
    // The byte is the bare type, so its head fill bits are 0 and the rows show their samples with
    // the first head fill, whatever the style has chosen.
    sample.SetByte(StyleOffset::Arrow, static_cast<uint8_t>(TagAt(ArrowList, index)));
    DrawStyleSample(&dc, dc, SampleArrow, 0, "Abc", sample,
                    TRect{r.left, r.top, r.left + width / 2, r.bottom});
    WriteRowText(dc, r.left + width * 40 / 100 + 5, r.top + 12, ArrowList->item(index)->text().toStdString(),
                 ArrowList->isEnabled());
}
