// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TBlendDlg.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nTypes_colours.h"
#include "raster/BMPframe.h"
#include "raster/ImageCalibration.h"
#include "raster/nbBitmap.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalScript.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace rasterfixtures;
using testsupport::HostedFrameOf;

// Every test runs with the program's temp folder pointed at the fixture's own folder, so the
// preview file the dialog writes can be read back and leaves nothing elsewhere.
class BlendDialog : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        InitUiColours(24);
        // The old folder has to be read before it is replaced, since TearDown can restore nothing
        // but this copy.
        m_savedTemp = TempFolder();
        SetTempFolder(m_folder.path());
    }
    void TearDown() override {
        // The temp folder is a setting of the whole process; left as it is, the next test would be
        // sent to this test's folder.
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }
    // Writes a square of one colour, calibrated at one ground unit per pixel with its lower left
    // corner at (500, 500). Layers of different size therefore share that corner: one of size 10
    // covers columns 0 to 9 and rows 10 to 19 of one of size 20.
    std::string Layer(const std::string& name, QColor colour, int size = 20) {
        QImage image(size, size, QImage::Format_RGB888);
        image.fill(colour);
        const std::string path = m_folder.file(name);
        // EXPECT and not ASSERT, because an ASSERT needs a function that returns void.
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        EXPECT_TRUE(SaveImageCalibration(path, false, 500, 500, 500 + size, 500 + size, 1));
        return path;
    }
    static std::vector<std::string> Names(const TBlendDlg& frame) {
        std::vector<std::string> names;
        for (int i = 0; i < frame.layerList->count(); ++i)
            names.push_back(frame.layerList->item(i)->text().toStdString());
        return names;
    }
    // Returns fewer characters than asked when the file is shorter, and none when it cannot be
    // opened, because the buffer is cut to what the read delivered.
    static std::string Head(const std::string& file, size_t bytes) {
        std::ifstream in(file, std::ios::binary);
        std::string head(bytes, '\0');
        in.read(head.data(), static_cast<std::streamsize>(bytes));
        return head.substr(0, static_cast<size_t>(in.gcount()));
    }
    std::string m_savedTemp;
};

TEST_F(BlendDialog, DeletingTheLastOfThreeSelectsTheNewLast) {
    TBlendDlg frame;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(frame.AddLayer(Layer(name, Qt::red)));
    // A layer just added becomes the current one, so the delete button below acts on c.bmp.
    EXPECT_EQ(frame.layerList->currentRow(), 2);
    frame.Button2->click();
    EXPECT_EQ(frame.layerList->currentRow(), 1);
    EXPECT_EQ(frame.Blend.LayerCount(), 2);
    EXPECT_EQ(Names(frame), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    // Deleting the first keeps the selection at its index.
    frame.layerList->setCurrentRow(0);
    frame.Button2->click();
    // Row 0 is gone and b.bmp has moved up into it, so the index is the same but the layer is
    // another.
    EXPECT_EQ(frame.layerList->currentRow(), 0);
    EXPECT_EQ(Names(frame), std::vector<std::string>{"b.bmp"});
}

TEST_F(BlendDialog, TheBaseLayerHasNoIntensityOrTransparency) {
    TBlendDlg frame;
    EXPECT_FALSE(frame.Button2->isEnabled());
    ASSERT_TRUE(frame.AddLayer(Layer("base.bmp", Qt::red)));
    EXPECT_TRUE(frame.Button2->isEnabled());
    // The element type is spelled out because the slider and the radio buttons have different
    // pointer types, from which no common list type can be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{frame.TrackBar1, frame.RadioButton1, frame.RadioButton2,
                                                            frame.RadioButton3, frame.RadioButton4})
        EXPECT_FALSE(control->isEnabled());
    ASSERT_TRUE(frame.AddLayer(Layer("over.bmp", Qt::blue)));
    EXPECT_TRUE(frame.TrackBar1->isEnabled());
    // A layer above the base starts at intensity 30 with the first radio button chosen.
    EXPECT_EQ(frame.TrackBar1->value(), 30);
    EXPECT_TRUE(frame.RadioButton1->isChecked());
    frame.TrackBar1->setValue(80);
    // The half unit of tolerance lets an opacity that is stored with rounding still match the
    // slider.
    EXPECT_NEAR(frame.Blend.Layer(1).GetOpacity(), 80, 0.5);
    frame.RadioButton2->click();
    // The second radio button makes white the transparent colour and the third makes black, which
    // is stored as 0.
    EXPECT_EQ(frame.Blend.Layer(1).TransparentColour(), 0xFFFFFF);
    EXPECT_EQ(frame.SwatchColour(), QColor(Qt::white));
    frame.RadioButton3->click();
    EXPECT_EQ(frame.Blend.Layer(1).TransparentColour(), 0);
    // Back on the base the swatch shows the neutral colour.
    frame.layerList->setCurrentRow(0);
    EXPECT_FALSE(frame.RadioButton3->isEnabled());
    // Black was the last choice on the upper layer, so a swatch still black here would be left
    // over from it.
    EXPECT_NE(frame.SwatchColour(), QColor(Qt::black));
    // A choice made again on the second layer shows what it holds.
    frame.layerList->setCurrentRow(1);
    EXPECT_TRUE(frame.RadioButton3->isChecked());
    EXPECT_EQ(frame.TrackBar1->value(), 80);
}

TEST_F(BlendDialog, MovesWithoutANeighbourDoNothing) {
    TBlendDlg frame;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(frame.AddLayer(Layer(name, Qt::red)));
    const std::vector<std::string> order = Names(frame);
    frame.layerList->setCurrentRow(2);
    EXPECT_FALSE(frame.Button3->isEnabled());
    // The handler is called directly because click() on a disabled button does nothing; this way
    // the handler's own check for a missing neighbour is tested too.
    frame.Button3Click();
    EXPECT_EQ(Names(frame), order);
    frame.layerList->setCurrentRow(0);
    EXPECT_FALSE(frame.Button4->isEnabled());
    frame.Button4Click();
    EXPECT_EQ(Names(frame), order);
    // Move down from the first: the base changes places with the second, the selection follows.
    frame.Button3->click();
    EXPECT_EQ(Names(frame), (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}));
    EXPECT_EQ(frame.layerList->currentRow(), 1);
    // The list and the blend keep separate orders that must agree, so the move is checked in the
    // blend as well, by full path.
    EXPECT_EQ(frame.Blend.Layer(0).FileName(), m_folder.file("b.bmp"));
    frame.Button4->click();
    EXPECT_EQ(Names(frame), order);
    EXPECT_EQ(frame.layerList->currentRow(), 0);
}

TEST_F(BlendDialog, ViewWithOneLayerShowsItAlone) {
    TBlendDlg frame;
    frame.resize(520, 380);
    ASSERT_TRUE(frame.AddLayer(Layer("alone.bmp", QColor(0, 128, 255))));
    frame.Tabs->setCurrentIndex(2);
    ASSERT_NE(frame.ViewFrame, nullptr);
    // isVisibleTo asks whether the widget would show if the dialog did. The dialog is never shown
    // here, so isVisible would be false for both pages and prove nothing.
    EXPECT_FALSE(frame.Settings->isVisibleTo(&frame));
    EXPECT_EQ(frame.ViewFrame->ImageName().empty(), false);
    // The view's picture is a file in the temp folder. A single layer has nothing to mix with, so
    // its colour has to come through unchanged.
    const QImage shown(QString::fromStdString(TempFolder() + "tempblend.bmp"));
    ASSERT_EQ(shown.size(), QSize(20, 20));
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 128, 255));
    frame.Tabs->setCurrentIndex(1);
    EXPECT_TRUE(frame.Settings->isVisibleTo(&frame));
    EXPECT_FALSE(frame.ViewFrame->isVisibleTo(&frame));
}

TEST_F(BlendDialog, FewerThanTwoLayersWriteNothing) {
    const std::string target = m_folder.file("one.bmp");
    // The script must exist before BlendBitmaps is called, because that call does not return until
    // the modal dialog has been closed.
    testsupport::ModalScript script({[&](QWidget* modal) {
        auto* frame = HostedFrameOf<TBlendDlg>(modal);
        ASSERT_NE(frame, nullptr);
        frame->AddLayer(Layer("single.bmp", Qt::red));
        static_cast<TKTdlg*>(modal)->OKBut->click();
    }});
    EXPECT_FALSE(BlendBitmaps(target));
    // Shows that the script's step ran, so the false above comes from pressing OK with one layer
    // and not from a dialog that never appeared.
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The composite takes the format its name's extension says, and replaces an old file whole.
TEST_F(BlendDialog, TheCompositeFollowsTheTargetsExtension) {
    const std::string under = Layer("under.bmp", Qt::red);
    const std::string over = Layer("over.bmp", Qt::blue, 10);
    for (const std::string name : {"blend.tif", "blend.bmp"}) {
        SCOPED_TRACE(name);
        // The target exists beforehand with other bytes, so the signature checked below can be
        // there only if the file was really rewritten.
        const std::string target = m_folder.write(name, "old contents");
        testsupport::ModalScript script({[&](QWidget* modal) {
            auto* frame = HostedFrameOf<TBlendDlg>(modal);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(modal->windowTitle(), "Blend bitmaps");
            ASSERT_TRUE(frame->AddLayer(under));
            ASSERT_TRUE(frame->AddLayer(over));
            // At the starting intensity of 30 the upper layer would be mixed with the red below
            // it; 100 makes the expected blue exact.
            frame->TrackBar1->setValue(100);
            static_cast<TKTdlg*>(modal)->OKBut->click();
        }});
        ASSERT_TRUE(BlendBitmaps(target));
        const std::string head = Head(target, 4);
        if (name == "blend.tif") {
            // A TIFF opens with II or MM for its byte order, then the number 42 in that order. The
            // length 4 is given because the literals contain a zero byte, at which a plain string
            // constructor would stop.
            EXPECT_TRUE(head == std::string("II*\0", 4) || head == std::string("MM\0*", 4)) << head;
            if (!Tool("tiffinfo").empty()) {
                const std::optional<std::string> info = rasterfixtures::Run(Tool("tiffinfo"), {target});
                ASSERT_TRUE(info.has_value()) << "tiffinfo refuses the composite";
                EXPECT_NE(info->find("Image Width: 20 Image Length: 20"), std::string::npos) << *info;
            }
        } else {
            EXPECT_EQ(head.substr(0, 2), "BM");
        }
        Tmapbits composite;
        composite.LoadImage(target);
        // The composite has the base's size. Column 15 lies to the right of the small layer and
        // shows red; (2, 17) lies within its columns 0 to 9 and rows 10 to 19 and shows blue.
        ASSERT_EQ(composite.size(), QSize(20, 20));
        EXPECT_EQ(composite.pixel(15, 15), qRgb(255, 0, 0)) << "the base beside the second layer";
        EXPECT_EQ(composite.pixel(2, 17), qRgb(0, 0, 255)) << "the second layer at full intensity";
    }
}

TEST_F(BlendDialog, TheBlendFrameLooksAsDesigned) {
    // The form is compared without layers, so the stored picture shows its starting state and has
    // to be renewed when the layout changes on purpose.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(new TBlendDlg, "Blend bitmaps"),
                                          std::string(KTX_RASTER_TEST_DATA) + "/blend_form.png"),
              "");
}

} // namespace
