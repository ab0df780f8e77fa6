// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Dates and times as the program stores them: a real number of days since 30 December 1899,
// the fraction being the time of day (local time).
using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day);
// False when the parts do not make a date of the calendar (years 1 to 9999).
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// A value that is not a number gives the zero date (30/12/1899); one outside the calendar gives
// its first or last day.
void DecodeDate(TDateTime date, int& year, int& month, int& day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond);

TDateTime Now();
TDateTime Today();
TDateTime TimeOfDayNow();
// Seconds since the Unix epoch (UTC) as a local date and time, and back.
TDateTime FromUnixSeconds(double seconds);
double ToUnixSeconds(TDateTime date);

// The process-wide date and time forms. A short date form is made of d, dd, m, mm, yy and yyyy
// with the date separator between; a long time form of h, hh, m (or n), mm (or nn), s and ss
// with the time separator. They start as "yyyy-mm-dd" and "hh:mm:ss".
struct DateTimeFormats {
    std::string shortDate = "yyyy-mm-dd";
    char dateSeparator = '-';
    std::string longTime = "hh:mm:ss";
    char timeSeparator = ':';
};
DateTimeFormats& ProcessDateTimeFormats();
void SetShortDateFormat(const std::string& format, char separator);
void SetLongTimeFormat(const std::string& format, char separator);

std::string DateToText(TDateTime date);
std::string TimeToText(TDateTime time);
// Reads a date in the order of the short date form (day, month and year as numbers at the date
// separator; a two-digit year falls within 50 years of now). False when it is no valid date.
bool TextToDate(const std::string& text, TDateTime& date);
// The date as "d/m/yyyy" without leading zeros: the form tables show and export files hold,
// whatever the desktop's date form.
std::string DayMonthYearText(TDateTime date);
// Reads "d/m/yyyy" (day, month and year as numbers at "/"); false when it is no valid date.
bool DayMonthYearToDate(const std::string& text, TDateTime& date);
// Reads hours and minutes, optionally seconds, at the time separator.
bool TextToTime(const std::string& text, TDateTime& time);
