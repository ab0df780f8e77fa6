// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapPanel.h"

#include "app/PanelPixels.h"
#include "app/nRemote.h"
#include "app/nTracker.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/Beep.h"
#include "render/nScript.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace {

// These slots share ScreenCursor's numbering with the tool codes, since UpdateCursor passes the
// current tool to the same function.
constexpr int kBandCursor = 81;
constexpr int kPanCursor = 82;
constexpr int kGraticuleCursor = 83;
constexpr int kSnapshotBandTool = 32;
// Pixel limits for BandOrClick. Distances from 4 to 15 fall between the two and count as neither
// click nor band.
constexpr int kLargestClick = 3;
constexpr int kSmallestBand = 16;

// Sizes are raised to at least 1 because a QImage with a zero side is null and no painter can work
// on it; a panel not yet laid out may have such a side.
QImage PanelImage(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(std::max(width, 1), std::max(height, 1), format);
    if (format == QImage::Format_Mono) {
        // A set bit of the mask is black: ANDed onto the picture it darkens.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Index 0 is white in the table above, so a fresh mask changes nothing when it is ANDed
        // onto the picture.
        image.fill(0);
    } else {
        // A new QImage holds undefined pixels until it is filled.
        image.fill(Qt::white);
    }
    return image;
}

// Narrower than IsRubberBandTool: the data query and select tools also drag a band, but MouseDown
// leaves their cursor alone.
bool BandCursorTool(int tool) {
    return tool == kZoomToBoxTool || tool == kFurnitureTool || tool == kSnapshotTool ||
           tool == kSnapshotBandTool;
}

TpanelButton ButtonOf(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        return PanelRightButton;
    if (button == Qt::MiddleButton)
        return PanelMiddleButton;
    // The extra buttons of some mice count as the left one too.
    return PanelLeftButton;
}

int ShiftStateOf(const QMouseEvent* event) {
    return ShiftBits(event->modifiers());
}

} // namespace

TbandRelease BandOrClick(int pressX, int pressY, int releaseX, int releaseY) {
    // The longer side decides, so a flat band still counts: 20 across and 2 down is a band, 10 and
    // 2 is nothing, 3 and 1 is a click.
    const int distance = std::max(std::abs(releaseX - pressX), std::abs(releaseY - pressY));
    if (distance >= kSmallestBand)
        return TbandRelease::Band;
    if (distance <= kLargestClick)
        return TbandRelease::Click;
    return TbandRelease::Nothing;
}

bool IsRubberBandTool(int tool) {
    return BandCursorTool(tool) || tool == kDataQueryTool || tool == kSelectTool;
}

// The pointer's own row plays no part. In an 800 by 600 panel with the drag started at (100, 100),
// column 300 gives 100 + 0.75 * 200 = 250. Column 20 gives 40, so a drag to the left opens the
// band upwards.
int ProportionalRow(int dragStartX, int dragStartY, int column, int panelWidth, int panelHeight) {
    if (panelWidth <= 0)
        return dragStartY;
    return dragStartY + RoundToPixel(static_cast<double>(panelHeight) / panelWidth * (column - dragStartX));
}

TMapPanel::TMapPanel(QWidget* owner) : QWidget(owner), m_animation(std::make_unique<Tanimate>(this)) {
    // Qt no longer erases the background before a paint, which is why the shifted preview has to
    // whiten the strips it uncovers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held, and the frame would not
    // hear of the pointer passing over the map.
    setMouseTracking(true);
    QFont canvasFont(QString::fromStdString("Arial"));
    canvasFont.setPixelSize(std::max(1, ScaledBaseFontHeight()));
    setFont(canvasFont);
    m_picture = PanelImage(width(), height());
    m_livePicture = PanelImage(width(), height());
    m_markerPicture = PanelImage(width(), height());
    m_displayPicture = PanelImage(width(), height());
    m_bandPicture = PanelImage(width(), height());
    m_mask = PanelImage(width(), height(), QImage::Format_Mono);
    m_furniture = std::make_unique<TfurnitureStack>();
    m_furniture->panel = this;
    m_furniture->onChange = [this] { repaint(); };
    m_furniture->currentTool = [this] { return tool; };
    // The panel's own callback is looked up at each call, not now, because it is assigned after
    // construction and may stay empty.
    m_furniture->setClickedPoint = [this](double x, double y) {
        if (setClickedPoint)
            setClickedPoint(x, y);
    };
}

TMapPanel::~TMapPanel() {
    // An override cursor belongs to the whole application, so a panel destroyed in mid-drag would
    // otherwise leave its cursor behind.
    ReleaseScreenCursor();
    // The boxes are children of the panel: they go before the panel's widget part does.
    m_furniture.reset();
}

void TMapPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPictures();
}

// Old content keeps its top left corner: a larger panel gains white at the right and bottom, a
// smaller one cuts the picture off. The mask is the exception and starts empty.
void TMapPanel::FitPictures() {
    auto resized = [this](const QImage& old, QImage::Format format) {
        QImage image = PanelImage(width(), height(), format);
        QPainter painter(&image);
        painter.drawImage(0, 0, old);
        return image;
    };
    m_picture = resized(m_picture, QImage::Format_RGB32);
    m_livePicture = resized(m_livePicture, QImage::Format_RGB32);
    m_markerPicture = resized(m_markerPicture, QImage::Format_RGB32);
    m_displayPicture = resized(m_displayPicture, QImage::Format_RGB32);
    m_bandPicture = resized(m_bandPicture, QImage::Format_RGB32);
    m_mask = PanelImage(width(), height(), QImage::Format_Mono);
    // Every refit drops a picture chosen through SetShownPicture. The pointer aims at a member, so
    // assigning a new image to that member does not invalidate it.
    m_shown = &m_picture;
}

// A preview leaves the stored view untouched, so each further preview is measured from the last
// full draw and errors do not add up. A full draw stores the new view, draws into a separate
// picture, takes it over and ends any preview.
void TMapPanel::Draw(double m, double x, double y) {
    if (quickPreview || projectFile.empty()) {
        // An unchanged scale means a scroll. At 2 m per pixel, a centre moved 100 m east shifts
        // the picture by -50 pixels, and one moved 100 m north by +50, as rows count downwards.
        // With a changed scale only the ratio is previewed: halving m gives factor 2, and the new
        // centre is ignored.
        if (m == metresPerPixel)
            PreviewShift(RoundToPixel((centreX - x) / m), RoundToPixel((y - centreY) / m));
        else
            PreviewZoom(metresPerPixel / m);
        return;
    }
    // A panel resized while hidden hears of its size only when shown.
    if (m_picture.size() != size())
        FitPictures();
    ShowProgress(TextOfId(9343, "Re-drawing"));
    // The view is stored before events are pumped and the map is drawn, so handlers running
    // meanwhile already convert with the new one.
    metresPerPixel = m;
    centreX = x;
    centreY = y;
    // The scale's denominator: 2.5 m per pixel at 4 pixels per mm gives 2.5 * 4 * 1000 = 10000.
    CurrentScaleValue = m * PixelsPerMM() * 1000;
    IniWriteReal6(projectFile, "Map", "pixels per mm", ZoomedPixelsPerMM());
    // Stays 0 for the length of the drawing. It is set back to 1 after the catch block, so a
    // drawing that throws a standard exception does not leave it at 0.
    IniWriteInteger(projectFile, "Map", "furniture mode", 0);
    QApplication::processEvents();
    // The drawing pumps events, and a resize among them refits the panel's pictures: the map is
    // drawn into a picture of its own and taken over when it is done, so no refit can replace
    // the image being painted.
    QImage picture = m_picture.copy();
    // A page lies on a light grey desk.
    picture.fill(m_furniture->Page() ? QColor(220, 220, 220) : QColor(Qt::white));
    // The canvas lives inside this block, so it is gone before the picture it paints on is taken
    // over.
    try {
        platform::PainterCanvas canvas(&picture);
        // A failed picture of the remote server leaves the panel white; the server's answer is
        // in its error page.
        if (remote)
            remote->Draw(canvas, picture.width(), PixelsPerMM(), picture.height());
        else
            ScriptDraw(&canvas, 0, 0, picture.width(), picture.height(), projectFile, MainFormWindow(),
                       lineDrawing, true, afterDraw);
    } catch (const std::exception&) {
        // The method carries on after the message: what was drawn up to the failure is still taken
        // over and shown, and the progress strip is still hidden.
        InformUser("Redraw failed [1]");
    }
    m_picture = picture;
    // A resize during the drawing leaves the new picture in the old size; refitting keeps the
    // drawn part.
    if (m_picture.size() != size())
        FitPictures();
    IniWriteInteger(projectFile, "Map", "furniture mode", 1);
    HideProgress();
    if (afterHit)
        afterHit();
    // ShowOnPage puts the boxes back on the sheet, so the distance PreviewShift has moved them
    // starts again from nothing.
    m_boxShiftX = m_boxShiftY = 0;
    if (m_furniture->Page())
        m_furniture->ShowOnPage();
    m_showing = Showing::Map;
    Paint();
}

void TMapPanel::Paint() {
    repaint();
}

// The offsets are totals since the last full draw, not steps from the previous call.
void TMapPanel::PreviewShift(int dx, int dy) {
    // Boxes on a page go with its sheet (the next full draw puts them back on it); boxes over
    // a map stay where they are on the screen and show their outlines moved.
    if (m_furniture->Page() && !m_furniture->Hidden()) {
        // Boxes are moved by the difference only: totals of 10 and then 25 move them by 10 and
        // then 15.
        m_furniture->MoveBy(dx - m_boxShiftX, dy - m_boxShiftY);
        m_boxShiftX = dx;
        m_boxShiftY = dy;
    }
    m_showing = Showing::Shifted;
    m_shiftX = dx;
    m_shiftY = dy;
    repaint();
}

// The factor is relative to the last full picture and works about the panel's centre; above 1 it
// enlarges.
void TMapPanel::PreviewZoom(double factor) {
    m_showing = Showing::Stretched;
    m_stretch = factor;
    repaint();
}

void TMapPanel::ShowWithMask(int x, int y) {
    m_showing = Showing::Masked;
    m_maskX = x;
    m_maskY = y;
    repaint();
}

// The preview state outlasts a single paint: every repaint shows the same preview again until a
// full draw or the release of a band sets the state back to Map. Animation, followed point,
// callout and the afterPaint callback are left out of previews.
void TMapPanel::paintEvent(QPaintEvent*) {
    platform::PainterCanvas dc(this);
    QPainter& painter = dc.Painter();
    // Null until the first FitPictures; the panel is plain white up to then.
    const QImage* shown = m_shown ? m_shown : nullptr;
    if (!shown) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    switch (m_showing) {
    case Showing::Shifted: {
        const int w = width();
        const int h = height();
        painter.drawImage(m_shiftX, m_shiftY, *shown);
        // The strips the moved picture leaves uncovered.
        if (m_shiftX > 0)
            painter.fillRect(0, 0, std::min(m_shiftX, w), h, Qt::white);
        else if (m_shiftX < 0)
            painter.fillRect(std::max(w + m_shiftX, 0), 0, w, h, Qt::white);
        // The limits hold for shifts larger than the panel. At height 600 a shift of -30 whitens
        // from row 570; the part of the rectangle below the panel is clipped.
        if (m_shiftY > 0)
            painter.fillRect(0, 0, w, std::min(m_shiftY, h), Qt::white);
        else if (m_shiftY < 0)
            painter.fillRect(0, std::max(h + m_shiftY, 0), w, h, Qt::white);
        // Boxes on a page were already moved by PreviewShift, so frames are drawn only for those
        // over a map.
        if (!m_furniture->Hidden() && !m_furniture->Page())
            m_furniture->DrawDragFrames(dc, m_shiftX, m_shiftY);
        return;
    }
    case Showing::Stretched: {
        const double w = width();
        const double h = height();
        // The centre stays put: for width 800, factor 2 spans -400 to 1200 and factor 0.5 spans
        // 200 to 600.
        const int left = RoundToPixel(w / 2 * (1 - m_stretch));
        const int top = RoundToPixel(h / 2 * (1 - m_stretch));
        const int right = RoundToPixel(w / 2 * (1 + m_stretch));
        const int bottom = RoundToPixel(h / 2 * (1 + m_stretch));
        dc.StretchImage(left, top, right, bottom, *shown);
        return;
    }
    case Showing::Band: {
        painter.drawImage(0, 0, *shown);
        platform::PenSpec pen;
        pen.style = platform::PenStyle::Dot;
        pen.colour = platform::RgbColour(255, 0, 0);
        const auto oldPen = dc.SelectPen(pen);
        // Without a brush the map stays visible inside the band.
        const auto oldBrush = dc.SelectBrush({platform::BrushStyle::Null});
        dc.Rectangle(dragStartX, dragStartY, m_bandX, m_bandY);
        dc.SelectPen(oldPen);
        dc.SelectBrush(oldBrush);
        if (!m_furniture->Hidden())
            m_furniture->DrawDragFrames(dc, 0, 0);
        return;
    }
    case Showing::Masked: {
        painter.drawImage(0, 0, *shown);
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // The conversion goes through the mask's colour table, so clear bits become white and set
        // bits black before the AND.
        painter.drawImage(m_maskX, m_maskY, m_mask.convertToFormat(QImage::Format_RGB32));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    case Showing::Map:
        PaintMap(dc);
        return;
    }
}

// The order is the stacking order, with afterPaint on top. The canvas must be a PainterCanvas, as
// the cast is unchecked; paintEvent passes one.
void TMapPanel::PaintMap(TDC& dc) {
    static_cast<platform::PainterCanvas&>(dc).Painter().drawImage(0, 0, *m_shown);
    m_animation->Paint(dc);
    m_furniture->Paint(dc, m_shown);
    PaintFollowedPoint(dc);
    PaintCallout(dc);
    if (afterPaint)
        afterPaint(dc);
}

void TMapPanel::PaintFollowedPoint(TDC& dc) {
    // A receiver the tracker follows is marked by a red cross at its position.
    const TrackerState& tracker = Tracker();
    // The scale is 0 until the first full draw, and the position below is divided by it.
    if (!tracker.follow || metresPerPixel <= 0)
        return;
    constexpr int kArm = 20;
    // At 2 m per pixel in an 800 pixel wide panel, a receiver 100 m east of the centre lands on
    // column 50 + 400 = 450. The row is subtracted because northings grow upwards.
    const int x = RoundToPixel((tracker.minX - centreX) / metresPerPixel + width() / 2.0);
    const int y = RoundToPixel(height() / 2.0 - (tracker.minY - centreY) / metresPerPixel);
    platform::PenSpec pen;
    pen.width = 2;
    pen.colour = platform::RgbColour(255, 0, 0);
    const auto oldPen = dc.SelectPen(pen);
    dc.MoveTo(x - kArm, y);
    dc.LineTo(x + kArm, y);
    dc.MoveTo(x, y - kArm);
    dc.LineTo(x, y + kArm);
    dc.SelectPen(oldPen);
}

// The mark shows while its dialog exists or calloutOn is set; calloutDialog turns null by itself
// when the dialog is destroyed. Shapes other than 0, 1 and 4 draw nothing.
void TMapPanel::PaintCallout(TDC& dc) {
    if (!calloutDialog && !calloutOn)
        return;
    platform::PenSpec pen;
    pen.style = platform::PenStyle::Dot;
    pen.colour = platform::RgbColour(255, 0, 0);
    const auto oldPen = dc.SelectPen(pen);
    const auto oldBrush = dc.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(240, 240, 240)});
    // The grey only darkens what lies below.
    const int oldMix = dc.SetMixMode(platform::MixMaskPen);
    if (calloutShape == 0 || calloutShape == 4) {
        dc.Ellipse(mouseX - calloutRadius, mouseY - calloutRadius, mouseX + calloutRadius,
                   mouseY + calloutRadius);
        // calloutOn alone is not enough here, since the wedges need a live dialog to point at.
        if (calloutLinked && calloutDialog) {
            // The dialog's frame is in screen coordinates, so its corner is mapped to panel pixels
            // first.
            const QRect box(mapFromGlobal(calloutDialog->frameGeometry().topLeft()),
                            calloutDialog->frameGeometry().size());
            const platform::CanvasPoint corners[4] = {{box.left(), box.top()},
                                                      {box.right(), box.top()},
                                                      {box.right(), box.bottom()},
                                                      {box.left(), box.bottom()}};
            // One triangle per side of the dialog, each with its tip at the mouse position. Where
            // they overlap the grey gets no darker, as 240 AND 240 is still 240.
            for (int edge = 0; edge < 4; ++edge) {
                const auto& first = corners[edge];
                const auto& second = corners[(edge + 1) % 4];
                const platform::CanvasPoint wedge[3] = {{mouseX, mouseY}, first, second};
                // The wedge is filled without an outline; the dotted line to the mouse is then
                // drawn once for each corner.
                const auto dotted = dc.SelectPen({platform::PenStyle::Null});
                dc.Polygon(wedge, 3);
                dc.SelectPen(dotted);
                dc.MoveTo(first.x, first.y);
                dc.LineTo(mouseX, mouseY);
            }
        }
    } else if (calloutShape == 1) {
        // The last point is set on release, so this is the rectangle of the last finished drag,
        // not of one in progress.
        dc.Rectangle(dragStartX, dragStartY, lastPointX, lastPointY);
    }
    // The afterPaint callback draws on this same canvas next and would inherit the darkening mode.
    dc.SetMixMode(oldMix);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void TMapPanel::SetScreenCursor(int slot) {
    // Qt stacks override cursors. Releasing first keeps at most one from this panel on the stack,
    // so a single restore is enough.
    ReleaseScreenCursor();
    QApplication::setOverrideCursor(ScreenCursor(slot));
    m_screenCursorSet = true;
}

void TMapPanel::ReleaseScreenCursor() {
    // The flag keeps the panel from popping an override cursor that other code has set.
    if (m_screenCursorSet)
        QApplication::restoreOverrideCursor();
    m_screenCursorSet = false;
}

// The message carries no event data, so the panel's fields must be filled in before the call. As
// usual with window messages, a posted one is handled later, while Send returns only after the
// frame has dealt with it.
void TMapPanel::Post(int command, intptr_t argument) {
    if (m_frameWindow)
        platform::PostMessage(m_frameWindow, platform::kCommandMessage, command, argument);
}

void TMapPanel::Send(int command, intptr_t argument) {
    if (m_frameWindow)
        platform::SendMessage(m_frameWindow, platform::kCommandMessage, command, argument);
}

// Shared by single and double presses. It starts a new drag at the pointer but leaves the last
// point at the previous release.
void TMapPanel::MouseDown(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    mouseX = dragStartX = at.x();
    mouseY = dragStartY = at.y();
    leftDown = event->button() == Qt::LeftButton;
    button = ButtonOf(event->button());
    shiftState = ShiftStateOf(event);
    toolAtEvent = tool;
    m_movedSincePress = false;
    if (event->button() == Qt::LeftButton) {
        if (BandCursorTool(tool))
            SetScreenCursor(kBandCursor);
        else if (tool == kPanTool)
            SetScreenCursor(kPanCursor);
    }
    // The middle button is reported as a left press too; the button field tells them apart.
    eventKind = button == PanelRightButton ? kRightButtonDownEvent : kLeftButtonDownEvent;
    Post(kPanelMouseCommand, 0);
}

void TMapPanel::mousePressEvent(QMouseEvent* event) {
    MouseDown(event);
}

// Qt sends this in place of the second press, so the press has to be recorded here as well.
void TMapPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    MouseDown(event);
    PanelDblClick();
}

void TMapPanel::wheelEvent(QWheelEvent* event) {
    // A notch is 15 degrees, 120 eighths of a degree.
    constexpr int kNotch = 120;
    // Small turns add up: three of 50 make 150, which is one notch with 30 kept. Division
    // truncates towards zero, so -150 gives -1 and keeps -30.
    m_wheelTurn += event->angleDelta().y();
    const int notches = m_wheelTurn / kNotch;
    m_wheelTurn -= notches * kNotch;
    event->accept();
    // Whole notches are used up even when no callback is set, so none are delivered late.
    if (notches != 0 && wheel) {
        const QPoint at = event->position().toPoint();
        wheel(notches, at.x(), at.y());
    }
}

void TMapPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool leftHeld = event->buttons().testFlag(Qt::LeftButton);
    int column = at.x();
    int row = at.y();
    // Once set, this holds until the next press, even if the pointer returns to its start; the
    // release then knows there is a band to erase.
    if (leftHeld && (at.x() != dragStartX || at.y() != dragStartY))
        m_movedSincePress = true;
    if (leftHeld && IsRubberBandTool(tool)) {
        if (tool == kZoomToBoxTool)
            row = ProportionalRow(dragStartX, dragStartY, column, width(), height());
        m_bandX = column;
        m_bandY = row;
        m_showing = Showing::Band;
        repaint();
    } else if (leftHeld && tool == kPanTool) {
        // Measured from the press, as PreviewShift expects a total and not a step.
        PreviewShift(at.x() - dragStartX, at.y() - dragStartY);
    }
    // The true pointer row is kept here, even for zoom to box; the forced row goes into the fields
    // only on release.
    mouseX = at.x();
    mouseY = at.y();
    shiftState = ShiftStateOf(event);
    toolAtEvent = tool;
    eventKind = kMouseMoveEvent;
    Post(kPanelMouseCommand, 0);
}

void TMapPanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A click is reported before the release, as the panel's click event comes first.
    if (event->button() == Qt::LeftButton && rect().contains(at))
        PanelClick(at, event->modifiers());
    int column = at.x();
    int row = at.y();
    eventKind = event->button() == Qt::RightButton ? kRightButtonUpEvent : kLeftButtonUpEvent;
    bool report = true;
    // A band tool ends its drag here. A pan has no such reset: its picture stays shifted until the
    // next full draw.
    if (IsRubberBandTool(tool)) {
        ReleaseScreenCursor();
        if (m_movedSincePress) {
            // Erase the band.
            m_showing = Showing::Map;
            repaint();
        }
        if (tool == kZoomToBoxTool)
            row = ProportionalRow(dragStartX, dragStartY, column, width(), height());
        switch (BandOrClick(dragStartX, dragStartY, column, row)) {
        case TbandRelease::Band:
            break;
        case TbandRelease::Nothing:
            // The frame is not told of this release, but the fields below are still updated.
            report = false;
            break;
        case TbandRelease::Click:
            // Too short a drag is passed on as a right button release, whichever button it was: a
            // press at (100, 100) released at (102, 101) measures 2. The button field keeps the
            // real button.
            eventKind = kRightButtonUpEvent;
            break;
        }
    } else if (tool == kPanTool || tool == kEditObjectTool) {
        ReleaseScreenCursor();
    }
    // Replaces the point PanelClick stored, so for zoom to box DragRect yields the proportional
    // band.
    mouseX = lastPointX = column;
    mouseY = lastPointY = row;
    shiftState = ShiftStateOf(event);
    button = ButtonOf(event->button());
    leftDown = false;
    toolAtEvent = tool;
    if (report)
        Send(kPanelMouseCommand, 0);
}

void TMapPanel::PanelClick(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    lastPointX = at.x();
    lastPointY = at.y();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // An argument of 1 is also what a double click sends, so a shifted click with the edit tool
    // reaches the frame as the same command.
    Send(kPanelClickCommand, tool == kEditObjectTool && shift ? 1 : 0);
}

void TMapPanel::PanelDblClick() {
    Post(kPanelClickCommand, 1);
}

void TMapPanel::SetTool(int code) {
    // Choosing the current tool again must not reach the next line, or previousTool would equal
    // tool and RestoreTool would have nothing to go back to.
    if (code == tool)
        return;
    previousTool = tool;
    tool = code;
    CurrentToolNumber = code;
    m_furniture->EnableBoxes(code == kFurnitureTool);
    UpdateCursor();
}

void TMapPanel::UpdateCursor() {
    // Any value other than "no" selects the graticule. An override cursor set during a drag still
    // covers the one chosen here.
    if (ReadPreference("editing:use graticule cursor") != "no")
        setCursor(ScreenCursor(kGraticuleCursor));
    else
        setCursor(ScreenCursor(tool));
}

// SetTool swaps the two tools, so a second call returns to the first: from tool 2 with previous 1
// to tool 1 with previous 2, and back. The command posted afterwards carries the restored tool.
void TMapPanel::RestoreTool() {
    SetTool(previousTool);
    PostCommand(tool, -2);
}

// Positive values mean a drag to the right or down. The last point is set on release, so call this
// after the drag has ended.
void TMapPanel::DragOffset(int& dx, int& dy) const {
    dx = lastPointX - dragStartX;
    dy = lastPointY - dragStartY;
}

// Sorted, so the direction of the drag does not matter.
void TMapPanel::DragRect(int& left, int& top, int& right, int& bottom) const {
    left = std::min(dragStartX, lastPointX);
    right = std::max(dragStartX, lastPointX);
    top = std::min(dragStartY, lastPointY);
    bottom = std::max(dragStartY, lastPointY);
}

QWidget* TMapPanel::ShowProgress(const std::string& caption) {
    TmyProgressBar* strip = MyProgressBar();
    if (!strip)
        return nullptr;
    strip->show();
    strip->Start(caption);
    return strip;
}

void TMapPanel::HideProgress() {
    if (TmyProgressBar* strip = MyProgressBar()) {
        strip->Finish();
        strip->hide();
    }
    // Posted even when there is no progress strip.
    Post(static_cast<int>(InternalCommandMessage), 0);
}

void TMapPanel::MakeFurnitureBox() {
    int left = 0, top = 0, right = 0, bottom = 0;
    DragRect(left, top, right, bottom);
    // Corners on a grid of 0.0005 ground units: half a millimetre of a page's paper.
    if (metresPerPixel > 0) {
        // Each corner goes to ground units, is rounded to the grid and comes back as pixels. At
        // 0.0001 per pixel the grid is 5 pixels wide: 12 pixels right of the centre becomes
        // 0.0012, rounds to 0.001 and returns as 10. At map scales the grid is far finer than a
        // pixel and corners hardly move.
        auto snap = [this](int& column, int& row) {
            constexpr double kGrid = 0.0005;
            const double m = metresPerPixel;
            const double x = std::round(((column - width() / 2.0) * m + centreX) / kGrid) * kGrid;
            const double y = std::round(((height() / 2.0 - row) * m + centreY) / kGrid) * kGrid;
            column = RoundToPixel((x - centreX) / m + width() / 2.0);
            row = RoundToPixel(height() / 2.0 - (y - centreY) / m);
        };
        snap(left, top);
        snap(right, bottom);
    }
    // Tested after snapping, which can change the size: 11 pixels pass, 10 do not.
    if (right - left <= 10 || bottom - top <= 10) {
        platform::Beep(0, 0);
        return;
    }
    auto box = std::make_unique<Tfurniture>(this);
    box->page = m_furniture->Page();
    box->number = 0;
    box->fillColour = 0xFFFFFF;
    // Adds 2 when the box is nearer the right edge than the left, and 1 when nearer the bottom
    // than the top. In an 800 by 600 panel, a box from (600, 20) to (750, 100) has margins of 50
    // against 600 and 500 against 20, which gives 2.
    box->anchor = (width() - right < left ? 2 : 0) + (height() - bottom < top ? 1 : 0);
    box->setGeometry(left, top, right - left, bottom - top);
    box->onChange = [this] { repaint(); };
    const int result = box->Edit(this);
    if (result == 1) {
        box->ready = true;
        box->show();
        // The stack owns the box from here on.
        m_furniture->AddBox(std::move(box));
    }
    // Destroys a box whose dialog was not accepted; after the move above the pointer is empty and
    // this does nothing.
    box.reset();
    // Runs after either outcome; the 0 matches the number the box had while it was edited.
    IniDeleteKey(m_furniture->FurnitureFile(), "Map-box 0", "");
    update();
}
