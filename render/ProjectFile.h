// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TmyIniFile;

// The project file (".geo", also page layouts, page templates and the scratch copies of the
// painters): an ini text whose sections and keys the painters read either from the whole file
// held in memory (`TmyIniFile`) or through the profile readers (base/bPolyIni). Both roads must
// give one answer for every key, so the typed reads below take the in-memory file and answer
// exactly as their profile twins do for the same file on disk:
//
//   ProjectText / ProjectTextOr   IniText / IniTextOr     "none" when missing, at most 254
//                                                          characters, "//" starts a comment
//   ProjectLowerOr                IniLowerOr
//   ProjectColour                 IniColour               number, "r,g,b", colour name, -1 missing
//   ProjectColourOr               IniColourOr             number or "r,g,b", else the default
//   ProjectDoubleOr               IniDoubleOr
//   ProjectYesNo                  IniYesNo                "yes" in any case is true
//
// Names are matched without regard to case; values lose the blanks round them and one pair of
// enclosing quotes, and a key or section written with blanks round its name is still found, as
// the profile engine finds it. The alternate key prefix of the profile readers is not applied
// here: the painters read the few keys that take it through the profile readers.
std::string ProjectText(const TmyIniFile& project, const std::string& section, const std::string& key);
void ProjectTextOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                   std::string& value, const std::string& defaultValue);
void ProjectLowerOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                    std::string& value, const std::string& defaultValue);
int32_t ProjectColour(const TmyIniFile& project, const std::string& section, const std::string& key);
int32_t ProjectColourOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                        int32_t defaultValue);
double ProjectDoubleOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                       double defaultValue);
bool ProjectYesNo(const TmyIniFile& project, const std::string& section, const std::string& key,
                  bool defaultValue);

// `ProjectText` under the alternate key prefix of the profile readers, as `IniText` reads: with
// a prefix in force, "<prefix>-<key>" first, and the key itself when that reads "none".
std::string ProjectPrefixedText(const TmyIniFile& project, const std::string& section,
                                const std::string& key);

// The stored value as the profile engine answers it (trimmed, unquoted, uncut); nothing when the
// section or key is missing.
std::optional<std::string> ProjectValue(const TmyIniFile& project, const std::string& section,
                                        const std::string& key);

// Names and defaults that several painters share.

// "map-layer " and the number, as the painters look the layer sections up (they are written
// "Map-layer " and the number; names match without regard to case).
std::string LayerSectionName(int layerNumber);
// [map] "layers", 0 when missing.
int32_t ProjectLayerCount(const TmyIniFile& project);
// [map] "pixels per mm": the screen's value when missing, 3.5 for 0 or less.
double ProjectPixelsPerMM(const TmyIniFile& project, double screenPixelsPerMM);
// [map] "furniture mode", 0 when missing.
int32_t ProjectFurnitureMode(const TmyIniFile& project);
// "file 1" to "file n" of a layer, n = [section] "files" (0 when missing): one name per number,
// "none" for a number without a key. Keys beyond n are never read, and numbers past the last
// "file <n>" key the section holds are left out (they would name no file).
std::vector<std::string> LayerFileNames(const TmyIniFile& project, const std::string& layerSection);
