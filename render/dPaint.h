// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/MetafileCanvas.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TmyIniFile;
class TsectionIndex;
class Tvector;
class TstyleDraw2;
class TstyleSet2;

// The painter of a project's layers: the vector files of a layer, object by object, with their
// styles, label texts, hit records and the line file.
//
// Ground coordinates are metres of the project grid (or its units); pixels count from the left
// and bottom of the view: x = round((X - left x) / metres per pixel), y = round((Y - bottom y) /
// metres per pixel), halves to even. The canvas is expected to map y upwards from the bottom of
// the view rectangle (the layer painter sets that mapping), so the objects are drawn without a
// flip.
//
// The painter's state below is the program's one set (the map is drawn on the user-interface
// thread only); the layer painter fills it for a layer and clears it afterwards.

// Label kinds, from the lower-cased layer key "label" (`LabelKindOf`).
enum LabelKind : int {
    LabelObjectId = 1,
    LabelDisplay = 2,
    LabelArea = 3,
    LabelLength = 4,
    LabelStyleName = 5,
    LabelNameAndArea = 6,
    LabelIdAndArea = 7,
    LabelIdAreaInSplitCircle = 8,
    LabelNameAreaInSplitCircle = 9,
    LabelDataValue = 10,
    LabelDataTable = 11,
    LabelDataChart = 12,
    LabelAreaShort = 13,
    LabelNameAndAreaShort = 14,
    LabelIdAndAreaShort = 15,
    LabelNameAndId = 16,
    LabelCoordinate = 30,
    LabelGridRef10 = 31,
    LabelGridRef8 = 32,
    LabelGridRef6 = 33,
    LabelFieldNumber = 34,
    LabelFieldReference = 35,
    LabelFieldReference1m = 36,
    LabelLatLong = 37,
};

// The label settings of the layer being drawn (`ReadLabelStyle`).
struct TlayerLabelStyle {
    bool useStyle = false; // "label style": the keys below replace the style's label fields
    std::string font = "Ariel";
    bool bold = false;
    bool italic = false;
    double size = 3.5;
    int32_t colour = 0;
    int32_t background = 0;
    int32_t backgroundColour = 0;
    double offsetX = 0; // "label x", ground units
    double offsetY = 0; // "label y"
    int justify = 0;    // 1 "Left", 2 "Centre", 3 "Right", 0 any other text
};
extern TlayerLabelStyle LayerLabelStyle;

// Every layer gets display labels while this is on (set for drawings made without labels).
extern bool PaintNoLabels;
// The project being drawn: profile reads of the painter go to this file.
extern std::string PaintProjectFile;
// The look-up file of the layer being drawn; empty when the layer has none.
extern std::string PaintLookUpFile;
// The labels file of the data labels of the layer being drawn ("label" + N + ".txt" in the
// temporary folder) and, while an active SVG page is drawn, its data file (N + "a.txt").
extern std::string PaintLabelsFile;
extern std::string PaintDataFile;
// Of the object being drawn: its chart size from the labels file (0 for none), read by the data
// chart of its label, and its data file line, written into its SVG group tag.
extern double PaintChartSize;
extern std::string PaintObjectData;
// The ids of [Map-layer N] "filtered ids"; when not empty only these objects are drawn.
extern std::unordered_set<std::string> PaintFilteredIds;
// The line file of the live layer, open for appending while a project is drawn on the map
// panel; nil otherwise. Not owned.
extern Tvector* PaintLineFile;
// Set while the live editing state snaps to the passive layers: their lines and polygons then go
// into the line file as well, whatever the flood-fill preference says.
extern bool PaintPassiveLines;

// The label kind of a layer's "label" word (lower-cased before it is compared; "no label" and
// unknown words give display labels). The data kinds (10 to 12) need the layer's "database":
// when it cannot be found the layer is labelled with display labels for this drawing; the
// project is not changed. With `PaintNoLabels` on every layer gets display labels. Loads the unit
// settings of the project's [units] so that areas and lengths read in the project's units, also
// from a working copy in the temporary-data folder.
int LabelKindOf(const std::string& projectFile, const std::string& labelWord,
                const std::string& layerSection);
// The unit settings of the project's [units] and [projection], read from the project held in
// memory as `LoadUnitSettings` reads them from its file; a drawing reads them once and sets them
// again for every layer.
struct TprojectUnits {
    int paperUnit = 0, paperSizeUnit = 0, linearUnit = 0, linearDecimals = 1, areaUnit = 1, areaDecimals = 2;
    int latLongFormat = 100, projectionCode = -1, ellipsoid = -1;
};
TprojectUnits ReadProjectUnits(const TmyIniFile& project);
void UseProjectUnits(const TprojectUnits& units);
// `LabelKindOf` with the units given instead of read from the file.
int LabelKindOf(const TprojectUnits& units, const std::string& projectFile, const std::string& labelWord,
                const std::string& layerSection);

// Reads the label keys of the layer into `LayerLabelStyle`.
void ReadLabelStyle(const TmyIniFile& project, const std::string& layerSection);
// Copies the layer's label font, bold, italic, size (above 0), colour, background kind and
// background colour (0 or above) into the style, when "label style" is yes.
void ApplyLabelStyle(TStyleRec& style);
// Lines, polygons and points: justify 1, 2, 3 set the label placement to 0, 1, 2; a non-zero
// "label x" is added to the label offset x and a non-zero "label y" taken from the label offset y.
void ApplyLabelLayout(gobRec& object);
// The label text of the object for the kind (see the table in the source). The data kinds
// leave the text as it is; the latitude/longitude kind converts the label point with the
// coordinate system of the project `LabelKindOf` last gave that kind, and keeps the text when
// the project has none.
void LabelText(const gobRec& object, int kind, std::string& text, const TStyleRec& style);

// The label text of the data label kinds from the layer's labels file ([labels], key = the
// object's id): "Data value" the values with each "|" turned into the label separator; "Data
// table" the object's name (its id when the name is empty) and the items, one per line; "Data
// chart" the same with the caption "supress" when [Map-layer N] "data caption" is no, and the
// chart size from the key id + "-size". Without a labels file, or a line for the object, the
// text holds no values.
void DataLabelText(const gobRec& object, int kind, const TsectionIndex* labels, std::string& text,
                   double& chartSize);

// The style of an object from the look-up file (style number -4): the value of the key of the
// object's id in [look up]. A value without "=" is a style number of the style set; any other
// value starts from style 0 of the set and applies its comma-separated key=value items in
// order: "style", "fill colour", "line colour", "line width", "line type" (a number, "none",
// "dotted", "dashed"), "symbol colour", "symbol size", "symbol type". A missing or empty value
// takes the value of "undefined" in the key=value form (a bare number there changes nothing).
// False when the object is not to be drawn (style -1).
bool LookUpStyle(const TmyIniFile& lookUp, const std::string& id, const std::string& styleSet,
                 TStyleRec& style);

// One section of an in-memory ini file held by key (compared without regard to case, the first
// entry of a key deciding, as the file's own reads answer), so that a layer of many objects looks
// each one up at once instead of searching the section.
class TsectionIndex {
public:
    TsectionIndex(const TmyIniFile& file, const std::string& section);
    // The value of the key, or the default when the section has no such key.
    std::string Value(const std::string& key, const std::string& defaultValue = "") const;

private:
    std::unordered_map<std::string, std::string> m_values;
};
// `LookUpStyle` from the [look up] section of a look-up file.
bool LookUpStyle(const TsectionIndex& lookUp, const std::string& id, const std::string& styleSet,
                 TStyleRec& style);

// The hit records of a layer ("layer" + N + ".dat"): one 65-byte record per drawn object, its id
// as a length byte and at most 24 characters (25 bytes), then the name of its style as a length
// byte and at most 39 characters (40 bytes), Windows-1252, unused bytes zero. The file is written
// beside its target and takes the target's place on `Close`, so a reader sees the old records
// or the new ones.
constexpr size_t kHitRecordIdBytes = 25;
constexpr size_t kHitRecordStyleBytes = 40;
constexpr size_t kHitRecordBytes = kHitRecordIdBytes + kHitRecordStyleBytes;

class THitRecordFile {
public:
    // Starts the records of the file (the path is taken as written); false without a path. The
    // file is made with the first records written. `oldFileThere` false: the caller knows that
    // no file of that path is there, and none needs removing when no records are written.
    bool Create(const std::string& path, bool oldFileThere = true);
    bool Write(const std::string& id, const std::string& styleName);
    // Puts the records in place; false when that fails (the old file stays). Without records
    // there is no file: an old one is removed.
    bool Close();
    bool IsOpen() const { return !m_path.empty(); }

private:
    bool Flush();

    std::string m_path;
    platform::StagedFile m_file;
    std::vector<uint8_t> m_pending;
    bool m_failed = false;
    bool m_oldFileThere = true;
};

// The arguments of `DrawVectorFile`.
struct TvectorFileDrawing {
    THitRecordFile* hitRecords = nullptr;           // not owned
    platform::DeviceContext* layerCanvas = nullptr; // per-layer metafile canvas; not owned
    std::string file;
    std::string dataLayerTable, dataLayerXColumn, dataLayerYColumn, dataLayerLink, dataLayerStyleColumn;
    std::optional<platform::CanvasRect> rect; // pixel rectangle of the view
    double leftX = 0, bottomY = 0, rightX = 0, topY = 0;
    double metresPerPixel = 0;
    double pixelsPerMM = 3.5;
    int rectHeight = 0;
    std::string styleSet; // the layer's style set file ("embed" or missing: default styles)
    bool hitAble = false;
    std::string database, table, dataField, captionField;
    bool ignoreBoundingBox = false;
    TStyleRec templateStyle;
    int32_t styleNumber = -1;
    int32_t numericLabel = 0; // not used in drawing
    bool bandsPresent = false;
    double progressFrom = 0, progressTo = 100;
    bool labelsVisible = true;
    int labelKind = LabelDisplay;
    int32_t boundaryStyle = -1, boundaryMinorStyle = -1, boundaryMode = -1;
    bool showProgress = false; // an owner window shows the progress bar
};

// Boundaries of a polygon layer ("boundary mode" 0 or above): the boundary file beside the
// polygon file, named like it with its last character replaced by "$", holds the edges of its
// polygons as lines whose ids are the ids of the polygons on their two sides joined by "|"
// ("-1" for no polygon). `MakeBoundaryFile` makes it from the polygon file when it is missing or
// older, and answers whether it is there (a failed making keeps an old file as it was and
// answers false). `DrawBoundaries` draws its lines in the view without labels: a line without
// two polygons, and every line in mode 0, in the boundary style; in mode 2 a line between
// polygons of one style number (in `polygonStyles`, by id) in the minor style and one between
// different styles in the boundary style; in any other mode the minor style. A negative style
// leaves the line out.
std::string BoundaryFileOf(const std::string& polygonFile);
bool MakeBoundaryFile(const std::string& polygonFile, const std::string& boundaryFile);
void DrawBoundaries(platform::DeviceContext& canvas, const TvectorFileDrawing& drawing,
                    const std::string& boundaryFile,
                    const std::unordered_map<std::string, int32_t>& polygonStyles,
                    const platform::CanvasRect& rect);

// Draws every object of one vector file of a layer within the view (see the source for the
// steps). With boundaries the polygons are drawn without outlines and the boundaries after
// them. A file that cannot be opened draws nothing; a failing object is skipped; a failure of
// the object loop shows "Vector Drawing failed" and ends this file.
void DrawVectorFile(platform::DeviceContext& dc, const TvectorFileDrawing& drawing);

// The style of a vector layer whose style set is a key=value style set (".uxl"): the set read
// from its file and a painter loaded with the style at the layer's style number in the set's
// list of styles (the first, "default", when the number is out of range). For its lifetime the
// style manager's pixels per millimetre are the drawing's.
class TkeyValueLayerStyle {
public:
    explicit TkeyValueLayerStyle(const TvectorFileDrawing& drawing);
    ~TkeyValueLayerStyle();
    TkeyValueLayerStyle(const TkeyValueLayerStyle&) = delete;
    TkeyValueLayerStyle& operator=(const TkeyValueLayerStyle&) = delete;
    TstyleDraw2& Painter() { return *m_painter; }
    // True for a style set file of the key=value kind (by its extension).
    static bool IsKeyValueSet(const std::string& styleSet);

private:
    std::unique_ptr<TstyleSet2> m_set;
    std::unique_ptr<TstyleDraw2> m_painter;
    double m_pixelsPerMMBefore = 0;
};

// Draws one object with the key=value painter, on a canvas mapped as `DrawVectorFile` has it (y
// up from the bottom of the view): its vertices become parts (a new part after each vertex that
// ends one) in pixels of the view, y down; lines are drawn as the style's line (parts of two or
// more points), polygons as its polygon (rings of four or more points), points as its symbol at
// the first vertex. Labels of these objects are drawn by the object label painter, which is not
// part of the program yet.
void DrawKeyValueObject(platform::DeviceContext& canvas, const gobRec& object, TstyleDraw2& painter,
                        const TvectorFileDrawing& drawing, const platform::CanvasRect& rect);

// Draws one object with its style: polygons with fewer than 4 vertices are skipped; lines and
// polygons by the object painter (with their object tag when hit-able and recorded), points by
// their symbol at the first vertex, turned by the object's angle, after a "point=" tag when
// hit-able; in SVG output mode (2) a hit-able object is wrapped in a group tag. Labels on the
// map, and the other kinds, belong to painters of their own.
void DrawLayerObject(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                     int labelKind, double leftX, double bottomY, double metresPerPixel, double pixelsPerMM,
                     bool labelsVisible, const platform::CanvasRect& rect, bool hitAble);

// ---- the project and layer painters

// The section of the layer being drawn ("map-layer " and its number).
extern std::string PaintLayerSection;

// Maps the context for drawing in pixels of the view rectangle: logical (0, 0) at its bottom-left
// corner with y up (`MapViewUp`), or at its top-left corner with y down (`MapViewDown`).
void MapViewUp(platform::DeviceContext& dc, const platform::CanvasRect& rect);
void MapViewDown(platform::DeviceContext& dc, const platform::CanvasRect& rect);

// A metafile recorded in pixels of a view against the screen, its canvas mapped y up from the
// bottom of the view (the mapping the object painters expect).
class TpixelMetafile {
public:
    explicit TpixelMetafile(const platform::CanvasRect& local);
    // The recording's bytes are kept as the room of the next one.
    ~TpixelMetafile();
    TpixelMetafile(const TpixelMetafile&) = delete;
    TpixelMetafile& operator=(const TpixelMetafile&) = delete;
    platform::DeviceContext& Canvas() { return *m_canvas; }
    // Ends the recording; the metafile holds what was drawn.
    platform::EnhancedMetafile& Close();
    const platform::CanvasRect& Local() const { return m_local; }

private:
    platform::CanvasRect m_local;
    platform::EnhancedMetafile m_metafile;
    std::unique_ptr<platform::MetafileCanvas> m_canvas;
};

// Called after each layer, so that the caller can show what is drawn so far.
using TafterLayer = std::function<void()>;

// The drawing scale state: pixels per millimetre, millimetres per pixel (always 1 / pixels per
// millimetre) and metres per pixel of the project being drawn. `DrawProject` sets them for its
// project and puts the values it found back when it is done; legend items and style samples
// read them.
struct TdrawingScale {
    double pixelsPerMM = 3.5;
    double mmPerPixel = 1 / 3.5;
    double metresPerPixel = 1;
};
extern TdrawingScale DrawingScale;

// The character that replaces "|" between the values of a data value label; a carriage return
// at start.
extern char PaintLabelSeparator;
// The separator of a layer's "label separator" word: "line" carriage return, "comma", "slash",
// "dash", "colon", "stop", "space"; any other word keeps the one in force.
void SelectLabelSeparator(const std::string& word);
// The labels-file line of a data value label with each "|" replaced by the separator.
std::string SeparatedDataValues(std::string line);

// Counts read from a project are kept to what the file holds: the highest n of a section named
// prefix + n (`HighestNumberedSection`), or of a key of the section named prefix + n
// (`HighestNumberedKey`); names are compared without regard to case; 0 when there is none.
int HighestNumberedSection(const TmyIniFile& project, const std::string& prefix);
int HighestNumberedKey(const TmyIniFile& project, const std::string& section, const std::string& prefix);

// [section] "hidden" yes hides the layer; otherwise it shows when "drop in" (default 0) < scale
// < "drop out" (default 1e9, 0 read as 1e9), both bounds excluded.
bool LayerVisibleAtScale(const TmyIniFile& project, const std::string& layerSection, double scale);
// No labels when "label" is "no label" (any case); otherwise "label drop in scale" (default 0) <
// scale < "label drop out scale" (default 1e8, 0 read as 1e8).
bool LabelsVisibleAtScale(const TmyIniFile& project, const std::string& layerSection, double scale);
// Clears the alternate key prefix, then takes the highest b of 1 to [section] "alternates" whose
// "alternate <b>" (0 when missing) is not above the scale and makes b the prefix of the profile
// reads ("2-styles" is read before "styles"). `ClearAlternate` clears it again.
void SelectAlternate(const TmyIniFile& project, const std::string& layerSection, double scale);
void ClearAlternate();

// The moved-root mapping of a project copied elsewhere as a whole: when [project] "root" is set
// and [project] "original filename" begins with it, the rest of the original name is looked for
// in [project] "filename", and what lies before it there is the new root. Sets the moved-root pair
// of the path readers (base/nDefault_paths.h), or clears it when there is no mapping; answers
// whether there is one.
bool SetMovedRootMapping(const TmyIniFile& project);

// A path of a layer key: with the moved-root mapping a path that begins with the old root gets
// the new one; otherwise the key is resolved against the project's location.
std::string LayerPath(const TmyIniFile& project, const std::string& projectFile,
                      const std::string& layerSection, const std::string& key);
// File n of a layer: [section] "directory" (with a separator, when the key is there) joined with
// "file <n>"; when that is missing, the moved-root form of it, else the name in the folder of
// [project] "filename"; when that is missing too, the first form on the project file's drive. A
// relative path counts from the folder of the project's location, never from the working folder.
std::string LayerFileName(const TmyIniFile& project, const std::string& projectFile,
                          const std::string& layerSection, int n);
// The same, telling whether the file is there.
std::string LayerFileName(const TmyIniFile& project, const std::string& projectFile,
                          const std::string& layerSection, int n, bool& found);
// The folder of the project's location (`FolderPart(ProjectLocation(projectFile))`) as the layers
// of one drawing see it: [project] "filename" read from the project in memory at the first use
// under each key prefix (the prefix of an alternate applies to that read) and kept.
class TprojectFolder {
public:
    TprojectFolder(const TmyIniFile& project, std::string projectFile)
        : m_project(project), m_projectFile(std::move(projectFile)) {}
    const std::string& Folder();

private:
    const TmyIniFile& m_project;
    std::string m_projectFile;
    std::unordered_map<std::string, std::string> m_byPrefix;
};
// The same, with the project's folder from the drawing's.
std::string LayerFileName(const TmyIniFile& project, const std::string& projectFile,
                          const std::string& layerSection, int n, bool& found, TprojectFolder& projectFolder);

// The style number a vector layer hands to `DrawVectorFile`, from "style choice" and "mode":
// n for a number, -1 "internal" (and an empty or unknown choice), -2 the live layer's display
// ("mode" -2 with "spots" on and a choice that is none of the words), -4 "look up" and "data"
// with an existing database ("data" without it is -1), 1000 "data bands", 2000 + n
// "data point n".
int32_t LayerStyleNumber(const TmyIniFile& project, const std::string& projectFile,
                         const std::string& layerSection);

// Mask modes of a layer ("mask"): drawn only inside the mask polygons, only outside, outside
// lightened by the intensity and then inside, outside darkened and grey and then inside.
enum LayerMaskKind : int {
    MaskNone = 0,
    MaskInside = 1,
    MaskOutside = 2,
    MaskLightened = 3,
    MaskDarkened = 4
};

// Clips the canvas to the polygons of the mask file and keeps them (in pixels, y up from the
// bottom of the view, as the objects are drawn) in `LayerMask` for the object painters: inside
// them for mode 1, outside them for modes 2 to 4, always within the rectangle. A mask file that
// cannot be read leaves the clip as it was.
void ApplyLayerMask(platform::DeviceContext& canvas, const std::string& maskFile,
                    const platform::CanvasRect& rect, int mode, double leftX, double bottomY,
                    double metresPerPixel);

// Draws the layers [Map-layer 1] to [Map-layer n] of the project into the view box (see the
// source for the steps): vector files with their styles, labels, masks and hit records, page
// metafiles, the line file's copy of the line work and the box outline at its end. Drawing
// directly maps the context y up from the rectangle's bottom and draws each vector layer into a
// metafile of its own that is copied when the layer is done; otherwise everything is recorded
// into one intermediate metafile that is played into the rectangle at the end. False when a
// layer failed past its own guards; what was drawn up to then is still shown.
bool DrawProjectLayers(platform::DeviceContext& dc, const std::string& projectFile,
                       const platform::CanvasRect& rect, double leftX, double bottomY, double rightX,
                       double topY, double metresPerPixel, double pixelsPerMM, platform::WindowId ownerWindow,
                       bool drawDirect, const std::string& lineFile, const TafterLayer& afterLayer);

// Draws a project (".geo", ".ptp") or a bare drawing file (".dra") into the rectangle of the
// context for the view centred on the point at the scale (metres per pixel x 1000 x pixels per
// millimetre). A negative pixels per millimetre is 10; a scale of 0 draws nothing. Without
// DrawDirect the drawing is marked with a "calibration=" tag for metafile output. Furniture
// modes: 0 none, 1 over the map, 2 in the paper rectangle, 3 furniture only.
void DrawProject(platform::DeviceContext& dc, const std::string& projectFile,
                 const platform::CanvasRect& rect, double centreX, double centreY, double scale,
                 double pixelsPerMM, platform::WindowId ownerWindow, int furnitureMode, bool drawDirect,
                 const std::string& lineFile, const TafterLayer& afterLayer);

// A drawing file in the view box with its objects' own styles (or style `styleNumber` of the set),
// recorded into "emf1.emf" in the temporary folder and played into the rectangle.
void DrawDrawingFile(platform::DeviceContext& dc, const std::string& drawingFile,
                     const platform::CanvasRect& rect, double leftX, double bottomY, double rightX,
                     double topY, double metresPerPixel, double pixelsPerMM, const std::string& styleSet,
                     const std::string& database, int32_t styleNumber, double progressFrom, double progressTo,
                     platform::WindowId ownerWindow);
