// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nEMF2dra.h"

#include "geometry/ag_Trig.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/MetafileCanvas.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A polyline of 16-bit points on a picture of 100 x 100 reference pixels, written by an outside
// metafile writer (its making is told beside it).
std::string OnePolyline() {
    return std::string(KTX_VECTORTOOLS_TEST_DATA) + "/../styles/emf/one_polyline.emf";
}

// Returns one list of vertices per object in the drawing. A file that does not open gives an empty
// result, so callers check the size before they index.
std::vector<Txyvalues> DrawingLines(const std::string& path) {
    std::vector<Txyvalues> lines;
    const auto reader = Tvector::CreateOpen(path);
    if (!reader || !reader->open)
        return lines;
    // One record is reused for all reads, so its vertices are copied out before the next object
    // replaces them.
    auto obj = NewObjectRecord();
    while (reader->ReadObject(obj.get())) {
        Txyvalues vertices;
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get())
            vertices.push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
        lines.push_back(vertices);
    }
    return lines;
}

class EmfToDrawingDialog : public testsupport::DialogTest {
protected:
    // A metafile holding only a text, saved as a file.
    std::string TextOnlyMetafile() {
        platform::EnhancedMetafile metafile;
        metafile.SetHundredthMmWidth(4000);
        metafile.SetHundredthMmHeight(2000);
        {
            // The inner block destroys the canvas before the metafile is saved, so that the
            // drawing is finished by then.
            platform::MetafileCanvas canvas(metafile, platform::ScreenCapabilities());
            canvas.TextOut(10, 10, "Kartolo");
        }
        std::string message;
        const std::string path = m_folder.file("text.emf");
        EXPECT_TRUE(metafile.SaveToFile(path, message)) << message;
        return path;
    }
};

TEST_F(EmfToDrawingDialog, MaxYFollowsThePicturesProportions) {
    TEMF2dra frame;
    platform::EnhancedMetafile metafile;
    // The size in hundredths of a millimetre is square while the pixels are 2000 by 1000. The
    // boxes must follow the pixels, or Max Y would start equal to Max X.
    metafile.SetHundredthMmWidth(100);
    metafile.SetHundredthMmHeight(100);
    metafile.SetPixelWidth(2000);
    metafile.SetPixelHeight(1000);
    frame.TakeMetafile(std::move(metafile), "wide.emf");
    EXPECT_EQ(frame.MaxXBox->text(), "2000");
    EXPECT_EQ(frame.MaxYBox->text(), "1000");
    ShowActive(&frame);
    frame.MaxXBox->setFocus();
    // Selecting the old text first makes the typed digits replace it instead of joining it.
    frame.MaxXBox->selectAll();
    QTest::keyClicks(frame.MaxXBox, "500");
    frame.MinYBox->setFocus();
    frame.MinYBox->selectAll();
    QTest::keyClicks(frame.MinYBox, "100");
    // Max Y is Min Y plus the width times height over width of the picture: 100 + (500 - 0) * 1000
    // / 2000 = 350.
    EXPECT_EQ(frame.MaxYBox->text(), "350");
    EXPECT_DOUBLE_EQ(frame.MaxY(), 350);

    // A number still being typed ("12.") leaves Min X as it was until a digit follows.
    frame.MinXBox->setText("12.");
    frame.UpdateMaxY();
    EXPECT_EQ(frame.MinX(), 0);
    EXPECT_EQ(frame.MaxYBox->text(), "350");
    frame.MinXBox->setFocus();
    // The cursor stands at the end after setText, so this key completes 12.5. The width shrinks to
    // 487.5, and Max Y becomes 100 + 243.75.
    QTest::keyClicks(frame.MinXBox, "5");
    EXPECT_EQ(frame.MinX(), 12.5);
    EXPECT_EQ(frame.MaxYBox->text(), "343.75");
    QTest::keyClicks(frame.MinXBox, "x");
    EXPECT_EQ(frame.MinX(), 12.5) << "a box that is no number keeps the value before";
}

TEST_F(EmfToDrawingDialog, AMissingMetafileLeavesTheFrameEmpty) {
    TEMF2dra frame;
    std::string message;
    // A metafile that does not exist is not reported through message; callers see it from the
    // empty metafile.
    frame.Load(m_folder.file("missing.emf"), message);
    EXPECT_TRUE(frame.Metafile().Empty());
    EXPECT_EQ(frame.MaxXBox->text(), "");
    EXPECT_EQ(message, "");
}

TEST_F(EmfToDrawingDialog, OkWritesTheLinesAtTheFramesExtents) {
    const std::string target = m_folder.file("lines.dra");
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Export lines and polygons from EMF");
        auto* frame = dynamic_cast<TEMF2dra*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->MinXBox->text(), "0");
        EXPECT_EQ(frame->MinYBox->text(), "0");
        // The picture is square, so a width of 1000 also gives a height of 1000, and Min Y of -500
        // puts the top at 500. One picture pixel is 10 ground units, and y is counted down from
        // the top: (50, 20) becomes (500, 500 - 200), which is (500, 300).
        frame->MaxXBox->setText("1000");
        frame->MinYBox->setText("-500");
        shell->OKBut->click();
    });
    ASSERT_TRUE(ConvertEmfFile(OnePolyline(), target));
    const std::vector<Txyvalues> lines = DrawingLines(target);
    // The size is asserted before lines[0] is used, since a drawing that did not open would give
    // no lines.
    ASSERT_EQ(lines.size(), 1u);
    // The picture's points (50, 20), (80, 60), (10, 90) of 100 x 100, y down, on 1000 x 1000
    // ground units from (0, -500), y up.
    const Txyvalues expected{{500, 300}, {800, -100}, {100, -400}};
    ASSERT_EQ(lines[0].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(lines[0][i].x, expected[i].x, 0.05) << i;
        EXPECT_NEAR(lines[0][i].y, expected[i].y, 0.05) << i;
    }
}

TEST_F(EmfToDrawingDialog, CancelWritesNothingAndATextOnlyMetafileGivesFalse) {
    // The target already has content, so the test can tell that cancelling leaves an existing file
    // as it was.
    const std::string target = m_folder.write("old.dra", "old content");
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(ConvertEmfFile(OnePolyline(), target));
    EXPECT_EQ(m_folder.read("old.dra"), "old content");

    const std::string empty = m_folder.file("empty.dra");
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    // OK is pressed here, so the target is created all the same, and false means that no line or
    // polygon was found. The user is told so by a message.
    EXPECT_FALSE(ConvertEmfFile(TextOnlyMetafile(), empty));
    EXPECT_EQ(platform::StatPath(empty).size, 24u) << "a drawing of its header alone";
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_NE(platform::RecordedMessages().back().request.text.find("no lines or polygons found"),
              std::string::npos);
}

TEST_F(EmfToDrawingDialog, PreviewShowsTheMetafileFullScreen) {
    TEMF2dra frame;
    EXPECT_FALSE(frame.PreviewBut->isEnabled()) << "nothing to preview yet";
    std::string message;
    frame.Load(OnePolyline(), message);
    ASSERT_TRUE(frame.PreviewBut->isEnabled());
    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        // The preview is closed as a plain QDialog, since it is not the shell with OK and Cancel
        // that the other tests handle.
        static_cast<QDialog*>(modal)->reject();
    });
    frame.PreviewBut->click();
    EXPECT_EQ(caption, "Image preview");
}

TEST_F(EmfToDrawingDialog, FrameLooksAsBefore) {
    auto* frame = new TEMF2dra;
    std::string message;
    frame->Load(OnePolyline(), message);
    // A failed load stops the test here with its message, instead of appearing later as a picture
    // that differs.
    ASSERT_FALSE(frame->Metafile().Empty()) << message;
    // The result is an empty text when the picture matches the stored one; otherwise it says what
    // went wrong.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Export lines and polygons from EMF"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/emf_to_drawing.png"),
              "");
}

} // namespace
