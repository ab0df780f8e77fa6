// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"
#include "platform/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Symbol set files (".syb"): named collections of point symbols drawn as enhanced metafiles,
// each with a code, a name, a hot spot and a mirror flag. A style takes a symbol from a set when
// it says so (`TStyleRec::UsesSetSymbol`); [symbol sets] of the main configuration file maps
// each set code to the path of its file ("<base>" or "<configdir>" first, see nSymbFolder.h).
//
// Layout, little-endian:
//   0   uint32  marker 0xEDCFEDCF
//   4   int32   set code
//   8   46      set name: length byte and at most 45 characters
//   54  int32   number of entries
//   58  double  date, days since 30 December 1899
//   66  84      creator: length byte and characters (readers take at most 43)
//   150 50 × n  entries, then the metafiles of the entries one after the other
// Entry: int32 metafile length (0 or less: no symbol); int32 absolute file offset of the
// metafile, negated when the symbol is mirrored; uint16 hot x and hot y (percent of the width
// from the left and of the height, × 100); int32 symbol code; float aspect (width / height, not
// used for drawing); 30 bytes name (length byte and at most 29 characters). Texts are
// Windows-1252 on disk.
//
// Readers check before they trust: the entry count is cut to what the file holds and a metafile
// must lie inside the file, so a damaged set gives fewer symbols or none, never a huge
// allocation.

constexpr uint32_t kSymbolSetMarker = 0xEDCFEDCF;
constexpr size_t kSymbolSetHeaderBytes = 150;
constexpr size_t kSymbolEntryBytes = 50;
constexpr size_t kSymbolSetNameBytes = 46;
constexpr size_t kSymbolCreatorBytes = 84;
constexpr size_t kSymbolCreatorReadBytes = 44;
constexpr size_t kSymbolNameBytes = 30;
// Set codes are drawn from 0 to this; symbol codes of a folder from 0 to the second.
constexpr int32_t kHighestSetCode = 9999998;
constexpr int32_t kHighestSymbolCode = 65534;

struct TsymbHeader {
    uint32_t marker = kSymbolSetMarker;
    int32_t code = 0;
    std::string name;
    int32_t entries = 0;
    double date = 0;
    std::string creator;
};

struct TsymbEntry {
    int32_t length = 0;
    int32_t offset = 0;
    uint16_t hotX = 5000;
    uint16_t hotY = 5000;
    int32_t code = 0;
    float aspect = 0;
    std::string name;

    bool Mirrored() const { return offset < 0; }
};

// The one reader and writer of the header and entry layouts. The readers take a buffer that
// holds the header's 150 or the entry's 50 bytes.
TsymbHeader ReadSymbolSetHeader(const uint8_t* bytes);
void WriteSymbolSetHeader(std::vector<uint8_t>& out, const TsymbHeader& header);
TsymbEntry ReadSymbolEntry(const uint8_t* bytes);
void WriteSymbolEntry(std::vector<uint8_t>& out, const TsymbEntry& entry);
// The number of entries a file of that size holds: the header's count, 0 when negative, cut to
// the entries that fit in the file.
int32_t EntriesInFile(const TsymbHeader& header, uint64_t fileSize);

// True when the file begins with the marker.
bool IsSymbolSetFile(const std::string& path);
// The set code at byte 4 and the set name at byte 8 of the file; 0 and empty text when the file
// is too short or cannot be read.
int32_t SymbolSetCode(const std::string& path);
std::string SymbolSetName(const std::string& path);

// A random set code from 0 to 9999998 that no set of [symbol sets] in the main configuration
// file has.
int32_t FreshSymbolSetCode();
// A random code from 0 to `highest` that `taken` refuses not; after many refusals the last code
// drawn is taken as it is.
int32_t DrawFreshCode(int32_t highest, const std::function<bool(int32_t)>& taken);

// One loaded set file, as the symbol page of the style editor lists it.
class TsymbSet {
public:
    // Clears the entries and remembers the path. An existing file with the marker gives its
    // header and the entries that hold a symbol (the count is reduced by those dropped); one
    // without the marker is refused with the message "<path> is not a valid Kartolo symbol file"
    // and the set stays empty. A missing file makes a new empty set: a fresh set code, the name
    // "unnamed", the creator "Kartolo" and the date now. False when the file was refused.
    bool Load(const std::string& path);

    std::string Path;
    int32_t Code = 0;
    int32_t Count = 0;
    std::string Name;    // up to 45 characters
    std::string Creator; // up to 43 characters
    double Date = 0;
    std::vector<TsymbEntry> Entries;
    platform::MemoryStream Stream; // the file's bytes, freed with the object
};

// The symbol state that `LoadSetSymbol` and the point symbol painter (styles/nSymb.h) share, one
// for the whole program: the hot spot in percent of the symbol box (50, 50 is the centre), the
// aspect (width / height) of the metafile last loaded, and whether it is drawn mirrored (top and
// bottom exchanged). The painter resets the hot spot before it looks for a symbol, and keeps the
// built-in code (-1 for a set symbol) and colour of the symbol it drew last, and whether the
// caller asked for it mirrored sideways (which the painter does not do).
struct TSymbolState {
    double hotX = 50;
    double hotY = 50;
    double aspect = 1;
    bool mirrored = false;
    int builtInCode = -1;
    uint32_t builtInColour = 0;
    bool mirrorSideways = false;
};
extern TSymbolState SymbolState;

// The metafile of one symbol of the set file: a code of 0 or more is the first entry with that
// code, a negative code −(i + 1) is entry i. Nothing when there is no such entry, it holds no
// symbol, or its metafile is damaged; otherwise `SymbolState` gets the entry's hot spot, its
// mirror flag and the metafile's proportions. The caller owns the metafile.
std::unique_ptr<platform::EnhancedMetafile> LoadSetSymbol(const std::string& path, int32_t code);
