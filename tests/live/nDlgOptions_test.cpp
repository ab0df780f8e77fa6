// SPDX-License-Identifier: GPL-3.0-or-later
// The small option frames of the live layer actions: snap distance, label numbering, marker.
#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nDlgMarker.h"
#include "live/nDlgNumber.h"
#include "live/nDlgSnap.h"
#include "live/nGobActions.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Tests the snap distance, label numbering and marker frames, some built directly and some inside
// the modal shell that hosts them. The fixture pins LinearUnit to 0, because lengths are shown and
// read in the current unit, and puts the old value back before the base tear-down. Where a modal
// question is asked, the handler that answers it has to be queued with WhenModalShows first, since
// the asking call returns only once the dialog has ended.
class OptionFrames : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        m_savedUnit = LinearUnit;
        LinearUnit = 0;
    }
    void TearDown() override {
        LinearUnit = m_savedUnit;
        LiveTest::TearDown();
    }
    int m_savedUnit = 0;
};

TEST_F(OptionFrames, SnapDistanceDefaultsToThreePixelsOnTheScreen) {
    TDlgSnap frame(nullptr);
    EXPECT_EQ(frame.Edit1->text().toStdString(), GroundLengthText(10));
    EXPECT_EQ(frame.Edit2->text(), "3.0");
    EXPECT_TRUE(frame.RadioButton2->isChecked());
    EXPECT_FALSE(frame.Edit1->isEnabled());
    EXPECT_TRUE(frame.CheckBox1->isChecked());
    // Apply takes the ground metres of one pixel and answers metres: 3.0 pixels at 2.5 give 7.5.
    EXPECT_DOUBLE_EQ(frame.Apply(2.5), 7.5);
    // Both distances are stored after Apply, with six decimals, though only the pixel one was in
    // use.
    EXPECT_EQ(Stored(Config(), "defaults", "snap metres"), "10.000000");
    EXPECT_EQ(Stored(Config(), "defaults", "snap pixels"), "3.000000");
    EXPECT_EQ(Stored(Config(), "defaults", "snap to vertices"), "yes");
}

TEST_F(OptionFrames, TheChosenWayDecidesTheDistance) {
    TDlgSnap frame(nullptr);
    frame.RadioButton1->click();
    EXPECT_EQ(Stored(Config(), "defaults", "snap to distance"), "yes");
    EXPECT_TRUE(frame.Edit1->isEnabled());
    EXPECT_FALSE(frame.Edit2->isEnabled());
    frame.Edit1->setText(QString::fromStdString(GroundLengthText(25)));
    // With the metres chosen the pixel size plays no part: 25 stays 25, where the pixels would
    // have given 7.5.
    EXPECT_DOUBLE_EQ(frame.Apply(2.5), 25);
    frame.RadioButton2->click();
    EXPECT_EQ(Stored(Config(), "defaults", "snap to distance"), "no");
    frame.Edit2->setText("not a number");
    // Text that is no number leaves the pixel count at 3, so a pixel size of 2 gives 6.
    EXPECT_DOUBLE_EQ(frame.Apply(2), 6);
    // The next dialog starts from what was stored.
    TDlgSnap again(nullptr);
    EXPECT_EQ(again.Edit1->text().toStdString(), GroundLengthText(25));
    EXPECT_TRUE(again.RadioButton2->isChecked());
}

TEST_F(OptionFrames, ACancelledSnapQuestionAnswersMinusOne) {
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    // A caller has to test for -1 before it uses the answer as a distance.
    EXPECT_EQ(AskSnapDistance(nullptr, "Snap to live layer"), -1);
}

TEST_F(OptionFrames, TheSeparatorIsOfferedOnlyForFormatsThatHaveOne) {
    const std::string script = m_folder.file("script.txt");
    IniWriteText(script, "step 1", "separator", "-");
    TDlgNumber frame(nullptr, script, "step 1");
    EXPECT_EQ(frame.ComboBox1->currentText(), "-");
    EXPECT_EQ(frame.ChosenFormat(), 0);
    struct Row {
        int code;
        bool separated;
    };
    // Rows are found by the format code in their user data, not by their place in the list. The
    // last pass leaves format 26 chosen, which the check of the stored format at the end relies
    // on.
    for (const Row& row : {Row{0, true}, Row{12, true}, Row{20, false}, Row{21, false}, Row{26, false}}) {
        for (int index = 0; index < frame.List->count(); ++index)
            if (frame.List->item(index)->data(Qt::UserRole).toInt() == row.code)
                frame.List->setCurrentRow(index);
        frame.ListClick();
        EXPECT_EQ(frame.ComboBox1->isEnabled(), row.separated) << row.code;
        EXPECT_EQ(frame.Label1->isEnabled(), row.separated) << row.code;
    }
    EXPECT_EQ(frame.List->count(), 16);
    // The separator list is disabled for format 26, yet its handler still stores the choice, and
    // as the word "space" instead of a blank.
    frame.ComboBox1->setCurrentIndex(1);
    frame.ComboBox1Change();
    EXPECT_EQ(Stored(script, "step 1", "separator"), "space");
    frame.CheckBox1->click();
    EXPECT_EQ(Stored(script, "step 1", "rounded to closest"), "yes");
    ASSERT_TRUE(frame.Apply());
    EXPECT_EQ(Stored(script, "step 1", "format"), "26");
}

// Adds a live layer with number 5 and an editing state that points at it. The pointer is borrowed;
// live is declared before editing, so it is destroyed after it.
class MarkerChoice : public OptionFrames {
protected:
    void SetUp() override {
        OptionFrames::SetUp();
        live.SetNumber(5);
        editing.live = &live;
    }
    TliveLay live;
    Tlive editing;
};

TEST_F(MarkerChoice, TheListHoldsEveryMarkerButTheCurrentOne) {
    std::string given;
    live.AddMarker("Well", given, 0, 0);
    TDlgMarker alone(nullptr, live, 0);
    EXPECT_EQ(alone.markers->count(), 0);
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    // The only marker is the current one, so nothing can be picked, and OK gives -1 as well.
    EXPECT_EQ(ChooseMarker(live, 0), -1);

    live.AddMarker("Gate", given, 30, 40);
    live.AddMarker("Barn", given, 60, 0);
    TDlgMarker frame(nullptr, live, 1);
    ASSERT_EQ(frame.markers->count(), 2);
    // The user data holds the marker's index in the layer. With marker 1 left out, rows 0 and 1
    // stand for markers 0 and 2, so a row number must not be used as a marker index.
    EXPECT_EQ(frame.markers->item(0)->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(frame.markers->item(1)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(frame.ChosenMarker(), -1);
}

TEST_F(MarkerChoice, AStraightLineJoinsTheChosenMarker) {
    std::string given;
    live.AddMarker("Gate", given, 30, 40);
    live.AddMarker("Barn", given, 60, 0);
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = static_cast<TDlgMarker*>(shell->HostedFrame);
        // Gate, marker 0, is the current one and isn't listed, so row 0 is Barn.
        frame->markers->setCurrentRow(0);
        shell->OKBut->click();
    });
    EXPECT_TRUE(RunVertexAction(321, 0, kMarkerActionKind, editing));
    std::vector<std::string> lines;
    live.ForEachObject([&](const gobRec& object, int64_t) {
        // Each object becomes one line of text, its kind followed by its vertices rounded to whole
        // numbers, so small differences in the stored coordinates don't matter.
        std::string text = std::to_string(object.kind) + ":";
        for (const PointXYF& vertex : VerticesOf(object))
            text += " " + std::to_string(std::lround(static_cast<double>(vertex.x))) + "," +
                    std::to_string(std::lround(static_cast<double>(vertex.y)));
        lines.push_back(text);
    });
    // Exactly one object was added, running from the current marker at 30,40 to the chosen one at
    // 60,0.
    EXPECT_EQ(lines, std::vector<std::string>{"1: 30,40 60,0"});
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(RunVertexAction(321, 0, kMarkerActionKind, editing));
}

TEST_F(OptionFrames, FramesLookAsBefore) {
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(new TDlgSnap(nullptr), "Snap to live layer"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/snap_distance.png"),
              "");
    EXPECT_EQ(testsupport::GoldenMismatch(
                  ShellPicture(new TDlgNumber(nullptr, m_folder.file("script.txt"), "step 1"),
                               "Generate Display labels based on co-ordinate"),
                  std::string(KTX_LIVE_TEST_DATA) + "/label_numbering.png"),
              "");
}

} // namespace
