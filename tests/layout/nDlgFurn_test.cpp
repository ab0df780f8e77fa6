// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgFurn.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "layout/nDlgButton.h"
#include "layout/nDlgFurn1.h"
#include "layout/nDlgFurn2.h"
#include "layout/nDlgFrame.h"
#include "layout/nDlgGeo.h"
#include "layout/nFurniture.h"
#include "platform/Profile.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalScript.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::HostedFrameOf;
using testsupport::ModalScript;

// Opens the furniture box dialog through EditFurnitureBox with a scripted user and checks what its
// controls show and which keys end up in the box's section. A test first writes that section with
// Scratch(), then calls Run(), whose action works the dialog's frame and closes it by a button,
// and reads keys back with Key(). The steps share the scratch file box.ini, and controls write to
// it while the dialog is still open, so some checks are made inside the action.
std::vector<std::string> Rows(const QListWidget& list) {
    std::vector<std::string> rows;
    for (int k = 0; k < list.count(); ++k)
        rows.push_back(list.item(k)->text().toStdString());
    return rows;
}

bool Has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// PaperSizeUnit is global and one test sets it, so its value is kept in SetUp and put back in
// TearDown for the tests that follow.
class FurnitureDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedUnit = PaperSizeUnit;
    }
    void TearDown() override { PaperSizeUnit = m_savedUnit; }
    // Replaces the whole file, so nothing is left of an earlier section. The keys need their own
    // line ends.
    std::string Scratch(const std::string& keys) {
        return folder.write("box.ini", "[Map-box 1]\n" + keys);
    }
    std::string Key(const std::string& key) {
        std::string value;
        IniText(folder.file("box.ini"), "Map-box 1", key, value);
        return value;
    }
    // Runs the dialog, doing `action` with its frame once it shows.
    int Run(bool page, std::function<void(TKTdlg&, TDlgFurn&)> action) {
        ModalScript script({[action](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            TDlgFurn* frame = HostedFrameOf<TDlgFurn>(modal);
            ASSERT_NE(frame, nullptr);
            action(*dialog, *frame);
        }});
        // Blocks until the action has closed the dialog and passes on its answer; the tests meet 1
        // for OK and 3 for Delete.
        return EditFurnitureBox(folder.file("box.ini"), "Map-box 1", folder.file("view.geo"), page);
    }

    testsupport::TempFolder folder;

private:
    int m_savedUnit = 0;
};

TEST_F(FurnitureDialogTest, TheKindListDependsOnWhetherTheBoxIsOnAPage) {
    Scratch("type=title\n");
    for (bool page : {true, false}) {
        std::vector<std::string> rows;
        bool okEnabled = false;
        Run(page, [&](TKTdlg& dialog, TDlgFurn& frame) {
            rows = Rows(*frame.KindList);
            okEnabled = dialog.OKBut->isEnabled();
            EXPECT_EQ(frame.KindList->currentItem()->text().toStdString(), "Title");
            dialog.CancelBut->click();
        });
        EXPECT_EQ(Has(rows, "Main map frame"), page) << page;
        for (const char* viewOnly : {"Location map (*.geo)", "Zoomed detail (*.geo)", "Button control"})
            EXPECT_EQ(Has(rows, viewOnly), !page) << viewOnly;
        // The counts fit ten kinds common to both lists: one more on a page makes 11, three more
        // in a view make 13.
        EXPECT_EQ(rows.size(), page ? 11u : 13u);
        EXPECT_TRUE(okEnabled);
    }
}

TEST_F(FurnitureDialogTest, AKindTheListLacksOpensWithNoRowAndOkDisabled) {
    Scratch("type=bulls eye\neye choice=2\n");
    bool okEnabled = true;
    int selected = 0;
    std::string typeWhileOpen;
    Run(false, [&](TKTdlg& dialog, TDlgFurn& frame) {
        okEnabled = dialog.OKBut->isEnabled();
        selected = frame.KindList->currentRow();
        // Read before a row is chosen: opening has already turned the unlisted "bulls eye" into
        // "unknown", and choosing row 0 replaces that with "title" at once.
        typeWhileOpen = Key("type");
        frame.KindList->setCurrentRow(0); // Title, by the program
        EXPECT_TRUE(dialog.OKBut->isEnabled());
        EXPECT_EQ(Key("type"), "title");
        dialog.CancelBut->click();
    });
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(typeWhileOpen, "unknown");
}

TEST_F(FurnitureDialogTest, DeleteAnswersThreeAndLeavesTheSectionAsItWas) {
    const std::string keys = "type=title\ntitle=Harbour\nanchor=bottom right\nleft mm=10\nwidth mm=40\n";
    Scratch(keys);
    // The section is compared line by line, so a key that is added, dropped, moved or rewritten
    // would show.
    const auto before = platform::GetPrivateProfileSection("Map-box 1", folder.file("box.ini"));
    EXPECT_EQ(Run(false, [](TKTdlg& dialog, TDlgFurn&) { dialog.rightBut->click(); }), 3);
    EXPECT_EQ(platform::GetPrivateProfileSection("Map-box 1", folder.file("box.ini")), before);
}

TEST_F(FurnitureDialogTest, ControlsWriteTheirKeysAsTheyChange) {
    Scratch("type=title\ntitle=Old\n");
    // Lengths typed in inches are stored in millimetres: 12.5 x 25.4 = 317.5, written as
    // "317.500000".
    PaperSizeUnit = 1; // inches
    const int result = Run(false, [&](TKTdlg& dialog, TDlgFurn& frame) {
        frame.TitleEdit->setText("New title");
        // The list position is not what is stored: row 8 is written as text effect 11.
        frame.EffectList->setCurrentIndex(8); // "Translucent coloured relief"
        frame.StylePage->BackgroundList->setCurrentIndex(3);
        frame.StylePage->BackgroundChange();
        // The tab is brought forward first, since Qt gives the focus only to a widget that is
        // visible.
        frame.Tabs->setCurrentWidget(frame.LocationPage);
        QLineEdit* left = frame.LocationPage->Fields[0];
        left->setFocus();
        left->setText("12.5");
        // Fields[0] is stored as "left mm" and Fields[2] as "width mm".
        QLineEdit* width = frame.LocationPage->Fields[2];
        width->setFocus();
        width->setText("-2");
        frame.LocationPage->AnchorList->setCurrentIndex(3);
        dialog.OKBut->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Key("title"), "New title");
    EXPECT_EQ(Key("text effect"), "11");
    EXPECT_EQ(Key("background"), "transparent");
    EXPECT_EQ(Key("left mm"), "317.500000");
    EXPECT_EQ(Key("width mm"), "none") << "a negative size is not written";
    EXPECT_EQ(Key("anchor"), "bottom right");
}

TEST_F(FurnitureDialogTest, TheButtonListIsWrittenEvenWhenCancelled) {
    Scratch("type=button\ntitle=Go\nbuttons=1\nbutton 1-name=Harbour\nbutton 1-command=harbour.geo\n");
    Run(false, [&](TKTdlg& dialog, TDlgFurn& frame) {
        ASSERT_NE(frame.ButtonFrame, nullptr);
        TDlgButton& buttons = *frame.ButtonFrame;
        ASSERT_EQ(buttons.Items().size(), 1u);
        // "Add button" asks for the new entry in its own dialog.
        ModalScript item({[](QWidget* modal) {
            auto* editor = static_cast<TKTdlg*>(modal);
            // The fields are told apart by child order alone: the first is the name, preset to
            // "new", the second the command.
            auto edits = editor->HostedFrame->findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 2);
            EXPECT_EQ(edits[0]->text().toStdString(), "new");
            edits[0]->setText("Notes");
            edits[1]->setText("notes.pdf");
            editor->OKBut->click();
        }});
        buttons.AddClick();
        ASSERT_EQ(buttons.Items().size(), 2u);
        // The added entry is last and selected, so it can go up but not down; after one move it is
        // in row 0 and becomes button 1, ahead of Harbour.
        EXPECT_TRUE(buttons.UpBut->isEnabled());
        EXPECT_FALSE(buttons.DownBut->isEnabled());
        buttons.MoveUpClick();
        EXPECT_EQ(buttons.List->currentRow(), 0);
        dialog.CancelBut->click();
    });
    EXPECT_EQ(Key("buttons"), "2");
    EXPECT_EQ(Key("button 1-name"), "Notes");
    EXPECT_EQ(Key("button 1-command"), "notes.pdf");
    EXPECT_EQ(Key("button 2-name"), "Harbour");
    EXPECT_EQ(Key("type"), "button");
}

TEST_F(FurnitureDialogTest, AScaleBarSampleClickWritesItsChoice) {
    Scratch("type=scale bar\nscale choice=-1\n");
    Run(false, [&](TKTdlg& dialog, TDlgFurn& frame) {
        // isVisibleTo asks whether the widget would show if the frame did, so the answer does not
        // depend on the state of the windows around it.
        EXPECT_TRUE(frame.SampleList->isVisibleTo(&frame));
        EXPECT_FALSE(frame.TitleEdit->isVisibleTo(&frame));
        EXPECT_EQ(frame.SampleList->currentRow(), 0) << "a negative choice selects the first";
        EXPECT_EQ(frame.SampleList->count(), 4);
        // Here the row number itself is stored, unlike the text effect.
        frame.SampleList->setCurrentRow(2);
        dialog.OKBut->click();
    });
    EXPECT_EQ(Key("scale choice"), "2");
}

TEST_F(FurnitureDialogTest, ThePagesMainMapBoxSwitchesTheCalibratedFrameOnInTheFrameEditor) {
    Scratch("type=map\nwidth mm=180\nheight mm=120\nframe-type=0\n");
    std::string editor;
    Run(true, [&](TKTdlg& dialog, TDlgFurn& frame) {
        ASSERT_NE(frame.GeoFrame, nullptr);
        EXPECT_TRUE(frame.GeoFrame->CalibratedBox->isVisibleTo(&frame));
        EXPECT_FALSE(frame.GeoFrame->ChooseBut->isVisibleTo(&frame)) << "frame mode";
        // Clicking the box opens the frame editor as a second modal dialog, so its script is set
        // up before the click. The title is copied out because it is checked after that window has
        // closed.
        ModalScript frameEditor({[&editor](QWidget* modal) {
            editor = modal->windowTitle().toStdString();
            EXPECT_NE(HostedFrameOf<TDlgFrame>(modal), nullptr);
            static_cast<TKTdlg*>(modal)->OKBut->click();
        }});
        frame.GeoFrame->CalibratedBox->click();
        dialog.OKBut->click();
    });
    EXPECT_EQ(editor, "Frame editor");
    // The editor opened on a box without a frame: no collar, a calibrated frame of type 10.
    EXPECT_EQ(Key("frame-type"), "10");
}

TEST_F(FurnitureDialogTest, LooksAsItDid) {
    Scratch("type=title\ntitle=Harbour\nanchor=top left\nleft mm=10\ntop mm=10\nwidth mm=40\nheight mm=10\n");
    QImage shot;
    Run(false, [&](TKTdlg& dialog, TDlgFurn&) {
        // Grabbed before Cancel closes the dialog. If the action did not run, the image stays null
        // and the check below stops the test.
        shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        dialog.CancelBut->click();
    });
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(testsupport::GoldenMismatch(shot, std::string(KTX_LAYOUT_TEST_DATA) + "/furniture_dialog.png"), "");
}

} // namespace
