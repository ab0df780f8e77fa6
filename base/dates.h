// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Date and time texts for map labels.

// Today's local date.
void TodayParts(int& year, int& month, int& day);
// "5 Feb 2001": the day without leading zero, the month's first three letters, the year.
std::string DateStamp(int day, int month, int year);
// The local time of day as "hh:mm:ss".
std::string TimeStamp();
// The time of day of the given date and time as "hh:mm:ss".
std::string TimeStampOf(double time);
// The month's name; the number is taken modulo 12 (0 is December).
std::string MonthName(int month);
