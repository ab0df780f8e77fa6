// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapPanel.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "layout/nPrnRaster.h"
#include "live/TliveLay.h"
#include "platform/CanvasTable.h"
#include "platform/MetafilePlayer.h"
#include "styles/nEmf.h"
#include "tests/app/DrawingFiles.h"
#include "tests/app/MapFrameProject.h"
#include "tests/render/ProjectFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

using apptest::ProjectTest;

// Runs the action on the next modal window once it shows.
QPointer<QTimer> WhenModalShows(std::function<void(QWidget*)> action) {
    // Shared by all watchers, so one started while a window is still open skips that window and
    // waits for the next. The QPointer turns null when the window is destroyed, so a later window
    // at the same address is not mistaken for it.
    static QPointer<QWidget> handled;
    // The timer has no parent. It deletes itself after firing; otherwise the caller must delete it
    // through the returned pointer, which becomes null once the timer is gone.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal == handled)
            return;
        // Marking the window and stopping the timer come before the action, because the action may
        // open another modal window whose event loop would fire the timer again. deleteLater keeps
        // the timer, and the running lambda it holds, alive until the action has returned.
        handled = modal;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
    return timer;
}

// Answers the next file picker with the name.
void AnswerPickerWith(const std::string& name) {
    // Must be called before the picker opens, since a modal window blocks the test until it is
    // answered. The picker is the frame hosted inside the dialog, so the name goes to the frame
    // and the click to the dialog's own button.
    WhenModalShows([name](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        picker->Edit1->setText(QString::fromStdString(name));
        picker->Edit1Change();
        dialog->OKBut->click();
    });
}

class ScreenImage : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // The field is far larger than the views used here, so the middle of a view centred on
        // (100, 75) is field green.
        m_fields = m_render.Drawing("fields.dra", {rendertest::ProjectFixture::Square(0, 0, 200, "F1", 1)});
        const std::string project =
            Project("fields.geo", m_render.MapSection(1) + m_render.Layer(1, m_fields));
        m_frame->OpenProject(project, 1, 0);
        // Points the picker's remembered folder at Maps(), which is why the tests can answer with
        // a bare file name and then look for it there.
        RememberLocation(kPickerSlot, Maps());
        // Comes after the project is opened, so that message counts in the tests start from zero.
        platform::ClearRecordedMessages();
    }
    // The working copy's view keys as they stand on disk.
    std::vector<std::string> ViewKeys() const {
        // The values stay text, so a number written back in another format counts as a change,
        // even when it is numerically equal.
        std::vector<std::string> keys;
        for (const char* key : {"centre x", "centre y", "metres per pixel", "pixels per mm"})
            keys.push_back(Value(m_frame->workingCopy, "Map", key));
        return keys;
    }
    std::string Preview() const { return TempFolder() + "preview.emf"; }

    static constexpr int kPickerSlot = 5;
    rendertest::ProjectFixture m_render;
    std::string m_fields;
};

TEST_F(ScreenImage, MetafileOfTheViewHasThePanelSizeInMillimetresAndLeavesTheViewAsItWas) {
    const std::vector<std::string> before = ViewKeys();
    AnswerPickerWith("view.emf");
    // An 800 by 600 panel at 4 pixels per millimetre.
    ASSERT_TRUE(m_frame->RenderImage(TMapFrame::kImageMetafile, 600, 800, 150, 200, 0, 0));
    double width = 0, height = 0;
    // The sizes go in as height before width, first in pixels and then in millimetres, whereas the
    // file's size comes back as width, then height.
    ASSERT_TRUE(EmfFileSizeMm(Maps() + "view.emf", width, height));
    EXPECT_NEAR(width, 200, 0.01);
    EXPECT_NEAR(height, 150, 0.01);
    EXPECT_EQ(ViewKeys(), before) << "centre, scale and pixels per mm back byte for byte";
    EXPECT_FALSE(std::filesystem::exists(Preview())) << "the scratch metafile goes";
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(ScreenImage, CommandForTheCallerLeavesPreviewOfThePanelSize) {
    const std::vector<std::string> before = ViewKeys();
    // The command's second argument selects the kind of image. This kind leaves its file for the
    // caller, unlike the picker kinds, which remove the preview.
    m_frame->DoCommand(1014, TMapFrame::kImageForCaller);
    double width = 0, height = 0;
    ASSERT_TRUE(EmfFileSizeMm(Preview(), width, height));
    // The panel keeps its own size here, and the expected size is rounded to whole millimetres:
    // 801 pixels would be 200.25 and give 200.
    EXPECT_NEAR(width, std::round(m_frame->MapPanel()->width() / 4.0), 0.01);
    EXPECT_NEAR(height, std::round(m_frame->MapPanel()->height() / 4.0), 0.01);
    EXPECT_EQ(ViewKeys(), before);
    // The metafile shows the green field over the whole view.
    platform::EnhancedMetafile metafile;
    std::string message;
    ASSERT_TRUE(metafile.LoadFromFile(Preview(), message)) << message;
    // Played into 100 by 75 pixels, so (50, 37) is the middle of the view.
    const QImage picture = platform::RenderMetafile(metafile, 100, 75);
    EXPECT_EQ(picture.pixelColor(50, 37).rgb(), qRgb(64, 192, 64));
}

TEST_F(ScreenImage, SymbolImageDrawsTheLiveLayerWithoutLabelsAndPutsItsKeysBack) {
    TliveLay* live = m_frame->LiveLayer();
    ASSERT_NE(live, nullptr);
    gobRecPtr point = ObjectFromText(ObjectPoint, "100 75");
    // The extents are worked out from the point's coordinates before the layer receives the
    // object.
    RecalcObjectExtents(point.get());
    live->AddObject(point.get());
    ASSERT_TRUE(live->HasContent());
    const std::string liveProject = live->ProjectFile();
    // A label is written first so that there is something to put back; an absent key could not
    // show that it had been restored.
    IniWriteText(liveProject, "Map-layer 1", "label", "Display label");
    const std::string liveCentre = Value(liveProject, "Map", "centre x");
    ASSERT_TRUE(m_frame->RenderImage(TMapFrame::kImageSymbol, 600, 800, 150, 200, 0, 0));
    EXPECT_TRUE(std::filesystem::exists(Preview())) << "left for the symbol tool";
    EXPECT_EQ(Value(liveProject, "Map-layer 1", "label"), "Display label");
    EXPECT_EQ(Value(liveProject, "Map-layer 1", "mode"), "-2");
    EXPECT_EQ(Value(liveProject, "Map", "centre x"), liveCentre);
}

TEST_F(ScreenImage, KindsThatWaitAreRefusedByName) {
    EXPECT_FALSE(m_frame->RenderImage(TMapFrame::kImagePolygonDrawing, 600, 800, 150, 200, 0, 0));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("not carried out: waits for"),
              std::string::npos);
    // A refused kind leaves no half-made preview behind, and it gives one message only.
    EXPECT_FALSE(std::filesystem::exists(Preview()));
}

TEST_F(ScreenImage, DrawingKindExtractsTheBoxIntoTheChosenFile) {
    AnswerPickerWith("cut.dra");
    m_frame->DoCommand(1014, TMapFrame::kImageDrawing);
    const auto objects = apptest::ReadDrawing(Maps() + "cut.dra");
    // The outline of the view, then the field trimmed to it.
    ASSERT_EQ(objects.size(), 2u);
    // A closed rectangle stores its first corner again at the end, hence five points for four
    // corners.
    EXPECT_EQ(objects[0]->count, 5);
    EXPECT_EQ(objects[1]->kind, ObjectPolygon);
    // The field reaches beyond the view, so its right edge shows whether it was cut. The small
    // allowance covers rounding in the stored coordinates.
    EXPECT_LE(static_cast<double>(objects[1]->xmax), m_frame->viewRight + 1e-6);
}

// "As bitmap": the raster export form on the view's metafile, twice the panel's pixels wide and
// placed at the view's bottom-left corner; a TIFF gets its GeoTIFF tags from that extent.
TEST_F(ScreenImage, BitmapKindSavesTheViewThroughTheRasterExportForm) {
    int width = 0;
    // Two modal windows are nested here: OK on the form opens the file picker. The picker's
    // watcher is therefore started before the click, which does not return until the picker is
    // closed. The width is captured by reference and stays 0 if the form never shows, which fails
    // the comparison below.
    WhenModalShows([&width](QWidget* modal) {
        auto* form = dynamic_cast<TPrnRaster*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Georeferenced());
        width = form->Edit1->text().toInt();
        form->Format->setCurrentIndex(1);
        AnswerPickerWith("view.tif");
        form->OKButton->click();
    });
    m_frame->DoCommand(1014, TMapFrame::kImageBitmap);
    EXPECT_EQ(width, 2 * m_frame->MapPanel()->width());
    const std::string image = Maps() + "view.tif";
    ASSERT_TRUE(std::filesystem::exists(image));
    const std::string bytes = platform::ReadWholeFile(image).value_or("");
    ASSERT_GT(bytes.size(), 8u);
    // The explicit length keeps the zero byte, which a plain C string would lose. These four bytes
    // open a little-endian TIFF: the byte order mark II, then 42 as a 16-bit number.
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    EXPECT_NE(bytes.find("Kartolo's TIFF file generator"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Preview())) << "the view's metafile is removed afterwards";
}

// "Passive SVG": the fine metafile of the view written as an SVG page under the chosen name.
TEST_F(ScreenImage, PassiveSvgKindWritesThePageOfTheView) {
    AnswerPickerWith("view.svg");
    m_frame->DoCommand(1014, TMapFrame::kImagePassiveSvg);
    const std::string svg = platform::ReadWholeFile(Maps() + "view.svg").value_or("");
    EXPECT_NE(svg.find("<svg width="), std::string::npos);
    EXPECT_NE(svg.find("<path "), std::string::npos) << "the field is drawn as a path";
    EXPECT_EQ(svg.find(" ID=\""), std::string::npos) << "a passive page carries no object ids";
    EXPECT_FALSE(std::filesystem::exists(Preview()));
}

// "As Google Earth overlay": the panel's picture placed by the view's box in the chosen KMZ.
TEST_F(ScreenImage, EarthOverlayKindWritesTheChosenArchive) {
    AnswerPickerWith("view.kmz");
    m_frame->DoCommand(1014, TMapFrame::kImageEarthOverlay);
    // Reports each message's text as a failure, which says more than a wrong count would.
    for (const auto& message : platform::RecordedMessages())
        ADD_FAILURE() << message.request.text;
    const std::string archive = platform::ReadWholeFile(Maps() + "view.kmz").value_or("");
    // A zip archive keeps entry names uncompressed, so a plain search of the bytes finds the name.
    EXPECT_NE(archive.find("view_Google.tif"), std::string::npos) << "the image's entry name";
    EXPECT_FALSE(std::filesystem::exists(Maps() + "view.kml"));
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "google.tif")) << "the picture is removed afterwards";
}

TEST_F(ScreenImage, ExtractBoxWithoutLayersOrLiveContentSaysSo) {
    // Opening an empty name leaves the frame without layers. The messages are cleared again so
    // that only the one from ExtractBox is counted.
    m_frame->OpenProject("", 1, 0);
    platform::ClearRecordedMessages();
    bool asked = false;
    // No window is expected; the watcher is there so that an unexpected one is closed and noted
    // instead of blocking the run.
    const QPointer<QTimer> watch = WhenModalShows([&asked](QWidget* modal) {
        asked = true;
        static_cast<QDialog*>(modal)->reject();
    });
    m_frame->ExtractBox(QRect(0, 0, 100, 100), 0, 0, 100, 100);
    // The watcher normally never fires, so it is still polling. Left alive, it would reject a
    // later test's window and write to a local variable that no longer exists.
    delete watch.data();
    EXPECT_FALSE(asked);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "No layers present");
}

TEST_F(ScreenImage, ExtractBoxOffersTheTypesOfExtract) {
    std::vector<std::string> offered;
    WhenModalShows([&offered](QWidget* modal) {
        for (QListWidget* list : modal->findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                offered.push_back(list->item(i)->text().toStdString());
        // Rejecting the choice ends ExtractBox without an extract; only the list and its order
        // matter here.
        static_cast<QDialog*>(modal)->reject();
    });
    m_frame->ExtractBox(QRect(0, 0, 100, 100), 0, 0, 100, 100);
    EXPECT_EQ(offered, (std::vector<std::string>{"Enhanced Metafile (emf)", "As bitmap (bmp,tif,jpg)",
                                                 "To clipboard (emf format)", "Kartolo Drawing (dra)"}));
}

TEST_F(ScreenImage, ProcessRequestDrawsTheCopyOnTheNamedCanvasAndDeletesIt) {
    QImage image(64, 64, QImage::Format_RGB32);
    // A colour unlike the field's green, so an untouched pixel can be told from a drawn one.
    const QRgb blank = qRgb(1, 2, 3);
    image.fill(blank);
    auto canvas = std::make_unique<platform::PainterCanvas>(&image);
    // Declared after the canvas, and the canvas after the image, so destruction runs in reverse:
    // registration, canvas, image.
    platform::RegisteredCanvas entry(canvas.get());
    // Each request is a fresh file naming the canvas by its handle. At 1 metre per pixel, 64
    // pixels around (100, 75) cover x from 68 to 132 and y from 43 to 107, all inside the field.
    const auto request = [&](uint64_t handle) {
        m_render.write("process.ini", "[Map]\ncanvas=" + std::to_string(handle) +
                                          "\nleft=0\ntop=0\nwidth=64\nheight=64\ncentre x=100\ncentre y=75\n"
                                          "metres per pixel=1\npixels per mm=4\n");
        // Without overwrite_existing, copy_file reports an error if the target is already there,
        // as it may be on the second request.
        std::filesystem::copy_file(m_render.file("process.ini"), m_frame->processIni,
                                   std::filesystem::copy_options::overwrite_existing);
        m_frame->DoCommand(1154, 0);
    };
    request(entry.Handle() + 1);
    EXPECT_EQ(image.pixel(32, 32), blank) << "a handle of no canvas draws nothing";
    request(entry.Handle());
    EXPECT_EQ(image.pixel(32, 32), qRgb(64, 192, 64));
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "tempgeo.geo"));
    EXPECT_EQ(platform::CanvasOfHandle(entry.Handle()), canvas.get()) << "the canvas stays the caller's";
}

} // namespace
