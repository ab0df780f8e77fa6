// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgUnits.h"

#include "base/OwnerDrawItems.h"
#include "base/nUnits.h"
#include "tests/project/LaySetUpFixture.h"

#include <QPlainTextEdit>

#include <memory>

namespace {

// The units service's settings are process-wide: each test puts them back.
class UnitsFrameTest : public projecttest::LaySetUpTest {
protected:
    // The values are kept by position, so the order of this list and the indexes in TearDown must
    // be changed together.
    void SetUp() override {
        LaySetUpTest::SetUp();
        m_saved = {PaperUnit, PaperSizeUnit, LinearUnit,    LinearDecimals,
                   AreaUnit,  AreaDecimals,  LatLongFormat, ProjectionCode};
    }
    void TearDown() override {
        PaperUnit = m_saved[0];
        PaperSizeUnit = m_saved[1];
        LinearUnit = m_saved[2];
        LinearDecimals = m_saved[3];
        AreaUnit = m_saved[4];
        AreaDecimals = m_saved[5];
        LatLongFormat = m_saved[6];
        ProjectionCode = m_saved[7];
        LaySetUpTest::TearDown();
    }
    // The texts of the list in the order shown, so that a whole list can be compared at once.
    std::vector<std::string> Items(const TownerDrawCombo* list) {
        std::vector<std::string> items;
        for (int i = 0; i < list->count(); ++i)
            items.push_back(list->itemText(i).toStdString());
        return items;
    }

private:
    std::vector<int> m_saved;
};

// "25,000" fails as a plain integer and is read once its comma is gone; 2500.6 is rounded to 2501.
// Blank lines and words are refused through the return value.
TEST(ScaleLines, ReadAsIntegersThenWithoutCommasThenRounded) {
    const struct {
        const char* line;
        bool read;
        int32_t scale;
    } rows[] = {
        {"25000", true, 25000}, {"25,000", true, 25000}, {"2500.6", true, 2501}, {" 1250 ", true, 1250},
        {"", false, 0},         {"   ", false, 0},       {"scale", false, 0},
    };
    for (const auto& row : rows) {
        int32_t scale = 0;
        EXPECT_EQ(ScaleOfLine(row.line, scale), row.read) << row.line;
        // The number is compared just for lines that were read. For a refused line the test
        // promises nothing about it.
        if (row.read) {
            EXPECT_EQ(scale, row.scale) << row.line;
        }
    }
}

TEST_F(UnitsFrameTest, FreeingWritesTheScalesOfNonEmptyLinesAndLeavesStaleKeys) {
    std::string stored = "[scales]\r\nscales=19\r\n";
    // Scale k is stored as k times 100, so a key left alone can be told by its value: scale 4 is
    // still 400 afterwards.
    for (int k = 1; k <= 19; ++k)
        stored += "scale " + std::to_string(k) + "=" + std::to_string(k * 100) + "\r\n";
    const std::string file = m_folder.write("ktd.ini", stored);
    // Created with new because the delete below is the step under test: it writes the scales.
    auto* frame = new TDlgUnits(nullptr, file);
    const int narrow = frame->width();
    frame->ShowScales(true);
    EXPECT_EQ(frame->width(), narrow + 100);
    // The frame itself is never shown, so isVisible would be false in any case. isVisibleTo asks
    // whether the list would appear along with the frame.
    EXPECT_TRUE(frame->ScalesMemo->isVisibleTo(frame));
    // The empty line takes no number. Three scales are stored, and 2500.6 becomes scale 2, not
    // scale 3.
    frame->ScalesMemo->setPlainText("25,000\n\n2500.6\n10000");
    delete frame;
    EXPECT_EQ(Key(file, "scales", "scales"), "3");
    EXPECT_EQ(Key(file, "scales", "scale 1"), "25000");
    EXPECT_EQ(Key(file, "scales", "scale 2"), "2501");
    EXPECT_EQ(Key(file, "scales", "scale 3"), "10000");
    EXPECT_EQ(Key(file, "scales", "scale 4"), "400") << "keys past the count stay";
    EXPECT_EQ(Key(file, "scales", "scale 19"), "1900");
}

// Two kinds of saving meet here. The linear decimals go to the project file at once, while the
// other settings change the program's values right away and reach the files when the frame is
// freed.
TEST_F(UnitsFrameTest, ChangesHoldAtOnceAndFreeingSavesBothFilesWhateverTheHost) {
    const std::string project = Project("[Units]\r\nlinear unit=3\r\narea unit=4\r\nlat/long format=2\r\n");
    const std::string live = m_folder.write("KTlive1.geo", "[Map]\r\nlayers=0\r\n");
    auto frame = std::make_unique<TDlgUnits>(nullptr, project);
    EXPECT_EQ(LinearUnit, 3) << "loaded into the program-wide settings";
    // The file holds the format without the 100 that the setting carries: 2 is loaded as 102, and
    // 105 is saved further down as 5.
    EXPECT_EQ(LatLongFormat, 102);
    EXPECT_EQ(frame->Linear->currentIndex(), 3);
    EXPECT_EQ(frame->AreaBox->currentText().toStdString(), "acres");
    EXPECT_EQ(frame->ComboBox1->currentIndex(), 2);
    EXPECT_TRUE(Posted().empty()) << "filling the lists changes nothing";
    // This file starts with no units at all, so whatever is found in it later was written when the
    // frame was freed.
    frame->SetSecondFile(live);

    frame->LinearDec->setCurrentIndex(3);
    EXPECT_EQ(LinearDecimals, 3);
    EXPECT_EQ(Key(project, "units", "linear dec places"), "3") << "written at once";
    frame->Paper->setCurrentIndex(1);
    EXPECT_EQ(PaperSizeUnit, 1);
    EXPECT_EQ(Key(project, "units", "paper size unit"), "<missing>") << "the other keys wait for the free";
    frame->ComboBox1->setCurrentIndex(5);
    EXPECT_EQ(LatLongFormat, 105);
    // Two messages for three changes: one for the linear decimals and one for the paper size unit.
    EXPECT_EQ(Posted(), (std::vector<std::string>{"1041:0", "1041:0"}))
        << "the lat/long format flags nothing";

    frame.reset();
    for (const std::string& file : {project, live}) {
        EXPECT_EQ(Key(file, "Units", "linear unit"), "3") << file;
        EXPECT_EQ(Key(file, "Units", "linear dec places"), "3") << file;
        EXPECT_EQ(Key(file, "Units", "paper size unit"), "1") << file;
        EXPECT_EQ(Key(file, "Units", "area unit"), "4") << file;
        EXPECT_EQ(Key(file, "Units", "lat/long format"), "5") << file;
        EXPECT_EQ(Key(file, "Units", "paper unit"), "0") << file;
        // The project never held this key. Freeing writes the settings in full, not just those the
        // user changed.
        EXPECT_EQ(Key(file, "Units", "area dec places"), "2") << file;
    }
    // The scales are left alone here because ShowScales was not called. Writing them regardless
    // would add a count to a project that has none.
    EXPECT_EQ(Key(project, "scales", "scales"), "<missing>") << "no scale list was shown";
}

// The lists keep their usual lengths of five and seven and repeat one word. The stored unit 2
// therefore still points at a valid row, and the project's own choice is not lost.
TEST_F(UnitsFrameTest, LatitudeAndLongitudeProjectShowsDegreesOnlyAndDisabled) {
    const std::string project = Project("[projection]\r\ncode=100\r\n[units]\r\nlinear unit=2\r\n");
    TDlgUnits frame(nullptr, project);
    EXPECT_EQ(Items(frame.Linear), std::vector<std::string>(5, "degrees"));
    EXPECT_EQ(Items(frame.AreaBox), std::vector<std::string>(7, "degrees"));
    EXPECT_FALSE(frame.Linear->isEnabled());
    EXPECT_FALSE(frame.AreaBox->isEnabled());
    // Decimal places still apply to degrees, so that list stays open.
    EXPECT_TRUE(frame.LinearDec->isEnabled());
    EXPECT_EQ(frame.Linear->currentIndex(), 2);
}

} // namespace
