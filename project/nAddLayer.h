// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Adding a file, a list of files or a set of layer keys as a new layer of a project's working
// copy. The map frame runs these with its own steps filled in (rebuilding the layer manager,
// taking in the file's extent, redrawing); a step left empty is not run.
//
// A key list is a comma-separated text of items "key=value" (commas inside double quotes do not
// split it); its "filename" item names the file.

struct TaddLayerSteps {
    std::function<void()> rebuildLayerManager;
    // A metafile layer switches furniture mode on.
    std::function<void()> switchFurnitureOn;
    // The new layer's section ("Map-layer " and its number) for the frame's `layerSection`.
    std::function<void(const std::string& section)> setLayerSection;
    std::function<void(const std::string& file, bool isList)> takeInFileExtent;
    std::function<void()> redraw;
};

// The items of a key list as (key, value): the key is the text before the first "=", the value
// the text after it; an item without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> KeyListItems(const std::string& keyList);

// The layer name of a file: its name without folder and without its last four characters.
std::string LayerNameOfFile(const std::string& file);

// Whether the file can be a layer: it is there and not empty, a vector file whose front reads
// at least one object from it (a file of another kind under a vector extension gives none), and
// an image (other than ECW and MrSID, whose plugins may come later) that opens for drawing; its
// reader's reason, naming the file, goes into `fault`. Files of other kinds are taken as they are.
bool LayerFileIsUsable(const std::string& file, std::string& fault);
bool LayerFileIsUsable(const std::string& file);

// Adds one layer to the project. Without a file the key list's "filename" is the file; a key
// list without "filename" is written into the section after the last layer and the count is
// left as it is. A file that cannot be a layer (`LayerFileIsUsable`) is refused with the
// message "<file> is an invalid file", before anything is changed. The project is kept in "old.geo" in the
// temporary folder meanwhile; any failure puts it back whole, byte for byte, and shows "Add layer failed".
// Unless `skipSetUp` is set (or the file is a metafile), the new layer's set-up dialog is shown
// first; the layer's extent, the key list's items and the redraw follow only when it ends with
// OK, and Cancel there takes the layer out again.
// Answers the new layer's number, 0 when no layer was added.
int AddLayerToProject(const std::string& projectFile, const std::string& file, const std::string& keyList,
                      bool redraw, bool skipSetUp, const TaddLayerSteps& steps);

// Adds one layer made of the files listed in the list file, one per line, named after the
// folder of the first file. Answers its number, 0 when none was added.
int AddLayerListToProject(const std::string& projectFile, const std::string& listFile, bool redraw,
                          const TaddLayerSteps& steps);
