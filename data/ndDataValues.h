// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/nOS.h"

#include <QDate>

#include <cmath>
#include <cstdint>
#include <string>

// The values that the pages of the table editor read from their boxes.

// Day numbers (days since 30 December 1899) and the dates of the date boxes. A date box shows
// whole days: the time of a day number is dropped.
inline QDate DateBoxDateOf(TDateTime day) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(day)));
}

inline TDateTime DayNumberOfDateBox(const QDate& date) {
    return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(date));
}

// A box's text as a whole number: blanks round it allowed, nothing else.
inline bool WholeNumberOfBox(const std::string& text, int64_t& value) {
    const std::string trimmed = nOS::Tos::TrimBlanks(text);
    if (trimmed.empty())
        return false;
    size_t used = 0;
    try {
        value = std::stoll(trimmed, &used);
    } catch (...) {
        return false;
    }
    return used == trimmed.size();
}

// A box's text as a number, with a point or the desktop's decimal separator.
inline bool NumberOfBox(const std::string& text, double& value) {
    const std::string trimmed = nOS::Tos::TrimBlanks(text);
    return !trimmed.empty() && (ParseReal(trimmed, value) || nOS::OS().TryTextToReal(trimmed, value));
}
