// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nEMFframe.h"

#include "app/nMapBut.h"
#include "app/qZoom.h"
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/SystemMemory.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Shows one metafile page on a widget: it loads the picture, works out where the page lies,
// renders it into a back bitmap and lays marks, guide lines and the drag box over a copy of that
// bitmap at paint time. The zoom and the two offsets are the shared state: fitting, zooming,
// scrolling and panning change them, and Render draws from them. Changes of zoom go through
// SetZoom, which centres a page that fits, sets the scroll bars and renders. Mouse events reach
// the frame from the inner view, and the page's millimetres and the view's pixels are converted by
// one pair of functions. Page size and bar values must be set before a fit, since the fits
// calculate from them.
const QColor kLightGrey(220, 220, 220);
const QColor kShadowGrey(128, 128, 128);
constexpr int kZoomControlHeight = 100;
constexpr int kBorder = 2000;       // hundredths of a millimetre of scroll room round the page
constexpr int kExtentBorder = 1000; // the 10 mm round the whole page
constexpr int kShadow = 500;        // the 5 mm drop shadow
constexpr double kMegabyte = 1048576.0;
constexpr int kLargestPage = 100000000; // a kilometre of paper, in hundredths of a millimetre
// SetZoom caps the zoom with this. Double resolution doubles it to 2e9, which still fits a 32-bit
// int, whose limit is 2147483647.
constexpr double kLargestSheet = 1e9;   // pixels across the sheet at the highest zoom

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. The rounded value must fit an int;
// the page and zoom limits above keep the sheet's sides within that.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// The viewer's glyphs: the map frame's pictures where it has one of the same meaning, a page
// arrow or a house for the page buttons.
QImage Glyph(const std::string& name) {
    if (name == "EXTENTBUT")
        return ButtonBitmap("EXTENT");
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first. A name matched by no branch
    // below comes back as this transparent square.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(QColor(0, 0, 128));
    if (name == "pageup") {
        painter.drawPolygon(QPolygon({QPoint(7, 2), QPoint(12, 9), QPoint(2, 9)}));
    } else if (name == "pagedown") {
        painter.drawPolygon(QPolygon({QPoint(7, 11), QPoint(12, 4), QPoint(2, 4)}));
    } else if (name == "gohome") {
        painter.drawPolygon(QPolygon({QPoint(7, 1), QPoint(13, 7), QPoint(1, 7)}));
        painter.drawRect(3, 7, 7, 5);
    }
    return image;
}

QToolButton* GlyphButton(QWidget* owner, const char* hint) {
    auto* button = new QToolButton(owner);
    button->setToolTip(QString::fromLatin1(hint));
    // Clicking the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

// The wait cursor for as long as a page renders.
class WaitCursor {
public:
    // Without a QApplication there is no cursor to override, so the class then does nothing at
    // either end.
    WaitCursor() : m_shown(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy of
        // this object would restore twice, which is why copying is deleted.
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

} // namespace

// Flips y, because the page counts upwards from its bottom edge and the view downwards. With zoom
// 0.02, both offsets 1000 and page height 29700, the top-left corner (0, 297) mm gives column (0 +
// 1000) * 0.02 = 20 and row (-29700 + 29700 + 1000) * 0.02 = 20.
void PageToView(const TemfPlacement& place, double xMm, double yMm, double& column, double& row) {
    column = (100 * xMm + place.offsetX) * place.zoom;
    row = (-100 * yMm + place.pageHeight + place.offsetY) * place.zoom;
}

// The exact inverse of PageToView: column 20 and row 20 of its example give (0, 297) mm again. The
// zoom must not be 0; SetZoom keeps it above that.
void ViewToPage(const TemfPlacement& place, double column, double row, double& xMm, double& yMm) {
    xMm = (column / place.zoom - place.offsetX) / 100;
    yMm = (place.pageHeight + place.offsetY - row / place.zoom) / 100;
}

// The paint box of the frame: it shows the frame's view picture and hands its mouse to the frame.
class TemfFrame::View : public QWidget {
public:
    // Tracking delivers moves with no button held, which the coordinate readout and the hand
    // cursor over marks depend on.
    View(TemfFrame* frame) : QWidget(frame), m_frame(frame) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_frame->ViewPicture());
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // Set on each press, so pressing another button while the left one is down cancels the
        // pending click.
        m_pressed = event->button() == Qt::LeftButton;
        m_frame->viewMouseDown(event->button(), at.x(), at.y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        m_frame->viewMouseMove(at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // A left press and release over the view is a click, which comes before the release.
        if (event->button() == Qt::LeftButton && m_pressed && rect().contains(at)) {
            m_pressed = false;
            // Brings the pointer's page position up to the release point first, because viewClick
            // tests the marks against it.
            m_frame->viewMouseMove(at.x(), at.y());
            m_frame->viewClick();
        }
        m_frame->viewMouseUp(event->button(), at.x(), at.y());
    }
    // Qt sends this in place of the second press. The first release has already cleared m_pressed,
    // so the release after a double click makes no second click.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_frame->viewDblClick();
    }

private:
    TemfFrame* m_frame;
    bool m_pressed = false;
};

TemfFrame::TemfFrame(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("emfFrame"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Disabled, QPalette::WindowText));
    setPalette(palette);
    view = new View(this);
    view->setObjectName(QStringLiteral("view"));
    Hscroll = new QScrollBar(Qt::Horizontal, this);
    Hscroll->setObjectName(QStringLiteral("Hscroll"));
    Vscroll = new QScrollBar(Qt::Vertical, this);
    Vscroll->setObjectName(QStringLiteral("Vscroll"));
    xyPanel = new QLabel(this);
    xyPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    xyPanel->hide();
    BitBtn1 = GlyphButton(this, "Previous page");
    BitBtn2 = GlyphButton(this, "Next page");
    BitBtn3 = GlyphButton(this, "Return to first page");
    Button1 = GlyphButton(this, "Zoom to extent");
    Button1->setIcon(QPixmap::fromImage(Glyph("EXTENTBUT")));
    Button1->show();
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    zoomControl = new Tzoom(this);
    zoomControl->OnZoom = [this](Tzoom&) { ZoomControlChanged(); };

    connect(BitBtn1, &QToolButton::clicked, this, [this] {
        if (OnPreviousPage)
            OnPreviousPage(*this);
    });
    connect(BitBtn2, &QToolButton::clicked, this, [this] {
        if (OnNextPage)
            OnNextPage(*this);
    });
    connect(BitBtn3, &QToolButton::clicked, this, [this] {
        if (OnFirstPage)
            OnFirstPage(*this);
    });
    connect(Button1, &QToolButton::clicked, this, [this] { ZoomToExtent(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    for (QScrollBar* bar : {Hscroll, Vscroll}) {
        // A value change during a thumb drag only records the offset. The release has its own
        // connection, since letting go of the thumb need not change the value again.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] { BarScrolled(bar, bar->isSliderDown()); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, bar] { BarScrolled(bar, false); });
        // A click in the trough moves by the large change, not by the thumb's size.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
            // Qt emits this signal after it has moved the slider position but before it takes over
            // the value. So value() is still the old one, and the position set here replaces Qt's
            // own page step.
            const Bar& values = bar == Hscroll ? m_horizontal : m_vertical;
            if (action == QAbstractSlider::SliderPageStepAdd)
                bar->setSliderPosition(bar->value() + std::max(1, values.largeChange));
            else if (action == QAbstractSlider::SliderPageStepSub)
                bar->setSliderPosition(bar->value() - std::max(1, values.largeChange));
        });
    }
    resize(ScaledPixels(300), ScaledPixels(300));
    // Qt holds back the resize event of a widget that is not shown yet, so the layout and the
    // bitmap are prepared here directly.
    LayOut();
    ResizeBackBitmap();
}

TemfFrame::~TemfFrame() {
    // The destructor stands in this file because the header only forward declares the metafile
    // class, and a unique_ptr needs the complete type to delete it.
    ClearImage();
}

TemfPlacement TemfFrame::Placement() const {
    return {m_zoom, m_offsetX, m_offsetY, m_pageHeight};
}

// Counts as a preset only when both sides are above 0; otherwise the next OpenMetafile overwrites
// both. Nothing is redrawn, and the scroll bars take the new size when a file is opened.
void TemfFrame::SetPageSize(int hundredthMmWidth, int hundredthMmHeight) {
    m_pageWidth = std::clamp(hundredthMmWidth, 0, kLargestPage);
    m_pageHeight = std::clamp(hundredthMmHeight, 0, kLargestPage);
    m_pagePreset = m_pageWidth > 0 && m_pageHeight > 0;
}

// Places the children by hand from the current flags and must run again after a change to page
// mode, the readout, the page buttons or the tool buttons. The right column and the bottom row are
// one item height, b, thick.
void TemfFrame::LayOut() {
    const int b = ScaledItemHeight();
    const int w = width();
    const int h = height();
    const bool zoomShown = ZoomButtons && !PageMode;
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // frame has not been shown, and the buttons would then get no room.
    const bool pageButtons = !BitBtn1->isHidden();
    // Page mode has no horizontal bar, so the view takes the bottom row as well.
    if (PageMode)
        view->setGeometry(0, 0, std::max(0, w - b), h);
    else
        view->setGeometry(0, 0, std::max(0, w - b), std::max(0, h - b));

    const int readout = CoordinateReadout && !PageMode ? ScaledPixels(120) : 0;
    const int buttons = m_toolButtons ? 3 * b : 0;
    // The bar fills what the readout and the tools leave. With w = 300, b = 20, three tools and no
    // readout it is 300 - 20 - 60 = 220 wide, and the zoom tool starts at 300 - 80 = 220.
    Hscroll->setGeometry(readout, h - b, std::max(0, w - b - buttons - readout), b);
    Hscroll->setVisible(!PageMode);
    xyPanel->setGeometry(0, h - b, readout, b);
    xyPanel->setVisible(readout > 0);
    Button1->setGeometry(w - b, h - b, b, b);
    Button1->setVisible(zoomShown && !m_toolButtons);
    zoomControl->setGeometry(w - b, h - b - kZoomControlHeight, b, kZoomControlHeight);
    zoomControl->setVisible(zoomShown);

    const int top = pageButtons ? b : 0;
    // The right column is cut from the bottom up. With h = 300, b = 20, the zoom control and the
    // page buttons shown, bottom goes 280, 180, 160: the bar runs from 20 to 160, the next-page
    // button to 180 and the zoom control to 280.
    int bottom = PageMode ? h : h - b;
    if (zoomShown)
        bottom -= kZoomControlHeight;
    if (pageButtons)
        bottom -= b;
    Vscroll->setGeometry(w - b, top, b, std::max(0, bottom - top));
    BitBtn1->setGeometry(w - b, 0, b, b);
    BitBtn2->setGeometry(w - b, std::max(top, bottom), b, b);
    BitBtn3->setGeometry(w - 2 * b, 0, b, b);
    if (m_toolButtons) {
        zoomTool->setGeometry(w - 4 * b, h - b, b, b);
        panTool->setGeometry(w - 3 * b, h - b, b, b);
        showAllBut->setGeometry(w - 2 * b, h - b, b, b);
    }
}

void TemfFrame::ResizeBackBitmap() {
    const int scale = DoubleResolution ? 2 : 1;
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    const QSize size(std::max(1, view->width() * scale), std::max(1, view->height() * scale));
    if (m_back.size() != size) {
        m_back = QImage(size, QImage::Format_RGB32);
        m_back.fill(kLightGrey);
    }
}

void TemfFrame::resizeEvent(QResizeEvent*) {
    LayOut();
    ResizeBackBitmap();
    // Starting a running timer restarts it, so a stream of resize events leads to one refit, 100
    // ms after the last.
    if (!m_fileName.empty())
        Timer1->start();
}

void TemfFrame::Timer1Timer() {
    // The timer repeats by default; stopping it here makes it fire once per burst of resizes.
    Timer1->stop();
    // A file cleared or refused since the resize leaves nothing to refit.
    if (m_fileName.empty() || m_picture == nullptr)
        return;
    if (PageMode || FitWidthOnResize)
        FitWidth();
    else
        ZoomToExtent();
}

// Loads into a local object and takes it over only on success. On failure the message is shown and
// the name and picture are dropped, so callers see an empty frame and need no cleanup of their
// own.
bool TemfFrame::LoadImage() {
    // Both ways of holding the picture read the file through the checked reader; without keep
    // handle the frame itself releases what it loaded before the next file.
    auto picture = std::make_unique<platform::EnhancedMetafile>();
    std::string reason;
    if (picture->LoadFromFile(m_fileName, reason)) {
        m_picture = std::move(picture);
        m_handleLoaded = !KeepHandle;
        return true;
    }
    std::error_code error;
    // The overload with an error code does not throw for a missing file; the message then gives
    // the size as 0.
    const uintmax_t bytes = std::filesystem::file_size(m_fileName, error);
    const double megabytes = error ? 0.0 : static_cast<double>(bytes) / kMegabyte;
    TellUser("Image loading failed\nImage size: " + FormatFixed(megabytes, 3) + " Mb\nMemory: " +
             FormatFixed(static_cast<double>(platform::AvailablePhysicalMemory()) / kMegabyte, 3) + " Mb");
    m_picture.reset();
    m_handleLoaded = false;
    m_fileName.clear();
    return false;
}

// Releases the picture and the name but draws nothing: the back bitmap keeps the old page until
// the next Render.
void TemfFrame::ClearImage() {
    m_picture.reset();
    m_handleLoaded = false;
    m_fileName.clear();
}

// The order matters: page size, then bar values, then the frame's size and layout, then the fit,
// which reads all of them. An empty name or a failed load ends in a plain grey view, with the page
// size and bars left as they were.
void TemfFrame::OpenMetafile(const std::string& file, int size, bool readout) {
    ClearImage();
    m_fileName = file;
    if (m_fileName.empty() || !LoadImage()) {
        Render();
        return;
    }
    // A size taken from the last picture is not a preset: each file brings its own.
    // A header may give any span: the page is kept to what the scroll arithmetic holds.
    if (!m_pagePreset) {
        m_pageWidth = std::clamp(m_picture->HundredthMmWidth(), 0, kLargestPage);
        m_pageHeight = std::clamp(m_picture->HundredthMmHeight(), 0, kLargestPage);
    }
    // A page 21000 wide gives a maximum of 23000, a large step of 2100 and a small step of 420.
    // The thumb size stays 0 until SetZoom knows how much of the page is in view.
    m_horizontal = {m_pageWidth + kBorder, 0, Round(m_pageWidth / 10.0), Round(m_pageWidth / 50.0)};
    m_vertical = {m_pageHeight + kBorder, 0, Round(m_pageHeight / 10.0), Round(m_pageHeight / 50.0)};
    if (size > 0)
        FitFrameSize(size);
    CoordinateReadout = readout;
    // The page buttons appear only if OnNextPage was set before the file is opened. Their
    // visibility is settled before LayOut, which reserves room by it.
    const bool pageButtons = static_cast<bool>(OnNextPage);
    BitBtn1->setVisible(pageButtons);
    BitBtn2->setVisible(pageButtons);
    if (pageButtons) {
        BitBtn1->setIcon(QPixmap::fromImage(Glyph("pageup")));
        BitBtn2->setIcon(QPixmap::fromImage(Glyph("pagedown")));
        BitBtn3->setIcon(QPixmap::fromImage(Glyph("gohome")));
    } else {
        BitBtn3->hide();
    }
    LayOut();
    ResizeBackBitmap();
    if (PageMode) {
        // Page mode scrolls without the border, so the bar ends exactly at the page's bottom edge.
        m_vertical.maximum = m_pageHeight;
        FitWidth();
        // Needs the thumb size that FitWidth has just set. For a page 29700 high with 20000 in
        // view, the step is min(9700, 20000) = 9700, which goes straight to the end.
        m_vertical.largeChange = std::min(m_vertical.maximum - m_vertical.pageSize, m_vertical.pageSize);
    } else {
        ZoomToExtent();
    }
}

void TemfFrame::ShowFile(const std::string& file) {
    OpenMetafile(file, 0, CoordinateReadout);
}

// Page size, zoom and offsets are not touched, so a file rewritten on disk appears at the same
// place. If it can no longer be read, LoadImage empties the frame and Render paints it grey.
void TemfFrame::ReloadImage() {
    if (m_fileName.empty()) {
        ClearImage();
    } else {
        m_picture.reset();
        m_handleLoaded = false;
        LoadImage();
    }
    view->update();
    Render();
}

// Gives the longer side `size` pixels and the other its share, leaving out the row taken by the
// bars. For a page of 21000 by 29700, size 620 and a row of 20, the frame becomes 444 by 620: 600
// * 0.707 = 424, plus 20.
void TemfFrame::FitFrameSize(int size) {
    if (m_pageWidth <= 0 || m_pageHeight <= 0)
        return;
    const double ratio = static_cast<double>(m_pageWidth) / m_pageHeight;
    const int row = ScaledItemHeight();
    const int inner = size - row;
    if (ratio > 1)
        resize(inner + row, Round(inner / ratio) + row);
    else
        resize(Round(ratio * inner) + row, inner + row);
    // Run directly because the resize event may come later, and the fit that follows needs the
    // view's new size.
    LayOut();
    ResizeBackBitmap();
}

// A second call does nothing. The zoom and pan buttons only switch the tool mode for later drags,
// while the show-all button acts at once.
void TemfFrame::AddToolButtons() {
    if (m_toolButtons)
        return;
    const auto tool = [this](int32_t command, int mode) {
        auto* button = new TmapBut(this);
        button->SetCommand(command);
        button->SetMode(mode);
        button->show();
        return button;
    };
    zoomTool = tool(1, 1);
    zoomTool->onClick = [this](TmapBut&) { ToolMode = ToolZoomBox; };
    panTool = tool(2, 1);
    panTool->onClick = [this](TmapBut&) { ToolMode = ToolPan; };
    showAllBut = tool(1136, 0);
    showAllBut->onClick = [this](TmapBut&) { ZoomToExtent(); };
    // Set only after all three buttons exist, because LayOut uses their pointers as soon as this
    // is true.
    m_toolButtons = true;
    LayOut();
}

// Does not repaint; the mark appears with the next paint of the view. Its place in Marks is the
// index HitMark reports.
void TemfFrame::AddMark(int32_t id, int32_t type, double left, double top, double width, double height) {
    Marks.push_back(TemfMark{left, top, width, height, id, type, true});
}

// The guard flag is needed because setRange and setValue emit valueChanged at once. An offset of
// 1000 asks for position -1000, which Qt clamps to 0; without the flag BarScrolled would write
// that 0 back and lose the offset.
void TemfFrame::ApplyBar(QScrollBar* bar, const Bar& values, int position, bool enabled) {
    m_settingBars = true;
    bar->setEnabled(enabled);
    // The value is the start of the visible part, so the range ends one thumb short of the
    // maximum: 31700 with 11700 in view stops at 20000.
    bar->setRange(0, std::max(0, values.maximum - values.pageSize));
    bar->setPageStep(std::max(1, values.pageSize));
    bar->setSingleStep(std::max(1, values.smallChange));
    bar->setValue(position);
    m_settingBars = false;
}

// Each axis is handled alone: a side larger than the view keeps the caller's offset and gets a
// live bar, a side that fits is centred and its bar disabled. Callers therefore set the offsets
// first.
void TemfFrame::SetZoom(double zoom) {
    // Written as a negated test so that NaN is caught along with zero and negative values; all of
    // them fall back to 1.
    if (!(zoom > 0) || !std::isfinite(zoom))
        zoom = 1;
    // Zooming in again and again stops before the sheet's pixels outgrow the numbers.
    const int side = std::max(m_pageWidth, m_pageHeight);
    if (side > 0)
        zoom = std::min(zoom, kLargestSheet / side);
    m_zoom = zoom;
    const int viewWidth = view->width();
    const int viewHeight = view->height();
    if (m_pageHeight * zoom > viewHeight) {
        m_vertical.pageSize = Round(viewHeight / zoom);
        ApplyBar(Vscroll, m_vertical, -m_offsetY, true);
    } else {
        // Half the spare room, turned from pixels into page units. A view 600 high at zoom 400 /
        // 23000 spans 34500, so a page 29700 high gets an offset of (34500 - 29700) / 2 = 2400.
        m_offsetY = Round((viewHeight - m_pageHeight * zoom) / (2 * zoom));
        ApplyBar(Vscroll, m_vertical, 0, false);
    }
    if (m_pageWidth * zoom > viewWidth) {
        m_horizontal.pageSize = Round(viewWidth / zoom);
        ApplyBar(Hscroll, m_horizontal, -m_offsetX, true);
    } else {
        m_offsetX = Round((viewWidth - m_pageWidth * zoom) / (2 * zoom));
        ApplyBar(Hscroll, m_horizontal, 0, false);
    }
    Render();
}

void TemfFrame::ZoomToExtent() {
    if (m_pageWidth <= 0 || m_pageHeight <= 0 || view->height() <= 0)
        return;
    m_offsetX = kExtentBorder;
    m_offsetY = kExtentBorder;
    // Comparing the proportions finds the side that limits the zoom. A view of 400 by 600 (0.667)
    // is narrower than a page of 21000 by 29700 (0.707), so the width decides: 400 / 23000, with
    // 10 mm free on the left and right.
    const double viewRatio = static_cast<double>(view->width()) / view->height();
    const double pageRatio = static_cast<double>(m_pageWidth) / m_pageHeight;
    if (viewRatio >= pageRatio)
        SetZoom(static_cast<double>(view->height()) / (m_pageHeight + kBorder));
    else
        SetZoom(static_cast<double>(view->width()) / (m_pageWidth + kBorder));
}

// A page taller than the view starts at its top, since the offset is 0; SetZoom centres a shorter
// one.
void TemfFrame::FitWidth() {
    if (m_pageWidth <= 0)
        return;
    m_offsetX = 0;
    m_offsetY = 0;
    ApplyBar(Vscroll, m_vertical, 0, Vscroll->isEnabled());
    SetZoom(static_cast<double>(view->width()) / m_pageWidth);
}

// Keeps the page point at the view's centre in place. In a view 400 wide at zoom 0.02 and offset
// 0, the centre is page x 10000; with factor 2 the offset becomes 200 / 0.04 - 10000 = -5000, and
// the centre is still 10000.
void TemfFrame::ZoomBy(double factor) {
    if (m_picture == nullptr || !(factor > 0))
        return;
    const double halfWidth = view->width() / 2.0;
    const double halfHeight = view->height() / 2.0;
    const double zoom = m_zoom * factor;
    m_offsetX = Round(halfWidth / zoom - (halfWidth / m_zoom - m_offsetX));
    m_offsetY = Round(halfHeight / zoom + (m_pageHeight + m_offsetY - halfHeight / m_zoom) - m_pageHeight);
    SetZoom(zoom);
}

void TemfFrame::ZoomControlChanged() {
    ZoomBy(zoomControl->Factor());
}

// The percentage is of the scrollable range, not of the page height. With a maximum of 31700 and
// 11700 in view, 50 gives position 10000 and offset -10000. A disabled bar means the page fits, so
// nothing moves.
void TemfFrame::ScrollToPercent(double percent) {
    if (!Vscroll->isEnabled())
        return;
    percent = std::clamp(percent, 0.0, 100.0);
    const int position = Round(percent / 100 * (m_vertical.maximum - m_vertical.pageSize));
    m_offsetY = -position;
    ApplyBar(Vscroll, m_vertical, position, true);
    Render();
}

void TemfFrame::BarScrolled(QScrollBar* bar, bool tracking) {
    if (m_settingBars)
        return;
    // The offset is the negated bar value: at 5000 the page's corner lies 50 mm left of the view's
    // edge.
    if (bar == Hscroll)
        m_offsetX = -bar->value();
    else
        m_offsetY = -bar->value();
    // While the thumb is dragged the page is not rendered again: only its end renders.
    m_scrolling = tracking;
    if (!tracking)
        Render();
}

void TemfFrame::Render() {
    // Double resolution may have been switched since the last render, and this brings the bitmap
    // to the matching size.
    ResizeBackBitmap();
    m_back.fill(kLightGrey);
    if (m_fileName.empty() || m_picture == nullptr) {
        viewPaint();
        return;
    }
    WaitCursor wait;
    const double scale = DoubleResolution ? 2 * m_zoom : m_zoom;
    const int left = Round(m_offsetX * scale);
    const int top = Round(m_offsetY * scale);
    const int sheetWidth = Round(m_pageWidth * scale);
    const int sheetHeight = Round(m_pageHeight * scale);
    const int shadow = Round(kShadow * scale);
    {
        // The inner block ends this painter before the canvas takes the same bitmap, because Qt
        // allows one active painter per paint device.
        QPainter painter(&m_back);
        // Two strips, each moved along by the shadow's width, show at the right and lower edges.
        // The white sheet is painted last and covers what lies under it.
        painter.fillRect(left + sheetWidth, top + shadow, shadow, sheetHeight, kShadowGrey);
        painter.fillRect(left + shadow, top + sheetHeight, sheetWidth, shadow, kShadowGrey);
        painter.fillRect(left, top, sheetWidth, sheetHeight, Qt::white);
    }
    if (!m_scrolling) {
        platform::PainterCanvas canvas(&m_back);
        // The picture is played at its own size, not stretched to a preset page size.
        const platform::CanvasRect area{left, top, left + Round(m_picture->HundredthMmWidth() * scale),
                                        top + Round(m_picture->HundredthMmHeight() * scale)};
        platform::PlayMetafile(canvas, *m_picture, area);
    }
    viewPaint();
}

void TemfFrame::viewPaint() {
    view->update();
}

// Builds the shown image afresh for each paint and leaves the back bitmap alone, so a drag can
// repaint without playing the metafile again.
QImage TemfFrame::ViewPicture() const {
    const QSize size(std::max(1, view->width()), std::max(1, view->height()));
    QImage image;
    if (DoubleResolution) {
        // The overlays are drawn after the shrinking, at view size, so their lines are not thinned
        // or blurred by it.
        image = m_back.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
    } else {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(kLightGrey);
        QPainter painter(&image);
        const bool panning = m_dragging && ToolMode == ToolPan;
        // During a pan the finished bitmap is only shifted by the pointer's travel, and the
        // uncovered strip stays grey. The offsets change at the release, which renders the page
        // properly.
        painter.drawImage(panning ? QPoint(m_mouseX - m_mouseDownX, m_mouseY - m_mouseDownY) : QPoint(0, 0),
                          m_back);
    }
    if (m_dragging && ToolMode == ToolZoomBox) {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(m_mouseDownX, m_mouseDownY), QPoint(m_mouseX, m_mouseY)).normalized());
    }
    DrawMarks(image);
    DrawGuides(image);
    return image;
}

void TemfFrame::DrawMarks(QImage& image) const {
    if (Marks.empty())
        return;
    platform::PainterCanvas canvas(&image);
    const TemfPlacement place = Placement();
    const platform::ColourRef red = platform::RgbColour(255, 0, 0);
    for (const TemfMark& mark : Marks) {
        if (!mark.visible || mark.type < MarkGreyBox || mark.type > MarkBottomLine)
            continue;
        double left, top, right, bottom;
        PageToView(place, mark.left, mark.top, left, top);
        // The bottom edge is the top minus the height, since page y grows upwards.
        PageToView(place, mark.left + mark.width, mark.top - mark.height, right, bottom);
        const int x1 = Round(left), y1 = Round(top), x2 = Round(right), y2 = Round(bottom);
        switch (mark.type) {
        case MarkGreyBox:
            // The mask operation keeps what the page shows, darkened to the grey.
            canvas.SetMixMode(platform::MixMaskPen);
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
            canvas.SelectBrush(
                platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(220, 220, 220)});
            canvas.Rectangle(x1, y1, x2, y2);
            // Back to plain copying, or the marks after this one would be masked into the page
            // too.
            canvas.SetMixMode(platform::MixCopyPen);
            break;
        case MarkDottedBox:
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Dot, 1, red});
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0});
            canvas.Rectangle(x1, y1, x2, y2);
            break;
        case MarkBottomLine:
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, red});
            canvas.MoveTo(x1, y2);
            canvas.LineTo(x2, y2);
            break;
        }
    }
}

void TemfFrame::DrawGuides(QImage& image) const {
    if (m_picture == nullptr || (MarginLeft == 0 && MarginTop == 0 && MarginRight == 0 && MarginBottom == 0))
        return;
    const double pageWidthMm = m_picture->HundredthMmWidth() / 100.0;
    const double pageHeightMm = m_picture->HundredthMmHeight() / 100.0;
    const TemfPlacement place = Placement();
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
    const auto line = [&](double x1, double y1, double x2, double y2) {
        double c1, r1, c2, r2;
        PageToView(place, x1, y1, c1, r1);
        PageToView(place, x2, y2, c2, r2);
        painter.drawLine(QPoint(Round(c1), Round(r1)), QPoint(Round(c2), Round(r2)));
    };
    if (MarginLeft != 0)
        line(MarginLeft, 0, MarginLeft, pageHeightMm);
    if (MarginRight != 0)
        line(pageWidthMm - MarginRight, 0, pageWidthMm - MarginRight, pageHeightMm);
    if (MarginTop != 0)
        line(0, pageHeightMm - MarginTop, pageWidthMm, pageHeightMm - MarginTop);
    if (MarginBottom != 0)
        line(0, MarginBottom, pageWidthMm, MarginBottom);
}

// Tests the pointer position stored by the mouse handlers. Where boxes overlap, the earliest in
// the list wins, and a pointer exactly on an edge misses. Without an OnMarkClick handler no mark
// counts as hit, and this holds for the hand cursor and double clicks too.
bool TemfFrame::HitMark(bool fire) {
    HitMarkId = -1;
    HitMarkIndex = -1;
    if (!OnMarkClick || Marks.empty())
        return false;
    for (size_t i = 0; i < Marks.size(); ++i) {
        const TemfMark& mark = Marks[i];
        if (!mark.visible || mark.type < MarkGreyBox || mark.type > MarkBottomLine)
            continue;
        if (MousePageX > mark.left && MousePageX < mark.left + mark.width &&
            MousePageY > mark.top - mark.height && MousePageY < mark.top) {
            HitMarkId = mark.id;
            HitMarkIndex = static_cast<int32_t>(i);
            // Only a click ends a drag: the pointer passing over a mark while a box is drawn
            // does not.
            if (fire) {
                m_dragging = false;
                // The id and index are stored before the call so the handler can read them. The
                // mark is not used afterwards, so the handler may change Marks.
                OnMarkClick(*this);
            }
            return true;
        }
    }
    return false;
}

// Takes the press and the latest pointer position in either order, so the direction of the drag
// does not matter. The larger y is the top. It uses the present placement, so read it before the
// view is zoomed or moved.
void TemfFrame::DragBox(double& left, double& top, double& width, double& height) const {
    const TemfPlacement place = Placement();
    double x1, y1, x2, y2;
    ViewToPage(place, m_mouseDownX, m_mouseDownY, x1, y1);
    ViewToPage(place, m_mouseX, m_mouseY, x2, y2);
    left = std::min(x1, x2);
    top = std::max(y1, y2);
    width = std::abs(x2 - x1);
    height = std::abs(y2 - y1);
}

// Any button records the start point, but only the left one starts a drag, and only with a picture
// and the zoom box or pan tool.
void TemfFrame::viewMouseDown(Qt::MouseButton button, int x, int y) {
    m_mouseDownX = m_mouseX = x;
    m_mouseDownY = m_mouseY = y;
    ViewToPage(Placement(), x, y, MousePageX, MousePageY);
    if (button == Qt::LeftButton && (ToolMode == ToolZoomBox || ToolMode == ToolPan) && m_picture != nullptr)
        m_dragging = true;
}

void TemfFrame::viewMouseMove(int x, int y) {
    m_mouseX = x;
    m_mouseY = y;
    ViewToPage(Placement(), x, y, MousePageX, MousePageY);
    if (CoordinateReadout)
        xyPanel->setText(QString::fromStdString(PaperSizeTextWithSymbol(MousePageX) + " " +
                                                PaperSizeTextWithSymbol(MousePageY)));
    // This also refreshes HitMarkId and HitMarkIndex, so the OnViewMouseMove handler below can
    // tell which mark is under the pointer.
    if (HitMark(false))
        view->setCursor(Qt::PointingHandCursor);
    else if (ToolMode == ToolZoomBox)
        view->setCursor(ScreenCursor(1));
    else if (ToolMode == ToolPan)
        view->setCursor(ScreenCursor(2));
    else
        view->unsetCursor();
    if (m_dragging)
        viewPaint();
    if (OnViewMouseMove)
        OnViewMouseMove(*this);
}

void TemfFrame::viewMouseUp(Qt::MouseButton button, int x, int y) {
    m_mouseX = x;
    m_mouseY = y;
    ViewToPage(Placement(), x, y, MousePageX, MousePageY);
    if (button == Qt::RightButton) {
        m_dragging = false;
        ZoomToExtent();
        return;
    }
    // A click that hit a mark has already ended the drag, so such a release neither zooms nor
    // pans.
    if (!m_dragging)
        return;
    m_dragging = false;
    // With an OnBoxDone handler the box belongs to the owner: the zoom stays, and the handler
    // called at the end can ask DragBox for the area.
    if (ToolMode == ToolZoomBox && !OnBoxDone) {
        const int boxWidth = std::abs(x - m_mouseDownX);
        // Only the width counts. Up to 9 pixels is taken as a plain click, which halves the zoom.
        if (boxWidth > 9) {
            // The box's width is to fill the view. In a view 400 wide at zoom 0.02 and offset 0, a
            // box from 100 to 200 gives zoom 0.08 and centre 7500, so the offset is 2500 - 7500 =
            // -5000: the box's left edge now lies at the view's.
            const double zoom = static_cast<double>(view->width()) / boxWidth * m_zoom;
            const double centreX = (x + m_mouseDownX) / 2.0 / m_zoom - m_offsetX;
            const double centreY = (y + m_mouseDownY) / 2.0 / m_zoom - m_offsetY;
            m_offsetX = Round(view->width() / 2.0 / zoom - centreX);
            m_offsetY = Round(view->height() / 2.0 / zoom - centreY);
            SetZoom(zoom);
        } else {
            SetZoom(m_zoom / 2);
        }
    } else if (ToolMode == ToolPan) {
        // Pixels become page units: 50 pixels at zoom 0.02 move the page by 2500, or 25 mm. The
        // bars stop at the ends of their range, while the offsets keep the full movement.
        m_offsetX += Round((x - m_mouseDownX) / m_zoom);
        m_offsetY += Round((y - m_mouseDownY) / m_zoom);
        ApplyBar(Hscroll, m_horizontal, -m_offsetX, Hscroll->isEnabled());
        ApplyBar(Vscroll, m_vertical, -m_offsetY, Vscroll->isEnabled());
        Render();
    }
    viewPaint();
    if (OnBoxDone)
        OnBoxDone(*this);
}

void TemfFrame::viewClick() {
    if (HitMark(true))
        return;
    if (ToolMode != ToolClickCentres || m_picture == nullptr)
        return;
    // Moves the clicked page point to the view's centre. Calling SetZoom with the unchanged zoom
    // then sets the bars, centres again any side that fits, and renders.
    m_offsetX = Round(view->width() / 2.0 / m_zoom - (m_mouseX / m_zoom - m_offsetX));
    m_offsetY = Round(view->height() / 2.0 / m_zoom - (m_mouseY / m_zoom - m_offsetY));
    SetZoom(m_zoom);
}

void TemfFrame::viewDblClick() {
    if (OnMarkDblClick && HitMark(false))
        OnMarkDblClick(*this);
}
