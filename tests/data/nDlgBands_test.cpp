// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgBands.h"

#include "base/DateTime.h"
#include "base/bPolyIni.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Tests the value bands behind a column's filter, first the TvalueBands model alone and then the
// TDlgBands frame around it. The model is told how many values to expect, collects them and builds
// its band limits when the last one arrives. Limits and captions live in an ini file that is read
// when the limits are built and written when one moves, so many checks read that file back through
// Key. The frame tests drive the same model through its combo box, markers, edits and date
// pickers, and count how often the host is called back.
std::string Key(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

// The values 0, 10, ..., 100 (eleven), handed over in a shuffled order as a table gives them.
void AddTens(TvalueBands& bands) {
    // Neither the smallest nor the largest value comes last, so the minimum and maximum cannot be
    // right by luck of the order.
    const int order[] = {50, 0, 100, 30, 70, 10, 90, 20, 60, 40, 80};
    // The count has to come first: the model finishes its collection when the eleventh value has
    // been handed over.
    bands.SetValueCount(11);
    for (const int value : order)
        bands.AddValue(value);
}

class ValueBandsTest : public ::testing::Test {
public:
    // A new TvalueBands treats 0 as null, which would drop the 0 that many tests hand over as a
    // real value.
    void SetUp() override { m_bands.nullValue = -99; }
    testsupport::TempFolder m_folder;
    TvalueBands m_bands;
};

} // namespace

TEST_F(ValueBandsTest, NullValuesAreDroppedAndTheCollectionCompletesWithoutThem) {
    m_bands.SetValueCount(10);
    // Two values equal the null value and one is not a number, so the ten expected values shrink
    // to seven. The list ends with a null, so the collection has to complete on a value that is
    // itself dropped.
    const double values[] = {5, 3, -99, 8, std::numeric_limits<double>::quiet_NaN(), 1, 9, 2, 7, -99};
    int completions = 0;
    for (const double value : values)
        completions += m_bands.AddValue(value) ? 1 : 0;
    // AddValue returns true just once, on the call that completes the collection; callers can use
    // it as the signal to go on.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(m_bands.Complete());
    EXPECT_EQ(m_bands.ExpectedCount(), 7);
    // The values are kept sorted, whatever order they came in.
    EXPECT_EQ(m_bands.Values(), (std::vector<double>{1, 2, 3, 5, 7, 8, 9}));
    EXPECT_EQ(m_bands.DataMinimum(), 1);
    EXPECT_EQ(m_bands.DataMaximum(), 9);
    EXPECT_EQ(m_bands.Bands().size(), 4u) << "built with the default count";

    TvalueBands onlyNull;
    onlyNull.SetValueCount(1);
    EXPECT_FALSE(onlyNull.AddValue(0)) << "the null value 0 alone completes nothing";
    EXPECT_TRUE(onlyNull.Bands().empty());
}

// Mean and sample deviation from python3:
//   statistics.mean([3,7,7,19,24,31.5,40,41,58,60]), statistics.stdev(...)  -> 29.05, 20.6619
TEST_F(ValueBandsTest, StatisticsOfTheValues) {
    m_bands.SetValueCount(10);
    for (const double value : {60.0, 3.0, 41.0, 7.0, 31.5, 19.0, 7.0, 58.0, 24.0, 40.0})
        m_bands.AddValue(value);
    EXPECT_NEAR(static_cast<double>(m_bands.Mean()), 29.05, 1e-9);
    // The reference is given to four decimals, hence the wider tolerance than for the mean. It is
    // the sample deviation, which divides by one less than the number of values.
    EXPECT_NEAR(static_cast<double>(m_bands.Deviation()), 20.6619, 5e-5);
    EXPECT_EQ(m_bands.StatisticsLines(),
              (std::vector<std::string>{"Number of values: 10", "Minimum value: 3", "Maximum value: 60",
                                        "Mean: 29.0500", "Standard deviation: 20.6619"}));

    TvalueBands decimals;
    // The switch changes the minimum and maximum only; mean and deviation have four decimals
    // either way.
    decimals.threeDecimals = true;
    decimals.SetValueCount(1);
    // With a single value the sample formula would divide by zero. The deviation has to come out
    // as 0 instead.
    decimals.AddValue(2.5);
    EXPECT_EQ(decimals.StatisticsLines(),
              (std::vector<std::string>{"Number of values: 1", "Minimum value: 2.500", "Maximum value: 2.500",
                                        "Mean: 2.5000", "Standard deviation: 0.0000"}));
    EXPECT_TRUE(TvalueBands().StatisticsLines().empty());
}

TEST_F(ValueBandsTest, ValuesOnALimitCountInTheBandBelow) {
    AddTens(m_bands);
    ASSERT_EQ(m_bands.Bands().size(), 4u);
    // The limits are 0, 25, 50 and 75. A band holds what is above its limit up to and including
    // the next, so 25 belongs to band 0 and not to band 1. The lowest band also takes its own
    // limit, 0, or the minimum would be in no band. The top band reaches one past the maximum: 101
    // is in, 101.5 is out. Band 4 does not exist and holds nothing.
    const struct {
        int band;
        double value;
        bool in;
    } rows[] = {
        {0, 0, true},   {0, 25, true},     {1, 25, false}, {1, 25.5, true}, {3, 100, true},
        {3, 101, true}, {3, 101.5, false}, {0, -1, false}, {4, 50, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(m_bands.InBand(row.band, row.value), row.in) << row.band << " " << row.value;
    m_bands.CountValues();
    std::vector<int> counts;
    for (const TbandRec& band : m_bands.Bands())
        counts.push_back(band.count);
    // 0, 10 and 20 fall in the first band, 30 to 50 in the second, 60 and 70 in the third, 80 to
    // 100 in the last: eleven in all, none counted twice.
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 2, 3}));
    const std::vector<TvalueBands::TableRow> rows2 = m_bands.TableRows();
    ASSERT_EQ(rows2.size(), 4u);
    // The table runs from the highest band down. Its labels count from 1, while InBand and
    // BandCaption count from 0.
    EXPECT_EQ(rows2.front().band, "band 4");
    EXPECT_EQ(rows2.back().band, "band 1");
    // Three of eleven values are 27.27 percent, shown with one decimal.
    EXPECT_EQ(rows2.back().share, "27.3%");
    EXPECT_EQ(m_bands.BandCaption(1), "more than 25");
}

TEST_F(ValueBandsTest, FirstBuildReadsTheFileAndAChangedCountMakesEqualSteps) {
    const std::string file = m_folder.write(
        "filter.txt",
        "[filter]\nbands=4\n[band 1]\nvalue=0\n[band 2]\nvalue=30\n[band 3]\nvalue=x\n[band 4]\nvalue=90\n");
    // The file is named before the values arrive, so the first build can take its limits from
    // there.
    m_bands.SetFilterFile(file);
    AddTens(m_bands);
    std::vector<double> values;
    for (const TbandRec& band : m_bands.Bands())
        values.push_back(band.value);
    // Between 0 and 100 four equal steps are 25 wide, which gives band 3 the value 50 in place of
    // the unreadable entry.
    EXPECT_EQ(values, (std::vector<double>{0, 30, 50, 90})) << "band 3 holds no number: its equal step";

    // With true the limits are laid out anew and written: five steps over 100 are 20 wide, so 0,
    // 20, 40, 60 and 80.
    m_bands.ChangeBandCount(5, true);
    EXPECT_EQ(Key(file, "filter", "bands"), "5");
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Key(file, "band " + std::to_string(n), "value"), std::to_string((n - 1) * 20) + ".000000")
            << n;
    m_bands.ChangeBandCount(3, false);
    // With false the stored limits stay. Equal steps for three bands would have put the third at
    // about 66.7. BandValue counts bands from 1.
    EXPECT_EQ(m_bands.BandValue(3), 40) << "read back from the file";
    EXPECT_EQ(m_bands.BandValue(4), 0) << "no fourth band";
    EXPECT_EQ(Key(file, "filter", "bands"), "3");

    // A count this large could come from a damaged file. It is cut to the upper bound before that
    // many bands are made.
    m_bands.BuildBands(2000000000);
    EXPECT_EQ(m_bands.BandCount(), TvalueBands::kMostBands);
}

TEST_F(ValueBandsTest, FileValuesGoOnlyIntoLimitsThatExist) {
    // The file claims six bands but gives limits for only two, so its count and its content
    // disagree.
    const std::string file =
        m_folder.write("filter.txt", "[filter]\nbands=6\n[band 1]\nvalue=5\n[band 2]\nvalue=7\n");
    m_bands.SetFilterFile(file);
    EXPECT_TRUE(m_bands.Bands().empty()) << "without values no limit exists";
    EXPECT_EQ(m_bands.ScaleMinimum(), TvalueBands::kEmptyScaleMinimum);
    AddTens(m_bands);
    m_bands.BuildBands(2);
    // Naming the file again fills the two limits just built and does not grow them to the file's
    // six.
    m_bands.SetFilterFile(file);
    ASSERT_EQ(m_bands.Bands().size(), 2u);
    EXPECT_EQ(m_bands.BandValue(1), 5);
    EXPECT_EQ(m_bands.ScaleMinimum(), 5) << "band 1 is the scale's lower end";
}

TEST_F(ValueBandsTest, GradedLimitsArePointsWithRangesBetween) {
    m_bands.graded = true;
    m_bands.SetValueCount(10);
    for (int value = 0; value <= 90; value += 10)
        m_bands.AddValue(value);
    // In graded mode the limits include both ends, so four points over 0 to 90 lie 30 apart. Plain
    // bands would divide the same range by four.
    std::vector<std::string> captions;
    for (int i = 0; i < 4; ++i)
        captions.push_back(m_bands.BandCaption(i));
    EXPECT_EQ(captions, (std::vector<std::string>{"0", "30", "60", "90"}));
    m_bands.CountValues();
    const std::vector<TvalueBands::TableRow> rows = m_bands.TableRows();
    // Four points enclose three ranges, so there is one row less than there are limits.
    ASSERT_EQ(rows.size(), 3u);
    const std::string labels[] = {"3 - 4", "2 - 3", "1 - 2"};
    // The rows run from the top: 70 to 90, then 40 to 60, then 0 to 30. The lowest range also
    // holds the value on its lower point, which gives it four.
    const std::string counts[] = {"3", "3", "4"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].band, labels[i]);
        EXPECT_EQ(rows[i].count, counts[i]);
        EXPECT_TRUE(rows[i].filled);
    }
    m_bands.SetScaleMaximum(120);
    EXPECT_EQ(m_bands.BandValue(4), 120) << "the last point follows the scale's upper end";
}

TEST_F(ValueBandsTest, DatesStartTheScaleADayEarlyAndCaptionAsDates) {
    const std::string file = m_folder.write("dates.txt", "[filter]\ndata type=Date\n");
    m_bands.SetFilterFile(file);
    m_bands.dataType = 9;
    m_bands.SetValueCount(4);
    // 1 Mar 2004, 5 Mar 2004, 30 Jun 2004 and 1 Jan 2005 as day numbers (python: date - date(1899,12,30)).
    for (const double day : {38168.0, 38047.0, 38353.0, 38051.0})
        m_bands.AddDate(day);
    EXPECT_TRUE(m_bands.dateMode);
    // The earliest date is 38047. A value on a limit counts as below it, so the scale starts a day
    // earlier to keep that first date inside.
    EXPECT_EQ(m_bands.ScaleMinimum(), 38046);
    EXPECT_EQ(m_bands.BandCaption(0), "after 1 Mar 2004");
    // Index 1 is the second band, so the change shows up in the file under [band 2], value and
    // caption together.
    ASSERT_TRUE(m_bands.TrySetBandValue(1, 38051));
    EXPECT_EQ(m_bands.BandCaption(1), "after 5 Mar 2004");
    EXPECT_EQ(Key(file, "band 2", "value"), "38051.000000");
    EXPECT_EQ(Key(file, "band 2", "caption"), "after 5 Mar 2004");

    // The formats belong to the whole process, so they are saved here and put back at the end. The
    // check between uses EXPECT, which goes on after a failure and so always reaches that line.
    const DateTimeFormats saved = ProcessDateTimeFormats();
    SetShortDateFormat("d/m/yyyy", '/');
    // The statistics follow the short date format, unlike the captions with their month names. The
    // mean is 38154.75 and is cut down to its day, 38154 or 16 June; rounding would give the 17th.
    EXPECT_EQ(m_bands.StatisticsLines(),
              (std::vector<std::string>{"Number of values: 4", "Earliest date: 1/3/2004",
                                        "Latest date: 1/1/2005", "Mean: 16/6/2004"}));
    ProcessDateTimeFormats() = saved;
}

TEST_F(ValueBandsTest, MovedLimitsStopAHundredthOfTheScaleShortOfTheirNeighbours) {
    // Limits and captions are written with a point whatever the desktop's language.
    const testsupport::GermanLocale german;
    const std::string file = m_folder.write("filter.txt", "[filter]\n");
    m_bands.SetFilterFile(file);
    AddTens(m_bands);
    double lower = 0, upper = 0;
    // Index 2 is the third limit, at 50 between 25 and 75. A hundredth of the scale of 100 is 1,
    // which leaves 26 to 74.
    m_bands.AllowedRange(2, lower, upper);
    EXPECT_DOUBLE_EQ(lower, 26);
    EXPECT_DOUBLE_EQ(upper, 74);
    // Both ends of the range are themselves refused. The neighbours do not move, so the range is
    // the same for each row even after a value has been taken.
    const struct {
        double value;
        bool taken;
    } rows[] = {{26, false}, {26.01, true}, {73.99, true}, {74, false}, {200, false}};
    for (const auto& row : rows) {
        EXPECT_EQ(m_bands.TrySetBandValue(2, row.value), row.taken) << row.value;
        if (row.taken) {
            EXPECT_EQ(m_bands.BandValue(3), row.value);
        }
    }
    // The last accepted value is in the file; the refused 74 and 200 after it left no trace.
    EXPECT_EQ(Key(file, "band 3", "value"), "73.990000");
    EXPECT_EQ(Key(file, "band 3", "caption"), "more than 73.99");
    // The last limit has no band above it, so the scale's end at 100 takes that place, less the
    // same hundredth.
    m_bands.AllowedRange(3, lower, upper);
    EXPECT_DOUBLE_EQ(upper, 99) << "the last limit's upper neighbour is the scale's end";
    // The lower end of the scale and the limit of band 1 are one value, so moving the one rewrites
    // the other in the file.
    m_bands.SetScaleMinimum(-10);
    EXPECT_EQ(Key(file, "band 1", "value"), "-10.000000");
}

// ---- the frame

namespace {

class BandsFrameTest : public ::testing::Test {
public:
    void SetUp() override {
        // Qt needs an application object before the first widget is made.
        testsupport::QtTestApp();
        m_file = m_folder.write("filter.txt", "[filter]\ndata type=integer\nbands=4\n[band 1]\nvalue=0\n"
                                              "[band 2]\nvalue=25\n[band 3]\nvalue=50\n[band 4]\nvalue=75\n");
        m_frame = std::make_unique<TDlgBands>(nullptr);
        m_frame->Bands().nullValue = -99;
    }
    // The host's calling order with the values given.
    void Fill(const std::vector<double>& values, bool withCallback) {
        m_frame->BuildBands(4);
        m_frame->SetValueCount(0);
        m_frame->BuildBands(4);
        m_frame->SetValueCount(static_cast<int>(values.size()));
        for (const double value : values)
            m_frame->AddValue(value);
        // The callback is set after the values have completed, so m_changes counts only what a
        // test does afterwards.
        if (withCallback)
            m_frame->SetChangeCallback([this](TDlgBands&) { ++m_changes; });
        m_frame->SetFilterFile(m_file);
    }
    // The y value is a screen position. A marker moves under the pointer while it is dragged, so
    // its local position is worked out from where the widget is at each event; a fixed local y
    // would drift.
    void Mouse(QWidget* widget, QEvent::Type type, int y, Qt::MouseButtons buttons) {
        const QPointF local(5, y - widget->mapToGlobal(QPoint(0, 0)).y());
        QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        // The event is delivered at once and without an event loop, so a check on the next line
        // already sees its effect.
        QApplication::sendEvent(widget, &event);
    }
    // Members are destroyed in reverse order, so the frame goes before the folder that holds its
    // file.
    testsupport::TempFolder m_folder;
    std::string m_file;
    std::unique_ptr<TDlgBands> m_frame;
    int m_changes = 0;
};

std::vector<double> Tens() {
    std::vector<double> values;
    for (int value = 0; value <= 100; value += 10)
        values.push_back(value);
    return values;
}

} // namespace

TEST_F(BandsFrameTest, UsersCountChangeRewritesEqualStepsAndTellsTheHost) {
    Fill(Tens(), true);
    ASSERT_EQ(m_frame->BandList->currentText(), "4");
    ASSERT_NE(m_frame->Marker(3), nullptr);
    EXPECT_TRUE(m_frame->Marker(0)->isHidden()) << "band 1 is set through the lower edit";
    EXPECT_FALSE(m_frame->Marker(1)->isHidden());
    EXPECT_EQ(m_frame->MinEdit->text(), "0");
    EXPECT_EQ(m_frame->MaxEdit->text(), "100");

    // The list starts at two bands, so index 3 means five. Setting the index does not send
    // activated, which Qt keeps for a choice by the user; the test sends it itself.
    m_frame->BandList->setCurrentIndex(3);
    emit m_frame->BandList->activated(3);
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(Key(m_file, "filter", "bands"), "5");
    EXPECT_EQ(Key(m_file, "band 2", "value"), "20.000000");
    EXPECT_EQ(Key(m_file, "band 5", "value"), "80.000000");
    EXPECT_NE(m_frame->Marker(4), nullptr);
    // Asking for a marker past the last one gives null and not a failure.
    EXPECT_EQ(m_frame->Marker(5), nullptr);
    EXPECT_GT(m_frame->table->height(), 5 * 16) << "a row per band and the header";
}

// The filter editor reads the whole table again when the count changed; the values completing
// once more must not call it back (it would rescan without end), nor replace the user's limits.
TEST_F(BandsFrameTest, RescanFromTheCallbackIsNotCalledBack) {
    Fill(Tens(), false);
    // The callback does what the host does on a changed count: it clears the values, builds the
    // bands, hands over all eleven values and names the file again.
    m_frame->SetChangeCallback([this](TDlgBands& frame) {
        // This also ends a runaway: on a third call the assertion returns from the callback before
        // it starts another rescan.
        ASSERT_LT(++m_changes, 3) << "called back from its own rescan";
        frame.SetValueCount(0);
        frame.BuildBands(frame.Bands().BandCount());
        frame.SetValueCount(11);
        for (const double value : Tens())
            frame.AddValue(value);
        frame.SetFilterFile(m_file);
    });
    m_frame->BandList->setCurrentIndex(0);
    emit m_frame->BandList->activated(0);
    EXPECT_EQ(m_changes, 1);
    // Index 0 is two bands, so the second limit is at half the scale.
    EXPECT_EQ(m_frame->BandValue(2), 50);
    // This goes straight to the model, which writes 30 to the file. If the next completion laid
    // out equal steps, the limit would be back at 50.
    ASSERT_TRUE(m_frame->Bands().TrySetBandValue(1, 30));
    m_frame->SetValueCount(11);
    for (const double value : Tens())
        m_frame->AddValue(value);
    EXPECT_EQ(m_frame->BandValue(2), 30) << "the values completing again read the limits from the file";
    EXPECT_EQ(m_changes, 1);
}

TEST_F(BandsFrameTest, DraggedMarkerTakesValuesUpToItsNeighbours) {
    Fill(Tens(), true);
    TbandMarker* marker = m_frame->Marker(2);
    ASSERT_NE(marker, nullptr);
    // A point five pixels below the marker's top edge, in screen coordinates. The positions below
    // are counted from it.
    const int startY = marker->mapToGlobal(QPoint(0, 0)).y() + 5;
    const double perPixel = m_frame->ValuePerPixel();
    ASSERT_GT(perPixel, 0);
    Mouse(marker, QEvent::MouseButtonPress, startY, Qt::LeftButton);
    EXPECT_TRUE(m_frame->Dragging());
    Mouse(marker, QEvent::MouseMove, startY - 10, Qt::LeftButton);
    // Screen positions grow downwards, so ten pixels less raise the limit by ten times the value
    // of a pixel.
    EXPECT_NEAR(m_frame->BandValue(3), 50 + 10 * perPixel, 1e-9) << "upwards is a higher value";
    EXPECT_EQ(Key(m_file, "band 3", "value"), Real6Text(m_frame->BandValue(3)));
    // Far past band 4 (75): the marker stays where it last could go.
    for (int y = startY - 11; y > startY - 400; --y)
        Mouse(marker, QEvent::MouseMove, y, Qt::LeftButton);
    EXPECT_LT(m_frame->BandValue(3), 74);
    // Band 4 at 75 less a hundredth of the scale gives 74, which is not reached. The pointer moved
    // pixel by pixel, so the last accepted position is less than one pixel's value below that.
    EXPECT_GT(m_frame->BandValue(3), 74 - perPixel);
    Mouse(marker, QEvent::MouseButtonRelease, startY - 400, Qt::NoButton);
    EXPECT_FALSE(m_frame->Dragging());
    // A move without a pressed button would pull the limit back towards 50 if the release had not
    // ended the drag.
    Mouse(marker, QEvent::MouseMove, startY, Qt::NoButton);
    EXPECT_LT(m_frame->BandValue(3), 74) << "no drag after the release";

    const double dragged = m_frame->BandValue(3);
    // Qt sends textEdited for typing only and not for text set by code, so the test sends it to
    // stand for the user.
    emit marker->Edit->textEdited("12");
    EXPECT_EQ(m_frame->BandValue(3), dragged) << "below band 2 (25): ignored";
    emit marker->Edit->textEdited("6x");
    EXPECT_EQ(m_frame->BandValue(3), dragged) << "no number: ignored";
    // 60.5 lies between 26 and 74, the range left by bands 2 and 4, so it is taken and written
    // with its caption.
    emit marker->Edit->textEdited("60.5");
    EXPECT_EQ(m_frame->BandValue(3), 60.5);
    EXPECT_EQ(Key(m_file, "band 3", "caption"), "more than 60.5");
}

TEST_F(BandsFrameTest, DatePickerOutsideItsRangeIsPutBack) {
    m_file =
        m_folder.write("dates.txt", "[filter]\ndata type=Date\nbands=4\n[band 1]\nvalue=38047\n"
                                    "[band 2]\nvalue=38100\n[band 3]\nvalue=38200\n[band 4]\nvalue=38300\n");
    m_frame->Bands().dataType = 9;
    m_frame->BuildBands(4);
    m_frame->SetValueCount(4);
    for (const double day : {38047.0, 38051.0, 38168.0, 38353.0})
        m_frame->AddDate(day);
    // The frame is never shown in this test, so isVisible would be false for both. isVisibleTo
    // tells whether the widget would appear once the frame does.
    EXPECT_TRUE(m_frame->MinDate->isVisibleTo(m_frame.get()));
    EXPECT_FALSE(m_frame->MinEdit->isVisibleTo(m_frame.get()));
    EXPECT_EQ(DayNumberOfDate(m_frame->MinDate->date()), 38046) << "a day before the earliest date";
    // Named after the values, the file replaces the equal steps with its own limits, so band 3
    // stands at 38200 between 38100 and 38300.
    m_frame->SetFilterFile(m_file);
    TbandMarker* marker = m_frame->Marker(2);
    ASSERT_NE(marker, nullptr);
    const double before = m_frame->BandValue(3);
    marker->Picker->setDate(DateOfDayNumber(38400));
    // Markers count from 0, so marker 2 belongs to band 3. The date 38400 is past band 4 and has
    // to be refused.
    m_frame->DateChange(2);
    EXPECT_EQ(m_frame->BandValue(3), before);
    // The limit keeps its value and the picker goes back to it. A picker holds whole days, so a
    // limit with a fraction is compared without it.
    EXPECT_EQ(DayNumberOfDate(marker->Picker->date()), std::floor(before));
    marker->Picker->setDate(DateOfDayNumber(38168));
    m_frame->DateChange(2);
    EXPECT_EQ(m_frame->BandValue(3), 38168);
    EXPECT_EQ(Key(m_file, "band 3", "caption"), "after 30 Jun 2004");
}

// The frame as it shows a column's values in four bands, compared with a picture kept beside the
// tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(BandsFrameTest, ShowsTheDistributionTableAndStatistics) {
    Fill({3, 7, 7, 19, 24, 31.5, 40, 41, 58, 60, 12, 88, 90, 91, 95}, true);
    m_frame->show();
    // Layout and painting wait in the event queue; they have to run before the picture is taken.
    QApplication::processEvents();
    // No blinking text cursor in the picture.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const QImage image = m_frame->grab().toImage();
    const std::string goldenPath = std::string(KTX_DATA_TEST_DATA) + "/value_bands.png";
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(goldenPath)));
        // A run that writes the picture ends here, as comparing it with itself would prove
        // nothing.
        return;
    }
    const QImage golden(QString::fromStdString(goldenPath));
    ASSERT_FALSE(golden.isNull()) << goldenPath;
    // The stored picture may load in another pixel format, so it is converted to that of the
    // grabbed one first. Fewer than one in a hundred pixels may differ.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1),
              0.01);
    // The curve fills the graph's lower left in the light blue of the interface.
    const QPoint inside = m_frame->Graph->mapTo(m_frame.get(), QPoint(150, 230));
    // A small share of differing pixels could hide a missing curve, so one point inside it is
    // checked for its exact colour. The point is given in the graph's coordinates and mapped to
    // the frame, which is what the picture shows.
    EXPECT_EQ(image.pixelColor(inside), QColor(172, 200, 234));
}
