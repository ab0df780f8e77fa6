// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nFiltLeg.h"

#include "app/nEMFframe.h"
#include "app/qZoom.h"
#include "base/nFilePick2.h"
#include "base/nUnits.h"
#include "data/nFilterLegend.h"
#include "layout/nValue.h"
#include "platform/InputQuery.h"
#include "styles/nDlgFont.h"
#include "tests/base/FilePickFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::WhenModalShows;

// Checks the legend page of a filter file: its include flags, captions, extra spaces, width, fonts
// and preview. The fixture writes a filter with three bands and an undefined entry but no legend
// section, so what a test finds there was written by the frame. Binding fills in the flags and
// draws the preview; after that the tests change a widget, call its handler and read the keys
// back. Modal dialogs and input boxes are answered by replies queued before the call that opens
// them.
class LegendPage : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        // The paper unit is a global that one test switches to inches. TearDown restores it, so
        // later tests do not inherit it.
        m_savedUnit = PaperSizeUnit;
        filter =
            m_root.write("maps/bands.txt", "[filter]\nbands=3\n[band 1]\ncaption=Low\n[band 2]\ncaption=Mid\n"
                                           "[band 3]\ncaption=High\n[undefined]\ncaption=None\n");
    }
    void TearDown() override {
        PaperSizeUnit = m_savedUnit;
        FilePickTest::TearDown();
    }
    std::string Key(const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(filter, section, key).value_or("<missing>");
    }
    std::unique_ptr<TFiltLeg> Bound() {
        auto frame = std::make_unique<TFiltLeg>(nullptr, "");
        // Given a size before binding, so the viewer is laid out against known bounds, as the
        // width check in the preview test needs.
        frame->resize(440, 400);
        frame->Bind(filter);
        return frame;
    }
    // Answers the next modal dialog shell with OK after letting `edit` change its frame.
    static void AnswerNextShell(std::function<void(QWidget*)> edit) {
        // Holds its own copy of the edit function, because it runs when the dialog shows, after
        // this helper has returned.
        WhenModalShows([edit](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            // The change comes before OK, since OK ends the dialog and its caller then reads the
            // frame.
            edit(shell->HostedFrame);
            shell->OKBut->click();
        });
    }

    std::string filter;
    int m_savedUnit = 0;
};

TEST_F(LegendPage, BindingDrawsThePreviewAndWritesTheIncludeFlags) {
    auto frame = Bound();
    EXPECT_EQ(frame->PreviewFile(), m_root.path() + "temp/legend.emf");
    EXPECT_TRUE(std::filesystem::exists(frame->PreviewFile()));
    EXPECT_TRUE(frame->CheckBox1->isChecked()) << "the undefined entry shows unless it says no";
    EXPECT_FALSE(frame->CheckBox2->isChecked());
    // Both flags are written by binding alone, without a click, and they agree with the two check
    // boxes.
    EXPECT_EQ(Key("legend", "include undefined"), "yes");
    EXPECT_EQ(Key("legend", "include footnote"), "no");
    EXPECT_EQ(Key("legend", "caption"), "Legend");
    EXPECT_EQ(frame->Edit2->text().toStdString(), "85.00") << "the default width in millimetres";
}

TEST_F(LegendPage, ThePreviewPageShowsTheLegendInTheViewerWithoutZoomButtons) {
    auto frame = Bound();
    ASSERT_NE(frame->view, nullptr);
    EXPECT_EQ(frame->view->FileName(), frame->PreviewFile());
    ASSERT_TRUE(frame->view->HasPicture());
    EXPECT_TRUE(frame->view->zoomControl->isHidden()) << "the zoom-buttons flag is cleared";
    EXPECT_EQ(frame->view->y(), frame->Button2->y() + ScaledPixels(30));
    EXPECT_EQ(frame->view->width(), frame->width());
    const int before = frame->view->PageHeight();
    frame->CheckBox2->setChecked(true);
    // One handler serves both check boxes, so it is also the call to make after changing the
    // footnote box.
    frame->CheckBox1Click();
    EXPECT_GT(frame->view->PageHeight(), before) << "the footnote makes the shown legend taller";
    // The viewer belongs to the first page only: tab 1 hides it and tab 0 brings it back.
    frame->TabsChange(1);
    EXPECT_TRUE(frame->view->isHidden()) << "the captions page has no picture";
    frame->TabsChange(0);
    EXPECT_FALSE(frame->view->isHidden());
}

TEST_F(LegendPage, GridRowsFollowTheBandsAndTheIncludedRows) {
    auto frame = Bound();
    frame->CheckBox2->setChecked(true);
    frame->CheckBox1Click();
    EXPECT_EQ(Key("legend", "include footnote"), "yes");
    // The title, three bands, the undefined entry and the footnote make six rows. The bands run
    // from the highest down, so band 3 comes right after the title.
    ASSERT_EQ(frame->grid->rowCount(), 6);
    const char* sections[] = {"legend", "band 3", "band 2", "band 1", "undefined", "footnote"};
    const char* items[] = {"Title", "3", "2", "1", "Null", "Note"};
    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(row);
        // Rows are counted from 1 here and in gridMouseDown, but from 0 in the table widget, hence
        // the row - 1 in the next check.
        EXPECT_EQ(frame->SectionOfRow(row), sections[row - 1]);
        EXPECT_EQ(frame->grid->item(row - 1, 0)->text().toStdString(), items[row - 1]);
    }
    EXPECT_EQ(frame->grid->item(3, 2)->text().toStdString(), "Low");

    frame->CheckBox1->setChecked(false);
    frame->CheckBox1Click();
    EXPECT_EQ(frame->grid->rowCount(), 5);
    EXPECT_EQ(frame->SectionOfRow(5), "footnote") << "the footnote moves up when the undefined row goes";
    frame->SetBandCount(2);
    // With the undefined row already gone, two bands leave the title, band 2, band 1 and the
    // footnote.
    EXPECT_EQ(frame->grid->rowCount(), 4);
    EXPECT_EQ(frame->SectionOfRow(2), "band 2");
}

TEST_F(LegendPage, TheWidthIsTypedInThePaperUnitAndStoredInMillimetres) {
    // Set before the frame binds, so the edit works in inches from the start.
    PaperSizeUnit = 1; // inches
    auto frame = Bound();
    frame->Edit2->setText("2");
    frame->Edit2Change();
    // 2 inches times 25.4 is 50.8 millimetres, stored with six decimals.
    EXPECT_EQ(Key("legend", "width"), "50.800000");
    frame->Edit2->setText("two");
    frame->Edit2Change();
    EXPECT_EQ(Key("legend", "width"), "50.800000") << "text that is no number is ignored";
}

TEST_F(LegendPage, CaptionsAreEditedAsLinesAndShownTopDown) {
    auto frame = Bound();
    int told = 0;
    frame->OnCaptionsChanged = [&told] { ++told; };
    AnswerNextShell([](QWidget* hosted) {
        auto* memo = dynamic_cast<QPlainTextEdit*>(hosted);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->toPlainText().toStdString(), "Mid");
        memo->setPlainText("Middle\nof the range");
    });
    // Row 3 is band 2 and column 2 is the caption. The click opens the memo and returns once the
    // queued answer has closed it.
    frame->gridMouseDown(3, 2); // band 2
    // A caption is one line in the file, so its line breaks are stored as "|" and turned back into
    // breaks in the grid.
    EXPECT_EQ(Key("band 2", "caption"), "Middle|of the range");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(frame->grid->item(2, 2)->text().toStdString(), "Middle\nof the range");

    // The title is asked through a plain input box and not the memo, so its answer is queued in a
    // different way.
    platform::SetNextInputAnswer(std::string("Parishes"));
    frame->gridMouseDown(1, 2);
    ASSERT_FALSE(platform::RecordedInputs().empty());
    EXPECT_EQ(platform::RecordedInputs().back().caption, "Enter legend title");
    EXPECT_EQ(platform::RecordedInputs().back().value, "Legend");
    EXPECT_EQ(Key("legend", "caption"), "Parishes");
    EXPECT_EQ(told, 1) << "the title is no item caption";

    // An empty answer stands for Cancel, which must leave the stored title alone.
    platform::SetNextInputAnswer(std::nullopt);
    frame->gridMouseDown(1, 2);
    EXPECT_EQ(Key("legend", "caption"), "Parishes") << "cancelled";
}

TEST_F(LegendPage, AnExtraSpaceIsAskedAsAPaperLengthAndShown) {
    auto frame = Bound();
    const double before = FilterLegendSize(filter).height;
    AnswerNextShell([](QWidget* hosted) {
        auto* value = dynamic_cast<TValue*>(hosted);
        ASSERT_NE(value, nullptr);
        value->Edit1->setText("2.5");
    });
    // The same row as a caption click, but column 1 asks for the space above or below the text as
    // a length.
    frame->gridMouseDown(3, 1); // band 2
    EXPECT_EQ(Key("band 2", "space"), "2.500000");
    EXPECT_EQ(frame->grid->item(2, 1)->text().toStdString(), PaperSizeText(2.5));
    // The extra space counts in full towards the legend's size: 2.5 millimetres stored make it 2.5
    // higher.
    EXPECT_DOUBLE_EQ(FilterLegendSize(filter).height, before + 2.5);

    // The title row has no extra space: nothing is asked (a dialog would be refused here).
    bool asked = false;
    QTimer refuser;
    // The timer can fire only while an event loop runs. If the click wrongly opened a dialog, that
    // dialog's own loop would let the timer note and reject it; with no dialog it never fires and
    // the flag stays false.
    QObject::connect(&refuser, &QTimer::timeout, [&asked] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    refuser.start(5);
    frame->gridMouseDown(1, 1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Key("legend", "space"), "<missing>");
}

TEST_F(LegendPage, SaveAsEmfCopiesThePreviewedLegend) {
    auto frame = Bound();
    RememberLocation(5, Maps()); // the picker opens there
    WhenModalShows([](QWidget* modal) {
        auto* picker = testsupport::PickerFrameOf(modal);
        ASSERT_NE(picker, nullptr);
        picker->Timer1Timer();
        picker->Edit1->setText("parishes.emf");
        // The picker must learn the typed name before OK, because setting the text in code may not
        // count as typing.
        picker->Edit1Change();
        static_cast<TKTdlg*>(modal)->OKBut->click();
        // Closes a picker that refused the name, so the test fails on the missing file rather than
        // waiting for ever.
        if (modal->isVisible())
            static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    frame->Button3Click();
    const std::string saved = Maps() + "parishes.emf";
    ASSERT_TRUE(std::filesystem::exists(saved));
    // Equal sizes are taken as the sign of a copy of the previewed file; the contents are not
    // compared.
    EXPECT_EQ(std::filesystem::file_size(saved), std::filesystem::file_size(frame->PreviewFile()));
}

TEST_F(LegendPage, TheFontDialogsStartFromTheDefaultsAndWriteAllFiveKeys) {
    auto frame = Bound();
    AnswerNextShell([](QWidget* hosted) {
        auto* font = dynamic_cast<TDlgFont*>(hosted);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FontName, "Arial");
        EXPECT_DOUBLE_EQ(font->Height, 4.5);
    });
    // The button passed in decides which font is edited: Button1 the title's, Button2 that of the
    // entries. OK without a change still writes all the keys, so the defaults end up in the file.
    frame->Button1Click(frame->Button1);
    EXPECT_EQ(Key("legend", "title bold"), "yes") << "the title is bold unless it says no";
    EXPECT_EQ(Key("legend", "title italic"), "no");
    EXPECT_EQ(Key("legend", "title font"), "Arial");
    EXPECT_EQ(Key("legend", "title height"), "4.500000");
    EXPECT_EQ(Key("legend", "title colour"), "0");

    AnswerNextShell([](QWidget* hosted) {
        auto* font = dynamic_cast<TDlgFont*>(hosted);
        ASSERT_NE(font, nullptr);
        EXPECT_DOUBLE_EQ(font->Height, 3.5);
    });
    frame->Button1Click(frame->Button2);
    EXPECT_EQ(Key("legend", "bold"), "no");
    // The entries' keys have no "title" prefix, and their height is stored as "font height" where
    // the title uses "title height".
    EXPECT_EQ(Key("legend", "font height"), "3.500000");
}

} // namespace
