// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPrintDialogue.h"

#include "app/nEMFpreview.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "layout/nPrintBase2.h"
#include "layout/nPrnRaster.h"
#include "layout/nPrnStretch.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/MetafilePlayer.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// Shows a page over a grid of paper sheets and lets the user print it, or save it as a metafile or
// raster file. `ShowPrintDialogue` must call `Load` before running the dialogue, since the page
// size, the preview and the sheet count come from there. Printer choices go straight into the
// shared print manager; changes of printer, orientation or factor end in `SheetDetails`, which
// recounts the sheets and repaints. Painting records the sheet rectangles that clicks are later
// tested against. A composition bitmap, when present, is printed in place of the metafile and is
// freed with the dialogue.
constexpr int kPickerSlot = 5;
// The box the preview is fitted into, in form pixels.
constexpr int kPreviewLeft = 10;
constexpr int kPreviewTop = 10;
// The longer side of the page fills this length and the shorter one follows from the page's ratio.
constexpr int kPreviewSide = 440;

// Percentages of the page's own size; the box is editable, so other values can be typed.
const char* const kFactors[] = {"25", "50", "70", "100", "140", "200", "300", "400", "500"};

// Passes painting and clicks on to the dialogue. Both use coordinates local to this box, so a
// click can be compared directly with the rectangles recorded while painting.
class PreviewBox : public QWidget {
public:
    PreviewBox(TPrnDlg* dialog) : QWidget(dialog), m_dialog(dialog) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_dialog->PaintPreview(painter);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_dialog->PreviewClick(event->position().toPoint());
    }

private:
    TPrnDlg* m_dialog;
};

// The owner becomes the Qt parent and deletes the button. An empty caption is filled in later by
// the constructor.
QPushButton* Button(QWidget* owner, const char* name, const std::string& caption, const QRect& geometry) {
    auto* button = new QPushButton(QString::fromStdString(caption), owner);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLabel* Label(QWidget* owner, const char* name, const QRect& geometry) {
    auto* label = new QLabel(owner);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// Gives nothing for empty text, a fraction such as "2.5" or a number too large for an int; blanks
// around the number are allowed.
std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Sheets are numbered row by row from 0, and the copies of a sheet stay together: the selection
// {true, false, true} with 2 copies gives 0, 0, 2, 2. A count of 0 or less gives an empty order.
std::vector<int> SheetPrintOrder(const std::vector<bool>& selection, int copies) {
    std::vector<int> order;
    if (copies <= 0)
        return order;
    for (size_t sheet = 0; sheet < selection.size(); ++sheet)
        if (selection[sheet])
            order.insert(order.end(), static_cast<size_t>(copies), static_cast<int>(sheet));
    return order;
}

// Returns how many documents were printed. A failure sets `failed` but does not stop the rest, so
// both a count above 0 and `failed` can come back.
int PrintSheets(Tprint& printer, const platform::EnhancedMetafile& metafile, int columns, int rows,
                const std::vector<bool>& selection, double sizeFactor, int copies, bool& failed) {
    failed = false;
    int printed = 0;
    const QImage* bitmap = CompositionBitmap ? CompositionBitmap.get() : nullptr;
    if (columns * rows > 1) {
        for (int sheet : SheetPrintOrder(selection, copies)) {
            // Undoes the row-by-row numbering: with 3 columns, sheet 4 is row 1, column 1.
            const int row = sheet / columns;
            const int column = sheet % columns;
            const bool done = bitmap != nullptr ? printer.PrintTile(*bitmap, row, column, sizeFactor)
                                                : printer.PrintTile(metafile, row, column, sizeFactor);
            done ? ++printed : failed = true;
        }
        return printed;
    }
    // A single sheet is printed whatever the selection holds, because the dialogue lets sheets be
    // chosen only when there are several. A count of 0 or less prints nothing and is no failure.
    for (int copy = 0; copy < copies; ++copy) {
        const bool done = bitmap != nullptr ? printer.PrintCompositionBitmap()
                                            : printer.PrintMetafileAt(metafile, sizeFactor, 0, 0);
        done ? ++printed : failed = true;
    }
    return printed;
}

// Builds the widgets as children of the dialogue, so Qt deletes them with it. Sizes that depend on
// the page, and the printer's texts, are left to `Load`.
TPrnDlg::TPrnDlg(QWidget* owner) : QDialog(owner) {
    setObjectName("PrnDlg");
    setFixedSize(780, 470);
    // The class selector keeps the blue border off the child widgets.
    setStyleSheet("TPrnDlg { border: 2px solid rgb(0, 0, 255); }");
    // Serves as the grey shadow of the page: `Load` places it 10 pixels right of and below the
    // preview, and behind it.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setAutoFillBackground(true);
    QPalette shadow = Panel1->palette();
    shadow.setColor(QPalette::Window, QColor(128, 128, 128));
    Panel1->setPalette(shadow);
    Preview = new PreviewBox(this);
    Preview->setObjectName("Preview");
    Preview->setGeometry(kPreviewLeft, kPreviewTop, kPreviewSide, kPreviewSide);

    const int x = 470;
    PaperLabel = Label(this, "PaperLabel", QRect(x, 10, 300, 20));
    Label1 = Label(this, "Label1", QRect(x, 30, 300, 20));
    PrinterList = new QComboBox(this);
    PrinterList->setObjectName("PrinterList");
    PrinterList->setGeometry(x, 55, 300, 26);
    SetUpButton = Button(this, "SetUpButton", "", QRect(x, 85, 140, 28));
    StretchBut = Button(this, "StretchBut", "Stretch", QRect(x + 160, 85, 140, 28));
    OrientationGroup = new QGroupBox(this);
    OrientationGroup->setObjectName("OrientationGroup");
    OrientationGroup->setGeometry(x, 118, 300, 70);
    PortraitButton = new QRadioButton(OrientationGroup);
    PortraitButton->setGeometry(10, 20, 280, 20);
    LandscapeButton = new QRadioButton(OrientationGroup);
    LandscapeButton->setGeometry(10, 44, 280, 20);
    MultiplyLabel = Label(this, "MultiplyLabel", QRect(x, 196, 120, 24));
    Multiplier = new QComboBox(this);
    Multiplier->setObjectName("Multiplier");
    Multiplier->setEditable(true);
    for (const char* factor : kFactors)
        Multiplier->addItem(factor);
    Multiplier->setGeometry(x + 125, 196, 80, 24);
    auto* percent = new QLabel("%", this);
    percent->setGeometry(x + 210, 196, 20, 24);
    Copies = new QLineEdit("1", this);
    Copies->setObjectName("Copies");
    Copies->setGeometry(x + 125, 226, 80, 24);
    CopiesLabel = Label(this, "CopiesLabel", QRect(x + 210, 226, 80, 24));
    Details = new QPlainTextEdit(this);
    Details->setObjectName("Details");
    Details->setReadOnly(true);
    Details->setGeometry(x, 256, 300, 50);
    SelectAllBut = Button(this, "SelectAllBut", "", QRect(x, 312, 145, 26));
    DeselectBut = Button(this, "DeselectBut", "", QRect(x + 155, 312, 145, 26));
    Label2 = Label(this, "Label2", QRect(kPreviewLeft, 452, 460, 16));
    Label2->setText("Choose a composition printer with larger paper - see File - System set-up");
    // Stays hidden until `Load` finds the composition paper too narrow for the page.
    Label2->setVisible(false);
    PrnToEMF = Button(this, "PrnToEMF", "", QRect(x, 346, 300, 26));
    PrnToRaster = Button(this, "PrnToRaster", "", QRect(x, 376, 300, 26));
    PreviewBut = Button(this, "PreviewBut", "Preview", QRect(x, 410, 90, 30));
    PrintButton = Button(this, "PrintButton", "", QRect(x + 100, 410, 95, 30));
    CancelButton = Button(this, "CancelButton", "", QRect(x + 205, 410, 95, 30));

    setWindowTitle(QString::fromStdString(TextOfId(1011, "Print")));
    PrintButton->setText(QString::fromStdString(TextOfId(1011, "Print")));
    SetUpButton->setText(QString::fromStdString(TextOfId(1010, "Printer set up")));
    OrientationGroup->setTitle(QString::fromStdString(TextOfId(9358, "Paper orientation")));
    PortraitButton->setText(QString::fromStdString(TextOfId(9353, "Portrait orientation")));
    LandscapeButton->setText(QString::fromStdString(TextOfId(9354, "Landscape orientation")));
    CancelButton->setText(QString::fromStdString(TextOfId(10001, "&Cancel")));
    MultiplyLabel->setText(QString::fromStdString(TextOfId(9372, "Multiply size")));
    SelectAllBut->setText(QString::fromStdString(TextOfId(9647, "Select all sheets")));
    DeselectBut->setText(QString::fromStdString(TextOfId(9648, "De-select all sheets")));
    CopiesLabel->setText(QString::fromStdString(TextOfId(9362, "copies")));
    PrnToEMF->setText(QString::fromStdString(TextOfId(8424, "\"Print\" to Enhanced MetaFile")));
    PrnToRaster->setText(QString::fromStdString(TextOfId(8425, "\"Print\" to raster file")));

    // Connected after the factors were added: the first item added becomes the current text and
    // would otherwise run `MultiplierChange` before a page is loaded.
    connect(Multiplier, &QComboBox::currentTextChanged, this, [this] { MultiplierChange(); });
    // `activated` comes only from the user's choice, so setting the list's text in code does not
    // select the printer again.
    connect(PrinterList, &QComboBox::activated, this, [this] { PrinterListChange(); });
    connect(SetUpButton, &QPushButton::clicked, this, [this] { SetUpButtonClick(); });
    connect(PortraitButton, &QRadioButton::clicked, this, [this] { OrientationClick(false); });
    connect(LandscapeButton, &QRadioButton::clicked, this, [this] { OrientationClick(true); });
    connect(SelectAllBut, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(DeselectBut, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PrnToEMF, &QPushButton::clicked, this, [this] { PrnToEMFClick(); });
    connect(PrnToRaster, &QPushButton::clicked, this, [this] { PrnToRasterClick(); });
    connect(PreviewBut, &QPushButton::clicked, this, [this] { PreviewButClick(); });
    connect(StretchBut, &QPushButton::clicked, this, [this] { ShowStretchDialog(this); });
}

TPrnDlg::~TPrnDlg() {
    // A later print renders the page again.
    FreeCompositionBitmaps();
}

Tprint& TPrnDlg::Printer() const {
    return ThePrintManager();
}

// Fills the dialogue from a metafile and answers false when the user picks no file or the file
// cannot be loaded. It must run to its end before the dialogue is shown, as painting relies on the
// background image, the sheet count and the scale made here.
bool TPrnDlg::Load(const std::string& file) {
    m_file = file;
    // An empty name asks the user for a file. This comes before the wait cursor is set, so giving
    // up here has nothing to restore.
    if (m_file.empty() && !ChooseFile(kPickerSlot, m_file, "emf"))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Holds `MultiplierChange` back while the factor box is set to 100, when the page is not yet
    // loaded.
    m_loading = true;
    m_factor = 1.0;
    Tprint& printer = Printer();
    PrinterList->clear();
    // Without a printer, printing and set-up are switched off, but the page can still be viewed
    // and exported.
    if (!printer.PrintersAvailable) {
        PrinterList->addItem("no printer");
        PrintButton->setEnabled(false);
        SetUpButton->setEnabled(false);
    } else {
        for (const std::string& name : printer.PrinterNames())
            PrinterList->addItem(QString::fromStdString(name));
        PrinterList->setCurrentText(QString::fromStdString(printer.CurrentPrinterName));
    }
    Multiplier->setCurrentText("100");
    std::string message;
    const bool loaded = m_meta.LoadFromFile(m_file, message);
    if (!loaded) {
        // This early exit has to undo the cursor and the loading flag itself, or the wait cursor
        // would stay and factor changes would go on being ignored.
        QApplication::restoreOverrideCursor();
        m_loading = false;
        TellUser(message);
        return false;
    }
    m_pageWidth = m_meta.HundredthMmWidth() / 100.0;
    m_pageHeight = m_meta.HundredthMmHeight() / 100.0;
    // The composition paper is compared with the page's shorter side, so orientation does not
    // matter, with 6 mm of slack: a width of 210 shows the hint for a page of 420 x 297, a width
    // of 291 does not.
    Label2->setVisible(printer.CompositionWidth + 6 < std::min(m_pageWidth, m_pageHeight));
    // A page without height counts as square, which avoids dividing by zero.
    m_ratio = m_pageHeight > 0 ? m_pageWidth / m_pageHeight : 1;
    printer.SheetsNeeded(m_meta, m_factor, m_columns, m_rows);
    // One flag for each sheet, all chosen at first.
    m_selection.assign(static_cast<size_t>(m_columns * m_rows), true);

    QRect box(kPreviewLeft, kPreviewTop, kPreviewSide, kPreviewSide);
    if (m_ratio >= 1) {
        // A 297 x 210 mm page has a ratio of 1.414 and becomes 440 x 311 pixels. The lower bound
        // of 1 keeps an extremely long page from giving an empty image.
        const int height = std::max(1, static_cast<int>(std::lround(box.width() / m_ratio)));
        // The box is centred in the dialogue's height; `this->` is needed because the local
        // `height` hides the method.
        box = QRect(kPreviewLeft, (this->height() - height) / 2, box.width(), height);
    } else {
        const int width = std::max(1, static_cast<int>(std::lround(box.height() * m_ratio)));
        // A tall page takes the full height and is centred across the preview square: 311 pixels
        // of width start at 10 + 129 / 2 = 74.
        box = QRect(kPreviewLeft + (kPreviewSide - width) / 2, kPreviewTop, width, box.height());
    }
    Preview->setGeometry(box);
    Panel1->setGeometry(box.translated(10, 10));
    Panel1->lower();

    // The page is drawn once into this image, so a repaint copies it instead of playing the
    // metafile again.
    m_back = QImage(box.size(), QImage::Format_RGB32);
    m_back.fill(Qt::white);
    // With a composition preview the page is shown from that bitmap, and saving as a metafile is
    // switched off.
    if (CompositionPreview) {
        QPainter painter(&m_back);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), box.size()), *CompositionPreview);
        PrnToEMF->setEnabled(false);
    } else {
        platform::PainterCanvas canvas(&m_back);
        platform::PlayMetafile(canvas, m_meta, platform::CanvasRect{0, 0, box.width(), box.height()});
    }
    PrnToRaster->setEnabled(true);
    m_loading = false;
    PrinterTexts();
    // Needs the preview's final width for the scale, so it comes after the geometry was set.
    SheetDetails();
    QApplication::restoreOverrideCursor();
    return true;
}

// Shows what the print manager holds now and changes nothing in it. `setChecked` does not emit
// `clicked`, so marking the orientation does not lead back into `OrientationClick`.
void TPrnDlg::PrinterTexts() {
    Tprint& printer = Printer();
    PaperLabel->setText(
        QString::fromStdString(printer.PaperNameText + "  " + std::to_string(printer.Resolution) + "dpi"));
    Label1->setText(QString::fromStdString(PaperSizeTextWithUnit(printer.PageWidth) + " x " +
                                           PaperSizeTextWithUnit(printer.PageHeight)));
    (printer.Landscape ? LandscapeButton : PortraitButton)->setChecked(true);
}

void TPrnDlg::RecomputeSheets() {
    const int oldCount = m_columns * m_rows;
    Printer().SheetsNeeded(m_meta, m_factor, m_columns, m_rows);
    // The user's choice of sheets survives while their number stays the same; a new number makes
    // the old flags meaningless, so every sheet is chosen again.
    if (m_columns * m_rows != oldCount || m_selection.size() != static_cast<size_t>(m_columns * m_rows))
        m_selection.assign(static_cast<size_t>(m_columns * m_rows), true);
}

// The common last step after a change of printer, orientation or factor. The printer is refreshed
// first because the sheet count depends on its page and printable size.
void TPrnDlg::SheetDetails() {
    Printer().RefreshPrinter();
    // The count shown is the one for the factor now in force.
    RecomputeSheets();
    Details->setPlainText(QString::fromStdString("Image: " + PaperSizeTextWithUnit(m_pageWidth * m_factor) +
                                                 " x " + PaperSizeTextWithUnit(m_pageHeight * m_factor) +
                                                 "\nSheets of paper required: " + std::to_string(m_columns) +
                                                 " x " + std::to_string(m_rows)));
    // One scale serves both directions, as the preview keeps the page's ratio: 297 mm over 440
    // pixels is 0.675 mm per pixel. It refers to the unscaled page and so does not depend on the
    // factor.
    m_mmPerPixel = Preview->width() > 0 ? m_pageWidth / Preview->width() : 1;
    // With a single sheet there is nothing to choose, which matches `PreviewClick` and
    // `PrintSheets` ignoring the selection then.
    const bool several = m_columns * m_rows > 1;
    SelectAllBut->setEnabled(several);
    DeselectBut->setEnabled(several);
    Preview->update();
}

// Runs for each character typed as well as for a choice from the list: typing "140" into an empty
// box passes through the factors 0.01 and 0.14 before 1.4.
void TPrnDlg::MultiplierChange() {
    if (m_loading)
        return;
    bool ok = false;
    const double value = Multiplier->currentText().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) {
        // Not a number: the box shows 100 again and the factor stays.
        const QSignalBlocker blocker(Multiplier);
        // Without the blocker this would call `MultiplierChange` again and set the factor to 1.
        Multiplier->setCurrentText("100");
        return;
    }
    m_factor = value / 100;
    SheetDetails();
}

void TPrnDlg::PrinterListChange() {
    Printer().SelectPrinter(PrinterList->currentText().toStdString());
    PrinterTexts();
    SheetDetails();
}

void TPrnDlg::SetUpButtonClick() {
    Tprint& printer = Printer();
    // The answer is not used: list, sheets and texts are brought up to date after a cancelled
    // set-up as well.
    printer.PrinterSetup(this);
    if (printer.PrintersAvailable)
        PrinterList->setCurrentText(QString::fromStdString(printer.CurrentPrinterName));
    else
        PrinterList->setCurrentIndex(0);
    SheetDetails();
    PrinterTexts();
}

// Turning the paper changes how many columns and rows the page needs, so the sheets are counted
// again after the manager has taken the new orientation.
void TPrnDlg::OrientationClick(bool landscape) {
    Printer().SetOrientation(landscape);
    PrinterTexts();
    SheetDetails();
}

// With every sheet de-selected, the print button prints nothing and the dialogue stays open.
void TPrnDlg::SelectAll(bool selected) {
    std::fill(m_selection.begin(), m_selection.end(), selected);
    Preview->update();
}

void TPrnDlg::PreviewClick(const QPoint& point) {
    if (m_columns * m_rows < 2)
        return;
    // The rectangles date from the last paint, while the flags may have been recounted since, so
    // the loop stops at the shorter of the two.
    for (size_t sheet = 0; sheet < m_sheetRects.size() && sheet < m_selection.size(); ++sheet)
        if (m_sheetRects[sheet].contains(point))
            m_selection[sheet] = !m_selection[sheet];
    Preview->update();
}

void TPrnDlg::PaintPreview(QPainter& painter) {
    painter.drawImage(QPoint(0, 0), m_back);
    const Tprint& printer = Printer();
    // Rebuilt at each paint; for a single sheet it stays empty.
    m_sheetRects.clear();
    if (m_columns * m_rows == 1) {
        // The margin lines are placed at the page's own scale, so they are shown only at 100
        // percent.
        if (m_factor != 1)
            return;
        painter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
        painter.setBackgroundMode(Qt::TransparentMode);
        // Millimetres to preview pixels: a 5 mm margin at 0.675 mm per pixel lies at 7. The right
        // and bottom lines mirror this from the last pixel.
        const int x = static_cast<int>(std::lround(printer.LeftMargin / m_mmPerPixel));
        const int y = static_cast<int>(std::lround(printer.TopMargin / m_mmPerPixel));
        const int right = Preview->width() - 1 - x;
        const int bottom = Preview->height() - 1 - y;
        painter.drawLine(x, 0, x, Preview->height());
        painter.drawLine(right, 0, right, Preview->height());
        painter.drawLine(0, y, Preview->width(), y);
        painter.drawLine(0, bottom, Preview->width(), bottom);
        return;
    }
    const QColor unselected =
        platform::ScreenBitsPerPixel() <= 8 ? QColor(192, 192, 192) : QColor(220, 220, 220);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            double left, top, right, bottom;
            // `TileRect` answers in millimetres of the unscaled page, so the same scale fits at
            // each factor: 105 mm at 0.675 mm per pixel falls on pixel 156.
            printer.TileRect(column, row, m_factor, left, top, right, bottom);
            const QRect sheet(QPoint(static_cast<int>(std::lround(left / m_mmPerPixel)),
                                     static_cast<int>(std::lround(top / m_mmPerPixel))),
                              QPoint(static_cast<int>(std::lround(right / m_mmPerPixel)),
                                     static_cast<int>(std::lround(bottom / m_mmPerPixel))));
            // Added row by row, so the position here equals row * columns + column, the index into
            // `m_selection`.
            m_sheetRects.push_back(sheet);
            if (!m_selection[static_cast<size_t>(row * m_columns + column)]) {
                // The mask-pen mix: the page shows through, darkened.
                painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                // The colours are combined bit by bit: white (255) and 220 give 220, while black
                // stays 0, so lines and text remain readable. The normal mode has to return before
                // the outline, or the red frame would be mixed in the same way.
                painter.fillRect(sheet, unselected);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            painter.setPen(QPen(Qt::red, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(sheet);
        }
    }
}

void TPrnDlg::PrintButtonClick() {
    // Text that is not a whole number counts as 0 copies, so nothing is printed and the dialogue
    // stays open.
    const int copies = WholeNumber(Copies->text()).value_or(0);
    bool failed = false;
    const int printed =
        PrintSheets(Printer(), m_meta, m_columns, m_rows, m_selection, m_factor, copies, failed);
    // A failure closes the dialogue as rejected even when other sheets were printed.
    if (failed) {
        done(QDialog::Rejected);
        return;
    }
    // Nothing printed (no copies, no sheet chosen): the dialogue stays for another choice.
    if (printed > 0)
        accept();
}

void TPrnDlg::PrnToEMFClick() {
    std::string target;
    if (!ChooseSaveFile(kPickerSlot, target, "emf"))
        return;
    std::string message;
    // Writes the metafile as it was loaded; the size factor and the chosen sheets have no effect
    // on it. After a failed save the dialogue stays open.
    if (!m_meta.SaveToFile(target, message)) {
        TellUser(message);
        return;
    }
    done(kSaved);
}

void TPrnDlg::PrnToRasterClick() {
    // Without a composition bitmap the page itself goes to the raster export.
    if (!CompositionBitmap) {
        // When the export answers false the dialogue stays open.
        if (ShowPageRasterExport(m_file))
            done(kSaved);
        return;
    }
    std::string target;
    if (!ChooseSaveFile(kPickerSlot, target, "bmp"))
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The BMP is first encoded in memory, and the target is replaced only if that worked, so a
    // failed encoding leaves an existing file as it was.
    if (!CompositionBitmap->convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP") ||
        !platform::ReplaceFileContent(target,
                                      std::string(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        TellUser(target + ": the bitmap could not be written");
        return;
    }
    done(kSaved);
}

void TPrnDlg::PreviewButClick() {
    // The viewer needs a file, and "preview.bmp" is not written here: it has to be in the
    // temporary folder already when a composition preview exists.
    if (CompositionPreview)
        ViewImageFullscreen(TempFolder() + "preview.bmp");
    else
        ShowImagePreview(this, m_file);
}

void TPrnDlg::keyPressEvent(QKeyEvent* event) {
    // The key is offered to the screen grab only while the print button has the focus; it then
    // goes on to `QDialog`, so Escape and Enter keep their usual effect.
    if (PrintButton->hasFocus())
        ScreenGrabKey(PrintButton, event->key(), ShiftBits(event->modifiers()));
    QDialog::keyPressEvent(event);
}

// True only when something was printed and no document failed; cancelling gives false. The
// composition bitmaps are freed on return, even when loading failed, because the dialogue's
// destructor does it.
bool ShowPrintDialogue(const std::string& metafileFile) {
    TPrnDlg dialog;
    if (!dialog.Load(metafileFile))
        return false;
    return dialog.exec() == QDialog::Accepted;
}
