// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nDlgColour.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/nCursors.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "styles/TStyleRec.h"
#include "styles/nStyleSample.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <exception>
#include <utility>

namespace {

// Lets the user choose a colour, and with it a thickness and a line or symbol type if wanted, in a
// modal dialog, and provides the form field that opens it. Inside the dialog the palette, scroll
// bars and number boxes are three views of m_colour: each change of it ends in ShowColour, which
// finds the palette cell to mark and repaints. The Pick functions run the dialog on the stack and
// read it after OK. TDlgColour calls PickColour from its button, stores the result in the bound
// variable and then reports the change.
constexpr int kClientWidth = 313;
constexpr int kColourOnlyHeight = 206;
constexpr int kThicknessHeight = 273;
constexpr int kTypeHeight = 318;
constexpr int kTypeRowHeight = 32;
constexpr int kMarkerSize = 7;

// Steps 0 to 4 give 0, 64, 128, 192 and 255; the limit turns the last 256 into a valid channel.
int ChannelLevel(int step) {
    return std::min(255, step * 64);
}

bool CubeLevel(int channel) {
    return channel == 255 || channel % 64 == 0;
}

// Undoes ChannelLevel. Rounding is needed for 255, which is 3.98 steps and has to become 4.
int RoundedSteps(int channel) {
    return static_cast<int>(std::lround(channel / 64.0));
}

QScrollBar* AddBar(QWidget* parent, const char* name, int top) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 255);
    bar->setPageStep(16);
    bar->setGeometry(48, top + 2, 130, 17);
    return bar;
}

QLineEdit* AddNumberBox(QWidget* parent, const char* name, int top) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(184, top, 40, 21);
    return box;
}

void AddCaption(QWidget* parent, const QString& text, int top) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(6, top + 3, 40, 16);
}

// The paint box of the colour field: painted by its frame.
class PreviewBox : public QWidget {
public:
    // The frame is also the Qt parent, which deletes this box with itself, so the plain pointer
    // stays valid.
    explicit PreviewBox(TDlgColour* frame) : QWidget(frame), m_frame(frame) {}

protected:
    void paintEvent(QPaintEvent*) override {
        platform::PainterCanvas canvas(this);
        m_frame->PreviewPaint(canvas, TRect{0, 0, width(), height()});
    }

private:
    TDlgColour* m_frame;
};

} // namespace

// Red follows the row, green the group of five columns and blue the place within the group: column
// 13 in row 2 is (128, 128, 192). The last row holds greys in steps of 6, from 106 in column 0 to
// 250 in column 24.
TColorRef PaletteColour(int column, int row) {
    if (row >= kPaletteRows - 1) {
        const int grey = (column + 1) * 6 + 100;
        return ColourOf(grey, grey, grey);
    }
    return ColourOf(ChannelLevel(row), ChannelLevel(column / 5), ChannelLevel(column % 5));
}

// The inverse of PaletteColour, used to mark the current colour. (128, 128, 192) gives row 2 and
// column 3 + 5 * 2 = 13. A colour not in the palette returns the cell as it was constructed. The
// two formulas have to be changed together.
TpaletteCell PaletteCellOf(TColorRef colour) {
    const int red = platform::RedOf(colour);
    const int green = platform::GreenOf(colour);
    const int blue = platform::BlueOf(colour);
    TpaletteCell cell;
    if (!CubeLevel(red) || !CubeLevel(green) || !CubeLevel(blue)) {
        // Only a grey of the grey row's levels has a cell there.
        if (red == green && green == blue && red > 100 && (red - 100) % 6 == 0) {
            // A grey of 112 gives (112 - 100) / 6 - 1 = 1. No grey level is also a cube level, so
            // testing the cube first hides none of them.
            const int column = (red - 100) / 6 - 1;
            if (column >= 0 && column < kPaletteColumns)
                cell.column = column;
        }
        return cell;
    }
    cell.row = RoundedSteps(red);
    cell.column = RoundedSteps(blue) + 5 * RoundedSteps(green);
    return cell;
}

// Here y is in unscaled pixels, as it is divided by the unscaled row height, while x is measured
// against the width passed in. With a width of 313, x = 156 is 12.46 columns and gives column 12.
// Points outside go to the nearest cell.
TpaletteCell PaletteCellAt(int x, int y, int clientWidth) {
    TpaletteCell cell;
    cell.row = std::clamp(y / kPaletteRowHeight, 0, kPaletteRows - 1);
    const int width = std::max(1, clientWidth);
    cell.column = std::clamp(static_cast<int>(std::trunc(static_cast<double>(x) / width * kPaletteColumns)),
                             0, kPaletteColumns - 1);
    return cell;
}

// On failure `channel` keeps its old value.
bool ChannelOfText(const std::string& text, int& channel) {
    int32_t value = 0;
    if (!EditTextInteger(text, value) || value < 0 || value > 255)
        return false;
    channel = value;
    return true;
}

// The order here is the order of the rows in the type list. The codes have gaps, so a row number
// is not a code: line type 31 stands in row 9. Other modes give an empty list.
std::vector<int> TypeCodesOf(int mode) {
    std::vector<int> codes;
    const auto addRange = [&codes](int first, int last) {
        for (int code = first; code <= last; ++code)
            codes.push_back(code);
    };
    if (mode == kColourAndLineType) {
        addRange(0, 8);
        addRange(31, 35);
        addRange(38, 40);
        addRange(42, 45);
        addRange(61, 64);
    } else if (mode == kColourAndSymbolType) {
        addRange(0, 33);
        codes.push_back(99);
    }
    return codes;
}

// Change routines run from Qt signal handlers, and Qt does not support exceptions passing through
// those, so each one ends here as a message. A missing routine counts as success.
bool RunChangeRoutine(const std::function<void()>& routine) {
    if (!routine)
        return true;
    try {
        routine();
        return true;
    } catch (const std::exception& error) {
        ShowError(std::string("The change could not be applied: ") + error.what());
    } catch (...) {
        ShowError("The change could not be applied.");
    }
    return false;
}

// ---- the colour dialog

TColourDlg::TColourDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ColourDlg"));
    setModal(true);
    resize(kClientWidth, kColourOnlyHeight);
    const int rows[] = {128, 153, 178};
    AddCaption(this, QStringLiteral("Red"), rows[0]);
    AddCaption(this, QStringLiteral("Green"), rows[1]);
    AddCaption(this, QStringLiteral("Blue"), rows[2]);
    RedBar = AddBar(this, "RedBar", rows[0]);
    GreenBar = AddBar(this, "GreenBar", rows[1]);
    BlueBar = AddBar(this, "BlueBar", rows[2]);
    RedEdit = AddNumberBox(this, "RedEdit", rows[0]);
    GreenEdit = AddNumberBox(this, "GreenEdit", rows[1]);
    BlueEdit = AddNumberBox(this, "BlueEdit", rows[2]);
    OKBut = new QPushButton(QString::fromStdString(OkCaption), this);
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setGeometry(234, 126, 75, 24);
    OKBut->setDefault(true);
    CancelBut = new QPushButton(QString::fromStdString(CancelCaption), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    CancelBut->setGeometry(234, 178, 75, 24);
    // Without this, Qt would make Cancel the default button while it has the focus, and Enter
    // would no longer mean OK.
    CancelBut->setAutoDefault(false);

    ValueLabel = new QLabel(this);
    ValueLabel->setGeometry(6, 213, 120, 16);
    ThicknessEdit = new QLineEdit(this);
    ThicknessEdit->setObjectName(QStringLiteral("ThicknessEdit"));
    ThicknessEdit->setGeometry(128, 210, 60, 21);
    UnitLabel = new QLabel(this);
    UnitLabel->setGeometry(192, 213, 80, 16);
    TypeLabel = new QLabel(this);
    TypeLabel->setGeometry(6, 252, 80, 16);
    TypeList = new TownerDrawCombo(this);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    TypeList->setGeometry(90, 240, 219, 40);
    TypeList->SetOwnerDrawnRows(ScaledPixels(kTypeRowHeight),
                                [this](TDC& dc, int index, const TRect& rectangle, int state) {
                                    TypeListDrawItem(dc, index, rectangle, state);
                                });
    // These controls stay hidden until SetMode is called, so without that call the dialog shows a
    // colour choice alone.
    for (QWidget* control :
         std::initializer_list<QWidget*>{ValueLabel, ThicknessEdit, UnitLabel, TypeLabel, TypeList})
        control->hide();

    for (QScrollBar* bar : {RedBar, GreenBar, BlueBar})
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });
    const std::pair<QLineEdit*, QScrollBar*> boxes[] = {
        {RedEdit, RedBar}, {GreenEdit, GreenBar}, {BlueEdit, BlueBar}};
    for (const auto& [box, bar] : boxes) {
        // Plain copies, because a lambda in C++17 cannot capture structured bindings.
        QLineEdit* edited = box;
        QScrollBar* moved = bar;
        // textEdited reports typing only. The setText calls in RefreshNumberBoxes therefore do not
        // come back here as edits.
        QObject::connect(edited, &QLineEdit::textEdited, this,
                         [this, edited, moved] { NumberBoxEdited(edited, moved); });
    }
    // The samples in the type list are drawn with the thickness in this box, so they go stale as
    // it is typed.
    QObject::connect(ThicknessEdit, &QLineEdit::textEdited, this, [this] { TypeList->RepaintRows(); });
    QObject::connect(OKBut, &QPushButton::clicked, this, [this] { done(mrOk); });
    QObject::connect(CancelBut, &QPushButton::clicked, this, [this] { done(mrCancel); });
    OKBut->installEventFilter(this);
    CancelBut->installEventFilter(this);

    // The positions above are unscaled, so scaling comes after all controls exist. Only then can
    // the size be fixed at the scaled value.
    ScaleControl(this);
    setFixedSize(size());
    RefreshNumberBoxes();
    ShowColour();
}

// Call this before the dialog is centred and run, since it changes the height. It shows the
// thickness row in each mode, kColourOnly included, and the type row only for line and symbol
// types. The base size is scaled here because the constructor's scaling is already over.
void TColourDlg::SetMode(int mode, const std::string& valueLabel, double thickness, int type) {
    m_mode = mode;
    const bool withType = mode == kColourAndLineType || mode == kColourAndSymbolType;
    ValueLabel->setText(QString::fromStdString(valueLabel));
    ThicknessEdit->setText(QString::fromStdString(LineWidthText(thickness)));
    UnitLabel->setText(QString::fromStdString(LineWidthUnitName()));
    for (QWidget* control : std::initializer_list<QWidget*>{ValueLabel, ThicknessEdit, UnitLabel})
        control->show();
    TypeLabel->setVisible(withType);
    TypeList->setVisible(withType);
    TypeList->clear();
    if (withType) {
        TypeLabel->setText(mode == kColourAndLineType ? QStringLiteral("Line type")
                                                      : QStringLiteral("Symbol type"));
        for (int code : TypeCodesOf(mode)) {
            std::string name;
            if (mode == kColourAndLineType)
                LineTypeName(code, name);
            else
                PointSymbolName(code, name);
            // The code travels with the row as its tag, which is how Type finds it again. A type
            // without a name is listed by its number.
            AddTagged(TypeList, name.empty() ? std::to_string(code) : name, code);
        }
        TypeList->setCurrentIndex(IndexOfTag(TypeList, type));
    }
    setFixedSize(ScaledPixels(kClientWidth), ScaledPixels(withType ? kTypeHeight : kThicknessHeight));
}

void TColourDlg::SetColour(TColorRef colour) {
    m_colour = colour;
    for (auto [bar, channel] :
         {std::pair{RedBar, platform::RedOf(colour)}, std::pair{GreenBar, platform::GreenOf(colour)},
          std::pair{BlueBar, platform::BlueOf(colour)}}) {
        // With signals on, the first setValue would run ScrollBarChange and rebuild m_colour from
        // one new and two old channels. Since they are blocked, the boxes and the marker are
        // refreshed by hand below.
        const QSignalBlocker quiet(bar);
        bar->setValue(channel);
    }
    RefreshNumberBoxes();
    ShowColour();
}

// False when the text does not read as a width, and then `millimetres` is left alone. The Pick
// functions rely on this to keep the caller's value.
bool TColourDlg::Thickness(double& millimetres) const {
    const double value = ParseLineWidth(ThicknessEdit->text().toStdString());
    if (value == kNoLineWidth)
        return false;
    millimetres = value;
    return true;
}

// False while no row is selected, as with the empty list of kColourOnly; `code` is then unchanged.
bool TColourDlg::Type(int& code) const {
    if (TypeList->currentIndex() < 0)
        return false;
    code = TagAt(TypeList, TypeList->currentIndex());
    return true;
}

void TColourDlg::TypeListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= TypeList->count())
        return;
    // Each type is shown by a sample alone, in the colour and thickness chosen so far.
    TStyleRec sample;
    DefaultStyle(0, sample);
    sample.SetLineColour(m_colour);
    sample.SetSymbolColour(m_colour);
    double thickness = 0;
    // While the box holds no readable width, the sample keeps the sizes DefaultStyle gave it.
    if (Thickness(thickness)) {
        sample.SetLineWidth(thickness);
        sample.SetSymbolSize(thickness);
    }
    DrawTypeSampleRow(dc, rectangle, state, m_mode, TagAt(TypeList, index), sample);
}

void TColourDlg::ScrollBarChange() {
    RefreshNumberBoxes();
    ColourFromBars();
}

// A new value moves the bar, whose signal runs ScrollBarChange and rewrites all three boxes:
// typing 07 over a 5 turns into 7. After 300 the bar does not move, so the text stays as typed and
// the colour still comes from the bars.
void TColourDlg::NumberBoxEdited(QLineEdit* box, QScrollBar* bar) {
    // A number outside 0 to 255 leaves the scroll bar where it is.
    int channel = 0;
    if (ChannelOfText(box->text().toStdString(), channel))
        bar->setValue(channel);
    ColourFromBars();
}

void TColourDlg::ColourFromBars() {
    m_colour = ColourOf(RedBar->value(), GreenBar->value(), BlueBar->value());
    ShowColour();
}

void TColourDlg::RefreshNumberBoxes() {
    const std::pair<QLineEdit*, QScrollBar*> boxes[] = {
        {RedEdit, RedBar}, {GreenEdit, GreenBar}, {BlueEdit, BlueBar}};
    for (const auto& [box, bar] : boxes)
        box->setText(QString::number(bar->value()));
}

// The marker cell is derived from m_colour, so this has to follow each change of it. The painting
// itself happens later, in paintEvent.
void TColourDlg::ShowColour() {
    m_cell = PaletteCellOf(m_colour);
    update();
}

void TColourDlg::paintEvent(QPaintEvent*) {
    platform::PainterCanvas canvas(this);
    const int clientWidth = width();
    PaintFormFrame(canvas, TRect{0, 0, clientWidth, height()}, platform::ButtonFaceColour(), BaseBlue, false);
    const int areaWidth = clientWidth - 2;
    const int areaHeight = ScaledPixels(kPaletteHeight) - 1;
    const int rowHeight = ScaledPixels(kPaletteRowHeight);
    for (int row = 0; row < kPaletteRows; ++row) {
        for (int column = 0; column < kPaletteColumns; ++column) {
            // Both edges are rounded from the same formula, so one cell's right edge is the next
            // one's left edge and no gaps appear. With an area 311 wide, column 0 runs from 1 to
            // 13 and column 1 from 13 to 26.
            const TRect cell{1 + static_cast<int>(std::lround(column * areaWidth / 25.0)),
                             1 + static_cast<int>(std::lround(row * areaHeight / 6.0)),
                             1 + static_cast<int>(std::lround((column + 1) * areaWidth / 25.0)),
                             1 + static_cast<int>(std::lround((row + 1) * areaHeight / 6.0))};
            SelectNewBrush(canvas, PaletteColour(column, row));
            FillWholeRect(canvas, cell);
        }
    }
    // A negative column means that the colour is not in the palette, and no marker is drawn.
    if (m_cell.column >= 0) {
        const int x = static_cast<int>(std::lround(clientWidth / 25.0 * (m_cell.column + 0.5)));
        const int y = static_cast<int>(std::lround((m_cell.row + 0.5) * rowHeight));
        const int half = kMarkerSize / 2;
        SelectNewPen(canvas, BasePanelGrey);
        SelectNewBrush(canvas, BasePanelGrey);
        canvas.Ellipse(x - half, y - half, x + half + 1, y + half + 1);
        RestoreBlackPen(canvas);
    }
    // The sample of the chosen colour sits above the Cancel button and takes its place from the
    // button's scaled geometry. Only the low 24 bits are the colour; SetColour stores its argument
    // whole, so the rest is masked off.
    const QRect cancel = CancelBut->geometry();
    SelectNewBrush(canvas, m_colour & 0xFFFFFF);
    FillWholeRect(canvas, TRect{cancel.left(), cancel.top() - ScaledPixels(30),
                                cancel.left() + cancel.width(), cancel.top() - ScaledPixels(5)});
    RestoreWhiteBrush(canvas);
}

void TColourDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (at.y() >= ScaledPixels(kPaletteHeight)) {
        QDialog::mousePressEvent(event);
        return;
    }
    // PaletteCellAt expects an unscaled y: at a factor of 1.5 a click at 90 becomes 60. x stays as
    // it is because the real width goes with it. The lower limit prevents a division by zero.
    const int y = static_cast<int>(at.y() / std::max(0.01, ScreenScalingFactor));
    const TpaletteCell cell = PaletteCellAt(at.x(), y, width());
    SetColour(PaletteColour(cell.column, cell.row));
}

// The buttons take key presses while they have the focus, so the dialog looks at them first. The
// event is not consumed and Enter, Space and Tab work as usual.
bool TColourDlg::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == OKBut || watched == CancelBut) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        ScreenGrabKey(this, key->key(), ShiftBits(key->modifiers()));
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Runs the dialog; true on OK, with the dialog left for the caller to read.
bool RunColourDialog(TColourDlg& dialog, TColorRef start, const std::string& caption) {
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.SetColour(start);
    CentreOnScreen(&dialog, dialog.width(), dialog.height());
    return dialog.exec() == mrOk;
}

} // namespace

// Cancelling returns the start colour, so the result alone does not tell a cancel from an OK
// without a change.
TColorRef PickColour(TColorRef start, const std::string& caption) {
    TColourDlg dialog;
    return RunColourDialog(dialog, start, caption) ? dialog.Colour() : start;
}

TColorRef PickColourAndWidth(TColorRef start, const std::string& caption, double& thickness,
                             const std::string& valueLabel) {
    TColourDlg dialog;
    dialog.SetMode(kColourOnly, valueLabel, thickness, 0);
    if (!RunColourDialog(dialog, start, caption))
        return start;
    // A box that does not read as a number keeps the thickness as it was.
    dialog.Thickness(thickness);
    return dialog.Colour();
}

TColorRef PickColourWidthAndType(TColorRef start, const std::string& caption, double& thickness, int& type,
                                 int mode, const std::string& valueLabel) {
    TColourDlg dialog;
    dialog.SetMode(mode, valueLabel, thickness, type);
    // On cancel this returns before thickness and type are touched; on OK each is replaced only if
    // the dialog holds a usable value.
    if (!RunColourDialog(dialog, start, caption))
        return start;
    dialog.Thickness(thickness);
    dialog.Type(type);
    return dialog.Colour();
}

// ---- the colour field

TDlgColour::TDlgColour(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgColour"));
    resize(281, 33);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Panel);
    bevel->setFrameShadow(QFrame::Raised);
    Bevel = bevel;
    Button = new QPushButton(this);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setAutoDefault(false);
    Preview = new PreviewBox(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    QObject::connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

// The field keeps the pointer without owning it and reads and writes through it at each click, so
// the variable must live as long as the binding. With a null pointer the field works on its own
// m_working, starting at 0.
void TDlgColour::Bind(const std::string& caption, TColorRef* colour,
                      std::function<void(TDlgColour&)> onChange) {
    Button->setText(QString::fromStdString(caption));
    m_colour = colour;
    m_working = colour != nullptr ? *colour : 0;
    m_onChange = std::move(onChange);
    Preview->update();
}

// Changes only what the field shows. The bound variable is not written, and the next click starts
// from that variable again.
void TDlgColour::SetColour(TColorRef colour) {
    m_working = colour;
    Preview->update();
}

void TDlgColour::SetActive(bool flag) {
    m_active = flag;
    setEnabled(flag);
    Button->setEnabled(flag);
    Preview->setEnabled(flag);
    Preview->update();
}

void TDlgColour::ButtonClick() {
    // The variable may have changed since Bind, so the dialog starts from its present value.
    if (m_colour != nullptr)
        m_working = *m_colour;
    m_working = PickColour(m_working, Button->text().toStdString());
    if (m_colour != nullptr)
        *m_colour = m_working;
    Preview->update();
    // Runs after the variable is written, so the routine sees the new colour. It also runs after a
    // cancel, when PickColour has returned the colour it was given.
    if (m_onChange)
        RunChangeRoutine([this] { m_onChange(*this); });
}

void TDlgColour::PreviewPaint(TDC& dc, const TRect& client) const {
    const TColorRef colour = m_active ? (m_working & 0xFFFFFF) : BaseMidGrey;
    // Styles other than 1 fill the whole box with the colour. Style 1 shows it as lines instead: a
    // frame with a cross through the middle, on white. An inactive field turns grey in both.
    if (PreviewStyle != 1) {
        SelectNewBrush(dc, m_active ? colour : BasePanelGrey);
        FillWholeRect(dc, client);
        RestoreWhiteBrush(dc);
        return;
    }
    SelectNewBrush(dc, m_active ? BaseWhite : BasePanelGrey);
    SelectNewPen(dc, colour);
    dc.Rectangle(client.left, client.top, client.right, client.bottom);
    const int middleX = (client.left + client.right) / 2;
    const int middleY = (client.top + client.bottom) / 2;
    dc.MoveTo(middleX, client.top);
    dc.LineTo(middleX, client.bottom);
    dc.MoveTo(client.left, middleY);
    dc.LineTo(client.right, middleY);
    RestoreBlackPen(dc);
    RestoreWhiteBrush(dc);
}

void TDlgColour::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int margin = ScaledPixels(4);
    const int previewWidth = ScaledPixels(76);
    Bevel->setGeometry(0, 0, width(), height());
    Preview->setGeometry(width() - margin - previewWidth, margin, previewWidth,
                         std::max(0, height() - 2 * margin));
    // The button takes what the preview leaves. Unscaled, a width of 281 gives a button from 4 to
    // 193 and a preview from 201 to 277, with 8 pixels between them. The limits at 0 keep a very
    // small field from asking for negative sizes.
    Button->setGeometry(margin, margin, std::max(0, width() - ScaledPixels(88) - margin),
                        std::max(0, height() - 2 * margin));
}
