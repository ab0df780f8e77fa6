// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BMPframe.h"

#include "app/nMapBut.h"
#include "app/qZoom.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "platform/Canvas.h"
#include "raster/LargeBitmap.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Shows one image through a large-image object and lets the mouse, the scroll bars and the tools
// move the view. The view's state is a centre in ground coordinates, held by that object, and
// m_zoom; window edges, bar values and pixel positions are derived from these two. A change of
// centre or zoom ends in Redraw, which renders the image and the flags into m_picture, and
// PaintView copies that picture and adds the drag box. Mouse events of the child view arrive
// through the event filter as press, move and release, and the current mode decides what the
// release does.
constexpr int kBarWidth = 16;
constexpr int kButtonWidth = 64;
constexpr int kToolSize = 24;
constexpr int kStatusHeight = 19;
constexpr int kSliderWidth = 20;
constexpr int kFlagRadius = 3;
constexpr int kFlagStem = 12;
// Reach in view pixels; FlagAt divides it by the zoom to compare in image pixels.
constexpr int kFlagGrab = 3;
// A zoom box narrower than this many view pixels counts as a click and steps back instead of
// zooming in.
constexpr int kShortDrag = 6;
// An extract drag must be wider than this: 5 view pixels are ignored, 6 open the dialog. The
// height is not tested.
constexpr int kShortExtract = 5;
// Counted in image pixels, so the blank border reachable by scrolling grows on the screen with the
// zoom.
constexpr int kScrollMargin = 10;

QString Fixed(double value) {
    return QString::number(value, 'f', 2);
}

} // namespace

TBMPframe::TBMPframe(QWidget* owner) : QWidget(owner) {
    view = new QWidget(this);
    // Qt does not erase the view before painting, so PaintView has to cover the whole area itself.
    view->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is down and the pointer's position
    // would not follow in the status panels.
    view->setMouseTracking(true);
    view->installEventFilter(this);
    pop = new QMenu(this);
    // The tags belong to this menu alone and are not Mode values: tag 1 starts Pan, whose mode is
    // 2.
    const auto item = [this](const QString& text, int tag) {
        QAction* action = pop->addAction(text);
        QObject::connect(action, &QAction::triggered, this, [this, tag] {
            switch (tag) {
            case 1:
                SetMode(Pan);
                break;
            case 2:
                SetMode(ZoomBox);
                break;
            case 3:
                SetMode(Points);
                break;
            case 4:
                ShowEntireImage();
                break;
            case 5:
                ShowNaturalScale();
                break;
            case 6:
                SetMode(Extract);
                break;
            }
        });
        return action;
    };
    item("Pan by dragging", 1);
    item("Zoom to box", 2);
    item("Make extract", 6)->setVisible(false);
    item("Calibrate", 3)->setVisible(false);
    pop->addSeparator();
    item("Show entire image", 4);
    item("\"Natural\" scale", 5);

    VScroll = new QScrollBar(Qt::Vertical, this);
    Hscroll = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* bar : {VScroll, Hscroll}) {
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollMoved(); });
        // While the slider is held ScrollMoved returns at once, so the image is drawn a single
        // time on release and not at each step of the drag.
        QObject::connect(bar, &QScrollBar::sliderPressed, this, [this] { m_tracking = true; });
        QObject::connect(bar, &QScrollBar::sliderReleased, this, [this] {
            m_tracking = false;
            ScrollMoved();
        });
    }
    Button1 = new QPushButton("Zoom in", this);
    Button2 = new QPushButton("Zoom out", this);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { SetZoom(m_zoom * 2); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { SetZoom(m_zoom / 2); });

    StatusBar = new QWidget(this);
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    }
    StatusBar->hide();

    const auto tool = [this](int32_t command, int mode) {
        auto* button = new TmapBut(this);
        button->SetCommand(command);
        button->SetMode(mode);
        return button;
    };
    zoomTool = tool(1, 1);
    zoomTool->onClick = [this](TmapBut&) { SetMode(ZoomBox); };
    panTool = tool(2, 1);
    panTool->onClick = [this](TmapBut&) { SetMode(Pan); };
    entireTool = tool(1136, 0);
    entireTool->onClick = [this](TmapBut&) { ShowEntireImage(); };
    pointsTool = tool(10, 1);
    pointsTool->onClick = [this](TmapBut&) { SetMode(Points); };
    pointsTool->hide();
    extractTool = tool(1138, 1);
    extractTool->onClick = [this](TmapBut&) { SetMode(Extract); };
    extractTool->hide();
    naturalTool = tool(1166, 0);
    naturalTool->setToolTip("Show at natural scale");
    naturalTool->onClick = [this](TmapBut&) { ShowNaturalScale(); };
    zoomSlider = new Tzoom(this);
    // The slider gives a factor relative to the present zoom, not a zoom of its own.
    zoomSlider->OnZoom = [this](Tzoom& slider) { SetZoom(m_zoom * slider.Factor()); };
    resize(400, 300);
    // Qt holds back the resize event of a hidden widget until it is shown, so the children are
    // placed here to have usable sizes before that.
    LayOut();
}

// The image is closed before its copy is deleted, because some platforms refuse to remove an open
// file. An empty m_copy means the image itself was shown, so there is nothing to remove.
TBMPframe::~TBMPframe() {
    CloseView();
    if (!m_copy.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_copy, ignored);
    }
}

void TBMPframe::OpenImage(const std::string& image) {
    m_image = image;
    ReopenView();
    LayOut();
    SetMode(Pan);
}

// After this call ImageWidth and ImageHeight give 0 and PixelSize gives 1, so callers that still
// need the old values must read them first.
void TBMPframe::CloseView() {
    if (m_large)
        m_large->Close();
    m_large.reset();
}

// Keeps the ground centre only if the view is still open on entry; after an earlier CloseView the
// centre is the one Open leaves. The zoom is not touched.
void TBMPframe::ReopenView() {
    const double centreX = m_large ? m_large->CentreX : 0;
    const double centreY = m_large ? m_large->CentreY : 0;
    const bool keepCentre = m_large != nullptr;
    CloseView();
    if (m_image.empty())
        return;
    // The copy carries the image's present calibration, so it is made again after each store.
    // An image that already lies in the temporary folder is shown as it is: its copy would be
    // the image itself, removed with the frame.
    m_copy = TempFolder() + std::filesystem::path(m_image).filename().string();
    // A missing copy is the normal first case, and equivalent needs both files, so existence is
    // tested first.
    std::error_code failed;
    if (std::filesystem::exists(m_copy, failed) && std::filesystem::equivalent(m_image, m_copy, failed))
        m_copy.clear();
    else
        std::filesystem::copy_file(m_image, m_copy, std::filesystem::copy_options::overwrite_existing,
                                   failed);
    // With m_copy empty the image itself is opened below, and the destructor has no file to
    // delete.
    if (failed)
        m_copy.clear();
    m_large = std::make_unique<TLargeBitmap>();
    m_large->PaletteFile = m_palette;
    m_large->Open(m_copy.empty() ? m_image : m_copy);
    if (keepCentre && m_large->IsOpen()) {
        m_large->CentreX = centreX;
        m_large->CentreY = centreY;
    }
    Redraw();
}

// The layout is redone because hidden tools take no room in the tool row, so the buttons to their
// right shift.
void TBMPframe::SetCalibrationKind(int kind) {
    m_kind = kind;
    const bool points = kind == PointAndScale || kind == PointsAndDistance || kind == PointsWithRotation;
    pointsTool->setVisible(points);
    extractTool->setVisible(kind == MakeExtractKind);
    LayOut();
}

void TBMPframe::ShowStatusBar(bool flag) {
    StatusBar->setVisible(flag);
    LayOut();
}

void TBMPframe::ShowCalibrateButton(bool flag) {
    pointsTool->setVisible(flag);
    LayOut();
}

// Also called with the mode unchanged: the calibration steps call it after changing m_step to
// refresh the prompt in the third panel.
void TBMPframe::SetMode(int mode) {
    m_mode = mode;
    QString text;
    switch (mode) {
    case ZoomBox:
        text = "Zoom to box";
        break;
    case Pan:
        text = "Pan by dragging";
        break;
    case Extract:
        text = "Make extract";
        break;
    case Points:
        // Step 0 waits for the first point and 1 for the second; the remaining case is the 10 set
        // while a dialog is open.
        text = m_step == 0   ? "Click on a known point"
               : m_step == 1 ? "Click on a second point a known distance from the first"
                             : "Enter details";
        break;
    default:
        break;
    }
    StatusPanels[2]->setText(text);
    view->setCursor(mode == Points ? Qt::CrossCursor : mode == Pan ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// The fallback of 1 keeps the divisions by the pixel size in WindowLeft and WindowBottom defined
// when no image or no size is known.
double TBMPframe::PixelSize() const {
    return m_large && m_large->MetresPerPixel() > 0 ? m_large->MetresPerPixel() : 1;
}
double TBMPframe::LeftX() const {
    return m_large ? m_large->XMin() : 0;
}
double TBMPframe::TopY() const {
    return m_large ? m_large->YMax() : ImageHeight();
}
int TBMPframe::ImageWidth() const {
    return m_large ? m_large->ImageWidth() : 0;
}
int TBMPframe::ImageHeight() const {
    return m_large ? m_large->ImageHeight() : 0;
}

// Image column at the view's left edge, negative when blank space shows there. With the centre 100
// m right of the image's edge and pixels of 2 m, the centre is column 50; a view 80 wide at zoom 2
// shows 40 columns, so the result is 50 - 20 = 30.
double TBMPframe::WindowLeft() const {
    if (!m_large)
        return 0;
    return (m_large->CentreX - LeftX()) / PixelSize() - view->width() / (2 * m_zoom);
}

double TBMPframe::WindowBottom() const {
    if (!m_large)
        return 0;
    const double bottom = TopY() - ImageHeight() * PixelSize();
    return (m_large->CentreY - bottom) / PixelSize() - view->height() / (2 * m_zoom);
}

// The y axis is flipped because view rows count down and image rows up. In a view 200 high at zoom
// 2 with WindowBottom 10, view row 50 gives 150 / 2 + 10 = 85, and ViewOfPixel turns 85 back into
// 50.
QPointF TBMPframe::PixelOfView(QPoint position) const {
    return {position.x() / m_zoom + WindowLeft(), (view->height() - position.y()) / m_zoom + WindowBottom()};
}

QPointF TBMPframe::ViewOfPixel(double pixelX, double pixelY) const {
    return {(pixelX - WindowLeft()) * m_zoom, view->height() - (pixelY - WindowBottom()) * m_zoom};
}

// Zooms about the present centre, so a caller that wants another centre sets it first. The bars
// follow because their page size and range depend on the zoom.
void TBMPframe::SetZoom(double zoom) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Written as a negated comparison so that NaN is caught together with zero and negative
    // values.
    if (!(zoom > 0) || !std::isfinite(zoom))
        zoom = 1;
    m_zoom = zoom;
    Redraw();
    UpdateScrollBars();
    QApplication::restoreOverrideCursor();
}

void TBMPframe::UpdateScrollBars() {
    // Setting a range or value emits valueChanged; without this flag ScrollMoved would replace the
    // exact centre with one computed from the rounded bar values.
    m_settingBars = true;
    const auto apply = [this](QScrollBar* bar, int viewSize, int imageSize, double start) {
        const bool needed = viewSize < (imageSize + 2 * kScrollMargin) * m_zoom;
        bar->setEnabled(needed);
        const int page = std::max(1, static_cast<int>(std::lround(viewSize / m_zoom)));
        // For 1000 columns and a page of 800 the bar runs from -10 to 210. If the page exceeds the
        // image and its margins, the range shrinks to the single value -10.
        bar->setRange(-kScrollMargin, std::max(-kScrollMargin, imageSize + kScrollMargin - page));
        bar->setPageStep(page);
        bar->setSingleStep(std::max(1, imageSize / 50));
        bar->setValue(static_cast<int>(std::lround(start)));
    };
    apply(Hscroll, view->width(), ImageWidth(), WindowLeft());
    // The vertical bar counts from the image's top.
    apply(VScroll, view->height(), ImageHeight(), ImageHeight() - WindowBottom() - view->height() / m_zoom);
    m_settingBars = false;
}

void TBMPframe::ScrollMoved() {
    if (m_settingBars || m_tracking || !m_large)
        return;
    const double size = PixelSize();
    // The bar gives the window's left column, so half the window's width is added to reach the
    // centre. The next line does the same downwards from the top.
    m_large->CentreX = LeftX() + Hscroll->value() * size + view->width() / (2 * m_zoom) * size;
    m_large->CentreY = TopY() - VScroll->value() * size - view->height() / (2 * m_zoom) * size;
    Redraw();
}

void TBMPframe::ShowEntireImage() {
    if (!m_large || ImageWidth() <= 0 || ImageHeight() <= 0)
        return;
    m_large->CentreX = LeftX() + ImageWidth() * PixelSize() / 2;
    m_large->CentreY = TopY() - ImageHeight() * PixelSize() / 2;
    // The smaller ratio wins so that both sides fit, with 10 view pixels spare. A view of 410 by
    // 310 and an image of 800 by 300 give 1 for the height and 0.5 for the width, so 0.5 is used.
    // A view of 10 pixels or less gives no positive ratio, and SetZoom falls back to 1.
    SetZoom(std::min((view->height() - 10.0) / ImageHeight(), (view->width() - 10.0) / ImageWidth()));
}

void TBMPframe::ShowNaturalScale() {
    if (!m_large)
        return;
    m_large->CentreX = LeftX() + ImageWidth() * PixelSize() / 2;
    m_large->CentreY = TopY() - ImageHeight() * PixelSize() / 2;
    SetZoom(1);
}

// The returned index holds until ClearFlags, or until RemoveFlag takes out this flag or an earlier
// one.
int TBMPframe::AddFlag(const std::string& name, double pixelX, double pixelY, double worldX, double worldY) {
    m_flags.push_back({pixelX, pixelY, worldX, worldY, name});
    Redraw();
    return static_cast<int>(m_flags.size()) - 1;
}

void TBMPframe::ClearFlags() {
    m_flags.clear();
    m_dragFlag = -1;
    Redraw();
}

void TBMPframe::SetFlag(int index, const Tflag& flag) {
    if (index < 0 || index >= static_cast<int>(m_flags.size()))
        return;
    m_flags[static_cast<size_t>(index)] = flag;
    Redraw();
}

void TBMPframe::RemoveFlag(int index) {
    if (index < 0 || index >= static_cast<int>(m_flags.size()))
        return;
    m_flags.erase(m_flags.begin() + index);
    // A drag in progress must keep pointing at the same flag: if flag 3 is held and flag 1 is
    // removed, the held one becomes 2. Removing the held flag ends the flag drag.
    if (m_dragFlag == index)
        m_dragFlag = -1;
    else if (m_dragFlag > index)
        --m_dragFlag;
    Redraw();
}

int TBMPframe::FlagAt(QPoint position) const {
    const QPointF pixel = PixelOfView(position);
    // At zoom 2 the reach is 1.5 image pixels, which is 3 on the screen. Where flags overlap, the
    // one with the lowest index is returned.
    const double reach = kFlagGrab / m_zoom;
    for (size_t i = 0; i < m_flags.size(); ++i) {
        if (std::abs(m_flags[i].pixelX - pixel.x()) <= reach &&
            std::abs(m_flags[i].pixelY - pixel.y()) <= reach)
            return static_cast<int>(i);
    }
    return -1;
}

std::string TBMPframe::StatusText(int panel) const {
    return StatusPanels[static_cast<size_t>(panel)]->text().toStdString();
}

void TBMPframe::PointerStatus(QPoint position) {
    const QPointF pixel = PixelOfView(position);
    // Stored before OnStatusText runs, so that the host can read the position through
    // PointerPixel.
    m_pointerPixel = pixel;
    StatusPanels[0]->setText("x: " + Fixed(pixel.x()) + "  y: " + Fixed(pixel.y()) + " pixels");
    if (OnStatusText) {
        StatusPanels[1]->setText(QString::fromStdString(OnStatusText(*this)));
        return;
    }
    const double x = LeftX() + pixel.x() * PixelSize();
    const double y = TopY() - (ImageHeight() - pixel.y()) * PixelSize();
    StatusPanels[1]->setText(QString::fromStdString(GroundLengthText(x) + ", " + GroundLengthText(y)));
}

// Renders the whole view anew at its present size. The white fill stays visible where the image
// does not reach, and the flags go on last so that they lie over the image.
void TBMPframe::Redraw() {
    const QSize size = view->size();
    if (size.isEmpty())
        return;
    m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    if (m_large && m_large->IsOpen()) {
        m_large->Zoom = m_zoom;
        platform::PainterCanvas canvas(&m_picture);
        m_large->DrawView(canvas, size.width(), size.height());
    }
    DrawFlags(m_picture);
    view->update();
}

void TBMPframe::DrawFlags(QImage& picture) const {
    if (m_flags.empty())
        return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Tflag& flag : m_flags) {
        // The flag's foot stands on its pixel. Stem, dot and label have sizes in view pixels, so
        // they look the same at any zoom.
        const QPointF at = ViewOfPixel(flag.pixelX, flag.pixelY);
        painter.setPen(Qt::black);
        painter.drawLine(at, at - QPointF(0, kFlagStem));
        painter.setBrush(QColor(255, 255, 0));
        painter.drawEllipse(at, kFlagRadius, kFlagRadius);
        const QString name = " " + QString::fromStdString(flag.name) + " ";
        const QRectF box = painter.fontMetrics().boundingRect(name);
        const QPointF top = at - QPointF(0, kFlagStem);
        painter.fillRect(QRectF(top.x() - box.width() / 2, top.y() - box.height(), box.width(), box.height()),
                         Qt::white);
        painter.drawText(QPointF(top.x() - box.width() / 2, top.y() - painter.fontMetrics().descent()), name);
    }
}

void TBMPframe::PaintView() {
    QPainter painter(view);
    // During a pan the finished picture is just shifted by the drag, and the strip it uncovers is
    // white. The centre changes on release, when the image is drawn again.
    if (m_dragging && m_mode == Pan) {
        painter.fillRect(view->rect(), Qt::white);
        painter.drawImage(m_last - m_start, m_picture);
        return;
    }
    painter.drawImage(0, 0, m_picture);
    if (!m_dragging || (m_mode != ZoomBox && m_mode != Extract))
        return;
    QPoint end = m_last;
    if (m_mode == ZoomBox && view->width() > 0) {
        // The box keeps the view's shape: its height follows its width.
        const int width = std::abs(end.x() - m_start.x());
        const int height = width * view->height() / view->width();
        end.setY(m_start.y() + (end.y() >= m_start.y() ? height : -height));
    }
    painter.setPen(QPen(Qt::red, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(m_start, end).normalized());
}

void TBMPframe::ViewMouseDown(QPoint position) {
    m_dragging = true;
    // The grab brings moves and the release here even when the pointer leaves the view;
    // ViewMouseUp gives it back.
    view->grabMouse();
    m_start = position;
    m_last = position;
    // Flags can be dragged only when a host handles the point clicks; those of the frame's own
    // calibration stay where they were set.
    if (m_mode == Points && OnPointClick)
        m_dragFlag = FlagAt(position);
}

void TBMPframe::ViewMouseMove(QPoint position) {
    if (!StatusBar->isHidden())
        PointerStatus(position);
    if (!m_dragging)
        return;
    m_last = position;
    if (m_mode == Points && m_dragFlag >= 0) {
        const QPointF pixel = PixelOfView(position);
        // Only the pixel position follows the pointer. The flag's ground position is kept, and the
        // host hears of the move after the redraw.
        m_flags[static_cast<size_t>(m_dragFlag)].pixelX = pixel.x();
        m_flags[static_cast<size_t>(m_dragFlag)].pixelY = pixel.y();
        Redraw();
        if (OnFlagDragged)
            OnFlagDragged(*this, m_dragFlag);
        return;
    }
    view->update();
}

void TBMPframe::ViewMouseUp(QPoint position) {
    if (!m_dragging)
        return;
    // Drag state and mouse grab are ended before any action, since some actions below open dialogs
    // that need the mouse.
    m_dragging = false;
    view->releaseMouse();
    m_last = position;
    const int dx = position.x() - m_start.x();
    const int dy = position.y() - m_start.y();
    const int grabbed = m_dragFlag;
    m_dragFlag = -1;
    if (m_mode == ZoomBox && m_large) {
        const int width = std::abs(dx);
        // A click goes back one step: to the last view in the history, else to zoom 1, else to the
        // entire image.
        if (width < kShortDrag) {
            if (!m_history.empty()) {
                const std::array<double, 3> last = m_history.back();
                m_history.pop_back();
                m_large->CentreX = last[0];
                m_large->CentreY = last[1];
                SetZoom(last[2]);
            } else if (m_zoom != 1) {
                SetZoom(1);
            } else {
                ShowEntireImage();
            }
            return;
        }
        // Saved before the centre and zoom change, so that a later click can restore this view.
        m_history.push_back({m_large->CentreX, m_large->CentreY, m_zoom});
        const int height = width * view->height() / std::max(1, view->width());
        const QPointF middle = PixelOfView(
            QPoint((m_start.x() + position.x()) / 2, m_start.y() + (dy >= 0 ? height : -height) / 2));
        m_large->CentreX = LeftX() + middle.x() * PixelSize();
        m_large->CentreY = TopY() - (ImageHeight() - middle.y()) * PixelSize();
        // The box's width fills the view: a box 100 wide in a view of 400 multiplies the zoom by
        // 4.
        SetZoom(view->width() * m_zoom / width);
        return;
    }
    if (m_mode == Pan && m_large) {
        // The image follows the pointer, so the centre moves the other way. With 1 m pixels at
        // zoom 2, a drag of 10 to the right moves the centre 5 m left; a drag down moves it up, as
        // ground y grows upwards.
        m_large->CentreX -= dx * PixelSize() / m_zoom;
        m_large->CentreY += dy * PixelSize() / m_zoom;
        Redraw();
        UpdateScrollBars();
        return;
    }
    if (m_mode == Extract) {
        view->update();
        if (std::abs(dx) > kShortExtract)
            MakeExtract(m_start, position);
        return;
    }
    if (m_mode == Points) {
        if (OnPointClick) {
            // A release that ends a flag drag is not passed on as a point click.
            if (grabbed < 0) {
                const QPointF pixel = PixelOfView(position);
                OnPointClick(*this, pixel.x(), pixel.y());
            }
            return;
        }
        PointsClick(position);
    }
}

bool TBMPframe::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // The filter runs inside the view's paint event, which is where Qt allows a painter on a
        // widget. Returning true keeps the view's own handler from running.
        PaintView();
        return true;
    case QEvent::Resize:
        Redraw();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            ViewMouseDown(mouse->position().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        ViewMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            ViewMouseUp(mouse->position().toPoint());
        return true;
    }
    case QEvent::ContextMenu:
        pop->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// A resize goes back to zoom 1 about the same centre, and SetZoom also fits the bars to the new
// view size.
void TBMPframe::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
    SetZoom(1);
}

void TBMPframe::LayOut() {
    // isHidden is used because isVisible would be false for the children until the frame itself is
    // shown.
    const int status = StatusBar->isHidden() ? 0 : kStatusHeight;
    const int bottom = height() - status - kBarWidth;
    const int viewWidth = std::max(1, width() - kBarWidth - kSliderWidth);
    // From the top come view, tool row, horizontal bar and status bar. A frame 300 high has a view
    // of 260 without the status bar and 241 with it.
    const int viewHeight = std::max(1, bottom - kToolSize);
    view->setGeometry(0, 0, viewWidth, viewHeight);
    VScroll->setGeometry(viewWidth, 0, kBarWidth, viewHeight);
    zoomSlider->setGeometry(viewWidth + kBarWidth, 0, kSliderWidth, std::min(viewHeight, 160));
    naturalTool->setGeometry(viewWidth, viewHeight, kToolSize, kToolSize);
    int left = 0;
    for (TmapBut* button : {zoomTool, panTool, entireTool, pointsTool, extractTool}) {
        if (button->isHidden() && (button == pointsTool || button == extractTool))
            continue;
        button->setGeometry(left, viewHeight, kToolSize, kToolSize);
        left += kToolSize;
    }
    Button1->setGeometry(left + 4, viewHeight, kButtonWidth, kToolSize);
    Button2->setGeometry(left + 8 + kButtonWidth, viewHeight, kButtonWidth, kToolSize);
    Hscroll->setGeometry(0, bottom, viewWidth, kBarWidth);
    StatusBar->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
    const int panel = width() / 3;
    for (size_t i = 0; i < StatusPanels.size(); ++i)
        StatusPanels[i]->setGeometry(static_cast<int>(i) * panel, 0, panel, kStatusHeight);
}
