// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Type codes of the column model (`Tcolumns`, data/ad_base), shared by every table class: the
// dBase tables report their columns' kinds as ColumnTypeText, ColumnTypeInteger,
// ColumnTypeYesNo, ColumnTypeDecimal and ColumnTypeDate, and the table reader passes them on.
// The numbers are stored in column definitions and table files.
enum ColumnType : int {
    ColumnTypeText = 1,
    ColumnTypeShortInteger = 2,
    ColumnTypeInteger = 3,
    ColumnTypeUnsigned = 4,
    ColumnTypeYesNo = 5,
    ColumnTypeDecimal = 6,
    ColumnTypeDate = 9,
    ColumnTypeTime = 10,
    ColumnTypeDateTime = 11,
    ColumnTypeBinary = 15,
    ColumnTypeWebPage = 18,
    ColumnTypeText20 = 19,
    ColumnTypeText40 = 20,
    ColumnTypeText255 = 21,
    ColumnTypeChar = 22,
    ColumnTypeWideText = 24,
    ColumnTypeMemo = 25,
    ColumnTypeChoice = 50,
    ColumnTypeColour = 51,
    ColumnTypePercent = 52,
    ColumnTypeFont = 53,
    ColumnTypeFile = 54,
    ColumnTypeBitmap = 55,
    ColumnTypeMultilineText = 56,
    ColumnTypeAngle = 57,
    ColumnTypeTilt = 58,
    ColumnTypeLongLat = 59,
    ColumnTypeTriplet = 60,
};
