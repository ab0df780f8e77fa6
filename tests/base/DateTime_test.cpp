// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the conversions between calendar dates, times of day, texts and Unix seconds. A date is a
// count of days from 30 December 1899, with the time of day as its fraction. The text conversions
// depend on formats shared by the whole process, which the test of those texts changes and puts
// back.
TEST(DateTime, DaysSinceTheEpochOfStoredDates) {
    struct Row {
        int year, month, day;
        double serial;
    } rows[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2001, 2, 5, 36927}, {1800, 1, 1, -36522}};
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(EncodeDate(row.year, row.month, row.day), row.serial);
        int y, m, d;
        // The added 0.75 must not change the day, even before the epoch: -36522 + 0.75 is
        // -36521.25, which has to round down to -36522. Cutting off the fraction would give 2
        // January 1800.
        DecodeDate(row.serial + 0.75, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, row.year * 10000 + row.month * 100 + row.day);
    }
    TDateTime date = 0;
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, date));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, date));
    EXPECT_FALSE(TryEncodeDate(2000, 13, 1, date));
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeToItsEnds) {
    struct Row {
        double serial;
        // Year, month and day packed into one number: 10101 is 1 January of year 1. Not-a-number
        // decodes as day 0.
        int expected;
    } rows[] = {{-5.69735e+303, 10101}, {-1e9, 10101}, {1e300, 99991231}, {std::nan(""), 18991230}};
    for (const auto& row : rows) {
        int y = 0, m = 0, d = 0;
        DecodeDate(row.serial, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, row.expected) << row.serial;
        // Starting from -1 shows that DecodeTime writes its results, as untouched values would add
        // up to -4.
        int h = -1, mi = -1, s = -1, ms = -1;
        DecodeTime(row.serial, h, mi, s, ms);
        EXPECT_EQ(h + mi + s + ms, 0) << row.serial;
    }
}

TEST(DateTime, TimeOfDay) {
    const TDateTime t = EncodeTime(9, 5, 3, 250);
    int h, m, s, ms;
    DecodeTime(t, h, m, s, ms);
    // 9:05:03.250 packs to 90000000 + 500000 + 3000 + 250.
    EXPECT_EQ(h * 10000000 + m * 100000 + s * 1000 + ms, 90503250);
    TDateTime bad = 0;
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, bad));
}

TEST(DateTime, TextsInTheProcessForms) {
    const DateTimeFormats saved = ProcessDateTimeFormats();
    SetShortDateFormat("d/m/yyyy", '/');
    SetLongTimeFormat("hh:mm:ss", ':');
    EXPECT_EQ(DateToText(EncodeDate(2001, 2, 5)), "5/2/2001");
    EXPECT_EQ(TimeToText(EncodeTime(9, 5, 3)), "09:05:03");
    TDateTime date = 0;
    // Leading zeros are accepted on reading, though this format writes none. A two-digit year 01
    // is read as 2001 below.
    ASSERT_TRUE(TextToDate("05/02/2001", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2001, 2, 5));
    EXPECT_FALSE(TextToDate("2001-02-05", date));
    EXPECT_FALSE(TextToDate("32/1/2001", date));
    EXPECT_FALSE(TextToDate("", date));
    ASSERT_TRUE(TextToDate("5/2/01", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2001, 2, 5));
    TDateTime time = 0;
    ASSERT_TRUE(TextToTime("9:05", time));
    EXPECT_NEAR(time, EncodeTime(9, 5, 0), 1e-12);
    EXPECT_FALSE(TextToTime("9:60:00", time));
    SetShortDateFormat("yyyy-mm-dd", '-');
    EXPECT_EQ(DateToText(EncodeDate(2001, 2, 5)), "2001-02-05");
    ASSERT_TRUE(TextToDate("2001-2-5", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2001, 2, 5));
    // Assigns through the returned reference, so later tests in this process find the formats as
    // they were.
    ProcessDateTimeFormats() = saved;
}

TEST(DateTime, UnixSecondsRoundTrip) {
    const double seconds = 1'000'000'000.5;
    // The instant is about 37143.07 days, where a double still resolves less than a millisecond.
    EXPECT_NEAR(ToUnixSeconds(FromUnixSeconds(seconds)), seconds, 1e-3);
    EXPECT_LE(Today(), Now());
    EXPECT_LT(Now() - Today(), 1.0);
}

TEST(DateTime, DayMonthYearForm) {
    EXPECT_EQ(DayMonthYearText(EncodeDate(2021, 3, 5)), "5/3/2021");
    EXPECT_EQ(DayMonthYearText(EncodeDate(1999, 12, 31)), "31/12/1999");
    struct Case {
        const char* text;
        bool valid;
        int year, month, day;
    };
    // The refused texts have a day missing from that year, too few or too many parts, an empty
    // part, a letter, or nothing at all.
    const Case cases[] = {
        {"5/3/2021", true, 2021, 3, 5}, {"31/12/1999", true, 1999, 12, 31}, {"29/2/2023", false, 0, 0, 0},
        {"5/3", false, 0, 0, 0},        {"5//2021", false, 0, 0, 0},        {"a/3/2021", false, 0, 0, 0},
        {"5/3/2021/1", false, 0, 0, 0}, {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TDateTime date = -1;
        EXPECT_EQ(DayMonthYearToDate(c.text, date), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(date, EncodeDate(c.year, c.month, c.day)) << c.text;
        }
    }
}
