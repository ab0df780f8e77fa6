// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault.h"

#include "base/bbase.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives each test an empty configuration folder and the switches of a fresh run, since preferences
// and the object counter are kept in globals and in ktd.ini.
class NDefault : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfigFolder = ConfigFolder;
        ConfigFolder = m_folder.path();
        ConfigFileOverride.clear();
        PreferenceSwitches = {};
        // This value marks a factor that has not been set yet. LoadPreferences leaves any factor
        // it has set before alone, so without this line the first test to load would decide the
        // factor for the others.
        ScreenScalingFactor = 0.999;
        TextMagnification = 100;
        HoldObjectSerial = false;
        GlobalDefault.OnNewName = nullptr;
        GlobalDefault.Name.clear();
    }
    // The handler has to go because a test may install one that refers to its own local variables.
    // The coordinate and angle switches are put back since loading preferences changes them.
    void TearDown() override {
        ConfigFolder = m_savedConfigFolder;
        ConfigFileOverride.clear();
        GlobalDefault.OnNewName = nullptr;
        HoldObjectSerial = false;
        PlainCoordinates = true;
        DecimalDegreesForAngles = false;
    }
    // Replaces the whole file, so entries from an earlier call in the same test are gone.
    std::string Config(const std::string& content) { return m_folder.write("ktd.ini", content); }
    // Reads the raw text, including the form word in front of the value, to check what was written
    // rather than how it is interpreted.
    std::string Stored(const std::string& section, const std::string& key) {
        return platform::ReadProfileValue(m_folder.file("ktd.ini"), section, key).value_or("<missing>");
    }
    testsupport::TempFolder m_folder;
    std::string m_savedConfigFolder;
};

} // namespace

// The override is a full path to a file, not a folder, and preference reads follow it as well.
TEST_F(NDefault, ConfigFileIsInTheConfigurationFolderUnlessOverridden) {
    EXPECT_EQ(PathOfConfigFile(), m_folder.path() + "ktd.ini");
    ConfigFileOverride = m_folder.file("site.ini");
    EXPECT_EQ(PathOfConfigFile(), m_folder.file("site.ini"));
    m_folder.write("site.ini", "[preferences]\nStart up:Load project=string,from the override\n");
    EXPECT_EQ(ReadPreference("Start up:Load project"), "from the override");
}

// A stored preference is a form word, a comma and a value, and reading strips the part that is not
// the value. A list yields the chosen index and not the item's text, and a file entry loses its
// filter, so the picture gives c:\maps\scan.bmp.
TEST_F(NDefault, ReadPreferenceGivesTheValueOfEveryForm) {
    Config("[preferences]\n"
           "flag=boolean,yes\n"
           "count=integer,12\n"
           "choice=list,2,first,second,third\n"
           "picture=file,Windows bitmaps|*.bmp,c:\\maps\\scan.bmp\n"
           "ratio=double,1.50\n"
           "words=string,north, south and west\n"
           "faces=fonts,Arial,Times New Roman\n"
           "menus=config,1003\n"
           "bare=justaword\n"
           "stored none=none\n"
           "scale=integer,2500\n");
    struct Case {
        const char* key;
        const char* expected;
    };
    // Commas inside strings and font lists belong to the value and are kept. Keys match without
    // regard to case. Text without a comma, the word none and an absent key all read as an empty
    // string.
    const Case cases[] = {
        {"flag", "yes"},
        {"COUNT", "12"},
        {"choice", "2"},
        {"picture", "c:\\maps\\scan.bmp"},
        {"ratio", "1.50"},
        {"words", "north, south and west"},
        {"faces", "Arial,Times New Roman"},
        {"menus", "1003"},
        {"bare", ""},
        {"stored none", ""},
        {"missing key", ""},
        {"scale", "2500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadPreference(c.key), c.expected) << c.key;
}

// A missing file is no error, and reading from it must not leave an entry behind.
TEST_F(NDefault, MissingFileReadsAsEmptyPreferences) {
    EXPECT_EQ(ReadPreference("Start up:Load project"), "");
    EXPECT_FALSE(platform::ReadProfileValue(m_folder.file("ktd.ini"), "preferences", "x").has_value());
}

TEST_F(NDefault, WritePreferenceWritesEachFormAndReadsBack) {
    // The list exists beforehand with its items, because writing a new choice must replace the
    // index and leave the items as they are. A list that is not there yet is stored with the index
    // alone.
    Config("[preferences]\nchoice=list,0,first,second // kept,third\n");
    struct Case {
        const char* key;
        int code;
        TpreferenceValue value;
        const char* stored;
        const char* readBack;
    };
    // Reals are stored with two decimals, and a whole number is accepted for them, so 3 becomes
    // 3.00. A blank at the end of a string is stored as an underscore, and it reads back as an
    // underscore too, so the round trip is not exact for such text.
    const Case cases[] = {
        {"flag", kPreferenceBoolean, true, "boolean,yes", "yes"},
        {"off", kPreferenceBoolean, false, "boolean,no", "no"},
        {"count", kPreferenceInteger, int64_t{42}, "integer,42", "42"},
        {"negative", kPreferenceInteger, int64_t{-7}, "integer,-7", "-7"},
        {"choice", kPreferenceList, int64_t{2}, "list,2,first,second // kept,third", "2"},
        {"new choice", kPreferenceList, int64_t{1}, "list,1", "1"},
        {"picture", kPreferenceFile, std::string("Bitmaps|*.bmp,/maps/scan.bmp"),
         "file,Bitmaps|*.bmp,/maps/scan.bmp", "/maps/scan.bmp"},
        {"ratio", kPreferenceDouble, 1.5, "double,1.50", "1.50"},
        {"whole ratio", kPreferenceDouble, int64_t{3}, "double,3.00", "3.00"},
        {"words", kPreferenceString, std::string("north, south"), "string,north, south", "north, south"},
        {"trailing", kPreferenceString, std::string("Object "), "string,Object_", "Object_"},
        {"faces", kPreferenceFonts, std::string("Arial,Times New Roman"), "fonts,Arial,Times New Roman",
         "Arial,Times New Roman"},
        {"menus", kPreferenceConfig, int64_t{1003}, "config,1003", "1003"},
    };
    // Each value is checked twice, as raw text and through ReadPreference, so that a mistake in
    // writing cannot be hidden by a matching one in reading.
    for (const Case& c : cases) {
        WritePreference(c.key, c.code, c.value);
        EXPECT_EQ(Stored("preferences", c.key), c.stored) << c.key;
        EXPECT_EQ(ReadPreference(c.key), c.readBack) << c.key;
    }
}

// The type of the value has to fit the code. Neither an unknown code nor a mismatch is converted,
// and no entry is written.
TEST_F(NDefault, WritePreferenceIgnoresUnknownCodesAndMismatchedValues) {
    WritePreference("unknown", 9, int64_t{1});
    WritePreference("text as number", kPreferenceInteger, std::string("12"));
    WritePreference("number as text", kPreferenceString, int64_t{12});
    EXPECT_EQ(Stored("preferences", "unknown"), "<missing>");
    EXPECT_EQ(Stored("preferences", "text as number"), "<missing>");
    EXPECT_EQ(Stored("preferences", "number as text"), "<missing>");
}

// The defaults come in two groups, switches that need a yes to be on and switches that need a no
// to be off. That decides what an absent entry means for each of them.
TEST_F(NDefault, LoadPreferencesOnAnEmptyFileTakesTheDefaultsAndWritesTheMissingEntries) {
    // Set to the opposite of the default, so that the check below shows that loading assigns it.
    PlainCoordinates = false;
    LoadPreferences();
    const TpreferenceSwitches& s = PreferenceSwitches;
    EXPECT_EQ(ProjectKindsRoot, m_folder.path());
    // Off unless "yes".
    EXPECT_FALSE(s.win95DottedLines);
    EXPECT_FALSE(s.useWindowsFilePicker);
    EXPECT_FALSE(s.tracingPaperMode);
    EXPECT_FALSE(s.fastDrawingMode);
    EXPECT_FALSE(s.useRelativePathsInProjects);
    EXPECT_FALSE(s.showCurrentProjectOnCaption);
    EXPECT_FALSE(DecimalDegreesForAngles);
    EXPECT_TRUE(PlainCoordinates);
    // On unless "no".
    EXPECT_TRUE(s.useGraticuleCursor);
    EXPECT_TRUE(s.showScaleBar);
    EXPECT_TRUE(s.snapAndFloodToSolidLinesOnly);
    EXPECT_TRUE(s.assumeLatLongIfInRange);
    EXPECT_TRUE(s.invertBitmapCalibrationCursor);
    // Entries outside [preferences] and their defaults.
    EXPECT_TRUE(s.useEdgeEditing);
    EXPECT_TRUE(s.showCorners);
    EXPECT_TRUE(s.liveSpots);
    EXPECT_FALSE(s.showVertices);
    EXPECT_TRUE(s.showLabelLocators);
    EXPECT_TRUE(s.initializeLiveLayerData);
    EXPECT_TRUE(s.useLiveData);
    EXPECT_TRUE(s.defaultCut);
    EXPECT_FALSE(s.proportionalReal);
    EXPECT_TRUE(s.showPaintDrip);
    EXPECT_TRUE(s.previewFloodFill);
    EXPECT_FALSE(s.snapToVectorLines);
    EXPECT_EQ(s.selectionHighlightStyle, 1);
    EXPECT_EQ(s.recentProjectsOnFileMenu, 0);
    EXPECT_EQ(s.newObjectStartPage, 4);
    EXPECT_EQ(s.saveLiveData, 1);
    EXPECT_EQ(s.defaultVectorLayerLabelOption, 0);
    EXPECT_DOUBLE_EQ(TextMagnification, 100);
    EXPECT_DOUBLE_EQ(ScreenScalingFactor, 1.0);
    // The entries the preferences screens must find, and the hidden selection manager.
    EXPECT_EQ(Stored("preferences", "editing:tracing paper mode"), "boolean,no");
    EXPECT_EQ(Stored("preferences", "Miscellaneous:Use relative paths in projects"), "boolean,no");
    EXPECT_EQ(Stored("editing", "show label locators"), "yes");
    EXPECT_EQ(Stored("Select", "Hide selection manager"), "yes");
}

TEST_F(NDefault, LoadPreferencesReadsTheStoredSwitches) {
    // The values are mostly the opposite of the defaults, so a switch that is not read shows up.
    // Some are malformed on purpose: 3x falls back to the default 1, whereas 2x is taken as 2.
    Config("[preferences]\n"
           "Miscellaneous:win 95 dotted lines=boolean,yes\n"
           "Screen:use Windows file picker=boolean,YES\n"
           "editing:use graticule cursor=boolean,no\n"
           "editing:tracing paper mode=boolean,yes\n"
           "editing:Selection highlight style=integer,3x\n"
           "Screen:Percentage magnification of text and furniture=double,125.50\n"
           "Screen:show scale bar=boolean,no\n"
           "Screen:On file menu show recent projects as=integer,2x\n"
           "Editing:Fast drawing mode=boolean,yes\n"
           "Miscellaneous:Decimal degrees for angles=boolean,yes\n"
           "Miscellaneous:Use relative paths in projects=boolean,yes\n"
           "Editing:Default vector layer label option=list,5,a,b,c,d,e,f\n"
           "Screen:On caption bar show current project as=list,1,name,path\n"
           "Screen:UK OS coordinates=boolean,yes\n"
           "Screen:Show Lat/Long coordinates=boolean,yes\n"
           "[editing]\nuse edge editing=NO\nshow vertices=Yes\nshow label locators=no\n"
           "[live fields]\ndefault cut=no\nproportional=yes\nproportional real=yes\nproportional integer=no\n"
           "[New object]\nstart page=2\n"
           "[flood]\nsnap to vector lines=yes\n"
           "[screen]\nsave live data=0\n");
    LoadPreferences();
    const TpreferenceSwitches& s = PreferenceSwitches;
    EXPECT_TRUE(s.win95DottedLines);
    // Case counts for this preference, so YES does not switch it on. The [editing] entries below
    // are more tolerant: NO switches edge editing off and Yes switches the vertices on.
    EXPECT_FALSE(s.useWindowsFilePicker) << "only the exact word \"yes\" switches on";
    EXPECT_FALSE(s.useGraticuleCursor);
    EXPECT_TRUE(s.tracingPaperMode);
    EXPECT_EQ(s.selectionHighlightStyle, 1) << "not a whole number";
    EXPECT_DOUBLE_EQ(TextMagnification, 125.5);
    EXPECT_FALSE(s.showScaleBar);
    EXPECT_EQ(s.recentProjectsOnFileMenu, 2) << "the digits read before the text failed";
    EXPECT_TRUE(s.fastDrawingMode);
    EXPECT_TRUE(DecimalDegreesForAngles);
    EXPECT_TRUE(s.useRelativePathsInProjects);
    EXPECT_EQ(s.defaultVectorLayerLabelOption, 5);
    EXPECT_TRUE(s.showCurrentProjectOnCaption);
    // This switch is the inverse of the stored one: asking for UK OS coordinates turns plain
    // coordinates off.
    EXPECT_FALSE(PlainCoordinates);
    EXPECT_TRUE(s.showLatLongCoordinates);
    EXPECT_FALSE(s.useEdgeEditing);
    EXPECT_TRUE(s.showVertices);
    EXPECT_FALSE(s.showLabelLocators);
    EXPECT_FALSE(s.defaultCut);
    EXPECT_TRUE(s.proportionalReal);
    EXPECT_FALSE(s.proportionalInteger);
    EXPECT_EQ(s.newObjectStartPage, 2);
    EXPECT_TRUE(s.snapToVectorLines);
    EXPECT_EQ(s.saveLiveData, 0);
    // Present entries are not rewritten.
    EXPECT_EQ(Stored("preferences", "editing:tracing paper mode"), "boolean,yes");
    EXPECT_EQ(Stored("editing", "show label locators"), "no");
}

TEST_F(NDefault, ScalingFactorOutsideItsRangeCountsAsOneHundredPercent) {
    const std::string key = "Screen:Scaling factor for fonts, dialog boxes etc (as percentage)";
    struct Case {
        const char* stored;
        double factor;
    };
    // The percentage is divided by 100, so 150 gives 1.5. Both ends of the range from 100 to 200
    // count as valid, while 99 and 250 do not. Text and 120.5 are rejected as well, since a whole
    // number is expected.
    const Case cases[] = {
        {"integer,150", 1.5}, {"integer,100", 1.0}, {"integer,200", 2.0},   {"integer,250", 1.0},
        {"integer,99", 1.0},  {"integer,abc", 1.0}, {"integer,120.5", 1.0}, {nullptr, 1.0},
    };
    for (const Case& c : cases) {
        Config(c.stored ? "[preferences]\n" + key + "=" + c.stored + "\n" : "");
        ScreenScalingFactor = 0.999; // as at the start of a run
        LoadPreferences();
        EXPECT_DOUBLE_EQ(ScreenScalingFactor, c.factor) << (c.stored ? c.stored : "missing");
    }
}

TEST_F(NDefault, ScalingFactorIsFixedForTheRun) {
    const std::string key = "Screen:Scaling factor for fonts, dialog boxes etc (as percentage)";
    WritePreference(key, kPreferenceInteger, int64_t{150});
    LoadPreferences();
    EXPECT_DOUBLE_EQ(ScreenScalingFactor, 1.5);
    // The stored percentage changes to 180, but the factor stays at 1.5, because it is taken from
    // the file once while it still has its starting value.
    WritePreference(key, kPreferenceInteger, int64_t{180});
    LoadPreferences();
    EXPECT_DOUBLE_EQ(ScreenScalingFactor, 1.5);
}

TEST_F(NDefault, SerialNamesFollowTheNewObjectSection) {
    // With false the name is only looked at and the counter stays put; with true the number is
    // used up. That is why Object 1 appears twice before Object 2.
    EXPECT_EQ(NextObjectName(false), "Object 1");
    EXPECT_EQ(NextObjectName(true), "Object 1");
    EXPECT_EQ(NextObjectName(true), "Object 2");
    EXPECT_EQ(Stored("New object", "Next serial number"), "3");
    EXPECT_EQ(NextObjectName(false), "Object 3");

    // An empty prefix also drops the blank that would follow it, so the name is 7 without a space
    // in front.
    Config("[New object]\nPrefix=\nNext serial number=7\n");
    EXPECT_EQ(NextObjectName(true), "7");
    Config("[New object]\nPrefix=Plot\nSpace after prefix=no\nNext serial number=12\n");
    EXPECT_EQ(NextObjectName(true), "Plot12");
    EXPECT_EQ(Stored("New object", "Next serial number"), "13");
}

// While the serial is held, the same ID is returned again and again. The held number is not used
// up, so Object 2 is given once more after the release, and Object 3 follows.
TEST_F(NDefault, NewObjectIdHonoursTheHoldSwitchAndTheNameHandler) {
    EXPECT_EQ(NewObjectId(), "Object 1");
    HoldObjectSerial = true;
    EXPECT_EQ(NewObjectId(), "Object 2");
    EXPECT_EQ(NewObjectId(), "Object 2");
    HoldObjectSerial = false;
    EXPECT_EQ(NewObjectId(), "Object 2");
    EXPECT_EQ(NewObjectId(), "Object 3");

    int calls = 0;
    // The handler hands over its result by setting Name on the sender. It captures a local counter
    // by reference, so it must not outlive this test; TearDown removes it.
    GlobalDefault.OnNewName = [&calls](Tdefault& sender) {
        ++calls;
        sender.Name = "parcel-" + std::to_string(calls);
    };
    EXPECT_EQ(NewObjectId(), "parcel-1");
    EXPECT_EQ(Stored("New object", "Next serial number"), "4") << "the handler leaves the serial alone";
}

TEST_F(NDefault, BlocksOfIdsGiveTheSerialNamesInTurnAndReturnTheRest) {
    {
        // The inner block matters, because unused numbers go back to the counter when the object
        // is destroyed.
        TnewObjectIds ids;
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(ids.Next(), "Object " + std::to_string(i));
        // Taken in blocks of 1 and 8: four numbers are reserved beyond the fifth.
        EXPECT_EQ(Stored("New object", "Next serial number"), "10");
    }
    // Nine numbers, 1 to 9, were reserved and five were used, so the counter goes back from 10 to
    // 6 and the next single ID continues without a gap.
    EXPECT_EQ(Stored("New object", "Next serial number"), "6");
    EXPECT_EQ(NewObjectId(), "Object 6");

    {
        // Object 7 comes from a block of 1 and Object 8 from a block of 8, which leaves the
        // counter at 16. Left alone, it would go back to 9 at the end of this block. The file says
        // 11 by then, and that value is kept.
        TnewObjectIds ids;
        EXPECT_EQ(ids.Next(), "Object 7");
        EXPECT_EQ(ids.Next(), "Object 8");
        // Another instance takes a number meanwhile: the unused one is skipped, never handed
        // out twice.
        Config("[New object]\nNext serial number=11\n");
    }
    EXPECT_EQ(Stored("New object", "Next serial number"), "11");

    // The hold applies to blocks too: the same ID comes back each time and the counter does not
    // move.
    HoldObjectSerial = true;
    {
        TnewObjectIds ids;
        EXPECT_EQ(ids.Next(), "Object 11");
        EXPECT_EQ(ids.Next(), "Object 11");
    }
    HoldObjectSerial = false;
    // With a name handler in place the names come from it, and no numbers are reserved from the
    // file.
    GlobalDefault.OnNewName = [](Tdefault& sender) { sender.Name = "parcel"; };
    TnewObjectIds ids;
    EXPECT_EQ(ids.Next(), "parcel");
    EXPECT_EQ(Stored("New object", "Next serial number"), "11");
}

// A missing counter counts as 1, so one step back stores 0. There is no lower limit at 1.
TEST_F(NDefault, StepBackMovesTheSerialDown) {
    StepBackObjectSerial();
    EXPECT_EQ(Stored("New object", "Next serial number"), "0");
    Config("[New object]\nNext serial number=5\n");
    StepBackObjectSerial();
    EXPECT_EQ(NextObjectName(false), "Object 4");
}

// The label is the word id unless the configuration says that name and ID differ. In that case it
// is the stored name, or New when none is stored.
TEST_F(NDefault, NewObjectLabelIsIdOrTheStoredName) {
    EXPECT_EQ(NewObjectLabel(), "id");
    Config("[New object]\nname equals ID=no\n");
    EXPECT_EQ(NewObjectLabel(), "New");
    Config("[New object]\nname equals ID=no\nname=Field\n");
    EXPECT_EQ(NewObjectLabel(), "Field");
}

// Two instances taking IDs at the same time share the counter in the file; the lock around the
// read and the write-back keeps them from handing out the same number.
TEST_F(NDefault, TwoProcessesNeverTakeTheSameSerialNumber) {
    constexpr int kPerProcess = 150;
    // The counter is written before the fork so that both children start from the same existing
    // file. They inherit ConfigFolder and therefore share it.
    Config("[New object]\nNext serial number=1\n");
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must not run on into the rest of the test or the test runner, which would
        // repeat the parent's checks and cleanup. It leaves through _exit, which does not run the
        // destructors of its objects.
        if (pid == 0) {
            std::ofstream out(m_folder.file("ids" + std::to_string(child) + ".txt"));
            for (int i = 0; i < kPerProcess; ++i)
                out << NewObjectId() << '\n';
            // _exit does not flush C++ streams, so the file is closed first. Closing also brings
            // any write error to light, which then becomes the exit code.
            out.close();
            ::_exit(out ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // Both children have to be finished before their files are read. A child that failed or
        // was killed by a signal ends the test here.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> ids;
    for (int child = 0; child < 2; ++child) {
        std::ifstream in(m_folder.file("ids" + std::to_string(child) + ".txt"));
        int count = 0;
        // insert reports false for an ID that is already in the set, whether it came from the same
        // child or the other one. The message then names the duplicate.
        for (std::string line; std::getline(in, line); ++count)
            EXPECT_TRUE(ids.insert(line).second) << "handed out twice: " << line;
        EXPECT_EQ(count, kPerProcess);
    }
    EXPECT_EQ(ids.size(), 2u * kPerProcess);
    // 300 numbers were taken starting at 1, so the counter has to stand at 301. A higher value
    // would mean that numbers were lost, a lower one that an update was overwritten.
    EXPECT_EQ(Stored("New object", "Next serial number"), std::to_string(2 * kPerProcess + 1));
}

TEST_F(NDefault, ScaleListFromTheFileOrBuiltIn) {
    const std::vector<std::string> builtIn = ScaleList();
    ASSERT_EQ(builtIn.size(), 19u);
    EXPECT_EQ(builtIn.front(), "50");
    EXPECT_EQ(builtIn[13], "63360");
    EXPECT_EQ(builtIn.back(), "10000000");

    // The count of 4 says how many keys to look at, not how many scales result. Scale 2 is absent
    // and scale 4 is 0, so both are skipped and two remain.
    Config("[scales]\nscales=4\nscale 1=1000\nscale 3=25000\nscale 4=0\n");
    EXPECT_EQ(ScaleList(), (std::vector<std::string>{"1000", "25000"}));
    // A count of 0 selects the built-in list even though a scale is stored.
    Config("[scales]\nscales=0\nscale 1=1000\n");
    EXPECT_EQ(ScaleList().size(), 19u);
}

TEST_F(NDefault, TokensAndSmallAccessors) {
    Config("[tokens]\nmaps=c:\\maps\\\n"
           "[preferences]\n"
           "Miscellaneous:Spacing of vertices in pixels for the pencil tool=double,7.50\n"
           "Editing:Live line options=integer,3\n");
    // Token names match without regard to case. An unknown token gives the word none and not an
    // empty string, so callers have to test for that word.
    EXPECT_EQ(ReadToken("MAPS"), "c:\\maps\\");
    EXPECT_EQ(ReadToken("photos"), "none");
    EXPECT_DOUBLE_EQ(PencilVertexSpacing(), 7.5);
    EXPECT_EQ(LiveLineOptions(), 3);

    // A spacing of 0 is not accepted and becomes 5, the same value as for a missing entry. Text in
    // place of the line options reads as 0.
    Config("[preferences]\n"
           "Miscellaneous:Spacing of vertices in pixels for the pencil tool=double,0.00\n"
           "Editing:Live line options=integer,x\n");
    EXPECT_DOUBLE_EQ(PencilVertexSpacing(), 5);
    EXPECT_EQ(LiveLineOptions(), 0);
    Config("");
    EXPECT_DOUBLE_EQ(PencilVertexSpacing(), 5);
}

// The defaults differ in whether they are written back: the printer scale and the margin are
// stored when they are missing, the dimension text is not.
TEST_F(NDefault, PrinterAndDimensionDefaults) {
    struct Case {
        const char* stored;
        const char* scale;
        bool written;
    };
    // A fraction is brought to a whole number in the result, 2500.4 giving 2500. Text, a negative
    // number and a missing entry all give 5000, and this replacement is also stored in the
    // project.
    const Case cases[] = {
        {"2500.4", "2500", false}, {"1250", "1250", false}, {"abc", "5000", true},
        {"-3", "5000", true},      {nullptr, "5000", true},
    };
    for (const Case& c : cases) {
        const std::string project =
            m_folder.write("p.geo", c.stored ? std::string("[Printer]\nscale=") + c.stored + "\n" : "");
        EXPECT_EQ(PrinterScaleText(project), c.scale) << (c.stored ? c.stored : "missing");
        // A usable scale is not checked in the file, since the function has no replacement to
        // store for it.
        if (c.written) {
            EXPECT_EQ(platform::ReadProfileValue(project, "Printer", "scale").value_or(""), "5000");
        }
    }

    const std::string ini = m_folder.write("page.ini", "[Printer]\ndefault margin=12.5\n");
    EXPECT_DOUBLE_EQ(DefaultPrinterMargin(ini), 12.5);
    const std::string bare = m_folder.write("bare.ini", "");
    EXPECT_DOUBLE_EQ(DefaultPrinterMargin(bare), 15);
    // The margin of 15 is written with six decimals, so the file's text differs from the plain
    // number although both parse to the same value.
    EXPECT_EQ(platform::ReadProfileValue(bare, "Printer", "default margin").value_or(""), "15.000000");
    EXPECT_EQ(DefaultDimensionText(bare), "0,Arial,true,false,0,3");
    EXPECT_FALSE(platform::ReadProfileValue(bare, "Default", "default dimension").has_value());
    // A stored text is returned as it is, even with fewer fields than the default, so the code
    // that takes it apart has to cope with a short one.
    const std::string dimension = m_folder.write("dim.ini", "[Default]\ndefault dimension=1,Tahoma,false\n");
    EXPECT_EQ(DefaultDimensionText(dimension), "1,Tahoma,false");
}
