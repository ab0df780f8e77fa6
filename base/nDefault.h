// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// The main configuration file "ktd.ini", its typed preferences in [preferences], the global
// switches loaded from them, and the naming of new drawing objects from [New object].
//
// Every setting is read from the file at each call (so a change made by the preferences screens
// shows at the next read), except the switches, which change only in `LoadPreferences`. Nothing
// here reports an error: a missing file reads as if every key were missing and each caller's
// default applies; writes create the file and the section.

// Set by start-up when the program is started with the path of an ini file: the copy of that
// file in the configuration folder, used as the main configuration file for the whole run.
extern std::string ConfigFileOverride;

// The override when set, otherwise the configuration folder followed by "ktd.ini".
std::string PathOfConfigFile();

// Preference entries: [preferences] "<group>:<name>" = "<type word>,<value>". The type codes
// are shared with the preferences screens.
enum TpreferenceType : int {
    kPreferenceBoolean = 0, // "boolean,yes"
    kPreferenceInteger = 1, // "integer,12"
    kPreferenceList = 2,    // "list,<index>,<item>,<item>..."
    kPreferenceFile = 3,    // "file,<filter with | for its commas>,<path>"
    kPreferenceDouble = 4,  // "double,1.50"
    kPreferenceString = 5,  // "string,<text>" (a trailing blank stored as "_")
    kPreferenceFonts = 6,   // "fonts,<face>,<face>..."
    kPreferenceConfig = 7,  // "config,<menu configuration number>"
};

// The value without its type word: the path of a "file" entry, only the index of a "list"
// entry, the rest as stored for the others. A missing entry (or one without a comma) gives
// empty text, which every caller treats as its default.
std::string ReadPreference(const std::string& key);

// The value handed to `WritePreference`: a flag, a whole number, a real or a text, as the type
// code wants. A number given for a number code is converted (a flag counts 1 or 0); a text is
// never taken for a number, nor a number for a text: nothing is written then.
using TpreferenceValue = std::variant<bool, int64_t, double, std::string>;

// Writes the entry in the form of the type code. A list keeps the items of the stored entry and
// replaces only its index; a real is written with 2 decimals; a string whose text ends in a
// blank stores that blank as "_"; fonts are the face names as given (comma-separated).
// Unknown codes write nothing.
void WritePreference(const std::string& key, int typeCode, const TpreferenceValue& value);

// The preference switches, loaded by `LoadPreferences` and read by the subsystems that use them.
// All start off (zero); the two switches of the units service (decimal degrees for angles, plain
// coordinates) live there.
struct TpreferenceSwitches {
    bool win95DottedLines = false;
    bool hideModuleCodesOnMenus = false;
    bool useWindowsFilePicker = false;
    bool useGraticuleCursor = false;
    bool useEdgeEditing = false;
    bool tracingPaperMode = false;
    bool showCorners = false;
    bool liveSpots = false;
    bool showVertices = false;
    bool showLabelLocators = false;
    int32_t selectionHighlightStyle = 0;
    bool showScaleBar = false;
    bool solidWhiteSymbols = false;
    bool initializeLiveLayerData = false;
    bool useLiveData = false;
    bool defaultCut = false;
    bool proportionalReal = false;
    bool proportionalInteger = false;
    int32_t recentProjectsOnFileMenu = 0;
    int32_t newObjectStartPage = 0;
    bool showPaintDrip = false;
    bool previewFloodFill = false;
    bool snapToVectorLines = false;
    int32_t saveLiveData = 0;
    bool fastDrawingMode = false;
    bool showLineLengthAndAngle = false;
    bool retainSnapSettingsOnClear = false;
    bool snapAndFloodToSolidLinesOnly = false;
    bool assumeShapeFilesInFeet = false;
    bool assumeWorldFilesInFeet = false;
    bool assumeLatLongIfInRange = false;
    bool supressFastPolyPolygonDrawing = false;
    bool useRelativePathsInProjects = false;
    bool ditherSymbolsOnScreen = false;
    bool suppressProjectStyleSets = false;
    bool invertBitmapCalibrationCursor = false;
    int32_t defaultVectorLayerLabelOption = 0;
    bool showCurrentProjectOnCaption = false;
    bool showLatLongCoordinates = false;
};
extern TpreferenceSwitches PreferenceSwitches;

// The folder under which the project kinds keep their folders; `LoadPreferences` resets it to
// the configuration folder.
extern std::string ProjectKindsRoot;

// Loads the switches above from the main configuration file. It also writes the defaults of a
// few entries that the preferences screens must show ("editing:tracing paper mode",
// "Miscellaneous:Use relative paths in projects", [editing] "show label locators"), and writes
// [Select] "Hide selection manager" = "yes" every time: the selection manager starts hidden.
// It sets nUtils' `TextMagnification` (percent) and `ScreenScalingFactor` (1.0 is 100%); the
// scaling factor only on the first load of a run, so a change of it takes effect at the next
// start.
void LoadPreferences();

// New drawing objects.
//
// `Tdefault` may carry a handler that names new objects in place of the serial names; the
// program installs none, an embedding program may. The handler gets the `Tdefault` as its sender
// and leaves the name in `Name`.
class Tdefault {
public:
    std::function<void(Tdefault& sender)> OnNewName;
    std::string Name;
};
extern Tdefault GlobalDefault;

// While on, new object IDs are made without advancing the serial number.
extern bool HoldObjectSerial;

// The serial name of a new object: [New object] "Prefix" (default "Object"), a blank when
// "Space after prefix" is yes (default), and "Next serial number" (default 1). When advance is
// set the stored number goes up by one. The read and the write-back hold a lock shared by every
// running instance, so two instances never hand out the same number.
std::string NextObjectName(bool advance);
// The handler's name when one is installed, else `NextObjectName`, advancing unless the serial
// hold switch is on.
std::string NewObjectId();
// The IDs `NewObjectId` gives, for a run that names many objects: the serial numbers are taken
// from the configuration file in growing blocks (one locked write per block, not one per
// object), and those not handed out are given back when the object goes, unless another
// instance has taken numbers since (then they are skipped). With a name handler installed or
// the hold switch on, every call is `NewObjectId`.
class TnewObjectIds {
public:
    TnewObjectIds() = default;
    ~TnewObjectIds();
    TnewObjectIds(const TnewObjectIds&) = delete;
    TnewObjectIds& operator=(const TnewObjectIds&) = delete;

    std::string Next();

private:
    int32_t m_next = 0;
    int32_t m_end = 0;
    int32_t m_block = 0;
    std::string m_lead;
};
// "id" when [New object] "name equals ID" is yes (default), else [new object] "name" (default
// "New").
std::string NewObjectLabel();
// Moves "Next serial number" back by one.
void StepBackObjectSerial();

struct gobRec;
// Gives a new drawing object its ID (`NewObjectId`) and name: the ID, or with `nameByRule`
// `NewObjectLabel`, where the word "id" (any case) again means the ID. Marks the first and last
// vertex to keep; with `markParts` the several-parts flag is set exactly when some vertex ends a
// part. A nil object is left alone.
void StampNewObject(gobRec* object, bool markParts, bool nameByRule);

// Preset scale denominators: [scales] "scale 1" to "scale <scales>" (values above 0), or the
// built-in list when the count is not above 0.
std::vector<std::string> ScaleList();
// [tokens] <name in lower case>; "none" when missing.
std::string ReadToken(const std::string& name);

// [Printer] "scale" of the project as a whole number; 5000 (also written into the project) when
// missing, not a number or not above 0.
std::string PrinterScaleText(const std::string& projectFile);
// [Printer] "default margin"; 15 (also written) when missing, not a number or not above 0.
double DefaultPrinterMargin(const std::string& iniFile);
// [Default] "default dimension", or "0,Arial,true,false,0,3" when missing.
std::string DefaultDimensionText(const std::string& iniFile);
// The preference for the pencil tool; 5 when missing, not a number or not above 0.
double PencilVertexSpacing();
// The preference "Editing:Live line options"; 0 when missing or not a number.
int32_t LiveLineOptions();
