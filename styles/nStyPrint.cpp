// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyPrint.h"

#include "layout/nPrintBase2.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bbase_drawing.h"
#include "base/nKTdlg.h"
#include "base/npWait.h"
#include "render/nLabelBox.h"
#include "render/npoly.h"
#include "styles/nStyleFile.h"
#include "styles/nSymb.h"
#include "vector/btypes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Lays a style set out as printed pages and runs the dialog that prints them. The panel turns page
// height, caption and style range into strips per page and a page count, and its setters end in
// Layout so that these figures stay in step. RenderPage redraws one shared strip metafile for each
// slot and plays it onto a sheet. PrintStylePages takes the sheets in page order and hands them to
// a sink, which PrintStyleSet points at the printer while its dialog, and with it the portrait
// setting, still exists.
constexpr double kStripWidthMm = 180;
constexpr double kStripHeightMm = 20;
constexpr double kMargin = 15;
constexpr double kCaptionDrop = 8;
constexpr double kUnitsPerMm = 10;
constexpr double kTextHeightMm = 4.5;
constexpr double kCaptionHeightMm = 5;
constexpr int kDisplayLabel = 2;
constexpr int kCentred = 1;
constexpr const char* kSampleCaption = "Abc";

int Units(double mm) {
    return static_cast<int>(std::lround(mm * kUnitsPerMm));
}

// The point given is the left end of the baseline, so yMm is where the letters stand, not their
// top. The earlier font is selected back at the end; text colour, alignment and background mode
// stay as set here.
void WriteText(platform::DeviceContext& canvas, double xMm, double yMm, double heightMm,
               const std::string& text) {
    platform::FontSpec font;
    font.height = -Units(heightMm);
    font.face = "Arial";
    const platform::FontSpec before = canvas.SelectFont(font);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignBaseline);
    canvas.SetTextColour(0);
    canvas.TextOut(Units(xMm), Units(yMm), text);
    canvas.SelectFont(before);
}

// The frame treats the strip's drawing units as pixels, 10 to the millimetre, to match the
// positions that Units gives.
void Label(platform::DeviceContext& canvas, const TStyleRec& style, int objectKind, double xMm, double yMm) {
    TlabelFrame frame;
    frame.pixelsPerMM = kUnitsPerMm;
    frame.metresPerPixel = 1;
    frame.mirror = false;
    DrawObjectLabel(canvas, kSampleCaption, kDisplayLabel, style, objectKind, kCentred, 0, 0, false,
                    Units(xMm), Units(yMm), frame);
}

} // namespace

TStylePanel::TStylePanel(const std::string& path) : m_path(path) {
    // Held sets are dropped first, so the count comes from the file as it is now. An empty or
    // unreadable set gives a count of 0 and a last style of -1, which Layout sees as an empty
    // range.
    ResetStyleCache();
    m_count = StyleCount(path);
    m_last = m_count - 1;
    m_strip.SetWidthMm(kStripWidthMm);
    m_strip.SetHeightMm(kStripHeightMm);
    Layout();
}

// Must run after any change of height, caption or range. A 297 mm page without caption has 267 mm
// between its margins, which gives 13 strips; a caption moves the top from 15 to 23 mm, leaving
// 259 mm and 12 strips. The lower bound of 0 covers pages shorter than their margins.
void TStylePanel::Layout() {
    m_top = kMargin + (m_caption.empty() ? 0 : kCaptionDrop);
    m_perPage =
        std::max(0, static_cast<int>(std::trunc((m_pageHeight - (m_top + kMargin)) / kStripHeightMm)));
    const int styles = m_last - m_first + 1;
    // Rounds up, so a part-filled last page counts: 25 styles at 13 per page give 37 / 13 = 2
    // pages, and at 12 per page 36 / 12 = 3. A first style above the last gives 0 pages, as does a
    // page without room, which also keeps the division from a zero divisor.
    m_pages = m_perPage > 0 && styles > 0 ? (styles + m_perPage - 1) / m_perPage : 0;
}

void TStylePanel::SetPageSize(double height) {
    m_pageHeight = height;
    Layout();
}

void TStylePanel::SetFirst(int n) {
    // The inner max keeps the upper bound at 0 for an empty set, since std::clamp needs bounds in
    // order. First and last are not compared with each other; Layout deals with a reversed range.
    m_first = std::clamp(n, 0, std::max(m_count - 1, 0));
    Layout();
}

void TStylePanel::SetLast(int n) {
    m_last = m_count == 0 ? -1 : std::clamp(n, 0, m_count - 1);
    Layout();
}

void TStylePanel::SetCaption(const std::string& text) {
    m_caption = text;
    Layout();
}

// Each call replaces the picture of the style before it, so a caller must play or copy the strip
// before asking for the next style.
void TStylePanel::DrawStyle(int n) {
    ReadStyle(m_style, m_path, n);
    m_strip.Clear();
    platform::DeviceContext& canvas = m_strip.Canvas();
    SelectNewBrush(canvas, BaseWhite);
    FillWholeRect(canvas, platform::CanvasRect{0, 0, Units(kStripWidthMm), Units(kStripHeightMm)});

    // The strip is drawn y down in tenths of a millimetre, so the object painter takes its
    // points as they are (no flip).
    const platform::CanvasRect strip{0, 0, Units(kStripWidthMm), Units(kStripHeightMm)};
    gobRecPtr polygon = NewObjectRecord();
    polygon->kind = ObjectPolygon;
    // The last point repeats the first to close the ring. The rectangle spans 23 to 60 mm across
    // and 3 to 17 mm down, so its label goes to the centre, 41.5 and 10.
    for (const auto& [x, y] : {std::pair{23, 3}, {60, 3}, {60, 17}, {23, 17}, {23, 3}})
        AddObjectNode(polygon.get(), Real48(Units(x)), Real48(Units(y)));
    DrawMapObject(canvas, *polygon, m_style, 0, 0, 1, kUnitsPerMm, strip, 0, false);
    canvas.RemoveClip();
    Label(canvas, m_style, ObjectPolygon, 41.5, 10);

    const bool translucent = (m_style.SymbolFlags() & SymbolTranslucentFills) != 0;
    DrawStyleSymbol(canvas, m_style, translucent, false, kUnitsPerMm, 1, 0, 0, 0, Units(11), Units(75));
    Label(canvas, m_style, ObjectPoint, 75, 11);

    std::string name;
    // The name lookup takes a 16-bit number, so n is limited to that range rather than left to
    // wrap round to another style's name.
    ReadStyleName(m_path, static_cast<uint16_t>(std::clamp(n, 0, 65535)), name);
    WriteText(canvas, 90, 11, kTextHeightMm, name);
    WriteText(canvas, 0.5, 11, kTextHeightMm, "Style " + std::to_string(n));
    // The strip's canvas is closed before RenderPage plays the strip onto the sheet.
    m_strip.CloseCanvas();
}

std::unique_ptr<Temf> TStylePanel::RenderPage(int page) {
    if (page < 0 || page >= m_pages || m_perPage <= 0 || m_last < m_first)
        return nullptr;
    auto sheet = std::make_unique<Temf>();
    sheet->SetWidthMm(pageWidth);
    sheet->SetHeightMm(m_pageHeight);
    platform::DeviceContext& canvas = sheet->Canvas();
    // The caption's baseline lies at 15 + 5 = 20 mm, above the first strip, which Layout has moved
    // down to 23 mm.
    if (!m_caption.empty())
        WriteText(canvas, kMargin, kMargin + kCaptionHeightMm, kCaptionHeightMm, m_caption);
    for (int slot = 0; slot < m_perPage; ++slot) {
        // With 13 strips per page and a first style of 5, page 1 starts at 13 + 5 = 18. The last
        // page may run out of styles before it runs out of slots, hence the break.
        const int n = page * m_perPage + m_first + slot;
        if (n > m_last)
            break;
        DrawStyle(n);
        const double top = m_top + kStripHeightMm * slot;
        m_strip.Play(canvas, platform::CanvasRect{Units(kMargin), Units(top), Units(kMargin + kStripWidthMm),
                                                  Units(top + kStripHeightMm)});
    }
    sheet->CloseCanvas();
    return sheet;
}

int PrintStylePages(TStylePanel& panel, const TstylePageSink& sink) {
    if (panel.Pages() <= 0 || !sink)
        return 0;
    TprogressScope progress("Printing styles", panel.Pages());
    int printed = 0;
    for (int page = 0; page < panel.Pages(); ++page) {
        // Asked before the page is rendered, so an abort costs no further drawing and the count
        // holds just the pages already handed on.
        if (!ProgressFraction(page, panel.Pages()))
            break;
        std::unique_ptr<Temf> sheet = panel.RenderPage(page);
        if (!sheet)
            break;
        // The sheet is destroyed at the end of this pass, so the sink must finish with it before
        // returning and keep no reference.
        sink(*sheet);
        ++printed;
    }
    return printed;
}

// ---- the dialog

TStyPrint::TStyPrint(QWidget* owner, const std::string& path, const std::string& caption)
    : QWidget(owner), m_panel(path) {
    CaptionLabel = new QLabel(QStringLiteral("Caption"), this);
    CaptionEdit = new QLineEdit(QString::fromStdString(caption), this);
    PrinterLine = new QLabel(QStringLiteral("Printer: none"), this);
    if (Tprint* printer = PrintManager()) {
        // The old orientation is saved before the switch, and the page size is read after it, so
        // the panel is laid out for portrait. Without a print manager the panel keeps its 210 x
        // 297 mm.
        m_wasLandscape = printer->Landscape;
        m_switchedPrinter = true;
        printer->SetOrientation(false);
        m_panel.pageWidth = printer->PageWidth;
        m_panel.SetPageSize(printer->PageHeight);
        PrinterLine->setText(
            QString::fromStdString("Printer: " + printer->CurrentPrinterName + "  " + printer->PaperNameText));
    }
    StartLabel = new QLabel(QStringLiteral("Start style"), this);
    StartEdit = new QLineEdit(QString::number(m_panel.First()), this);
    FinishLabel = new QLabel(QStringLiteral("Finish style"), this);
    FinishEdit = new QLineEdit(QString::number(m_panel.Last()), this);
    CountLine = new QLabel(this);
    PagesLine = new QLabel(this);
    // Set before Refresh, because a caption can lower the number of strips per page. The boxes are
    // wired to textEdited, which Qt sends for the user's typing but not for text set by code.
    m_panel.SetCaption(caption);
    QObject::connect(CaptionEdit, &QLineEdit::textEdited, this, [this] { CaptionChange(); });
    QObject::connect(StartEdit, &QLineEdit::textEdited, this, [this] { StartChange(); });
    QObject::connect(FinishEdit, &QLineEdit::textEdited, this, [this] { FinishChange(); });
    Refresh();
    resize(340, 180);
}

TStyPrint::~TStyPrint() {
    // The manager is asked for again rather than kept from the constructor. Portrait needs no
    // action, as the frame had left it that way.
    if (Tprint* printer = PrintManager(); printer != nullptr && m_switchedPrinter && m_wasLandscape)
        printer->SetOrientation(true);
}

void TStyPrint::resizeEvent(QResizeEvent*) {
    CaptionLabel->setGeometry(8, 10, 80, 20);
    CaptionEdit->setGeometry(90, 8, width() - 98, 22);
    PrinterLine->setGeometry(8, 38, width() - 16, 20);
    StartLabel->setGeometry(8, 68, 80, 20);
    StartEdit->setGeometry(90, 66, 60, 22);
    FinishLabel->setGeometry(170, 68, 80, 20);
    FinishEdit->setGeometry(250, 66, 60, 22);
    CountLine->setGeometry(8, 100, width() - 16, 20);
    PagesLine->setGeometry(8, 124, width() - 16, 20);
}

void TStyPrint::CaptionChange() {
    m_panel.SetCaption(CaptionEdit->text().toStdString());
    Refresh();
}

// Text that is no number, such as an emptied box, leaves the earlier start in force. A number
// outside the set is clamped in the panel while the box keeps what was typed; FinishChange works
// alike, so in a set of 40 styles a finish of 99 counts as 39.
void TStyPrint::StartChange() {
    int32_t value = 0;
    if (ParseInteger(StartEdit->text().toStdString(), value))
        m_panel.SetFirst(value);
    Refresh();
}

void TStyPrint::FinishChange() {
    int32_t value = 0;
    if (ParseInteger(FinishEdit->text().toStdString(), value))
        m_panel.SetLast(value);
    Refresh();
}

void TStyPrint::Refresh() {
    CountLine->setText(QStringLiteral("%1 style in set,  %2 styles per page")
                           .arg(m_panel.Count())
                           .arg(m_panel.StylesPerPage()));
    PagesLine->setText(QStringLiteral("%1 pages").arg(m_panel.Pages()));
}

void PrintStyleSet(const std::string& path, const std::string& caption) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Print style set"));
    // The dialog is the frame's Qt parent and outlives the printing below, so the frame's panel
    // can still be used after exec returns.
    auto* frame = new TStyPrint(&dialog, path, caption.empty() ? path : caption);
    dialog.PlaceFrame(frame);
    // Without a printer nothing can be printed: OK stays unavailable rather than answer as if
    // it had printed.
    Tprint* printer = PrintManager();
    dialog.OKBut->setEnabled(printer != nullptr && printer->PrintersAvailable);
    if (dialog.exec() != QDialog::Accepted || printer == nullptr)
        return;
    PrintStylePages(frame->Panel(), [printer](Temf& page) { printer->PrintMetafile(page.Metafile()); });
}
