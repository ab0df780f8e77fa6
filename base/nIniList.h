// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Lists kept as numbered ini sections: the owner section holds the count under a count key and
// item n is the whole section "<owner>-<item word> n" (for example [Map] "layers" counts
// [Map-layer 1] ...). The routines keep the numbering dense and the count right.
//
// The list worked on is held in process-wide state: callers set the count key and the file
// before each series of operations. Item numbers outside the list change nothing.

extern std::string ListCountKey;
extern std::string ListOwnerSection;
extern std::string ListItemPrefix;
extern std::string ListFile;

void IniListSetCountKey(const std::string& key);
void IniListSetFile(const std::string& ownerSection, const std::string& itemWord, const std::string& file);

// The name of item n's section.
std::string IniListSectionName(int n);
// The count of the list (0 when missing or not a number).
int IniListCount();

// Exchanges the whole contents of items n and n + 1 (1 <= n < count).
void IniListSwapDown(int n);
// Exchanges items n - 1 and n (2 <= n <= count).
void IniListMoveUp(int n);
// Removes item n (1 <= n <= count), closing the gap.
void IniListDelete(int n);
// Opens an empty item at n (1 <= n <= count + 1) and answers its section name; empty when n is
// outside the list.
std::string IniListInsert(int n);
