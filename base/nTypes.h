// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The file-type registry of the program's own windows and tools, and the names of the map tools.
//
// A file-type code is a small integer naming a file format (0: any file or unknown). A name
// maps to a code by its extension word (the text after the last "."; a name without a dot is
// itself the word), a code maps back to its extension (without the dot; "*" for a code the
// registry does not know) and to the filter text of file dialogs. The library registry of the
// environment object (nOS) shares the codes 0 to 84 and a few more; a code obtained from one
// registry is never passed to the other. Codes are never stored in files: extension words are.

// One row of a registry: the extension words that give the code (comma-separated; empty for a
// code no lookup gives), the extension given back and the filter text (empty: composed from the
// extension as "EXT file (*.ext)").
struct TFileTypeRow {
    int32_t code;
    const char* words;
    const char* extension;
    const char* filter;
};

// The lookup shared by both registries. A name that no row lists gives the default; when the
// result is 0, the name holds a "." and names an existing file that starts with
// "BEGIN_USGS_DOQ_HEADER", the result is 13 (an orthoquad with a header, whatever its extension).
int32_t FileTypeInTable(std::span<const TFileTypeRow> table, const std::string& name, int32_t defaultCode);
std::string ExtensionInTable(std::span<const TFileTypeRow> table, int32_t code);
std::string FilterInTable(std::span<const TFileTypeRow> table, int32_t code);

// The rows of the main registry, for the library registry that shares most of them.
std::span<const TFileTypeRow> MainFileTypeTable();

int32_t FileTypeOf(const std::string& name);
int32_t FileTypeOrDefault(const std::string& name, int32_t defaultCode);
std::string FileTypeExtension(int32_t code);
std::string FileTypeFilter(int32_t code);
// True for the raster image formats: 3, 4, 5, 12, 13, 14, 100 and 131.
bool IsImageFileType(int32_t code);

// Map tools are numbered (1 zoom to box, 2 pan, 13 none, 20 to 31 drawing tools, ...) and stored
// in ini files by name. `ToolName` is empty for a code not in the table; `ToolShortName` is
// the caption of a tool button (the name up to its first blank, "Flood" for 26). `ToolCodeOf`
// reads a stored name back without regard to case; "none" and unknown names give 13.
std::string ToolName(int code);
std::string ToolShortName(int code);
uint8_t ToolCodeOf(const std::string& name);
