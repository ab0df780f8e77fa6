// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;
class TmapBut;
class Tzoom;

namespace platform {
class EnhancedMetafile;
}

// The metafile viewer: one page of an ".emf" file shown as a white sheet with a 5 mm shadow on
// grey, zoomed (zoom control, zoom box, right click back to the whole page), panned, scrolled,
// optionally paged through, with a coordinate readout, dotted guide lines at the page margins
// and coloured marks over boxes of the page that report clicks. Dialogs host one, load a file
// into it and react to its events.
//
// Units: the page and the offsets are hundredths of a millimetre (the metafile's own unit), with
// the page's top-left corner at offset (0, 0) and y growing downwards; the zoom is view pixels
// per hundredth of a millimetre. Marks, margins, the pointer's page position and the drag box are
// millimetres with the origin at the bottom left of the page, y growing upwards.
//
// Files come from outside (notes, help pages, chosen files): they are read only by the checked
// metafile reader. A file it refuses (missing, damaged, too large) gives the "Image loading
// failed" message with the file's size and the free memory, and leaves the frame empty.

// A box of the page drawn over the picture; `top` is the box's upper edge.
struct TemfMark {
    double left = 0; // mm
    double top = 0;
    double width = 0;
    double height = 0;
    int32_t id = 0;
    int32_t type = 0; // TemfMarkType; 0 and other values are neither drawn nor hit
    bool visible = true;
};

enum TemfMarkType : int32_t {
    MarkGreyBox = 1,    // light grey, the page showing through
    MarkDottedBox = 2,  // red dotted outline
    MarkBottomLine = 3, // red line along the bottom edge
};

enum TemfToolMode : uint8_t {
    ToolClickCentres = 0,
    ToolZoomBox = 1,
    ToolPan = 2,
};

// Where the page lies in the view.
struct TemfPlacement {
    double zoom = 1; // view pixels per hundredth of a millimetre
    int offsetX = 0; // of the page's top-left corner, hundredths of a millimetre
    int offsetY = 0;
    int pageHeight = 0; // hundredths of a millimetre
};
// A page point (mm, origin bottom left) to view pixels and back.
void PageToView(const TemfPlacement& place, double xMm, double yMm, double& column, double& row);
void ViewToPage(const TemfPlacement& place, double column, double row, double& xMm, double& yMm);

class TemfFrame : public QWidget {
public:
    explicit TemfFrame(QWidget* owner);
    ~TemfFrame() override;

    // Shows the file: the picture is loaded, the page size taken from it unless the caller preset
    // one, and the whole page fitted (the width in page mode). With `size` > 0 the frame takes the
    // page's proportions within that many pixels first.
    void OpenMetafile(const std::string& file, int size, bool readout);
    void ShowFile(const std::string& file);
    // Reads the file again keeping the view (or clears the picture when no file is shown).
    void ReloadImage();
    void ClearImage();
    // The zoom tool, the pan tool and the show-all button on the bottom row.
    void AddToolButtons();
    void AddMark(int32_t id, int32_t type, double left, double top, double width, double height);

    void SetZoom(double zoom);
    void ZoomBy(double factor);
    void ZoomToExtent();
    void FitWidth();
    void ScrollToPercent(double percent);
    // The frame's client size for the page's proportions within `size` pixels.
    void FitFrameSize(int size);
    // The box of the last drag, in millimetres: the left, the upper edge, width and height.
    void DragBox(double& left, double& top, double& width, double& height) const;
    // The first visible mark whose box strictly holds the pointer's page position: its id and
    // index are kept (-1 when none); with `fire` dragging stops and `OnMarkClick` is called.
    bool HitMark(bool fire);

    // Redraws the back bitmap, then the view; callers with overlays of their own call them.
    void Render();
    void viewPaint();

    // A page size preset by the caller stays for every file; 0 takes each file's own.
    void SetPageSize(int hundredthMmWidth, int hundredthMmHeight);
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    double Zoom() const { return m_zoom; }
    int OffsetX() const { return m_offsetX; }
    int OffsetY() const { return m_offsetY; }
    TemfPlacement Placement() const;
    const std::string& FileName() const { return m_fileName; }
    bool HasPicture() const { return m_picture != nullptr; }
    const platform::EnhancedMetafile* Picture() const { return m_picture.get(); }
    bool HandleLoaded() const { return m_handleLoaded; }
    bool Dragging() const { return m_dragging; }
    bool Scrolling() const { return m_scrolling; }
    const QImage& BackBitmap() const { return m_back; }
    // What the view shows: the back bitmap with the zoom box, the marks and the guide lines.
    QImage ViewPicture() const;

    // The view's mouse, in view pixels; the view's own events come here.
    void viewMouseDown(Qt::MouseButton button, int x, int y);
    void viewMouseMove(int x, int y);
    void viewMouseUp(Qt::MouseButton button, int x, int y);
    void viewClick();
    void viewDblClick();
    // The zoom control's click.
    void ZoomControlChanged();
    void Timer1Timer();

    bool KeepHandle = true; // false: the frame itself releases the picture it loaded
    bool CoordinateReadout = false;
    // Shows the zoom control and the "Zoom to extent" button (not in page mode).
    bool ZoomButtons = true;
    double MarginLeft = 0; // mm; a dotted guide line for each that is not 0
    double MarginTop = 0;
    double MarginRight = 0;
    double MarginBottom = 0;
    bool FitWidthOnResize = false;
    bool PageMode = false;         // fitted to the width, scrolled vertically only
    bool DoubleResolution = false; // rendered at twice the size and shrunk smoothly
    uint8_t ToolMode = ToolClickCentres;
    double MousePageX = 0; // mm
    double MousePageY = 0;
    std::vector<TemfMark> Marks;
    int32_t HitMarkId = -1;
    int32_t HitMarkIndex = -1;

    std::function<void(TemfFrame&)> OnNextPage;
    std::function<void(TemfFrame&)> OnPreviousPage;
    std::function<void(TemfFrame&)> OnFirstPage;
    std::function<void(TemfFrame&)> OnBoxDone;
    std::function<void(TemfFrame&)> OnMarkClick;
    std::function<void(TemfFrame&)> OnMarkDblClick;
    std::function<void(TemfFrame&)> OnViewMouseMove;

    QWidget* view = nullptr;
    QScrollBar* Hscroll = nullptr;
    QScrollBar* Vscroll = nullptr;
    QLabel* xyPanel = nullptr;
    QToolButton* BitBtn1 = nullptr; // "Previous page"
    QToolButton* BitBtn2 = nullptr; // "Next page"
    QToolButton* BitBtn3 = nullptr; // "Return to first page", shown by the owner
    QToolButton* Button1 = nullptr; // "Zoom to extent"
    QTimer* Timer1 = nullptr;
    Tzoom* zoomControl = nullptr;
    TmapBut* zoomTool = nullptr; // the three made by `AddToolButtons`
    TmapBut* panTool = nullptr;
    TmapBut* showAllBut = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class View;
    struct Bar {
        int maximum = 0; // the page size plus the margin; the thumb covers `pageSize` of it
        int pageSize = 0;
        int largeChange = 0;
        int smallChange = 0;
    };

    bool LoadImage();
    void LayOut();
    void ResizeBackBitmap();
    void ApplyBar(QScrollBar* bar, const Bar& values, int position, bool enabled);
    void BarScrolled(QScrollBar* bar, bool tracking);
    void DrawMarks(QImage& image) const;
    void DrawGuides(QImage& image) const;

    QImage m_back;
    bool m_handleLoaded = false;
    int m_mouseDownX = 0;
    int m_mouseDownY = 0;
    int m_mouseX = 0;
    int m_mouseY = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    std::string m_fileName;
    double m_zoom = 1;
    bool m_scrolling = false;
    bool m_dragging = false;
    bool m_settingBars = false;
    std::unique_ptr<platform::EnhancedMetafile> m_picture;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    bool m_pagePreset = false;
    Bar m_horizontal;
    Bar m_vertical;
    bool m_toolButtons = false;
};
