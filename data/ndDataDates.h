// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"

#include <QDate>

#include <cmath>

// Day numbers (days since 30 December 1899) and the dates of the toolkit's date boxes, for the
// pages of the table editor. A date box shows whole days: the time of a day number is dropped.
inline QDate DateBoxDateOf(TDateTime day) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(day)));
}

inline TDateTime DayNumberOfDateBox(const QDate& date) {
    return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(date));
}
