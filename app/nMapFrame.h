// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMapBut.h"
#include "app/nMapPanel.h"
#include "app/nZoomBar.h"
#include "base/npWait.h"
#include "platform/Canvas.h"
#include "platform/WindowMessages.h"
#include "project/nManage.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QFrame;
class QAction;
class QMenuBar;
class QPainter;
class QRect;
class TCustom;
class Temf;
class TgLL;
class TCursorOver;
class TInformant;
class ThitManager;
struct gobRec;
class Tlive;
class TliveBox;
class TliveLay;
struct TaddLayerSteps;

// One view: centre and metres per pixel (ground units are metres of the project grid).
struct TzoomEntry {
    long double centreX = 0;
    long double centreY = 0;
    long double metresPerPixel = 0;
};
// The zoom history (every redraw appends its view; no size limit) and the named views.
using TzoomList = std::vector<TzoomEntry>;

// Program-wide view values that the map frame keeps up to date for furniture boxes, scale texts
// and exports.
extern double MapMetresPerPixel; // the current metres per pixel
extern bool MapScaleChanging;    // set while a new scale is applied, cleared by the next redraw
extern bool MapInDegrees;        // the map limits lie within -181..181 and -91..91
// A fixed width / height of the map area (0: none), and the map width it gave.
extern double MapAspectRatio;
extern int MapAreaWidth;

// Scroll codes of the scroll-bar handlers.
enum TscrollCode : int {
    ScrollLineUp = 0,
    ScrollLineDown = 1,
    ScrollPageUp = 2,
    ScrollPageDown = 3,
    ScrollPosition = 4,
    ScrollTrack = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
    ScrollEnd = 8,
};

// How a scroll bar shows a view inside the limits; `Max` is the bars' fixed maximum.
struct TscrollSetting {
    static constexpr int Max = 100000;
    bool enabled = false;
    int pageSize = 0;
    int position = 0;
    int largeChange = Max / 20;
};
// The bar for a view of `viewSize` ground units whose start lies `fromStart` past the start of
// limits `range` long: disabled unless the limits are larger than the view.
TscrollSetting ScrollSettingFor(double range, double viewSize, double fromStart);

// The map window inside the main window and the single owner of the view state: metres per
// pixel, centre, the limits of the map area, the visible extent, the last cursor position and the
// zoom history. Every change of scale or centre goes through the setters, each of which writes
// the working copy's [Map] section at once (the working copy in the temporary folder, not the
// project file, is the state on disk while a project is open) and hands the value on to the
// objects that draw with it (the map panel's overlay, the zoom bar).
//
// A field holding its unset value (-999999, 0 for the scale) is read from the working copy on
// first use; a missing key is then written with its default. The frame's child controls exist
// once `BuildControls` ran; until then the setters skip them and the extent is not worked out.
// A measuring label: its text, the ground point it belongs to and how many pixels above that
// point its base line lies.
struct TmeasureLabel {
    double x = 0, y = 0;
    int rise = 0;
    std::string text;
};

class TMapFrame : public QWidget {
public:
    static constexpr double Unset = -999999;

    explicit TMapFrame(QWidget* owner);
    ~TMapFrame() override;

    // The working copy "KT" + frame number + ".geo" in the temporary folder, and the process
    // file beside it.
    void SetWorkingCopy(const std::string& path, int number);
    // The map panel, the zoom bar, the scroll bars and the status panel.
    void BuildControls();

    // Getters: the field, read from [Map] of the working copy while it is unset.
    double MetresPerPixel();
    double XMinLimit();
    double YMinLimit();
    double XMaxLimit();
    double YMaxLimit();
    double CentreX();
    double CentreY();
    // [Map] key of the working copy: its number when present, not "none" and a number, else
    // the default; a missing (or "none") key is then written with the default, 6 decimals.
    double ReadMapReal(const std::string& key, double defaultValue);

    void SetXMinLimit(double x);
    void SetYMinLimit(double y);
    void SetXMaxLimit(double x);
    void SetYMaxLimit(double y);
    void SetCentreX(double x);
    void SetCentreY(double y);
    // Exactly 0 becomes 1e-9; negative values are kept.
    void SetMetresPerPixel(double m);

    void PixelToGround(double& x, double& y, int column, int row) const;
    void GoTo(double x, double y);
    // The custom tool box is told whether the window is in clean-screen mode (1).
    void SetWindowMode(int mode);
    void SetFurnitureMode(bool on) { furnitureMode = on; }
    bool CheckLatLongLimits();
    void SetEditCursor(int mode);
    void PanelDrawn();
    void ShowCursorPosition();
    // The length or bearing labels of the measuring and drawing tools beside the pointer, for
    // the tool of the panel's last event; drawn over the rubber band.
    std::vector<TmeasureLabel> MeasuringLabels() const;
    void DrawMeasuringLabels();
    // "Return to previous view" (count - 2) and "Return to first view" (0).
    void ReturnToView(int index);
    void ReturnToPreviousView();
    void ReturnToFirstView();

    // Redraw and view extent.
    void Redraw();
    void UpdateViewExtent();
    void HorizontalScroll(int scrollCode, int position);
    void VerticalScroll(int scrollCode, int position);
    // 0 the limits, 1 the live layer, 2 the limits and the live layer.
    void ZoomToExtent(int kind);
    // The selection's extent (negative index) or the centre of one of its listed objects.
    void ZoomToLiveObjects(int index);
    void TakeInFileExtent(const std::string& file, bool isList);
    void TrackPoint(double x, double y);
    // Internal command 1164: 0 refits the view to the tracked points, 1 redraws them, 2 follows
    // the one point of a receiver.
    void TrackerView(int32_t argument);
    // Replaces the panel's remote map server by the one the working copy's [Remote] names, and
    // takes the view the server proposes.
    void OpenRemoteServer();

    TMapPanel* MapPanel() const { return m_panel; }
    TzoomBar* ZoomBar() const { return m_zoomBar; }
    QScrollBar* HorizontalBar() const { return m_scroll1; }
    QScrollBar* VerticalBar() const { return m_scroll2; }
    QLabel* StatusPanel() const { return m_statusPanel; }
    // The coordinate converter of the open project (set up when a project is opened).
    TgLL& Converter() { return *m_converter; }
    const TscrollSetting& HorizontalSetting() const { return m_horizontal; }
    const TscrollSetting& VerticalSetting() const { return m_vertical; }

    // Commands (nMapFrame_commands.cpp, nMapFrame_tools.cpp). One number space serves menus,
    // tool buttons, posted program commands and the map panel's mouse events (1015, 1019);
    // commands 0 to 99 select that tool. An argument may be a global atom holding a text. An
    // unknown number does nothing.
    void DoCommand(int32_t command, int32_t argument);
    // The window `WM_COMMAND` reaches the frame through, made on first use; every command it
    // receives goes to `DoCommand`. The map panel reports its events there.
    platform::WindowId FrameWindow();

    // Keyboard, zoom buttons, scale box and window hooks (nMapFrame_keys.cpp). `KeyPress` takes
    // the key codes of app/MapKeys.h and answers whether the key did something.
    bool KeyPress(int key, bool down, bool ctrl, bool shift);
    // 0 "Zoom in 2x", 1 "Zoom out 2x", 2 "Zoom to extent of map".
    void ZoomButtonClick(int button);
    // The mouse wheel: each notch away from the user zooms in 2x, each towards the user out
    // 2x, about the panel point under the mouse, which keeps its ground point; then a redraw.
    void WheelZoom(int notches, int column, int row);
    void ArrangeStatusBar();
    // Makes the scale box, places it and shows it as "Screen:show scale bar" says.
    void BuildScaleBar();
    void PlaceScaleBar();
    void ShowScaleBar();
    // Fills the owner's client area, cut to `MapAspectRatio` when one is set.
    void FitToOwner();
    // Brings the ground box into view unless it lies inside the visible extent already.
    void ShowBox(double x1, double y1, double x2, double y2);
    void AddView(const std::string& name, double metresPerPixel);
    // A marker of the live layer at the ground point (an empty caption becomes the marker's
    // number), then a live repaint.
    void AddMarker(const std::string& caption, double y, double x);
    // The live layer's change call-back: tells the owner.
    void LiveChanged();
    // The shrinking ping circle at the middle of the map panel, where the view was moved to.
    void PingAtMiddle();
    void SetScreenConfiguration(int code);
    bool HasLayers();
    // The scale box's offer (the current scale as a whole number) and what its OK does with the
    // number entered: above 0 it becomes the scale, anything else changes nothing.
    int64_t ScaleBoxValue();
    void ApplyScaleBox(int64_t value);
    // The scale box of the status bar: a panel (`ScaleBar`) over the map panel's lower right
    // corner holding the paint box `scaleBox`, which shows a scale bar of the current view
    // (`scaleBoxPaint`) and asks for a new scale when clicked (`scaleBoxClick`).
    QFrame* ScaleBar() const { return m_scaleBar; }
    QWidget* ScaleBox() const { return m_scaleBox; }
    void scaleBoxPaint(platform::DeviceContext& canvas, int width, int height);
    void scaleBoxClick();
    // The owner's sizing counts as ended once it has not been resized for this long.
    static constexpr int kSizingQuietMs = 200;
    // Opening a project (nMapFrame_open.cpp). The working copy "KT" + number + ".geo" in the
    // temporary folder receives the project (an empty file name makes a blank map); the project
    // file itself is only read. Configuration codes: 0 standard, 1 to 999 a user configuration,
    // 1001 to 1005 the built-in ones.
    void OpenProject(const std::string& file, int number, int configuration);
    // Shows, hides and places the child controls for a configuration.
    void ArrangeControls(int configuration);
    // Posts the tool of a project's tool word (see `ToolCodeOfWord`) to the main window, as
    // command 1140 with the code and as the tool's own command.
    void SelectTool(const std::string& word);
    // The open's own words ("zoom to box", "aree measurer", "edit" ...), else the tool names;
    // 13 (no tool) for anything else.
    static int32_t ToolCodeOfWord(const std::string& word);

    // Screen images and drawing requests (nMapFrame_image.cpp). The image kinds, the argument
    // of command 1014: see `TimageKind`. Every render leaves the working copy's view keys as it
    // found them.
    enum TimageKind : int {
        kImageBitmap = 0,
        kImageMetafile = 1,     // a "*.emf" file of the view, named by the user
        kImageSymbol = 2,       // "preview.emf" left for the symbol tool, without labels
        kImagePageMetafile = 3, // the page as a "*.emf" file, named by the user
        kImagePagePrint = 4,
        kImagePageBitmap = 5,
        kImageClipboard = 6, // the view as a metafile on the clipboard
        kImageDrawing = 7,   // the vector layers in the box, into a chosen drawing file
        kImagePolygonDrawing = 8,
        kImageForCaller = 9, // "preview.emf" left in the temporary folder for the caller
        kImageActiveSvg = 10,
        kImagePassiveSvg = 11,
        kImageEarthOverlay = 12,
        kImageEarthView = 13,
    };
    // The visible extent at the panel's size.
    void SaveScreenImage(int kind);
    // The snapshot tool's box: asks for the type of extract ("No layers present" without layers
    // and live content), then renders the box.
    void ExtractBox(const QRect& pixels, double x1, double y1, double x2, double y2);
    // A kind that needs what this program does not have yet is refused with a message naming
    // it. False when nothing was made.
    bool RenderImage(int kind, int height, int width, double top, double right, double bottom, double left);
    // Command 1154: draws a project onto the canvas the section of "process.ini" names ([Map
    // box] and its "project" for kind 1, else [Map] and the working copy), through the copy
    // "tempgeo.geo", which is deleted afterwards.
    void DrawProcessRequest(int kind);

    // Saving (nMapFrame_save.cpp). Every write goes to a temporary file beside the target,
    // renamed over it: a failed save leaves the old project as it was.
    void SaveProject(const std::string& file);
    void SaveProjectTo(const std::string& file, bool warn);
    // Kind 1 a page template, anything else a project.
    void SaveProjectAs(int kind);
    // True to go on (the project saved or not wanted), false when the user cancelled.
    bool ConfirmClear();
    // The view the open project was opened or last saved with. A redraw of another view marks
    // a project with layers as modified, as the view is part of what the project keeps.
    void KeepViewAsSaved();
    const TzoomEntry& SavedView() const { return m_savedView; }

    // The tool button of a command (nullptr when there is none), and the zoom buttons "PLUS",
    // "MINUS" and "EXTENT" (index 0 to 2).
    TmapBut* ToolButton(int32_t command) const;
    QAbstractButton* ZoomButton(int index) const;

    // Layers of the open project (nMapFrame_layers.cpp). Each adds one layer to the working copy
    // (or the given project) and answers its number, 0 when none was added; see nAddLayer.
    int AddLayer(const std::string& file, bool skipSetUp, bool redraw);
    int AddLayerWithKeys(const std::string& file, bool skipSetUp, const std::string& keyList, bool redraw);
    int AddLayerTo(const std::string& project, const std::string& file, const std::string& keyList,
                   bool redraw, bool skipSetUp);
    int AddLayerList(const std::string& listFile, bool redraw);
    // Sends the internal command to the frame's owner, the main window, and waits for it.
    void SendToOwner(int32_t command, intptr_t argument);
    // The owner-draw handlers of the layer items of the frame's pop-up menu: measured as the
    // layer pop-up measures; drawn as a plain item for tag 0, otherwise as a layer menu item
    // with, when the tag names a layer (layer N in the high 16 bits, low 16 bits 0), the icons of
    // that layer's kind.
    void MeasureLayerMenuItem(QAction* item, QPainter& canvas, int& width, int& height);
    void DrawLayerMenuItem(QAction* item, QPainter& canvas, const QRect& rectangle, uint32_t state);
    // Rebuilds the on-screen layer manager when it exists.
    void RebuildLayerManager();

    // The live layer (nMapFrame_live.cpp), made with the controls; nullptr before.
    TliveLay* LiveLayer() const { return m_live.get(); }
    // The frame's hit manager, made on first use, on the working copy and the live layer.
    ThitManager& HitManager();
    // The cursor-over panel and its informant, made with the hit manager.
    TCursorOver& CursorOver();
    TInformant& Informant();
    // Sends the event to the open project's external link; nothing before the informant exists.
    void SendLinkEvent(int event, const std::string& data);
    // Queries (nMapFrame_query.cpp): a click or drag of the "Data query" or "Select" tool, a
    // drawn query shape, command 1146 on the corners a zoom window gave, and the options dialog.
    void QueryClick(int mode);
    void QueryByObject(gobRec& object, int mode);
    void ZoomWindowQuery();
    void EditQueryOptions();
    // The hit range of the "Data query" options in pixels at the current scale.
    int QueryRadiusPixels();
    double zoomQueryX1 = 0, zoomQueryY1 = 0, zoomQueryX2 = 0, zoomQueryY2 = 0;
    // Redraws the live layer over the map picture and shows the result.
    void RefreshLive();
    // The live-layer commands of the dispatcher: 1020 clear, 1021 add a file, 1022 save as a
    // project layer, 1030 to 1032 clear, save and load markers, 1150 undo, 1168 append to a
    // drawing file, 8637 live repaint (argument 2 takes in the drawing's extent first, 1 only
    // repaints).
    void LiveCommand(int32_t command, int32_t argument);
    // The live part of `ConfirmClear`: true to go on; the live layer is cleared unless the user
    // cancelled.
    bool ConfirmClearLive();
    // Command 8690: the drawing or location layer's files go into the live layer and the layer
    // leaves the project.
    void MoveLayerToLive(int layer);
    // Command 1029: a drawing and a data table into the live layer, from the key list's
    // "filename", "database", "table" and "link" (a missing file or table is asked for; a
    // refusal changes nothing). The table's records are merged into the live table by the link
    // column, or become the live table when the layer was empty.
    void LoadLiveWithData(const std::string& keyList);
    // The pop-up item "Move "<name>" to live layer" when the project's one layer is a drawing.
    void AddMoveToLiveItem();
    // Whether the project draws with a style set of its own (the ".stl" beside its file, unless
    // "Editing:Suppress project style sets" is on); a map without one draws with a copy of the
    // default style set.
    bool HasOwnStyleSet() const;
    // After the defaults were edited: a map without a style set of its own takes the default
    // style set again, and the [datum] and [projection] of the main configuration, and redraws.
    void TakeDefaultStyleSet();
    // The editing state of the map panel and its on-map edit box, made with the live layer.
    Tlive* EditingState() const { return m_editing.get(); }
    TliveBox* EditBox() const { return m_editBox.get(); }
    // The editing tools' side of the panel's clicks (1019: argument 0 a click, 1 a double click)
    // and mouse events (1015); each answers whether the event was the editing state's.
    void EditingClick(int32_t argument);
    bool EditingMouseEvent(int kind, int mode);
    // The rubber sheet's side of the panel's mouse events while its model is active: over a node
    // the hand cursor, a press on one starts a drag, the release moves the node there and the
    // live layer is drawn again. True when the event was the sheet's.
    bool RubberMouseEvent(int kind);
    // Ends a digitised object (the editing state's change event): a query region, an area
    // report or a new live object.
    void NewLiveObject();
    // The flood-fill tools (nMapFrame_flood.cpp): the pointer's preview and pen, the click that
    // traces the area, the keys that choose the pen (Shift black, Ctrl white) and command 1163,
    // which takes the preview away before a dialog covers the map.
    bool FloodMouseEvent(int kind, int mode);
    // Edge editing (nMapFrame_edgeedit.cpp): with the preference on, a press of "Edit object" on
    // the live layer's shared line work, while no object is in edit, begins an edge edit (Shift
    // held: the neighbours follow up to the next node); moving draws its rubber band, the release
    // applies it at the snapped release point. Delete deletes the picked vertex; J and U apply it
    // at the cursor snapped to the live drawing.
    bool EdgeEditMouseEvent(int kind, int mode);
    bool EdgeEditKey(int key);
    void DrawEdgeEditBand();
    void FinishEdgeEdit(double x, double y);
    int m_edgePressColumn = 0, m_edgePressRow = 0;
    void FloodClick();
    bool FloodKey(bool ctrl, bool shift);
    void FloodDialogOpening();
    // Backspace and Delete while points are digitised: the last point goes; in "Edit object"
    // the dragged vertex or the one under the pointer goes, else the object in edit is deleted
    // once the user agrees. False when there is nothing digitised.
    bool DeleteKey();
    QImage& FloodPicture();
    // Writes "data layers.txt" in the configuration folder (the live layer and the project's
    // vector layers with their data links) and answers the number of layers written.
    int WriteDataLayers();
    // The object-in-edit commands: 8598 (0 store the edit, 1 begin editing the current live
    // object with the tool "Edit object"), 8614 store it as a new object, 8604 delete it, 8623
    // drop the edit, 8513 begin editing the live object last hit.
    void EditingCommand(int32_t command, int32_t argument);
    // Starts editing the live layer's current object: its vertices become the digitised points.
    void BeginObjectEdit();
    // Command 8622: forgets the live layer's current object while nothing is digitised.
    void ResetEditObject();
    // The items of the main window's "When drawing, snap vertices to.." menu and "Snap range";
    // false for any other item.
    static bool IsSnapMenuItem(const std::string& name);
    bool SnapMenuChoice(const std::string& name, int32_t tag);
    // Set when an edit began by a double click (or a Shift click) on a live object, until the
    // release of that click has passed.
    bool editByDoubleClick = false;
    // Set from the left press that picked a vertex of the object in edit to its release.
    bool draggingVertex = false;
    // Set when a dragged vertex was joined to its neighbour by a key: the next mouse move leaves
    // it there.
    bool skipNextDragMove = false;
    // Set while a new live object is handed to the live layer.
    static bool addingObject;
    // The on-screen layer manager; made with the controls.
    Tmanager* LayerManager() const { return m_manager; }
    // The custom tool box at the owner's left edge, made with the frame (a child of the owner).
    TCustom* CustomBox() const;
    // The layer-kind icons of the layer manager and the layer menus.
    std::vector<QPixmap> imageList;
    TmyProgressBar* ProgressBar() const { return m_progress; }

    // View state.
    double metresPerPixel = 0;
    double xMinLimit = Unset;
    double yMinLimit = Unset;
    double xMaxLimit = Unset;
    double yMaxLimit = Unset;
    double centreX = Unset;
    double centreY = Unset;
    double viewLeft = 0;
    double viewBottom = 0;
    double viewRight = 0;
    double viewTop = 0;
    double cursorX = 0;
    double cursorY = 0;

    // Project and state.
    std::string workingCopy;
    std::string projectFile;
    int frameNumber = 1;
    std::string processIni;
    std::string layerSection;
    TzoomList zoomHistory;
    TzoomList savedViews;
    std::vector<std::string> savedViewNames;
    bool furnitureMode = false;
    int windowMode = 0;
    int configurationCode = 0;
    // The main window's menu choice: 0 the full menu, 1001 to 1005 the reduced one.
    int menuChoice = 0;
    // The owner's opening of a project from a menu item, given by the main window; the recent
    // projects of the pop-up menu open through it.
    std::function<void(const std::string& project)> openProjectFromMenu;
    bool hideBorders = false;
    bool layerManagerOn = false;
    bool keepView = false;
    bool emptyMap = false;
    bool modified = false;
    bool controlsBuilt = false;
    bool statusVisible = true;
    int paintCount = 0;
    int editCursorMode = 0;
    // Where the flood tools' pen last was (panel pixels).
    int floodPenX = 0;
    int floodPenY = 0;
    // Views pushed by zoom to box, popped by a right click in zoom-to-box mode.
    TzoomList zoomBoxStack;
    // The panel's tool before the last tool selection, and the Shift state of the last key.
    int previousMode = 0;
    bool rotateFlag = false;
    // The live record picked first by the Join and Snap tools (-1 none).
    int64_t joinFirstPosition = -1;
    // The main menu in use (its tool menu is the bar item whose tag is 2) and its "Zoom to box"
    // and "Pan" items, which the main window gives the frame; tool selection checks the tool in
    // that menu and in the map panel's pop-up menu.
    QPointer<QMenuBar> mainMenu;
    QPointer<QAction> zoomToBoxItem;
    QPointer<QAction> panItem;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CheckScreenSize();
    void CopyProjectStyleSet();
    void BuildButtons();
    // The places of the controls as they are built, for the frame's present size.
    void PlaceControls();
    // The page fit of a page project: limits, centre and the scale that shows the whole sheet.
    double FitPage();
    bool HasMetafileLayer();
    // The sorted copy of the working copy; false (after telling the user) when it failed.
    bool WriteSortedProject(const std::string& target);
    void CopyStyleSetTo(const std::string& target);
    double Limit(double& field, const char* key, double defaultValue);
    void WriteMapReal(const char* key, double value);
    void ApplyScrollSetting(QScrollBar* bar, const TscrollSetting& setting);
    void ScrollAction(QScrollBar* bar, int action);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ReadFileExtent(const std::string& file);
    // Moves each limit out to the file's extent (min x, min y, max x, max y, given back);
    // false when the file gives no extent.
    bool WidenLimitsByFile(const std::string& file, double extent[4]);
    // A map project that keeps no limits gets its layers' extent as its limits; false when no
    // layer gave an extent.
    bool LimitsFromLayers();
    void FitToExtent(double minX, double minY, double maxX, double maxY, int fileType);
    int PanelWidth() const;
    int PanelHeight() const;

    // Commands and hooks.
    void SelectToolMode(int32_t mode, int32_t argument);
    void SetScale(int32_t scale);
    void GoToPoint(int32_t atom);
    // The colour value click (tool 8) and the magnifier's double click (tool 13); false for any
    // other click.
    bool ViewToolClick(int32_t argument);
    // The tracked point, the centre or the scale that another program left in the notify file.
    void ViewFromNotifyFile(int32_t argument);
    void BoxFromNavigationFile();
    void ClearMap();
    void AddLayersByPicker(int32_t argument);
    void PanelMouseEvent();
    void ZoomToDraggedBox();
    // The snapshot tool's release: the dragged box goes to `ExtractBox`.
    void ExtractDraggedBox();
    void PanByDrag();
    void StepBackZoom();
    // The right press: the pop-up menu at the pointer, or, where the screen configuration
    // forbids it, a step out in the zoom-to-box mode.
    void RightPress(int mode);
    void InstallHooks();
    // The editing keys (nMapFrame_editkeys.cpp); each answers whether the key did something.
    bool EscapeKey();
    bool InsertKey();
    bool EditingLetterKey(int key, bool ctrl);
    // Runs a vertex action of the key on the vertex; a refusal ends the drag and is shown.
    bool RunVertexKey(int code, int index);
    void ConnectLiveCallbacks();
    void BuildLiveLayer();
    void RecoverLiveLayer();
    void SaveLiveAsLayer();
    // Each zoom button's click goes to `ZoomButtonClick`; called once the buttons exist.
    void ConnectZoomButtons();
    void FrameResize();
    void OwnerResized();
    void SizingEnded();
    std::unique_ptr<platform::MessageWindow> m_messageWindow;
    QPointer<QObject> m_hooks;
    QPointer<QTimer> m_sizingTimer;

    std::unique_ptr<TgLL> m_converter;
    std::unique_ptr<TliveLay> m_live;
    std::unique_ptr<ThitManager> m_hits;
    std::unique_ptr<TCursorOver> m_cursorOver;
    std::unique_ptr<TliveBox> m_editBox;
    std::unique_ptr<Tlive> m_editing;
    void BuildEditingState();
    void SyncEditingView();
    TaddLayerSteps AddLayerSteps();
    QPointer<Tmanager> m_manager;
    QPointer<TCustom> m_custom;
    QPointer<TMapPanel> m_panel;
    QPointer<TzoomBar> m_zoomBar;
    QPointer<QScrollBar> m_scroll1;
    QPointer<QScrollBar> m_scroll2;
    QPointer<QLabel> m_statusPanel;
    QPointer<QFrame> m_scaleBar;
    QPointer<QWidget> m_scaleBox;
    QPointer<TmyProgressBar> m_progress;
    std::vector<QPointer<TmapBut>> m_toolButtons;
    std::vector<QPointer<QAbstractButton>> m_zoomButtons;
    TscrollSetting m_horizontal;
    TscrollSetting m_vertical;
    TzoomEntry m_savedView;
    // Set while the frame itself moves a scroll bar, so that the bar's signals are not taken for
    // the user's scrolling.
    bool m_settingBars = false;
};
