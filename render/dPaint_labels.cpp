// SPDX-License-Identifier: GPL-3.0-or-later
// Label kinds, the label settings of a layer and the label texts of its objects.
#include "render/dPaint.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nUnits.h"
#include "data/nIniFile.h"
#include "geodesy/ngLL.h"
#include "render/ProjectFile.h"
#include "vector/bPoly.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

// Turns the label settings of a project layer into the text, look and position of its objects'
// labels. For each layer the painter calls `ReadLabelStyle` and then `LabelKindOf`, which fill
// `LayerLabelStyle`, put the project's units in force and pick a label kind. From that kind
// `LabelText` or `DataLabelText` builds the text of one object, while `ApplyLabelStyle` and
// `ApplyLabelLayout` write the kept settings into a style record and an object. The settings
// travel in globals, so they hold for one layer at a time and must be read before its objects are
// labelled.
TlayerLabelStyle LayerLabelStyle;
// When set, `LabelKindOfWord` answers with the display label before it looks at the word, the
// layer's database or the converter.
bool PaintNoLabels = false;
// Set by the painter before each layer; `DataLabelText` looks up the "data caption" key in it, as
// its arguments name no project.
std::string PaintProjectFile;
std::string PaintLookUpFile;
std::string PaintLabelsFile;
std::string PaintDataFile;
double PaintChartSize = 0;
std::string PaintObjectData;
// Filled from the layer's "filtered ids" just before a vector file is drawn and emptied after it,
// so the filter of one layer does not reach the next.
std::unordered_set<std::string> PaintFilteredIds;
// Borrowed, not owned: it points at the writer held by `DrawProjectLayers` while that runs and is
// null again when it ends.
Tvector* PaintLineFile = nullptr;
bool PaintPassiveLines = false;

namespace {

// Compared with a lower-cased word, so an entry with a capital letter would never match. Two texts
// may share a kind, as "iacs field reference" and its "(10m)" form do.
constexpr std::pair<const char*, int> kLabelWords[] = {
    {"object id", LabelObjectId},
    {"display label", LabelDisplay},
    {"area", LabelArea},
    {"length or perimeter", LabelLength},
    {"style name", LabelStyleName},
    {"display label + area", LabelNameAndArea},
    {"object id + area", LabelIdAndArea},
    {"object id + area in split circle", LabelIdAreaInSplitCircle},
    {"display label + area in split circle", LabelNameAreaInSplitCircle},
    {"data value", LabelDataValue},
    {"data table", LabelDataTable},
    {"data chart", LabelDataChart},
    {"area (short format)", LabelAreaShort},
    {"display label + area (short format)", LabelNameAndAreaShort},
    {"object id + area (short format)", LabelIdAndAreaShort},
    {"display label + object id", LabelNameAndId},
    {"coordinate", LabelCoordinate},
    {"ordnance survey grid ref (10 figures)", LabelGridRef10},
    {"ordnance survey grid ref (8 figures)", LabelGridRef8},
    {"ordnance survey grid ref (6 figures)", LabelGridRef6},
    {"ordnance survey field number", LabelFieldNumber},
    {"iacs field reference", LabelFieldReference},
    {"iacs field reference (10m)", LabelFieldReference},
    {"iacs field reference (1m)", LabelFieldReference1m},
    {"lat/long deg/min/sec", LabelLatLong},
};

// The layer's data source: a path when it holds a dot, which must then name a file; any other
// text but "none" names a data source that is not a file.
bool LayerDatabaseFound(const std::string& projectFile, const std::string& layerSection) {
    std::string database;
    IniText(projectFile, layerSection, "database", database);
    if (database == "none" || database.empty())
        return false;
    if (database.find('.') == std::string::npos)
        return true;
    // The stored text is not tested as it stands: `ProjectDatabase` first resolves it to a path,
    // and an empty result counts as not found.
    const std::string path = ProjectDatabase(projectFile, layerSection);
    return !path.empty() && FileIsThere(path);
}

bool IsLineOrPolygon(const gobRec& object) {
    return object.kind == ObjectLine || object.kind == ObjectPolygon;
}

double AreaOf(const gobRec& object) {
    return static_cast<double>(PolygonArea(&object));
}

// "|1-" + the font size with one decimal + "|": the opening of a split-circle label.
std::string SplitCircleHead(const TStyleRec& style) {
    return "|1-" + FormatFixed(static_cast<double>(style.LabelHeight()), 1) + "|";
}

// The converter of the project being labelled, set up by `LabelKindOf` for a layer of
// latitude/longitude labels.
std::unique_ptr<TgLL>& LabelConverter() {
    // One converter serves the whole process. Each latitude/longitude layer replaces it, so it
    // belongs to the last such layer prepared.
    static std::unique_ptr<TgLL> converter;
    return converter;
}

// Handles the kinds whose text comes from the object's label point, not from its name or id.
// `text` is the caller's present text, handed back when a latitude/longitude conversion is not
// possible.
std::string LabelPointText(const gobRec& object, int kind, const std::string& text) {
    long double x = 0, y = 0;
    ObjectLabelPoint(&object, x, y);
    const double px = static_cast<double>(x), py = static_cast<double>(y);
    switch (kind) {
    case LabelLatLong: {
        // A map in degrees converts by copying; a grid without a converter keeps the text.
        double longitude = 0, latitude = 0;
        // The tests run in this order because the later two dereference the converter, which is
        // null until a latitude/longitude layer has been prepared.
        if (!LabelConverter() || LabelConverter()->ProjectionCode < 0 ||
            !LabelConverter()->GridToLatLongD(longitude, latitude, px, py))
            return text;
        return CoordinateTextIn(202, longitude, latitude);
    }
    case LabelCoordinate:
        return CoordinateTextIn(201, px, py);
    case LabelGridRef10:
        return GridRefText(10, px, py);
    case LabelGridRef8:
        return GridRefText(8, px, py);
    case LabelGridRef6:
        return GridRefText(6, px, py);
    case LabelFieldNumber:
        return GridRefText(-1, px, py);
    case LabelFieldReference:
        return GridRefText(-2, px, py);
    default:
        // Of the kinds `LabelText` passes on, only `LabelFieldReference1m` has no case of its own
        // and ends here.
        return GridRefText(-3, px, py);
    }
}

// Maps the layer's label word to a kind without regard to case. The units must already be in
// force, which both `LabelKindOf` overloads see to before they call this.
int LabelKindOfWord(const std::string& projectFile, const std::string& labelWord,
                    const std::string& layerSection) {
    if (PaintNoLabels)
        return LabelDisplay;
    const std::string word = LowerText(labelWord);
    // A word that is not in the table keeps this kind. "No label" is such a word: the labels are
    // suppressed by `LabelsVisibleAtScale`, not by a kind.
    int kind = LabelDisplay;
    for (const auto& [text, number] : kLabelWords) {
        if (word == text) {
            kind = number;
            break;
        }
    }
    // Without its table a data label falls back to the display label for this drawing only:
    // the project keeps its setting, so the labels come back once the table is there again.
    if (kind >= LabelDataValue && kind <= LabelDataChart && !LayerDatabaseFound(projectFile, layerSection))
        kind = LabelDisplay;
    // Done here, once for the layer, so that `LabelPointText` can convert point after point
    // without reading the projection again.
    if (kind == LabelLatLong) {
        // A project without a coordinate system converts nothing.
        LabelConverter() = std::make_unique<TgLL>();
        LabelConverter()->SetUp(projectFile, "projection");
    }
    return kind;
}

} // namespace

// Reads the units into a plain record without touching the globals, so the painter can read them
// once per drawing and put them in force for each layer with `UseProjectUnits`.
TprojectUnits ReadProjectUnits(const TmyIniFile& project) {
    TprojectUnits units;
    units.paperUnit = ProjectColourOr(project, "units", "paper unit", 0);
    units.paperSizeUnit = ProjectColourOr(project, "units", "paper size unit", 0);
    units.linearUnit = ProjectColourOr(project, "units", "linear unit", 0);
    units.linearDecimals = ProjectColourOr(project, "units", "linear dec places", 1);
    units.areaUnit = ProjectColourOr(project, "units", "area unit", 1);
    units.areaDecimals = ProjectColourOr(project, "units", "area dec places", 2);
    // The project stores the format counted from 0, the unit globals count it from 100: a stored 2
    // becomes 102, and a missing key 100.
    units.latLongFormat = ProjectColourOr(project, "units", "lat/long format", 0) + 100;
    units.projectionCode = ProjectColour(project, "projection", "code");
    units.ellipsoid = ProjectColour(project, "projection", "ellipsoid");
    return units;
}

// Overwrites the global unit settings that the label texts are formatted with; they stay in force
// until the next project or layer sets its own.
void UseProjectUnits(const TprojectUnits& units) {
    PaperUnit = units.paperUnit;
    PaperSizeUnit = units.paperSizeUnit;
    LinearUnit = units.linearUnit;
    LinearDecimals = units.linearDecimals;
    AreaUnit = units.areaUnit;
    AreaDecimals = units.areaDecimals;
    LatLongFormat = units.latLongFormat;
    ProjectionCode = units.projectionCode;
    Ellipsoid = units.ellipsoid;
}

// For callers that hold no units record: the units are loaded from the project file on each call.
// The overload taking `TprojectUnits` spares that read.
int LabelKindOf(const std::string& projectFile, const std::string& labelWord,
                const std::string& layerSection) {
    // Forced: the map frame draws its working copy, which lies in the temporary-data folder,
    // and its [units] are the project's.
    LoadUnitSettings(projectFile, "units", true);
    return LabelKindOfWord(projectFile, labelWord, layerSection);
}

// The layer painter's way in: it passes the units read at the start of the drawing, so preparing a
// layer costs no further read of them.
int LabelKindOf(const TprojectUnits& units, const std::string& projectFile, const std::string& labelWord,
                const std::string& layerSection) {
    UseProjectUnits(units);
    return LabelKindOfWord(projectFile, labelWord, layerSection);
}

// Collects the settings in a fresh record and stores it whole at the end, so nothing of the layer
// before survives, even where keys are missing.
void ReadLabelStyle(const TmyIniFile& project, const std::string& layerSection) {
    TlayerLabelStyle settings;
    settings.useStyle = ProjectYesNo(project, layerSection, "label style", false);
    if (settings.useStyle) {
        // A missing key is "Ariel"; a stored "none" keeps the style's own font.
        if (ProjectValue(project, layerSection, "label font"))
            settings.font = ProjectText(project, layerSection, "label font");
        settings.bold = ProjectYesNo(project, layerSection, "label bold", false);
        settings.italic = ProjectYesNo(project, layerSection, "label italic", false);
        settings.size = ProjectDoubleOr(project, layerSection, "label size", 3.5);
        settings.colour = ProjectColourOr(project, layerSection, "label colour", 0);
        settings.background = ProjectColourOr(project, layerSection, "label background", 0);
        settings.backgroundColour = ProjectColourOr(project, layerSection, "label background colour", 0);
    }
    // Offsets and justification are read outside the "label style" test: they apply to a layer
    // that otherwise keeps the labels of its styles.
    settings.offsetX = ProjectDoubleOr(project, layerSection, "label x", 0);
    settings.offsetY = ProjectDoubleOr(project, layerSection, "label y", 0);
    std::string justify;
    // The lower-case default matches none of the words below, so a missing key gives 0 and each
    // object keeps its own placement, whereas a stored "Left" gives 1 and overrides it.
    ProjectTextOr(project, layerSection, "label justify", justify, "left");
    // Compared exactly: the layer form writes the capitalised words.
    settings.justify = justify == "Left" ? 1 : justify == "Centre" ? 2 : justify == "Right" ? 3 : 0;
    LayerLabelStyle = settings;
}

// Lays the layer's label settings over a style record. Without "label style" the record is left
// untouched; with it, bold and italic are always written, so they also switch off what the style
// had on.
void ApplyLabelStyle(TStyleRec& style) {
    const TlayerLabelStyle& settings = LayerLabelStyle;
    if (!settings.useStyle)
        return;
    // "none" keeps the style's own font.
    if (settings.font != "none")
        style.SetFontName(settings.font);
    style.SetByte(StyleOffset::Bold, settings.bold ? 1 : 0);
    style.SetByte(StyleOffset::Italic, settings.italic ? 1 : 0);
    // Zero or less keeps the style's own height.
    if (settings.size > 0)
        style.SetLabelHeight(settings.size);
    // Only a negative number keeps the style's own value, here and for the two background
    // settings; 0 is a value to be written.
    if (settings.colour >= 0)
        style.SetLabelColour(static_cast<uint32_t>(settings.colour));
    if (settings.background >= 0)
        style.SetByte(StyleOffset::LabelBackground, static_cast<uint8_t>(settings.background));
    if (settings.backgroundColour >= 0)
        style.SetColour(StyleOffset::LabelBackgroundColour, static_cast<uint32_t>(settings.backgroundColour));
}

// Moves the label of one object. The offsets are added to what the object holds, so a second call
// on the same record would shift its label twice.
void ApplyLabelLayout(gobRec& object) {
    if (object.kind != ObjectLine && object.kind != ObjectPolygon && object.kind != ObjectPoint)
        return;
    const TlayerLabelStyle& settings = LayerLabelStyle;
    // The setting counts from 1, with 0 for "not set", and the placement from 0: "Centre" is 2
    // here and is stored as 1.
    if (settings.justify >= 1 && settings.justify <= 3)
        object.placement = static_cast<uint8_t>(settings.justify - 1);
    if (settings.offsetX != 0)
        object.labelDx = static_cast<long double>(object.labelDx) + settings.offsetX;
    // Subtracted, unlike the x offset: with an offset of 2, a `labelDy` of 5 becomes 3.
    if (settings.offsetY != 0)
        object.labelDy = static_cast<long double>(object.labelDy) - settings.offsetY;
}

// Builds the text for one object in the units in force. `text` is both input and output: the data
// kinds leave it as it was, and a latitude/longitude label does so when no conversion is possible.
void LabelText(const gobRec& object, int kind, std::string& text, const TStyleRec& style) {
    const std::string name = GetObjectString(object.name);
    const std::string id = GetObjectString(object.id);
    const bool polygon = object.kind == ObjectPolygon;
    switch (kind) {
    case LabelObjectId:
        text = id;
        break;
    case LabelDisplay:
        text = name;
        break;
    case LabelArea:
        // Only a polygon has an area to show. Other objects fall back to the name, or to the id
        // for the kinds that pair the id with the area.
        text = polygon ? AreaTextWithUnit(AreaOf(object)) : name;
        break;
    case LabelLength:
        text = IsLineOrPolygon(object) ? GroundLengthTextWithUnit(static_cast<double>(ObjectLength(&object)))
                                       : name;
        break;
    case LabelStyleName:
        text = style.Name();
        break;
    case LabelNameAndArea:
        // The carriage return starts a new line of the label.
        text = polygon ? name + "\r" + AreaTextWithUnit(AreaOf(object)) : name;
        break;
    case LabelIdAndArea:
        text = polygon ? id + "\r" + AreaTextWithUnit(AreaOf(object)) : id;
        break;
    case LabelIdAreaInSplitCircle:
    case LabelNameAreaInSplitCircle: {
        const std::string& top = kind == LabelIdAreaInSplitCircle ? id : name;
        // With a label height of 3.5, id "12" and an area text of "4.25" this gives
        // "|1-3.5|12|4.25"; an object that is not a polygon ends in "-", so the lower half is
        // never empty.
        text = SplitCircleHead(style) + top + "|" + (polygon ? AreaText(AreaOf(object)) : "-");
        break;
    }
    case LabelAreaShort:
        text = polygon ? AreaTextShort(AreaOf(object)) : name;
        break;
    case LabelNameAndAreaShort:
        text = polygon ? name + "\r" + AreaTextShort(AreaOf(object)) : name;
        break;
    case LabelIdAndAreaShort:
        text = polygon ? id + "\r" + AreaTextShort(AreaOf(object)) : id;
        break;
    case LabelNameAndId:
        text = name + "\r" + id;
        break;
    case LabelCoordinate:
    case LabelGridRef10:
    case LabelGridRef8:
    case LabelGridRef6:
    case LabelFieldNumber:
    case LabelFieldReference:
    case LabelFieldReference1m:
    case LabelLatLong:
        text = LabelPointText(object, kind, text);
        break;
    default:
        // Data labels come from the labels file of the data preparation.
        break;
    }
}

// Builds the labels that come from prepared data, looked up by object id. `labels` may be null,
// which gives the same text as an object without an entry. `chartSize` is always set, and stays 0
// for kinds other than the chart.
void DataLabelText(const gobRec& object, int kind, const TsectionIndex* labels, std::string& text,
                   double& chartSize) {
    chartSize = 0;
    const std::string id = GetObjectString(object.id);
    const std::string line = labels != nullptr ? labels->Value(id) : std::string();
    if (kind == LabelDataValue) {
        // A data value carries no caption; its parts are joined with the separator chosen for the
        // layer, so `SelectLabelSeparator` must have run before.
        text = SeparatedDataValues(line);
        return;
    }
    std::string caption = BasicTrimBlanks(GetObjectString(object.name));
    if (caption.empty())
        caption = id;
    if (kind == LabelDataChart) {
        // The word takes the place of the caption and does not remove it, so the values still
        // begin on the second line.
        if (!IniYesNo(PaintProjectFile, PaintLayerSection, "data caption", true))
            caption = "supress";
        // The size is stored beside the values under the id with "-size" added: object "7" has its
        // values under "7" and its size under "7-size".
        if (labels != nullptr)
            chartSize = std::strtod(labels->Value(id + "-size", "0").c_str(), nullptr);
    }
    // Caption "Top Field" with the values "12|wheat" becomes three lines: "Top Field", "12" and
    // "wheat". A "|" inside the caption breaks the line as well, as the replacement runs over the
    // joined text.
    text = line.empty() ? caption : caption + "|" + line;
    std::replace(text.begin(), text.end(), '|', '\r');
}
