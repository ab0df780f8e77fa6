// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nProjectLayers.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "raster/ab_BMP.h"
#include "raster/ab_Tiff2.h"
#include "tests/project/ProjectFixture.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include "tests/support/ModalDialog.h"

namespace {

using projecttest::ProjectTest;

// Checks how layers are added to a project file and removed from it, by reading the keys back.
// Adding takes two calls: AddProjectLayer or AddProjectLayerNoLabel creates the numbered section
// and returns its number, or -1 if the layer is refused or cancelled, and AddLayerFile uses that
// number to append a file and returns the file type code. Key answers "none" for a key that is
// absent, which the tests use to tell a missing key from an empty one.
std::string Key(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

// Looks at the section names themselves and not at the stored count, so it also finds a layer
// section left behind after the count was reset.
std::vector<std::string> LayerSections(const std::string& file) {
    std::vector<std::string> sections;
    for (const auto& name : platform::GetPrivateProfileSectionNames(file)) {
        if (name.rfind("Map-layer", 0) == 0)
            sections.push_back(name);
    }
    return sections;
}

class ProjectLayersTest : public ProjectTest {};

TEST_F(ProjectLayersTest, FirstLayerOfAProjectWithoutLayerCountIsLayerOne) {
    // With no [Map] section the count starts from nothing, so the first layer is number 1 and the
    // count key is created.
    const std::string project = Project("[project]\r\ntitle=t\r\n");
    const int number = AddProjectLayer(project, "/maps/", "/maps/roads.dra", "No label");
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Key(project, "Map", "layers"), "1");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "unknown");
    EXPECT_EQ(Key(project, "Map-layer 1", "directory"), "/maps/");
    // Creating the layer records no file, although a path was passed; files are counted by
    // AddLayerFile.
    EXPECT_EQ(Key(project, "Map-layer 1", "files"), "0");
    EXPECT_EQ(Key(project, "Map-layer 1", "label"), "No label");
}

TEST_F(ProjectLayersTest, NewEntryErasesAStaleSectionAndWritesNoEmptyLabel) {
    // The count says 1 but a section 2 is still there. The new number is the count plus one, 2, so
    // the old section has to be erased or its "hidden=yes" would pass to the new layer.
    const std::string project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nname=a\r\n"
                                        "[Map-layer 2]\r\nname=stale\r\nhidden=yes\r\n");
    EXPECT_EQ(AddProjectLayerNoLabel(project, "/d/", "/d/b.dra"), 2);
    EXPECT_EQ(Key(project, "Map", "layers"), "2");
    EXPECT_EQ(Key(project, "Map-layer 2", "hidden"), "none");
    EXPECT_EQ(Key(project, "Map-layer 2", "label"), "none");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "a");
}

TEST_F(ProjectLayersTest, SecondFileKeepsStoredTypeAndDepthAndBecomesFileTwo) {
    const std::string project = Project("[Map]\r\nlayers=0\r\n");
    const int number = AddProjectLayerNoLabel(project, "/d/", "/d/a.ecw");
    // 14 is the type code for ECW. The first file sets the layer's type and a colour depth of 24.
    EXPECT_EQ(AddLayerFile(project, "/d/a.ecw", number), 14);
    EXPECT_EQ(Key(project, "Map-layer 1", "file type"), "ECW");
    EXPECT_EQ(Key(project, "Map-layer 1", "colour depth"), "24");
    // A drawing file added to the same layer answers the stored type and changes neither key.
    EXPECT_EQ(AddLayerFile(project, "/other/b.dra", number), 14);
    EXPECT_EQ(Key(project, "Map-layer 1", "file type"), "ECW");
    EXPECT_EQ(Key(project, "Map-layer 1", "colour depth"), "24");
    EXPECT_EQ(Key(project, "Map-layer 1", "files"), "2");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "a.ecw");
    // Just the file name is stored; the "/other/" folder of the second file is dropped.
    EXPECT_EQ(Key(project, "Map-layer 1", "file 2"), "b.dra");
}

TEST_F(ProjectLayersTest, FileTypeIsTheUpperCaseExtensionAndDrawingsGetNoDepth) {
    const std::string project = Project("");
    const int number = AddProjectLayerNoLabel(project, "/d/", "/d/Roads.Dra");
    // The path is split at backslashes on every platform. The type is put in upper case, while the
    // file name keeps its spelling.
    EXPECT_EQ(AddLayerFile(project, "C:\\maps\\Roads.Dra", number), 1);
    EXPECT_EQ(Key(project, "Map-layer 1", "file type"), "DRA");
    EXPECT_EQ(Key(project, "Map-layer 1", "colour depth"), "none");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "Roads.Dra");
}

// A TIFF written by the program whose compression tag then names a code no codec decodes.
void SetTiffCompression(const std::string& file, uint16_t compression) {
    std::string bytes = platform::ReadWholeFile(file).value_or("");
    // Points into the string's own buffer, so the change below edits bytes in place and the same
    // string is written back.
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    // In a little-endian TIFF the four bytes at offset 4 give the position of the first directory.
    const uint32_t directory = platform::ReadU32LE(data + 4);
    for (int i = 0; i < platform::ReadU16LE(data + directory); ++i) {
        // A directory is a 2-byte entry count followed by 12-byte entries, so entry 3 starts 2 +
        // 36 = 38 bytes into it.
        uint8_t* entry = data + directory + 2 + 12 * i;
        // Tag 259 is Compression. Its 16-bit value sits inside the entry, at offset 8 after the
        // tag, type and count.
        if (platform::ReadU16LE(entry) == 259)
            platform::WriteU16LE(entry + 8, compression);
    }
    ASSERT_TRUE(platform::ReplaceFileContent(file, bytes));
}

TEST_F(ProjectLayersTest, ImageLayersGetTheirColourDepthAndUndecodableTiffsAreRefused) {
    const std::string project = Project("[Map]\r\nlayers=0\r\n");
    ab_BMP::Tbmp bitmap;
    // A Mono image has 1 bit per pixel, which is the colour depth expected below; the RGB32 images
    // are expected as 24.
    ASSERT_TRUE(bitmap.SaveBitmap(m_folder.file("scan.bmp"), QImage(8, 8, QImage::Format_Mono)));
    ab_Tiff2::TwriteTiff tiff;
    ASSERT_TRUE(tiff.SaveBitmap(m_folder.file("photo.tif"), QImage(8, 8, QImage::Format_RGB32)));
    ASSERT_TRUE(tiff.SaveBitmap(m_folder.file("odd.tif"), QImage(8, 8, QImage::Format_RGB32)));
    SetTiffCompression(m_folder.file("odd.tif"), 60000);

    // The inner call is an argument, so the layer exists and has its number before the file is
    // added to it.
    EXPECT_EQ(
        AddLayerFile(project, m_folder.file("scan.bmp"), AddProjectLayerNoLabel(project, "", "scan.bmp")), 3);
    EXPECT_EQ(Key(project, "Map-layer 1", "colour depth"), "1");
    const std::string photo = m_folder.file("photo.tif");
    EXPECT_EQ(AddLayerFile(project, photo, AddProjectLayerNoLabel(project, m_folder.path(), photo)), 4);
    EXPECT_EQ(Key(project, "Map-layer 2", "colour depth"), "24");
    // No message so far, so the single one counted at the end must come from odd.tif.
    EXPECT_TRUE(platform::RecordedMessages().empty());

    // The refusal comes before anything is added: the count stays at 2 and there is no number to
    // pass to AddLayerFile.
    EXPECT_EQ(AddProjectLayerNoLabel(project, m_folder.path(), m_folder.file("odd.tif")), -1);
    EXPECT_EQ(Key(project, "Map", "layers"), "2");
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "This TIFF compression not supported");
}

TEST_F(ProjectLayersTest, DataLinkAndNameAreWritten) {
    const std::string project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nname=a\r\n");
    SetLayerName(project, "roads", 1);
    // Besides the table and its column, linking also makes the layer respond to hits and sets the
    // response to the database. The number is the second argument here but the last one in
    // SetLayerName.
    SetLayerDataLink(project, 1, "/d/roads.dbf", "roads", "ID");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "roads");
    EXPECT_EQ(Key(project, "Map-layer 1", "database"), "/d/roads.dbf");
    EXPECT_EQ(Key(project, "Map-layer 1", "table"), "roads");
    EXPECT_EQ(Key(project, "Map-layer 1", "link column"), "ID");
    EXPECT_EQ(Key(project, "Map-layer 1", "on hit"), "database");
    EXPECT_EQ(Key(project, "Map-layer 1", "hit-able"), "yes");
}

// Answers the link-column dialog with the named column, then (unless `cancelXY`) the X and Y
// dialog with its preselected columns.
void AnswerTableDialogs(const std::string& linkColumn, bool cancelXY) {
    // The values are captured by copy because the handler runs after this function has returned,
    // when the table is added.
    testsupport::WhenModalShows([linkColumn, cancelXY](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        auto* frame = dialog != nullptr ? dynamic_cast<TDataPick*>(dialog->HostedFrame) : nullptr;
        // An unexpected dialog is reported and closed, so the call waiting on it can go on instead
        // of hanging.
        if (frame == nullptr) {
            ADD_FAILURE() << "the link column chooser comes first";
            modal->close();
            return;
        }
        const auto found = frame->TableList1->findItems(QString::fromStdString(linkColumn), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        frame->TableList1->setCurrentItem(found[0]);
        // Setting the current item in code does not emit itemClicked, so the signal is sent by
        // hand for the frame to see a click.
        emit frame->TableList1->itemClicked(found[0]);
        // The second handler must be in place before OK is clicked on the first dialog, since that
        // click leads to the X and Y dialog.
        testsupport::WhenModalShows([cancelXY](QWidget* next) {
            auto* xy = dynamic_cast<TKTdlg*>(next);
            ASSERT_NE(xy, nullptr);
            (cancelXY ? xy->CancelBut : xy->OKBut)->click();
        });
        dialog->OKBut->click();
    });
}

TEST_F(ProjectLayersTest, TableLayerAsksForLinkAndCoordinateColumns) {
    // Each line gives a column's name, width, type and decimals: SITE is text 8 wide, X and Y are
    // numbers 10 wide with 2 decimals.
    const std::string fields = m_folder.write("fields.txt", "SITE,8,C,0\nX,10,N,2\nY,10,N,2\n");
    const std::string table = m_folder.file("sites.dbf");
    ASSERT_TRUE(CreateDataTable(table, "", fields));
    const std::string project = Project("[project]\r\ntitle=Sites\r\n");

    // The answers serve one pair of dialogs, so they are set up again before the second attempt.
    AnswerTableDialogs("SITE", true);
    EXPECT_EQ(AddProjectLayerNoLabel(project, m_folder.path(), table), -1);
    EXPECT_TRUE(LayerSections(project).empty()) << "a cancelled X and Y choice adds nothing";

    AnswerTableDialogs("SITE", false);
    // The number is 1, so the cancelled attempt used none up.
    ASSERT_EQ(AddProjectLayerNoLabel(project, m_folder.path(), table), 1);
    const std::string section = "Map-layer 1";
    EXPECT_EQ(Key(project, section, "data layer table"), "none") << "no table key for dBase";
    EXPECT_EQ(Key(project, section, "data layer link"), "SITE");
    EXPECT_EQ(Key(project, section, "data layer x col"), "X");
    EXPECT_EQ(Key(project, section, "data layer y col"), "Y");
    // An empty text and not "none": the style column key is written, but with no value.
    EXPECT_EQ(Key(project, section, "data layer style col"), "");
    // The chosen column is stored twice, as the data layer's link and as the layer's ordinary link
    // column.
    EXPECT_EQ(Key(project, section, "link column"), "SITE");
    EXPECT_EQ(Key(project, section, "database"), table);
    EXPECT_EQ(Key(project, section, "on hit"), "database");
    EXPECT_EQ(Key(project, section, "hit-able"), "yes");
    EXPECT_EQ(Key(project, section, "table"), "default");
}

TEST_F(ProjectLayersTest, RemoveAllLayersLeavesCountZeroAndNoLayerSections) {
    const std::string project = Project(projecttest::ThreeLayers());
    RemoveAllLayers(project);
    EXPECT_EQ(Key(project, "Map", "layers"), "0");
    EXPECT_TRUE(LayerSections(project).empty());
    // Sections other than [Map] and the layers must come through the removal unchanged.
    EXPECT_EQ(Key(project, "project", "title"), "Roads");
}

} // namespace
