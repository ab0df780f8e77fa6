// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nVecImport1.h"

#include "base/nTypes.h"
#include "platform/MessageService.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/SdtsFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Tries the source page of the import wizards on small files in a temporary folder: drawings made
// with the drawing writer, and NTF and SDTS files cut down to the header that tells what they
// hold. A test picks a type with SetType, may then replace SourceType, and hands over one file
// through CheckSource or a folder through UseSourceFolder. SetType has to come first because it
// sets SourceType itself. The outcome is read from the page's fields and labels and from the
// recorded messages.
class SourcePage : public testsupport::DialogTest {
protected:
    std::string Drawing(const std::string& name, const std::string& coordinates) {
        const std::string path = m_folder.file(name);
        draFileRecPtr file;
        EXPECT_TRUE(CreateDrawingFile(file, path));
        auto line = ObjectFromText(1, coordinates);
        EXPECT_TRUE(WriteDrawingObject(file.get(), line.get()));
        // Closed before the path is returned, so that the page reads a finished file.
        CloseDrawingFile(file);
        return path;
    }
    // An NTF file whose database header names the data set.
    std::string Ntf(const std::string& name, const std::string& dataSet) {
        // The data set name directly follows the record code 02 and decides the kind: LANDFORM_DTM
        // counts as terrain, MERIDIAN_01 as vectors, and SOMETHING_ELSE is not recognised.
        return m_folder.write(name, "01VOLUME HEADER\r\n02" + dataSet + "\r\n99\r\n");
    }
};

TEST_F(SourcePage, CheckSourceRefusesWhatTheWizardCannotUse) {
    // The files are written while the table is being initialised, from top to bottom. Rows that
    // only name m.dra, mer.ntf or dtm.ntf rely on an earlier row having created them, so the order
    // matters.
    const struct {
        const char* label;
        int32_t code;
        bool latLong;
        std::string file;
        std::string message; // empty: accepted
    } rows[] = {
        {"drawing in degrees", 1, true, Drawing("ll.dra", "-1.5 50, 2 51.25"), ""},
        {"drawing in metres", 1, true, Drawing("m.dra", "400000 100000, 400100 100050"),
         "This file is not in lat/long coordinates. Convert it to lat/long first"},
        {"drawing in metres, degrees not asked", 1, false, m_folder.file("m.dra"), ""},
        {"NTF terrain as surface", -FileTypeTerrain, false, Ntf("dtm.ntf", "LANDFORM_DTM"), ""},
        {"NTF vectors as surface", -FileTypeTerrain, false, Ntf("mer.ntf", "MERIDIAN_01"),
         "This is not a DEM"},
        {"NTF vectors", FileTypeNtf, false, m_folder.file("mer.ntf"), ""},
        {"NTF of no known kind", FileTypeNtf, false, Ntf("odd.ntf", "SOMETHING_ELSE"),
         "Unrecognised NTF sub-format: something_else"},
        {"NTF terrain as vectors", FileTypeNtf, false, m_folder.file("dtm.ntf"),
         "DTMs cannot be imported as a vector file"},
        {"SDTS DEM as surface", -FileTypeSdts, false,
         m_folder.write("1234IDEN.DDF", testsupport::SdtsIdentification("DEM")), ""},
        {"SDTS lines as surface", -FileTypeSdts, false,
         m_folder.write("5678IDEN.DDF", testsupport::SdtsIdentification("DLG")), "This is not a DEM"},
    };
    for (const auto& row : rows) {
        // Each row starts with an empty record, so a refusal can be held to exactly one message.
        platform::ClearRecordedMessages();
        TVecImport1 page;
        page.SetType(row.code);
        if (row.code == -FileTypeTerrain)
            page.SourceType = FileTypeNtf; // the terrain wizard's NTF source, in surface mode
        // For these rows the code only serves as a mark: SetType runs again with the terrain code
        // to get surface mode, and the SDTS source is then put over it.
        if (row.code == -FileTypeSdts) {
            page.SetType(-FileTypeTerrain);
            page.SourceType = FileTypeSdts; // the terrain wizard's SDTS source, in surface mode
        }
        // The same drawing in metres is refused with this flag and accepted without it.
        page.LatLongRequired = row.latLong;
        page.SourceFile = row.file;
        const bool accepted = page.CheckSource();
        EXPECT_EQ(accepted, row.message.empty()) << row.label;
        if (row.message.empty()) {
            EXPECT_TRUE(platform::RecordedMessages().empty()) << row.label;
            EXPECT_EQ(page.SourceFile, row.file) << row.label;
        } else {
            ASSERT_EQ(platform::RecordedMessages().size(), 1u) << row.label;
            EXPECT_EQ(platform::RecordedMessages().front().request.text, row.message) << row.label;
            EXPECT_TRUE(page.SourceFile.empty()) << row.label << ": a refused source is cleared";
        }
    }
}

// One page runs through several types in turn, so each SetType also has to replace the texts and
// visibility left by the one before: the folder button is there for shape files and gone for
// Access.
TEST_F(SourcePage, TypeSetsTheButtonAndTheTableChoice) {
    TVecImport1 page;
    page.SetType(-FileTypeTerrain);
    EXPECT_TRUE(page.SurfaceMode);
    EXPECT_EQ(page.FileButton->text().toStdString(), "Choose source surface file");
    // Type 0 is turned into the USGS DEM type rather than kept as 0.
    page.SetType(0);
    EXPECT_EQ(page.SourceType, FileTypeUsgsDem);
    EXPECT_EQ(page.FileButton->text().toStdString(), "Choose source DEM file");
    page.SetType(FileTypeShape);
    EXPECT_EQ(page.FileButton->text().toStdString(), "Choose source shp file");
    // The page is never shown here, so isVisible() would be false throughout; isHidden() reads the
    // widget's own setting.
    EXPECT_FALSE(page.FolderButton->isHidden());
    page.SetType(FileTypeAccess);
    EXPECT_TRUE(page.FolderButton->isHidden());
    EXPECT_TRUE(page.FolderRadio->isHidden());
    EXPECT_FALSE(page.TableLabel->isHidden());
    EXPECT_FALSE(page.FolderButton->isEnabled()) << "the folder choice starts disabled";
}

TEST_F(SourcePage, FolderOfSourcesSelectsTheFirstAndCountsThem) {
    std::filesystem::create_directories(m_folder.file("dem"));
    std::filesystem::create_directories(m_folder.file("empty"));
    // The folder is not quite empty: its one file is of another type, so "no files found" shows
    // that the files are filtered.
    m_folder.write("empty/notes.txt", "no drawings here");
    // b.dra is written before a.dra, so the selection of a.dra follows the names and not the order
    // of writing.
    Drawing("dem/b.dra", "1 1, 2 2");
    Drawing("dem/a.dra", "1 1, 3 3");
    TVecImport1 page;
    page.SetType(FileTypeDrawing);
    int notified = 0;
    // Runs only when a source was found: the count is still 0 after the folder without drawings
    // and 1 after the one with two.
    page.OnChange = [&notified] { ++notified; };
    page.FolderRadio->setChecked(true);
    page.UseSourceFolder(m_folder.file("empty/"));
    EXPECT_EQ(page.CountLabel->text().toStdString(), "no files found");
    EXPECT_TRUE(page.FileRadio->isChecked()) << "back to \"Import file\"";
    EXPECT_TRUE(page.FileButton->isEnabled());
    EXPECT_FALSE(page.FolderButton->isEnabled());
    EXPECT_TRUE(page.SourceFile.empty());
    EXPECT_EQ(notified, 0);

    // The choice is back on "Import file" by now, yet UseSourceFolder takes the folder and sets
    // DirectoryMode.
    page.UseSourceFolder(m_folder.file("dem/"));
    EXPECT_EQ(page.CountLabel->text().toStdString(), "2 files");
    EXPECT_EQ(page.SourceFile, m_folder.file("dem/a.dra"));
    EXPECT_EQ(page.DirectoryMode, 1);
    EXPECT_EQ(notified, 1);
}

// Both files end in .ntf, so only the data set name in the header can tell them apart.
TEST_F(SourcePage, SurfaceFolderOfNtfKeepsOnlyTerrainModels) {
    std::filesystem::create_directories(m_folder.file("ntf"));
    Ntf("ntf/a.ntf", "MERIDIAN_01");
    const std::string terrain = Ntf("ntf/b.ntf", "LANDFORM_DTM");
    TVecImport1 page;
    page.SetType(-FileTypeTerrain);
    page.SourceType = FileTypeNtf;
    page.UseSourceFolder(m_folder.file("ntf/"));
    ASSERT_EQ(page.Files.size(), 1u);
    EXPECT_EQ(page.SourceFile, terrain);
    // Counts the files kept, one of two; the label says "files" even for one.
    EXPECT_EQ(page.CountLabel->text().toStdString(), "1 files");
}

// A file must pass two tests. 1234CATD.DDF has DEM content but not the IDEN name, 5678iden.ddf has
// the name but describes a DLG; only 1234IDEN.DDF has both.
TEST_F(SourcePage, SurfaceFolderOfSdtsKeepsOnlyTheIdentificationOfDems) {
    std::filesystem::create_directories(m_folder.file("sdts"));
    const std::string dem = m_folder.write("sdts/1234IDEN.DDF", testsupport::SdtsIdentification("DEM"));
    m_folder.write("sdts/1234CATD.DDF", testsupport::SdtsIdentification("DEM"));
    m_folder.write("sdts/5678iden.ddf", testsupport::SdtsIdentification("DLG"));
    TVecImport1 page;
    page.SetType(-FileTypeTerrain);
    page.SourceType = FileTypeSdts;
    page.UseSourceFolder(m_folder.file("sdts/"));
    ASSERT_EQ(page.Files.size(), 1u);
    EXPECT_EQ(page.SourceFile, dem);
}

} // namespace
