// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nFurniture.h"

#include "base/bPolyIni.h"
#include "layout/nRTFedit.h"
#include "styles/nEmf.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>

namespace {

// A page of 210 x 297 mm drawn at 4 pixels per millimetre, its sheet at the view's origin.
class FurnitureTest : public ::testing::Test {
protected:
    // Reload takes no drawing rectangle as an argument and places boxes by the global sheet, so
    // the sheet is fixed here and the old one kept for TearDown.
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedSheet = PageSheet;
        // 210 x 4 = 840 and 297 x 4 = 1188 pixels.
        PageSheet.lastPageRect = {0, 0, 840, 1188};
        PageSheet.pixelsPerMm = 4;
    }
    void TearDown() override { PageSheet = m_savedSheet; }

    // Extra project keys go in before [Map] and extra map keys before the first section, so each
    // lands under its own header. The boxes count stays 1 even with more sections; the tests load
    // boxes by number.
    std::string Page(const std::string& sections, const std::string& mapKeys = "",
                     const std::string& projectKeys = "") {
        return folder.write("page.geo",
                            "[project]\ntype=page\n" + projectKeys + "[Map]\nboxes=1\n" + mapKeys + sections);
    }

    // Members are built in the order of declaration and before SetUp runs. Moved below view, this
    // would leave a QWidget created without an application, which Qt answers by aborting.
    bool m_application = (testsupport::QtTestApp(), true); // before any widget
    testsupport::TempFolder folder;
    // Parent of the boxes. Boxes local to a test are destroyed before it and take themselves off
    // its list of children, so nothing is deleted twice.
    QWidget view;

private:
    TpageSheetState m_savedSheet;
};

TEST(FurnitureDistances, RoundToHalfMillimetresWithHalvesToEven) {
    struct Row {
        double read;
        double kept;
    };
    // The rule works on the count of half millimetres: 12.3 is 24.6 halves, so 25, or 12.5. The
    // ties are 12.25 with 24.5 halves, going to 24, and 12.75 with 25.5, going to 26. Both are
    // exact in binary, so they are true ties.
    for (const Row& row : {Row{12.3, 12.5}, Row{12.2, 12.0}, Row{12.25, 12.0}, Row{12.75, 13.0}, Row{0, 0},
                           Row{-3.3, -3.5}})
        EXPECT_EQ(RoundToHalfMM(row.read), row.kept) << row.read;
}

// The keys are the lines under [Map-box 1]; drawing is the sheet in pixels, and expected the
// resulting geometry at 4 pixels per millimetre.
struct PlacementCase {
    const char* label;
    const char* keys;
    QRect drawing;
    QRect expected;
};

// Lets GoogleTest show the label of a failing case.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.label;
}

class FurniturePlacement : public FurnitureTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(FurniturePlacement, PlacesTheBoxFromItsAnchorAndDistances) {
    const PlacementCase& c = GetParam();
    const std::string file = Page(std::string("[Map-box 1]\n") + c.keys);
    Tfurniture box(&view);
    // The number picks the section, here "Map-box 1", so it is set before loading.
    box.number = 1;
    ASSERT_TRUE(box.LoadFromSection(file, c.drawing, 4));
    EXPECT_EQ(box.geometry(), c.expected);
}

// Distances are rounded before scaling: 12.3 mm becomes 12.5 and 50 pixels, 30.2 mm becomes 30 and
// 120. From the right edge, 840 - 20 - 80 = 740, and left mm=99 has no say. On a moved sheet its
// origin is added, 50 + 1188 - 40. The bulls eye of 20 x 40 mm takes 20 mm for both sides.
INSTANTIATE_TEST_SUITE_P(
    Anchors, FurniturePlacement,
    ::testing::Values(
        PlacementCase{"bottom right", "anchor=bottom right\nright mm=10\nbottom mm=10\nwidth mm=50\nheight mm=50\n",
                      QRect(0, 0, 840, 1188), QRect(840 - 200 - 40, 1188 - 200 - 40, 200, 200)},
        PlacementCase{"top left, rounded", "left mm=12.3\ntop mm=20\nwidth mm=30.2\nheight mm=10\n",
                      QRect(0, 0, 840, 1188), QRect(50, 80, 120, 40)},
        PlacementCase{"top right", "anchor=top right\nright mm=5\ntop mm=5\nleft mm=99\nwidth mm=20\nheight mm=20\n",
                      QRect(0, 0, 840, 1188), QRect(740, 20, 80, 80)},
        PlacementCase{"bottom left on a moved sheet", "anchor=bottom left\nleft mm=0\nbottom mm=0\nwidth mm=210\n"
                                                      "height mm=10\n",
                      QRect(100, 50, 840, 1188), QRect(100, 50 + 1188 - 40, 840, 40)},
        PlacementCase{"unknown anchor is top left", "anchor=middle\nleft mm=1\ntop mm=1\nwidth mm=5\nheight mm=5\n",
                      QRect(0, 0, 840, 1188), QRect(4, 4, 20, 20)},
        PlacementCase{"bulls eye is square", "type=bulls eye\nleft mm=0\ntop mm=0\nwidth mm=20\nheight mm=40\n",
                      QRect(0, 0, 840, 1188), QRect(0, 0, 80, 80)}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so "top left, rounded" turns into
        // "top_left__rounded". Labels must still differ after this, since GoogleTest rejects
        // duplicate names.
        std::string name = info.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(FurnitureTest, AnUnmovedBoxWritesBackWhatItRead) {
    // The numbers are multiples of a half with six decimals, the form in which they are saved, so
    // the files can be compared as text. The left distance deliberately disagrees with the anchor:
    // right 10 and width 50 put the box at 150 mm, not 12.5. Recomputing it on saving would
    // therefore show up.
    const std::string section = "[Map-box 1]\nanchor=bottom right\nleft mm=12.500000\ntop mm=30.000000\n"
                                "right mm=10.000000\nbottom mm=10.000000\nwidth mm=50.000000\n"
                                "height mm=20.500000\nborder width mm=1.500000\n";
    const std::string file = Page(section);
    const std::string before = folder.read("page.geo");
    Tfurniture box(&view);
    box.number = 1;
    ASSERT_TRUE(box.Reload(file, &view));
    // Set because the project's type is page.
    EXPECT_TRUE(box.page);
    box.SavePosition(file, box.width(), box.height());
    EXPECT_EQ(folder.read("page.geo"), before);
}

TEST_F(FurnitureTest, UnsetDistancesAreDerivedFromThePixelPosition) {
    // At 4 pixels per millimetre this loads as a box of 200 x 80 pixels at 40, 40.
    const std::string file = Page("[Map-box 1]\nleft mm=10\ntop mm=10\nwidth mm=50\nheight mm=20\n");
    Tfurniture box(&view);
    box.number = 1;
    ASSERT_TRUE(box.Reload(file, &view));
    // As a drag leaves it: moved by 41 x 22 pixels, the edge distances unset.
    box.move(box.x() + 41, box.y() + 22);
    // kUnset asks SavePosition to work out a distance from the pixels; distances that are set are
    // written back as they are.
    box.leftMM = box.topMM = box.rightMM = box.bottomMM = Tfurniture::kUnset;
    box.SavePosition(file, box.width(), box.height());
    // 20.25 mm is 40.5 halves, a tie that goes down to the even 40.
    EXPECT_EQ(IniReal(file, "Map-box 1", "left mm"), 20.0);                 // 81 px = 20.25 mm
    EXPECT_EQ(IniReal(file, "Map-box 1", "top mm"), 15.5);                  // 62 px
    // 559 pixels are 139.75 mm or 279.5 halves, a tie that goes up to the even 280.
    EXPECT_EQ(IniReal(file, "Map-box 1", "right mm"), 140.0);               // 840 - 81 - 200 = 559 px
    EXPECT_EQ(IniReal(file, "Map-box 1", "bottom mm"), 261.5);              // 1188 - 62 - 80 = 1046 px
    EXPECT_EQ(IniReal(file, "Map-box 1", "width mm"), 50.0);
}

TEST_F(FurnitureTest, MissingKeysTakeTheirDefaults) {
    // Apart from missing keys, this has values that cannot be used: a word where a colour number
    // belongs and an unknown background. Both end at the default, like a key that is absent.
    const std::string file = Page("[Map-box 1]\ncolour=none\nborder colour=none\nbackground=glassy\n");
    Tfurniture box(&view);
    box.number = 1;
    ASSERT_TRUE(box.LoadFromSection(file, QRect(0, 0, 840, 1188), 4));
    EXPECT_EQ(box.kind, FurnitureTitle);
    EXPECT_EQ(box.title, "none");
    EXPECT_EQ(box.fontName, "Arial");
    // White fill and black border, whose number is 0.
    EXPECT_EQ(box.fillColour, 0xFFFFFF);
    EXPECT_EQ(box.borderColour, 0);
    EXPECT_EQ(box.background, 0);
    EXPECT_EQ(box.borderStyle, 0);
    // 0 stands for top left, the same anchor an unknown word gives.
    EXPECT_EQ(box.anchor, 0);
    EXPECT_FALSE(box.locked);
    EXPECT_EQ(box.SectionName(), "Map-box 1");
}

TEST_F(FurnitureTest, TypeWordsAndTheirKeysSurviveASave) {
    const std::string file =
        Page("[Map-box 1]\ntype=title\ntitle=Farm plan\nfont=none\nbold=yes\nfont colour=255\ntext effect=-4\n"
             "border style=shadow\nbackground=opaque\ncolour=65280\nlocked=yes\nleft mm=1\ntop mm=1\n"
             "width mm=50\nheight mm=10\n"
             "[Map-box 2]\ntype=north\nnorth choice=3\nanchor=top right\nright mm=2\ntop mm=2\nwidth mm=9\n"
             "height mm=9\n");
    // Each box is loaded and saved once, so the checks below read what SaveToSection wrote.
    for (const int n : {1, 2}) {
        Tfurniture box(&view);
        box.number = n;
        ASSERT_TRUE(box.Reload(file, &view));
        box.SaveToSection(file, &view);
    }
    // A new object, so no value can survive from the one that was saved.
    Tfurniture title(&view);
    title.number = 1;
    ASSERT_TRUE(title.Reload(file, &view));
    EXPECT_EQ(title.title, "Farm plan");
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fontColour, 255);
    // The negative effect in the file does not come back as -4 but as 0.
    EXPECT_EQ(title.textEffect, 0);
    // The words in the file are held as numbers: shadow is 6 and opaque, below, is 3.
    EXPECT_EQ(title.borderStyle, 6);
    EXPECT_EQ(title.background, 3);
    EXPECT_EQ(title.fillColour, 65280);
    EXPECT_TRUE(title.locked);
    Tfurniture north(&view);
    north.number = 2;
    ASSERT_TRUE(north.Reload(file, &view));
    EXPECT_EQ(north.kind, FurnitureNorth);
    EXPECT_EQ(north.choice, 3);
    EXPECT_EQ(north.anchor, 2);
    // 9 mm are 36 pixels and 2 mm are 8, so the box ends 8 pixels short of the right edge.
    EXPECT_EQ(north.geometry(), QRect(840 - 36 - 8, 8, 36, 36));
}

TEST_F(FurnitureTest, FileNamesResolveThroughTokensTheProjectFolderAndTheOwnersFolder) {
    // Twice as wide as high, which gives the aspect ratio of 2 checked at the end.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("logo.bmp"))));
    std::filesystem::create_directories(folder.file("sub"));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("sub/inset.bmp"))));
    // Four ways to name a picture: a token from [tokens], <root> for the folder of the project's
    // filename key, a Windows path that does not exist here but whose last part lies beside the
    // page, and a name found nowhere. The expected <root> path shows that the folder is put in
    // with its separator.
    const std::string file = Page("[tokens]\nlogo=" + folder.file("logo.bmp") +
                                      "\n[Map-box 1]\ntype=bmp\nfilename=<logo>\n"
                                      "[Map-box 2]\ntype=bmp\nfilename=<root>sub/inset.bmp\n"
                                      "[Map-box 3]\ntype=bmp\nfilename=c:\\old\\place\\logo.bmp\n"
                                      "[Map-box 4]\ntype=bmp\nfilename=gone.bmp\n",
                                  "", "filename=" + folder.file("page.geo") + "\n");
    const std::vector<std::string> expected = {folder.file("logo.bmp"), folder.file("sub/inset.bmp"),
                                               folder.file("logo.bmp"), ""};
    for (int n = 1; n <= 4; ++n) {
        Tfurniture box(&view);
        box.number = n;
        // A picture that is not found leaves the name empty, yet the load still succeeds.
        EXPECT_TRUE(box.LoadFromSection(file, QRect(0, 0, 840, 1188), 4)) << n;
        EXPECT_EQ(box.fileName, expected[static_cast<size_t>(n - 1)]) << n;
        if (!expected[static_cast<size_t>(n - 1)].empty())
            EXPECT_DOUBLE_EQ(box.aspectRatio, 2.0) << n;
    }
}

TEST_F(FurnitureTest, MapBoxesTakeTheExtentOfTheirProject) {
    // 4000 x 2000 units, hence the aspect ratio of 2 for the box that shows it whole.
    folder.write("inset.geo", "[Map]\nx min limit=1000\ny min limit=2000\nx max limit=5000\ny max limit=4000\n");
    folder.write("bare.geo", "[Map]\ntitle=nothing\n");
    // Box 2 has no usable centre and falls back to the whole extent, dropping its zoom of 4. Box 3
    // has a centre and extents, but a zoom of 0, which is read as 1.
    const std::string file = Page("[Map-box 1]\ntype=location map\nfilename=self\n"
                                  "[Map-box 2]\ntype=zoom\nfilename=" + folder.file("inset.geo") +
                                  "\ncentre x=none\nzoom=4\n"
                                  "[Map-box 3]\ntype=zoom\nfilename=" + folder.file("inset.geo") +
                                  "\ncentre x=3000\ncentre y=3000\nx extent=1000\ny extent=500\nzoom=0\n"
                                  "[Map-box 4]\ntype=geo\nfilename=" + folder.file("bare.geo") + "\n",
                                  "x min limit=0\ny min limit=0\nx max limit=300\ny max limit=100\n");
    Tfurniture location(&view);
    location.number = 1;
    ASSERT_TRUE(location.LoadFromSection(file, QRect(0, 0, 840, 1188), 4));
    // "self" stands for the page's own file while loaded and is written back as the word, not as a
    // path.
    EXPECT_EQ(location.fileName, file);
    EXPECT_DOUBLE_EQ(location.aspectRatio, 3.0);
    EXPECT_EQ(location.BoxFileForSave(file), "self");

    Tfurniture whole(&view);
    whole.number = 2;
    ASSERT_TRUE(whole.LoadFromSection(file, QRect(0, 0, 840, 1188), 4));
    ASSERT_TRUE(whole.locBox);
    EXPECT_EQ(whole.locBox->zoom, 1);
    EXPECT_EQ(whole.locBox->xMin, 1000);
    EXPECT_EQ(whole.locBox->yMax, 4000);
    EXPECT_DOUBLE_EQ(whole.aspectRatio, 2.0);

    Tfurniture part(&view);
    part.number = 3;
    ASSERT_TRUE(part.LoadFromSection(file, QRect(0, 0, 840, 1188), 4));
    ASSERT_TRUE(part.locBox);
    // The centre 3000 less and plus half of 1000 gives 2500 and 3500; upwards, 3000 - 250 = 2750.
    EXPECT_EQ(part.locBox->xMin, 2500);
    EXPECT_EQ(part.locBox->xMax, 3500);
    EXPECT_EQ(part.locBox->yMin, 2750);
    EXPECT_EQ(part.locBox->zoom, 1);
    part.locBox->zoom = 2;
    part.SaveZoomState(file, true);
    // Zooming leaves the centre and the x extent in the file as they were; the zoom factor is
    // stored beside them.
    EXPECT_EQ(IniReal(file, "Map-box 3", "centre x"), 3000);
    EXPECT_EQ(IniReal(file, "Map-box 3", "x extent"), 1000);
    EXPECT_EQ(IniReal(file, "Map-box 3", "zoom"), 2);
    EXPECT_TRUE(part.lookChanged);
    double left, bottom, right, top;
    // ZoomWindow depends on the control's shape. At zoom 2 the 1000 units shrink to 500 about the
    // centre 3000, so 2750 to 3250, and 100 x 50 pixels make the height half of that, 250.
    part.locBox->resize(100, 50);
    part.locBox->ZoomWindow(left, bottom, right, top);
    EXPECT_EQ(left, 2750);
    EXPECT_EQ(right, 3250);
    EXPECT_EQ(top - bottom, 250); // from the x extent and the control's shape

    // A project without limits has no shape: no content, and the load says so.
    Tfurniture bare(&view);
    bare.number = 4;
    // Unlike a missing picture, a project without limits makes the load fail, with the file named
    // in loadError and the file name cleared.
    EXPECT_FALSE(bare.LoadFromSection(file, QRect(0, 0, 840, 1188), 4));
    EXPECT_NE(bare.loadError.find("bare.geo"), std::string::npos);
    EXPECT_TRUE(bare.fileName.empty());
}

TEST_F(FurnitureTest, ButtonBoxesMakeTheirButtonsAndPanelsReadTheirText) {
    const std::string file = Page("[Map-box 1]\ntype=button\ntitle=Links\nbuttons=2\nbutton 1-name=Plan\n"
                                  "button 1-command=plan.pdf\nbutton 2-name=Site\nleft mm=10\ntop mm=10\n"
                                  "width mm=40\nheight mm=30\n"
                                  "[Map-box 2]\ntype=rtf panel\n");
    // The text is stored in blocks under the box's section, so it must be in the file before the
    // panel loads.
    ASSERT_TRUE(WriteRtfBlocks(file, "Map-box 2", "{\\rtf1 \\pard Notes\\par }"));
    Tfurniture buttons(&view);
    buttons.number = 1;
    ASSERT_TRUE(buttons.LoadFromSection(file, QRect(0, 0, 840, 1188), 4));
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(buttons.buttons.size(), 2u);
    EXPECT_EQ(buttons.buttons[0]->text(), "Plan");
    // Object names count from 0 while the keys in the file count from 1, so button 2 is "But1".
    EXPECT_EQ(buttons.buttons[1]->objectName(), "But1");
    // The tool tip holds the file, section and key of the button's command, separated by commas,
    // not the command itself.
    EXPECT_EQ(buttons.buttons[0]->toolTip().toStdString(), file + ",Map-box 1,button 1-command");
    // Given in the coordinates of the view, as the box's own offset of 40 is part of it. The
    // button is inset 4 pixels on each side, and index 1 puts it one step of 25 further down.
    EXPECT_EQ(buttons.buttons[1]->geometry(), QRect(44, 40 + 25 + 25, 160 - 8, 23));

    Tfurniture panel(&view);
    panel.number = 2;
    ASSERT_TRUE(panel.LoadFromSection(file, QRect(0, 0, 840, 1188), 4));
    ASSERT_TRUE(panel.richText);
    EXPECT_EQ(panel.richText->Bytes(), "{\\rtf1 \\pard Notes\\par }");
}

} // namespace
