// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/dates.h"

#include "base/DateTime.h"

#include <gtest/gtest.h>

// Checks the date and time labels, the month names and the parts of today's date.
TEST(Dates, StampsForLabels) {
    EXPECT_EQ(DateStamp(31, 12, 2009), "31 Dec 2009");
    EXPECT_EQ(DateStamp(5, 2, 2001), "5 Feb 2001");
    // Hours, minutes and seconds are padded to two digits, unlike the day in DateStamp, so a time
    // always has 8 characters.
    EXPECT_EQ(TimeStampOf(EncodeTime(9, 5, 3)), "09:05:03");
    EXPECT_EQ(TimeStamp().size(), 8u);
}

TEST(Dates, MonthNamesWrapModuloTwelve) {
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(11), "November");
    EXPECT_EQ(MonthName(12), "December");
    EXPECT_EQ(MonthName(13), "January");
    EXPECT_EQ(MonthName(0), "December");
    // Zero wraps back to December, but -3 gives January, where counting back through the year
    // would reach September.
    EXPECT_EQ(MonthName(-3), "January");
}

TEST(Dates, TodayPartsAreToday) {
    int year, month, day;
    TodayParts(year, month, day);
    int y, m, d;
    DecodeDate(Today(), y, m, d);
    EXPECT_EQ(year * 10000 + month * 100 + day, y * 10000 + m * 100 + d);
}
