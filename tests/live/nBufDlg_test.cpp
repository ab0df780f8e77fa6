// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nBufDlg.h"

#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Pins the global length unit to 0 for the length of a test, because the width is shown and
// compared as text, and then gives back the value found before.
class BufferFrame : public livetest::LiveTest {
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
    // Reads the entries in display order. An empty box gives an empty list, which is what the kind
    // without choices is compared with.
    static QStringList Choices(const TBufFrame& frame) {
        QStringList items;
        for (int index = 0; index < frame.OrientationBox->count(); ++index)
            items << frame.OrientationBox->itemText(index);
        return items;
    }
    int m_savedUnit = 0;
};

TEST_F(BufferFrame, WithoutSettingsTheFrameOffersOneZoneOfTenMetres) {
    TBufFrame frame(nullptr, 0);
    EXPECT_EQ(frame.Edit1->text().toStdString(), GroundLengthText(10));
    EXPECT_EQ(frame.bufferBox->currentText(), "1");
    EXPECT_EQ(frame.bufferBox->count(), 15);
    EXPECT_EQ(frame.OrientationBox->currentIndex(), 0);
    EXPECT_TRUE(frame.CheckBox1->isChecked());
    EXPECT_TRUE(frame.CheckBox2->isChecked());
    EXPECT_FALSE(frame.CheckBox3->isChecked());
    // Unusable stored values count as missing.
    IniWriteText(Config(), "buffer", "width", "-3");
    IniWriteText(Config(), "buffer", "buffers", "0");
    IniWriteText(Config(), "buffer", "orientation", "-1");
    IniWriteText(Config(), "buffer", "as polygons", "No");
    // Each number falls back by itself: -3 becomes 10, 0 becomes 1 and -1 becomes 0. The "No" is
    // usable and is accepted with a capital, although the dialog writes "no".
    const TbufferSettings settings = StoredBufferSettings();
    EXPECT_EQ(settings.width, 10);
    EXPECT_EQ(settings.buffers, 1);
    EXPECT_EQ(settings.orientation, 0);
    EXPECT_FALSE(settings.asPolygons);
}

TEST_F(BufferFrame, OrientationChoicesFollowTheKind) {
    struct Row {
        int kind;
        QStringList choices;
        bool residualShown;
        const char* keepText;
    };
    const Row rows[] = {
        {0, {"External buffer", "Internal buffer"}, true, "Keep original objects"},
        {1, {"Left hand buffer", "Right hand buffer", "Buffer on both sides"}, false, "Keep original object"},
        {2, {"External buffer", "Internal buffer", "Buffer on both sides"}, true, "Keep original object"},
        {3, {}, false, "Keep original object"},
    };
    // The frame is not shown in this test, so isVisible() would be false throughout; isVisibleTo()
    // asks whether a control would appear if the frame did.
    for (const Row& row : rows) {
        TBufFrame frame(nullptr, row.kind);
        EXPECT_EQ(Choices(frame), row.choices) << row.kind;
        EXPECT_EQ(frame.OrientationBox->isVisibleTo(&frame), row.kind != 3) << row.kind;
        EXPECT_EQ(frame.Label4->isVisibleTo(&frame), row.kind != 3) << row.kind;
        EXPECT_EQ(frame.CheckBox3->isVisibleTo(&frame), row.residualShown) << row.kind;
        EXPECT_EQ(frame.CheckBox2->text(), row.keepText) << row.kind;
    }
    // Residual polygons are kept only round an external buffer of a file.
    TBufFrame file(nullptr, 0);
    EXPECT_TRUE(file.CheckBox3->isEnabled());
    // Index 1 is the internal buffer. The box is then disabled but stays in its place.
    file.OrientationBox->setCurrentIndex(1);
    EXPECT_FALSE(file.CheckBox3->isEnabled());
}

TEST_F(BufferFrame, TheStepGetsTheStoredKeys) {
    IniWriteText(Config(), "buffer", "orientation", "1");
    const std::string script = m_folder.file("script.txt");
    // Registered before AskBufferZones because that call does not return until the dialog closes;
    // the lambda fills in the frame and presses the button from inside it.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = static_cast<TBufFrame*>(shell->HostedFrame);
        EXPECT_EQ(frame->OrientationBox->currentIndex(), 1);
        frame->Edit1->setText(QString::fromStdString(GroundLengthText(5)));
        // The list starts at 1, so index 2 means three buffers.
        frame->bufferBox->setCurrentIndex(2);
        frame->CheckBox1->setChecked(false);
        frame->CheckBox2->setChecked(false);
        shell->OKBut->click();
    });
    ASSERT_TRUE(AskBufferZones(script, "step 1"));
    struct Key {
        const char* key;
        const char* value;
    };
    for (const Key& key :
         {Key{"width", "5.000000"}, Key{"buffers", "3"}, Key{"orientation", "1"}, Key{"as polygons", "no"},
          Key{"keep residual", "no"}, Key{"keep originals", "no"}}) {
        // The answers go both to the step in the script and to the configuration, from which the
        // next dialog takes its start values.
        EXPECT_EQ(Stored(Config(), "buffer", key.key), key.value) << key.key;
        EXPECT_EQ(Stored(script, "step 1", key.key), key.value) << key.key;
    }
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(AskBufferZones(m_folder.file("other.txt"), "step 1"));
    // "none" is what Stored gives for a missing key, so a cancelled dialog has written no width.
    EXPECT_EQ(Stored(m_folder.file("other.txt"), "step 1", "width"), "none");
}

TEST_F(BufferFrame, FrameLooksAsBefore) {
    // An empty text means that the picture matches the stored one.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(new TBufFrame(nullptr, 0), "Generate buffer zone"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/buffer_zones.png"),
              "");
}

} // namespace
