// SPDX-License-Identifier: GPL-3.0-or-later
// The default main configuration file shipped beside the program ("app/ktd.in_"), checked
// against the readers of the code: every preference is well typed, nothing is stored twice or
// cut on reading, and a user who starts with the file gets the settings of a user who starts
// with an empty one.
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

const std::string kDefaultsFile = KTD_DEFAULTS_PATH;

std::string FileText(const std::string& path) {
    return platform::ReadWholeFile(path).value_or("");
}

std::string KeyOf(const std::string& line) {
    return BasicTrimBlanks(line.substr(0, line.find('=')));
}

// Why a [preferences] value does not suit its type word; empty when it does. The type words are
// compared exactly, as `ReadPreference` compares them.
std::string TypeFault(std::string value) {
    const std::string type = TakeFirstField(value);
    int32_t number = 0;
    double real = 0;
    if (type == "boolean")
        return value == "yes" || value == "no" ? "" : "a boolean is yes or no";
    if (type == "integer")
        return ParseInteger(value, number) ? "" : "not a whole number";
    if (type == "double")
        return ParseReal(value, real) ? "" : "not a number";
    if (type == "string")
        return "";
    if (type == "config")
        return ParseInteger(value, number) && number >= 0 ? "" : "not a menu configuration number";
    if (type == "list") {
        if (!ParseInteger(TakeFirstField(value), number) || number < 0)
            return "the list index is not a whole number";
        int32_t items = 0;
        for (; !value.empty(); ++items) {
            if (TakeFirstField(value).empty())
                return "an empty list item";
        }
        return items > 0 && number >= items ? "the index lies past the items" : "";
    }
    if (type == "file") {
        if (value.find(',') == std::string::npos)
            return "a file entry holds a filter and a path";
        return TakeFirstField(value).empty() ? "the file filter is empty" : "";
    }
    if (type == "fonts") {
        if (value.empty())
            return "no face name";
        while (!value.empty()) {
            if (TakeFirstField(value).empty())
                return "an empty face name";
        }
        return "";
    }
    return "unknown type word \"" + type + "\"";
}

using Readings = std::vector<std::pair<std::string, std::string>>;

std::string Text(bool flag) {
    return flag ? "yes" : "no";
}
std::string Text(int32_t number) {
    return std::to_string(number);
}
std::string Text(double real) {
    return FormatFixed(real, 6);
}

// A new project takes its query options from the configuration's "data query" section as they
// stand: from the shipped file it carries the shipped options, from an empty file none, and the
// option readers then apply the same values (checked beside those readers). The body of that
// section is left out of the comparison of blank projects.
std::string WithoutDataQueryEntries(const std::string& text) {
    std::string kept;
    bool inside = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const bool header = line[0] == '[';
        if (header)
            inside = LowerText(line).rfind("[data query]", 0) == 0;
        if (header || !inside || line == "\n")
            kept += line;
        start = end;
    }
    return kept;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class DefaultConfig : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfigFolder = ConfigFolder;
        m_savedKindsRoot = ProjectKindsRoot;
        ConfigFileOverride.clear();
    }
    void TearDown() override {
        ConfigFolder = m_savedConfigFolder;
        ProjectKindsRoot = m_savedKindsRoot;
        ConfigFileOverride.clear();
        PreferenceSwitches = {};
        ScreenScalingFactor = 0.999;
        TextMagnification = 100;
        DecimalDegreesForAngles = false;
        PlainCoordinates = true;
        PaperUnit = PaperSizeUnit = LinearUnit = LatLongFormat = ProjectionCode = Ellipsoid = 0;
        LinearDecimals = 1;
        AreaUnit = 0;
        AreaDecimals = 2;
    }

    // Everything the code reads from the main configuration file in the folder, as text: the
    // switches of `LoadPreferences`, the other readers of the file, and two blank projects made
    // from it (with the folder's path taken out).
    Readings ReadingsOf(const testsupport::TempFolder& folder) {
        ConfigFolder = folder.path();
        ConfigFileOverride.clear();
        folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        PreferenceSwitches = {};
        ScreenScalingFactor = 0.999;

        LoadPreferences();
        const TpreferenceSwitches& s = PreferenceSwitches;
#define KTX_SWITCH(name) {#name, Text(s.name)}
        Readings readings = {
            KTX_SWITCH(win95DottedLines),
            KTX_SWITCH(hideModuleCodesOnMenus),
            KTX_SWITCH(useWindowsFilePicker),
            KTX_SWITCH(useGraticuleCursor),
            KTX_SWITCH(useEdgeEditing),
            KTX_SWITCH(tracingPaperMode),
            KTX_SWITCH(showCorners),
            KTX_SWITCH(liveSpots),
            KTX_SWITCH(showVertices),
            KTX_SWITCH(showLabelLocators),
            KTX_SWITCH(selectionHighlightStyle),
            KTX_SWITCH(showScaleBar),
            KTX_SWITCH(solidWhiteSymbols),
            KTX_SWITCH(initializeLiveLayerData),
            KTX_SWITCH(useLiveData),
            KTX_SWITCH(defaultCut),
            KTX_SWITCH(proportionalReal),
            KTX_SWITCH(proportionalInteger),
            KTX_SWITCH(recentProjectsOnFileMenu),
            KTX_SWITCH(newObjectStartPage),
            KTX_SWITCH(showPaintDrip),
            KTX_SWITCH(previewFloodFill),
            KTX_SWITCH(snapToVectorLines),
            KTX_SWITCH(saveLiveData),
            KTX_SWITCH(fastDrawingMode),
            KTX_SWITCH(showLineLengthAndAngle),
            KTX_SWITCH(retainSnapSettingsOnClear),
            KTX_SWITCH(snapAndFloodToSolidLinesOnly),
            KTX_SWITCH(assumeShapeFilesInFeet),
            KTX_SWITCH(assumeWorldFilesInFeet),
            KTX_SWITCH(assumeLatLongIfInRange),
            KTX_SWITCH(supressFastPolyPolygonDrawing),
            KTX_SWITCH(useRelativePathsInProjects),
            KTX_SWITCH(ditherSymbolsOnScreen),
            KTX_SWITCH(suppressProjectStyleSets),
            KTX_SWITCH(invertBitmapCalibrationCursor),
            KTX_SWITCH(defaultVectorLayerLabelOption),
            KTX_SWITCH(showCurrentProjectOnCaption),
            KTX_SWITCH(showLatLongCoordinates),
        };
#undef KTX_SWITCH
        readings.insert(readings.end(), {
                                            {"TextMagnification", Text(TextMagnification)},
                                            {"ScreenScalingFactor", Text(ScreenScalingFactor)},
                                            {"DecimalDegreesForAngles", Text(DecimalDegreesForAngles)},
                                            {"PlainCoordinates", Text(PlainCoordinates)},
                                            {"NextObjectName", NextObjectName(false)},
                                            {"NewObjectLabel", NewObjectLabel()},
                                            {"PencilVertexSpacing", Text(PencilVertexSpacing())},
                                            {"LiveLineOptions", Text(LiveLineOptions())},
                                            {"LanguageCode", Text(LanguageCode())},
                                        });
        std::string scales;
        for (const std::string& scale : ScaleList())
            scales += scale + " ";
        readings.emplace_back("ScaleList", scales);

        LoadUnitSettings(PathOfConfigFile(), "Units", true);
        for (const auto& [name, value] : {std::pair{"PaperUnit", PaperUnit},
                                          {"PaperSizeUnit", PaperSizeUnit},
                                          {"LinearUnit", LinearUnit},
                                          {"LinearDecimals", LinearDecimals},
                                          {"AreaUnit", AreaUnit},
                                          {"AreaDecimals", AreaDecimals},
                                          {"LatLongFormat", LatLongFormat},
                                          {"ProjectionCode", ProjectionCode},
                                          {"Ellipsoid", Ellipsoid}})
            readings.emplace_back(name, Text(value));

        readings.emplace_back("page template folder",
                              Replaced(ProjectFolderOfKind(4), folder.path(), "<config>/"));
        for (int kind : {0, 4}) {
            const std::string project = folder.file("blank " + std::to_string(kind) + ".geo");
            CreateBlankProject(project, kind);
            readings.emplace_back(
                "blank project of kind " + std::to_string(kind),
                WithoutDataQueryEntries(Replaced(FileText(project), folder.path(), "<config>/")));
        }
        return readings;
    }

    std::string m_savedConfigFolder;
    std::string m_savedKindsRoot;
};

} // namespace

TEST_F(DefaultConfig, EveryPreferenceHasAKnownTypeAndAValueOfThatType) {
    const auto entries = platform::GetPrivateProfileSection("preferences", kDefaultsFile);
    ASSERT_FALSE(entries.empty()) << "no [preferences] in " << kDefaultsFile;
    for (const std::string& line : entries) {
        const std::string key = KeyOf(line);
        const auto value = platform::ReadProfileValue(kDefaultsFile, "preferences", key);
        ASSERT_TRUE(value.has_value()) << line;
        EXPECT_EQ(TypeFault(*value), "") << key << "=" << *value;
    }
}

TEST_F(DefaultConfig, EveryKeyStandsOnceAndReadsWhole) {
    std::set<std::string> sections;
    for (const std::string& section : platform::GetPrivateProfileSectionNames(kDefaultsFile)) {
        EXPECT_TRUE(sections.insert(LowerText(section)).second) << "[" << section << "] twice";
        std::set<std::string> keys;
        for (const std::string& line : platform::GetPrivateProfileSection(section, kDefaultsFile)) {
            const std::string key = KeyOf(line);
            EXPECT_TRUE(keys.insert(LowerText(key)).second) << "[" << section << "] " << key << " twice";
            // The ini readers cut values at "//" and at 254 characters: a default must survive both.
            std::string read;
            IniText(kDefaultsFile, section, key, read);
            EXPECT_EQ(read, platform::ReadProfileValue(kDefaultsFile, section, key).value_or("<missing>"))
                << "[" << section << "] " << key;
        }
    }
    EXPECT_TRUE(sections.count("preferences"));
}

// The entries that `LoadPreferences` writes when they are missing are all in the file already:
// loading leaves every section as it stands, and adds only the selection-manager flag it writes
// on every load.
TEST_F(DefaultConfig, LoadingPreferencesAddsNothingToTheDefaults) {
    const testsupport::TempFolder folder;
    const std::string copy = folder.write("ktd.ini", FileText(kDefaultsFile));
    ConfigFolder = folder.path();
    LoadPreferences();
    const auto sections = platform::GetPrivateProfileSectionNames(kDefaultsFile);
    ASSERT_FALSE(sections.empty());
    for (const std::string& section : sections) {
        std::vector<std::string> loaded = platform::GetPrivateProfileSection(section, copy);
        if (LowerText(section) == "select")
            std::erase(loaded, "Hide selection manager=yes");
        EXPECT_EQ(loaded, platform::GetPrivateProfileSection(section, kDefaultsFile))
            << "[" << section << "]";
    }
    std::vector<std::string> added;
    for (const std::string& section : platform::GetPrivateProfileSectionNames(copy)) {
        if (!platform::ProfileSectionExists(kDefaultsFile, section))
            added.push_back(section);
    }
    EXPECT_TRUE(added.empty());
    std::string hide;
    IniText(copy, "Select", "Hide selection manager", hide);
    EXPECT_EQ(hide, "yes");
}

// The defaults in the file are the code's own: every reading taken with the file equals the
// reading taken with an empty configuration file, where each reader applies its default.
TEST_F(DefaultConfig, DefaultsGiveTheSettingsOfAnEmptyFile) {
    const testsupport::TempFolder withDefaults;
    const std::string copy = withDefaults.write("ktd.ini", FileText(kDefaultsFile));
    ASSERT_FALSE(platform::GetPrivateProfileSection("preferences", copy).empty());
    const testsupport::TempFolder empty;
    empty.write("ktd.ini", "");

    const Readings fromDefaults = ReadingsOf(withDefaults);
    const Readings fromEmpty = ReadingsOf(empty);
    // The shipped query options reach a new map project.
    EXPECT_EQ(platform::GetPrivateProfileSection("data query", withDefaults.file("blank 0.geo")),
              platform::GetPrivateProfileSection("Data query", kDefaultsFile));
    EXPECT_FALSE(platform::GetPrivateProfileSection("Data query", kDefaultsFile).empty());

    ASSERT_EQ(fromDefaults.size(), fromEmpty.size());
    for (size_t i = 0; i < fromDefaults.size(); ++i) {
        ASSERT_EQ(fromDefaults[i].first, fromEmpty[i].first);
        EXPECT_EQ(fromDefaults[i].second, fromEmpty[i].second)
            << fromDefaults[i].first << ": the default file gives the first, the code's defaults the second";
    }
}
