// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Profile.h"

#include "platform/FileLocks.h"
#include "platform/FileSystem.h"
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

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

enum class LineKind { Other, Header, Entry };

struct Line {
    LineKind kind = LineKind::Other;
    std::string raw;
    std::string name;  // section name of a header, key of an entry
    std::string value; // value of an entry, trimmed, quotes kept
};

Line ParseLine(const std::string& raw) {
    Line line;
    line.raw = raw;
    const std::string text = Trim(raw, kBlankAndTab);
    if (text.empty() || text[0] == ';')
        return line;
    if (text[0] == '[') {
        const size_t close = text.find(']');
        line.kind = LineKind::Header;
        line.name =
            Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1), kBlankAndTab);
        return line;
    }
    line.kind = LineKind::Entry;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        line.name = text;
    } else {
        line.name = Trim(text.substr(0, equals), kBlankAndTab);
        line.value = Trim(text.substr(equals + 1), kBlankAndTab);
    }
    return line;
}

struct SectionIndex {
    size_t header = 0; // line index of the header
    size_t end = 0;    // one past the last line of the section
    std::unordered_map<std::string, size_t> keys;
};

// One ini file in memory: its lines as read, and an index of the first occurrence of each
// section and key.
class IniDocument {
public:
    void Parse(const std::string& bytes) {
        const std::string text = DecodeTextBytes(bytes);
        m_lines.clear();
        // The first line's end gives the style the file is written back in.
        const size_t firstEnd = std::min(text.find('\n'), text.size());
        m_crlf = firstEnd > 0 && text[firstEnd - 1] == '\r';
        ForEachLine(text, LineEnds::LineFeed,
                    [this](std::string_view raw) { m_lines.push_back(ParseLine(std::string(raw))); });
        Reindex();
    }

    std::string Serialize() const {
        const char* ending = m_crlf ? "\r\n" : "\n";
        std::string out;
        for (const auto& line : m_lines) {
            out += line.raw;
            out += ending;
        }
        return out;
    }

    const SectionIndex* Find(const std::string& section) const {
        auto it = m_sections.find(LowerAscii(section));
        return it == m_sections.end() ? nullptr : &it->second;
    }

    const Line* FindEntry(const std::string& section, const std::string& key) const {
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return nullptr;
        auto it = index->keys.find(LowerAscii(key));
        return it == index->keys.end() ? nullptr : &m_lines[it->second];
    }

    std::vector<std::string> SectionNames() const {
        std::vector<std::string> names;
        for (const auto& line : m_lines) {
            if (line.kind == LineKind::Header)
                names.push_back(line.name);
        }
        return names;
    }

    std::vector<std::string> SectionLines(const std::string& section) const {
        std::vector<std::string> out;
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return out;
        for (size_t i = index->header + 1; i < index->end; ++i) {
            const Line& line = m_lines[i];
            if (line.kind != LineKind::Entry)
                continue;
            const std::string text = Trim(line.raw, kBlankAndTab);
            out.push_back(text.find('=') == std::string::npos ? text : line.name + "=" + line.value);
        }
        return out;
    }

    void Write(const std::string& section, const std::string& key, const std::string& value) {
        const SectionIndex* index = Find(section);
        if (index == nullptr) {
            AppendSection(section);
            index = Find(section);
        }
        auto it = index->keys.find(LowerAscii(key));
        if (it != index->keys.end()) {
            Line& line = m_lines[it->second];
            line = ParseLine(line.name + "=" + value);
            return;
        }
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(*index)),
                       ParseLine(key + "=" + value));
        Reindex();
    }

    bool DeleteKey(const std::string& section, const std::string& key) {
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return false;
        auto it = index->keys.find(LowerAscii(key));
        if (it == index->keys.end())
            return false;
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(it->second));
        Reindex();
        return true;
    }

    bool DeleteSection(const std::string& section) {
        const SectionIndex* index = Find(section);
        if (index == nullptr)
            return false;
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index->header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(index->end));
        Reindex();
        return true;
    }

    void ReplaceSection(const std::string& section, const std::vector<std::string>& entries) {
        if (Find(section) == nullptr)
            AppendSection(section);
        const SectionIndex index = *Find(section);
        // Entries go; comments and blank lines of the section stay where they are.
        std::vector<Line> kept;
        for (size_t i = index.header + 1; i < index.end; ++i) {
            if (m_lines[i].kind != LineKind::Entry)
                kept.push_back(m_lines[i]);
        }
        size_t trailingBlank = 0;
        while (trailingBlank < kept.size() &&
               Trim(kept[kept.size() - 1 - trailingBlank].raw, kBlankAndTab).empty())
            ++trailingBlank;
        std::vector<Line> body(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(trailingBlank));
        for (const auto& entry : entries) {
            Line line = ParseLine(entry);
            if (line.kind == LineKind::Entry)
                body.push_back(line);
        }
        body.insert(body.end(), kept.end() - static_cast<std::ptrdiff_t>(trailingBlank), kept.end());
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index.header + 1),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(index.end));
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(index.header + 1), body.begin(),
                       body.end());
        Reindex();
    }

private:
    // New keys go after the section's last entry, before its trailing comments and blanks.
    size_t InsertionPoint(const SectionIndex& index) const {
        size_t point = index.header + 1;
        for (size_t i = index.header + 1; i < index.end; ++i) {
            if (m_lines[i].kind == LineKind::Entry)
                point = i + 1;
        }
        return point;
    }

    void AppendSection(const std::string& section) {
        if (!m_lines.empty() && !Trim(m_lines.back().raw, kBlankAndTab).empty())
            m_lines.push_back(ParseLine(""));
        m_lines.push_back(ParseLine("[" + section + "]"));
        Reindex();
    }

    void Reindex() {
        m_sections.clear();
        SectionIndex* current = nullptr;
        bool currentIsFirst = false;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const Line& line = m_lines[i];
            if (line.kind == LineKind::Header) {
                if (current != nullptr && currentIsFirst)
                    current->end = i;
                auto [it, inserted] = m_sections.try_emplace(LowerAscii(line.name));
                currentIsFirst = inserted;
                current = &it->second;
                if (inserted)
                    current->header = i;
            } else if (line.kind == LineKind::Entry && current != nullptr && currentIsFirst) {
                current->keys.try_emplace(LowerAscii(line.name), i);
            }
        }
        if (current != nullptr && currentIsFirst)
            current->end = m_lines.size();
    }

    std::vector<Line> m_lines;
    std::unordered_map<std::string, SectionIndex> m_sections;
    bool m_crlf = false;
};

struct Stamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& nativePath) {
    Stamp stamp;
    const FileStatus status = StatPath(nativePath);
    if (!status.exists || !S_ISREG(status.mode))
        return stamp;
    stamp.exists = true;
    stamp.size = status.size;
    stamp.modified = status.modifiedNanoseconds;
    stamp.inode = status.inode;
    stamp.device = status.device;
    return stamp;
}

size_t DigestOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

struct CachedFile {
    Stamp stamp;
    std::shared_ptr<IniDocument> document;
    // Of the bytes the document was parsed from or saved as.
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
    std::shared_ptr<IniDocument> Load(const std::string& file) {
        std::string nativePath = NativePathAsWritten(file);
        Stamp stamp = StampOf(nativePath);
        if (!stamp.exists) {
            std::string matched = NativePath(file);
            if (matched != nativePath) {
                nativePath = std::move(matched);
                stamp = StampOf(nativePath);
            }
        }
        if (m_enabled) {
            auto it = m_cache.find(nativePath);
            if (it != m_cache.end() && it->second.stamp == stamp)
                return it->second.document;
        }
        std::optional<std::string> bytes;
        if (stamp.exists)
            bytes = ReadWholeFile(nativePath);
        return Parsed(nativePath, stamp, bytes);
    }

    bool Save(const std::string& nativePath, const std::shared_ptr<IniDocument>& document) {
        const std::string content = document->Serialize();
        if (!ReplaceFileContent(nativePath, content)) {
            m_cache.erase(nativePath);
            return false;
        }
        if (m_enabled)
            m_cache[nativePath] = CachedFile{StampOf(nativePath), document, DigestOf(content)};
        return true;
    }

    // A writer works on its own copy, so a failed save leaves the cached parse as the disk has it.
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
            if (it != m_cache.end() && it->second.stamp.exists == stamp.exists &&
                it->second.digest == (bytes ? DigestOf(*bytes) : 0)) {
                it->second.stamp = stamp;
                return std::make_shared<IniDocument>(*it->second.document);
            }
        }
        return std::make_shared<IniDocument>(*Parsed(nativePath, stamp, bytes));
    }

    void SetEnabled(bool enabled) {
        m_enabled = enabled;
        m_cache.clear();
    }
    void Clear() { m_cache.clear(); }

private:
    std::shared_ptr<IniDocument> Parsed(const std::string& nativePath, const Stamp& stamp,
                                        const std::optional<std::string>& bytes) {
        auto document = std::make_shared<IniDocument>();
        if (bytes)
            document->Parse(*bytes);
        if (m_enabled)
            m_cache[nativePath] = CachedFile{stamp, document, bytes ? DigestOf(*bytes) : 0};
        return document;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, CachedFile> m_cache;
    bool m_enabled = true;
};

// A fixed buffer of the older system held one byte per character (Windows-1252), so the cut
// counts characters and never ends inside one.
std::string Cut(std::string value, size_t bufferSize) {
    if (bufferSize > 0)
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
    const auto document = store.Load(file);
    const Line* line = document->FindEntry(section, key);
    if (line == nullptr)
        return std::nullopt;
    return Unquote(line->value);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file,
                                    size_t bufferSize) {
    return Cut(ReadProfileValue(file, section, key).value_or(defaultValue), bufferSize);
}

namespace {

// Runs the change on a copy of the file's parse and saves it when the change says so. A change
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

} // namespace

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
    if (section.empty() || key.empty())
        return false;
    return ModifyProfile(file, [&](IniDocument& document) {
        document.Write(section, key, value);
        return true;
    });
}

bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) {
    return ModifyProfile(file, [&](IniDocument& document) { return document.DeleteKey(section, key); });
}

bool DeleteProfileSection(const std::string& file, const std::string& section) {
    return ModifyProfile(file, [&](IniDocument& document) { return document.DeleteSection(section); });
}

std::vector<std::string> GetPrivateProfileSection(const std::string& section, const std::string& file) {
    if (file.empty())
        return {};
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    return store.Load(file)->SectionLines(section);
}

bool WritePrivateProfileSection(const std::string& section, const std::vector<std::string>& lines,
                                const std::string& file) {
    if (section.empty())
        return false;
    return ModifyProfile(file, [&](IniDocument& document) {
        document.ReplaceSection(section, lines);
        return true;
    });
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file) {
    if (file.empty())
        return {};
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    return store.Load(file)->SectionNames();
}

bool ProfileSectionExists(const std::string& file, const std::string& section) {
    if (file.empty())
        return false;
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    return store.Load(file)->Find(section) != nullptr;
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

void ClearProfileCache() {
    auto& store = ProfileStore::Instance();
    std::lock_guard lock(store.Mutex());
    store.Clear();
}

} // namespace platform
