// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymbSet.h"

#include "base/DateTime.h"
#include "base/ShortTextField.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <algorithm>
#include <random>

// Converts symbol set headers and entries to and from their byte layout, and loads symbols from
// set files. TsymbSet::Load takes the whole file into memory to list its entries, while
// LoadSetSymbol reads the header, the entry table and one metafile. Both decode through the same
// readers and limit the entry count with EntriesInFile. A successful LoadSetSymbol also overwrites
// the hot spot, mirror flag and aspect in this shared object, so they have to be used before the
// next symbol is loaded.
TSymbolState SymbolState;

namespace {

constexpr int kMostDraws = 1000;

void AppendTextField(std::vector<uint8_t>& out, size_t fieldBytes, const std::string& text) {
    const size_t at = out.size();
    // Grows by the whole field however short the text is, so that the next field starts at its
    // fixed offset.
    out.resize(at + fieldBytes);
    WriteShortTextField(out.data() + at, fieldBytes, text);
}

// The first `count` bytes of the file; fewer when it is shorter.
std::vector<uint8_t> FileStart(const std::string& path, size_t count) {
    std::vector<uint8_t> bytes(count);
    platform::FileHandle file(platform::NativePath(path), platform::OpenMode::Read);
    const int64_t read =
        file ? platform::ReadHandleAt(file.Get(), bytes.data(), static_cast<int64_t>(count), 0) : 0;
    // A failed read may report a negative count; taken as 0 it gives an empty result instead of a
    // huge size.
    bytes.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
    return bytes;
}

} // namespace

TsymbHeader ReadSymbolSetHeader(const uint8_t* bytes) {
    TsymbHeader header;
    header.marker = platform::ReadU32LE(bytes);
    header.code = platform::ReadI32LE(bytes + 4);
    header.name = ReadShortTextField(bytes + 8, kSymbolSetNameBytes);
    header.entries = platform::ReadI32LE(bytes + 54);
    header.date = platform::ReadF64LE(bytes + 58);
    header.creator = ReadShortTextField(bytes + 66, kSymbolCreatorReadBytes);
    return header;
}

void WriteSymbolSetHeader(std::vector<uint8_t>& out, const TsymbHeader& header) {
    platform::ByteWriter writer;
    writer.U32(header.marker);
    writer.I32(header.code);
    out.insert(out.end(), writer.Bytes().begin(), writer.Bytes().end());
    AppendTextField(out, kSymbolSetNameBytes, header.name);
    // The writer still holds the marker and code; without emptying it they would be written again
    // after the name. The pieces add up to 8 + 46 + 12 + 84 = 150 bytes.
    writer = {};
    writer.I32(header.entries);
    writer.F64(header.date);
    out.insert(out.end(), writer.Bytes().begin(), writer.Bytes().end());
    AppendTextField(out, kSymbolCreatorBytes, header.creator);
}

TsymbEntry ReadSymbolEntry(const uint8_t* bytes) {
    TsymbEntry entry;
    entry.length = platform::ReadI32LE(bytes);
    entry.offset = platform::ReadI32LE(bytes + 4);
    entry.hotX = platform::ReadU16LE(bytes + 8);
    entry.hotY = platform::ReadU16LE(bytes + 10);
    entry.code = platform::ReadI32LE(bytes + 12);
    entry.aspect = platform::ReadF32LE(bytes + 16);
    entry.name = ReadShortTextField(bytes + 20, kSymbolNameBytes);
    return entry;
}

void WriteSymbolEntry(std::vector<uint8_t>& out, const TsymbEntry& entry) {
    platform::ByteWriter writer;
    writer.I32(entry.length);
    writer.I32(entry.offset);
    writer.U16(entry.hotX);
    writer.U16(entry.hotY);
    writer.I32(entry.code);
    writer.F32(entry.aspect);
    out.insert(out.end(), writer.Bytes().begin(), writer.Bytes().end());
    AppendTextField(out, kSymbolNameBytes, entry.name);
}

int32_t EntriesInFile(const TsymbHeader& header, uint64_t fileSize) {
    if (header.entries <= 0 || fileSize < kSymbolSetHeaderBytes)
        return 0;
    // The size test above keeps this unsigned subtraction from wrapping. A file of 1199 bytes has
    // room for 1049 / 50 = 20 whole entries, so a header that claims 500 is cut to 20.
    const uint64_t fit = (fileSize - kSymbolSetHeaderBytes) / kSymbolEntryBytes;
    return static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(header.entries), fit));
}

bool IsSymbolSetFile(const std::string& path) {
    const std::vector<uint8_t> start = FileStart(path, 4);
    return start.size() == 4 && platform::ReadU32LE(start.data()) == kSymbolSetMarker;
}

int32_t SymbolSetCode(const std::string& path) {
    const std::vector<uint8_t> start = FileStart(path, 8);
    return start.size() == 8 ? platform::ReadI32LE(start.data() + 4) : 0;
}

std::string SymbolSetName(const std::string& path) {
    const std::vector<uint8_t> start = FileStart(path, 8 + kSymbolSetNameBytes);
    // A file that ends inside the name passes on just the bytes it has: 30 bytes leave a field of
    // 22.
    return start.size() > 8 ? ReadShortTextField(start.data() + 8, start.size() - 8) : std::string();
}

int32_t DrawFreshCode(int32_t highest, const std::function<bool(int32_t)>& taken) {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int32_t> codes(0, highest);
    int32_t code = codes(generator);
    // One draw above and at most 999 here make 1000. The count is tested before taken, so the last
    // of them is returned without being asked about, and the loop ends even if each code is
    // refused.
    for (int draw = 1; draw < kMostDraws && taken(code); ++draw)
        code = codes(generator);
    return code;
}

int32_t FreshSymbolSetCode() {
    const std::string config = PathOfConfigFile();
    return DrawFreshCode(kHighestSetCode, [&](int32_t code) {
        return platform::ReadProfileValue(config, "symbol sets", std::to_string(code)).has_value();
    });
}

bool TsymbSet::Load(const std::string& path) {
    Path = path;
    Entries.clear();
    Stream.Clear();
    Code = Count = 0;
    Name.clear();
    Creator.clear();
    Date = 0;
    const std::string native = platform::NativePath(path);
    const platform::FileStatus status = platform::StatPath(native);
    // A path that names a folder starts a new set just as a missing file does; nothing is written
    // to disk here.
    if (!status.exists || status.isFolder) {
        Code = FreshSymbolSetCode();
        Name = "unnamed";
        Creator = "Kartolo";
        Date = Now();
        return true;
    }
    const bool loaded =
        status.size <= platform::EnhancedMetafile::kLargestFile && Stream.LoadFromFile(native);
    const uint8_t* bytes = Stream.Data();
    const uint64_t size = static_cast<uint64_t>(Stream.Size());
    if (!loaded || size < 4 || platform::ReadU32LE(bytes) != kSymbolSetMarker) {
        Stream.Clear();
        InformUser(path + " is not a valid Kartolo symbol file");
        return false;
    }
    // A file with the marker but no full header is accepted as an empty set with code 0 and no
    // name.
    if (size < kSymbolSetHeaderBytes)
        return true;
    const TsymbHeader header = ReadSymbolSetHeader(bytes);
    Code = header.code;
    Name = header.name;
    Creator = header.creator;
    Date = header.date;
    const int32_t entries = EntriesInFile(header, size);
    for (int32_t i = 0; i < entries; ++i) {
        TsymbEntry entry = ReadSymbolEntry(bytes + kSymbolSetHeaderBytes + kSymbolEntryBytes * size_t(i));
        // Dropping entries without a symbol shifts the later ones: if entry 1 of the file is
        // empty, entry 2 becomes Entries[1]. The negative codes of LoadSetSymbol count the entries
        // of the file, so an index into Entries cannot be turned into such a code directly.
        if (entry.length > 0)
            Entries.push_back(std::move(entry));
    }
    Count = static_cast<int32_t>(Entries.size());
    return true;
}

std::unique_ptr<platform::EnhancedMetafile> LoadSetSymbol(const std::string& path, int32_t code) {
    const std::string native = platform::NativePath(path);
    platform::FileHandle file(native, platform::OpenMode::Read);
    if (!file)
        return nullptr;
    const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(platform::HandleLength(file.Get()), 0));
    uint8_t head[kSymbolSetHeaderBytes];
    if (size < kSymbolSetHeaderBytes ||
        platform::ReadHandleAt(file.Get(), head, kSymbolSetHeaderBytes, 0) != int64_t(kSymbolSetHeaderBytes))
        return nullptr;
    const TsymbHeader header = ReadSymbolSetHeader(head);
    if (header.marker != kSymbolSetMarker)
        return nullptr;
    const int32_t entries = EntriesInFile(header, size);
    std::vector<uint8_t> table(kSymbolEntryBytes * size_t(entries));
    if (platform::ReadHandleAt(file.Get(), table.data(), int64_t(table.size()), kSymbolSetHeaderBytes) !=
        int64_t(table.size()))
        return nullptr;
    int32_t index = -1;
    if (code < 0) {
        // Code -1 is entry 0 and code -3 is entry 2; a position past the table leaves -1, which
        // means not found.
        index = -(int64_t(code) + 1) < entries ? static_cast<int32_t>(-(int64_t(code) + 1)) : -1;
    } else {
        for (int32_t i = 0; i < entries && index < 0; ++i) {
            // Byte 12 of an entry is its code. The first match ends the search even if that entry
            // turns out to hold no symbol.
            if (platform::ReadI32LE(table.data() + kSymbolEntryBytes * size_t(i) + 12) == code)
                index = i;
        }
    }
    if (index < 0)
        return nullptr;
    const TsymbEntry entry = ReadSymbolEntry(table.data() + kSymbolEntryBytes * size_t(index));
    // Widened first, because the lowest int32 has no positive counterpart in 32 bits. Below, the
    // length is compared with what remains after start, so no sum can overflow: in a file of 1000
    // bytes, offset -900 allows a length of 100 but not 101.
    const uint64_t start = static_cast<uint64_t>(std::abs(int64_t(entry.offset)));
    if (entry.length < 1 || start > size || uint64_t(entry.length) > size - start)
        return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.length));
    if (platform::ReadHandleAt(file.Get(), bytes.data(), entry.length, int64_t(start)) != entry.length)
        return nullptr;
    auto metafile = std::make_unique<platform::EnhancedMetafile>();
    std::string message;
    if (!metafile->LoadFromBytes(bytes.data(), bytes.size(), path, message))
        return nullptr;
    // Reached just when the metafile has loaded, so a failed call leaves the values of an earlier
    // symbol in place. The file holds hundredths of a percent: 5000 becomes 50.
    SymbolState.hotX = entry.hotX / 100.0;
    SymbolState.hotY = entry.hotY / 100.0;
    SymbolState.mirrored = entry.Mirrored();
    // A metafile without a height has no proportions; it is drawn square.
    const int height = metafile->HundredthMmHeight();
    // Measured on the metafile and not taken from the entry's aspect field: 2500 by 1250 gives 2.
    SymbolState.aspect = height > 0 ? double(metafile->HundredthMmWidth()) / height : 1.0;
    return metafile;
}
