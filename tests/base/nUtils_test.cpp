// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nUtils.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/btypes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <limits>

using testsupport::RecordingCanvas;

// A negative count is an upper limit with trailing zeros dropped: -3 gives 2.5 and 4, where a
// count of 2 gives 2.50.
TEST(NumberTexts, DecimalsAndFormatting) {
    EXPECT_EQ(FormatReal(-3, 2.5), "2.5");
    EXPECT_EQ(FormatReal(2, 2.5), "2.50");
    EXPECT_EQ(FormatReal(-3, 4.0), "4");
    EXPECT_EQ(FormatReal(0, -7.6), "-8");
    EXPECT_EQ(FormatReal(-2, 1.23456), "1.23");
    struct Row {
        double x;
        int display;
    };
    // Larger numbers are allowed fewer places: 3.14159 keeps five, 123.25 is held to one and
    // 5000.5 gets none. A millionth counts as having no decimals.
    const Row rows[] = {{3.14159, 5}, {12.5, 1}, {123.25, 1},  {5000.5, 0},
                        {-3.5, 1},    {7.0, 0},  {0.000001, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(DisplayDecimals(row.x), row.display) << row.x;
    EXPECT_EQ(DecimalsNeeded(0, 1.5), 0);
    EXPECT_EQ(DecimalsNeeded(4, 1.25), 2);
    EXPECT_EQ(DecimalsOf(0.125), 3);
}

TEST(NumberTexts, ThousandsAndParsing) {
    EXPECT_EQ(IntegerWithThousandsSeparator(1234567, ','), "1,234,567");
    // Six digits make two full groups, so a sign counted as a digit would give -,123,456.
    EXPECT_EQ(IntegerWithThousandsSeparator(-123456, ','), "-123,456");
    EXPECT_EQ(IntegerWithThousandsSeparator(999, ','), "999");
    EXPECT_EQ(IntegerWithThousandsSeparator(-1000, '.'), "-1.000");
    EXPECT_EQ(IntegerWithThousandsSeparator(0, ','), "0");
    // Blanks around the number are passed over, but any other foreign character in these checks,
    // even a thousands separator, makes the whole text give 0. A 0 may therefore be a real zero or
    // a failure.
    EXPECT_EQ(ParseInteger(" 42 "), 42);
    EXPECT_EQ(ParseInteger("1,234"), 0);
    EXPECT_EQ(ParseInteger("12a"), 0);
    EXPECT_DOUBLE_EQ(ParseReal(" 2.75"), 2.75);
    EXPECT_DOUBLE_EQ(ParseReal("2,75"), 0);
    // The readers for edit fields report failure and leave the output alone, so the -1 survives.
    // An unfinished "2." is refused as well.
    double x = -1;
    EXPECT_FALSE(EditTextReal("2.", '.', x));
    EXPECT_FALSE(EditTextReal("", '.', x));
    EXPECT_FALSE(EditTextReal("abc", '.', x));
    EXPECT_EQ(x, -1);
    EXPECT_TRUE(EditTextReal("2.5", '.', x));
    EXPECT_EQ(x, 2.5);
    int32_t n = 0;
    EXPECT_FALSE(EditTextInteger("4.5", n));
    EXPECT_TRUE(EditTextInteger("-17", n));
    EXPECT_EQ(n, -17);
}

TEST(ItemTags, TagsLiveInTheItemsAndMissingOnesAnswerMinusOne) {
    testsupport::QtTestApp();
    QListWidget list;
    EXPECT_EQ(AddTagged(&list, "roads", 7), 0);
    EXPECT_EQ(AddTagged(&list, "rivers", 9), 1);
    SetTagAt(&list, 0, 11);
    EXPECT_EQ(TagAt(&list, 0), 11);
    // Rows outside the list, and a null list, give -1, so -1 cannot serve as a real tag.
    EXPECT_EQ(TagAt(&list, -1), -1);
    EXPECT_EQ(TagAt(&list, 2), -1);
    EXPECT_EQ(TagAt(static_cast<QListWidget*>(nullptr), 0), -1);
    EXPECT_EQ(IndexOfTag(&list, 9), 1);
    EXPECT_EQ(IndexOfTag(&list, 7), -1);
    QComboBox combo;
    AddTagged(&combo, "a", 3);
    EXPECT_EQ(TagAt(&combo, 0), 3);
    EXPECT_EQ(IndexOfTag(&combo, 3), 0);
}

TEST(Colours, BlendColoursLimitsThePercent) {
    const TColorRef first = ColourOf(0, 100, 200);
    const TColorRef second = ColourOf(200, 100, 0);
    struct Row {
        double percent;
        TColorRef expected;
    };
    // The percentage is the share of the second colour, limited to 0 to 100, and not-a-number
    // counts as 0. At 25 the channels are 0 + 50, an unchanged 100 and 200 - 50.
    const Row rows[] = {
        {0, first},
        {100, second},
        {150, second},
        {-5, first},
        {50, ColourOf(100, 100, 100)},
        {25, ColourOf(50, 100, 150)},
        {std::numeric_limits<double>::quiet_NaN(), first},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BlendColours(first, second, row.percent), row.expected) << row.percent;
}

TEST(Angles, NormaliseAngleBringsAnglesIntoHalfTurns) {
    const double pi = 3.1415926535897932385;
    struct Row {
        double angle;
        double expected;
    };
    // Whole turns are added or taken off to reach the range from -pi to pi, both ends included: 7
    // pi less three turns is pi, and 1.5 pi less one turn is -0.5 pi.
    const Row rows[] = {{0, 0},
                        {pi, pi},
                        {-pi, -pi},
                        {1.5 * pi, -0.5 * pi},
                        {-1.5 * pi, 0.5 * pi},
                        {7 * pi, pi},
                        {4.25 * pi, 0.25 * pi}};
    for (const auto& row : rows)
        EXPECT_NEAR(NormaliseAngle(row.angle), row.expected, 1e-12) << row.angle;
}

TEST(Extents, ResetThenGrow) {
    double minX, minY, maxX, maxY;
    // Has to come before the first GrowExtents, as the four variables start without a value. The
    // minimums become huge and the maximums hugely negative, so the first point replaces all four;
    // the second then widens them to -1 to 3 and -2 to 5.
    ResetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 9.9e32);
    EXPECT_EQ(maxY, -9.9e32);
    GrowExtents(3, -2, minX, minY, maxX, maxY);
    GrowExtents(-1, 5, minX, minY, maxX, maxY);
    EXPECT_EQ(minX, -1);
    EXPECT_EQ(minY, -2);
    EXPECT_EQ(maxX, 3);
    EXPECT_EQ(maxY, 5);
    EXPECT_TRUE(HasBasicKindCode(2));
    EXPECT_FALSE(HasBasicKindCode(4));
}

TEST(Objects, HasBasicKindOfLinesPolygonsAndPointSymbols) {
    EXPECT_FALSE(HasBasicKind(nullptr));
    gobRecPtr object = NewObjectRecord();
    for (int kind = 0; kind <= 24; ++kind) {
        object->kind = static_cast<uint8_t>(kind);
        EXPECT_EQ(HasBasicKind(object.get()), kind >= 1 && kind <= 3) << kind;
    }
}

namespace {

// Counts the double-clicks the widget itself handles.
class ClickCounter : public QWidget {
public:
    int doubleClicks = 0;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
};

void PostDoubleClick(QWidget* widget, Qt::MouseButton button) {
    // Posted, not sent: the event stays in the queue until events are processed, so it can arrive
    // in the middle of a wait. Qt's queue takes ownership of it, which is why it is made with new
    // and not deleted here.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonDblClick, QPointF(5, 5),
                                                        QPointF(5, 5), button, button, Qt::NoModifier));
}

} // namespace

// The wait processes events for up to one double-click interval and answers whether a left
// double-click came. That click is held back from the window until events are next processed, so
// the counter still reads 1 right after the true answer and 2 after processEvents.
TEST(Windows, WaitForDoubleClickSeesOneAndHandsItOnAfterwards) {
    testsupport::QtTestApp();
    QStyleHints* hints = QGuiApplication::styleHints();
    // The interval belongs to the whole application, so it is kept and put back at the end. 60 ms
    // keeps the waits short.
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(60);
    ClickCounter window;
    EXPECT_FALSE(WaitForDoubleClick(nullptr));

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(WaitForDoubleClick(&window));
    EXPECT_GE(waited.elapsed(), 60);

    // A right-button double-click is none; it reaches the window during the wait.
    PostDoubleClick(&window, Qt::RightButton);
    EXPECT_FALSE(WaitForDoubleClick(&window));
    EXPECT_EQ(window.doubleClicks, 1);

    // The timer fires inside the wait, 10 ms into its 60, because the test's own code stands still
    // until the wait returns.
    QTimer::singleShot(10, &window, [&] { PostDoubleClick(&window, Qt::LeftButton); });
    EXPECT_TRUE(WaitForDoubleClick(&window));
    EXPECT_EQ(window.doubleClicks, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.doubleClicks, 2);
    hints->setMouseDoubleClickInterval(interval);
}

TEST(Texts, SplitQuotedField) {
    struct Row {
        const char* line;
        const char* field;
        const char* rest;
    };
    // The first comma outside quotes ends the field, and the blank after it is dropped from the
    // rest. A quote that is never closed takes the whole line, so the comma behind it does not
    // split.
    const Row rows[] = {
        {"", "", ""},
        {"a=1, b=2", "a=1", "b=2"},
        {"caption=\"Smith, J\", x=5", "caption=\"Smith, J\"", "x=5"},
        {"caption=\"Smith, J\"", "caption=\"Smith, J\"", ""}, // no character is lost
        {"single", "single", ""},
        {"\"open, never closed", "\"open, never closed", ""},
    };
    for (const auto& row : rows) {
        std::string line = row.line;
        std::string field = "old";
        SplitQuotedField(line, field);
        EXPECT_EQ(field, row.field) << row.line;
        EXPECT_EQ(line, row.rest) << row.line;
    }
}

TEST(Texts, NameIsAcceptableRefusesAnyForbiddenCharacter) {
    struct Row {
        const char* name;
        bool acceptable;
    };
    const Row rows[] = {
        {"roads", true}, {"roads v2.old", true}, {"", false},         {"a:b", false},
        {"a\\b", false}, {"a*", false},          {"why?", false},     {"say \"x\"", false},
        {"a/b", false},  {"tab\there", false},   {":\\.*?\"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NameIsAcceptable(row.name), row.acceptable) << row.name;
}

TEST(Texts, ShortenToWidthKeepsTheEnds) {
    RecordingCanvas canvas; // 10 units a character
    // There is room for ten characters, yet the 14 of the first text stay whole. The longer text
    // loses its middle: 13 characters of the head and one of the tail remain, and the three dots
    // come on top of these 14.
    const TRect narrow{0, 0, 100, 20};
    EXPECT_EQ(ShortenToWidth(canvas, narrow, "fourteen chars"), "fourteen chars");
    EXPECT_EQ(ShortenToWidth(canvas, narrow, ""), "");
    const std::string shortened = ShortenToWidth(canvas, narrow, "C:/maps/projects/roads/2024/final.geo");
    EXPECT_EQ(shortened, "C:/maps/proje...o"); // cut down to 14 characters at most
    EXPECT_EQ(ShortenToWidth(canvas, TRect{0, 0, 200, 20}, "C:/maps/projects/roads/2024/final.geo"),
              "C:/maps/proje...al.geo"); // 19 characters are narrower than 196
    EXPECT_EQ(ShortenToWidth(canvas, TRect{0, 0, 1000, 20}, "C:/maps/projects/roads.geo"),
              "C:/maps/projects/roads.geo");
}

TEST(Commands, ActivateOrRunQuotesAsTheCallerAsked) {
    using Words = std::vector<std::string>;
    // The command comes as a list of words. Arguments without quotes stay one word, blanks and
    // semicolons included; once the caller has put in quotes, the text is split at the blanks
    // outside them and the quotes go. The program's path is not split.
    EXPECT_EQ(ActivateCommandLine("/usr/bin/viewer", ""), (Words{"/usr/bin/viewer"}));
    EXPECT_EQ(ActivateCommandLine("/usr/bin/viewer", "my map.geo"), (Words{"/usr/bin/viewer", "my map.geo"}));
    EXPECT_EQ(ActivateCommandLine("/usr/bin/viewer", "\"a b.geo\" -x"),
              (Words{"/usr/bin/viewer", "a b.geo", "-x"}));
    EXPECT_EQ(ActivateCommandLine("/opt/my tools/run", "x; rm y"), (Words{"/opt/my tools/run", "x; rm y"}));
}

namespace {

// Points ConfigFolder at a temporary folder, so that screen.ini is read and written there.
// TearDown also clears the screen calibration, which is global and would outrank the pixel size in
// later tests.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfig = ConfigFolder;
        ConfigFolder = m_folder.path();
    }
    void TearDown() override {
        ConfigFolder = m_savedConfig;
        ScreenCalibrationOn = 0;
        ScreenCalibrationMM = 0;
        ScreenCalibrationPixels = 0;
    }
    testsupport::TempFolder m_folder;
    std::string m_savedConfig;
};

} // namespace

TEST_F(FolderTest, PixelsPerMMPrefersCalibrationThenTheFileThenTheScreen) {
    // The first call finds neither a calibration nor a file, so it takes the screen's 96 dots to
    // the inch, 96 / 25.4 = 3.7795. It also writes the value to screen.ini, where the check after
    // next finds it.
    const double measured = PixelsPerMM();
    EXPECT_NEAR(measured, 96 / 25.4, 1e-9);
    EXPECT_NEAR(IniReal(m_folder.file("screen.ini"), "screen", "pixels per mm"), 96 / 25.4, 1e-6);
    IniWriteText(m_folder.file("screen.ini"), "screen", "pixels per mm", "5.5");
    EXPECT_DOUBLE_EQ(PixelsPerMM(), 5.5);
    // 200 percent of 5.5 is 11. TearDown does not reset TextMagnification, so the test puts 100
    // back itself.
    TextMagnification = 200;
    EXPECT_DOUBLE_EQ(ZoomedPixelsPerMM(), 11);
    TextMagnification = 100;
    ScreenCalibrationOn = 1;
    // 420 pixels over 100 mm give 4.2, ahead of the file's 5.5. With a pixel count of 0 the file's
    // value counts again.
    ScreenCalibrationMM = 100;
    ScreenCalibrationPixels = 420;
    EXPECT_DOUBLE_EQ(PixelsPerMM(), 4.2);
    ScreenCalibrationPixels = 0; // an incomplete calibration is not used
    EXPECT_DOUBLE_EQ(PixelsPerMM(), 5.5);
}

TEST_F(FolderTest, PathBesideProject) {
    const std::string project = m_folder.write("a.geo", "[project]\ntitle=x\n");
    EXPECT_EQ(PathBesideProject(project, ""), m_folder.path());
    EXPECT_EQ(PathBesideProject(project, "roads.dra"), m_folder.path() + "roads.dra");
    // When the path given leads to no file, its name alone is kept and placed beside the project;
    // backslashes count as separators here. The path of a file that exists comes back unchanged.
    EXPECT_EQ(PathBesideProject(project, "q:\\gone\\rivers.dra"), m_folder.path() + "rivers.dra");
    const std::string elsewhere = m_folder.write("b.dra", "x");
    EXPECT_EQ(PathBesideProject(project, elsewhere), elsewhere);
    CreateFolderPath(m_folder.path() + "real");
    // The filename entry moves the base: names are now placed beside the path it holds, not beside
    // the project file passed in.
    IniWriteText(project, "project", "filename", m_folder.path() + "real/a.geo");
    EXPECT_EQ(PathBesideProject(project, "roads.dra"), m_folder.path() + "real/roads.dra");
}

TEST_F(FolderTest, DebugCopyCopiesOnlyWhenTheFolderExistedAtTheFirstCall) {
    ::setenv("XDG_CACHE_HOME", m_folder.path().c_str(), 1);
    // Has to come before the first DebugCopy, which settles whether later calls copy at all.
    // XDG_CACHE_HOME is set before it because DebugCopyFolder lies under that path.
    ASSERT_TRUE(CreateFolderPath(DebugCopyFolder()));
    const std::string work = m_folder.write("work.dra", "drawing");
    DebugCopy(work, "cut2a");
    EXPECT_EQ(m_folder.read("ktx/debug/cut2a.dra"), "drawing");
    DebugCopy(work, "");
    EXPECT_EQ(m_folder.read("ktx/debug/work.dra"), "drawing");
    DebugCopy(m_folder.file("missing.dra"), "x");
    EXPECT_FALSE(FileIsThere(DebugCopyFolder() + "x.dra"));
    // A bare name takes the registry's extension of the file's type, not the file's own.
    const std::string older = m_folder.write("work.dr$", "older drawing");
    DebugCopy(older, "cut3");
    EXPECT_EQ(m_folder.read("ktx/debug/cut3.dra"), "older drawing");
    EXPECT_FALSE(FileIsThere(DebugCopyFolder() + "cut3.dr$"));
    ::unsetenv("XDG_CACHE_HOME");
}

TEST(OwnerDrawing, ListItemsByKind) {
    InitBaseColours(24);
    const TRect r{10, 20, 210, 36};
    struct Row {
        int kind;
        const char* text;
        int tag;
        std::vector<std::pair<int, std::string>> texts; // x and text of each text call
    };
    // The item runs from x = 10 to 210 and a character is 10 wide. In kind 3 a positive offset
    // counts from the left, 10 + 50 + 1 = 61, a negative one from the right, 210 - 60 = 150, and
    // the last column ends at the right edge, 210 - 4 x 10 = 170. Kind 1 does not show the tag
    // 1000. Kind 5 drops folder and extension and draws nothing for a text without a point. Kinds
    // 7 and 9 show index 2 as 3.
    const Row rows[] = {
        {0, "roads", 0, {{13, "roads"}}},
        {1, "roads", 1500, {{11, "1500"}, {46, "roads"}}},
        {1, "roads", 1000, {{46, "roads"}}},
        {2, "45123.5,c:\\maps\\a.geo", 0, {{11, "a.geo"}}},
        {3, "Name|50,Value|Last", 0, {{11, "Name"}, {61, "Value"}, {170, "Last"}}},
        {3, "Name|-60,Value|End", 0, {{11, "Name"}, {150, "Value"}, {180, "End"}}},
        {4, "indented", 0, {{42, "indented"}}},
        {5, "c:\\maps\\roads.dra", 0, {{11, "roads"}}},
        {5, "no point", 0, {}},
        {7, "third", 0, {{13, "3  third"}}},
        {9, "third", 0, {{13, "3"}, {43, "third"}}},
        {10, "/data/maps/roads.dra", 0, {{13, "roads.dra"}}},
    };
    for (const auto& row : rows) {
        RecordingCanvas canvas;
        TListItemInfo item;
        item.text = row.text;
        item.tag = row.tag;
        item.index = 2;
        DrawListItemByKind(canvas, item, r, 0, row.kind);
        std::vector<std::pair<int, std::string>> texts;
        for (const auto& call : canvas.OfKind("text"))
            texts.emplace_back(call.points[0].x, call.text);
        EXPECT_EQ(texts, row.texts) << row.kind << " " << row.text;
    }
}

TEST(OwnerDrawing, ColoursOverrideAndCheckItems) {
    InitBaseColours(24);
    const TRect r{0, 0, 100, 16};
    TListItemInfo item;
    // A leading exclamation mark is taken off and turns the text red. Selection outranks it: the
    // same item is then blue on the highlight colour.
    item.text = "!missing";
    RecordingCanvas unselected;
    DrawListItemByKind(unselected, item, r, 0, 0);
    EXPECT_EQ(unselected.OfKind("text").at(0).text, "missing");
    EXPECT_EQ(unselected.OfKind("text").at(0).textColour, BaseRed);
    EXPECT_EQ(unselected.OfKind("rectangle").at(0).brush.colour, BaseWhite);

    RecordingCanvas selected;
    DrawListItemByKind(selected, item, r, kItemSelected, 0);
    EXPECT_EQ(selected.OfKind("text").at(0).textColour, BaseBlue);
    EXPECT_EQ(selected.OfKind("rectangle").at(0).brush.colour, BaseHighlight);

    // Replaces the text of the next item drawn and its colours too, grey on the panel colour
    // although the item is selected. Drawing empties it, or the items after it would show the same
    // text.
    ItemTextOverride = "instead";
    RecordingCanvas overridden;
    DrawListItemByKind(overridden, TListItemInfo{"own", 0, 0, false, false}, r, kItemSelected, 0);
    EXPECT_EQ(overridden.OfKind("text").at(0).text, "instead");
    EXPECT_EQ(overridden.OfKind("text").at(0).textColour, BaseMidGrey);
    EXPECT_EQ(overridden.OfKind("rectangle").at(0).brush.colour, BasePanelGrey);
    EXPECT_TRUE(ItemTextOverride.empty());

    RecordingCanvas check;
    // The check box takes up the room in front, so the text begins at 18.
    DrawListItemByKind(check, TListItemInfo{"layer", 0, 0, true, true}, r, kItemSelected, 0);
    EXPECT_EQ(check.OfKind("text").at(0).points[0], (platform::CanvasPoint{18, 1}));
    EXPECT_EQ(check.OfKind("rectangle").size(), 2u); // the fill and the box
    EXPECT_EQ(check.OfKind("polyline").size(), 2u);  // the tick's two strokes

    RecordingCanvas combo;
    DrawListItemText(combo, "TComboBox", TListItemInfo{"own", 0, 0, true, false}, r, 0, "shown");
    EXPECT_EQ(combo.OfKind("text").at(0).text, "shown");
    EXPECT_EQ(combo.OfKind("text").at(0).points[0], (platform::CanvasPoint{1, 1}));
}

TEST(OwnerDrawing, TabCaptions) {
    InitBaseColours(24);
    const TRect r{0, 0, 80, 20};
    RecordingCanvas selected;
    DrawTabCaption(selected, "Layers", r, true, true);
    EXPECT_EQ(selected.OfKind("rectangle").at(1).points[1], (platform::CanvasPoint{80, 18}));
    EXPECT_EQ(selected.OfKind("text").at(0).textColour, BaseBlue);
    EXPECT_EQ(selected.OfKind("text").at(0).points[0], (platform::CanvasPoint{4, 4}));
    RecordingCanvas disabled;
    DrawTabCaption(disabled, "Layers", r, false, false);
    const auto texts = disabled.OfKind("text");
    // The white text lies one unit to the right and below and is drawn first, with the grey one
    // over it, for an embossed look. In the other order the white would cover the grey.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].textColour, BaseWhite);
    EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{5, 5}));
    EXPECT_EQ(texts[1].textColour, BaseMidGrey);
    EXPECT_EQ(texts[1].points[0], (platform::CanvasPoint{4, 4}));
}

// ---- the internal command messages on the event loop

namespace {

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        // Zero stands for not registered, so each test begins in that state whatever an earlier
        // one registered.
        InternalCommandMessage = 0;
        OutsideCommandMessage = 0;
    }
    void TearDown() override {
        // The test's window is gone by now, so its handle must not stay on as the main form.
        SetMainFormWindow(0);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // A main window that handles the internal command as the program's does: it reads and
    // deletes the atom of the commands that carry one.
    std::unique_ptr<platform::MessageWindow> MainWindow() {
        auto window = std::make_unique<platform::MessageWindow>(
            "TKartolo",
            [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
                // Before registration InternalCommandMessage is 0, and the null message would
                // match it without the first condition.
                if (message == 0 || message != InternalCommandMessage)
                    return platform::MessageLong(0);
                // The parameter is pointer-sized; going through the signed type and down to 32
                // bits gives commands such as -2 their sign back.
                const auto command = static_cast<int32_t>(static_cast<intptr_t>(wParam));
                std::string text = std::to_string(command);
                // For these two commands lParam is an atom, not a number. The receiver deletes it
                // once the text is read, so a sender must not use the atom afterwards.
                if (command == 1162 || command == -2) {
                    const auto atom = static_cast<uint16_t>(lParam);
                    text += ":" + platform::GlobalGetAtomName(atom).value_or("");
                    platform::GlobalDeleteAtom(atom);
                } else {
                    text += ":" + std::to_string(lParam);
                }
                m_seen.push_back(text);
                return platform::MessageLong(command == -2 ? 5 : 0);
            });
        SetMainFormWindow(window->Handle());
        return window;
    }
    void Drain() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    testsupport::TempFolder m_runtime;
    std::vector<std::string> m_seen;
};

} // namespace

TEST_F(CommandTest, CommandsBeforeRegistrationAreLost) {
    auto window = MainWindow();
    EXPECT_TRUE(PostCommand(1041, 0)); // goes out as the null message
    SendCommand(1163, 0);
    Drain();
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(CommandTest, PostedCommandsRunInOrderFromTheEventLoop) {
    RegisterCommandMessages();
    EXPECT_NE(InternalCommandMessage, 0u);
    EXPECT_NE(OutsideCommandMessage, InternalCommandMessage);
    auto window = MainWindow();
    EXPECT_TRUE(PostCommand(1041, 1));
    EXPECT_TRUE(PostCommand(-1, 0));
    EXPECT_TRUE(PostCommand(1001, (7 << 16) | 3));
    // Posting does not call the handler; the commands wait until Drain processes events.
    EXPECT_TRUE(m_seen.empty());
    Drain();
    EXPECT_EQ(m_seen, (std::vector<std::string>{"1041:1", "-1:0", "1001:458755"}));
}

TEST_F(CommandTest, SendCommandRunsAtOnceAndDropsTheResult) {
    RegisterCommandMessages();
    auto window = MainWindow();
    const uint16_t atom = platform::GlobalAddAtom("7001,roads.dra");
    // The platform send hands the handler's result back; SendCommand does not.
    EXPECT_EQ(platform::SendMessage(window->Handle(), InternalCommandMessage,
                                    static_cast<platform::MessageParam>(-2), atom),
              5);
    EXPECT_FALSE(platform::GlobalGetAtomName(atom).has_value()) << "the receiver deletes the atom";
    const uint16_t second = platform::GlobalAddAtom("zoom=100");
    // The handler has run by the time SendCommand returns, so m_seen holds the command without a
    // Drain and the atom is already gone.
    SendCommand(1162, second);
    EXPECT_EQ(m_seen.back(), "1162:zoom=100");
    EXPECT_FALSE(platform::GlobalGetAtomName(second).has_value());
}

TEST_F(CommandTest, WithoutAMainFormCommandsGoToTheApplicationWindow) {
    RegisterCommandMessages();
    // With no main form set, posting still reports success and sending returns.
    SetMainFormWindow(0);
    EXPECT_TRUE(PostCommand(1041, 0));
    SendCommand(DialogOpeningCommand, 0);
    Drain();
    EXPECT_TRUE(m_seen.empty());
}

TEST(Bitmaps, DrawBitmapFittedCentresAndFillsTheStrips) {
    struct Row {
        int width, height;
        TRect box;
        bool clearFirst;
        TRect used;
        int rectangles; // fills drawn
    };
    // The bitmap is scaled to fit and centred: 200 x 100 in a box of 100 becomes 100 x 50, with
    // (100 - 50) / 2 = 25 left above and below. With clearFirst there is one fill; without it
    // there are two, one for each strip beside the picture, even where 100 x 100 fills its box and
    // leaves no strip. An empty bitmap draws nothing and reports the whole box as used.
    const Row rows[] = {
        {200, 100, {0, 0, 100, 100}, true, {0, 25, 100, 75}, 1},
        {200, 100, {50, 0, 150, 100}, false, {50, 25, 150, 75}, 2},
        {100, 200, {10, 0, 110, 100}, false, {35, 0, 85, 100}, 2},
        {100, 100, {0, 0, 40, 40}, false, {0, 0, 40, 40}, 2},
        {0, 0, {0, 0, 40, 40}, false, {0, 0, 40, 40}, 0},
    };
    for (const auto& row : rows) {
        RecordingCanvas canvas;
        const QImage bitmap(row.width, row.height, QImage::Format_RGB32);
        TRect used;
        DrawBitmapFitted(bitmap, canvas, row.box, row.clearFirst, used);
        EXPECT_EQ(used, row.used) << row.width << "x" << row.height;
        EXPECT_EQ(canvas.OfKind("rectangle").size(), static_cast<size_t>(row.rectangles)) << row.width;
        const auto images = canvas.OfKind("image");
        if (row.width == 0) {
            EXPECT_TRUE(images.empty());
            continue;
        }
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].points[0], (platform::CanvasPoint{row.used.left, row.used.top}));
        EXPECT_EQ(images[0].points[1], (platform::CanvasPoint{row.used.right, row.used.bottom}));
    }
}
