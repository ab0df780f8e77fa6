// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayDir.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "formats/niReadNTF.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "project/nFeatures.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/NtfFixture.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

using testsupport::NtfFileBuilder;

// Points the program's temp folder at a subfolder of the test's own folder and builds the inputs
// the tests need: images with world files, Land-Line sheets and feature lists. A test runs the
// project code on them and reads the outcome back, either from the .geo profile at m_project
// through Key and Number, or from a converted drawing through StylesOf. The temp folder setting is
// reached through free functions and so outlives the fixture object, which is why SetUp saves it
// and TearDown puts it back.
class LayDirTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Has to be read before SetTempFolder below, or TearDown would restore this test's own
        // folder and later tests would inherit it.
        m_savedTemp = TempFolder();
        CreateFolderPath(m_folder.path() + "temp/");
        SetTempFolder(m_folder.path() + "temp/");
        m_project = m_folder.path() + "temp/KT1.geo";
    }
    void TearDown() override {
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }
    // The result ends in a slash because callers join file names to it directly, as in folder +
    // "one.dra".
    std::string Folder(const std::string& name) const {
        const std::string folder = m_folder.path() + name + "/";
        CreateFolderPath(folder);
        return folder;
    }
    // "<missing>" stands for a key that is absent, which lets a test tell it from a key stored
    // with an empty value.
    std::string Key(const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(m_project, section, key).value_or("<missing>");
    }
    // std::stod throws on "<missing>", so an absent key fails the test instead of passing for 0.
    double Number(const std::string& section, const std::string& key) const {
        return std::stod(Key(section, key));
    }
    // An image of width x height pixels whose world file puts it at (x, y), its top left corner as
    // the program reads world files, with square pixels of the size.
    void Image(const std::string& folder, const std::string& name, int width, int height, double x, double y,
               double pixel) const {
        // ASSERT_TRUE leaves just this helper when it fails; the calling test goes on without the
        // image.
        ASSERT_TRUE(rasterfixtures::WritePatternTiff(folder + name + ".tif", width, height));
        // The six lines are the pixel width, two zero rotation terms, the negated pixel height,
        // then x and y. The minus sign makes the rows run downwards from y: 20 rows of 10 starting
        // at 5000 end at 4800.
        platform::ReplaceFileContent(folder + name + ".tfw",
                                     std::to_string(pixel) + "\n0\n0\n" + std::to_string(-pixel) + "\n" +
                                         std::to_string(x) + "\n" + std::to_string(y) + "\n");
    }
    // Makes one horizontal line per code, each 100 higher than the one before, then a spot height.
    // For {1, 11, 111} the lines get ids 1 to 3, geometry ids 101 to 103 and y values 2100, 2200
    // and 2300; the point follows as id 4 with geometry 104.
    static std::string LandLine(const std::vector<int>& lineCodes, int64_t originX) {
        NtfFileBuilder file;
        file.Volume(2).Database("LAND-LINE.93").FeatureClass(1, "Building outline");
        file.Section(originX, 125000, 6, 10, 1250);
        int id = 1;
        for (int code : lineCodes) {
            file.Line(id, code).Geometry(100 + id, {{1000, 2000 + id * 100}, {3000, 2000 + id * 100}});
            ++id;
        }
        // The loop leaves id at the next free number, so the point cannot clash with a line. Its
        // code 49 gives each sheet an object that the feature choices in these tests leave out.
        file.Point(id, 49).Geometry(100 + id, {{2500, 2500}});
        return file.End().Bytes();
    }
    // Lists the style numbers in the order the objects are stored. The result is empty both for a
    // drawing that cannot be opened and for one without objects, so a test expecting no objects
    // must check separately that the conversion succeeded.
    static std::vector<int> StylesOf(const std::string& drawing) {
        std::vector<int> styles;
        Tvector reader;
        if (!reader.Open(drawing))
            return styles;
        // One record serves for the whole loop, as just its style number is kept from each read.
        gobRecPtr object = NewObjectRecord();
        while (reader.ReadObject(object.get()))
            styles.push_back(object->styleNumber);
        reader.Close();
        return styles;
    }

    std::string m_project;

private:
    std::string m_savedTemp;
};

// The false rows are near misses for a plain text search: 112 is "1,12" without its comma, 2 ends
// "12" and 11 begins "111". Code 0 against an empty list checks that nothing is not taken for
// zero.
TEST(FeatureSelected, MatchesWholeCodesOfTheList) {
    struct Row {
        int code;
        const char* features;
        bool expected;
    };
    const Row rows[] = {
        {112, "1,12", false}, {12, "1,12", true}, {1, "1,12", true}, {2, "12", false},
        {11, "111", false},   {1, "", false},     {0, "", false},    {7, "7", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FeatureSelected(row.code, row.features), row.expected)
            << row.code << " in " << row.features;
}

TEST_F(LayDirTest, ChosenFeaturesComeFromTheFeaturesFile) {
    // Starting from a non-empty string shows that the result replaces what was there instead of
    // being added to it.
    std::string codes = "old";
    SelectedFeatures(codes);
    EXPECT_EQ(codes, "") << "no file, no features";
    // Mixes CRLF and LF endings and adds a blank line, a code with leading zeros, a comma inside a
    // description and a code that is no number.
    m_folder.write("features.txt",
                   "Y,0001,Building outline\r\n\r\nN,49,Spot height\nY,12,Fence, wall or hedge\n"
                   "Y,abc,Broken\n");
    SelectedFeatures(codes);
    // 0001 loses its zeros, 49 is left out by its N, and abc comes through as 0 because the line
    // is still marked Y.
    EXPECT_EQ(codes, "1,12,0");
    const std::vector<TfeatureLine> lines = ReadFeatureLines(m_folder.path() + "features.txt");
    // The blank line gives no entry, but the one with the unreadable code does, so five lines of
    // text make four entries.
    ASSERT_EQ(lines.size(), 4u);
    // Just the first two commas separate fields; later ones belong to the description.
    EXPECT_EQ(lines[2].description, "Fence, wall or hedge");
}

TEST_F(LayDirTest, FeaturesDialogShowsTheChoiceAndSavesItOnOk) {
    const std::string file =
        m_folder.write("features.txt", "Y,1,Building outline\nN,49,Spot height\nY,12,Fence\n");
    {
        // This frame lives in its own block, so it is gone before EditFeatures opens another one
        // over the same file.
        TRfeatures frame;
        ASSERT_EQ(frame.features->count(), 3);
        EXPECT_EQ(frame.features->item(1)->text().toStdString(), "Spot height");
        EXPECT_EQ(TagAt(frame.features, 1), 49);
        EXPECT_TRUE(frame.features->item(0)->isSelected());
        EXPECT_FALSE(frame.features->item(1)->isSelected());
        EXPECT_TRUE(frame.Timer1.isActive());
        // The rows were already selected on construction. Clearing them and calling the timer
        // handler by hand shows that the handler itself selects them from the file and then stops
        // the timer.
        frame.features->clearSelection();
        frame.Timer1Timer();
        EXPECT_FALSE(frame.Timer1.isActive());
        EXPECT_TRUE(frame.features->item(2)->isSelected()) << "the timer selects again";
    }
    // The handler must be in place before EditFeatures is called, since that call does not return
    // until the dialog has been closed.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TRfeatures*>(dialog->HostedFrame);
        ASSERT_NE(frame, nullptr);
        // Runs the delayed selection now; if it ran after the changes below, it would select the
        // stored rows again and undo them.
        frame->Timer1Timer();
        frame->features->item(0)->setSelected(false);
        frame->features->item(1)->setSelected(true);
        dialog->OKBut->click();
    });
    std::string codes;
    EditFeatures(codes);
    // The choice began as 1 and 12. With row 0 off and row 1 on, the codes of rows 1 and 2 remain,
    // listed in row order.
    EXPECT_EQ(codes, "49,12");
    EXPECT_EQ(platform::ReadWholeFile(file).value_or(""),
              "N,1,Building outline\nY,49,Spot height\nY,12,Fence\n");

    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        dynamic_cast<TRfeatures*>(dialog->HostedFrame)->features->clearSelection();
        dialog->CancelBut->click();
    });
    // After Cancel codes no longer holds the earlier "49,12" but is empty, while the file keeps
    // what the OK before it saved.
    EditFeatures(codes);
    EXPECT_EQ(codes, "");
    EXPECT_EQ(platform::ReadWholeFile(file).value_or(""),
              "N,1,Building outline\nY,49,Spot height\nY,12,Fence\n");
}

TEST_F(LayDirTest, FolderOfImagesMakesOneLayerOverTheirCombinedExtent) {
    const std::string folder = Folder("images");
    Image(folder, "west", 10, 20, 1000, 5000, 10);  // 1000..1100 x 4800..5000
    Image(folder, "east", 20, 10, 3000, 4500, 100); // 3000..5000 x 3500..4500
    // A file of another kind in the same folder must not be counted, so "files" stays at 2.
    m_folder.write("images/notes.txt", "not an image");
    ASSERT_TRUE(ProjectFromDirectory(folder, "tif", m_project, false));
    EXPECT_EQ(Key("Project", "title"), "Base map");
    EXPECT_EQ(Key("Map", "layers"), "1");
    EXPECT_EQ(Key("Map-layer 1", "name"), "base map");
    EXPECT_EQ(Key("Map-layer 1", "file type"), "TIF");
    EXPECT_EQ(Key("Map-layer 1", "directory"), folder);
    EXPECT_EQ(Key("Map-layer 1", "files"), "2");
    // The files are numbered by name, not in the order they were written: west was made before
    // east.
    EXPECT_EQ(Key("Map-layer 1", "file 1"), "east.tif");
    EXPECT_EQ(Key("Map-layer 1", "file 2"), "west.tif");
    // Image layers get no such key, unlike the DXF layer in the next test, which is given
    // "internal".
    EXPECT_EQ(Key("Map-layer 1", "style choice"), "<missing>");
    EXPECT_NEAR(Number("Map", "x min limit"), 1000, 1e-6);
    EXPECT_NEAR(Number("Map", "y min limit"), 3500, 1e-6);
    EXPECT_NEAR(Number("Map", "x max limit"), 5000, 1e-6);
    EXPECT_NEAR(Number("Map", "y max limit"), 5000, 1e-6);
    // The centre is the middle of the joined extent: (1000 + 5000) / 2 = 3000 and (3500 + 5000) /
    // 2 = 4250. It lies in neither image's own middle.
    EXPECT_NEAR(Number("Map", "centre x"), 3000, 1e-6);
    EXPECT_NEAR(Number("Map", "centre y"), 4250, 1e-6);
    // The joined extent is 4000 wide, so at 4 metres per pixel it spans 1000 pixels.
    EXPECT_NEAR(Number("Map", "metres per pixel"), 4, 1e-6);
    EXPECT_EQ(Key("Map", "pixels per mm"), "3.500000");

    EXPECT_FALSE(ProjectFromDirectory(folder, "shp", m_project, false)) << "no such files";
}

// Everything that conversion needs is given here, a features file with a chosen code and true as
// the last argument, so it is the DXF type alone that keeps the files as they are.
TEST_F(LayDirTest, DxfFolderIsNeverConverted) {
    const std::string folder = Folder("dxf");
    // Pairs of group code and value, one per line: a single LINE on layer 0 from (100, 200) to
    // (300, 400).
    const std::string lines = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n100\n20\n200\n11\n300\n21\n400\n"
                              "0\nENDSEC\n0\nEOF\n";
    m_folder.write("dxf/a.dxf", lines);
    m_folder.write("dxf/b.dxf", lines);
    m_folder.write("features.txt", "Y,1,Everything\n");
    ASSERT_TRUE(ProjectFromDirectory(folder, "dxf", m_project, true));
    EXPECT_EQ(Key("Map-layer 1", "file type"), "DXF");
    EXPECT_EQ(Key("Map-layer 1", "file 1"), "a.dxf");
    EXPECT_EQ(Key("Map-layer 1", "file 2"), "b.dxf");
    EXPECT_FALSE(FileIsThere(folder + "a.dra"));
    EXPECT_EQ(Key("Map-layer 1", "style choice"), "internal");
}

TEST_F(LayDirTest, LandLineFilesAreConvertedKeepingTheChosenFeatures) {
    const std::string folder = Folder("sheets");
    // 111 contains the chosen codes 1 and 11 as digits, so it would slip through if codes were
    // compared by part.
    m_folder.write("sheets/one.ntf", LandLine({1, 11, 111}, 415000));
    m_folder.write("sheets/two.ntf", LandLine({11, 112}, 416000));
    m_folder.write("features.txt", "Y,1,Building outline\nY,11,Fence\nN,111,Other\nN,49,Spot height\n");
    ASSERT_TRUE(ProjectFromDirectory(folder, "ntf", m_project, true));
    EXPECT_EQ(Key("Map-layer 1", "file type"), "DRA");
    EXPECT_EQ(Key("Map-layer 1", "files"), "2");
    EXPECT_EQ(Key("Map-layer 1", "file 1"), "one.dra");
    EXPECT_EQ(Key("Map-layer 1", "file 2"), "two.dra");
    // The style file is named twice, for the layer and for the map as a whole.
    EXPECT_EQ(Key("Map-layer 1", "styles"), BaseFolder + "UK_OS.STL");
    EXPECT_EQ(Key("Map", "style set"), BaseFolder + "UK_OS.STL");
    // Codes 1 and 11 are kept, each in the style of its feature (11 draws as 7); 111, 112 and
    // the spot height are not.
    EXPECT_EQ(StylesOf(folder + "one.dra"), (std::vector<int>{DefaultNtfStyle(1), DefaultNtfStyle(11)}));
    EXPECT_EQ(StylesOf(folder + "two.dra"), (std::vector<int>{DefaultNtfStyle(11)}));
    EXPECT_EQ(DefaultNtfStyle(11), 7);
    EXPECT_GT(Number("Map", "x max limit"), Number("Map", "x min limit"));

    // Unconverted, the NTF files themselves are the layer.
    ASSERT_TRUE(ProjectFromDirectory(folder, "ntf", m_project, false));
    EXPECT_EQ(Key("Map-layer 1", "file type"), "NTF");
    EXPECT_EQ(Key("Map-layer 1", "file 1"), "one.ntf");
    EXPECT_EQ(Key("Map-layer 1", "styles"), "<missing>");
}

TEST_F(LayDirTest, MissingFeaturesFileKeepsNoObjects) {
    const std::string folder = Folder("sheets");
    m_folder.write("sheets/one.ntf", LandLine({1, 11}, 415000));
    // An empty feature list keeps nothing, yet the conversion still counts as a success. A source
    // that cannot be read returns false and leaves no drawing behind.
    ASSERT_TRUE(ConvertToDrawingFile(FileTypeNtfLandLine, folder + "one.ntf", folder + "one.dra", ""));
    EXPECT_TRUE(StylesOf(folder + "one.dra").empty());
    EXPECT_FALSE(
        ConvertToDrawingFile(FileTypeNtfLandLine, folder + "missing.ntf", folder + "missing.dra", "1"));
    EXPECT_FALSE(FileIsThere(folder + "missing.dra"));
}

TEST_F(LayDirTest, DialogListsTheKindsAndOffersConversionForLandLineOnly) {
    const std::string folder = Folder("mixed");
    Image(folder, "west", 4, 4, 0, 4, 1);
    m_folder.write("mixed/one.ntf", LandLine({1}, 415000));
    TKTdlg dialog;
    auto* frame = new TLayDir;
    dialog.PlaceFrame(frame);
    // Load gives true when the folder holds at least one kind of file the dialog can offer; the
    // empty folder at the end of the test gives false.
    ASSERT_TRUE(frame->Load(folder));
    std::vector<int> tags;
    for (int row = 0; row < frame->List->count(); ++row)
        tags.push_back(TagAt(frame->List, row));
    // The rows are ordered by kind and not by file name, and the first one is selected after
    // loading, which is why Code starts as Land-Line.
    EXPECT_EQ(tags, (std::vector<int>{FileTypeNtfLandLine, FileTypeTiff}));
    EXPECT_EQ(frame->List->item(1)->text().toStdString(), FileTypeFilter(FileTypeTiff));
    EXPECT_EQ(frame->Code, FileTypeNtfLandLine);
    // The dialog is never shown, so isVisible would be false for each widget; isHidden tells
    // whether the frame itself has hidden this one.
    EXPECT_FALSE(frame->CheckBox1->isHidden());
    EXPECT_TRUE(frame->CheckBox1->isChecked());
    // Button1 follows the check box, being enabled just while conversion is ticked.
    frame->CheckBox1->click();
    EXPECT_FALSE(frame->Button1->isEnabled());
    frame->CheckBox1->click();
    EXPECT_TRUE(frame->Button1->isEnabled());
    // Changing the row is enough to update Code and to hide both conversion controls, as TIFF
    // images are not converted.
    frame->List->setCurrentRow(1);
    EXPECT_EQ(frame->Code, FileTypeTiff);
    EXPECT_TRUE(frame->CheckBox1->isHidden());
    EXPECT_TRUE(frame->Button1->isHidden());
    EXPECT_FALSE(frame->Load(Folder("empty")));
}

TEST_F(LayDirTest, NewLayerFromDirectoryWritesTheProjectOnOkOnly) {
    bool shown = false;
    // One handler is set ahead of both calls below, because whichever call opens a dialog would
    // otherwise wait for an answer.
    testsupport::WhenModalShows([&shown](QWidget* modal) {
        shown = true;
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(NewLayerFromDirectory(Folder("empty"), m_project));
    QApplication::processEvents();
    EXPECT_FALSE(FileIsThere(m_project));

    const std::string folder = Folder("images");
    Image(folder, "west", 10, 20, 1000, 5000, 10);
    EXPECT_FALSE(NewLayerFromDirectory(folder, m_project));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(FileIsThere(m_project));

    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    // The same folder as in the cancelled call, so the answer given in the dialog is what decides
    // whether the project is written.
    EXPECT_TRUE(NewLayerFromDirectory(folder, m_project));
    EXPECT_EQ(caption, "New layer from directory");
    EXPECT_EQ(Key("Map-layer 1", "file 1"), "west.tif");
}

// The dialog over a folder of Land-Line sheets and images, compared with a picture kept beside
// the tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(LayDirTest, DirectoryDialogLooksAsBefore) {
    const std::string folder = Folder("mixed");
    Image(folder, "west", 4, 4, 0, 4, 1);
    m_folder.write("mixed/one.ntf", LandLine({1}, 415000));
    auto* frame = new TLayDir;
    ASSERT_TRUE(frame->Load(folder));
    // GoldenMismatch gives an empty string when the pictures agree; comparing with "" makes a
    // failure print its message.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "New layer from directory"),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/layer_from_directory.png"),
              "");
}

} // namespace
