// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"

#include <cstdint>
#include <string>

// Typed access to any ini file of the program, by file, section and key.
//
// Conventions every caller relies on:
// - a missing key reads as the text "none" (files also store "none" for "no file");
// - in a text value "//" starts a comment: the text before it is kept, trimmed;
// - a text read holds at most 254 characters (2047 through `IniLongText`);
// - booleans are "yes"/"no", dates "d/m/yyyy", times "hh:mm:ss", reals have a point;
// - while an alternate key prefix is set, typed reads first try "<prefix>-<key>".
// No routine reports failure: an unreadable file reads as missing, a failed write is ignored.

void IniText(const std::string& file, const std::string& section, const std::string& key, std::string& value);
void IniLower(const std::string& file, const std::string& section, const std::string& key, std::string& value);
void IniTextOr(const std::string& file, const std::string& section, const std::string& key, std::string& value,
               const std::string& defaultValue);
void IniLowerOr(const std::string& file, const std::string& section, const std::string& key, std::string& value,
                const std::string& defaultValue);
void IniLongText(const std::string& file, const std::string& section, const std::string& key,
                 std::string& value);

// Integer or colour: an integer, three comma-separated integers (red, green, blue; red in the
// lowest byte) or a colour name; -1 when missing, 0 for any other text.
int32_t IniColour(const std::string& file, const std::string& section, const std::string& key);
int32_t IniColourOr(const std::string& file, const std::string& section, const std::string& key,
                    int32_t defaultValue);
// The colour texts of ini files and projects, read as `IniColour` and `IniColourOr` read them:
// `ColourOfText` takes the text in lower case and gives -1 for "none"; `ColourOfTextOr` gives the
// default for "none" and for a text that is neither a number nor red, green and blue.
int32_t ColourOfText(const std::string& lowerText);
int32_t ColourOfTextOr(const std::string& text, int32_t defaultValue);
// The colour names ("white", "black", "red", "green", "blue", "light gray", "mid gray",
// "yellow"; lower case): true with the colour's value for one of them.
bool NamedColourValue(const std::string& lowerName, int32_t& value);
bool IniYesNo(const std::string& file, const std::string& section, const std::string& key, bool defaultValue);
double IniReal(const std::string& file, const std::string& section, const std::string& key);
long double IniExtended(const std::string& file, const std::string& section, const std::string& key);
double IniDoubleOr(const std::string& file, const std::string& section, const std::string& key,
                   double defaultValue);
long double IniExtendedOr(const std::string& file, const std::string& section, const std::string& key,
                          long double defaultValue);
// As `IniDoubleOr`; a missing key is also written with the default.
double IniDoubleOrWrite(const std::string& file, const std::string& section, const std::string& key,
                        double defaultValue);
// Today's date (or the current time of day) when the text is no valid date (time).
TDateTime IniDate(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultText);
TDateTime IniTime(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultText);
bool IniReadStruct(const std::string& file, const std::string& section, const std::string& key, size_t size,
                   void* buffer);

void IniWriteText(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value);
void IniWriteInteger(const std::string& file, const std::string& section, const std::string& key, int64_t n);
void IniWriteReal(const std::string& file, const std::string& section, const std::string& key, double x);
void IniWriteReal6(const std::string& file, const std::string& section, const std::string& key, double x);
void IniWriteExtended(const std::string& file, const std::string& section, const std::string& key,
                      long double x);
void IniWriteYesNo(const std::string& file, const std::string& section, const std::string& key, bool flag);
void IniWriteDate(const std::string& file, const std::string& section, const std::string& key, TDateTime date);
void IniWriteTime(const std::string& file, const std::string& section, const std::string& key, TDateTime time);
void IniPutText(const std::string& file, const std::string& section, const std::string& key,
                const std::string& value);
void IniPutInteger(const std::string& file, const std::string& section, const std::string& key, int64_t n);
void IniPutReal(const std::string& file, const std::string& section, const std::string& key, double x);
void IniPutYesNo(const std::string& file, const std::string& section, const std::string& key, bool flag);

// Deletes the key; an empty key deletes the whole section.
void IniDeleteKey(const std::string& file, const std::string& section, const std::string& key);
// Makes the target section hold exactly the entries of the source section.
void IniCopySection(const std::string& sourceFile, const std::string& sourceSection,
                    const std::string& targetFile, const std::string& targetSection);
// Deletes item n of the list counted by "<item word>s" in the section, whose items are the
// sections "<item word> 1" to "<item word> <count>"; later items move down.
void IniDeleteNumberedItem(const std::string& file, const std::string& section, const std::string& itemWord,
                           int n);
// A count read from a section (of numbered keys such as "file 1" ... "file N") limited to 0 ..
// the number of entries the section holds: no list of keys in it can be longer, so a damaged
// count never drives a loop past what the file holds.
int IniCountWithin(const std::string& file, const std::string& section, int64_t count);
// Makes pending profile changes visible to other readers (a read of "junk.ini").
void FlushIniCache();
void SetIniKeyPrefix(const std::string& prefix);
const std::string& IniKeyPrefix();

// The texts the writers write, for callers that compose ini lines themselves.
std::string Real6Text(double x);
std::string ExtendedText(long double x);
