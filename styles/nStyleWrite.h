// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Writing style set files (".stl", laid out as nStyleFile.h says): new sets of default styles,
// sets imported from style lists, and the range operations of the actions. Every writer here
// writes 240-byte slots (the record, with 240 in its size field, and a 60-byte name) and
// replaces its file whole (a temporary file renamed over it), so a failed or killed write leaves
// the old set as it was. After each write the set is forgotten by the style reader.

// Creates the set (replacing an old one) with `count` slots: slot i holds DefaultStyle(i) named
// "style i". False when the file cannot be written.
bool WriteDefaultStyleSet(const std::string& path, int32_t count);

// Copies the template set "ktx.st_" of the program folder to the path, or, without a template,
// writes a set of 10 default styles.
void MakeDefaultStyleFile(const std::string& path);

// Writes a style set from a style list; true when the target holds styles afterwards.
// A dBase table (file-type code 15) gives one style per record: the default style 0, then each
// column applied with `SetStyleKey` (the column name in lower case, the value as text); the
// slot's name is the "name" column. Any other file is a text list, one style per line:
//   Forest, 0, 128, 0                    a name and a fill colour as red, green and blue
//   Water, fill colour=255, line width=0.5   a name and key=value settings
//   name=Forest, "fill colour=0,128,0"   the same, with the name as a setting
// The first comma-separated field names the style (commas inside double quotes do not split);
// when the next field is a whole number, the next three are red, green and blue (each 0 to 255,
// all three needed); otherwise a name holding "=" keeps the text after it, and every further
// field holding "=" is a setting. The record keeps 13 characters of the name, the slot's name 59.
// A list that cannot be read or gives no style leaves the target as it was and answers false.
bool ImportStyleList(const std::string& source, const std::string& target);

// The range operations of the actions, on a style set file. Each does nothing when the file is
// missing, read-only or holds no set (a record size below 180).
//
// Copies the whole slot of style `source` over the slots first to last; slots past the end of
// the set are added (a gap before `first` filled with empty slots). Nothing when last < first or
// the source slot does not exist, or when the disk cannot hold the longer set ("Insufficent disk
// space").
void CopyStyleOverRange(const std::string& file, int32_t source, int32_t first, int32_t last);
// Sets the keys of the ini section on the records of styles first to last that the set holds:
// "fill colour", "line colour", "symbol colour" (colours above 0 only, so black cannot be set
// this way), "line width", "label height" (reals), "name", "font" (texts cut to the record's
// fields), "bold", "italic" ("yes" sets, anything else clears). Missing keys change nothing,
// nor does a range of fewer than three styles; the slots' trailing names stay.
void SetStylesFromIni(const std::string& file, int32_t first, int32_t last, const std::string& iniFile,
                      const std::string& section);
// Sets the fill colours of styles first to last evenly between those of the two end styles
// (which keep theirs). Nothing for a range of fewer than three styles, or when an end style is
// not in the set.
void GradeFillColours(const std::string& file, int32_t first, int32_t last);
