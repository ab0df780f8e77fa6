// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymbFolder.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "styles/nSymbSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Keeps symbol sets in an editable form, a folder of metafiles with an index, and converts them to
// and from the single packed set file. The index is the only state the functions share: it is read
// anew on each call, and its "entries" value, cut by `FolderEntries`, bounds the loops over the
// numbered symbol sections. New sets and packed files found on disk are entered in the main
// configuration file, where the symbol painter looks up a set by its code.
const char* const kSetSection = "set";
const char* const kIndexName = "symbol.ini";

std::string SymbolSection(int64_t number) {
    return "symbol " + std::to_string(number);
}

std::string KeyText(const std::string& ini, const std::string& section, const std::string& key) {
    std::string value;
    IniText(ini, section, key, value);
    return value;
}

// A missing key and a text that is no whole number both give 0, so callers cannot tell them from a
// stored 0.
int32_t KeyWhole(const std::string& ini, const std::string& section, const std::string& key) {
    int32_t value = 0;
    return ParseInteger(KeyText(ini, section, key), value) ? value : 0;
}

// Capitals do not matter: "YES" and "Yes" count too, while a missing key means no.
bool KeyIsYes(const std::string& ini, const std::string& section, const std::string& key) {
    return platform::LowerAscii(KeyText(ini, section, key)) == "yes";
}

// The number of symbols of the folder, cut to the sections the index holds.
int32_t FolderEntries(const std::string& ini) {
    const int32_t entries = KeyWhole(ini, kSetSection, "entries");
    const size_t sections = platform::GetPrivateProfileSectionNames(platform::NativePath(ini)).size();
    // Keeps a wrong count from driving the loops and the memory taken in `PackSymbolFolder`:
    // "entries=1000000" in an index of 4 sections gives 4, and a negative count gives 0. The inner
    // minimum keeps the conversion to 32 bits from overflowing.
    return std::clamp<int32_t>(entries, 0, static_cast<int32_t>(std::min<size_t>(sections, INT32_MAX)));
}

// The two dot names are refused because they refer to folders: "symbols/" followed by ".." and "/"
// would be the parent folder.
bool IsPlainName(const std::string& name) {
    return NameIsAcceptable(name) && name != "." && name != "..";
}

// The path of the folder file a symbol names; nothing (after a message) for a name that could
// lead out of the folder, and for a missing key.
std::optional<std::string> SymbolFile(const std::string& ini, int64_t number) {
    const std::string file = KeyText(ini, SymbolSection(number), "file");
    // Tested before the name check, so a symbol that simply has no picture causes no message.
    if (file == "none" || file.empty())
        return std::nullopt;
    if (!IsPlainName(file)) {
        InformUser(ini + ": symbol " + std::to_string(number) + " names the file \"" + file +
                   "\", which is not a plain file name inside the symbol folder; the symbol is left out.");
        return std::nullopt;
    }
    return FolderPart(ini) + file;
}

std::string Decimals6(double x) {
    return FormatFixed(x, 6);
}

// Percent to whole hundredths: 50.25 becomes 5025. Negative values become 0 and 700 becomes 65535;
// the clamp comes before the cast, which would be undefined for values out of range.
// `UnpackSymbolSet` divides by 100 again.
uint16_t Hundredths16(double percent) {
    return static_cast<uint16_t>(std::clamp(std::nearbyint(percent * 100.0), 0.0, 65535.0));
}

void RegisterFolder(const std::string& folder, const std::string& token) {
    // The `platform::` prefix matters, since the `FolderEntries` of this file counts the symbols
    // of an index.
    std::vector<std::string> names = platform::FolderEntries(folder);
    // Sorting makes the outcome independent of the order in which the folder is listed. If "a.syb"
    // and "b.syb" share a code, "b.syb" is written last and stays registered.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + name;
        // The folder test comes before `IsSymbolSetFile`, so a folder that happens to be called
        // "x.syb" is not examined as a set file.
        if (ExtensionOf(name) != "syb" || IsFolder(path) || !IsSymbolSetFile(path))
            continue;
        // The token is stored instead of the full path, so the entry still holds when the program
        // or configuration folder moves.
        IniWriteText(PathOfConfigFile(), "symbol sets", std::to_string(SymbolSetCode(path)), token + name);
    }
}

} // namespace

// The path ends in a slash, so names can be appended directly. It is returned even if the folder
// could not be created, which shows only when something is made inside it.
std::string SymbolsFolder() {
    const std::string folder = ConfigFolder + "symbols/";
    if (!IsFolder(folder))
        CreateFolderPath(folder);
    return folder;
}

bool NewSymbolFolder(const std::string& setName) {
    // The name becomes part of a path below, so it is checked before it is joined to anything.
    if (!IsPlainName(setName)) {
        InformUser("\"" + setName + "\" cannot name a symbol set: the name must be a plain folder name.");
        return false;
    }
    const std::string folder = SymbolsFolder() + setName + "/";
    const std::string ini = folder + kIndexName;
    // The index decides whether a set exists, not the folder: a folder left without "symbol.ini"
    // is taken over.
    if (FileIsThere(ini)) {
        InformUser("The symbol set \"" + setName + "\" exists already.");
        return false;
    }
    if (!IsFolder(folder) && !CreateFolderPath(folder))
        return false;
    const int32_t code = FreshSymbolSetCode();
    platform::WritePrivateProfileSection(kSetSection,
                                         {"entries=0", "code=" + std::to_string(code), "name=" + setName,
                                          "creator=Kartolo", "date=" + Decimals6(Now())},
                                         platform::NativePath(ini));
    // Only the name of the packed file is entered; the file itself is not written here. Until it
    // is there, the symbol painter finds no set file under this code and uses the built-in
    // symbols.
    IniWriteText(PathOfConfigFile(), "symbol sets", std::to_string(code), "<configdir>" + setName + ".syb");
    return true;
}

// A symbol without a name adds an empty text, so symbol i always stands at position i - 1 of the
// list.
void ListFolderSymbolNames(const std::string& iniPath, std::vector<std::string>& list) {
    list.clear();
    const int32_t entries = FolderEntries(iniPath);
    for (int32_t i = 1; i <= entries; ++i)
        list.push_back(KeyText(iniPath, SymbolSection(i), "name"));
}

bool AddSymbolToFolder(const std::string& iniPath, const std::string& symbolName,
                       const std::string& sourceEmf, const std::string& folder, int symbolNumber, double hotX,
                       double hotY, bool mirrored) {
    // The source is read completely before anything is created or written, so an unreadable one
    // changes nothing.
    const std::optional<std::string> metafile = platform::ReadWholeFile(platform::NativePath(sourceEmf));
    const std::string target = platform::WithTrailingSlash(folder);
    if (!metafile || symbolNumber < 0 || (!IsFolder(target) && !CreateFolderPath(target)))
        return false;
    const int32_t entries = FolderEntries(iniPath);
    int32_t code = 0;
    int32_t number = symbolNumber;
    if (symbolNumber == 0) {
        // The function passed in answers whether a candidate code is already taken by a symbol of
        // the folder.
        code = DrawFreshCode(kHighestSymbolCode, [&](int32_t candidate) {
            for (int32_t i = 1; i <= entries; ++i) {
                if (KeyWhole(iniPath, SymbolSection(i), "code") == candidate)
                    return true;
            }
            return false;
        });
        number = entries + 1;
    } else {
        code = KeyWhole(iniPath, SymbolSection(symbolNumber), "code");
    }
    // The file is named after the code and not the position: code 812 gives "812.emf". A replaced
    // symbol keeps its code, so its new picture overwrites that same file.
    const std::string file = std::to_string(code) + ".emf";
    if (!platform::ReplaceFileContent(platform::NativePath(target + file), *metafile))
        return false;
    // Raised only after the metafile has been saved, so a failed copy leaves the index as it was.
    // Replacing a symbol does not change the count.
    if (symbolNumber == 0)
        IniWriteInteger(iniPath, kSetSection, "entries", number);
    std::vector<std::string> lines = {"name=" + symbolName, "file=" + file, "hot x=" + Decimals6(hotX),
                                      "hot y=" + Decimals6(hotY), "code=" + std::to_string(code)};
    // The section is written whole, so leaving this line out also clears an earlier "invert=yes".
    if (mirrored)
        lines.push_back("invert=yes");
    platform::WritePrivateProfileSection(SymbolSection(number), lines, platform::NativePath(iniPath));
    return true;
}

bool PackSymbolFolder(const std::string& target, const std::string& iniPath) {
    const int32_t entries = FolderEntries(iniPath);
    if (entries == 0)
        return false;
    TsymbHeader header;
    header.code = KeyWhole(iniPath, kSetSection, "code");
    header.name = KeyText(iniPath, kSetSection, "name");
    header.entries = entries;
    header.date = IniDoubleOr(iniPath, kSetSection, "date", 0);
    header.creator = KeyText(iniPath, kSetSection, "creator");

    std::vector<uint8_t> bytes;
    WriteSymbolSetHeader(bytes, header);
    std::vector<std::string> metafiles(static_cast<size_t>(entries));
    // The first metafile starts behind the header and all entries, so every offset is known before
    // any content is appended. With metafiles of 100 and 50 bytes the second offset is the first
    // plus 100.
    int64_t next = int64_t(kSymbolSetHeaderBytes) + int64_t(kSymbolEntryBytes) * entries;
    for (int32_t i = 1; i <= entries; ++i) {
        const std::string section = SymbolSection(i);
        std::string& content = metafiles[static_cast<size_t>(i - 1)];
        // A refused, missing or unreadable file leaves the content empty. The entry is still
        // written, which keeps the numbering of the symbols after it.
        if (const std::optional<std::string> file = SymbolFile(iniPath, i))
            content = platform::ReadWholeFile(platform::NativePath(*file)).value_or("");
        // The sum is made in 64 bits and tested before the casts below narrow it. Everything is
        // still in memory here, so returning leaves the target untouched.
        if (next + int64_t(content.size()) > std::numeric_limits<int32_t>::max()) {
            InformUser(target + ": the symbols of " + iniPath + " are too large for one symbol set file.");
            return false;
        }
        TsymbEntry entry;
        entry.length = static_cast<int32_t>(content.size());
        // The sign of the offset carries the mirrored flag: a mirrored symbol at byte 500 is
        // stored as -500, and `UnpackSymbolSet` takes the absolute value.
        entry.offset = static_cast<int32_t>(KeyIsYes(iniPath, section, "invert") ? -next : next);
        next += int64_t(content.size());
        entry.hotX = Hundredths16(IniDoubleOr(iniPath, section, "hot x", 0));
        entry.hotY = Hundredths16(IniDoubleOr(iniPath, section, "hot y", 0));
        entry.code = KeyWhole(iniPath, section, "code");
        entry.aspect = static_cast<float>(IniDoubleOr(iniPath, section, "aspect", 0));
        entry.name = KeyText(iniPath, section, "name");
        WriteSymbolEntry(bytes, entry);
    }
    std::string file(bytes.begin(), bytes.end());
    // The contents must follow in the order of the entries, since the offsets were added up in
    // that order.
    for (const std::string& content : metafiles)
        file += content;
    return platform::ReplaceFileContent(platform::NativePath(target), file);
}

bool UnpackSymbolSet(const std::string& setFile, const std::string& folder) {
    const std::optional<std::string> content = platform::ReadWholeFile(platform::NativePath(setFile));
    // The length is checked before the header is read from the raw bytes.
    if (!content || content->size() < kSymbolSetHeaderBytes)
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(content->data());
    const TsymbHeader header = ReadSymbolSetHeader(bytes);
    const std::string target = platform::WithTrailingSlash(folder);
    // The marker is tested first, so a file of another kind does not cause a folder to be made.
    if (header.marker != kSymbolSetMarker || (!IsFolder(target) && !CreateFolderPath(target)))
        return false;
    const std::string ini = platform::NativePath(target + kIndexName);
    const int32_t entries = EntriesInFile(header, content->size());
    platform::WritePrivateProfileSection(kSetSection,
                                         {"code=" + std::to_string(header.code), "name=" + header.name,
                                          "entries=" + std::to_string(entries),
                                          "date=" + Decimals6(header.date), "creator=" + header.creator},
                                         ini);
    for (int32_t d = 1; d <= entries; ++d) {
        const TsymbEntry entry =
            ReadSymbolEntry(bytes + kSymbolSetHeaderBytes + kSymbolEntryBytes * size_t(d - 1));
        std::vector<std::string> lines = {"hot x=" + Decimals6(entry.hotX / 100.0),
                                          "hot y=" + Decimals6(entry.hotY / 100.0),
                                          "code=" + std::to_string(entry.code)};
        // An aspect of 0 is left out, and `PackSymbolFolder` reads the missing key as 0 again, so
        // the value survives the round trip.
        if (entry.aspect != 0)
            lines.push_back("aspect=" + Decimals6(entry.aspect));
        lines.push_back("name=" + entry.name);
        if (entry.Mirrored())
            lines.push_back("invert=yes");
        // Widened to 64 bits first, because the lowest 32-bit value has no positive counterpart in
        // 32 bits.
        const uint64_t start = static_cast<uint64_t>(std::abs(int64_t(entry.offset)));
        // The start is compared first so that the subtraction cannot wrap below zero. In a file of
        // 1000 bytes, start 900 with length 200 fails because only 100 bytes remain, and the
        // symbol gets no picture.
        if (entry.length > 0 && start <= content->size() &&
            uint64_t(entry.length) <= content->size() - start) {
            const std::string name = std::to_string(d) + ".emf";
            if (platform::ReplaceFileContent(platform::NativePath(target + name),
                                             content->substr(start, static_cast<size_t>(entry.length))))
                lines.push_back("file=" + name);
        }
        // Written even without a picture, so the sections run unbroken from 1 to "entries".
        platform::WritePrivateProfileSection(SymbolSection(d), lines, ini);
    }
    return true;
}

// Keys are only added or overwritten here; the entry of a set whose file has gone stays in the
// configuration.
void RegisterSymbolSets() {
    RegisterFolder(BaseFolder, "<base>");
    RegisterFolder(ConfigFolder, "<configdir>");
}
