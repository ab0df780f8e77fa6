// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleFile.h"

#include "base/ShortTextField.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr int64_t kDrawingSlotsBase = 48;
constexpr int64_t kDrawingRecordHead = 24;
constexpr int64_t kDrawingFirstRecordKind = 25;
constexpr int64_t kDrawingFirstRecordLength = 26;
constexpr uint8_t kStyleBlockKind = ObjectEmbeddedStyleSet;
// The trailing name of a slot is read up to this many bytes (a length byte and 255 characters).
constexpr int64_t kTrailingNameLimit = 256;
// Sets up to this size are held as bytes; larger ones keep their file open instead.
constexpr int64_t kHeldBytesLimit = int64_t(1) << 20;
constexpr size_t kHeldSetsLimit = 8;
constexpr std::chrono::milliseconds kRecheckAfter{250};

// Where the slots of a set lie in its file.
struct SlotLayout {
    int64_t base = 0;
    int64_t recordSize = 0;
    int64_t end = 0; // the byte after the last byte that belongs to the set

    int64_t Count() const { return end > base ? (end - base) / recordSize : 0; }
    int64_t SlotAt(int64_t number) const { return base + number * recordSize; }
};

// A style set as read from its file, kept while the file stays as it was.
struct HeldSet {
    std::string path;
    bool drawingBlock = false;
    platform::FileStatus stamp;
    bool missing = false; // no file (or none that could be opened) at the last look
    bool usable = false;  // a record size of 180 or more was found
    std::chrono::steady_clock::time_point checkedAt;
    SlotLayout layout;
    std::vector<uint8_t> bytes;  // the file's first `layout.end` bytes, when held
    platform::FileHandle handle; // the open file, when too large to hold
    uint64_t lastUse = 0;

    // Copies bytes of the set; false when they do not lie within it or cannot be read.
    bool Read(int64_t offset, uint8_t* target, int64_t count) const {
        if (offset < 0 || count < 0 || offset > layout.end || count > layout.end - offset)
            return false;
        if (!handle) {
            std::memcpy(target, bytes.data() + offset, static_cast<size_t>(count));
            return true;
        }
        return platform::ReadHandleAt(handle.Get(), target, count, offset) == count;
    }
};

struct StyleCache {
    std::string path;
    int32_t number = -1;
    TStyleRec record;
    std::string name;
};

StyleCache& Cache() {
    static StyleCache cache;
    return cache;
}

std::vector<std::unique_ptr<HeldSet>>& HeldSets() {
    static std::vector<std::unique_ptr<HeldSet>> sets;
    return sets;
}

int64_t fileOpens = 0;
uint64_t useCounter = 0;

bool SameFile(const platform::FileStatus& a, const platform::FileStatus& b) {
    return a.size == b.size && a.modifiedNanoseconds == b.modifiedNanoseconds && a.inode == b.inode &&
           a.device == b.device;
}

void DropHeld(const std::string& path) {
    auto& sets = HeldSets();
    sets.erase(std::remove_if(sets.begin(), sets.end(), [&](const auto& set) { return set->path == path; }),
               sets.end());
}

int32_t I32At(int handle, int64_t offset, bool& ok) {
    uint8_t field[4];
    ok = ok && platform::ReadHandleAt(handle, field, 4, offset) == 4;
    return ok ? platform::ReadI32LE(field) : 0;
}

// Reads the layout of the set and, when small enough, its bytes.
std::unique_ptr<HeldSet> LoadSet(const std::string& path, bool drawingBlock,
                                 const platform::FileStatus& stamp) {
    platform::FileHandle file(platform::NativePath(path), platform::OpenMode::Read);
    ++fileOpens;
    if (!file)
        return nullptr;
    auto set = std::make_unique<HeldSet>();
    set->path = path;
    set->drawingBlock = drawingBlock;
    set->stamp = stamp;
    const int64_t length = platform::HandleLength(file.Get());
    bool ok = true;
    SlotLayout& layout = set->layout;
    if (drawingBlock) {
        uint8_t kind = 0;
        ok = platform::ReadHandleAt(file.Get(), &kind, 1, kDrawingFirstRecordKind) == 1;
        const int64_t recordLength = I32At(file.Get(), kDrawingFirstRecordLength, ok);
        layout.base = kDrawingSlotsBase;
        layout.recordSize = I32At(file.Get(), kDrawingSlotsBase + StyleOffset::RecordSize, ok);
        // Without a style block as its first record a drawing file holds no styles.
        const bool hasBlock = ok && kind == kStyleBlockKind && recordLength >= kDrawingRecordHead;
        layout.end = hasBlock ? std::min(length, kDrawingRecordHead + recordLength) : layout.base;
    } else {
        layout.recordSize = I32At(file.Get(), StyleOffset::RecordSize, ok);
        layout.end = length;
    }
    set->usable = ok && layout.recordSize >= kStyleRecordOnly;
    if (!set->usable)
        return set;
    if (layout.end <= kHeldBytesLimit) {
        set->bytes.resize(static_cast<size_t>(layout.end));
        if (platform::ReadHandleAt(file.Get(), set->bytes.data(), layout.end, 0) != layout.end)
            set->usable = false;
    } else {
        set->handle = std::move(file);
    }
    return set;
}

void Remember(std::unique_ptr<HeldSet> set) {
    auto& sets = HeldSets();
    if (sets.size() >= kHeldSetsLimit) {
        sets.erase(std::min_element(sets.begin(), sets.end(),
                                    [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; }));
    }
    sets.push_back(std::move(set));
}

// The set of the path; nullptr when the file is missing or cannot be read. A held set (or a
// file found missing) is taken as it is for `kRecheckAfter`; after that the file's status is
// asked again (a system call costs more than a whole read from memory) and a changed file read
// anew.
const HeldSet* StyleSetOf(const std::string& path, bool drawingBlock) {
    const auto now = std::chrono::steady_clock::now();
    auto& sets = HeldSets();
    const auto found = std::find_if(sets.begin(), sets.end(), [&](const auto& set) {
        return set->path == path && set->drawingBlock == drawingBlock;
    });
    HeldSet* held = found != sets.end() ? found->get() : nullptr;
    if (held != nullptr) {
        held->lastUse = ++useCounter;
        if (now - held->checkedAt < kRecheckAfter)
            return held->missing ? nullptr : held;
    }
    const platform::FileStatus status = platform::StatPath(platform::NativePath(path));
    const bool exists = status.exists && !status.isFolder;
    if (held != nullptr && (exists ? !held->missing && SameFile(held->stamp, status) : held->missing)) {
        held->checkedAt = now;
        return held->missing ? nullptr : held;
    }
    if (held != nullptr)
        sets.erase(found);
    std::unique_ptr<HeldSet> set = exists ? LoadSet(path, drawingBlock, status) : nullptr;
    if (!set) {
        set = std::make_unique<HeldSet>();
        set->path = path;
        set->drawingBlock = drawingBlock;
        set->missing = true;
    }
    set->checkedAt = now;
    set->lastUse = ++useCounter;
    HeldSet* result = set->missing ? nullptr : set.get();
    Remember(std::move(set));
    return result;
}

const HeldSet* UsableSetOf(const std::string& path, bool drawingBlock) {
    const HeldSet* set = StyleSetOf(path, drawingBlock);
    return set != nullptr && set->usable ? set : nullptr;
}

// The short text at the offset of the set, in a field of up to `fieldBytes` bytes cut at the
// end of the set; nothing when the offset lies at or past the end.
std::optional<std::string> NameAt(const HeldSet& set, int64_t offset, int64_t fieldBytes) {
    if (offset >= set.layout.end)
        return std::nullopt;
    uint8_t field[kTrailingNameLimit];
    const int64_t count = std::min({fieldBytes, set.layout.end - offset, kTrailingNameLimit});
    if (!set.Read(offset, field, count))
        return std::nullopt;
    return ReadShortTextField(field, static_cast<size_t>(count));
}

// The name of slot `number`: the record's for 180-byte slots, else the trailing one.
std::optional<std::string> SlotName(const HeldSet& set, int64_t number) {
    const SlotLayout& layout = set.layout;
    if (layout.recordSize == kStyleRecordOnly)
        return NameAt(set, layout.SlotAt(number) + StyleOffset::Name, kStyleNameBytes);
    return NameAt(set, layout.SlotAt(number) + kStyleRecordOnly,
                  std::min(layout.recordSize - kStyleRecordOnly, kTrailingNameLimit));
}

// Reads slot `number` into the record and its name into `LastStyleName`; false when the slot
// does not hold a style.
bool ReadSlot(const HeldSet& set, int32_t number, TStyleRec& style) {
    const SlotLayout& layout = set.layout;
    const int64_t slot = layout.SlotAt(number);
    if (!set.Read(slot, style.bytes.data(), kStyleRecordOnly))
        return false;
    if (layout.recordSize > kStyleRecordOnly)
        LastStyleName = NameAt(set, slot + kStyleRecordOnly,
                               std::min(layout.recordSize - kStyleRecordOnly, kTrailingNameLimit))
                            .value_or("");
    else
        LastStyleName = style.Name();
    return style.HasSignature();
}

} // namespace

bool IsDrawingFilePath(const std::string& path) {
    return !path.empty() && (path.back() == 'a' || path.back() == 'A');
}

void ReadStyle(TStyleRec& style, const std::string& path, int32_t number) {
    StyleCache& cache = Cache();
    if (number >= 0) {
        if (number == cache.number && path == cache.path) {
            style = cache.record;
            LastStyleName = cache.name;
            return;
        }
        const HeldSet* set = UsableSetOf(path, IsDrawingFilePath(path));
        bool valid = false;
        if (set != nullptr) {
            if (number < set->layout.Count()) {
                valid = ReadSlot(*set, number, style);
            } else {
                DefaultStyle(number, style);
                valid = true;
            }
        }
        if (!valid)
            DefaultStyle(number, style);
        UpgradeStyleRecord(style);
        ClampStyleRecord(style);
        // After a missing file nothing is cached, so a set that appears is read at once.
        cache.path = set != nullptr ? path : std::string();
        cache.number = set != nullptr ? number : -1;
    }
    ApplyStyleTint(style);
    if (number >= 0 && cache.number == number) {
        cache.record = style;
        cache.name = LastStyleName;
    }
}

void ResetStyleCache() {
    StyleCache& cache = Cache();
    cache.path.clear();
    cache.number = -1;
    HeldSets().clear();
}

void ForgetStyleSet(const std::string& path) {
    DropHeld(path);
    StyleCache& cache = Cache();
    if (cache.path == path) {
        cache.path.clear();
        cache.number = -1;
    }
}

int32_t StyleCount(const std::string& path) {
    const HeldSet* set = UsableSetOf(path, IsDrawingFilePath(path));
    return set != nullptr ? static_cast<int32_t>(std::min<int64_t>(set->layout.Count(), INT32_MAX)) : 0;
}

void ReadStyleName(const std::string& path, uint16_t number, std::string& name) {
    const HeldSet* set = UsableSetOf(path, IsDrawingFilePath(path));
    const std::optional<std::string> found = set != nullptr ? SlotName(*set, number) : std::nullopt;
    name = found.value_or(std::to_string(number));
}

void ReadStyleNames(std::vector<std::string>& list, const std::string& path) {
    list.clear();
    const HeldSet* set = UsableSetOf(path, false);
    if (set == nullptr)
        return;
    const int64_t count = set->layout.Count();
    for (int64_t number = 0; number < count; ++number)
        list.push_back(SlotName(*set, number).value_or(std::to_string(number)));
}

void LayerStyleName(const std::string& projectFile, int layerNumber, int styleNumber, std::string& name) {
    const std::string section = "Map-layer " + std::to_string(layerNumber);
    std::string styles;
    IniTextOr(projectFile, section, "styles", styles, "default");
    std::string path = styles != "default" ? ReadProjectPath(projectFile, section, "styles")
                                           : ReadProjectPath(projectFile, "map", "style set");
    if (path.find('.') == std::string::npos)
        path = BaseFolder + "default.stl";
    ReadStyleName(path, static_cast<uint16_t>(styleNumber), name);
}

std::string StyleSetTitle(const std::string& path) {
    if (!FileIsThere(path))
        return "unnamed";
    const std::string name = FileNameOf(path);
    return name.substr(0, name.size() > 4 ? name.size() - 4 : 0);
}

int64_t StyleSetFileOpens() {
    return fileOpens;
}
