// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The names of the filter file that turns the values of one data column of a layer into
// drawing styles: an ini text with the sections [filter], [band 1] to [band N] (N counted from
// 1, no leading zeros), [undefined] for values that fall in no band, [legend] and [footnote].
// Every unit that reads or writes a filter file takes its names from here; the meaning of the
// bands is applied by the drawing's filter (render/nFilt).
namespace filterfile {

inline constexpr const char* kFilter = "filter";
inline constexpr const char* kUndefined = "undefined";

// Keys of [filter].
inline constexpr const char* kDataType = "data type";
inline constexpr const char* kMode = "mode";
inline constexpr const char* kColours = "colours";
inline constexpr const char* kGradedColours = "graded colours";
inline constexpr const char* kSubType = "sub-type";
inline constexpr const char* kBands = "bands";
inline constexpr const char* kMax = "max";
inline constexpr const char* kInclusive = "inclusive";

// Keys of a band and of [undefined].
inline constexpr const char* kValue = "value";
inline constexpr const char* kCaption = "caption";
inline constexpr const char* kStyle = "style";
inline constexpr const char* kColour = "colour";
inline constexpr const char* kSize = "size";
inline constexpr const char* kSymbolSize = "symbol size";
inline constexpr const char* kType = "type";
inline constexpr const char* kLineType = "line type";

// Texts of "data type" as the drawing compares them, in lower case; any other text is a number
// filter.
inline constexpr const char* kDateFilter = "date";
inline constexpr const char* kYesNoFilter = "yes/no";
inline constexpr const char* kTextFilter = "text string";

// Texts of "mode", compared in lower case.
inline constexpr const char* kAllKinds = "polygons, lines, and symbols";
inline constexpr const char* kPolygonsOnly = "polygons only";
inline constexpr const char* kLinesOnly = "lines only";
inline constexpr const char* kSymbolsOnly = "symbols only";
inline constexpr const char* kFillsOnly = "fills only";

// The section of band n (from 1).
inline std::string BandSection(int n) {
    return "band " + std::to_string(n);
}

} // namespace filterfile
