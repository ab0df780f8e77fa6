// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Profile.h"

#include "platform/FileChangeNotices.h"
#include "platform/FileLocks.h"
#include "platform/FileSystem.h"
#include "platform/IniLines.h"
#include "platform/IniReadIndex.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace platform {
namespace {

using ini::EqualNoCase;
using ini::Line;
using ini::LineKind;
using ini::LowerHash;
using ini::ParseLine;

std::string Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The first occurrence of a section: its header line and one past its last line.
struct SectionIndex {
    uint64_t hash = 0;
    uint32_t header = 0;
    uint32_t end = 0;
};

// A key of a section's first occurrence, by the hash of section and key name together.
struct KeyIndex {
    uint64_t hash = 0;
    uint32_t line = 0;
};

uint64_t KeyHash(std::string_view section, std::string_view key) {
    return ini::KeyHash(ini::LowerHash(section), key);
}

// One ini file in memory: its text in one store, its lines as offsets into it, and sorted
// indexes of the first occurrence of each section and of the keys in it. New and changed lines
// are added to the end of the store; the store is laid out afresh when it holds more dead text
// than live.
class IniDocument final : public ini::Reader {
public:
    void Parse(std::string bytes) {
        // Valid UTF-8 is the text as it stands: no second copy of a large file.
        m_store = IsValidUtf8(bytes) ? std::move(bytes) : DecodeTextBytes(bytes);
        m_lines.clear();
        // The first line's end gives the style the file is written back in.
        const size_t firstEnd = std::min(m_store.find('\n'), m_store.size());
        m_crlf = firstEnd > 0 && m_store[firstEnd - 1] == '\r';
        const std::string_view text = m_store;
        m_lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
        ForEachLine(text, LineEnds::LineFeed, [&](std::string_view raw) {
            m_lines.push_back(ParseLine(raw, static_cast<uint64_t>(raw.data() - text.data())));
        });
        m_liveBytes = 0;
        for (const Line& line : m_lines)
            m_liveBytes += line.length;
        Reindex();
    }

    std::string Serialize() const {
        const char* ending = m_crlf ? "\r\n" : "\n";
        const size_t endingLength = m_crlf ? 2 : 1;
        std::string out;
        out.reserve(m_liveBytes + m_lines.size() * endingLength);
        for (const auto& line : m_lines) {
            out += Raw(line);
            out.append(ending, endingLength);
        }
        return out;
    }

    const SectionIndex* Find(std::string_view section) const {
        const uint64_t hash = LowerHash(section);
        auto it =
            std::lower_bound(m_sections.begin(), m_sections.end(), hash,
                             [](const SectionIndex& entry, uint64_t value) { return entry.hash < value; });
        for (; it != m_sections.end() && it->hash == hash; ++it) {
            if (EqualNoCase(Name(m_lines[it->header]), section))
                return &*it;
        }
        return nullptr;
    }

    // The line of the key's first occurrence in the section's first occurrence; -1 when none.
    int64_t FindKey(const SectionIndex& index, std::string_view section, std::string_view key) const {
        const uint64_t hash = KeyHash(section, key);
        auto it = std::lower_bound(m_keys.begin(), m_keys.end(), hash,
                                   [](const KeyIndex& entry, uint64_t value) { return entry.hash < value; });
        for (; it != m_keys.end() && it->hash == hash; ++it) {
            if (it->line > index.header && it->line < index.end && EqualNoCase(Name(m_lines[it->line]), key))
                return it->line;
        }
        return -1;
    }

    // The value as stored (quotes kept); it lives as long as the document is not changed.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const override {
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return std::nullopt;
        const int64_t line = FindKey(*index, section, key);
        if (line < 0)
            return std::nullopt;
        return ValueOf(m_lines[static_cast<size_t>(line)]);
    }

    bool HasSection(std::string_view section) const override { return Find(section) != nullptr; }

    std::vector<std::string> SectionNames() const override {
        std::vector<std::string> names;
        for (const auto& line : m_lines) {
            if (line.kind == LineKind::Header)
                names.emplace_back(Name(line));
        }
        return names;
    }

    std::vector<std::string> SectionLines(std::string_view section) const override {
        std::vector<std::string> out;
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return out;
        for (size_t i = index->header + 1; i < index->end; ++i) {
            const Line& line = m_lines[i];
            if (line.kind != LineKind::Entry)
                continue;
            const std::string text = Trim(Raw(line), kBlankAndTab);
            if (text.find('=') == std::string::npos)
                out.push_back(text);
            else
                out.push_back(std::string(Name(line)) + "=" + std::string(ValueOf(line)));
        }
        return out;
    }

    // A new key costs one pass over the lines and one over the key index: no re-sort.
    void Write(const std::string& section, const std::string& key, const std::string& value) {
        if (Find(section) == nullptr)
            AppendSection(section);
        const SectionIndex* written = Find(section);
        if (written == nullptr)
            return;
        const SectionIndex index = *written;
        const int64_t found = FindKey(index, section, key);
        if (found >= 0) {
            Line& line = m_lines[static_cast<size_t>(found)];
            const std::string text = std::string(Name(line)) + "=" + value;
            m_liveBytes -= line.length;
            line = AddText(text);
            return;
        }
        const uint32_t point = InsertionPoint(index);
        m_lines.insert(m_lines.begin() + point, AddText(key + "=" + value));
        // The section written into grows by the line; those after it move down by one.
        for (SectionIndex& entry : m_sections) {
            if (entry.header >= point)
                ++entry.header;
            if (entry.end >= point)
                ++entry.end;
        }
        for (KeyIndex& entry : m_keys) {
            if (entry.line >= point)
                ++entry.line;
        }
        const KeyIndex added{KeyHash(section, key), point};
        m_keys.insert(std::upper_bound(m_keys.begin(), m_keys.end(), added, KeyOrder), added);
        CompactWhenWasteful();
    }

    bool DeleteKey(const std::string& section, const std::string& key) {
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return false;
        const int64_t found = FindKey(*index, section, key);
        if (found < 0)
            return false;
        m_liveBytes -= m_lines[static_cast<size_t>(found)].length;
        m_lines.erase(m_lines.begin() + found);
        Reindex();
        return true;
    }

    bool DeleteSection(const std::string& section) {
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return false;
        for (size_t i = index->header; i < index->end; ++i)
            m_liveBytes -= m_lines[i].length;
        m_lines.erase(m_lines.begin() + index->header, m_lines.begin() + index->end);
        Reindex();
        return true;
    }

    void ReplaceSection(const std::string& section, const std::vector<std::string>& entries) {
        if (Find(section) == nullptr)
            AppendSection(section);
        const SectionIndex* replaced = Find(section);
        if (replaced == nullptr)
            return;
        const SectionIndex index = *replaced;
        // Entries go; comments and blank lines of the section stay where they are.
        std::vector<Line> kept;
        for (size_t i = index.header + 1; i < index.end; ++i) {
            if (m_lines[i].kind != LineKind::Entry)
                kept.push_back(m_lines[i]);
            else
                m_liveBytes -= m_lines[i].length;
        }
        size_t trailingBlank = 0;
        while (trailingBlank < kept.size() &&
               Trim(Raw(kept[kept.size() - 1 - trailingBlank]), kBlankAndTab).empty())
            ++trailingBlank;
        std::vector<Line> body(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(trailingBlank));
        for (const auto& entry : entries) {
            Line line = AddText(entry);
            if (line.kind == LineKind::Entry)
                body.push_back(line);
            else
                m_liveBytes -= line.length;
        }
        body.insert(body.end(), kept.end() - static_cast<std::ptrdiff_t>(trailingBlank), kept.end());
        m_lines.erase(m_lines.begin() + index.header + 1, m_lines.begin() + index.end);
        m_lines.insert(m_lines.begin() + index.header + 1, body.begin(), body.end());
        Reindex();
        CompactWhenWasteful();
    }

private:
    static bool KeyOrder(const KeyIndex& a, const KeyIndex& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.line < b.line;
    }

    std::string_view Raw(const Line& line) const {
        return std::string_view(m_store).substr(line.start, line.length);
    }
    std::string_view Name(const Line& line) const {
        return Raw(line).substr(line.nameBegin, line.nameLength);
    }
    std::string_view ValueOf(const Line& line) const {
        return Raw(line).substr(line.valueBegin, line.valueLength);
    }

    // Adds the text to the store: the line that holds it.
    Line AddText(const std::string& text) {
        const uint64_t start = m_store.size();
        m_store += text;
        m_liveBytes += text.size();
        return ParseLine(std::string_view(m_store).substr(start), start);
    }

    // New keys go after the section's last entry, before its trailing comments and blanks.
    uint32_t InsertionPoint(const SectionIndex& index) const {
        uint32_t point = index.header + 1;
        for (uint32_t i = index.header + 1; i < index.end; ++i) {
            if (m_lines[i].kind == LineKind::Entry)
                point = i + 1;
        }
        return point;
    }

    void AppendSection(const std::string& section) {
        if (!m_lines.empty() && !Trim(Raw(m_lines.back()), kBlankAndTab).empty())
            m_lines.push_back(AddText(""));
        m_lines.push_back(AddText("[" + section + "]"));
        Reindex();
    }

    void Reindex() {
        m_sections.clear();
        m_keys.clear();
        std::vector<SectionIndex> headers;
        for (uint32_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].kind == LineKind::Header)
                headers.push_back({LowerHash(Name(m_lines[i])), i, 0});
        }
        // A section ends where the next header begins, whichever section that opens.
        for (size_t h = 0; h < headers.size(); ++h)
            headers[h].end =
                h + 1 < headers.size() ? headers[h + 1].header : static_cast<uint32_t>(m_lines.size());
        m_sections = ini::FirstOfEachName(
            std::move(headers), [this](const SectionIndex& header) { return Name(m_lines[header.header]); });
        m_keys.reserve(static_cast<size_t>(std::count_if(
            m_lines.begin(), m_lines.end(), [](const Line& line) { return line.kind == LineKind::Entry; })));
        for (const SectionIndex& section : m_sections) {
            const std::string_view name = Name(m_lines[section.header]);
            for (uint32_t i = section.header + 1; i < section.end; ++i) {
                if (m_lines[i].kind == LineKind::Entry)
                    m_keys.push_back({KeyHash(name, Name(m_lines[i])), i});
            }
        }
        std::sort(m_keys.begin(), m_keys.end(), KeyOrder);
    }

    // Changed lines leave their old text in the store: once that is most of it, the live lines
    // are copied into a fresh store.
    void CompactWhenWasteful() {
        if (m_store.size() < 2 * m_liveBytes + (1u << 20))
            return;
        std::string fresh;
        fresh.reserve(m_liveBytes);
        for (Line& line : m_lines) {
            const uint64_t start = fresh.size();
            fresh += Raw(line);
            line.start = start;
        }
        m_store = std::move(fresh);
    }

    std::string m_store;
    uint64_t m_liveBytes = 0;
    std::vector<Line> m_lines;
    std::vector<SectionIndex> m_sections;
    std::vector<KeyIndex> m_keys;
    bool m_crlf = false;
};

struct Stamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = 0;
    // The time of the inode's last change: unlike the file time, no writer can set it back.
    int64_t changed = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& nativePath) {
    Stamp stamp;
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(status.st_size);
    stamp.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed = static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.inode = status.st_ino;
    stamp.device = status.st_dev;
    return stamp;
}

size_t DigestOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

struct CachedFile {
    Stamp stamp;
    // What reads use: the compact form of a file only read, or the editable one.
    std::shared_ptr<const ini::Reader> reader;
    // The editable form, when the reader is it (after a write).
    std::shared_ptr<IniDocument> document;
    // Of the bytes the parse was made from or saved as.
    size_t digest = 0;
};

class ProfileStore {
public:
    static ProfileStore& Instance() {
        static ProfileStore store;
        return store;
    }

    std::mutex& Mutex() { return m_mutex; }

    // The current parse of the file; an absent file gives an empty document. A file that is there
    // as written costs one status call: its path needs no look-up of case.
    std::shared_ptr<const ini::Reader> Load(const std::string& file) {
        const auto held = m_enabled ? m_held.find(file) : m_held.end();
        if (held != m_held.end() && !held->second.nativePath.empty()) {
            auto it = m_cache.find(held->second.nativePath);
            if (it != m_cache.end())
                return it->second.reader;
        }
        // Read before the watch is armed and the file checked: a change after that raises it.
        const uint64_t notices = NoticedFileChanges();
        std::string nativePath = NativePathAsWritten(file);
        const bool watched = m_enabled && ArmFileWatch(nativePath);
        Stamp stamp = StampOf(nativePath);
        // Only a file found as written is watched: the case look-up depends on other names.
        const bool trusted = watched && stamp.exists;
        if (!stamp.exists) {
            std::string matched = NativePath(file);
            if (matched != nativePath) {
                nativePath = std::move(matched);
                stamp = StampOf(nativePath);
            }
        }
        if (held != m_held.end())
            held->second.nativePath = nativePath;
        if (m_enabled) {
            auto it = m_cache.find(nativePath);
            if (it != m_cache.end() && it->second.stamp == stamp) {
                Trust(file, trusted ? &it->second : nullptr, notices);
                return it->second.reader;
            }
        }
        std::optional<std::string> bytes;
        if (stamp.exists)
            bytes = ReadWholeFile(nativePath);
        auto reader = ParsedForReading(nativePath, stamp, std::move(bytes));
        if (m_enabled)
            Trust(file, trusted ? &m_cache[nativePath] : nullptr, notices);
        return reader;
    }

    // Runs the reading on the current parse of the file; the store's mutex is held.
    template <typename Reading> auto Read(const std::string& file, const Reading& reading) {
        if (const ini::Reader* trusted = Trusted(file))
            return reading(*trusted);
        const auto reader = Load(file);
        return reading(*reader);
    }

    // The parse of the file, when no change can have reached it since it was last checked: one
    // look-up by the name as given, no system call. Null when the file needs its check (`Load`).
    const ini::Reader* Trusted(const std::string& file) {
        if (!m_enabled || m_trusted.empty())
            return nullptr;
        // Runs of reads name one file: the last one found needs no hash of its name.
        if (m_lastTrusted == nullptr || m_lastTrusted->first != file) {
            const auto found = m_trusted.find(file);
            if (found == m_trusted.end())
                return nullptr;
            m_lastTrusted = &*found;
        }
        const TrustedFile& trusted = m_lastTrusted->second;
        if (trusted.notices != NoticedFileChanges() || !FileChangeNoticesReachThisThread())
            return nullptr;
        return trusted.cached->reader.get();
    }

    void Hold(const std::string& file) { ++m_held[file].depth; }
    void Release(const std::string& file) {
        auto it = m_held.find(file);
        if (it != m_held.end() && --it->second.depth <= 0)
            m_held.erase(it);
    }

    bool Save(const std::string& nativePath, const std::shared_ptr<IniDocument>& document) {
        const std::string content = document->Serialize();
        if (!ReplaceFileContent(nativePath, content)) {
            m_cache.erase(nativePath);
            ForgetTrust();
            return false;
        }
        if (m_enabled)
            m_cache[nativePath] = CachedFile{StampOf(nativePath), document, document, DigestOf(content)};
        return true;
    }

    // A writer changes the cached parse itself (a copy would double the memory of a large file);
    // a failed save drops it from the cache, so the next read parses the file as the disk has it.
    // It runs under the file's lock and trusts the bytes on disk, not the stamp: another
    // process's rewrite can come back with the same size, the same coarse file time and an inode
    // number set free a moment before, and a write from a stale parse would undo it.
    std::shared_ptr<IniDocument> LoadForWrite(const std::string& nativePath) {
        const Stamp stamp = StampOf(nativePath);
        std::optional<std::string> bytes;
        if (stamp.exists)
            bytes = ReadWholeFile(nativePath);
        if (m_enabled) {
            auto it = m_cache.find(nativePath);
            if (it != m_cache.end() && it->second.document && it->second.stamp.exists == stamp.exists &&
                it->second.digest == (bytes ? DigestOf(*bytes) : 0)) {
                it->second.stamp = stamp;
                return it->second.document;
            }
        }
        return ParsedForWriting(nativePath, stamp, std::move(bytes));
    }

    void SetEnabled(bool enabled) {
        m_enabled = enabled;
        Clear();
    }
    void Clear() {
        ForgetTrust();
        m_cache.clear();
    }
    // Drops the parse of one file, under the name as written and the name its case look-up gives.
    void Forget(const std::string& file) {
        ForgetTrust();
        m_cache.erase(NativePathAsWritten(file));
        m_cache.erase(NativePath(file));
        auto held = m_held.find(file);
        if (held != m_held.end())
            held->second.nativePath.clear();
    }

private:
    std::shared_ptr<IniDocument> ParsedForWriting(const std::string& nativePath, const Stamp& stamp,
                                                  std::optional<std::string> bytes) {
        auto document = std::make_shared<IniDocument>();
        const size_t digest = bytes ? DigestOf(*bytes) : 0;
        if (bytes)
            document->Parse(std::move(*bytes));
        if (m_enabled)
            m_cache[nativePath] = CachedFile{stamp, document, document, digest};
        return document;
    }

    // A file only read is held in the compact form: its text and a few bytes per key.
    std::shared_ptr<const ini::Reader> ParsedForReading(const std::string& nativePath, const Stamp& stamp,
                                                        std::optional<std::string> bytes) {
        const size_t digest = bytes ? DigestOf(*bytes) : 0;
        std::shared_ptr<const ini::Reader> reader;
        std::shared_ptr<IniDocument> document;
        std::string text;
        if (bytes)
            text = IsValidUtf8(*bytes) ? std::move(*bytes) : DecodeTextBytes(*bytes);
        if (ini::ReadIndex::Fits(text.size())) {
            reader = std::make_shared<const ini::ReadIndex>(std::move(text));
        } else {
            document = std::make_shared<IniDocument>();
            document->Parse(std::move(text));
            reader = document;
        }
        if (m_enabled)
            m_cache[nativePath] = CachedFile{stamp, reader, document, digest};
        return reader;
    }

    // Records that the cached parse of the file (by the name its reads give) is what the disk
    // holds until the count of noticed changes moves on from `notices`; null forgets the file.
    void Trust(const std::string& file, CachedFile* cached, uint64_t notices) {
        if (cached == nullptr) {
            m_lastTrusted = nullptr;
            m_trusted.erase(file);
            return;
        }
        TrustedFile& trusted = m_trusted[file];
        trusted.cached = cached;
        trusted.notices = notices;
    }

    void ForgetTrust() {
        m_lastTrusted = nullptr;
        m_trusted.clear();
    }

    struct TrustedFile {
        CachedFile* cached = nullptr;
        uint64_t notices = 0;
    };

    // The files held, by the name their reads give, with the path their parse is cached under.
    struct HeldFile {
        int depth = 0;
        std::string nativePath;
    };

    std::mutex m_mutex;
    std::unordered_map<std::string, CachedFile> m_cache;
    std::unordered_map<std::string, HeldFile> m_held;
    // Entries point into m_cache: cleared whenever an entry of it goes.
    std::unordered_map<std::string, TrustedFile> m_trusted;
    std::pair<const std::string, TrustedFile>* m_lastTrusted = nullptr;
    bool m_enabled = true;
};

// A fixed buffer of the older system held one byte per character (Windows-1252), so the cut
// counts characters and never ends inside one.
std::string Cut(std::string value, size_t bufferSize) {
    // No more bytes than the buffer holds characters: nothing to count.
    if (bufferSize > 0 && value.size() >= bufferSize)
        value.resize(Utf8PrefixLength(value, bufferSize - 1));
    return value;
}

} // namespace

std::optional<std::string> ReadProfileValue(const std::string& file, const std::string& section,
                                            const std::string& key) {
    if (file.empty())
        return std::nullopt;
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    return store.Read(file, [&](const ini::Reader& document) -> std::optional<std::string> {
        const auto value = document.Value(section, key);
        if (!value)
            return std::nullopt;
        return Unquote(*value);
    });
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file,
                                    size_t bufferSize) {
    auto value = ReadProfileValue(file, section, key);
    return Cut(value ? std::move(*value) : defaultValue, bufferSize);
}

namespace {

// A section name that its header line gives back as it is: one line, no "]", no blanks or tabs at
// its ends. Any other would be written as a section that no read finds again.
bool SectionNameReadsBack(const std::string& section) {
    return !section.empty() && section.find_first_of("]\r\n") == std::string::npos &&
           Trim(section, kBlankAndTab) == section;
}

// Failed writes per file (native path), for callers that check a run of writes at its end.
std::mutex& FailuresMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, uint64_t>& Failures() {
    static std::unordered_map<std::string, uint64_t> failures;
    return failures;
}

// Passes the result on, counting it when it is a failure.
bool Counted(const std::string& file, bool written) {
    if (!written && !file.empty()) {
        std::lock_guard lock(FailuresMutex());
        ++Failures()[NativePath(file)];
    }
    return written;
}

// Runs the change on the file's parse and saves it when the change says so. A change
// that finds nothing to do leaves the file untouched and counts as success.
//
// Other processes write the same files (several instances share the main configuration file),
// so the whole read-modify-write holds the file's lock: "<file>.lock" beside it, the lock the
// serial number of "ktd.ini" is guarded by. It is taken before the store's mutex, so that a
// thread holding the lock for a longer read-modify-write of its own is not kept waiting by one
// that waits for the lock.
template <typename Change> bool ModifyProfile(const std::string& file, Change change) {
    if (file.empty())
        return false;
    const std::string native = NativePath(file);
    const FileLock fileLock(native + ".lock");
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    auto document = store.LoadForWrite(native);
    if (!change(*document))
        return true;
    return store.Save(native, document);
}

// A line break in a written key or value would start a line of its own, which reads back as
// another key or a section; a key holding "=" would read back as a shorter key, one that starts
// with ";" or "[" as a comment or a section. Such writes are refused, not mended: whatever the
// mending, the text would not read back as it was written.
bool OneLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

bool KeyReadsBack(const std::string& key) {
    return !key.empty() && OneLine(key) && key.find('=') == std::string::npos && key[0] != ';' && key[0] != '[';
}

} // namespace

bool IsOneLine(const std::string& text) {
    return OneLine(text);
}

uint64_t ProfileWriteFailures(const std::string& file) {
    std::lock_guard lock(FailuresMutex());
    const auto found = Failures().find(NativePath(file));
    return found == Failures().end() ? 0 : found->second;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
    if (!SectionNameReadsBack(section) || !KeyReadsBack(key) || !OneLine(value))
        return Counted(file, false);
    return Counted(file, ModifyProfile(file, [&](IniDocument& document) {
                       document.Write(section, key, value);
                       return true;
                   }));
}

bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) {
    return Counted(file,
                   ModifyProfile(file, [&](IniDocument& document) { return document.DeleteKey(section, key); }));
}

bool DeleteProfileSection(const std::string& file, const std::string& section) {
    return Counted(file,
                   ModifyProfile(file, [&](IniDocument& document) { return document.DeleteSection(section); }));
}

std::vector<std::string> GetPrivateProfileSection(const std::string& section, const std::string& file) {
    if (file.empty())
        return {};
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    return store.Read(file, [&](const ini::Reader& document) { return document.SectionLines(section); });
}

bool WritePrivateProfileSection(const std::string& section, const std::vector<std::string>& lines,
                                const std::string& file) {
    if (!SectionNameReadsBack(section) || !std::all_of(lines.begin(), lines.end(), OneLine))
        return Counted(file, false);
    return Counted(file, ModifyProfile(file, [&](IniDocument& document) {
                       document.ReplaceSection(section, lines);
                       return true;
                   }));
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file) {
    if (file.empty())
        return {};
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    return store.Read(file, [](const ini::Reader& document) { return document.SectionNames(); });
}

bool ProfileSectionExists(const std::string& file, const std::string& section) {
    if (file.empty())
        return false;
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    return store.Read(file, [&](const ini::Reader& document) { return document.HasSection(section); });
}

bool GetPrivateProfileStruct(const std::string& section, const std::string& key, void* buffer, size_t size,
                             const std::string& file) {
    const auto value = ReadProfileValue(file, section, key);
    if (!value || value->size() != 2 * (size + 1))
        return false;
    auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string bytes(size + 1, '\0');
    for (size_t i = 0; i <= size; ++i) {
        const int high = hexDigit((*value)[2 * i]);
        const int low = hexDigit((*value)[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    if ((sum & 0xFF) != static_cast<unsigned char>(bytes[size]))
        return false;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), static_cast<char*>(buffer));
    return true;
}

bool WritePrivateProfileStruct(const std::string& section, const std::string& key, const void* buffer,
                               size_t size, const std::string& file) {
    std::string text;
    unsigned sum = 0;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
        sum += bytes[i];
    }
    std::snprintf(digits, sizeof digits, "%02X", sum & 0xFF);
    text += digits;
    return WritePrivateProfileString(section, key, text, file);
}

void SetProfileCacheEnabled(bool enabled) {
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    store.SetEnabled(enabled);
}

HeldProfileFile::HeldProfileFile(std::string file) : m_file(std::move(file)) {
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    store.Hold(m_file);
}

HeldProfileFile::~HeldProfileFile() {
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    store.Release(m_file);
}

void ClearProfileCache() {
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    store.Clear();
}

void ForgetProfileFile(const std::string& file) {
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    store.Forget(file);
}

} // namespace platform
