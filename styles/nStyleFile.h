// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"

#include <cstdint>
#include <string>
#include <vector>

// Reading styles from style sets.
//
// A style set is a style set file (".stl"): slots with no header, each a 180-byte `TStyleRec`
// optionally followed by a 60-byte name (a length byte and at most 59 characters); the record
// size at byte 2 of the file is the size of every slot (180 or 240), and style N begins at
// byte N × record size. Or it is the style block that begins a drawing file (a path whose last
// character is "a" or "A"): its slots begin at byte 48, the record size is at byte 50, and the
// first record of the file (kind 14, its length at byte 26) holds them. Style numbers count
// from 0.
//
// Nothing here reports an error: a missing or unreadable set gives default styles and numbers
// as names. A record size below 180 cannot hold a style: such a set counts as missing, as does
// one whose file is too short to hold the record size. A drawing file whose first record is no
// style block holds no styles.
//
// All state is program-wide and used on the user-interface thread only.

// True for a path whose last character is "a" or "A": a drawing file with a style block.
bool IsDrawingFilePath(const std::string& path);

// Fills the record with style `number` of the set, ready for drawing:
// - a negative number leaves the record as it is (and only tints it);
// - the same path (compared exactly) and number as the last call copies the record (and
//   `LastStyleName`) that the last call made, without touching the file;
// - a slot past the end of the set, a slot without the signature, a missing file: the default
//   style of the number (`DefaultStyle`);
// - old records are upgraded (`UpgradeStyleRecord`), sizes and colours kept within their limits
//   (`ClampStyleRecord`), and the record is tinted by `StyleTint` (`ApplyStyleTint`).
// `LastStyleName` becomes the slot's 60-byte name when there is one, else the record's name.
//
// Sets are held in memory by path, so a layer's objects cost one file read however many there
// are. A held set (and a file found missing) is checked against the disk at most every quarter
// of a second, and read again when the file's size, modification time or identity changed;
// `ResetStyleCache` and the writers of style sets (nStyleWrite.h) make the next read look at
// once.
void ReadStyle(TStyleRec& style, const std::string& path, int32_t number);

// Forgets the style last read and every set held in memory: the next read goes to the file.
// Painters and editors call it before they draw a layer or fill a list from a set that may have
// changed.
void ResetStyleCache();

// Forgets what is held of one path (the writers of style sets call it after each write).
void ForgetStyleSet(const std::string& path);

// The number of styles of the set; 0 when the file cannot be read or holds no set.
int32_t StyleCount(const std::string& path);

// The name of style `number`: the record's name for 180-byte slots, else the slot's trailing
// name; the number in decimal when the name lies past the end of the set (or there is no set).
void ReadStyleName(const std::string& path, uint16_t number, std::string& name);

// Clears the list and adds the name of every style of a style set file, in file order. The slots
// begin at byte 0 whatever the path's name.
void ReadStyleNames(std::vector<std::string>& list, const std::string& path);

// The name of a style of a project layer: the layer's [Map-layer <n>] "styles" (missing reads
// "default"); "default" means the project's [map] "style set"; both resolved by the project path
// rule; a result without "." is "default.stl" in the program folder.
void LayerStyleName(const std::string& projectFile, int layerNumber, int styleNumber, std::string& name);

// The file name without its folder and its last four characters (the extension); "unnamed" when
// the file does not exist.
std::string StyleSetTitle(const std::string& path);

// How often a style set file was opened by the routines of this unit since the program started
// (for the benchmark and the tests of the held sets).
int64_t StyleSetFileOpens();
