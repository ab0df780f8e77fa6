// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/FileLocks.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cmath>

std::string ConfigFileOverride;
TpreferenceSwitches PreferenceSwitches;
std::string ProjectKindsRoot;
Tdefault GlobalDefault;
bool HoldObjectSerial = false;

namespace {

const std::string kConfigBaseName = "ktd";
const std::string kPreferences = "preferences";
const std::string kNewObject = "New object";
const std::string kSerialKey = "Next serial number";

// Whole numbers of the preferences: the value when the whole text is a number; otherwise false,
// with the value of the digits read before the text failed (0 for none).
bool WholeNumber(const std::string& text, int32_t& value) {
    if (ParseInteger(text, value))
        return true;
    value = LeadingInteger(text);
    return false;
}

bool OnForYes(const std::string& key) {
    return ReadPreference(key) == "yes";
}

bool OnUnlessNo(const std::string& key) {
    return ReadPreference(key) != "no";
}

int32_t PreferenceNumberOr(const std::string& key, int32_t fallback) {
    int32_t value = 0;
    return WholeNumber(ReadPreference(key), value) ? value : fallback;
}

// Missing entries count 0; text that fails part-way counts the digits read so far.
int32_t PreferenceDigits(const std::string& key) {
    int32_t value = 0;
    WholeNumber(ReadPreference(key), value);
    return value;
}

bool PreferenceMissing(const std::string& key) {
    std::string value;
    IniText(PathOfConfigFile(), kPreferences, key, value);
    return value == "none";
}

void WriteDefaultFlagWhenMissing(const std::string& key) {
    if (PreferenceMissing(key))
        IniWriteText(PathOfConfigFile(), kPreferences, key, "boolean,no");
}

std::string ExactText(const std::string& section, const std::string& key) {
    std::string value;
    IniText(PathOfConfigFile(), section, key, value);
    return value;
}

bool AsFlag(const TpreferenceValue& value, bool& flag) {
    if (const auto* b = std::get_if<bool>(&value))
        flag = *b;
    else if (const auto* n = std::get_if<int64_t>(&value))
        flag = *n != 0;
    else if (const auto* x = std::get_if<double>(&value))
        flag = *x != 0;
    else
        return false;
    return true;
}

bool AsWhole(const TpreferenceValue& value, int64_t& number) {
    if (const auto* b = std::get_if<bool>(&value))
        number = *b ? 1 : 0;
    else if (const auto* n = std::get_if<int64_t>(&value))
        number = *n;
    else if (const auto* x = std::get_if<double>(&value))
        number = static_cast<int64_t>(std::nearbyint(*x));
    else
        return false;
    return true;
}

bool AsReal(const TpreferenceValue& value, double& real) {
    if (const auto* x = std::get_if<double>(&value)) {
        real = *x;
        return true;
    }
    int64_t number = 0;
    if (!AsWhole(value, number))
        return false;
    real = static_cast<double>(number);
    return true;
}

// The list entry with a new index: the items of the stored entry are kept as they stand. The
// stored entry is read raw, so a long item list is neither cut nor stripped of "//" text.
std::string ListEntryWithIndex(const std::string& key, int64_t index) {
    std::string stored = platform::ReadProfileValue(PathOfConfigFile(), kPreferences, key).value_or("");
    TakeFirstField(stored);
    TakeFirstField(stored);
    std::string entry = "list," + std::to_string(index);
    if (!stored.empty())
        entry += "," + stored;
    return entry;
}

// The lock every instance takes around a read-modify-write of the serial number.
std::string SerialLockPath() {
    return PathOfConfigFile() + ".lock";
}

int32_t StoredSerial() {
    return IniColourOr(PathOfConfigFile(), kNewObject, kSerialKey, 1);
}

} // namespace

std::string PathOfConfigFile() {
    if (!ConfigFileOverride.empty())
        return ConfigFileOverride;
    return ConfigFolder + kConfigBaseName + ".ini";
}

std::string ReadPreference(const std::string& key) {
    std::string value;
    IniText(PathOfConfigFile(), kPreferences, key, value);
    const std::string typeWord = TakeFirstField(value);
    if (typeWord == "file") {
        TakeFirstField(value);
    } else if (typeWord == "list") {
        return TakeFirstField(value);
    }
    return value;
}

void WritePreference(const std::string& key, int typeCode, const TpreferenceValue& value) {
    const std::string* text = std::get_if<std::string>(&value);
    std::string entry;
    bool flag = false;
    int64_t number = 0;
    double real = 0;
    switch (typeCode) {
    case kPreferenceBoolean:
        if (!AsFlag(value, flag))
            return;
        entry = flag ? "boolean,yes" : "boolean,no";
        break;
    case kPreferenceInteger:
        if (!AsWhole(value, number))
            return;
        entry = "integer," + std::to_string(number);
        break;
    case kPreferenceList:
        if (!AsWhole(value, number))
            return;
        entry = ListEntryWithIndex(key, number);
        break;
    case kPreferenceFile:
        if (!text)
            return;
        entry = "file," + *text;
        break;
    case kPreferenceDouble:
        if (!AsReal(value, real))
            return;
        entry = "double," + FormatFixed(real, 2);
        break;
    case kPreferenceString: {
        if (!text)
            return;
        // The ini layer trims values, so a trailing blank would be lost without a stand-in.
        std::string stored = *text;
        if (!stored.empty() && stored.back() == ' ')
            stored.back() = '_';
        entry = "string," + stored;
        break;
    }
    case kPreferenceFonts:
        if (!text)
            return;
        entry = "fonts," + *text;
        break;
    case kPreferenceConfig:
        if (!AsWhole(value, number))
            return;
        entry = "config," + std::to_string(number);
        break;
    default:
        return;
    }
    IniWriteText(PathOfConfigFile(), kPreferences, key, entry);
}

void LoadPreferences() {
    const std::string config = PathOfConfigFile();
    TpreferenceSwitches& s = PreferenceSwitches;

    ProjectKindsRoot = ConfigFolder;

    s.win95DottedLines = OnForYes("Miscellaneous:win 95 dotted lines");
    s.hideModuleCodesOnMenus = OnForYes("Miscellaneous:hide module codes on menus");
    s.useWindowsFilePicker = OnForYes("Screen:use Windows file picker");
    s.useGraticuleCursor = OnUnlessNo("editing:use graticule cursor");

    s.useEdgeEditing = IniYesNo(config, "editing", "use edge editing", true);

    WriteDefaultFlagWhenMissing("editing:tracing paper mode");
    s.tracingPaperMode = OnForYes("editing:tracing paper mode");

    s.showCorners = IniYesNo(config, "editing", "show corners", true);
    s.liveSpots = IniYesNo(config, "editing", "live spots", true);
    s.showVertices = IniYesNo(config, "editing", "show vertices", false);
    if (ExactText("editing", "show label locators") == "none")
        IniWriteText(config, "editing", "show label locators", "yes");
    s.showLabelLocators = IniYesNo(config, "editing", "show label locators", true);

    s.selectionHighlightStyle = PreferenceNumberOr("editing:Selection highlight style", 1);
    double magnification = 0;
    if (!ParseReal(ReadPreference("Screen:Percentage magnification of text and furniture"), magnification))
        magnification = 100;
    TextMagnification = magnification;
    s.showScaleBar = OnUnlessNo("Screen:show scale bar");
    s.solidWhiteSymbols = OnForYes("Screen:solid white symbols");

    s.initializeLiveLayerData = IniYesNo(config, "live fields", "initialize live layer data", true);
    s.useLiveData = IniYesNo(config, "live fields", "use live data", true);
    s.defaultCut = ExactText("live fields", "default cut") != "no";
    const bool proportional = ExactText("live fields", "proportional") == "yes";
    s.proportionalReal = proportional && ExactText("live fields", "proportional real") == "yes";
    s.proportionalInteger = proportional && ExactText("live fields", "proportional integer") == "yes";

    s.recentProjectsOnFileMenu = PreferenceDigits("Screen:On file menu show recent projects as");
    s.newObjectStartPage = IniColourOr(config, kNewObject, "start page", 4);

    s.showPaintDrip = IniYesNo(config, "flood", "show paint drip", true);
    s.previewFloodFill = IniYesNo(config, "flood", "preview flood fill", true);
    s.snapToVectorLines = IniYesNo(config, "flood", "snap to vector lines", false);
    s.saveLiveData = IniColourOr(config, "screen", "save live data", 1);

    s.fastDrawingMode = OnForYes("Editing:Fast drawing mode");
    s.showLineLengthAndAngle = OnForYes("Editing:Show line length and angle");
    s.retainSnapSettingsOnClear = OnForYes("Editing:Retain snap settings on clear");
    s.snapAndFloodToSolidLinesOnly = OnUnlessNo("Editing:Snap and flood to solid lines only");
    s.assumeShapeFilesInFeet = OnForYes("Miscellaneous:Assume shape files in feet");
    s.assumeWorldFilesInFeet = OnForYes("Miscellaneous:Assume world files in feet");
    s.assumeLatLongIfInRange = OnUnlessNo("Miscellaneous:Assume Lat/Long if in range");
    DecimalDegreesForAngles = OnForYes("Miscellaneous:Decimal degrees for angles");
    s.supressFastPolyPolygonDrawing = OnForYes("Miscellaneous:Supress fast poly-polygon drawing");

    WriteDefaultFlagWhenMissing("Miscellaneous:Use relative paths in projects");
    s.useRelativePathsInProjects = OnForYes("Miscellaneous:Use relative paths in projects");

    s.ditherSymbolsOnScreen = OnForYes("Miscellaneous:Dither symbols on screen");
    s.suppressProjectStyleSets = OnForYes("Editing:Suppress project style sets");

    IniWriteText(config, "Select", "Hide selection manager", "yes");

    s.invertBitmapCalibrationCursor = OnUnlessNo("Editing:Invert bitmap calibration cursor");
    s.defaultVectorLayerLabelOption = PreferenceDigits("Editing:Default vector layer label option");
    s.showCurrentProjectOnCaption = ReadPreference("Screen:On caption bar show current project as") == "1";

    int32_t percentage =
        PreferenceNumberOr("Screen:Scaling factor for fonts, dialog boxes etc (as percentage)", 100);
    if (percentage < 100 || percentage > 200)
        percentage = 100;
    // Forms already made at the old factor would not follow a change, so only the first load of
    // a run sets it.
    if (ScreenScalingFactor < 1)
        ScreenScalingFactor = percentage / 100.0;

    PlainCoordinates = !OnForYes("Screen:UK OS coordinates");
    s.showLatLongCoordinates = OnForYes("Screen:Show Lat/Long coordinates");
}

namespace {

// The part of a serial name before its number: the prefix and, when wanted, a blank.
std::string SerialNameLead() {
    const std::string config = PathOfConfigFile();
    std::string prefix;
    IniTextOr(config, kNewObject, "Prefix", prefix, "Object");
    if (prefix.empty())
        return prefix;
    return IniYesNo(config, kNewObject, "Space after prefix", true) ? prefix + " " : prefix;
}

} // namespace

std::string NextObjectName(bool advance) {
    const std::string config = PathOfConfigFile();
    int32_t serial = 0;
    if (advance) {
        const platform::FileLock lock(SerialLockPath());
        serial = StoredSerial();
        IniWriteInteger(config, kNewObject, kSerialKey, static_cast<int64_t>(serial) + 1);
    } else {
        serial = StoredSerial();
    }
    return SerialNameLead() + std::to_string(serial);
}

TnewObjectIds::~TnewObjectIds() {
    if (m_next >= m_end)
        return;
    const platform::FileLock lock(SerialLockPath());
    // Numbers taken by another instance since stay taken: the unused ones are then skipped.
    if (StoredSerial() == m_end)
        IniWriteInteger(PathOfConfigFile(), kNewObject, kSerialKey, m_next);
}

std::string TnewObjectIds::Next() {
    if (GlobalDefault.OnNewName || HoldObjectSerial)
        return NewObjectId();
    if (m_next >= m_end) {
        // Every block is a write of the configuration file that reaches the disk (two flushes
        // and a rename): blocks grow eightfold, so a run naming tens of thousands of objects
        // takes a handful, while a run naming one takes one number.
        constexpr int32_t LargestBlock = 65536;
        m_block = std::min(std::max(1, 8 * m_block), LargestBlock);
        const platform::FileLock lock(SerialLockPath());
        m_next = StoredSerial();
        m_end = m_next + m_block;
        IniWriteInteger(PathOfConfigFile(), kNewObject, kSerialKey, m_end);
        m_lead = SerialNameLead();
    }
    return m_lead + std::to_string(m_next++);
}

std::string NewObjectId() {
    if (GlobalDefault.OnNewName) {
        GlobalDefault.OnNewName(GlobalDefault);
        return GlobalDefault.Name;
    }
    return NextObjectName(!HoldObjectSerial);
}

std::string NewObjectLabel() {
    const std::string config = PathOfConfigFile();
    if (IniYesNo(config, kNewObject, "name equals ID", true))
        return "id";
    std::string name;
    IniTextOr(config, "new object", "name", name, "New");
    return name;
}

void StepBackObjectSerial() {
    const platform::FileLock lock(SerialLockPath());
    IniWriteInteger(PathOfConfigFile(), kNewObject, kSerialKey, static_cast<int64_t>(StoredSerial()) - 1);
}

std::vector<std::string> ScaleList() {
    const std::string config = PathOfConfigFile();
    std::vector<std::string> scales;
    const int32_t count = IniColour(config, "scales", "scales");
    if (count > 0) {
        for (int32_t i = 1; i <= count; ++i) {
            const int32_t scale = IniColour(config, "scales", "scale " + std::to_string(i));
            if (scale > 0)
                scales.push_back(std::to_string(scale));
        }
        return scales;
    }
    for (const char* scale :
         {"50", "100", "500", "1000", "1250", "2000", "2500", "5000", "10000", "12500", "24000", "25000",
          "50000", "63360", "100000", "500000", "1000000", "5000000", "10000000"})
        scales.emplace_back(scale);
    return scales;
}

std::string ReadToken(const std::string& name) {
    std::string value;
    IniText(PathOfConfigFile(), "tokens", LowerText(name), value);
    return value;
}

std::string PrinterScaleText(const std::string& projectFile) {
    const double scale = IniDoubleOr(projectFile, "Printer", "scale", 0);
    if (scale > 0)
        return FormatFixed(std::nearbyint(scale), 0);
    IniWriteInteger(projectFile, "Printer", "scale", 5000);
    return "5000";
}

double DefaultPrinterMargin(const std::string& iniFile) {
    const double margin = IniDoubleOr(iniFile, "Printer", "default margin", 0);
    if (margin > 0)
        return margin;
    IniWriteReal(iniFile, "Printer", "default margin", 15);
    return 15;
}

std::string DefaultDimensionText(const std::string& iniFile) {
    std::string value;
    IniTextOr(iniFile, "Default", "default dimension", value, "0,Arial,true,false,0,3");
    return value;
}

double PencilVertexSpacing() {
    double spacing = 0;
    if (!ParseReal(ReadPreference("Miscellaneous:Spacing of vertices in pixels for the pencil tool"),
                   spacing) ||
        spacing <= 0)
        return 5;
    return spacing;
}

int32_t LiveLineOptions() {
    return PreferenceNumberOr("Editing:Live line options", 0);
}
