// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlFx.h"

#include "base/aError.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStyleSlot = 5;
// Multipliers are counted in tenths, so 50 entries cover 0.1 to 5.0 and the entry for 1.0 has the
// tag 10.
constexpr int kMultipliers = 50;
constexpr int kOneTimes = 10;
constexpr uint16_t kDefaultSpacing = 100; // 1 mm
// Offsets within m_block, whose first byte corresponds to StyleOffset::Variant in the style
// record.
constexpr size_t kBitsInBlock = StyleOffset::PatternBits - StyleOffset::Variant;
constexpr size_t kMultiplierInBlock = StyleOffset::PatternMultiplier - StyleOffset::Variant;
constexpr int kEditorSize = kPatternCells * kPatternCellPixels;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// Each row takes two bytes, with the leftmost cell in the highest bit, and a cleared bit means
// ink. Cell x = 10, y = 3 is byte 2 * 3 + 1 = 7 with mask 0x80 >> 2 = 0x20. Coordinates are not
// checked here, so callers must keep them within the pattern.
bool PatternInk(const TpatternBits& bits, int x, int y) {
    return (bits[static_cast<size_t>(2 * y + x / 8)] & (0x80 >> (x % 8))) == 0;
}

// Inking clears the cell's bit and blanking sets it, leaving the other seven cells of the byte
// alone: inking x = 0 in a blank 0xFF gives 0x7F.
void SetPatternInk(TpatternBits& bits, int x, int y, bool ink) {
    uint8_t& byte = bits[static_cast<size_t>(2 * y + x / 8)];
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    byte = ink ? static_cast<uint8_t>(byte & ~mask) : static_cast<uint8_t>(byte | mask);
}

// Takes the top left corner of the image. Extra rows and columns are ignored, and a narrower image
// leaves the remaining columns blank, but too few rows is an error. On failure bits is untouched
// and message holds the reason.
bool LoadPatternBitmap(const std::string& path, TpatternBits& bits, std::string& message) {
    QImage image;
    if (!image.load(Q(path))) {
        message = path + ": the file is not a bitmap that can be read";
        return false;
    }
    if (image.height() < kPatternCells) {
        message = path + ": the bitmap has fewer than 16 rows";
        return false;
    }
    TpatternBits loaded{};
    // All bits set is a blank pattern, which is what columns beyond a narrow image keep.
    loaded.fill(0xFF);
    // Ink is what shows dark, whatever order the file's palette has.
    for (int y = 0; y < kPatternCells; ++y)
        for (int x = 0; x < std::min(kPatternCells, image.width()); ++x)
            SetPatternInk(loaded, x, y, qGray(image.pixel(x, y)) < 128);
    bits = loaded;
    return true;
}

// Writes a one-bit image that LoadPatternBitmap reads back as the same pattern, since black falls
// below its grey limit of 128 and white does not.
bool SavePatternBitmap(const std::string& path, const TpatternBits& bits, std::string& message) {
    QImage image(kPatternCells, kPatternCells, QImage::Format_Mono);
    // Index 0 is black because a cleared bit means ink. Format_Mono also puts the leftmost pixel
    // in the highest bit, so the pattern bytes can be copied unchanged.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < kPatternCells; ++y) {
        uchar* line = image.scanLine(y);
        line[0] = bits[static_cast<size_t>(2 * y)];
        line[1] = bits[static_cast<size_t>(2 * y + 1)];
    }
    // The image is encoded in memory first, so the file content is replaced only once the encoding
    // has succeeded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP") ||
        !platform::ReplaceFileContent(path,
                                      std::string(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        message = path + ": the bitmap could not be written";
        return false;
    }
    return true;
}

// ---- the pixel editor

TpatternEditor::TpatternEditor(TStlFx* page) : QWidget(page), m_page(page) {
    setObjectName(QStringLiteral("PatternEditor"));
    // The extra pixel makes room for the closing grid line at the right and bottom.
    setFixedSize(kEditorSize + 1, kEditorSize + 1);
}

// The widget holds no pattern itself: painting and mouse positions go to the page, which owns the
// bits.
void TpatternEditor::paintEvent(QPaintEvent*) {
    platform::PainterCanvas canvas(this);
    m_page->PaintEditor(canvas);
}

void TpatternEditor::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    m_page->PixelPress(at.x(), at.y());
}

// Qt keeps sending moves to the pressed widget when the pointer leaves it, so the position may be
// negative or too large. PixelDrag limits it.
void TpatternEditor::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0)
        return;
    const QPoint at = event->position().toPoint();
    m_page->PixelDrag(at.x(), at.y());
}

// ---- the page

TStlFx::TStlFx(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("StlFx"));
    resize(260, 360);
    SpillBox = new QCheckBox(QStringLiteral("Let pattern spill over boundaries"), this);
    OffsetBox = new QCheckBox(Q(TextOfId(9371, "Offset alternate rows")), this);
    SpacingLabel = new QLabel(QStringLiteral("Pattern spacing"), this);
    SpacingEdit = new QLineEdit(this);
    SpacingUnit = new QLabel(Q(LineWidthUnitName()), this);
    MultiplyLabel = new QLabel(Q(TextOfId(9372, "Multiply size")), this);
    MultiplierList = new QComboBox(this);
    // The tag is the number of tenths and also the byte stored in the style: 7 is shown as "0.7",
    // 25 as "2.5".
    for (int tenths = 1; tenths <= kMultipliers; ++tenths)
        AddTagged(MultiplierList, std::to_string(tenths / 10) + "." + std::to_string(tenths % 10), tenths);
    MultiplierList->setCurrentIndex(IndexOfTag(MultiplierList, kOneTimes));
    PercentLabel = new QLabel(QStringLiteral("%"), this);
    SymbolRadio = new QRadioButton(QStringLiteral("Use current symbol as fill"), this);
    BitmapRadio = new QRadioButton(QStringLiteral("Use following bitmap pattern as fill"), this);
    DotRadio = new QRadioButton(QStringLiteral("Use dot as fill"), this);
    RandomBox = new QCheckBox(QStringLiteral("Randomize spacing"), this);
    ClickLabel = new QLabel(QStringLiteral("Click on pixels"), this);
    Editor = new TpatternEditor(this);
    ClearButton = new QPushButton(QStringLiteral("Clear Bitmap"), this);
    LoadButton = new QPushButton(QStringLiteral("Load Bitmap from file"), this);
    SaveButton = new QPushButton(QStringLiteral("Save Bitmap to file"), this);

    // clicked is not emitted by setChecked, so Bind can set the buttons without starting
    // RadioClick.
    for (QRadioButton* radio : {SymbolRadio, BitmapRadio, DotRadio})
        QObject::connect(radio, &QRadioButton::clicked, this, [this] { RadioClick(); });
    QObject::connect(MultiplierList, &QComboBox::activated, this, [this] { MultiplierChange(); });
    QObject::connect(OffsetBox, &QCheckBox::clicked, this,
                     [this] { FlagClick(OffsetBox, StyleOffset::FillFlags, FillOffsetRows); });
    QObject::connect(RandomBox, &QCheckBox::clicked, this,
                     [this] { FlagClick(RandomBox, StyleOffset::FillFlags, FillRandomSpacing); });
    QObject::connect(SpillBox, &QCheckBox::clicked, this,
                     [this] { FlagClick(SpillBox, StyleOffset::SymbolFlags, PatternMaySpill); });
    // textEdited reports typing only. The setText calls in Bind and RadioClick therefore do not
    // come back as edits.
    QObject::connect(SpacingEdit, &QLineEdit::textEdited, this, [this] { SpacingEdited(); });
    QObject::connect(ClearButton, &QPushButton::clicked, this, [this] { ClearBitmap(); });
    QObject::connect(LoadButton, &QPushButton::clicked, this, [this] { LoadBitmapClick(); });
    QObject::connect(SaveButton, &QPushButton::clicked, this, [this] { SaveBitmapClick(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TStlFx::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(4);
    const int w = width() - 2 * side;
    const int row = ScaledPixels(20);
    int y = side;
    SpillBox->setGeometry(side, y, w, row);
    y += row;
    OffsetBox->setGeometry(side, y, w, row);
    y += row + 2;
    SpacingLabel->setGeometry(side, y + 3, w / 2, row - 4);
    SpacingEdit->setGeometry(side + w / 2, y, w / 4, row + 1);
    SpacingUnit->setGeometry(side + w / 2 + w / 4 + 4, y + 3, w / 4 - 4, row - 4);
    y += row + 4;
    MultiplyLabel->setGeometry(side, y + 3, w / 2, row - 4);
    MultiplierList->setGeometry(side + w / 2, y, w / 4, row + 1);
    PercentLabel->setGeometry(side + w / 2 + w / 4 + 4, y + 3, w / 4 - 4, row - 4);
    y += row + 4;
    for (QWidget* control : std::initializer_list<QWidget*>{SymbolRadio, BitmapRadio, DotRadio, RandomBox}) {
        control->setGeometry(side, y, w, row);
        y += row;
    }
    ClickLabel->setGeometry(side, y, w, row - 4);
    y += row - 4;
    // The editor has a fixed size, so it is only moved. The buttons share the width left beside
    // it, but never get less than one row height.
    Editor->move(side, y);
    const int buttonsX = side + Editor->width() + 2 * side;
    const int buttonsWidth = std::max(row, width() - buttonsX - side);
    for (QPushButton* button : {ClearButton, LoadButton, SaveButton}) {
        button->setGeometry(buttonsX, y, buttonsWidth, row + 4);
        y += row + 10;
    }
}

// Loads the controls and a working copy of the pattern block. Edits to the pattern and multiplier
// go to m_block first, and Changed copies the whole block back. If other code alters those bytes
// of the style, Bind must run again, or the next change here restores the old ones. The style must
// outlive the binding.
void TStlFx::Bind(TStyleRec& style) {
    m_binding = true;
    m_style = &style;
    std::copy_n(style.bytes.begin() + StyleOffset::Variant, kPatternBlockBytes, m_block.begin());
    const uint8_t fill = style.FillFlags();
    OffsetBox->setChecked((fill & FillOffsetRows) != 0);
    RandomBox->setChecked((fill & FillRandomSpacing) != 0);
    const int multiplier = IndexOfTag(MultiplierList, m_block[kMultiplierInBlock]);
    // A stored multiplier without a list entry, such as 0 or 60, is shown as 1.0. The byte in
    // m_block stays as it is until the user picks an entry.
    MultiplierList->setCurrentIndex(multiplier >= 0 ? multiplier : IndexOfTag(MultiplierList, kOneTimes));
    SpillBox->setChecked((style.SymbolFlags() & PatternMaySpill) != 0);
    // The dot bit is tested first, so it wins when both bits are set. With neither bit set the
    // fill is the bitmap.
    if ((fill & FillDotPattern) != 0)
        DotRadio->setChecked(true);
    else if ((fill & FillSecondaryOrSymbol) != 0)
        SymbolRadio->setChecked(true);
    else
        BitmapRadio->setChecked(true);
    Enable();
    // A spacing of zero is only displayed as 1 mm here; the record is left alone until Changed
    // runs. Stored values are hundredths, so 250 is passed on as 2.5.
    const uint16_t spacing = style.HatchSpacing() == 0 ? kDefaultSpacing : style.HatchSpacing();
    SpacingEdit->setText(Q(LineWidthText(spacing / 100.0)));
    Editor->update();
    m_binding = false;
}

// The bitmap tools work only with the bitmap fill, and the multiplier with everything except dots.
// It reads the radio buttons, so they must be set before the call.
void TStlFx::Enable() {
    const bool bitmap = BitmapRadio->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{ClearButton, LoadButton, SaveButton, ClickLabel, Editor})
        control->setEnabled(bitmap);
    const bool dot = DotRadio->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{MultiplyLabel, MultiplierList, PercentLabel})
        control->setEnabled(!dot);
}

// The common end of every edit on the page: it copies the working block into the style, replaces a
// zero spacing by the default and then tells the host, which thus sees a complete record.
void TStlFx::Changed() {
    if (m_style == nullptr)
        return;
    std::copy(m_block.begin(), m_block.end(), m_style->bytes.begin() + StyleOffset::Variant);
    if (m_style->HatchSpacing() == 0)
        m_style->SetWord(StyleOffset::HatchSpacing, kDefaultSpacing);
    ReportStyleChange(OnChange, *this);
}

void TStlFx::RadioClick() {
    if (m_binding || m_style == nullptr)
        return;
    Enable();
    // Both kind bits are cleared before one is set, so the kinds exclude each other. The bitmap
    // fill is the case where both stay clear.
    uint8_t flags = m_style->FillFlags() & ~(FillDotPattern | FillSecondaryOrSymbol);
    if (DotRadio->isChecked())
        flags |= FillDotPattern;
    if (SymbolRadio->isChecked())
        flags |= FillSecondaryOrSymbol;
    m_style->SetByte(StyleOffset::FillFlags, flags);
    if (SymbolRadio->isChecked()) {
        const double symbolSize = static_cast<double>(m_style->SymbolSize());
        const double spacing =
            (m_style->HatchSpacing() == 0 ? kDefaultSpacing : m_style->HatchSpacing()) / 100.0;
        // Symbols may not be spaced closer than half their size. With size 5 and a stored spacing
        // of 100, 1.0 is below 2.5, so the spacing is raised to 250. A spacing of exactly half the
        // size is kept.
        if (spacing < symbolSize / 2) {
            // The limit keeps the value within the 16-bit word; converting a larger double to
            // uint16_t would be undefined.
            const double raised = std::clamp(std::nearbyint(symbolSize * 100 / 2), 0.0, 65535.0);
            m_style->SetWord(StyleOffset::HatchSpacing, static_cast<uint16_t>(raised));
            SpacingEdit->setText(Q(LineWidthText(m_style->HatchSpacing() / 100.0)));
        }
    }
    Changed();
}

// Without a bound style only m_block changes, since Changed then returns early, and the next Bind
// overwrites it.
void TStlFx::MultiplierChange() {
    if (m_binding || MultiplierList->currentIndex() < 0)
        return;
    m_block[kMultiplierInBlock] = static_cast<uint8_t>(TagAt(MultiplierList, MultiplierList->currentIndex()));
    Changed();
}

// Serves the offset, random and spill boxes. The byte is read afresh from the style and only the
// given bit is altered, so flags set elsewhere in it survive.
void TStlFx::FlagClick(QCheckBox* box, size_t offset, uint8_t bit) {
    if (m_binding || m_style == nullptr)
        return;
    const uint8_t flags = m_style->Byte(offset);
    m_style->SetByte(offset, box->isChecked() ? (flags | bit) : (flags & ~bit));
    Changed();
}

// Text that HundredthsOfThickness rejects leaves the last accepted spacing in the style, so
// half-typed input does no harm. An accepted 0 is turned into the default by Changed, while the
// field keeps what was typed.
void TStlFx::SpacingEdited() {
    uint16_t hundredths = 0;
    if (m_binding || m_style == nullptr ||
        !HundredthsOfThickness(SpacingEdit->text().toStdString(), hundredths))
        return;
    m_style->SetWord(StyleOffset::HatchSpacing, hundredths);
    Changed();
}

TpatternBits TStlFx::Bits() const {
    TpatternBits bits{};
    std::copy_n(m_block.begin() + kBitsInBlock, bits.size(), bits.begin());
    return bits;
}

// The one way in for a new pattern, used by drawing, clearing and loading. The block must be
// updated before Changed, which copies it to the style; the repaint then shows the new bits.
void TStlFx::SetBits(const TpatternBits& bits) {
    std::copy(bits.begin(), bits.end(), m_block.begin() + kBitsInBlock);
    Changed();
    Editor->update();
}

// Flips the cell under the pointer and remembers both the cell and its new state for PixelDrag.
// The closing grid line at kEditorSize is refused, as it would give a cell index one past the end.
void TStlFx::PixelPress(int x, int y) {
    if (m_style == nullptr || x < 0 || y < 0 || x >= kEditorSize || y >= kEditorSize)
        return;
    m_pressX = x / kPatternCellPixels;
    m_pressY = y / kPatternCellPixels;
    TpatternBits bits = Bits();
    m_pressInk = !PatternInk(bits, m_pressX, m_pressY);
    SetPatternInk(bits, m_pressX, m_pressY, m_pressInk);
    SetBits(bits);
}

// Gives every cell in the rectangle between the pressed cell and the current one the state set by
// the press. Pressing a blank cell (2, 3) and dragging to (4, 5) inks nine cells. Each move builds
// on the current bits, so pulling back does not undo cells already covered.
void TStlFx::PixelDrag(int x, int y) {
    if (m_style == nullptr || m_pressX < 0)
        return;
    // A pointer outside the editor counts as the nearest edge cell, so a drag can run past the
    // border and still fill up to it.
    const int cellX = std::clamp(x / kPatternCellPixels, 0, kPatternCells - 1);
    const int cellY = std::clamp(y / kPatternCellPixels, 0, kPatternCells - 1);
    TpatternBits bits = Bits();
    for (int cy = std::min(cellY, m_pressY); cy <= std::max(cellY, m_pressY); ++cy)
        for (int cx = std::min(cellX, m_pressX); cx <= std::max(cellX, m_pressX); ++cx)
            SetPatternInk(bits, cx, cy, m_pressInk);
    SetBits(bits);
}

void TStlFx::ClearBitmap() {
    if (m_style == nullptr)
        return;
    TpatternBits bits{};
    // A set bit is a blank cell, so clearing means filling with ones, not zeros.
    bits.fill(0xFF);
    SetBits(bits);
}

void TStlFx::LoadBitmapFrom(const std::string& path) {
    TpatternBits bits = Bits();
    std::string message;
    // A failed load shows the reason and keeps the current pattern, with no change reported to the
    // host.
    if (!LoadPatternBitmap(path, bits, message)) {
        ShowError(message);
        return;
    }
    SetBits(bits);
}

void TStlFx::LoadBitmapClick() {
    std::string path;
    // Tested in this order, no file dialog opens without a style, and a cancelled dialog loads
    // nothing.
    if (m_style != nullptr && ChooseFile(kStyleSlot, path, "bmp"))
        LoadBitmapFrom(path);
}

void TStlFx::SaveBitmapClick() {
    std::string path;
    std::string message;
    // The chain stops when the dialog is cancelled, so an error appears only if a file was chosen
    // and writing it failed.
    if (m_style != nullptr && ChooseSaveFile(kStyleSlot, path, "bmp") &&
        !SavePatternBitmap(path, Bits(), message))
        ShowError(message);
}

// Draws background, grid and inked cells in that order, each over the last. Without a style it
// stops after the grid, on a white background with full tint.
void TStlFx::PaintEditor(TDC& dc) const {
    const TColorRef background = m_style != nullptr ? (m_style->BackgroundColour() & 0xFFFFFF) : BaseWhite;
    const int tint = m_style != nullptr ? m_style->Byte(StyleOffset::BackgroundTint) : 100;
    // The last argument is the complement of the tint: 30 percent passes 70, and full tint passes
    // 0.
    SelectNewBrush(dc, BlendColours(background, BasePanelGrey, 100 - tint));
    FillRect(dc, TRect{0, 0, kEditorSize + 2, kEditorSize + 2});
    SelectNewPen(dc, BaseMidGrey);
    // One line more than there are cells, so the last column and row are closed as well.
    for (int i = 0; i <= kPatternCells; ++i) {
        dc.MoveTo(i * kPatternCellPixels, 0);
        dc.LineTo(i * kPatternCellPixels, kEditorSize + 1);
        dc.MoveTo(0, i * kPatternCellPixels);
        dc.LineTo(kEditorSize + 1, i * kPatternCellPixels);
    }
    RestoreBlackPen(dc);
    if (m_style == nullptr)
        return;
    // Ink appears in the style's fill colour, with the value cut to its 24 colour bits.
    SelectNewBrush(dc, m_style->FillColour() & 0xFFFFFF);
    const TpatternBits bits = Bits();
    for (int y = 0; y < kPatternCells; ++y)
        for (int x = 0; x < kPatternCells; ++x)
            if (PatternInk(bits, x, y))
                FillRect(dc, TRect{x * kPatternCellPixels, y * kPatternCellPixels, x * kPatternCellPixels + 7,
                                   y * kPatternCellPixels + 7});
    RestoreWhiteBrush(dc);
}
