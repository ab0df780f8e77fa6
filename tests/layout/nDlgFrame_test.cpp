// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgFrame.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "layout/nDlgFont2.h"
#include "layout/nDlgGeo.h"
#include "layout/nEasyPick.h"
#include "layout/nPageTemplates.h"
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

#include <map>
#include <string>

namespace {

using testsupport::HostedFrameOf;
using testsupport::ModalScript;

// The "frame-" keys of a section, by name.
std::map<std::string, std::string> FrameKeys(const std::string& file, const std::string& section) {
    std::map<std::string, std::string> keys;
    for (const std::string& line : platform::GetPrivateProfileSection(section, file)) {
        const size_t equals = line.find('=');
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. The "frame-" stays part of the key.
        if (line.rfind("frame-", 0) == 0 && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// Gives each test its own folder with a page of two map boxes and points the global ConfigFolder
// at it. Edit() runs the modal editor with a scripted user, and Key() then reads what was stored
// in the page. Box 1 starts with frame type 0, box 2 without any frame keys.
class FrameEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // ConfigFolder is a global: its value is kept before it is replaced, and it is replaced
        // before PageTemplatesFolder() is asked for a path. A failed ASSERT here makes gtest skip
        // the test body, while TearDown still runs.
        m_savedConfig = ConfigFolder;
        ConfigFolder = folder.path();
        ASSERT_TRUE(CreateFolderPath(PageTemplatesFolder()));
        page = folder.write("page.geo", "[project]\ntype=page\n[Map-box 1]\ntype=map\nwidth mm=180\nheight mm=120\n"
                                        "frame-type=0\n[Map-box 2]\ntype=map\nwidth mm=100\nheight mm=80\n");
    }
    void TearDown() override { ConfigFolder = m_savedConfig; }
    std::string Key(const std::string& section, const std::string& key) {
        std::string value;
        IniText(page, section, key, value);
        return value;
    }
    // The script has to be in place before OpenFrameEditor, which does not return until the dialog
    // is closed, so the action must end by clicking a button. The answer is true after OK and
    // false after Cancel.
    bool Edit(const std::string& section, std::function<void(TKTdlg&, TDlgFrame&)> action) {
        ModalScript script({[action](QWidget* modal) {
            TDlgFrame* frame = HostedFrameOf<TDlgFrame>(modal);
            ASSERT_NE(frame, nullptr);
            action(*static_cast<TKTdlg*>(modal), *frame);
        }});
        return OpenFrameEditor(page, section, 25000, 6000, 5000, 120, 180);
    }

    // The comma expression runs QtTestApp() for its effect and stores true. As the first member it
    // is initialised before the others, so the application exists before the rest of the fixture.
    bool m_application = (testsupport::QtTestApp(), true);
    testsupport::TempFolder folder;
    std::string page;

private:
    std::string m_savedConfig;
};

TEST_F(FrameEditorTest, ABoxWithoutFrameOpensWithoutCollarAndStoresTypeTen) {
    // Both start as the opposite of what is expected, so a script that did not run would fail the
    // checks instead of passing them.
    bool collar = true;
    bool widthEnabled = true;
    ASSERT_TRUE(Edit("Map-box 1", [&](TKTdlg& dialog, TDlgFrame& frame) {
        collar = frame.CollarBox->isChecked();
        widthEnabled = frame.WidthEdit->isEnabled();
        dialog.OKBut->click();
    }));
    EXPECT_FALSE(collar);
    EXPECT_FALSE(widthEnabled);
    // OK on an unchanged dialog already turns type 0 into 10, the type without a collar. The
    // preview numbers are stored with six decimals.
    EXPECT_EQ(Key("Map-box 1", "frame-type"), "10");
    EXPECT_EQ(Key("Map-box 1", "frame-preview scale"), "25000.000000");
    EXPECT_EQ(Key("Map-box 1", "frame-preview width"), "180.000000");
}

TEST_F(FrameEditorTest, UncheckingTheCollarDisablesTheBorderControls) {
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    ASSERT_TRUE(Edit("Map-box 1", [](TKTdlg& dialog, TDlgFrame& frame) {
        ASSERT_TRUE(frame.CollarBox->isChecked());
        EXPECT_TRUE(frame.TintList->isEnabled());
        // The handler runs inside setChecked: the border controls are disabled and the record goes
        // from type 15 to 10 at once, before OK is clicked.
        frame.CollarBox->setChecked(false);
        EXPECT_FALSE(frame.TintList->isEnabled());
        EXPECT_FALSE(frame.WidthEdit->isEnabled());
        EXPECT_EQ(frame.Record().type, 10);
        dialog.OKBut->click();
    }));
    EXPECT_EQ(Key("Map-box 1", "frame-type"), "10");
}

TEST_F(FrameEditorTest, CancelWritesNoChange) {
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    EXPECT_FALSE(Edit("Map-box 1", [](TKTdlg& dialog, TDlgFrame& frame) {
        frame.CollarBox->setChecked(false);
        dialog.CancelBut->click();
    }));
    EXPECT_EQ(Key("Map-box 1", "frame-type"), "15");
}

// Passes a frame from box 1 to box 2 through a definition file: the first editor run saves it as
// "coast", the second loads it, and the frame keys of both sections are compared. Each run relies
// on what the one before has left.
TEST_F(FrameEditorTest, ASavedDefinitionLoadsIntoAnotherBoxWithAllItsKeys) {
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    ASSERT_TRUE(Edit("Map-box 1", [](TKTdlg& dialog, TDlgFrame& frame) {
        frame.Record().gridHeavy = 15;
        frame.Record().titleLooseness = 135;
        frame.Record().topLeft = "Sheet 4";
        // SaveDefinitionClick opens a second modal dialog on top of the editor and blocks until it
        // closes, so its script must be ready first.
        ModalScript name({[](QWidget* modal) {
            auto* pick = HostedFrameOf<TEasyPick>(modal);
            ASSERT_NE(pick, nullptr);
            EXPECT_EQ(modal->windowTitle().toStdString(), "Choose or name new map frame definition");
            pick->Combo->setEditText("coast");
            static_cast<TKTdlg*>(modal)->OKBut->click();
        }});
        frame.SaveDefinitionClick();
        dialog.OKBut->click();
    }));
    const std::string definition = PageTemplatesFolder() + "coast.fra";
    ASSERT_TRUE(FileIsThere(definition));
    const auto saved = FrameKeys(page, "Map-box 1");

    ASSERT_TRUE(Edit("Map-box 2", [](TKTdlg& dialog, TDlgFrame& frame) {
        ModalScript pick({[](QWidget* modal) {
            auto* list = HostedFrameOf<TEasyPick>(modal);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(modal->windowTitle().toStdString(), "Choose map frame definition");
            // The folder was made for this test and holds the one definition saved above, so row 0
            // is "coast".
            list->List->setCurrentRow(0);
            static_cast<TKTdlg*>(modal)->OKBut->click();
        }});
        frame.LoadDefinitionClick();
        EXPECT_TRUE(frame.CollarBox->isChecked()) << "the controls show the loaded frame";
        dialog.OKBut->click();
    }));
    const auto loaded = FrameKeys(page, "Map-box 2");
    // The definition carries the preview of the box it was saved from, not the one given now.
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(Key("Map-box 2", "frame-top left"), "Sheet 4");
}

TEST(FrameEditorLists, TheHeavierLineEntryIsLabelledAsItIsStored) {
    const auto rows = HeavyLineRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], (std::pair<std::string, int32_t>{"15", 15}));
    const auto intervals = GridIntervalRows();
    ASSERT_EQ(intervals.size(), 15u);
    EXPECT_EQ(intervals[1], (std::pair<std::string, int32_t>{"1", 1}));
    // The label has thousands separators, while the stored number is the plain 5000000.
    EXPECT_EQ(intervals.back(), (std::pair<std::string, int32_t>{"5,000,000", 5000000}));
}

TEST_F(FrameEditorTest, AFontHeightOfHalfAMillimetreIsIgnored) {
    TKTdlg dialog;
    int calls = 0;
    auto* font = new TDlgFont2(nullptr, [&calls](TDlgFont2&) { ++calls; }, 2.5, "Arial");
    dialog.PlaceFrame(font);
    double afterHalf = 0;
    double afterThree = 0;
    int callsAfterHalf = -1;
    ModalScript script({[&](QWidget*) {
        font->HeightEdit->setFocus();
        font->HeightEdit->setText("0.5");
        // Height and count are sampled between the two entries: 0.5 must leave 2.5 and no call,
        // and 3 must then be taken with exactly one call.
        afterHalf = font->heightMM;
        callsAfterHalf = calls;
        font->HeightEdit->setText("3");
        afterThree = font->heightMM;
        dialog.OKBut->click();
    }});
    dialog.exec();
    EXPECT_EQ(callsAfterHalf, 0);
    EXPECT_EQ(afterHalf, 2.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(afterThree, 3);
}

TEST_F(FrameEditorTest, SettingUpTheMapBoxPageKeepsTheSavedView) {
    // The project has a view of its own (777, 888) that differs from the one saved with the box
    // (1234, 5678), so the checks can tell which was kept.
    const std::string project = folder.write("inset.geo", "[project]\ntype=map\n[Map]\ncentre x=777\ncentre y=888\n"
                                                          "metres per pixel=2\n");
    IniWriteText(page, "Map-box 2", "filename", project);
    IniWriteText(page, "Map-box 2", "frame-preview x", "1234");
    IniWriteText(page, "Map-box 2", "frame-preview y", "5678");
    IniWriteText(page, "Map-box 2", "frame-preview scale", "9000");
    TDlgGeo geo;
    geo.boxSection = "Map-box 2";
    geo.SetMode(true);
    geo.Setup(page);
    // The text is the same as written, without the six decimals that TakeProject gives its numbers
    // below, so Setup did not even rewrite the value.
    EXPECT_EQ(Key("Map-box 2", "frame-preview x"), "1234");
    EXPECT_EQ(Key("Map-box 2", "frame-preview y"), "5678");
    EXPECT_EQ(Key("Map-box 2", "frame-preview scale"), "9000");
    EXPECT_EQ(geo.projectFile, project);
    EXPECT_TRUE(geo.ClearBut->isEnabled());
    // Picking the project again takes its view.
    geo.TakeProject(project);
    EXPECT_EQ(Key("Map-box 2", "frame-preview x"), "777.000000");
    EXPECT_EQ(Key("Map-box 2", "frame-preview y"), "888.000000");
    // A box without a project is cleared and its missing previews take their defaults.
    TDlgGeo other;
    other.boxSection = "Map-box 1";
    other.Setup(page);
    EXPECT_EQ(Key("Map-box 1", "filename"), "");
    EXPECT_EQ(Key("Map-box 1", "frame-preview scale"), "50000");
}

TEST_F(FrameEditorTest, LooksAsItDid) {
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    QImage shot;
    // Cancel makes Edit answer false, hence ASSERT_FALSE. The picture must be taken before the
    // click closes the dialog.
    ASSERT_FALSE(Edit("Map-box 1", [&](TKTdlg& dialog, TDlgFrame&) {
        shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        dialog.CancelBut->click();
    }));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(testsupport::GoldenMismatch(shot, std::string(KTX_LAYOUT_TEST_DATA) + "/frame_editor.png"), "");
}

} // namespace
