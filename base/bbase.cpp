// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bbase.h"

#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/MimeLookup.h"
#include "platform/PlainText.h"
#include "platform/SpecialFolders.h"
#include "platform/TextCodec.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Offers the program's base services over the platform layer: file handles with a line reader,
// file and folder checks, path and field cutting, and message boxes. Line reader states sit in one
// map keyed by handle; ReadTextLine adds an entry and CloseFileHandle removes it, so a handle read
// as text must be closed there. The base, configuration and temporary folders are shared strings
// from which ExpandFolderMacro and TempFolder build paths. Both slashes count as separators on
// input, while added ones are forward slashes.
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string ProgramFolderOf(const std::string& programFilePath) {
    const size_t cut = programFilePath.find_last_of("/\\");
    // Falls back to the current folder, so the result ends with a separator in either case and a
    // file name can be appended directly.
    if (cut == std::string::npos)
        return "./";
    return programFilePath.substr(0, cut + 1);
}

std::string StartFolder() {
    return ProgramFolderOf(platform::ProgramFilePath());
}

// Empty means not yet known: TempFolder then asks the system and keeps the answer.
std::string g_tempFolder;

// The line reader state of one handle.
struct LineReader {
    // Holds one piece of the file at a time and keeps its size for the reader's whole life.
    std::vector<char> buffer;
    // The file's length at the first read, lowered when a read brings less than expected.
    int64_t length = 0;
    // Bytes handed out so far; the remainder by the buffer size is the index of the next one.
    int64_t consumed = 0;
};
std::map<int, LineReader>& LineReaders() {
    // Built at the first call, so it is ready even for code that runs during static
    // initialisation.
    static std::map<int, LineReader> readers;
    return readers;
}

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// The owner is the caller's choice: WarnUser and NoteUser pass MessageOwner, TellUser and
// InformUser pass 0.
void ShowBaseBox(const std::string& text, const std::string& caption, platform::MessageIcon icon,
                 platform::WindowId owner, bool foreground, platform::MessageModality modality) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.owner = owner;
    request.ownerIsForeground = foreground;
    request.modality = modality;
    platform::ShowMessageBox(request);
}

} // namespace

// Must stay above the two folders below, which copy it: variables of one file are initialised in
// the order they are defined.
std::string BaseFolder = StartFolder();
std::string TempDataFolder = BaseFolder;
std::string ConfigFolder = BaseFolder;
platform::WindowId MessageOwner = 0;

void InitBaseFolders(const std::string& programFilePath) {
    BaseFolder = ProgramFolderOf(programFilePath);
    TempDataFolder = BaseFolder;
    ConfigFolder = BaseFolder;
    // Makes the next TempFolder call ask the system again, dropping a folder set with
    // SetTempFolder.
    g_tempFolder.clear();
    MessageOwner = 0;
}

// ---- file handles

bool OpenToRead(int& handle, const std::string& path) {
    handle = platform::OpenFileHandle(path, platform::OpenMode::Read);
    return handle >= 0;
}

bool OpenToWrite(int& handle, const std::string& path) {
    // Tries the existing file first, with its content kept.
    handle = platform::OpenFileHandle(path, platform::OpenMode::ReadWrite);
    if (handle >= 0)
        return true;
    // The file exists but did not open, so its write protection is lifted and the open tried once
    // more. A second failure returns false here; going on to CreateToWrite would empty the file.
    if (FileIsThere(path)) {
        platform::MakeWritable(path);
        handle = platform::OpenFileHandle(path, platform::OpenMode::ReadWrite);
        return handle >= 0;
    }
    return CreateToWrite(handle, path);
}

bool CreateToWrite(int& handle, const std::string& path) {
    handle = platform::OpenFileHandle(path, platform::OpenMode::CreateTruncate);
    return handle >= 0;
}

void CloseFileHandle(int handle) {
    // A later file can get the same handle number and would otherwise carry on with this file's
    // length, position and buffered bytes.
    LineReaders().erase(handle);
    platform::CloseHandle(handle);
}

int64_t ReadBytes(int handle, void* buffer, int64_t count) {
    return platform::ReadHandle(handle, buffer, count);
}

bool WriteBytes(int handle, const void* buffer, int64_t count) {
    return platform::WriteHandle(handle, buffer, count);
}

// A line reader on the handle keeps its own count and buffer, so ReadTextLine does not start over
// after a seek.
bool SeekTo(int handle, int64_t offset) {
    return platform::SeekHandle(handle, offset);
}

int64_t PositionOf(int handle) {
    return platform::HandlePosition(handle);
}

int64_t FileLengthOf(int handle) {
    return platform::HandleLength(handle);
}

// Copies from the offset in the source to the end of the target. Each handle is positioned once,
// so they must not share a position. Nothing is returned: a failed read or write leaves the target
// with the pieces copied so far.
void AppendBytesFrom(int source, int target, int64_t offset, int64_t count) {
    if (count <= 0 || !SeekTo(source, offset))
        return;
    const int64_t end = FileLengthOf(target);
    if (end < 0 || !SeekTo(target, end))
        return;
    constexpr int64_t kPiece = 65534;
    std::vector<char> piece(static_cast<size_t>(std::min(count, kPiece)));
    while (count > 0) {
        // A count of 100000 goes over as pieces of 65534 and 34466 bytes.
        const int64_t wanted = std::min(count, kPiece);
        const int64_t got = ReadBytes(source, piece.data(), wanted);
        if (got <= 0 || !WriteBytes(target, piece.data(), got))
            return;
        count -= got;
        // A short read means the source has ended before count was reached.
        if (got < wanted)
            return;
    }
}

bool ReadTextLine(int handle, std::string& line) {
    auto& readers = LineReaders();
    auto it = readers.find(handle);
    if (it == readers.end()) {
        LineReader reader;
        reader.length = std::max<int64_t>(FileLengthOf(handle), 0);
        // A file below 65535 bytes is buffered whole, a longer one in pieces of 65534.
        const int64_t size = reader.length >= 65535 ? 65534 : reader.length;
        reader.buffer.resize(static_cast<size_t>(std::max<int64_t>(size, 1)));
        it = readers.emplace(handle, std::move(reader)).first;
    }
    LineReader& reader = it->second;
    line.clear();
    if (reader.consumed >= reader.length)
        return false;
    const auto size = static_cast<int64_t>(reader.buffer.size());
    for (;;) {
        // True at the start and each time the buffer is used up. A file of 70000 bytes is filled
        // at 0 with 65534 bytes and at 65534 with the remaining 4466. The test relies on each
        // earlier fill having been complete, which holds because a short one lowers the length and
        // ends the reading.
        if (reader.consumed % size == 0) {
            const int64_t wanted = std::min(size, reader.length - reader.consumed);
            const int64_t got = ReadBytes(handle, reader.buffer.data(), wanted);
            // A file that shrank under us ends the reading instead of repeating stale bytes.
            if (got < wanted)
                reader.length = reader.consumed + std::max<int64_t>(got, 0);
            // Leaves the loop rather than the routine, so text gathered before the refill is still
            // delivered as a line.
            if (reader.consumed >= reader.length)
                break;
        }
        const char c = reader.buffer[static_cast<size_t>(reader.consumed % size)];
        ++reader.consumed;
        if (c == '\n')
            break;
        // Carriage returns are dropped wherever they stand, so files with either line ending give
        // the same lines; one on its own does not end a line.
        if (c != '\r' && c != 26)
            line += c;
        // Delivers a last line that has no newline. After a final newline there is no extra empty
        // line, as the next call returns false at its start.
        if (reader.consumed >= reader.length)
            break;
    }
    return true;
}

bool AtEndOfTextFile(int handle) {
    auto& readers = LineReaders();
    auto it = readers.find(handle);
    // The handle's own position runs ahead by what is buffered, so once a reader exists its count
    // decides.
    if (it != readers.end())
        return it->second.consumed >= it->second.length;
    return PositionOf(handle) >= FileLengthOf(handle);
}

// ---- files and folders

bool FileIsThere(const std::string& path) {
    // "none" is how ini files store "no file", so it is never looked up on disk.
    if (path.empty() || path == "none")
        return false;
    const auto status = platform::StatPath(path);
    return status.exists && !status.isFolder;
}

bool IsFolder(const std::string& path) {
    if (path.empty())
        return false;
    return platform::StatPath(path).isFolder;
}

bool PathIsUsable(const std::string& path) {
    if (path.empty())
        return false;
    if (FileIsThere(path))
        return true;
    const std::string folder = FolderPart(path);
    // A bare name without a folder is usable only if the file already exists.
    if (folder.empty())
        return false;
    return IsFolder(WithoutTrailingSeparator(folder));
}

bool FileOrFolderThere(const std::string& path) {
    if (FileIsThere(path))
        return true;
    const size_t cut = LastSeparator(path);
    if (cut == std::string::npos)
        return false;
    // The folder before the last separator is enough: "/data/x" passes when "/data" is a folder,
    // even if x is missing.
    return IsFolder(path.substr(0, cut + 1));
}

bool CreateFolderPath(const std::string& path) {
    if (path.empty())
        return false;
    const std::string folder = WithoutTrailingSeparator(path);
    if (IsFolder(folder))
        return true;
    // Something other than a folder has this name, so none can be made.
    if (platform::StatPath(folder).exists)
        return false;
    const size_t cut = LastSeparator(folder);
    // Makes the parents first by calling itself: "/a/b/c" leads to "/a", "/a/b" and then the
    // folder itself. A cut at 0 is the root, which needs no making.
    if (cut != std::string::npos && cut > 0 && !CreateFolderPath(folder.substr(0, cut)))
        return false;
    if (platform::MakeFolder(folder))
        return true;
    return IsFolder(folder); // made by someone else meanwhile
}

bool DeleteFileIfThere(const std::string& path) {
    // False also means there was nothing to delete, not just that deleting failed.
    if (!FileIsThere(path))
        return false;
    platform::MakeWritable(path);
    return platform::RemoveFile(path);
}

bool CopyFileChecked(const std::string& source, const std::string& target) {
    // These refusals are silent, unlike a failed copy. Names are compared in lower case, so a copy
    // between paths that differ only in case is refused as a copy onto itself.
    if (!FileIsThere(source) || !PathIsUsable(target) || LowerText(source) == LowerText(target))
        return false;
    const auto length = static_cast<int64_t>(platform::StatPath(source).size);
    if (!DriveHasRoom(target, length))
        return false;
    const bool copied = platform::CopyFileReplacing(source, target);
    if (!copied)
        TellUser("Copy file failed: " + source + " -> " + target);
    return copied;
}

int FindFirstAny(const std::string& pattern, TSearchRec& search) {
    search = TSearchRec{};
    const size_t cut = LastSeparator(pattern);
    search.folder = cut == std::string::npos ? "./" : pattern.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    // Taken literally, "*.*" would pass over names without a dot.
    if (mask == "*.*" || mask.empty())
        mask = "*";
    const std::string native = platform::NativePath(search.folder);
    for (const auto& name : platform::FolderEntries(native)) {
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            search.pending.push_back(name);
    }
    std::sort(search.pending.begin(), search.pending.end());
    // FindNextAny takes names from the back, so the reversed list comes out in ascending order.
    std::reverse(search.pending.begin(), search.pending.end());
    return FindNextAny(search);
}

int FindNextAny(TSearchRec& search) {
    if (search.pending.empty())
        return kNoMoreFiles;
    search.Name = search.pending.back();
    search.pending.pop_back();
    // Size and date are read when an entry is delivered, not when the folder was listed, so they
    // are as fresh as the call.
    const auto status = platform::StatPath(search.folder + search.Name);
    search.Size = static_cast<int64_t>(status.size);
    search.IsFolder = status.isFolder;
    search.ModifiedSeconds = status.modifiedNanoseconds / 1000000000LL;
    return 0;
}

void FindCloseAny(TSearchRec& search) {
    search.pending.clear();
}

int64_t FreeSpaceOnDrive(const std::string& path) {
    const auto free = platform::FreeSpaceAt(path.empty() ? "." : path);
    // -1 stands for "cannot be told", which DriveHasRoom must keep apart from a full drive.
    return free ? static_cast<int64_t>(*free) : -1;
}

bool DriveHasRoom(const std::string& path, int64_t bytes) {
    const int64_t free = FreeSpaceOnDrive(path);
    // Unknown free space does not block the caller; the write itself will show whether there is
    // room.
    if (free < 0)
        return true;
    if (free > 0 && free < bytes) {
        platform::MessageBoxRequest request;
        request.text = "Insufficent disk space";
        request.caption = "New disk";
        request.owner = MessageOwner;
        platform::ShowMessageBox(request);
    }
    return free >= bytes;
}

bool DriveReady(const std::string& path) {
    return platform::FreeSpaceAt(path.empty() ? "." : path).has_value();
}

// ---- paths

std::string FolderPart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\:");
    if (cut == std::string::npos)
        return {};
    std::string folder = path.substr(0, cut + 1);
    // A drive without a slash gets one: "C:map.ini" gives "C:/".
    if (folder.back() == ':')
        folder += '/';
    return folder;
}

std::string FileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FileNamePart(const std::string& path) {
    // The colon is no separator here, so "C:map.ini" comes back whole, where FileNameOf gives
    // "map.ini".
    const size_t cut = LastSeparator(path);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ExtensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return {};
    return LowerText(path.substr(dot + 1));
}

void AddBackslash(std::string& path) {
    // An empty path stays empty; a slash would turn it into the root.
    if (!path.empty() && !IsSeparator(path.back()))
        path += '/';
}

std::string ShortenedPath(const std::string& path, int width) {
    const int length = static_cast<int>(path.size());
    if (width >= length)
        return path;
    // Positions are counted from 1; 0 means no separator.
    auto lastSeparatorBefore = [&](int limit) {
        for (int i = limit; i >= 1; --i) {
            if (IsSeparator(path[static_cast<size_t>(i - 1)]))
                return i;
        }
        return 0;
    };
    // Starts one before the end so that a trailing separator is not taken for the cut.
    int p = lastSeparatorBefore(length - 1);
    // With more than 35 characters to fill, the tail starts one separator earlier and shows the
    // last folder too.
    if (width > 35 && p > 1)
        p = lastSeparatorBefore(p - 1);
    // The 4 covers the three dots and the separator that opens the tail.
    // "/home/user/maps/world.ini" has length 25 and p 16; width 20 gives keep 20 - 9 - 4 = 7, so
    // "/home/u.../world.ini" is exactly 20 long. At least 4 characters are kept, which can make
    // the result wider than asked.
    const int keep = std::max(4, width - (length - p) - 4);
    const std::string tail = p == 0 ? path : path.substr(static_cast<size_t>(p - 1));
    return path.substr(0, static_cast<size_t>(std::min(keep, length))) + "..." + tail;
}

std::string ExpandFolderMacro(const std::string& text) {
    if (text.empty() || text[0] != '<')
        return text;
    const size_t close = text.find('>');
    std::string name;
    std::string rest;
    if (close == std::string::npos) {
        // Without a closing bracket there is no macro name; the opening bracket is dropped and the
        // text after it returned.
        rest = text.substr(1);
    } else {
        name = LowerText(text.substr(1, close - 1));
        rest = text.substr(close + 1);
    }
    const bool restHasSeparator = !rest.empty() && IsSeparator(rest[0]);
    if (name == "windisk") {
        if (restHasSeparator)
            return "/" + rest.substr(1);
        return WithoutTrailingSeparator(platform::WindowsFolder()) + "/" + rest;
    }
    if (name == "appdata") {
        const std::string folder = WithoutTrailingSeparator(platform::ApplicationDataFolder());
        // The separator after the macro is optional: one is added only when the rest brings none.
        return restHasSeparator ? folder + rest : folder + "/" + rest;
    }
    if (name == "tempdir")
        return platform::SystemTempFolder() + (restHasSeparator ? rest.substr(1) : rest);
    if (name == "base")
        return BaseFolder + rest;
    if (name == "configdir")
        return ConfigFolder + rest;
    // An unknown macro is dropped together with its brackets.
    return rest;
}

std::string ProgramForExtension(const std::string& extension) {
    std::string word = extension;
    // Accepts ".ini", "ini" and "map.ini" alike: each comes down to "ini", the part after the last
    // dot.
    if (const size_t first = word.find('.'); first != std::string::npos)
        word = word.substr(first + 1);
    if (const size_t last = word.rfind('.'); last != std::string::npos)
        word = word.substr(last + 1);
    // The word goes to outside tools: only a plain extension is passed on.
    if (word.empty() || word.size() > 16)
        return {};
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return {};
    }
    return platform::ProgramForMimeExtension(LowerText(word));
}

void SetTempFolder(const std::string& folder) {
    // Give the folder with its trailing separator, as TempFolder adds one only to the system's
    // folder. An empty text returns to the system's folder.
    g_tempFolder = folder;
}

std::string TempFolder() {
    if (g_tempFolder.empty()) {
        g_tempFolder = platform::SystemTempFolder();
        AddBackslash(g_tempFolder);
    }
    return g_tempFolder;
}

std::string ToolWorkFolder(const std::string& tool) {
    std::string folder = TempFolder() + tool;
    // An empty tool name would otherwise hand out the shared temporary folder itself. Empty is
    // also the result when the folder cannot be made.
    if (tool.empty() || !CreateFolderPath(folder))
        return {};
    AddBackslash(folder);
    return folder;
}

// ---- fields and texts

std::string TakeFirstField(std::string& text) {
    if (text.empty())
        return {};
    const size_t quote = text.find('"');
    size_t comma = text.find(',');
    // A quote before the first comma protects the commas inside it: the text "a,b", c is cut after
    // the closing quote, giving a,b and leaving c. If the quote is never closed, the whole text is
    // one field.
    if (quote != std::string::npos && (comma == std::string::npos || quote < comma)) {
        const size_t closing = text.find('"', quote + 1);
        comma = closing == std::string::npos ? std::string::npos : text.find(',', closing + 1);
    }
    std::string field;
    if (comma == std::string::npos) {
        field = text;
        text.clear();
    } else {
        field = text.substr(0, comma);
        text = TrimControlChars(text.substr(comma + 1));
    }
    // One character goes from each end, so a quoted field must begin and end with its quotes.
    if (field.find('"') != std::string::npos && field.size() >= 2)
        field = field.substr(1, field.size() - 2);
    return field;
}

std::string SplitFirstField(std::string& text, char separator) {
    size_t cut = std::string::npos;
    size_t skip = 1;
    if (text.find(separator) != std::string::npos) {
        if (!text.empty() && text[0] == '"') {
            const size_t closing = text.find('"', 1);
            // The cut is put right behind the closing quote, and the character there is skipped as
            // the separator. When the quote closes at the very end, the whole text is the field.
            if (closing != std::string::npos && closing + 1 < text.size())
                cut = closing + 1;
        } else {
            cut = text.find(separator);
        }
    }
    std::string field;
    if (cut == std::string::npos) {
        field = BasicTrimBlanks(text);
        // Emptying the text lets callers ask for further fields, which then come back empty.
        text.clear();
    } else {
        field = BasicTrimBlanks(text.substr(0, cut));
        text = BasicTrimBlanks(text.substr(std::min(cut + skip, text.size())));
    }
    if (!field.empty() && field[0] == '"')
        field = field.size() >= 2 ? field.substr(1, field.size() - 2) : std::string();
    return field;
}

std::string SplitFirstComma(std::string& text) {
    return SplitFirstField(text, ',');
}

std::string BasicTrimBlanks(const std::string& text) {
    return platform::Trim(text, platform::kBlank);
}

std::string TrimControlChars(const std::string& text) {
    return platform::Trim(text, platform::kControlsAndBlank);
}

std::string TrimOrEmpty(const std::string& text) {
    return text.empty() ? std::string() : TrimControlChars(text);
}

std::string WithoutTrailingSeparator(std::string path) {
    // Keeps the last character, so the root "/" survives.
    while (path.size() > 1 && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

std::string LowerText(std::string text) {
    return platform::LowerAscii(std::move(text));
}

std::string UpperText(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string RepeatChar(char character, int count) {
    return count <= 0 ? std::string() : std::string(static_cast<size_t>(count), character);
}

// ---- bits, keys and memory

bool TestBit(int value, int bit) {
    // Bit 0 is the lowest. The mask drops all above the low byte: 5 and 261 both have bits 0 and 2
    // set.
    return ((value & 0xFF) >> bit) & 1;
}

// The bit must be 0 to 7; the cast back to a byte loses anything higher.
void SetBit(uint8_t& byte, int bit, bool on) {
    if (on)
        byte = static_cast<uint8_t>(byte | (1u << bit));
    else
        byte = static_cast<uint8_t>(byte & ~(1u << bit));
}

bool KeyIsDown(char key) {
    // Upper case makes 'a' and 'A' ask for the same key.
    return platform::IsKeyDown(std::toupper(static_cast<unsigned char>(key)));
}

void AllocZeroed(std::vector<uint8_t>& block, size_t bytes) {
    // Replaces old content as well, so a reused block is zero throughout.
    block.assign(bytes, 0);
}

void FreeBlock(std::vector<uint8_t>& block) {
    block.clear();
    // Clearing alone would keep the memory reserved.
    block.shrink_to_fit();
}

// ---- message boxes

void TellUser(const std::string& text) {
    // An information icon: the box asks nothing, it has only OK.
    ShowBaseBox(text, "Kartolo", platform::MessageIcon::Information, 0, true,
                platform::MessageModality::Task);
}

void WarnUser(const std::string& text, const std::string& caption) {
    ShowBaseBox(text, caption, platform::MessageIcon::Warning, MessageOwner, false,
                platform::MessageModality::Task);
}

void NoteUser(const std::string& text, const std::string& caption) {
    ShowBaseBox(text, caption, platform::MessageIcon::Information, MessageOwner, false,
                platform::MessageModality::Task);
}

// Differs from TellUser in being modal to the application, not the task, and in not marking the
// owner as foreground.
void InformUser(const std::string& text) {
    ShowBaseBox(text, "Kartolo", platform::MessageIcon::Information, 0, false,
                platform::MessageModality::Application);
}
