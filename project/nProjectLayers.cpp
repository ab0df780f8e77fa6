// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nProjectLayers.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nIniList.h"
#include "base/nLanguage.h"
#include "base/nTypes.h"
#include "data/ndDataPick.h"
#include "raster/ImageFacts.h"
#include "vector/ndDataXY.h"

#include <charconv>

namespace {

// A stored whole number, or `fallback` when the key is missing or holds anything else.
int StoredInteger(const std::string& file, const std::string& section, const std::string& key, int fallback) {
    std::string text;
    IniText(file, section, key, text);
    int value = 0;
    const char* end = text.data() + text.size();
    // The whole text has to be a number: "12" gives 12, while "12a", " 12", an empty text and a
    // value too large for int all give the fallback. A minus sign is accepted, so callers deal
    // with negative values themselves.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? value : fallback;
}

} // namespace

std::string LayerSection(int layerNumber) {
    return "Map-layer " + std::to_string(layerNumber);
}

// The IniList calls take neither file nor section; they work on what is set here. Call this before
// inserting, counting or deleting layers.
void SelectLayerList(const std::string& projectFile) {
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", projectFile);
}

int ReadLayerCount(const std::string& projectFile) {
    // The -1 keeps a project without a usable count apart from one that stores 0 layers.
    return StoredInteger(projectFile, "Map", "layers", -1);
}

int AddProjectLayer(const std::string& projectFile, const std::string& directory,
                    const std::string& layerFile, const std::string& label) {
    // The type check and both dialogs come before the first write, so a refusal or a cancel
    // returns -1 with the project unchanged.
    const int32_t code = FileTypeOf(layerFile);
    if (code == FileTypeTiff && !TiffCompressionSupported(layerFile)) {
        TellUser("This TIFF compression not supported");
        return -1;
    }
    const bool tableLayer = code == FileTypeDbase || code == FileTypeAccess || code == FileTypeExcel;
    std::string table, linkColumn, xColumn, yColumn, styleColumn;
    if (tableLayer) {
        // The first dialog also fills in the table, which the column dialog then works on.
        if (!ChooseLinkColumnOfFile(layerFile, table, linkColumn))
            return -1;
        if (!ChooseXYColumns(layerFile, table, xColumn, yColumn, styleColumn))
            return -1;
    }
    const int count = ReadLayerCount(projectFile);
    // The new layer goes last: a stored count of 3 gives 4, and a missing count gives 1.
    const int number = (count < 0 ? 0 : count) + 1;
    SelectLayerList(projectFile);
    if (IniListInsert(number).empty())
        return -1;
    const std::string section = LayerSection(number);
    IniWriteText(projectFile, section, "name", TextOfId(9675, "unknown"));
    IniWriteText(projectFile, section, "directory", directory);
    // AddLayerFile counts up from this zero, so the first file added becomes "file 1".
    IniWriteInteger(projectFile, section, "files", 0);
    if (!label.empty())
        IniWriteText(projectFile, section, "label", label);
    if (tableLayer) {
        // A dBASE file is a single table, so this key is left out for it; "table" below is written
        // for all three kinds.
        if (code != FileTypeDbase)
            IniWriteText(projectFile, section, "data layer table", table);
        IniWriteText(projectFile, section, "data layer link", linkColumn);
        IniWriteText(projectFile, section, "data layer x col", xColumn);
        IniWriteText(projectFile, section, "data layer y col", yColumn);
        IniWriteText(projectFile, section, "data layer style col", styleColumn);
        IniWriteText(projectFile, section, "hit-able", "yes");
        IniWriteText(projectFile, section, "link column", linkColumn);
        // The layer's own file doubles as its database, joined on the same column that links the
        // data layer.
        IniWriteText(projectFile, section, "database", layerFile);
        IniWriteText(projectFile, section, "on hit", "database");
        IniWriteText(projectFile, section, "table", table);
    }
    return number;
}

int AddProjectLayerNoLabel(const std::string& projectFile, const std::string& directory,
                           const std::string& layerFile) {
    return AddProjectLayer(projectFile, directory, layerFile, {});
}

int32_t AddLayerFile(const std::string& projectFile, const std::string& filePath, int layerNumber) {
    const std::string section = LayerSection(layerNumber);
    std::string storedType;
    IniText(projectFile, section, "file type", storedType);
    int32_t code = 0;
    // The first file settles the type and colour depth for the whole layer. Later files add only
    // their name, and the returned code comes from the stored type, not from their own extension.
    if (storedType == "none") {
        IniWriteText(projectFile, section, "file type", UpperText(ExtensionOf(filePath)));
        code = FileTypeOf(filePath);
        if (code == FileTypeBitmap || code == FileTypeTiff)
            IniWriteInteger(projectFile, section, "colour depth", ImageBitDepth(filePath));
        // These formats get a fixed depth of 24 without the image being examined.
        if (code == FileTypeJpeg || code == FileTypeEcw || code == FileTypeJpeg2000 || code == FileTypeMrSid)
            IniWriteInteger(projectFile, section, "colour depth", 24);
    } else {
        // FileTypeOf expects a file name, so a stored "TIF" is passed as "layer.TIF".
        code = FileTypeOf("layer." + storedType);
    }
    // A negative stored count is treated as 0, so numbering still starts at 1. With 2 files
    // stored, the next one is written as "file 3", without its folder.
    const int files = std::max(StoredInteger(projectFile, section, "files", 0), 0) + 1;
    IniWriteInteger(projectFile, section, "files", files);
    IniWriteText(projectFile, section, "file " + std::to_string(files), FileNameOf(filePath));
    return code;
}

void SetLayerName(const std::string& projectFile, const std::string& name, int layerNumber) {
    IniWriteText(projectFile, LayerSection(layerNumber), "name", name);
}

// Writes the same five keys that AddProjectLayer sets for a table layer, so a layer of another
// kind answers a hit from the database too.
void SetLayerDataLink(const std::string& projectFile, int layerNumber, const std::string& database,
                      const std::string& table, const std::string& linkColumn) {
    const std::string section = LayerSection(layerNumber);
    IniWriteText(projectFile, section, "database", database);
    IniWriteText(projectFile, section, "link column", linkColumn);
    IniWriteText(projectFile, section, "table", table);
    IniWriteText(projectFile, section, "on hit", "database");
    IniWriteText(projectFile, section, "hit-able", "yes");
}

void RemoveAllLayers(const std::string& projectFile) {
    SelectLayerList(projectFile);
    // Runs from the last layer to the first, so a deletion cannot shift the numbers still to be
    // deleted. With no layers the loop does nothing.
    for (int n = IniListCount(); n >= 1; --n)
        IniListDelete(n);
}
