// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/dates.h"

#include "base/DateTime.h"

#include <cstdio>

// Turns dates and times into label texts; DateStamp shortens the names of MonthName, and TimeStamp
// passes the current time to TimeStampOf.
std::string MonthName(int month) {
    static const char* const names[] = {"December", "January", "February", "March",     "April",   "May",
                                        "June",     "July",    "August",   "September", "October", "November"};
    // The remainder takes the sign of the month: 14 gives 2, February, and -1 becomes January, but
    // -12 gives 0, December.
    int remainder = month % 12;
    if (remainder < 0)
        remainder = 1; // outside the calendar: January
    return names[remainder];
}

void TodayParts(int& year, int& month, int& day) {
    DecodeDate(Now(), year, month, day);
}

std::string DateStamp(int day, int month, int year) {
    return std::to_string(day) + " " + MonthName(month).substr(0, 3) + " " + std::to_string(year);
}

std::string TimeStamp() {
    return TimeStampOf(Now());
}

std::string TimeStampOf(double time) {
    int hour, minute, second, ms;
    DecodeTime(time, hour, minute, second, ms);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour, minute, second);
    return buffer;
}
