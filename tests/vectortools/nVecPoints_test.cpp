// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecPoints.h"

#include "platform/KeyState.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "vector/btypes.h"

#include <QComboBox>
#include <QPushButton>

#include <cmath>
#include <vector>

namespace {

// Checks how the vector-tools point page turns a table of texts into point objects. Angle parsing
// and the reading of a direction field are tested first as plain functions. The other tests open a
// CSV file in TVecPoints, set its combo boxes as a user would, and then scan extents or read
// points one record at a time. Opening must come first, because the choices are made from lists
// that hold the table's columns. The current record and the Escape key state are what connect one
// ReadPoint call to the next.
TEST(ParseAngle, LayoutsSignsAndClosingMarks) {
    struct Row {
        const char* text;
        int layout;
        double expected;
    };
    // In the packed layouts the last two whole digits are the smallest unit: 5130.5 is 51 +
    // 30.5/60 = 51.508333, and 0512530.0 is 51 + 25/60 + 30/3600 = 51.425. That is also why a lone
    // 30 reads as 0 degrees 30 minutes, 0.5.
    const Row rows[] = {
        {"5130.5", AngleDegMinPacked, 51.508333333},
        {"0512530.0", AngleDegMinSecPacked, 51.425},
        {"51:25:30", AngleDegMinSecColon, 51.425},
        {"51 25 30", AngleDegMinSecMarks, 51.425},
        {"51:30.5", AngleDegMinColon, 51.508333333},
        {"-12.25", AngleNumber, -12.25},
        // The sign belongs to the whole value, not to the degrees alone.
        {"-51:30", AngleDegMinColon, -51.5},
        {"-5130", AngleDegMinPacked, -51.5},
        {"-0512530", AngleDegMinSecPacked, -51.425},
        {"- 51 25 30", AngleDegMinSecColon, -51.425},
        // A closing mark leaves no empty last field.
        {"51\u00b030.5'", AngleDegMinMarks, 51.508333333},
        {"51\u00b025'30\"", AngleDegMinSecMarks, 51.425},
        {"-1\u00b030'", AngleDegMinMarks, -1.5},
        // Short and empty texts read missing parts as 0.
        {"30", AngleDegMinPacked, 0.5},
        {"51", AngleDegMinSecColon, 51},
        {"", AngleDegMinSecColon, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " in layout " + std::to_string(row.layout));
        // The expected values carry nine decimals, so 51.508333333 is about 3e-10 short of the
        // true quotient; the tolerance has to be wider than that.
        EXPECT_NEAR(ParseAngle(row.text, row.layout), row.expected, 1e-8);
    }
}

// The kind decides which of the three values counts. For kind 1 the text must be a whole direction
// word or its letter, in either case, so Wales stays positive although it starts with W, and an
// empty text is positive too. Kind 5 follows the logical value, while kinds 3 and 6 need a number
// above 0, so 0 itself is not positive. Kind 9 is positive even with W and -1.
TEST(PositiveSideOfField, ByColumnKind) {
    struct Row {
        int kind;
        const char* text;
        bool logical;
        double number;
        bool positive;
    };
    const Row rows[] = {
        {1, "W", false, 0, false},     {1, "west", false, 0, false}, {1, "S", false, 0, false},
        {1, "South", false, 0, false}, {1, "E", false, 0, true},     {1, "", false, 0, true},
        {1, "Wales", false, 0, true},  {5, "", true, 0, true},       {5, "", false, 0, false},
        {3, "", false, 2, true},       {6, "", false, -0.5, false},  {3, "", false, 0, false},
        {9, "W", false, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " '" + row.text + "'");
        EXPECT_EQ(PositiveSideOfField(row.kind, row.text, row.logical, row.number), row.positive);
    }
}

class PointTable : public testsupport::DialogTest {
protected:
    // Key state is set through free functions and belongs to no page, so a key left down here
    // would end the readings of a later test.
    void TearDown() override {
        platform::ReleaseAllKeys();
        DialogTest::TearDown();
    }
    // The file name is fixed, so a test that calls this twice reuses one path.
    std::string Csv(const std::string& text) { return m_folder.write("points.csv", text); }
    static std::string Chosen(const QComboBox* list) { return list->currentText().toStdString(); }
};

TEST_F(PointTable, DefaultsFallBackToLongLatAndCaption) {
    TVecPoints page;
    ASSERT_TRUE(page.OpenTable(Csv("\"NAME\",\"LONG\",\"LAT\",\"CAPTION\"\na,1,2,c\n"), "default"));
    EXPECT_EQ(Chosen(page.XColumn), "LONG");
    EXPECT_EQ(Chosen(page.YColumn), "LAT");
    EXPECT_EQ(Chosen(page.LabelColumn), "CAPTION");
    EXPECT_EQ(Chosen(page.IdColumn), "NAME") << "no ID column: the first entry";
    EXPECT_EQ(Chosen(page.StyleColumn), "[none]");
    EXPECT_EQ(page.XDirection->currentIndex(), 0);
    // Two fixed entries come before the table's columns, so column k stands at index 2 + k.
    EXPECT_EQ(page.YDirection->count(), 2 + 4);

    // The same page is opened again on a table holding both the preferred and the fallback names.
    // X, Y and LABEL win although long and LAT stand before them.
    ASSERT_TRUE(page.OpenTable(
        Csv("\"long\",\"X\",\"LAT\",\"Y\",\"LABEL\",\"CAPTION\",\"ID\"\n1,2,3,4,l,c,i\n"), "default"));
    EXPECT_EQ(Chosen(page.XColumn), "X");
    EXPECT_EQ(Chosen(page.YColumn), "Y");
    EXPECT_EQ(Chosen(page.LabelColumn), "LABEL");
    EXPECT_EQ(Chosen(page.IdColumn), "ID");
}

TEST_F(PointTable, RecordsBecomePointsWithDirectionsLabelsAndStyles) {
    TVecPoints page;
    ASSERT_TRUE(page.OpenTable(Csv("\"ID\",\"X\",\"Y\",\"LABEL\",\"STYLE\",\"EW\",\"NS\"\n"
                                   "p1,1:30,51:25:30,Mill,12.6,w,1\n"
                                   "p2,2:15,10:00,Inn,3,E,-1\n"),
                               "default"));
    page.Format->setCurrentIndex(AngleDegMinSecColon);
    // EW is the sixth column, number 5 counted from 0, behind the two fixed entries.
    page.XDirection->setCurrentIndex(2 + 5); // the EW column
    page.YDirection->setCurrentIndex(2 + 6); // the NS column, numeric
    // The limits start inside out so that the first point replaces all four.
    double xmin = 1e9, ymin = 1e9, xmax = -1e9, ymax = -1e9;
    page.ScanExtents(xmin, ymin, xmax, ymax);
    EXPECT_NEAR(xmin, -1.5, 1e-9);
    EXPECT_NEAR(xmax, 2.25, 1e-9);
    EXPECT_NEAR(ymin, -10, 1e-9);
    EXPECT_NEAR(ymax, 51.425, 1e-9);
    // The scan has to leave the table at its first record, or the ReadPoint below would miss p1.
    EXPECT_EQ(page.CurrentRecord(), 0);

    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(page.ReadPoint(obj.get()));
    EXPECT_EQ(obj->kind, ObjectPoint);
    EXPECT_EQ(GetObjectString(obj->id), "p1");
    EXPECT_EQ(GetObjectString(obj->name), "Mill");
    // The style text 12.6 is rounded, not cut off.
    EXPECT_EQ(obj->styleNumber, 13);
    ASSERT_EQ(obj->count, 1);
    EXPECT_NEAR(static_cast<double>(obj->first->x), -1.5, 1e-6) << "w negates X";
    EXPECT_NEAR(static_cast<double>(obj->first->y), 51.425, 1e-6);
    EXPECT_EQ(page.PercentRead(), 50);
    ASSERT_TRUE(page.ReadPoint(obj.get()));
    EXPECT_NEAR(static_cast<double>(obj->first->x), 2.25, 1e-6);
    EXPECT_NEAR(static_cast<double>(obj->first->y), -10, 1e-6) << "a number below 0 negates Y";
    EXPECT_EQ(obj->styleNumber, 3);
    // Both records are used up, so the read reports the end and the percentage reaches 100.
    EXPECT_FALSE(page.ReadPoint(obj.get()));
    EXPECT_EQ(page.PercentRead(), 100);
}

TEST_F(PointTable, EscapeEndsTheReadingAndReopenKeepsTheChoices) {
    TVecPoints page;
    const std::string file = Csv("\"ID\",\"X\",\"Y\"\na,1,1\nb,2,2\nc,3,3\n");
    ASSERT_TRUE(page.OpenTable(file, "default"));
    page.XDirection->setCurrentIndex(1);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(page.ReadPoint(obj.get()));
    EXPECT_NEAR(static_cast<double>(obj->first->x), -1, 1e-9) << "positive is West";
    // Two records are still unread, so only the held key can make this read fail. The record
    // number stays at 1, which shows that the refused read used nothing up.
    platform::SetKeyDown(platform::KeyEscape, true);
    EXPECT_FALSE(page.ReadPoint(obj.get()));
    platform::SetKeyDown(platform::KeyEscape, false);
    EXPECT_EQ(page.CurrentRecord(), 1);

    // Reopen goes back to the first record but leaves the direction chosen before it.
    ASSERT_TRUE(page.Reopen(file, "default"));
    EXPECT_EQ(page.XDirection->currentIndex(), 1);
    EXPECT_EQ(page.CurrentRecord(), 0);
    EXPECT_FALSE(page.OpenTable(m_folder.path() + "missing.csv", "default"));
}

TEST_F(PointTable, PreviewShowsTheTable) {
    TVecPoints page;
    ASSERT_TRUE(page.OpenTable(Csv("\"ID\",\"X\",\"Y\"\na,1,1\n"), "default"));
    std::string title;
    // The handler is set before the click because the click opens a modal window. It presses OK
    // from inside, and title is captured by reference so that it can be checked afterwards.
    testsupport::WhenModalShows([&title](QWidget* modal) {
        title = modal->windowTitle().toStdString();
        auto* shell = static_cast<TKTdlg*>(modal);
        shell->OKBut->click();
    });
    page.PreviewData->click();
    EXPECT_NE(title.find("points.csv"), std::string::npos) << title;
}

TEST_F(PointTable, PictureOfThePage) {
    auto* page = new TVecPoints;
    page->OpenTable(Csv("\"ID\",\"LONG\",\"LAT\",\"CAPTION\"\na,1,2,c\n"), "default");
    // An empty result means that the picture agrees with the stored one; otherwise the text
    // appears in the failure message.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(page, "Choose columns"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/point_table_page.png"),
              "");
}

} // namespace
