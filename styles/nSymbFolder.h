// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Symbol folders, the editable form of a symbol set, and the registration of set files.
//
// A symbol folder is a folder named after its set inside "symbols/" of the configuration folder,
// holding one ".emf" file per symbol and the index "symbol.ini":
//   [set]        "entries" (number of symbols), "code", "name", "creator", "date" (real, days
//                since 30 December 1899)
//   [symbol i]   for i = 1 to entries: "name", "file" (the ".emf" in the folder), "code",
//                "hot x" and "hot y" (percent), "invert" ("yes": mirrored), "aspect"
// `PackSymbolFolder` turns a folder into a ".syb" file (nSymbSet.h) and `UnpackSymbolSet` back.
//
// A folder's "file" values and new set names are names from outside: only plain names (no
// folder, no "." or "..") are taken; others are refused with a message and the symbol counts
// as missing. Counts read from "symbol.ini" are cut to the sections it holds.
//
// [symbol sets] of the main configuration file has one key per set: the set code in decimal,
// and as value the path of the set's ".syb" file beginning with "<base>" (program folder) or
// "<configdir>" (configuration folder), expanded by `ExpandFolderMacro` when used.

// The folder "symbols/" of the configuration folder, created when missing.
std::string SymbolsFolder();

// Makes the folder of a new set in "symbols/" with its "symbol.ini" (no symbols, a fresh set
// code, the creator "Kartolo", the date now) and registers the set as "<configdir>" followed by
// the name and ".syb". False, with a message, for a name that is no plain folder name or a set
// that exists already; false when the folder cannot be made.
bool NewSymbolFolder(const std::string& setName);

// Clears the list and adds the "name" of each symbol of the folder, in order.
void ListFolderSymbolNames(const std::string& iniPath, std::vector<std::string>& list);

// Adds (symbolNumber 0) or replaces (symbolNumber above 0) a symbol of the folder: a new symbol
// becomes the last one with a fresh code from 0 to 65534 that no symbol of the folder has; a
// replaced one keeps its code. The metafile is copied into the folder as the code followed by
// ".emf", and the symbol's section is written anew (name, file, hot x and hot y with six
// decimals, code, and "invert" = "yes" when mirrored). False, with nothing changed, when the
// source cannot be read or the folder cannot be made.
bool AddSymbolToFolder(const std::string& iniPath, const std::string& symbolName,
                       const std::string& sourceEmf, const std::string& folder, int symbolNumber, double hotX,
                       double hotY, bool mirrored);

// Writes the set file from the folder of the ini: the header from [set], one entry per symbol
// (a symbol whose ".emf" is missing gets an entry of length 0), then the metafiles. Nothing is
// written for a folder without symbols; false then, and when the file cannot be written or
// grows past what its 32-bit offsets reach.
bool PackSymbolFolder(const std::string& target, const std::string& iniPath);

// Writes "symbol.ini" and one ".emf" per symbol ("1.emf", "2.emf", ...) into the folder (made
// when missing). False for a file without the marker, or when the folder cannot be made.
bool UnpackSymbolSet(const std::string& setFile, const std::string& folder);

// Registers every ".syb" file of the program folder ("<base>") and then of the configuration
// folder ("<configdir>") under its set code, so a set in the configuration folder wins over one
// of the same code in the program folder. Files without the marker are passed over.
void RegisterSymbolSets();
