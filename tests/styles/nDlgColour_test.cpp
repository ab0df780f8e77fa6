// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nDlgColour.h"

#include "base/OwnerDrawItems.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class ColourDialogTest : public testsupport::DialogTest {};

// Null when the modal window is of another type.
TColourDlg* ColourDialogOf(QWidget* modal) {
    return dynamic_cast<TColourDlg*>(modal);
}

// Answers the next colour dialog: the action runs on it, then OK (or Cancel) is pressed.
void AnswerColourDialog(std::function<void(TColourDlg&)> action, bool ok = true) {
    // The action is captured by value because it runs later, once a modal window shows, when this
    // function has already returned. For the same reason the call must come before the one that
    // opens the dialog and waits for it.
    testsupport::WhenModalShows([action, ok](QWidget* modal) {
        TColourDlg* dialog = ColourDialogOf(modal);
        // Another kind of modal window fails here, before the action gets a null reference.
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
        (ok ? dialog->OKBut : dialog->CancelBut)->click();
    });
}

} // namespace

// The round trip holds only while no two cells share a colour. The last row therefore must not
// repeat a grey of the cube: its greys run 106, 112, 118 and so on, passing from 124 to 130 around
// the cube's 128.
TEST_F(ColourDialogTest, EveryPaletteCellsColourFindsItsCell) {
    for (int row = 0; row < kPaletteRows; ++row) {
        for (int column = 0; column < kPaletteColumns; ++column) {
            const TpaletteCell cell = PaletteCellOf(PaletteColour(column, row));
            EXPECT_EQ(cell, (TpaletteCell{column, row})) << "column " << column << ", row " << row;
        }
    }
}

// Rows 0 to 4 are a cube of five levels a channel: the row is the red level and the column is 5 *
// green level + blue level. Green 64 is level 1 and blue 128 level 2, so (0, 64, 128) lies in
// column 5 * 1 + 2 = 7. Row 5 holds greys of 106 + 6 * column, up to 250 in column 24. Column -1
// with row 5 means that no cell has the colour.
TEST_F(ColourDialogTest, ColoursMapToTheirCells) {
    struct Case {
        const char* label;
        TColorRef colour;
        TpaletteCell cell;
    };
    const Case cases[] = {
        {"white", ColourOf(255, 255, 255), {24, 4}},
        {"black", ColourOf(0, 0, 0), {0, 0}},
        {"cube corner red", ColourOf(255, 0, 0), {0, 4}},
        {"cube blue 128, green 64", ColourOf(0, 64, 128), {7, 0}},
        {"grey 112", ColourOf(112, 112, 112), {1, 5}},
        {"grey 106", ColourOf(106, 106, 106), {0, 5}},
        {"grey 250", ColourOf(250, 250, 250), {24, 5}},
        {"grey 100: before the grey row", ColourOf(100, 100, 100), {-1, 5}},
        {"grey 113: between levels", ColourOf(113, 113, 113), {-1, 5}},
        {"a colour off the cube", ColourOf(112, 112, 0), {-1, 5}},
        {"grey 128 is in the cube", ColourOf(128, 128, 128), {12, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteCellOf(c.colour), c.cell) << c.label;
    EXPECT_EQ(PaletteColour(24, 4), ColourOf(255, 255, 255));
    EXPECT_EQ(PaletteColour(0, 5), ColourOf(106, 106, 106));
}

// The palette is 313 pixels wide here, so 312 is its last x. The first column ends at x 12 and
// each row is 20 pixels high: y 19 is still row 0, y 20 is row 1 and y 119 is row 5.
TEST_F(ColourDialogTest, PressesAndTypedChannels) {
    EXPECT_EQ(PaletteCellAt(0, 0, 313), (TpaletteCell{0, 0}));
    EXPECT_EQ(PaletteCellAt(312, 119, 313), (TpaletteCell{24, 5}));
    EXPECT_EQ(PaletteCellAt(13, 20, 313), (TpaletteCell{1, 1}));
    EXPECT_EQ(PaletteCellAt(12, 19, 313), (TpaletteCell{0, 0}));

    // Starts outside 0 to 255, so a call that answers true without writing the channel is noticed.
    int channel = -1;
    EXPECT_TRUE(ChannelOfText("255", channel));
    EXPECT_EQ(channel, 255);
    EXPECT_TRUE(ChannelOfText(" 0", channel));
    EXPECT_EQ(channel, 0);
    // Refused are numbers outside 0 to 255, trailing letters, an empty text and fractions; a
    // leading blank, as above, is accepted.
    for (const char* refused : {"300", "-1", "12a", "", "1.5"})
        EXPECT_FALSE(ChannelOfText(refused, channel)) << refused;

    // The codes are not the row numbers: index 9 holds 31. This is why the dialog tests find a row
    // by its tag with IndexOfTag and never use a code as an index.
    const std::vector<int> lines = TypeCodesOf(kColourAndLineType);
    EXPECT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[9], 31);
    EXPECT_EQ(lines.back(), 64);
    const std::vector<int> symbols = TypeCodesOf(kColourAndSymbolType);
    EXPECT_EQ(symbols.size(), 35u);
    EXPECT_EQ(symbols.back(), 99);
    EXPECT_TRUE(TypeCodesOf(kColourOnly).empty());
}

// One dialog is carried through all the steps, so each expected colour builds on the step before
// it. A change made by press, bar or typing has to reach the other controls, the colour and the
// marked cell.
TEST_F(ColourDialogTest, PaletteBarsAndBoxesFollowEachOther) {
    TColourDlg dialog;
    ShowActive(&dialog);
    dialog.SetColour(ColourOf(10, 20, 30));
    EXPECT_EQ(dialog.RedBar->value(), 10);
    EXPECT_EQ(dialog.BlueEdit->text().toStdString(), "30");
    EXPECT_EQ(dialog.Cell().column, -1);

    // A press on the palette's white cell.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(dialog.width() - 3, 4 * 20 + 5));
    // The press was 3 pixels from the right edge, in column 24, and at y 85, in row 4.
    EXPECT_EQ(dialog.Colour(), ColourOf(255, 255, 255));
    EXPECT_EQ(dialog.Cell(), (TpaletteCell{24, 4}));
    EXPECT_EQ(dialog.GreenEdit->text().toStdString(), "255");

    dialog.GreenBar->setValue(64);
    EXPECT_EQ(dialog.Colour(), ColourOf(255, 64, 255));
    EXPECT_EQ(dialog.GreenEdit->text().toStdString(), "64");
    // Green fell from level 4 to level 1. A green level is worth five columns, so the cell moves 3
    // * 5 = 15 to the left, while red keeps it in row 4.
    EXPECT_EQ(dialog.Cell(), (TpaletteCell{24 - 15, 4}));

    // Typed numbers move their bar only while they are channels; 300 stops at 30.
    dialog.RedEdit->setFocus();
    // With the old text selected, the first key replaces it. The keys then give 3, 30 and 300 in
    // turn, and the bar follows the first two.
    dialog.RedEdit->selectAll();
    QTest::keyClicks(dialog.RedEdit, "300");
    EXPECT_EQ(dialog.RedBar->value(), 30);
    // The refused text stays as typed and is not set back to the bar's 30.
    EXPECT_EQ(dialog.RedEdit->text().toStdString(), "300");
    // Green 64 and blue 255 are left from the steps above; only red was typed.
    EXPECT_EQ(dialog.Colour(), ColourOf(30, 64, 255));
}

// PickColour returns only when its dialog closes, so each answer is prepared before the call.
TEST_F(ColourDialogTest, PickColourAnswersOnOkAndGivesTheStartOnCancel) {
    std::string title;
    AnswerColourDialog([&title](TColourDlg& dialog) {
        title = dialog.windowTitle().toStdString();
        EXPECT_EQ(dialog.RedBar->value(), 12);
        dialog.BlueBar->setValue(200);
    });
    EXPECT_EQ(PickColour(ColourOf(12, 34, 56), "Fill colour"), ColourOf(12, 34, 200));
    EXPECT_EQ(title, "Fill colour");

    // The bar is moved before Cancel, so the start colour coming back shows that the change was
    // dropped.
    AnswerColourDialog([](TColourDlg& dialog) { dialog.BlueBar->setValue(200); }, false);
    EXPECT_EQ(PickColour(ColourOf(12, 34, 56), "Fill colour"), ColourOf(12, 34, 56));
}

// Thickness and type are passed by reference and carried from one dialog to the next, so each
// block starts with the values the one before it left. What the dialog looks like is copied out
// inside the answer, while it is still open.
TEST_F(ColourDialogTest, VariantsGiveBackThicknessAndType) {
    double thickness = 0.5;
    int type = 33;
    int height = 0;
    bool typeShown = true;
    AnswerColourDialog([&](TColourDlg& dialog) {
        height = dialog.height();
        typeShown = dialog.TypeList->isVisible();
        dialog.ThicknessEdit->setText("0.7");
    });
    EXPECT_EQ(PickColourAndWidth(ColourOf(1, 2, 3), "Line colour and size", thickness, "Line thickness"),
              ColourOf(1, 2, 3));
    // Without the type list the dialog is 273 high; with it, below, 318, which is 45 pixels more.
    EXPECT_EQ(height, 273);
    EXPECT_FALSE(typeShown);
    EXPECT_DOUBLE_EQ(thickness, 0.7);

    std::string typeWord;
    AnswerColourDialog([&](TColourDlg& dialog) {
        height = dialog.height();
        typeWord = dialog.TypeLabel->text().toStdString();
        EXPECT_EQ(TagAt(dialog.TypeList, dialog.TypeList->currentIndex()), 33) << "the given type selected";
        // Chosen by code, since 99 is a tag and the list has only 35 rows.
        dialog.TypeList->setCurrentIndex(IndexOfTag(dialog.TypeList, 99));
        dialog.ThicknessEdit->setText("2.5");
    });
    PickColourWidthAndType(0, "Symbol colour", thickness, type, kColourAndSymbolType, "Symbol size");
    EXPECT_EQ(height, 318);
    EXPECT_EQ(typeWord, "Symbol type");
    EXPECT_EQ(type, 99);
    EXPECT_DOUBLE_EQ(thickness, 2.5);

    // Cancel leaves both; a thickness that is no number leaves the thickness.
    AnswerColourDialog([](TColourDlg& dialog) { dialog.TypeList->setCurrentIndex(0); }, false);
    // The answer selected another row before Cancel, and the type still has to be the 99 of the
    // symbol dialog.
    PickColourWidthAndType(0, "Line colour", thickness, type, kColourAndLineType, "Line thickness");
    EXPECT_EQ(type, 99);
    EXPECT_DOUBLE_EQ(thickness, 2.5);
    AnswerColourDialog([](TColourDlg& dialog) {
        EXPECT_EQ(dialog.TypeLabel->text().toStdString(), "Line type");
        dialog.TypeList->setCurrentIndex(IndexOfTag(dialog.TypeList, 42));
        dialog.ThicknessEdit->setText("thick");
    });
    // Each value is taken on its own: the bad thickness text does not stop OK from giving back
    // type 42.
    PickColourWidthAndType(0, "Line colour", thickness, type, kColourAndLineType, "Line thickness");
    EXPECT_EQ(type, 42);
    EXPECT_DOUBLE_EQ(thickness, 2.5);
}

// TypeListDrawItem takes colour, thickness and kind of sample from the dialog at the moment it
// draws, so the same routine gives other pictures after a control or the mode changes. The rows
// are drawn straight into images and the dialog is never shown.
TEST_F(ColourDialogTest, TypeRowsShowSamplesInTheColourAndThicknessChosen) {
    TColourDlg dialog;
    dialog.SetMode(kColourAndSymbolType, "Symbol size", 3.0, 1);
    dialog.SetColour(ColourOf(255, 0, 0));
    const auto draw = [&dialog](TDC& dc, int index, const TRect& r, int state) {
        dialog.TypeListDrawItem(dc, index, r, state);
    };
    const QImage square = OwnerDrawnRowImage(draw, IndexOfTag(dialog.TypeList, 1), 200, 32, 0);
    const int red = testsupport::CountColour(square, QColor(255, 0, 0), 0, 0, 199, 31);
    EXPECT_GT(red, 30) << "a solid square in the colour";
    // Half of 3.0, so a square of half the side would keep about a quarter of its pixels; the test
    // asks only for fewer.
    dialog.ThicknessEdit->setText("1.5");
    const QImage smaller = OwnerDrawnRowImage(draw, IndexOfTag(dialog.TypeList, 1), 200, 32, 0);
    EXPECT_LT(testsupport::CountColour(smaller, QColor(255, 0, 0), 0, 0, 199, 31), red)
        << "at the thickness typed";

    // The list now holds line types, so the row is looked up again by its tag.
    dialog.SetMode(kColourAndLineType, "Line thickness", 0.5, 0);
    dialog.SetColour(ColourOf(0, 0, 255));
    const QImage line = OwnerDrawnRowImage(draw, IndexOfTag(dialog.TypeList, 0), 200, 32, kItemSelected);
    EXPECT_GT(testsupport::CountColour(line, QColor(0, 0, 255), 0, 0, 199, 31), 100);
    // The corner pixel lies off the line, where only the row's background shows.
    EXPECT_EQ(line.pixelColor(1, 1), QColor(172, 200, 234)) << "the selection colour behind the sample";
}

// The field keeps a working colour beside the caller's variable. SetColour changes only the
// working colour; an OK in the dialog writes both and runs the change routine once. Bind is given
// the variable's address, so the variable must live as long as the field may write to it.
TEST_F(ColourDialogTest, ColourFieldWritesChoicesBackAtOnce) {
    TColorRef colour = ColourOf(0, 128, 0);
    int changes = 0;
    TDlgColour field;
    field.Bind("Sea colour", &colour, [&changes](TDlgColour&) { ++changes; });
    EXPECT_EQ(field.Button->text().toStdString(), "Sea colour");
    EXPECT_EQ(field.WorkingColour(), colour);

    field.SetColour(ColourOf(255, 0, 0));
    EXPECT_EQ(field.WorkingColour(), ColourOf(255, 0, 0));
    EXPECT_EQ(colour, ColourOf(0, 128, 0)) << "the caller's variable is left alone";
    EXPECT_EQ(changes, 0);

    // The button starts again from the caller's variable.
    TColorRef started = 1;
    std::string caption;
    AnswerColourDialog([&](TColourDlg& dialog) {
        started = dialog.Colour();
        caption = dialog.windowTitle().toStdString();
        dialog.SetColour(ColourOf(0, 0, 255));
    });
    field.ButtonClick();
    EXPECT_EQ(started, ColourOf(0, 128, 0));
    EXPECT_EQ(caption, "Sea colour");
    EXPECT_EQ(colour, ColourOf(0, 0, 255));
    EXPECT_EQ(field.WorkingColour(), colour);
    EXPECT_EQ(changes, 1);

    // Greying switches the field off as a whole, and SetActive(true) below brings the preview back
    // as well.
    field.SetGreyed(true);
    EXPECT_FALSE(field.Button->isEnabled());
    EXPECT_FALSE(field.Active());
    field.SetActive(true);
    EXPECT_TRUE(field.Preview->isEnabled());
}

TEST_F(ColourDialogTest, AFailingChangeRoutineIsReportedNotHidden) {
    TColorRef colour = 0;
    TDlgColour field;
    field.Bind("Grid colour", &colour,
               [](TDlgColour&) { throw std::runtime_error("grid.ini is read-only"); });
    AnswerColourDialog([](TColourDlg& dialog) { dialog.SetColour(ColourOf(9, 9, 9)); });
    field.ButtonClick();
    // The variable is written before the routine runs and is not set back when the routine throws.
    EXPECT_EQ(colour, ColourOf(9, 9, 9));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "The change could not be applied: grid.ini is read-only");
    EXPECT_TRUE(RunChangeRoutine([] {}));
    // An int is no std::exception, so this passes only if exceptions of every type are caught.
    EXPECT_FALSE(RunChangeRoutine([] { throw 7; }));
}

TEST_F(ColourDialogTest, PreviewStylesAndDisabledPreview) {
    TColorRef colour = ColourOf(200, 0, 0);
    TDlgColour field;
    // Bound without a change routine, which is optional.
    field.Bind("Colour", &colour);
    field.resize(281, 33);
    const QImage filled = Picture(&field);
    const QPoint middle = field.Preview->geometry().center();
    // The probe lies 10 right of and 5 below the middle, off both strokes of the cross drawn
    // later. The same point thus tells the three looks apart: filled, white beside the cross, and
    // grey when disabled.
    EXPECT_EQ(filled.pixelColor(middle + QPoint(10, 5)), QColor(200, 0, 0));

    field.PreviewStyle = 1;
    const QImage cross = Picture(&field);
    EXPECT_EQ(cross.pixelColor(middle + QPoint(10, 5)), QColor(255, 255, 255));
    const QRect preview = field.Preview->geometry();
    // Top middle of the preview, on the upright stroke of the cross.
    EXPECT_EQ(cross.pixelColor(preview.left() + (preview.width() / 2), preview.top() + 3), QColor(200, 0, 0));

    field.SetActive(false);
    EXPECT_EQ(Picture(&field).pixelColor(middle + QPoint(10, 5)), QColor(220, 220, 220));
}

// The colour dialog as it opens on a colour of the palette, compared with a picture kept beside
// the tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(ColourDialogTest, ColourDialogLooksAsBefore) {
    TColourDlg dialog;
    dialog.setWindowTitle("Fill colour");
    // Levels 1, 2 and 4 of the cube, so the cell is column 5 * 2 + 4 = 14 in row 1.
    dialog.SetColour(ColourOf(64, 128, 255));
    const QImage picture = Picture(&dialog);
    // An empty answer means that the pictures match; otherwise the text is printed by the failing
    // check.
    EXPECT_EQ(testsupport::GoldenMismatch(picture, std::string(KTX_STYLES_TEST_DATA) + "/colour_dialog.png"),
              "");
    // The palette's first cell and the current colour above Cancel.
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(0, 0, 0));
    const QRect cancel = dialog.CancelBut->geometry();
    EXPECT_EQ(picture.pixelColor(cancel.center().x(), cancel.top() - 15), QColor(64, 128, 255));
}
