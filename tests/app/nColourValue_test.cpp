// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nColourValue.h"

#include "base/nKTdlg.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ModalDialog.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Checks the dialog that shows a colour's red, green and blue parts beside a preview, once for a
// colour passed in and once for a pixel picked on the map. The dialog is modal, so
// ReadColourDialog has to be called before the step that opens it; its handler copies what is on
// show into a Shown and presses OK. The Shown is held by reference and must outlive the dialog,
// and the expectations run after it has closed.
struct Shown {
    std::string title;
    std::vector<std::string> labels;
    QColor preview;
    bool cancelShown = true;
};

// Reads the dialog the next modal showing brings up, then closes it with OK.
void ReadColourDialog(Shown& shown) {
    testsupport::WhenModalShows([&shown](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        shown.title = dialog->windowTitle().toStdString();
        TDlgColour2* frame = nullptr;
        // The frame is found by its C++ type among all the child widgets, and the first match is
        // kept.
        for (QWidget* each : dialog->findChildren<QWidget*>())
            frame = frame ? frame : dynamic_cast<TDlgColour2*>(each);
        ASSERT_NE(frame, nullptr);
        for (QLabel* label : {frame->Label1, frame->Label2, frame->Label3, frame->Label4})
            shown.labels.push_back(label->text().toStdString());
        const QImage preview = frame->Preview->grab().toImage();
        // The centre pixel is taken so that a border around the preview cannot affect the colour.
        shown.preview = preview.pixelColor(preview.width() / 2, preview.height() / 2);
        shown.cancelShown = dialog->CancelBut->isVisible();
        dialog->OKBut->click();
    });
}

using ColourValueTest = apptest::MapFrameCommandTest;

} // namespace

TEST_F(ColourValueTest, AColourOfZeroShowsZerosAndABlackPreview) {
    Shown shown;
    ReadColourDialog(shown);
    ShowColourValue(0);
    EXPECT_EQ(shown.title, "Colour value");
    EXPECT_EQ(shown.labels, (std::vector<std::string>{"Red = 0", "Green = 0", "Blue = 0",
                                                      "Note: Colour range is 0 to 255"}));
    EXPECT_EQ(shown.preview, QColor(0, 0, 0));
    EXPECT_FALSE(shown.cancelShown);
}

TEST_F(ColourValueTest, TheColourValueToolShowsThePixelUnderThePointer) {
    TMapPanel& panel = *m_frame->MapPanel();
    // Taken by reference, so the pixel set below lands in the panel's own image: the shown picture
    // if there is one, otherwise the base picture.
    QImage& picture = panel.ShownPicture() ? *panel.ShownPicture() : panel.Picture();
    ASSERT_FALSE(picture.isNull());
    picture.setPixelColor(120, 80, QColor(10, 200, 35));
    m_frame->DoCommand(8, 0);
    ASSERT_EQ(panel.tool, 8);
    // The click command carries no coordinates, so the pointer state is set by hand to the pixel
    // painted above, together with the tool in force at the click.
    panel.lastPointX = panel.mouseX = 120;
    panel.lastPointY = panel.mouseY = 80;
    panel.toolAtEvent = panel.tool;
    Shown shown;
    ReadColourDialog(shown);
    m_frame->DoCommand(kPanelClickCommand, 0);
    ASSERT_EQ(shown.labels.size(), 4u);
    EXPECT_EQ(shown.labels[0], "Red = 10");
    EXPECT_EQ(shown.labels[1], "Green = 200");
    EXPECT_EQ(shown.labels[2], "Blue = 35");
    EXPECT_EQ(shown.preview, QColor(10, 200, 35));
}
