// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nAnimate.h"
#include "layout/nFurnitureStack.h"
#include "platform/WindowMessages.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class QMouseEvent;
class TmyProgressBar;
class Tremote;

// Window message numbers of the mouse events, as the panel reports them in `eventKind`.
constexpr int kMouseMoveEvent = 512;
constexpr int kLeftButtonDownEvent = 513;
constexpr int kLeftButtonUpEvent = 514;
constexpr int kRightButtonDownEvent = 516;
constexpr int kRightButtonUpEvent = 517;

// The command numbers the panel sends its frame.
constexpr int kPanelMouseCommand = 1015;
constexpr int kPanelClickCommand = 1019;

// Map tool codes the panel treats specially.
constexpr int kZoomToBoxTool = 1;
constexpr int kPanTool = 2;
constexpr int kDataQueryTool = 3;
constexpr int kFurnitureTool = 9;
constexpr int kSnapshotTool = 11;
constexpr int kEditObjectTool = 60;
constexpr int kSelectTool = 66;

// Mouse buttons as the panel records them.
enum TpanelButton : int { PanelLeftButton = 0, PanelRightButton = 1, PanelMiddleButton = 2 };

// What the release of a rubber band reports: the band, nothing (too small to use and too large
// for a click), or a click. Decided by the larger of the horizontal and vertical distances
// between press and release: a band above 15 pixels, a click at 3 pixels or less.
enum class TbandRelease { Band, Nothing, Click };
TbandRelease BandOrClick(int pressX, int pressY, int releaseX, int releaseY);
// Whether the tool draws a rubber band while the left button is held.
bool IsRubberBandTool(int tool);
// The row zoom to box forces so that the band keeps the panel's proportions.
int ProportionalRow(int dragStartX, int dragStartY, int column, int panelWidth, int panelHeight);

// The map view control inside the map frame. It holds the pictures of the map, draws the project
// into its main picture, paints the picture with the overlays on top, previews scrolling and
// zooming by moving or stretching the last picture, knows the current tool, and turns mouse
// events into `WM_COMMAND` messages to its frame's window (1015 for every event, 1019 for
// clicks). The frame's dispatcher reads the event data the panel keeps (below).
//
// Panel pixels are measured from the top left; ground units are metres of the project grid.
class TMapPanel : public QWidget {
public:
    explicit TMapPanel(QWidget* owner);
    ~TMapPanel() override;

    // Draws the project at the view, or while the quick-preview flag is set (or without a project
    // file) only moves or stretches the last picture.
    void Draw(double metresPerPixel, double centreX, double centreY);
    // Paints at once.
    void Paint();
    void PreviewShift(int dx, int dy);
    void PreviewZoom(double factor);
    void ShowWithMask(int x, int y);
    // Makes a furniture box of the band the furniture tool dragged (drag start to last point):
    // a band of 10 pixels or less only beeps; a larger one becomes a box whose dialog runs at
    // once, added to the furniture stack on OK.
    void MakeFurnitureBox();
    TfurnitureStack& Furniture() { return *m_furniture; }

    void SetTool(int code);
    void UpdateCursor();
    void RestoreTool();
    void DragOffset(int& dx, int& dy) const;
    // Left, top, right, bottom of the rectangle of drag start and last point.
    void DragRect(int& left, int& top, int& right, int& bottom) const;

    // Shows the status progress bar with the caption and answers it (none when there is none).
    QWidget* ShowProgress(const std::string& caption);
    void HideProgress();

    // The window the panel reports its events to (0: none yet).
    void SetFrameWindow(platform::WindowId window) { m_frameWindow = window; }
    platform::WindowId FrameWindow() const { return m_frameWindow; }

    // View of the last full draw.
    double metresPerPixel = 0;
    double centreX = 0;
    double centreY = 0;

    int tool = -1;
    int previousTool = -1;
    int toolAtEvent = 0;
    int eventKind = 0;
    int mouseX = 0;
    int mouseY = 0;
    int dragStartX = 0;
    int dragStartY = 0;
    int lastPointX = 0;
    int lastPointY = 0;
    int shiftState = 0;
    int button = PanelLeftButton;
    bool leftDown = false;
    bool quickPreview = false;
    std::string projectFile;
    std::string lineDrawing;

    // The panel's pop-up menu, a copy of the Tools menu the main window makes (none before).
    QPointer<QMenu> popupMenu;
    // Called after each full draw (the frame redraws its live layer over the map).
    std::function<void()> afterHit;
    // Called with the panel's canvas at the end of every paint.
    std::function<void(TDC&)> afterPaint;
    // Called by the project drawing after it drew into the panel.
    std::function<void()> afterDraw;
    // Stores the frame's clicked point (the zoom boxes' ground point under the pointer).
    std::function<void(double x, double y)> setClickedPoint;
    // Called for the mouse wheel with the whole notches turned (positive away from the user)
    // and the panel point under the mouse.
    std::function<void(int notches, int column, int row)> wheel;

    // A place on the map an open dialog refers to, and how to mark it: shape 0 or 4 a circle of
    // the radius round the mouse position (joined by grey wedges to the dialog when linked), 1
    // the rectangle of drag start and last point.
    QPointer<QWidget> calloutDialog;
    int calloutShape = 0;
    bool calloutLinked = false;
    int calloutRadius = 20;
    bool calloutOn = false;

    QImage& Picture() { return m_picture; }
    QImage& LivePicture() { return m_livePicture; }
    QImage& MarkerPicture() { return m_markerPicture; }
    // The picture the live editing state composes (map, live overlay, digitised points) and the
    // one it draws the rubber band into over a copy of that.
    QImage& DisplayPicture() { return m_displayPicture; }
    QImage& BandPicture() { return m_bandPicture; }
    QImage* ShownPicture() const { return m_shown; }
    QImage& Mask() { return m_mask; }
    // The picture paint shows (the main picture unless the live edit state switched it).
    void SetShownPicture(QImage* picture) { m_shown = picture; }
    Tanimate& Animation() { return *m_animation; }
    // The remote map server whose pictures the panel shows in place of drawing the project;
    // nil for a project drawn here.
    std::unique_ptr<Tremote> remote;
    bool HasPicture() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // What the next paint shows: the picture with its overlays, or one of the previews that
    // stand in for it until the next full paint.
    enum class Showing { Map, Shifted, Stretched, Band, Masked };

    // Every picture gets the panel's size (keeping what it shows); the main one is shown.
    void FitPictures();
    void MouseDown(QMouseEvent* event);
    void PanelClick(const QPoint& at, Qt::KeyboardModifiers modifiers);
    void PanelDblClick();
    void PaintMap(TDC& dc);
    void PaintCallout(TDC& dc);
    void PaintFollowedPoint(TDC& dc);
    void SetScreenCursor(int slot);
    void ReleaseScreenCursor();
    void Post(int command, intptr_t argument);
    void Send(int command, intptr_t argument);

    QImage m_picture;
    QImage m_livePicture;
    QImage m_markerPicture;
    QImage m_displayPicture;
    QImage m_bandPicture;
    QImage m_mask;
    QImage* m_shown = nullptr;
    bool m_drawn = false;
    std::unique_ptr<Tanimate> m_animation;
    std::unique_ptr<TfurnitureStack> m_furniture;
    platform::WindowId m_frameWindow = 0;
    bool m_screenCursorSet = false;
    bool m_movedSincePress = false;
    // Eighths of a degree turned and not yet a whole notch (fine-grained wheels and pads).
    int m_wheelTurn = 0;

    Showing m_showing = Showing::Map;
    int m_shiftX = 0;
    int m_shiftY = 0;
    // How far the page's boxes have been moved with the sheet since the last full draw.
    int m_boxShiftX = 0;
    int m_boxShiftY = 0;
    double m_stretch = 1;
    int m_bandX = 0;
    int m_bandY = 0;
    int m_maskX = 0;
    int m_maskY = 0;
};
