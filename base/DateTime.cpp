// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/DateTime.h"

#include "base/NumberFormat.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Converts between calendar fields, Unix seconds, text and a single number that counts days from
// 30 December 1899, with the time of day as its fraction. Dates pass through a count of days since
// 1 January of year 1 under the Gregorian leap rule, and a constant offset links the two counts.
// The short date and long time forms are shared by the whole process, so setting one changes both
// how later values are written and how text is read. The Try functions report invalid fields,
// while the plain encoders turn them into 0.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1 January of year 1 to the date, counted from 0.
long DaysFromCivil(int year, int month, int day) {
    long y = year - 1;
    // Counts the leap days of the completed years. For 2000 these are 1999 years with 499 - 19 + 4
    // = 484 leap days, so 1 January 2000 is day 730119.
    long days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + day - 1;
}

// Taking this off makes 30 December 1899 day 0; 1 January 2000 becomes 36526.
const long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Splits the text into unsigned whole numbers. Any malformed part, such as a sign, a letter or an
// empty field, empties the whole result, so callers need only check the count.
std::vector<int> Numbers(const std::string& text, char separator) {
    std::vector<int> numbers;
    std::string digits;
    bool any = false;
    // The added separator pushes the last number through the same branch as the others. A text
    // that already ends in one fails on the empty last part.
    for (char c : text + separator) {
        if (c == separator) {
            if (!any)
                return {};
            numbers.push_back(std::stoi(digits));
            digits.clear();
            any = false;
        } else if (c >= '0' && c <= '9') {
            // At most seven digits are taken, which keeps std::stoi within the range of int.
            if (digits.size() > 6)
                return {};
            digits += c;
            any = true;
        } else if (c == ' ') {
            // Blanks are skipped even between digits, so "1 2" reads as 12.
            continue;
        } else {
            return {};
        }
    }
    return numbers;
}

std::string Pad(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// Writes the form with its letter runs replaced by the values.
std::string FormatWith(const std::string& format, const std::string& letters, const int* values) {
    std::string out;
    for (size_t i = 0; i < format.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        const size_t which = letters.find(c);
        if (which == std::string::npos) {
            out += format[i++];
            continue;
        }
        // A run of one letter is one field, and its length sets the width: for 5 March 2024,
        // "dd/mm/yyyy" gives 05/03/2024 and "d/m/yy" gives 5/3/24.
        size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == c)
            ++run;
        int value = values[which];
        // One or two letters give the last two digits of the year, three or more give at least
        // four digits.
        if (c == 'y' && run <= 2)
            out += Pad(value % 100, 2);
        else if (c == 'y')
            out += Pad(value, 4);
        else
            out += run >= 2 ? Pad(value, 2) : std::to_string(value);
        i += run;
    }
    return out;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // The month is checked before DaysInMonth is reached, as the table lookup depends on it. On
    // failure the caller's date stays unchanged.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime date = 0;
    TryEncodeDate(year, month, day, date);
    return date;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    // Stored values come from files: one that is not a number reads as the zero date, and one
    // before the first or after the last day of the calendar as that day.
    const double firstDay = static_cast<double>(DaysFromCivil(1, 1, 1) - kEpochOffset);
    const double lastDay = static_cast<double>(DaysFromCivil(9999, 12, 31) - kEpochOffset);
    if (std::isnan(date))
        date = 0;
    // Clamping first keeps the cast in range. Rounding down rather than towards zero puts -0.25 on
    // 29 December 1899, and DecodeTime reads its fraction as 0.75, that is 18:00.
    long days = static_cast<long>(std::floor(std::clamp(date, firstDay, lastDay))) + kEpochOffset;
    // Walk by 400-year cycles, then years and months: plain and exact.
    year = 1 + static_cast<int>(days / 146097) * 400;
    // 400 Gregorian years have 146097 days, so the walk below takes at most 399 years. Day 730119
    // leaves four cycles and 145731 days, starts at 1601 and ends at 2000.
    days %= 146097;
    while (days >= (IsLeapYear(year) ? 366 : 365)) {
        days -= IsLeapYear(year) ? 366 : 365;
        ++year;
    }
    month = 1;
    while (days >= DaysInMonth(year, month)) {
        days -= DaysInMonth(year, month);
        ++month;
    }
    day = static_cast<int>(days) + 1;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    TDateTime time = 0;
    TryEncodeTime(hour, minute, second, millisecond, time);
    return time;
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond) {
    // Measured up from the day below, so times before the epoch also run forwards.
    double fraction = std::fabs(time - std::floor(time));
    if (!std::isfinite(fraction))
        fraction = 0;
    long ms = std::lround(fraction * 86400000.0);
    // Rounding can reach a full day just before midnight, which would read as hour 24; it is held
    // at 23:59:59.999.
    if (ms >= 86400000)
        ms = 86399999;
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    millisecond = static_cast<int>(ms % 1000);
}

TDateTime FromUnixSeconds(double seconds) {
    // Rounding down keeps the remainder added below from being negative: -0.5 splits into -1 and
    // 0.5.
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local {};
    localtime_r(&whole, &local);
    // A leap second can arrive as 60, which TryEncodeTime refuses and EncodeTime would turn into
    // midnight, so it is held at 59.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)) +
           (seconds - static_cast<double>(whole)) / 86400.0;
}

double ToUnixSeconds(TDateTime date) {
    int year, month, day, hour, minute, second, ms;
    DecodeDate(date, year, month, day);
    DecodeTime(date, hour, minute, second, ms);
    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value leaves it to mktime to decide whether daylight saving applies on that date.
    local.tm_isdst = -1;
    // The milliseconds are added apart because std::tm has no field for them.
    return static_cast<double>(std::mktime(&local)) + ms / 1000.0;
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return FromUnixSeconds(std::chrono::duration<double>(now).count());
}

TDateTime Today() {
    return std::floor(Now());
}

TDateTime TimeOfDayNow() {
    const TDateTime now = Now();
    return now - std::floor(now);
}

DateTimeFormats& ProcessDateTimeFormats() {
    static DateTimeFormats formats;
    return formats;
}

void SetShortDateFormat(const std::string& format, char separator) {
    ProcessDateTimeFormats().shortDate = format;
    ProcessDateTimeFormats().dateSeparator = separator;
}

void SetLongTimeFormat(const std::string& format, char separator) {
    ProcessDateTimeFormats().longTime = format;
    ProcessDateTimeFormats().timeSeparator = separator;
}

std::string DateToText(TDateTime date) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    const int values[] = {day, month, year};
    std::string format = ProcessDateTimeFormats().shortDate;
    // Works on a copy, so the stored form keeps its slashes and a later change of the separator
    // still takes effect.
    for (char& c : format) {
        if (c == '/')
            c = ProcessDateTimeFormats().dateSeparator;
    }
    return FormatWith(format, "dmy", values);
}

std::string TimeToText(TDateTime time) {
    int hour, minute, second, ms;
    DecodeTime(time, hour, minute, second, ms);
    std::string format = ProcessDateTimeFormats().longTime;
    // In a time form "m" means minutes, as "n" does.
    for (char& c : format) {
        if (c == 'n' || c == 'N')
            c = 'm';
        else if (c == ':')
            c = ProcessDateTimeFormats().timeSeparator;
    }
    // The order must match the letters "hms" passed below, as a letter's place picks its value.
    const int values[] = {hour, minute, second};
    return FormatWith(format, "hms", values);
}

bool TextToDate(const std::string& text, TDateTime& date) {
    // The text must use the separator that was set; a slash in the form does not count unless it
    // is that separator.
    const auto numbers = Numbers(text, ProcessDateTimeFormats().dateSeparator);
    if (numbers.size() != 3)
        return false;
    // The order of day, month and year follows the short date form.
    std::string order;
    for (char c : ProcessDateTimeFormats().shortDate) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the first of each letter counts: "mm/dd/yyyy" gives "mdy" and "yyyy-mm-dd" gives
        // "ymd".
        if ((lower == 'd' || lower == 'm' || lower == 'y') && order.find(lower) == std::string::npos)
            order += lower;
    }
    // A form that lacks one of the three fields falls back to day, month, year.
    if (order.size() != 3)
        order = "dmy";
    int day = 0, month = 0, year = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (order[i] == 'd')
            day = numbers[i];
        else if (order[i] == 'm')
            month = numbers[i];
        else
            year = numbers[i];
    }
    if (year < 100) {
        int thisYear, thisMonth, thisDay;
        DecodeDate(Now(), thisYear, thisMonth, thisDay);
        // A short year falls in the 100 years that begin 50 years before the current one. In 2024
        // they start at 1974: 80 becomes 1980, while 70 first becomes 1970, which is too early,
        // and so 2070.
        const int windowStart = thisYear - 50;
        year += windowStart / 100 * 100;
        if (year < windowStart)
            year += 100;
    }
    return TryEncodeDate(year, month, day, date);
}

bool TextToTime(const std::string& text, TDateTime& time) {
    const auto numbers = Numbers(text, ProcessDateTimeFormats().timeSeparator);
    // The seconds may be left out and then count as 0.
    if (numbers.size() < 2 || numbers.size() > 3)
        return false;
    return TryEncodeTime(numbers[0], numbers[1], numbers.size() == 3 ? numbers[2] : 0, 0, time);
}

// Uses a fixed form whatever date form is set, so DayMonthYearToDate can read the text back after
// the settings change.
std::string DayMonthYearText(TDateTime date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

bool DayMonthYearToDate(const std::string& text, TDateTime& date) {
    int32_t parts[3] = {0, 0, 0};
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        // The first two parts end at a slash and the third takes the rest of the text.
        const size_t slash = i < 2 ? text.find('/', from) : std::string::npos;
        if (i < 2 && slash == std::string::npos)
            return false;
        const std::string piece = text.substr(from, i < 2 ? slash - from : std::string::npos);
        if (piece.empty() || !ParseInteger(piece, parts[i]))
            return false;
        // After the third part this wraps round to 0, but the loop has ended by then.
        from = slash + 1;
    }
    // Unlike TextToDate, this takes the year as written: 24 means the year 24.
    return TryEncodeDate(parts[2], parts[1], parts[0], date);
}
