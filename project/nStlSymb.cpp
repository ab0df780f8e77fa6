// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nStlSymb.h"

#include "base/OwnerDrawItems.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "styles/StylePage.h"
#include "styles/nDlgColour.h"
#include "styles/nStyleSample.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shows the point symbols as rows painted by the page and writes the chosen code, colour, size and
// label flag straight into the loaded style. Loading a style fills the controls, rebuilds the list
// and lays out its rows, whose height follows the symbol size. User edits then change the record,
// refresh the list where its look depends on them and tell the host. The symbol source block is
// different: a private copy is taken at loading and written back in the destructor, so the style
// record must still exist when the page is destroyed.
constexpr int kHeadingHeight = 16;
constexpr int kSourceKind = 0; // first byte of the symbol source block
// An exclusive limit: a size of exactly 0.2 is refused too.
constexpr double kSmallestSymbolMm = 0.2;

// Rows of their own heights, each painted by the page.
class SymbolRowDelegate : public QStyledItemDelegate {
public:
    explicit SymbolRowDelegate(TStlSymb* page) : QStyledItemDelegate(page), m_page(page) {}
    // The row is drawn into an image through the page's own drawing routine, then placed at the
    // item's position, so the page need not know about `QPainter` or scrolling.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int state = (option.state & QStyle::State_Selected) ? kItemSelected : 0;
        const QImage row = OwnerDrawnRowImage(
            [this](TDC& dc, int row, const TRect& rectangle, int rowState) {
                m_page->SymbolsDrawItem(dc, row, rectangle, rowState);
            },
            index.row(), option.rect.width(), option.rect.height(), state);
        painter->drawImage(option.rect.topLeft(), row);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {option.rect.width(), m_page->SymbolsMeasureItem(index.row())};
    }

private:
    TStlSymb* m_page;
};

} // namespace

// 4.26 mm gives 43 pixels after rounding; 1 mm, or 0 when no style is loaded, gives the minimum of
// 30.
int SymbolRowHeight(double symbolSizeMm) {
    return static_cast<int>(std::lround(std::max(symbolSizeMm, 3.0) * 10));
}

TStlSymb::TStlSymb(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("StlSymb"));
    ColourRow = new TDlgColour(this);
    Label2 = new QLabel(QStringLiteral("Symbol size"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1 = new QLabel(QString::fromStdString(LineWidthUnitName()), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Label symbol"), this);
    Symbols = new QListWidget(this);
    Symbols->setObjectName(QStringLiteral("Symbols"));
    // The list does not take ownership of its delegate; the page does, as the delegate's parent.
    Symbols->setItemDelegate(new SymbolRowDelegate(this));
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    // Single shot, and starting it again while it runs restarts the wait, so several quick loads
    // end in one delayed repaint.
    Timer1->setSingleShot(true);
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    QObject::connect(Symbols, &QListWidget::itemClicked, this, [this] { SymbolsClick(); });
    QObject::connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    resize(297, 343);
}

TStlSymb::~TStlSymb() {
    // The variant block holds a pattern fill's bits instead of a symbol source: those stay.
    if (m_style != nullptr && m_style->FillType() != FillPattern)
        std::memcpy(m_style->bytes.data() + StyleOffset::Variant, m_source.data(), m_source.size());
}

// The host may leave OnChange unset, and calling an empty `std::function` would throw.
void TStlSymb::Changed() {
    if (OnChange)
        OnChange();
}

// The style is kept by pointer and edited in place. m_style has to be set before the rows are laid
// out, because their height is taken from its symbol size.
void TStlSymb::LoadStyle(TStyleRec& style) {
    m_loading = true;
    m_style = &style;
    std::memcpy(m_source.data(), style.bytes.data() + StyleOffset::Variant, m_source.size());
    // Changes the page's copy; the style's own block is not touched until the destructor copies
    // this one back.
    m_source[kSourceKind] = 0;
    m_colour = style.SymbolColour();
    // The colour row edits m_colour, not the record, so the callback has to carry the value over
    // before the rows are repainted with it.
    ColourRow->Bind("Symbol colour", &m_colour, [this](TDlgColour&) {
        if (m_style == nullptr)
            return;
        m_style->SetSymbolColour(static_cast<uint32_t>(m_colour));
        Symbols->viewport()->update();
        Changed();
    });
    Edit1->setText(QString::fromStdString(LineWidthText(static_cast<double>(style.SymbolSize()))));
    // The flag bit means "no label" while the box means "label", so a clear bit shows as ticked.
    CheckBox1->setChecked((style.Byte(StyleOffset::SymbolLabelFlags) & 1) == 0);
    BuildSymbolList();
    for (int row = 0; row < Symbols->count(); ++row)
        if (TagAt(Symbols, row) == style.SymbolCode())
            Symbols->setCurrentRow(row);
    UpdateRowHeights();
    m_loading = false;
    Timer1->start();
}

// Row 0 is a heading, rows 1 to 8 hold codes 0 to 7, row 9 holds 99, row 10 is the second heading
// and rows 11 to 36 hold codes 8 to 33. The tag carries the code, so row numbers must not be used
// as codes.
void TStlSymb::BuildSymbolList() {
    Symbols->clear();
    const auto add = [this](int code) {
        std::string name;
        PointSymbolName(code, name);
        AddTagged(Symbols, name, code);
    };
    AddTagged(Symbols, "Basic symbols", kSymbolHeadingTag);
    for (int code = 0; code <= 7; ++code)
        add(code);
    add(99);
    AddTagged(Symbols, "Cartographic symbols", kSymbolHeadingTag);
    for (int code = 8; code <= 33; ++code)
        add(code);
}

// Must agree with the drawing routine on which rows are headings. A row outside the list gets the
// heading height.
int TStlSymb::SymbolsMeasureItem(int index) const {
    if (index < 0 || index >= Symbols->count() || TagAt(Symbols, index) == kSymbolHeadingTag)
        return kHeadingHeight;
    return SymbolRowHeight(m_style ? static_cast<double>(m_style->SymbolSize()) : 0);
}

void TStlSymb::UpdateRowHeights() {
    // The list asks the delegate again for every row's height.
    Symbols->doItemsLayout();
    Symbols->viewport()->update();
}

void TStlSymb::SymbolsDrawItem(TDC& dc, int index, const TRect& rectangle, int state) {
    if (index < 0 || index >= Symbols->count())
        return;
    const std::string text = Symbols->item(index)->text().toStdString();
    const int tag = TagAt(Symbols, index);
    if (tag == kSymbolHeadingTag) {
        SelectNewBrush(dc, ColourOf(255, 255, 220));
        FillWholeRect(dc, rectangle);
        RestoreWhiteBrush(dc);
        SelectNewPen(dc, BaseBlack);
        MoveTo(dc, rectangle.left, rectangle.top);
        dc.LineTo(rectangle.right, rectangle.top);
        RestoreBlackPen(dc);
        dc.SetTextColour(BaseNavy);
        dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
        dc.TextOut(rectangle.left + 4, rectangle.top + 1, text);
        return;
    }
    const int height = rectangle.bottom - rectangle.top;
    // The row background comes first; the white square goes over it, so the sample looks the same
    // in a selected row.
    FillRow(dc, rectangle, (state & kItemSelected) != 0);
    // The text starts to the right of the square, which is as wide as the row is high: in a
    // 30-pixel row it begins at 32 across and 8 down.
    WriteRowText(dc, rectangle.left + height + 2, rectangle.top + (height - 14) / 2, text);
    const TRect square{rectangle.left, rectangle.top, rectangle.left + height, rectangle.bottom};
    SelectNewBrush(dc, BaseWhite);
    FillWholeRect(dc, square);
    if (m_style != nullptr) {
        // A copy of the style with just the code replaced, so each row shows its own symbol in the
        // current colour and size without changing the style.
        TStyleRec sample = *m_style;
        sample.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(tag));
        DrawStyleSample(&dc, dc, SamplePoint, 0, "Abc", sample, square);
    }
}

void TStlSymb::SymbolsClick() {
    int row = Symbols->currentRow();
    if (row < 0 || m_style == nullptr)
        return;
    // A heading cannot be chosen, so the selection moves to the symbol below it: a click on row 10
    // selects row 11, code 8. Without this the tag 1000 would be cut to one byte and stored as a
    // code.
    if (TagAt(Symbols, row) == kSymbolHeadingTag && row + 1 < Symbols->count())
        Symbols->setCurrentRow(++row);
    m_style->SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(TagAt(Symbols, row)));
    Symbols->viewport()->update();
    Changed();
}

// Half-typed or unusable text is ignored and the style keeps its last accepted size; the field is
// not corrected.
void TStlSymb::Edit1Change() {
    if (m_loading || m_style == nullptr || !Edit1->hasFocus())
        return;
    double typed = 0;
    if (!TextIsNumber(Edit1->text().toStdString(), typed))
        return;
    const double size = ParseLineWidth(Edit1->text().toStdString());
    // Written as a negation so that a NaN is refused as well.
    if (!(size > kSmallestSymbolMm))
        return;
    m_style->SetSymbolSize(size);
    // A new size changes the row heights, so a repaint alone would not be enough.
    UpdateRowHeights();
    Changed();
}

void TStlSymb::CheckBox1Click() {
    if (m_style == nullptr || !CheckBox1->hasFocus())
        return;
    const uint8_t flags = m_style->Byte(StyleOffset::SymbolLabelFlags);
    // Touches bit 0 only: unticking turns 0x06 into 0x07, ticking turns it back.
    m_style->SetByte(StyleOffset::SymbolLabelFlags,
                     static_cast<uint8_t>(CheckBox1->isChecked() ? flags & ~1u : flags | 1u));
    Changed();
}

void TStlSymb::Timer1Timer() {
    Timer1->stop();
    Symbols->viewport()->update();
}

void TStlSymb::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int bottom = height();
    // The controls are stacked upwards from the bottom edge and the list takes what is left. At a
    // height of 343 the size line starts at 319 and the check box at 297.
    const int sizeTop = bottom - 24;
    Label2->setGeometry(0, sizeTop, 80, 22);
    Edit1->setGeometry(82, sizeTop, 60, 22);
    Label1->setGeometry(146, sizeTop, std::max(0, w - 146), 22);
    const int checkTop = sizeTop - 22;
    CheckBox1->setGeometry(0, checkTop, w, 20);
    const int colourHeight = ColourRow->height();
    ColourRow->setGeometry(0, checkTop - colourHeight, w, colourHeight);
    Symbols->setGeometry(0, 0, w, std::max(0, checkTop - colourHeight));
}
