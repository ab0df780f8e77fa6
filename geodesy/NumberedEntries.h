// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Numbered entries of the projection settings file: sections "<word> <n>" ("projection 3",
// "datum 1") counted by [<word>s] "<word>s", and keys "ellipsoid <n>" of section "ellipsoids"
// counted by its key "ellipsoids".
//
// The count is the file's word and can be anything; loops visit only the entries the file
// actually holds, so a wild count cannot run them on and on. Names match without regard to
// case and blanks round them; the number must be written plainly ("datum 01" is no entry).

// The numbers n (1 to count) for which "<word> <n>" is one of the names, ascending, once each.
std::vector<int32_t> NumbersNamed(const std::vector<std::string>& names, const std::string& word,
                                  int32_t count);
// The numbers of the sections "<word> <n>" the file holds, 1 to count.
std::vector<int32_t> NumberedSections(const std::string& file, const std::string& word, int32_t count);
// The numbers of the keys "<word> <n>" that the section holds, 1 to count.
std::vector<int32_t> NumberedKeys(const std::string& file, const std::string& section,
                                  const std::string& word, int32_t count);
