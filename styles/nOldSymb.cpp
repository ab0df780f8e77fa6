// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nOldSymb.h"

#include "base/aError.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "styles/nWmfPlay.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Reads symbol files with a fixed directory of 25 + 100 * 36 = 3625 bytes, lists them by folder
// and draws single symbols from them. ReadOldSymbolDirectory does the decoding for bytes in memory
// and, through ReadFilePart, for files on disk. Drawing goes from ReadFilePart to OldSymbolBox,
// which fits the picture into the band, and on to PlayOldMetafile. A symbol that cannot be had
// shows up as empty data, apart from a file that cannot be read.
constexpr size_t kDirectorySize = kOldSymbolTitleSize + kOldSymbolSlots * kOldSymbolEntrySize;

// A text of a fixed field: its length in the first byte when that byte is below 32, else up to a
// zero byte or the field's end.
std::string FieldText(const uint8_t* field, size_t fieldSize) {
    size_t start = 0;
    size_t length = 0;
    // Bytes below 32 are control codes, not printable text, so such a first byte can be told apart
    // as a length. A zero gives an empty text.
    if (field[0] < 32) {
        start = 1;
        // The length is held to the bytes that follow it: a first byte of 31 in a 30-byte field
        // gives 29 characters.
        length = std::min<size_t>(field[0], fieldSize - 1);
    } else {
        while (length < fieldSize && field[length] != 0)
            ++length;
    }
    return platform::Windows1252ToUtf8(
        std::string_view(reinterpret_cast<const char*>(field + start), length));
}

// The directory part of a file: its bytes, zeros past its end.
std::vector<uint8_t> DirectoryBytes(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> directory(kDirectorySize, 0);
    std::copy_n(bytes, std::min(size, kDirectorySize), directory.begin());
    return directory;
}

// The file's directory and, for a symbol index, the symbol's data; false when the file cannot be
// read.
bool ReadFilePart(const std::string& path, int index, ToldSymbolDirectory& directory,
                  std::vector<uint8_t>& data) {
    const platform::FileHandle file(path, platform::OpenMode::Read);
    if (!file)
        return false;
    const int64_t length = platform::HandleLength(file.Get());
    std::vector<uint8_t> head(kDirectorySize, 0);
    const int64_t got = platform::ReadHandleAt(file.Get(), head.data(), static_cast<int64_t>(head.size()), 0);
    // A short read is no failure: the count read goes on as the size, and names that are cut off
    // come out empty.
    if (got < 0 || length < 0)
        return false;
    directory = ReadOldSymbolDirectory(head.data(), static_cast<size_t>(got));
    data.clear();
    // Callers that need just the directory pass -1 and end here with empty data.
    if (index < 0 || index >= kOldSymbolSlots)
        return true;
    const ToldSymbolEntry& entry = directory.entries[static_cast<size_t>(index)];
    // The entry is trusted only as far as the file reaches.
    if (entry.name.empty() || entry.length == 0 || uint64_t(entry.offset) + entry.length > uint64_t(length))
        return true;
    data.resize(entry.length);
    // An incomplete read empties the data, so callers get a whole metafile or nothing.
    if (platform::ReadHandleAt(file.Get(), data.data(), entry.length, entry.offset) != entry.length)
        data.clear();
    return true;
}

} // namespace

ToldSymbolDirectory ReadOldSymbolDirectory(const uint8_t* bytes, size_t size) {
    const std::vector<uint8_t> directory = DirectoryBytes(bytes, size);
    ToldSymbolDirectory result;
    result.title = FieldText(directory.data(), kOldSymbolTitleSize);
    result.entries.resize(kOldSymbolSlots);
    for (size_t i = 0; i < kOldSymbolSlots; ++i) {
        // Entry 2 starts at 25 + 72 = 97, with its length at 101 and its name at 103.
        const uint8_t* entry = directory.data() + kOldSymbolTitleSize + kOldSymbolEntrySize * i;
        result.entries[i].offset = platform::ReadU32LE(entry);
        result.entries[i].length = platform::ReadU16LE(entry + 4);
        // A name that cannot be read whole from the file is no name.
        if (kOldSymbolTitleSize + kOldSymbolEntrySize * i + 6 + kOldSymbolNameSize <= size)
            result.entries[i].name = FieldText(entry + 6, kOldSymbolNameSize);
    }
    return result;
}

std::vector<uint8_t> OldSymbolData(const uint8_t* bytes, size_t size, int index) {
    if (index < 0 || index >= kOldSymbolSlots)
        return {};
    // The entry is copied because the directory it comes from is a temporary that ends with this
    // statement; a reference would dangle.
    const ToldSymbolEntry entry = ReadOldSymbolDirectory(bytes, size).entries[static_cast<size_t>(index)];
    // The sum is made in 64 bits: offset 4294967295 plus length 2 would wrap to 1 in 32 bits and
    // pass the check.
    if (entry.name.empty() || entry.length == 0 || uint64_t(entry.offset) + entry.length > size)
        return {};
    return std::vector<uint8_t>(bytes + entry.offset, bytes + entry.offset + entry.length);
}

bool ListOldSymbolFiles(std::vector<std::string>& list, const std::string& folder) {
    list.clear();
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    std::vector<std::pair<std::string, std::string>> names; // lower case, as on disk
    for (const std::string& name : platform::FolderEntries(folder))
        names.emplace_back(QString::fromStdString(name).toLower().toStdString(), name);
    // Pairs sort by the lower-case name first and then by the name on disk, so the order does not
    // depend on how the folder is read, even for names that differ just in case.
    std::sort(names.begin(), names.end());
    for (const auto& [lower, name] : names) {
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".kts") != 0)
            continue;
        ToldSymbolDirectory directory;
        std::vector<uint8_t> none;
        // The file is opened by its name on disk, since the lower-case form may not exist where
        // case counts. Folders with the ending and unreadable files are left out.
        if (!platform::StatPath(base + name).isFolder && ReadFilePart(base + name, -1, directory, none))
            list.push_back(lower + "," + directory.title);
    }
    return !list.empty();
}

std::string OldSymbolName(const std::string& path, int index) {
    ToldSymbolDirectory directory;
    std::vector<uint8_t> none;
    if (index < 0 || index >= kOldSymbolSlots || !ReadFilePart(path, -1, directory, none))
        return {};
    return directory.entries[static_cast<size_t>(index)].name;
}

bool OldSymbolBox(const std::vector<uint8_t>& data, int left, int top, int size, platform::CanvasRect& box) {
    int pictureLeft = 0, pictureTop = 0, pictureRight = 0, pictureBottom = 0;
    // A picture without width is refused because the width is the divisor below.
    if (!PlaceableBounds(data.data(), data.size(), pictureLeft, pictureTop, pictureRight, pictureBottom) ||
        pictureRight == pictureLeft)
        return false;
    // With size 32 and top 0, a picture of 200 by 100 gets height 16 around the middle 16, so the
    // box runs from 8 to 24.
    const double height =
        static_cast<double>(size) * (pictureBottom - pictureTop) / (pictureRight - pictureLeft);
    const double middle = top + size / 2.0;
    box.left = left;
    box.right = left + size;
    box.top = static_cast<int>(std::lround(middle - height / 2));
    // The bottom is the rounded top plus the rounded height, so the box height does not change by
    // a pixel with the position.
    box.bottom = box.top + static_cast<int>(std::lround(height));
    return true;
}

void DrawOldSymbol(platform::DeviceContext& dc, int left, int top, double angle, platform::ColourRef colour,
                   bool colourFlag, int index, const std::string& path, int size) {
    ToldSymbolDirectory directory;
    std::vector<uint8_t> data;
    if (!ReadFilePart(path, index, directory, data) || data.empty())
        return;
    TwmfPlaying playing;
    if (!OldSymbolBox(data, left, top, size, playing.box))
        return;
    playing.angle = angle;
    // -1 means no replacement colour; the wider signed type has room for it beside the colours.
    playing.colour = colourFlag ? static_cast<int64_t>(colour) : -1;
    playing.upsideDown = true;
    if (!PlayOldMetafile(dc, data.data(), data.size(), playing))
        ShowError("symbol error");
}
