// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgAttr.h"

#include "tests/project/LaySetUpFixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using projecttest::LaySetUpTest;

// Drives the attribute page of a layer and reads the project file to see what the page wrote.
// Loading a layer fills in missing or unusable drop scales, and later changes go to the file as
// they are made. The notes are the exception: they are saved when the page is destroyed, so the
// tests end a page's scope before they read them. Changes made by the user are also expected as
// posted commands, while loading must post none.
class DlgAttrTest : public LaySetUpTest {
protected:
    std::unique_ptr<TDlgAttr> Page(const std::string& project, int layer) {
        auto page = std::make_unique<TDlgAttr>();
        // The project and the file type are set first, so that they are in place when LoadLayer
        // reads the section.
        page->SetProjectFile(project);
        page->SetFileType(1);
        page->LoadLayer("Map-layer " + std::to_string(layer));
        return page;
    }
};

TEST_F(DlgAttrTest, LoadingWritesTheDropScalesItShows) {
    // The key "drop in" is absent and "drop out" is negative, so loading has to write both: 0 for
    // the first and 1000000000 for the second.
    const std::string project =
        Project("[Map]\r\nlayers=1\r\nmetres per pixel=2\r\n[Map-layer 1]\r\nname=roads\r\n"
                "drop out=-5\r\n");
    auto page = Page(project, 1);
    EXPECT_EQ(Key(project, "Map-layer 1", "drop in"), "0");
    EXPECT_EQ(Key(project, "Map-layer 1", "drop out"), "1000000000") << "a negative scale shows the default";
    // A project's one layer is first and last at once, so it can move neither way.
    EXPECT_FALSE(page->UpBut->isEnabled());
    EXPECT_FALSE(page->DownBut->isEnabled());
    EXPECT_TRUE(page->ScaleLabel->text().startsWith("Current screen scale 1: "));
    EXPECT_TRUE(Posted().empty()) << "loading is no change by the user";

    page->DropInEdit->setText("abc");
    EXPECT_EQ(Key(project, "Map-layer 1", "drop in"), "abc") << "written as typed";
    page->HideBox->click();
    EXPECT_EQ(Key(project, "Map-layer 1", "hidden"), "yes");
    EXPECT_FALSE(page->DropInEdit->isEnabled());
    // Typing the scale and hiding the layer are two changes, but one command is expected for both.
    EXPECT_EQ(Posted(), (std::vector<std::string>{"1041:0"}));
}

TEST_F(DlgAttrTest, MovesSwapWholeSectionsAndFollowTheLayer) {
    const std::string project =
        Project("[Map]\r\nlayers=3\r\n[Map-layer 1]\r\nname=a\r\n[Map-layer 2]\r\nname=b\r\n"
                "colour=5\r\n[Map-layer 3]\r\nname=c\r\n");
    auto page = Page(project, 2);
    int movedTo = -1;
    page->OnLayerMoved = [&movedTo](int n) { movedTo = n; };
    EXPECT_TRUE(page->UpBut->isEnabled());
    EXPECT_TRUE(page->DownBut->isEnabled());
    // Up means a higher layer number. From a, b, c the click gives a, c, b, and the page goes
    // along with b to layer 3, where Up is disabled.
    page->UpBut->click();
    EXPECT_EQ(movedTo, 3);
    EXPECT_EQ(page->Section(), "Map-layer 3");
    EXPECT_EQ(Key(project, "Map-layer 3", "name"), "b");
    EXPECT_EQ(Key(project, "Map-layer 3", "colour"), "5");
    EXPECT_EQ(Key(project, "Map-layer 2", "name"), "c");
    // Layer 2 now holds c, which had no colour. The key must be gone, as a leftover would give c
    // the colour of b.
    EXPECT_EQ(Key(project, "Map-layer 2", "colour"), "<missing>");
    EXPECT_FALSE(page->UpBut->isEnabled());
    // The first click restores a, b, c and the second gives b, a, c, so the page ends at layer 1.
    page->DownBut->click();
    page->DownBut->click();
    EXPECT_EQ(page->LayerNumber(), 1);
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "b");
    EXPECT_FALSE(page->DownBut->isEnabled());
    // One command for each of the three moves.
    EXPECT_EQ(Posted().size(), 3u);
}

TEST_F(DlgAttrTest, NotesAreSavedWhenThePageGoesButNotIntoAClearedLayer) {
    const std::string project =
        Project("[Map]\r\nlayers=2\r\n[Map-layer 1]\r\nname=a\r\nlines=3\r\nline 1=x\r\n"
                "line 2=y\r\nline 3=z\r\n[Map-layer 2]\r\nname=b\r\n");
    {
        auto page = Page(project, 1);
        EXPECT_EQ(page->Memo->toPlainText(), "x\ny\nz");
        page->Memo->setPlainText("first\nsecond");
    }
    EXPECT_EQ(Key(project, "Map-layer 1", "lines"), "2");
    EXPECT_EQ(Key(project, "Map-layer 1", "line 2"), "second");
    EXPECT_EQ(Key(project, "Map-layer 1", "line 3"), "<missing>");
    {
        auto page = Page(project, 2);
        page->Memo->setPlainText("note");
        // The note is still unsaved when the layer is cleared. If the destructor wrote it all the
        // same, it would bring "Map-layer 2" back as a section beyond the count.
        page->ClearButClick();
        EXPECT_TRUE(page->Cleared());
    }
    EXPECT_EQ(Key(project, "Map", "layers"), "1");
    EXPECT_EQ(Key(project, "Map-layer 2", "name"), "<missing>") << "the cleared layer is not made again";
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "a");
}

} // namespace

namespace {

TEST_F(DlgAttrTest, OnlyAOneBitImageGetsTheBitmapColour) {
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(0);
    ASSERT_TRUE(mono.save(QString::fromStdString(m_folder.file("scan.bmp")), "BMP"));
    QImage colour(8, 8, QImage::Format_RGB888);
    colour.fill(Qt::red);
    ASSERT_TRUE(colour.save(QString::fromStdString(m_folder.file("photo.bmp")), "BMP"));
    // The two sections differ in their file name alone and give no colour depth, so the page must
    // learn the depth from the image itself.
    const std::string project = Project(
        "[Map]\r\nlayers=2\r\n[Map-layer 1]\r\nfile type=BMP\r\ndirectory=" + m_folder.path() +
        "\r\nfiles=1\r\nfile 1=scan.bmp\r\n[Map-layer 2]\r\nfile type=BMP\r\ndirectory=" + m_folder.path() +
        "\r\nfiles=1\r\nfile 1=photo.bmp\r\n");
    for (int layer : {1, 2}) {
        // The page is built by hand because Page() sets file type 1 and these layers need 3.
        auto page = std::make_unique<TDlgAttr>();
        page->SetProjectFile(project);
        page->SetFileType(3);
        page->LoadLayer("Map-layer " + std::to_string(layer));
        // ColourFrame stays null for the colour image, so code that uses it has to test for that
        // first.
        EXPECT_EQ(page->ColourFrame != nullptr, layer == 1) << layer;
    }
}

} // namespace
