// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MemoryStream.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMouseEvent;
class QPushButton;
class Tfurniture;

// Map furniture: one rectangular box on a page or over a map view, described by the section
// "Map-box N" of a project file. On a page ([project] "type" = "page") positions are millimetres
// on paper; over a map they are millimetres on the screen. A box keeps its six distances (top,
// right, bottom, left, width, height) as read, rounded to 0.5 mm; -99 marks a distance that is
// derived from the pixel position when the box is saved.

// Type codes of the "type" words (those of files follow the file-type registry).
enum TfurnitureKind : int32_t {
    FurnitureTitle = 0,
    FurnitureBitmap = 3,
    FurnitureScaleBar = 4,
    FurnitureNorth = 5,
    FurnitureRtfPanel = 6,
    FurnitureBullsEye = 7,
    FurnitureLocationMap = 8,
    FurnitureZoom = 9,
    FurnitureLegend = 10,
    FurnitureButton = 11,
    FurnitureGeo = 17,
    FurnitureEmf = 18,
    FurnitureRtf = 19,
    FurnitureDoc = 32,
    FurnitureMap = 255,
};

// The code of a type word (exact, lower case); unrecognised words are title boxes.
int32_t FurnitureTypeCode(const std::string& word);
std::string FurnitureTypeWord(int32_t code);
// Border styles 0 to 6, backgrounds 0 to 3, anchors 0 to 3: words to codes (unrecognised: 0)
// and back.
int FurnitureBorderCode(const std::string& word);
std::string FurnitureBorderWord(int code);
int FurnitureBackgroundCode(const std::string& word);
std::string FurnitureBackgroundWord(int code);
int FurnitureAnchorCode(const std::string& word);
std::string FurnitureAnchorWord(int code);
// A distance as read: the nearest 0.5 mm, halves to the even count of half millimetres.
double RoundToHalfMM(double mm);

// What the drawing of boxes shares, for the user-interface thread: the furniture file whose box
// sections are being drawn, the map view's project file, the view extent in ground metres (of
// the map or page being drawn; location maps and zoom boxes read it), the frame preview scale
// that framed map boxes without one take, and the hidden and pending-scale-change flags of the
// map view. Draft mode is the program-wide `DraftMode`.
struct TfurnitureState {
    std::string currentFile;
    std::string viewProjectFile;
    double viewXMin = 0, viewYMin = 0, viewXMax = 0, viewYMax = 0;
    double defaultPreviewScale = 50000;
    bool hidden = false;
    bool scaleChangePending = false;
    // The map view's metres per pixel, kept current by the furniture stack (read at load, then
    // updated with every view and scale change): a dragged location box moves its zoom area by
    // the ground distance of the view as it is now.
    double viewMetresPerPixel = 0;
    // Set while a box or a location box is dragged (boxes then paint only their outlines).
    bool boxDragging = false;
    bool locationDragging = false;
};
extern TfurnitureState FurnitureState;

// Plays the metafile into the largest rectangle of its proportions (in millimetres) centred in
// the given one.
void PlayMetafileFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                        const platform::EnhancedMetafile& metafile);
// Plays the metafile into the rectangle record by record, through the light filter of the clip
// stack's playback (end, meta-region and unknown records passed over, compact text drawn as its
// character at the current position).
void PlayMetafileInto(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                      const platform::EnhancedMetafile& metafile);
// The border of a box of the border style in the rectangle (pixels at pixels per mm); a box
// without a line gets a dotted grey guide on a page drawn on the screen (not at 10 per mm).
void DrawBoxBorder(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle, int borderStyle,
                   int32_t borderColour, double pixelsPerMM, bool onPage);
// The grey drop shadow of border style "shadow", right of and below the rectangle.
void DrawBoxShadow(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle, double pixelsPerMM);
// Every box of the project file drawn onto the context in the rectangle R at p pixels per mm
// and the given scale: nothing for a kind of 0 or less. A box that cannot be loaded is reported
// with "* " and its file name, a box that fails to draw with "Redraw failed [5]: Furniture box
// N, type: ..."; the next box is drawn all the same. Boxes are skipped while Escape is held.
void DrawPageFurniture(platform::DeviceContext& dc, const std::string& projectFile,
                       const platform::CanvasRect& rectangle, int kind, double pixelsPerMM, double scale);

// The furniture of a project drawing (mode as [Map] "furniture mode": 0 none, 1 and 3 in the
// drawing's rectangle, 2 in the paper rectangle the caller passes).
void DrawProjectFurniture(platform::DeviceContext& dc, const std::string& projectFile,
                          const platform::CanvasRect& rectangle, double scale, double pixelsPerMM, int mode);

// The extent of the project a map-like box shows, in ground metres, and the zoom of a zoom box.
class TlocBox : public QWidget {
public:
    TlocBox(QWidget* parent, Tfurniture* owner);

    // The magnified window: centred on the middle of the extent, its height derived from the x
    // extent and the shape of this control.
    void ZoomWindow(double& left, double& bottom, double& right, double& top) const;

    QPoint startPoint;
    int startLeft = 0;
    int startTop = 0;
    Tfurniture* owner = nullptr;
    int32_t frameType = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double xExtent = 0;
    double previewScale = 0;
    double zoom = 1;
    // The screen distance the control has been dragged since the press (none when not dragged).
    QPoint dragOffset;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
};

class Tfurniture : public QWidget {
public:
    static constexpr double kUnset = -99;

    explicit Tfurniture(QWidget* parent = nullptr);
    ~Tfurniture() override;

    // Reads the box's section and places the box in the rectangle at the pixels per mm. False
    // when the box's content cannot be used (`loadError` says why); the box then has no content
    // and the caller reports the failure.
    bool LoadFromSection(const std::string& projectFile, const QRect& drawing, double pixelsPerMM);
    // `LoadFromSection` on the place the box lives: the page sheet at the page's pixels per mm,
    // or the parent's client area at the zoomed screen pixels per mm.
    bool Reload(const std::string& projectFile, QWidget* parent);
    // Writes the six distances and "border width mm"; a distance not unset is written as read.
    void SavePosition(const std::string& projectFile, int widthPx, int heightPx);
    // `SavePosition` with the box's size, then its look and its type's keys.
    void SaveToSection(const std::string& projectFile, QWidget* parent);
    // Writes the zoom state of the location box into the file's section of this box.
    void SaveZoomState(const std::string& projectFile, bool changed);
    // Takes the content file and measures its aspect ratio; false when it cannot be used.
    bool LoadContent(const std::string& name);
    std::string SectionName() const { return "Map-box " + std::to_string(number); }

    // Draws the box onto the canvas: at its position when asked, else at (0, 0); pixels per mm
    // 0 is the zoomed screen resolution. False when the drawing failed part way.
    bool Draw(platform::DeviceContext& canvas, bool atOwnPosition, double pixelsPerMM);
    // The content of a title, scale bar, north or legend box at the box's size in millimetres
    // (tenths of a millimetre as units); empty for other kinds.
    std::unique_ptr<platform::EnhancedMetafile> MakeContentMetafile();
    // The dotted red links from the corners of a zoom box to its window on the map area (left,
    // width and top on the context), the window outlined, and the location box moved onto it.
    void DrawZoomLinks(platform::DeviceContext& dc, int left, int width, int top);
    // The red rectangle of the view in a metafile of the size in pixels, written to the file,
    // only while the view overlaps the box's project extent; whether the file was written.
    bool MakeViewRectangle(const std::string& file, int width, int height);
    // Forgets the cached map image and deletes its file.
    void DropMapImage();

    // Editing on the map panel. `Paint` paints the box on its parent from its bitmap (rebuilt
    // when its size or look changed, or when the background shows through, over a copy of what
    // lies underneath: the parent's picture); `DrawDragFrame` outlines the bounds moved by
    // (dx, dy) in blue.
    void Paint(platform::DeviceContext& canvas, const QImage* underneath);
    void DrawDragFrame(platform::DeviceContext& canvas, int dx, int dy);
    // Sets the bounds; a zoom box reports the change, a button box moves its buttons.
    void MoveTo(int left, int top, int width, int height);
    // Drags the right (drag mode 2) or left (4) edge by dx, or the top (1) or bottom (3) edge by
    // dy: picture-like boxes keep their aspect, zoom boxes scale their zoom instead.
    void ResizeWidth(int dx);
    void ResizeHeight(int dy);
    // The drag mode the pointer at (x, y) inside the box selects: 0 move, 1 top, 2 right,
    // 3 bottom, 4 left edge (within 4 pixels; the later test wins).
    int DragModeAt(int x, int y) const;
    // The mouse-up of push button `index` of a button box: opens the project, document, web
    // address or program its command names.
    void RunButton(int index);
    // The ground point of the box's picture at (x, y) inside the box: of a location map's
    // extent, or of a zoom box's window; false for other kinds or without an extent.
    bool GroundPointAt(int x, int y, double& groundX, double& groundY) const;

    // The map panel's current tool (the panel sets it); 9 is the furniture tool.
    std::function<int()> currentTool;
    // Stores the map frame's clicked point (commands 1146 and 1147 read it).
    std::function<void(double x, double y)> setClickedPoint;
    // Edits the box with the furniture box dialog through the scratch file "box.ini": 0 for a
    // locked box ("This box is locked"), 1 OK (the section copied back and the box reloaded),
    // 3 delete, other values cancel.
    int Edit(QWidget* parent);
    // The file the box's sections live in.
    const std::string& ProjectFile() const { return m_projectFile; }

    // The file of a "bmp", "emf", "rtf" or "doc" box (empty: none), and of a map-like box.
    std::string ResolveBoxFile(const std::string& projectFile) const;
    std::string ResolveBoxProject(const std::string& projectFile) const;
    std::string BoxFileForSave(const std::string& projectFile) const;

    std::unique_ptr<platform::MemoryStream> richText;
    std::vector<QPointer<QPushButton>> buttons;
    QPointer<TlocBox> locBox;
    std::string fileName;
    std::string title;
    std::string fontName;
    bool bold = false;
    bool italic = false;
    double topMM = kUnset, rightMM = kUnset, bottomMM = kUnset, leftMM = kUnset, widthMM = kUnset,
           heightMM = kUnset;
    double scale = 0;
    double pixelsPerMM = 0;
    int32_t fontColour = -1;
    int32_t choice = -1;
    int32_t kind = FurnitureTitle;
    int borderStyle = 0;
    int32_t textEffect = 0;
    double borderWidthMM = 0;
    int pressX = 0, pressY = 0;
    int dragMode = 0;
    double aspectRatio = 1.0;
    bool lookChanged = false;
    bool ready = false;
    std::function<void()> onChange;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    int background = 0;
    int32_t fillColour = 0xFFFFFF;
    int32_t borderColour = 0;
    int anchor = 0;
    QImage bitmap;
    int32_t number = 0;
    bool page = false;
    bool locked = false;

    // The content of a "bmp" or "emf" box.
    QImage picture;
    std::unique_ptr<platform::EnhancedMetafile> metafile;
    // What went wrong while the content loaded.
    std::string loadError;
    // The cached map image of a map-like box (a metafile in the temporary folder; empty: none).
    std::string mapImage;
    // Set by the page drawing: the clip rectangle (the page's) and the box's own rectangle.
    bool hasClipRect = false;
    QRect clipRect;
    QRect boxRect;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The rectangle distances are measured from and the pixels per mm, for saving.
    QRect ReferenceRect(double& pixelsPerMM) const;
    void LoadButtons(const std::string& projectFile);

    std::string m_projectFile; // the furniture file the box was loaded from
    QRect m_drawing;           // the rectangle of the last placing
};
