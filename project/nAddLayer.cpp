// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nAddLayer.h"

#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_recent.h"
#include "base/nFileUtils.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "project/nLaySetUp.h"
#include "project/nProjectLayers.h"
#include "raster/LargeBitmap.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

namespace {

// An empty `std::function` throws `std::bad_function_call` when called, so the steps without
// arguments go through this test; the two that take arguments are tested where they are called.
void Run(const std::function<void()>& step) {
    if (step)
        step();
}

// Blanks around the key and its case don't count, so " FileName " matches too. The search for the
// file and the writing of items share this test and so agree on which item names the file.
bool IsFileNameKey(const std::string& key) {
    return LowerText(BasicTrimBlanks(key)) == "filename";
}

void WriteItems(const std::string& projectFile, const std::string& section,
                const std::vector<std::pair<std::string, std::string>>& items) {
    // The "filename" item is left out because the file itself enters the project through
    // `AddLayerFile`.
    for (const auto& [key, value] : items) {
        if (!IsFileNameKey(key))
            IniWriteText(projectFile, section, key, value);
    }
}

// A list file that can't be read gives the same empty result as one without entries, and
// `AddLayerListToProject` then adds nothing.
std::vector<std::string> ListedFiles(const std::string& listFile) {
    std::vector<std::string> files;
    const auto content = platform::ReadWholeFile(listFile);
    if (!content)
        return files;
    std::string line;
    // The appended line feed closes a last line that has none. With "a.tif\r\nb.tif", the "\r"
    // stores "a.tif", the "\n" finds an empty line and stores nothing, and the added "\n" stores
    // "b.tif". Blanks are kept as part of a name.
    for (const char character : *content + "\n") {
        if (character == '\n' || character == '\r') {
            if (!line.empty())
                files.push_back(line);
            line.clear();
        } else {
            line += character;
        }
    }
    return files;
}

} // namespace

std::vector<std::pair<std::string, std::string>> KeyListItems(const std::string& keyList) {
    std::vector<std::pair<std::string, std::string>> items;
    std::string rest = keyList;
    while (!rest.empty()) {
        const std::string item = TakeFirstField(rest);
        if (item.empty())
            continue;
        // Only the first "=" splits: "title=a=b" gives the key "title" and the value "a=b".
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            items.emplace_back(item, std::string());
        else
            items.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    }
    return items;
}

std::string LayerNameOfFile(const std::string& file) {
    const std::string name = FileNameOf(file);
    // "roads.shp" gives "roads", while "map.tiff" gives "map." since four characters go whatever
    // the extension's length. A name of four characters or fewer gives an empty layer name.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

bool LayerFileIsUsable(const std::string& file, std::string& fault) {
    // `fault` stays as the caller passed it here and in the vector branch; only the image branch
    // fills it.
    if (!FileIsThere(file) || SizeOfFile(file) <= 0)
        return false;
    const int32_t type = FileTypeOf(file);
    // An image is opened as the map will draw it (its headers, not its pixels), so that one the
    // reader cannot open never becomes a layer that fails on every redraw. ECW and MrSID images
    // depend on plugins installed later and are taken as they are.
    if (IsImageFileType(type) && type != FileTypeEcw && type != FileTypeMrSid) {
        TLargeBitmap image;
        image.Open(file);
        fault = image.ErrorText();
        return image.IsOpen();
    }
    if (!IsVectorFileType(type))
        return true;
    Tvector front;
    if (!front.Open(file))
        return false;
    // The record just receives the trial read; its content is not used, only whether one object
    // could be read.
    const gobRecPtr object = NewObjectRecord();
    const bool holdsObjects = front.ReadObject(object.get());
    front.Close();
    return holdsObjects;
}

bool LayerFileIsUsable(const std::string& file) {
    std::string fault;
    return LayerFileIsUsable(file, fault);
}

int AddLayerToProject(const std::string& projectFile, const std::string& file, const std::string& keyList,
                      bool redraw, bool skipSetUp, const TaddLayerSteps& steps) {
    FlushIniCache();
    const auto items = KeyListItems(keyList);
    std::string layerFile = file;
    if (layerFile.empty()) {
        // Kept apart from `layerFile` so that an item "filename=" with an empty value still counts
        // as naming a file and goes on to the usability check instead of the keys-only branch.
        bool named = false;
        for (const auto& [key, value] : items) {
            if (IsFileNameKey(key)) {
                layerFile = value;
                named = true;
                break;
            }
        }
        if (!named) {
            const int count = ReadLayerCount(projectFile);
            // With 3 layers the items go into section 4; a negative count is treated like an empty
            // project and gives section 1. The answer is 0 although keys were written, since no
            // layer was counted.
            WriteItems(projectFile, LayerSection(count < 0 ? 1 : count + 1), items);
            return 0;
        }
    }
    if (std::string fault; !LayerFileIsUsable(layerFile, fault)) {
        ShowError(layerFile + " is an invalid file" + (fault.empty() ? std::string() : "\r" + fault));
        return 0;
    }

    const std::string backup = TempFolder() + "old.geo";
    if (!platform::CopyFileReplacing(projectFile, backup)) {
        InformUser("Add layer failed");
        return 0;
    }
    // The writes report a full disk or a refused text by their result, not by an exception:
    // every write into the project is checked through the count of failed ones.
    const uint64_t failedBefore = platform::ProfileWriteFailures(projectFile);
    const auto writesFailed = [&] { return platform::ProfileWriteFailures(projectFile) != failedBefore; };
    int number = 0;
    bool failed = false;
    try {
        // The number given here addresses the layer in all later calls. If it is below 1 with no
        // failed write, the backup is simply removed and 0 returned, without a message.
        number = AddProjectLayerNoLabel(projectFile, FolderPart(layerFile), layerFile);
        if (number > 0 && !writesFailed()) {
            const int32_t type = AddLayerFile(projectFile, layerFile, number);
            SetLayerName(projectFile, LayerNameOfFile(layerFile), number);
            failed = writesFailed();
            if (!failed) {
                Run(steps.rebuildLayerManager);
                if (type == FileTypeMetafile)
                    Run(steps.switchFurnitureOn);
                // The order of the tests matters: `LayerSetUp` is reached, and its dialog shown,
                // only when neither of the first two holds.
                if (skipSetUp || type == FileTypeMetafile || LayerSetUp(projectFile, type, number, true)) {
                    if (steps.setLayerSection)
                        steps.setLayerSection(LayerSection(number));
                    if (steps.takeInFileExtent)
                        steps.takeInFileExtent(layerFile, false);
                    // Written after the set-up, so an item of the key list wins over a value the
                    // set-up stored under the same key.
                    WriteItems(projectFile, LayerSection(number), items);
                    // The set-up's writes are counted here too.
                    failed = writesFailed();
                    if (!failed) {
                        if (redraw)
                            Run(steps.redraw);
                        if (number == 1)
                            AddRecentLayer(layerFile);
                    }
                }
                // A set-up cancelled takes the layer out again, by writes that may fail as well.
                failed = failed || writesFailed();
                if (!failed) {
                    Run(steps.rebuildLayerManager);
                    // Cancel in the set-up of the new layer took it out again.
                    if (ReadLayerCount(projectFile) < number)
                        number = 0;
                }
            }
        }
        // Catches a write that failed while the layer was being created, when the whole block
        // above was skipped and `failed` is still false.
        failed = failed || writesFailed();
    } catch (...) {
        // An exception, also one from a caller's step, takes the same way back as a failed write.
        failed = true;
    }
    if (failed) {
        // The backup goes back over the working copy in one step, so the project is whole at
        // every moment; the ini cache sees the renamed file as changed.
        platform::RenamePath(backup, projectFile);
        FlushIniCache();
        Run(steps.rebuildLayerManager);
        InformUser("Add layer failed");
        return 0;
    }
    platform::RemoveFile(backup);
    return number > 0 ? number : 0;
}

int AddLayerListToProject(const std::string& projectFile, const std::string& listFile, bool redraw,
                          const TaddLayerSteps& steps) {
    const std::vector<std::string> files = ListedFiles(listFile);
    if (files.empty())
        return 0;
    // The folder also supplies the layer's name: for a first file in "/maps/tiles/" the layer is
    // called "tiles". The trailing separator has to go first, or `FileNameOf` would find no name
    // behind it.
    const std::string folder = FolderPart(files.front());
    const int number = AddProjectLayerNoLabel(projectFile, folder, files.front());
    if (number < 1)
        return 0;
    // Every file goes under the one layer number, including the first, which was already passed
    // when the layer was created.
    for (const std::string& listed : files)
        AddLayerFile(projectFile, listed, number);
    SetLayerName(projectFile, FileNameOf(WithoutTrailingSeparator(folder)), number);
    Run(steps.rebuildLayerManager);
    if (steps.setLayerSection)
        steps.setLayerSection(LayerSection(number));
    // Called once with the list file itself; `true` tells the step that it is a list and not a
    // single map file.
    if (steps.takeInFileExtent)
        steps.takeInFileExtent(listFile, true);
    if (redraw)
        Run(steps.redraw);
    PostCommand(1109, 8632);
    Run(steps.rebuildLayerManager);
    return number;
}
