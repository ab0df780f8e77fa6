// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Layer entries of a project file: the count [Map] "layers" and one section [Map-layer N] per
// layer, N from 1 (the lowest button of the on-screen layer manager) to the count. These
// routines create an entry, add files to it, name it, link a table to it and remove all
// entries; moving and deleting single entries go through the numbered-section list (nIniList).
// Everything is written through the profile functions at once; nothing reports failure other
// than the result of `AddProjectLayer`.

// Appends a new entry for the layer file in the given folder (written as given, normally with a
// trailing separator) and answers its number N. The entry gets "name" = "unknown" (until the
// caller names it), "directory", "files" = 0 and, when not empty, "label". A missing or
// unreadable count counts as no layers. A TIFF whose compression cannot be decoded is refused
// with "This TIFF compression not supported": -1, the project unchanged. A dBase, Access or
// Excel table asks first for its table and link column, then for its X, Y and style columns;
// either cancelled gives -1 with the project unchanged. The entry then gets the "data layer"
// keys (no table for dBase) and the link to the file as its database.
int AddProjectLayer(const std::string& projectFile, const std::string& directory,
                    const std::string& layerFile, const std::string& label);
int AddProjectLayerNoLabel(const std::string& projectFile, const std::string& directory,
                           const std::string& layerFile);

// Adds one file to layer N and answers the layer's file-type code. The first file fixes "file
// type" (its upper-case extension) and "colour depth": the bits per pixel of a bitmap or TIFF
// image (0 when it cannot be read), 24 for ECW, JPEG 2000 and MrSID images; a layer whose type
// is already stored keeps it and answers its code.
int32_t AddLayerFile(const std::string& projectFile, const std::string& filePath, int layerNumber);

void SetLayerName(const std::string& projectFile, const std::string& name, int layerNumber);
// Writes "database", "link column", "table", "on hit" = "database" and "hit-able" = "yes".
void SetLayerDataLink(const std::string& projectFile, int layerNumber, const std::string& database,
                      const std::string& table, const std::string& linkColumn);
// Deletes every entry, last first; "layers" ends at 0.
void RemoveAllLayers(const std::string& projectFile);

// "Map-layer " and the number, as the entries are written.
std::string LayerSection(int layerNumber);
// Selects the project's layer list for the numbered-section routines.
void SelectLayerList(const std::string& projectFile);
// [Map] "layers": -1 when missing or not a number.
int ReadLayerCount(const std::string& projectFile);
