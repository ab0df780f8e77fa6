// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ScanCalibration.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class TLargeBitmap;
class TmapBut;
class Tzoom;

// `TBMPframe`: the image viewer of the raster tools. It shows one image of any kind the
// large-image object draws, window by window, with zoom, pan, zoom to box and flags (named
// points), and by its calibration kind calibrates the image by clicks, turns a scan into the grid
// or cuts out an extract. It works on a copy of the image in the temporary folder (removed with
// the frame); calibrations are stored on the image itself.
//
// Pixel positions of the image count from its left edge and from its bottom edge upwards; view
// positions are the paint box's pixels, y down; zoom is view pixels per image pixel.
class TBMPframe : public QWidget {
public:
    enum Mode { ZoomBox = 1, Pan = 2, Points = 10, Extract = 1138 };
    enum Kind {
        NoCalibration = 0,
        PointAndScale = 1,
        PointsAndDistance = 2,
        PointsWithRotation = 5,
        MakeExtractKind = 9
    };

    explicit TBMPframe(QWidget* owner = nullptr);
    ~TBMPframe() override;

    void OpenImage(const std::string& image);
    void SetCalibrationKind(int kind);
    void ShowStatusBar(bool flag);
    void ShowCalibrateButton(bool flag);
    void SetDoubleBuffer(bool flag) { m_doubleBuffer = flag; }
    // The palette file an 8-bit Idrisi image is shown with (before `OpenImage`).
    void SetPaletteFile(const std::string& file) { m_palette = file; }
    void SetMode(int mode);
    void SetZoom(double zoom);
    void ShowEntireImage();
    void ShowNaturalScale();
    int AddFlag(const std::string& name, double pixelX, double pixelY, double worldX, double worldY);
    // The flag within 3 view pixels of the view position in both axes; -1 none.
    int FlagAt(QPoint viewPosition) const;

    // The image pixel under a view position, and back.
    QPointF PixelOfView(QPoint viewPosition) const;
    QPointF ViewOfPixel(double pixelX, double pixelY) const;
    // The pointer's pixel and ground texts of the status panels.
    void PointerStatus(QPoint viewPosition);

    // Mouse work of the paint box, left button (also driven by tests).
    void ViewMouseDown(QPoint position);
    void ViewMouseMove(QPoint position);
    void ViewMouseUp(QPoint position);

    // Stores a calibration on the image by the technique asked once per frame; false when the
    // choice was cancelled or the write failed.
    bool SaveCalibration(double leftX, double topY, double pixelSize);
    // The technique: 1 trailer, 2 world file, 3 GeoTIFF tags (TIFF only); -1 when cancelled.
    int ChooseCalibrationTechnique();
    void RotateAndCalibrate();
    void MakeExtract(QPoint start, QPoint end);

    const std::string& ImageName() const { return m_image; }
    const std::string& WorkingCopy() const { return m_copy; }
    TLargeBitmap* LargeImage() const { return m_large.get(); }
    double Zoom() const { return m_zoom; }
    int CurrentMode() const { return m_mode; }
    int CalibrationKind() const { return m_kind; }
    int Step() const { return m_step; }
    int Technique() const { return m_technique; }
    const std::vector<Tflag>& Flags() const { return m_flags; }
    void ClearFlags();
    // Replaces the flag at the index, or removes it (later flags move up); both repaint.
    void SetFlag(int index, const Tflag& flag);
    void RemoveFlag(int index);
    // The image pixel under the pointer at the last pointer status.
    QPointF PointerPixel() const { return m_pointerPixel; }
    std::string StatusText(int panel) const;
    // The picture of the view as last drawn (image and flags).
    const QImage& Picture() const { return m_picture; }

    // Hosts' events: a point click that replaces the frame's calibration (true when taken), a
    // flag dragged, the status text of the second panel, and a calibration stored.
    std::function<void(TBMPframe&, double pixelX, double pixelY)> OnPointClick;
    std::function<void(TBMPframe&, int flag)> OnFlagDragged;
    std::function<std::string(TBMPframe&)> OnStatusText;
    std::function<void(TBMPframe&)> OnCalibrationSaved;

    QWidget* view = nullptr;
    QMenu* pop = nullptr;
    QScrollBar* VScroll = nullptr;
    QScrollBar* Hscroll = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QWidget* StatusBar = nullptr;
    std::array<QLabel*, 3> StatusPanels{};
    TmapBut* zoomTool = nullptr;
    TmapBut* panTool = nullptr;
    TmapBut* entireTool = nullptr;
    TmapBut* pointsTool = nullptr;
    TmapBut* extractTool = nullptr;
    TmapBut* naturalTool = nullptr;
    Tzoom* zoomSlider = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    void Redraw();
    void PaintView();
    void DrawFlags(QImage& picture) const;
    void UpdateScrollBars();
    void ScrollMoved();
    void ReopenView();
    void CloseView();
    void PointsClick(QPoint position);
    void FirstPointClick(QPointF pixel);
    void DistanceClick(QPointF pixel);
    void SecondRotationPoint(QPointF pixel);
    double PixelSize() const;
    double LeftX() const;
    double TopY() const;
    int ImageWidth() const;
    int ImageHeight() const;
    double WindowLeft() const;
    double WindowBottom() const;

    std::string m_image;
    std::string m_copy;
    std::string m_palette;
    std::unique_ptr<TLargeBitmap> m_large;
    QImage m_picture;
    bool m_doubleBuffer = false;
    double m_zoom = 1;
    int m_mode = Pan;
    int m_kind = NoCalibration;
    int m_step = 0;
    int m_technique = -1;
    std::vector<Tflag> m_flags;
    int m_dragFlag = -1;
    QPointF m_pointerPixel;
    std::vector<std::array<double, 3>> m_history;
    QPoint m_start;
    QPoint m_last;
    bool m_dragging = false;
    bool m_tracking = false;
    bool m_settingBars = false;
};
