// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nNoteShow.h"

#include "base/af_Base.h"
#include "base/bbase.h"
#include "live/nGobBasics.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "render/dPaint.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <filesystem>

namespace {

// The plain tests draw one ground metre to a pixel, so a note at 50, 40 lands in column 50 and, as
// rows run down from the top, in row 150 - 40 = 110.
constexpr int kWidth = 200;
constexpr int kHeight = 150;
const QColor kBoxColour(250, 200, 40);

gobRecPtr Note(double x, double y, const std::string& caption, int noteType) {
    auto note = rendertest::ObjectOf(ObjectNote, std::to_string(x) + " " + std::to_string(y));
    SetObjectString(note->name, caption);
    SetObjectString(note->id, "N1");
    note->styleNumber = noteType;
    SetObjectFlagColour(*note, platform::RgbColour(kBoxColour.red(), kBoxColour.green(), kBoxColour.blue()));
    return note;
}

// The limit of 100 on each channel lets a softened stroke edge still pass as black, while white
// and the box colour, with its red at 250, fail.
bool IsBlackish(const QColor& colour) {
    return colour.red() < 100 && colour.green() < 100 && colour.blue() < 100;
}

class NoteShowTest : public ::testing::Test {
protected:
    // Points the global folder settings at this test's own folder, so that files the note window
    // keeps in the temporary folder can be seeded and looked for by name. The message record is
    // emptied because some tests check what it holds.
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedTempData = TempDataFolder;
        TempDataFolder = m_folder.path();
        SetTempFolder(m_folder.path());
        NoteFilesFolder.clear();
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        TempDataFolder = m_savedTempData;
        SetTempFolder("");
        NoteFilesFolder.clear();
        platform::ClearRecordedMessages();
    }
    // A small picture file of the size, in the format ("BMP", "JPG").
    std::string Picture(const std::string& name, int width, int height, const char* format) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const std::string path = m_folder.file(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns a string.
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }

    testsupport::TempFolder m_folder;
    std::string m_savedTempData;
};

} // namespace

// Pairs file names with the kind they must give. Case does not count ("HTML" reads as htm), longer
// endings are cut to three characters ("tiff" gives tif), and two are enough for "qt". A dot in a
// folder name gives no kind. Zero serves both for "notes.txt" and for endings that are not
// recognised, such as "mpe" from "film.mpeg".
TEST(NoteKindOfFile, ReadsTheThreeCharactersAfterTheLastDot) {
    const struct {
        const char* file;
        int kind;
    } rows[] = {
        {"page.HTML", 9},  {"film.mpeg", 0},  {"drawing.emf", 10},  {"readme", 0},          {"photo.JPG", 2},
        {"scan.tiff", 2},  {"letter.doc", 4}, {"song.mp3", 6},      {"clip.qt", 6},         {"setup.exe", 8},
        {"sums.xlsx", 12}, {"notes.txt", 0},  {"dir.v2/readme", 0}, {"c:\\maps.old\\a", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NoteKindOfFile(row.file), row.kind) << row.file;
}

TEST(NoteMarker, TurnedOverTheCanvasHeightTheMarkerStandsAboveThePoint) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(kWidth, kHeight);
    {
        platform::PainterCanvas canvas(&image);
        DrawNoteMarker(canvas, *Note(50, 40, "Well", 0), kHeight, 1, 0, 0);
    }
    const int y = kHeight - 40; // 110 pixels down
    EXPECT_TRUE(IsBlackish(image.pixelColor(50, y - 12))) << "the stem runs up from the point";
    EXPECT_FALSE(IsBlackish(image.pixelColor(50, y + 12))) << "nothing below the point";
    EXPECT_EQ(image.pixelColor(52, y - 17), kBoxColour) << "the caption box above the point";
    EXPECT_EQ(testsupport::CountColour(image, kBoxColour, 0, y, kWidth - 1, kHeight - 1), 0);
    // The bounds are inclusive, so the region holds 41 x 16 = 656 pixels. Asking for more than 300
    // leaves room for the strokes of the caption.
    EXPECT_GT(testsupport::CountColour(image, kBoxColour, 50, y - 25, 90, y - 10), 300)
        << "the box reaches 20 units past the caption";
}

TEST(NoteMarker, OnACanvasWithYUpTheMarkerGrowsTowardsLargerYWithTheTypeIcon) {
    testsupport::QtTestApp();
    // Scaled 8 x 8 from an upward-growing logical space, as a zoomed map canvas is.
    QImage image = testsupport::WhiteImage(8 * kWidth / 2, 8 * kHeight / 2);
    {
        platform::PainterCanvas canvas(&image);
        // In Windows GDI a world transform is accepted only in advanced mode, and the canvas calls
        // keep that order. The transform sends logical 20, 20 to pixel column 160 and row 600 -
        // 160 = 440.
        canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
        canvas.SetWorldTransform(
            platform::WorldTransform{8, 0, 0, -8, 0, static_cast<float>(image.height())});
        DrawNoteMarker(canvas, *Note(20, 20, "Well", 2), 0, 1, 0, 0);
    }
    const auto at = [&](int x, int y) {
        return image.pixelColor(8 * x + 4, image.height() - 1 - (8 * y + 4));
    };
    // Whether the stem crosses the row of logical y near x = 20.
    const auto stemAt = [&](int y) {
        // The stem runs near pixel column 160, and a thin line may fall to either side of it, so
        // columns 156 to 164 are searched.
        for (int column = 8 * 20 - 4; column <= 8 * 20 + 4; ++column)
            if (IsBlackish(image.pixelColor(column, image.height() - 1 - 8 * y)))
                return true;
        return false;
    };
    EXPECT_TRUE(stemAt(32)) << "the stem runs to larger y";
    EXPECT_FALSE(stemAt(8)) << "nothing on the other side";
    EXPECT_EQ(at(22, 37), kBoxColour);
    // Row 3 mirrors row 37 about the note at 20, as 8 mirrors 32 above, so a marker growing the
    // wrong way would show here.
    EXPECT_EQ(at(22, 3), QColor(255, 255, 255));
    // The photo icon's face colour somewhere in its 12 units at (x - 15, y + 15).
    EXPECT_GT(testsupport::CountColour(image, QColor(120, 180, 240), 8 * 5, image.height() - 8 * 47, 8 * 17,
                                       image.height() - 8 * 35),
              100);
    EXPECT_EQ(NoteTypeIconName(2), "PHOTO_I");
    EXPECT_EQ(NoteTypeIconName(1011), "NOTE_I") << "the type is the value mod 1000";
    EXPECT_TRUE(NoteTypeIcon(8).isNull());
}

TEST_F(NoteShowTest, TheLayerPainterDrawsNotesOnTheScreenButNotOnAFinePage) {
    const std::string layer = m_folder.file("notes.dra");
    {
        draFileRecPtr output;
        ASSERT_TRUE(CreateDrawingFile(output, layer));
        ASSERT_TRUE(WriteDrawingObject(output.get(), Note(60, 50, "Spring", 0).get()));
        CloseDrawingFile(output);
    }
    // Draws the same layer over 200 x 150 metres of ground. The pixels per millimetre alone change
    // between the two calls, so they alone can account for the missing box at 10.
    const auto drawn = [&](double pixelsPerMM) {
        TvectorFileDrawing drawing;
        drawing.file = layer;
        drawing.rect = platform::CanvasRect{0, 0, kWidth, kHeight};
        drawing.rightX = kWidth;
        drawing.topY = kHeight;
        drawing.metresPerPixel = 1;
        drawing.pixelsPerMM = pixelsPerMM;
        drawing.rectHeight = kHeight;
        drawing.styleNumber = -1;
        QImage image = testsupport::WhiteImage(kWidth, kHeight);
        platform::PainterCanvas canvas(&image);
        SetUpDC(canvas, TRect{0, 0, kWidth, kHeight}, 1);
        DrawVectorFile(canvas, drawing);
        return image;
    };
    EXPECT_GT(testsupport::CountColour(drawn(3.5), kBoxColour, 0, 0, kWidth - 1, kHeight - 1), 300);
    EXPECT_EQ(testsupport::CountColour(drawn(10), kBoxColour, 0, 0, kWidth - 1, kHeight - 1), 0);
}

TEST(NotePictureClientSize, KeepsWidePicturesWithinTheScreenAndTallOnesAtLeast160Wide) {
    const int strip = 40;
    // The wide picture is limited to 70 percent of the screen's width: 0.7 * 1024 = 716.8, rounded
    // to 717, and 500 * 717 / 2000 gives 179. The tall one is widened from 100 to the least width
    // of 160, and its height follows as 400 * 1.6 = 640. The strip is added after the scaling.
    EXPECT_EQ(NotePictureClientSize(2000, 500, QSize(1024, 768), strip), QSize(717, 179 + strip));
    EXPECT_EQ(NotePictureClientSize(100, 400, QSize(1024, 768), strip), QSize(160, 640 + strip));
    EXPECT_EQ(NotePictureClientSize(100, 50, QSize(1024, 768), strip), QSize(160, 80 + strip))
        << "a small wide picture is widened to 160";
    EXPECT_EQ(NotePictureClientSize(0, 50, QSize(1024, 768), strip), QSize());
}

TEST_F(NoteShowTest, ARichTextNoteShownFromItsTextLeavesNoTemporaryFile) {
    TnoteShow window;
    window.SetKind(NoteKindRichText);
    window.LoadFile("");
    window.SetText("Gate is locked after dark");
    EXPECT_EQ(window.Rich->toPlainText().toStdString(), "Gate is locked after dark");
    // The window is not shown here, so isVisible would be false for both controls. isVisibleTo
    // tells whether a control would appear once its parent does.
    EXPECT_TRUE(window.Rich->isVisibleTo(&window));
    EXPECT_FALSE(window.Image->isVisibleTo(&window));
    EXPECT_FALSE(FileIsThere(TempFolder() + "temp.rtf"));
    window.SetText("{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}\\pard {\\b Gate} is locked\\par}");
    EXPECT_EQ(window.Rich->toPlainText().toStdString(), "Gate is locked");
    QTextCursor cursor(window.Rich->document());
    // QTextCursor reports the format of the character before it, so position 1 reads the G of the
    // bold word.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(NoteShowTest, APictureNoteSizesTheWindowAndClosingRemovesTheConvertedTiff) {
    // The leftover's content does not matter. It shows that closing removes the file by its fixed
    // name, even though the note shown is a BMP and not a TIFF.
    const std::string converted = m_folder.write("temptiff.bmp", "left by an earlier note");
    const std::string bitmap = Picture("wide.bmp", 400, 100, "BMP");
    {
        TnoteShow window;
        window.SetKind(NoteKindPicture);
        window.LoadFile(bitmap);
        ASSERT_FALSE(window.Picture().isNull());
        EXPECT_EQ(window.width(), 400);
        EXPECT_EQ(window.height(), window.Strip() + 100);
        window.OKBtn->click();
        EXPECT_FALSE(FileIsThere(converted));
    }
    // Another type than BMP, TIFF and JPEG shows an empty picture.
    const std::string png = Picture("wide.png", 400, 100, "PNG");
    TnoteShow other;
    other.SetKind(NoteKindPicture);
    other.LoadFile(png);
    EXPECT_TRUE(other.Picture().isNull());
}

TEST_F(NoteShowTest, ANoteMissingWhereNamedIsOpenedFromTheProjectFolder) {
    std::filesystem::create_directories(m_folder.file("project"));
    m_folder.write("project/visit.txt", "Ring the bell twice");
    NoteFilesFolder = m_folder.file("project");
    EXPECT_EQ(LocateNoteFile("/nowhere/else/visit.txt"), m_folder.file("project/visit.txt"));
    EXPECT_EQ(LocateNoteFile("/nowhere/else/gone.txt"), "/nowhere/else/gone.txt");

    std::string shown;
    std::string caption;
    // The callback has to be in place before OpenNoteFile, which does not return until the modal
    // window closes. The texts are copied out while the window exists, and the click on OK then
    // ends the call.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* window = dynamic_cast<TnoteShow*>(modal);
        ASSERT_NE(window, nullptr);
        shown = window->Memo1->toPlainText().toStdString();
        caption = window->windowTitle().toStdString();
        window->OKBtn->click();
    });
    // The folder part is written the Windows way, so the bare name visit.txt has to be cut off
    // after the last backslash before it is sought in NoteFilesFolder.
    OpenNoteFile("c:\\old place\\visit.txt", "Visit", NoteKindText);
    EXPECT_EQ(shown, "Ring the bell twice");
    EXPECT_EQ(caption, "Visit");
}

TEST_F(NoteShowTest, SaveToOffersTheKindsTypeAndReplacesTheTargetWhole) {
    EXPECT_EQ(NoteSaveType(0).extension, "txt");
    EXPECT_EQ(NoteSaveType(0).filter, "Text file (*.txt)");
    EXPECT_EQ(NoteSaveType(2).extension, "bmp");
    EXPECT_EQ(NoteSaveType(10).extension, "emf");
    EXPECT_EQ(NoteSaveType(11).filter, "Rich Text Format (*.rtf)");
    EXPECT_EQ(NoteSaveType(4).extension, "");

    const std::string bitmap = Picture("photo.bmp", 30, 20, "BMP");
    const std::string target = m_folder.write("copy.bmp", "an older picture of that name");
    TnoteShow window;
    window.SetKind(NoteKindPicture);
    window.LoadFile(bitmap);
    std::string filter;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filter = dialog->nameFilters().join("|").toStdString();
        EXPECT_EQ(dialog->defaultSuffix().toStdString(), "bmp");
        dialog->selectFile(QString::fromStdString(target));
        // QFileDialog declares accept as protected, QDialog as public. The call is virtual, so the
        // file dialog's own accept still runs with its checks.
        static_cast<QDialog*>(dialog)->accept();
    });
    window.SaveBut->click();
    EXPECT_EQ(filter, "Windows bitmap (*.bmp)");
    EXPECT_EQ(platform::ReadWholeFile(target), platform::ReadWholeFile(bitmap));
    EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(30, 20));
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();

    // A note shown from its text saves that text.
    TnoteShow text;
    text.SetKind(NoteKindText);
    text.LoadFile("");
    text.SetText("Water at the north gate");
    EXPECT_TRUE(text.SaveTo(m_folder.file("note.txt")));
    EXPECT_EQ(m_folder.read("note.txt"), "Water at the north gate");
    EXPECT_FALSE(text.SaveTo(m_folder.file("no such folder/note.txt")));
    EXPECT_FALSE(platform::RecordedMessages().empty()) << "a failed save says so";
}

TEST_F(NoteShowTest, AnAssociatedProgramGetsTheNoteFileAsOneArgument) {
    testsupport::FakeDesktop desktop;
    const auto& root = desktop.root();
    const std::string started = m_folder.file("started.txt");
    // This viewer writes its arguments, each followed by a bar, to the started file. One argument
    // therefore gives one bar, and a path split at its spaces would give more.
    const std::string program =
        root.write("home/bin/viewer", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + started + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    root.write("home/data/applications/ktxtest-viewer.desktop",
               "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + program + " %f\n");
    root.write("home/config/mimeapps.list", "[Default Applications]\ntext/html=ktxtest-viewer.desktop\n");
    if (ProgramForExtension("htm").empty())
        GTEST_SKIP() << "the desktop's type look-up is not installed";
    // The name holds a space and a semicolon, at which a shell would split it if the path were
    // pasted into a command line.
    const std::string page = m_folder.write("a b;rm -rf x.htm", "<p>hello</p>");
    OpenNoteFile(page, "Page", NoteKindWebPage);
    QElapsedTimer timer;
    timer.start();
    while (!FileIsThere(started) && timer.elapsed() < 3000)
        QCoreApplication::processEvents();
    EXPECT_EQ(platform::ReadWholeFile(started).value_or("<not started>"), page + "|");
}

TEST_F(NoteShowTest, AProgramNoteAsksFirstAndDefaultsToNo) {
    const std::string started = m_folder.file("ran.txt");
    OpenNoteFile("\"/bin/touch\" \"" + started + "\"", "Tool", NoteKindProgram);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("/bin/touch"), std::string::npos);
    // touch creates the file it is given, so a missing file shows that the program was not run
    // without a yes.
    EXPECT_FALSE(FileIsThere(started));
}
