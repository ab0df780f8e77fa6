// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nIniFile.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bBasics.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Section names and stored key names are matched with this test. It has to agree with
// `FoldedHash`: two names equal here but hashed differently would not find each other in a
// `TnameTable`.
bool SameName(const std::string& a, const std::string& b) {
    return platform::SameAsciiNoCase(a, b);
}

// FNV-1a of the name with its letters A to Z taken as lower case, so that names equal without
// regard to case (`SameAsciiNoCase`) hash alike.
uint64_t FoldedHash(std::string_view name) {
    // An empty name hashes to this starting value, so an empty key name can be indexed like
    // another.
    uint64_t hash = 14695981039346656037ULL;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        // The cast keeps bytes above 127 from being sign-extended where `char` is signed, which
        // would flip the upper bits of the hash.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// Returns a view into the caller's string, which must outlive it. Blanks and tabs inside the name
// stay.
std::string_view TrimmedName(std::string_view name) {
    return platform::TrimmedView(name, platform::kBlankAndTab);
}

// Optional leading blanks and sign, then decimal digits only: hexadecimal forms, which the
// general integer parser takes, are no colour component or integer value here.
bool ParseDecimal(const std::string& text, int32_t& value) {
    // Leading blanks are skipped but tabs are not: "  12" goes on, while a tab before the 12 fails
    // the digit test below.
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos)
        return false;
    if (text[at] == '+' || text[at] == '-')
        ++at;
    // A sign with nothing after it is no number.
    if (at == text.size())
        return false;
    // The test runs to the end of the text, so a trailing blank ("12 ") is refused as well as
    // "0x1F".
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return ParseInteger(text, value);
}

// Red sits in the lowest byte: 255, 128, 0 gives 255 + 256 * 128 = 33023. The components must lie
// in 0 to 255, or one would carry into its neighbour's byte.
int32_t ColourValue(int32_t red, int32_t green, int32_t blue) {
    return red + 256 * green + 65536 * blue;
}

} // namespace

TdataObject::TdataObject(std::vector<uint8_t> data, int size) : Data(std::move(data)), Size(size) {}

// `Size` decides here, not the length of `Data`; a block passed with size 0 just goes with the
// vector.
TdataObject::~TdataObject() {
    if (Size != 0)
        BasicFreeBlock(Data);
}

void AttachDataObject(TobjectStrings& list, int index, std::vector<uint8_t> data, int size) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw std::out_of_range("list index " + std::to_string(index) + " out of bounds");
    list[static_cast<size_t>(index)].object = std::make_unique<TdataObject>(std::move(data), size);
}

// A file that cannot be read leaves the object empty but keeps the name, so later writes create
// the file when the object is saved.
TmyIniFile::TmyIniFile(const std::string& fileName) : FileName(fileName) {
    Load();
}

TmyIniFile::~TmyIniFile() {
    if (!Changed)
        return;
    // A destructor is noexcept by default, so an exception leaving it would end the program; a
    // failed save is therefore reported and dropped.
    try {
        SaveAs(FileName);
    } catch (const std::exception& error) {
        TraceMessage(std::string("ini file not saved: ") + error.what());
    } catch (...) {
        TraceMessage("ini file not saved: " + FileName);
    }
}

void TmyIniFile::Load() {
    const auto bytes = platform::ReadWholeFile(FileName);
    if (!bytes)
        return;
    const std::string text = platform::DecodeTextBytes(*bytes);
    // The first line break decides the line ends for the whole file when it is saved. A lone CR,
    // or a file without a break, counts as LF.
    const size_t firstEnd = text.find_first_of("\r\n");
    m_crlf = firstEnd != std::string::npos && text.compare(firstEnd, 2, "\r\n") == 0;

    // Null until the first section line, which is how pairs standing before it get dropped.
    TiniSection* current = nullptr;
    platform::ForEachLine(text, platform::LineEnds::AnyBreak, [&](std::string_view raw) {
        const std::string_view line = platform::TrimmedView(raw, platform::kControlsAndBlank);
        if (line.empty() || line[0] == ';' || line[0] == '!')
            return;
        // "[ab]" gives "ab", "[a] x" gives "a] ", and a lone "[" gives a section with an empty
        // name.
        if (line[0] == '[') {
            // The last character is taken for the closing bracket whatever it is, so text after
            // the bracket stays part of the name.
            SectionNames.push_back(
                {line.size() >= 2 ? std::string(line.substr(1, line.size() - 2)) : std::string(), nullptr});
            // The pointer stays valid until the next section is added.
            current = &Sections.emplace_back();
            return;
        }
        // The first "=" splits the line: "a=b=c" is key "a" with value "b=c". In "a = b" the key
        // keeps its trailing blank and the value its leading one, which is why look-ups with
        // trimmed names exist.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || current == nullptr)
            return;
        // Key and value are added together because the two lists are paired by position. A
        // repeated key is kept as a second pair, though look-ups find the first.
        current->keys.emplace_back(line.substr(0, equals));
        current->values.push_back({std::string(line.substr(equals + 1)), nullptr});
    });
}

// Tries the last answer, then the index, and rebuilds the index when the entry it gives has been
// renamed. Being const does not stop it from changing the mutable look-up members, so two threads
// reading one object need a lock.
int TmyIniFile::IndexOfSection(const std::string& section) const {
    // The last answer holds only while the number of sections is unchanged and the entry still has
    // the name it had then. The asked name is compared exactly, so another spelling in upper or
    // lower case goes through the index.
    if (m_lastSectionAt >= 0 && m_indexedSections == SectionNames.size() && section == m_lastSection &&
        SectionNames[static_cast<size_t>(m_lastSectionAt)].text == m_lastSectionName)
        return m_lastSectionAt;
    m_lastSectionAt = -1;
    // `emplace` leaves an existing entry alone, so the first of several sections with one name
    // keeps its place.
    const auto rebuild = [this] {
        m_sectionIndex.clear();
        for (size_t i = 0; i < SectionNames.size(); ++i)
            m_sectionIndex.emplace(LowerText(SectionNames[i].text), static_cast<int>(i));
        m_indexedSections = SectionNames.size();
    };
    // The marker for "no index yet" is the largest size_t, and adding 1 wraps it to 0. Without the
    // first test an empty list would look like one section appended, and `back()` would be called
    // on it.
    if (m_indexedSections != static_cast<size_t>(-1) && m_indexedSections + 1 == SectionNames.size()) {
        // One section appended since the index was made.
        m_sectionIndex.emplace(LowerText(SectionNames.back().text),
                               static_cast<int>(SectionNames.size() - 1));
        m_indexedSections = SectionNames.size();
    } else if (m_indexedSections != SectionNames.size()) {
        rebuild();
    }
    // `SectionNames` is public, so a section can be renamed without the count changing. An entry
    // that no longer fits its name forces one rebuild and a second search.
    auto found = m_sectionIndex.find(LowerText(section));
    if (found != m_sectionIndex.end() &&
        !SameName(SectionNames[static_cast<size_t>(found->second)].text, section)) {
        rebuild();
        found = m_sectionIndex.find(LowerText(section));
    }
    if (found == m_sectionIndex.end())
        return -1;
    // Reached on success alone: a miss leaves `m_lastSectionAt` at -1, so the next call searches
    // again.
    m_lastSection = section;
    m_lastSectionAt = found->second;
    m_lastSectionName = SectionNames[static_cast<size_t>(found->second)].text;
    return found->second;
}

// The stored names are trimmed but the asked one is not: "a" finds "[ a ]", while " a" finds
// nothing.
int TmyIniFile::IndexOfTrimmedSection(const std::string& section) const {
    const auto nameKey = [](const std::string& name) {
        return LowerText(platform::Trim(name, platform::kBlankAndTab));
    };
    const auto rebuild = [&] {
        m_trimmedIndex.clear();
        for (size_t i = 0; i < SectionNames.size(); ++i)
            m_trimmedIndex.emplace(nameKey(SectionNames[i].text), static_cast<int>(i));
        m_trimmedSections = SectionNames.size();
    };
    // Tells whether the indexed entry still has the asked name, since renaming in place does not
    // change the section count.
    const auto stillNamed = [&](int index) {
        const std::string_view name =
            platform::TrimmedView(SectionNames[static_cast<size_t>(index)].text, platform::kBlankAndTab);
        return platform::SameAsciiNoCase(name, section);
    };
    if (m_lastTrimmedSectionAt >= 0 && m_trimmedSections == SectionNames.size() &&
        section == m_lastTrimmedSection &&
        SectionNames[static_cast<size_t>(m_lastTrimmedSectionAt)].text == m_lastTrimmedSectionName)
        return m_lastTrimmedSectionAt;
    m_lastTrimmedSectionAt = -1;
    // There is no short cut for an appended section here; a change in the count indexes the whole
    // list again.
    if (m_trimmedSections != SectionNames.size())
        rebuild();
    auto found = m_trimmedIndex.find(LowerText(section));
    if (found != m_trimmedIndex.end() && !stillNamed(found->second)) {
        rebuild();
        found = m_trimmedIndex.find(LowerText(section));
    }
    if (found == m_trimmedIndex.end())
        return -1;
    m_lastTrimmedSection = section;
    m_lastTrimmedSectionAt = found->second;
    m_lastTrimmedSectionName = SectionNames[static_cast<size_t>(found->second)].text;
    return found->second;
}

void TmyIniFile::TnameTable::Clear() {
    m_slots.clear();
    m_used = 0;
}

template <typename SameAs> int TmyIniFile::TnameTable::Find(uint64_t hash, SameAs sameAs) const {
    // An empty table has no valid mask, as its size less 1 would wrap.
    if (m_slots.empty())
        return -1;
    // The slot count is 8 or a doubling of it, so masking gives the remainder of the division by
    // the size.
    const size_t mask = m_slots.size() - 1;
    // Steps from slot to slot, wrapping at the end. An empty slot ends the search, which is sound
    // because single entries are not removed from the table; emptying one slot would cut off the
    // names placed beyond it.
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
        const auto& [slotHash, index] = m_slots[at];
        if (index < 0)
            return -1;
        if (slotHash == hash && sameAs(index))
            return index;
    }
}

template <typename SameAs> void TmyIniFile::TnameTable::Add(uint64_t hash, int index, SameAs sameAs) {
    // A name already there keeps its first index.
    if (Find(hash, sameAs) >= 0)
        return;
    // At most three slots in four used, so that every search ends at an empty one.
    if ((m_used + 1) * 4 > m_slots.size() * 3) {
        // With 8 slots, the sixth name still fits (24 > 24 is false) and the seventh (28 > 24)
        // doubles the table to 16. The first name turns an empty table into one of 8.
        std::vector<std::pair<uint64_t, int>> old(std::max<size_t>(8, m_slots.size() * 2), {0, -1});
        old.swap(m_slots);
        // The mask has changed, so the old entries must be placed anew. Their stored hashes are
        // enough for that, and `m_used` stays as it is because `Place` does not count.
        for (const auto& slot : old) {
            if (slot.second >= 0)
                Place(slot.first, slot.second);
        }
    }
    Place(hash, index);
    ++m_used;
}

// The caller must have made sure that a slot is free, or the loop would not end, and that the name
// is not in the table yet.
void TmyIniFile::TnameTable::Place(uint64_t hash, int index) {
    const size_t mask = m_slots.size() - 1;
    size_t at = static_cast<size_t>(hash) & mask;
    while (m_slots[at].second >= 0)
        at = (at + 1) & mask;
    m_slots[at] = {hash, index};
}

// Brings the index of one section up to date and returns it. `section` must be a valid position in
// `Sections`. The reference lasts until `m_keyIndex` is resized or cleared.
const TmyIniFile::TkeyIndex& TmyIniFile::KeyIndexOf(size_t section) const {
    // Sections erased behind the object's back: their indexes no longer line up.
    if (m_keyIndex.size() > Sections.size())
        m_keyIndex.clear();
    m_keyIndex.resize(Sections.size());
    TkeyIndex& index = m_keyIndex[section];
    const std::vector<std::string>& keys = Sections[section].keys;
    // The address of the list shows whether it is still the one indexed; fewer keys than were
    // indexed also means a fresh start.
    if (index.first != keys.data() || index.keys > keys.size()) {
        // The keys moved (a longer list, or another one in the place): indexed afresh.
        index = TkeyIndex{};
        index.first = keys.data();
    }
    // Goes on where the last call stopped, so a key appended without the list moving costs one
    // step instead of a new index.
    for (; index.keys < keys.size(); ++index.keys) {
        const int at = static_cast<int>(index.keys);
        const std::string& name = keys[index.keys];
        // `Add` ignores a name already there, so of two equal keys the first keeps answering.
        index.stored.Add(FoldedHash(name), at,
                         [&](int i) { return SameName(keys[static_cast<size_t>(i)], name); });
        const auto addTrimmed = [&](int k) {
            const std::string_view trimmed = TrimmedName(keys[static_cast<size_t>(k)]);
            index.trimmed.Add(FoldedHash(trimmed), k, [&](int i) {
                return platform::SameAsciiNoCase(TrimmedName(keys[static_cast<size_t>(i)]), trimmed);
            });
        };
        // With keys "a", "b" and " c", the third sets `padded`; "a" and "b" are then added to the
        // trimmed table first, and " c" follows as "c". Going in list order keeps the first index
        // for names that are equal once trimmed.
        if (!index.padded && TrimmedName(name).size() != name.size()) {
            // The first name with blanks round it: from here on the two look-ups differ.
            index.padded = true;
            for (int i = 0; i < at; ++i)
                addTrimmed(i);
        }
        if (index.padded)
            addTrimmed(at);
    }
    return index;
}

// `hash` must be `FoldedHash(key)`; it is passed in so that a caller searching twice works it out
// once. The key itself is compared untrimmed.
int TmyIniFile::IndexOfKey(int section, const std::string& key, bool trimmedNames, uint64_t hash) const {
    if (section < 0 || static_cast<size_t>(section) >= Sections.size())
        return -1;
    const TkeyIndex& index = KeyIndexOf(static_cast<size_t>(section));
    const std::vector<std::string>& keys = Sections[static_cast<size_t>(section)].keys;
    if (trimmedNames && index.padded) {
        return index.trimmed.Find(hash, [&](int i) {
            return platform::SameAsciiNoCase(TrimmedName(keys[static_cast<size_t>(i)]), key);
        });
    }
    // Without padded names both look-ups are one.
    return index.stored.Find(hash, [&](int i) { return SameName(keys[static_cast<size_t>(i)], key); });
}

// The pointer leads into `Sections` and is good until that value or the lists holding it change.
// It looks in memory even when `WriteThrough` is on, unlike `ReadString`.
const std::string* TmyIniFile::FindValue(const std::string& section, const std::string& key,
                                         bool trimmedNames) const {
    const int at = trimmedNames ? IndexOfTrimmedSection(section) : IndexOfSection(section);
    // A missing section needs no test of its own: -1 passes through `IndexOfKey` as -1 and
    // `ValueAt` turns it into null.
    return ValueAt(at, IndexOfKey(at, key, trimmedNames, FoldedHash(key)));
}

const std::string* TmyIniFile::FindLooseValue(const std::string& section, const std::string& key) const {
    const uint64_t hash = FoldedHash(key);
    const int stored = IndexOfSection(section);
    // A key with an empty value counts as found, because the test is on the pointer and not on the
    // text.
    if (const std::string* value = ValueAt(stored, IndexOfKey(stored, key, false, hash)))
        return value;
    // The trimmed search may land in another section: with "[ A ]" standing before "[A]", asking
    // for "A" gives the second by stored name and the first by trimmed name.
    const int trimmed = IndexOfTrimmedSection(section);
    // One section whose key names have no blanks round them: the second search is the first.
    if (trimmed == stored && (trimmed < 0 || !KeyIndexOf(static_cast<size_t>(trimmed)).padded))
        return nullptr;
    return ValueAt(trimmed, IndexOfKey(trimmed, key, true, hash));
}

const std::string* TmyIniFile::ValueAt(int section, int key) const {
    if (section < 0 || key < 0 || static_cast<size_t>(section) >= Sections.size())
        return nullptr;
    const TobjectStrings& values = Sections[static_cast<size_t>(section)].values;
    // `keys` and `values` are separate public lists, so the position of a key is checked against
    // the values too.
    return static_cast<size_t>(key) < values.size() ? &values[static_cast<size_t>(key)].text : nullptr;
}

const TiniSection* TmyIniFile::FindSection(const std::string& section) const {
    const int index = IndexOfSection(section);
    if (index < 0 || static_cast<size_t>(index) >= Sections.size())
        return nullptr;
    return &Sections[static_cast<size_t>(index)];
}

void TmyIniFile::SaveAs(const std::string& fileName) {
    // Every write already reached the file through the profile engine.
    if (WriteThrough && fileName == FileName)
        return;
    if (!SectionNames.empty()) {
        const char* ending = m_crlf ? "\r\n" : "\n";
        std::string content;
        for (size_t i = 0; i < SectionNames.size(); ++i) {
            // Names, keys and values go out as stored, blanks included. Comment lines were dropped
            // on loading and so are gone from the saved file.
            content += "[" + SectionNames[i].text + "]" + ending;
            const TiniSection& entry = Sections[i];
            for (size_t k = 0; k < entry.keys.size(); ++k)
                content += entry.keys[k] + "=" + entry.values[k].text + ending;
            content += ending;
        }
        // The whole text is built before the file is touched, and a failure throws before
        // `Changed` is cleared.
        if (!platform::ReplaceFileContent(fileName, content))
            throw std::runtime_error(fileName + ": the ini file cannot be written");
    }
    // Saving a copy under another name leaves `Changed` set, so the object's own file is still
    // written later.
    if (fileName == FileName)
        Changed = false;
}

// Lists the sections held in memory, including repeated names; `WriteThrough` makes no difference
// here, nor in the three list reads below.
void TmyIniFile::ReadSections(std::vector<std::string>& list) const {
    list.clear();
    for (const auto& name : SectionNames)
        list.push_back(name.text);
}

void TmyIniFile::ReadKeys(const std::string& section, std::vector<std::string>& list) const {
    list.clear();
    // The list was cleared first, so a missing section gives an empty list and not the caller's
    // old content.
    const int index = IndexOfSection(section);
    if (index >= 0)
        list = Sections[static_cast<size_t>(index)].keys;
}

void TmyIniFile::ReadValues(const std::string& section, std::vector<std::string>& list) const {
    list.clear();
    const int index = IndexOfSection(section);
    if (index < 0)
        return;
    for (const auto& value : Sections[static_cast<size_t>(index)].values)
        list.push_back(value.text);
}

void TmyIniFile::ReadSectionPairs(const std::string& section, std::vector<std::string>& list) const {
    list.clear();
    const int index = IndexOfSection(section);
    if (index < 0)
        return;
    const TiniSection& entry = Sections[static_cast<size_t>(index)];
    for (size_t k = 0; k < entry.keys.size(); ++k)
        list.push_back(entry.keys[k] + "=" + entry.values[k].text);
}

void TmyIniFile::EraseSection(const std::string& section) {
    const int index = IndexOfSection(section);
    if (index >= 0) {
        // Both lists lose the same position, or names and pairs would no longer match. If the name
        // occurs twice, the second section is found from now on.
        SectionNames.erase(SectionNames.begin() + index);
        Sections.erase(Sections.begin() + index);
        // Every index past the erased one moved: all look-ups start afresh.
        m_indexedSections = static_cast<size_t>(-1);
        // The count alone would not do as a sign of change: one section erased and another added
        // leaves it the same.
        m_trimmedSections = static_cast<size_t>(-1);
        m_lastSectionAt = -1;
        m_lastTrimmedSectionAt = -1;
        m_keyIndex.clear();
    }
    // The file is dealt with even when memory holds no such section, since another writer may have
    // added it.
    if (WriteThrough)
        IniDeleteKey(FileName, section, "");
}

// The two sections are merged rather than emptied first. With A {x=1, y=2} and B {x=5, z=6}, A
// becomes {x=5, y=2, z=6} and B becomes {x=1, z=6, y=2}.
void TmyIniFile::ExchangeSections(const std::string& sectionA, const std::string& sectionB) {
    std::vector<std::string> keysA;
    ReadKeys(sectionA, keysA);
    // The values of A must be saved before the next loop, which overwrites those whose keys also
    // occur in B.
    std::vector<std::string> valuesA;
    for (const auto& key : keysA) {
        std::string value;
        ReadString(sectionA, key, value, "");
        valuesA.push_back(value);
    }
    std::vector<std::string> keysB;
    ReadKeys(sectionB, keysB);
    for (const auto& key : keysB) {
        std::string value;
        ReadString(sectionB, key, value, "");
        WriteString(sectionA, key, value);
    }
    for (size_t k = 0; k < keysA.size(); ++k)
        WriteString(sectionB, keysA[k], valuesA[k]);
}

void TmyIniFile::ReadString(const std::string& section, const std::string& key, std::string& value,
                            const std::string& defaultValue) const {
    value = defaultValue;
    if (WriteThrough) {
        IniTextOr(FileName, section, key, value, defaultValue);
        return;
    }
    // A stored empty value replaces the default; the default stands only when the section or key
    // is missing.
    if (const std::string* stored = FindValue(section, key, false))
        value = *stored;
}

int32_t TmyIniFile::ReadInteger(const std::string& section, const std::string& key,
                                int32_t defaultValue) const {
    std::string text;
    // The default travels as text, so a missing key ends in the decimal branch below and comes
    // back as the same number.
    ReadString(section, key, text, std::to_string(defaultValue));
    if (text.empty())
        return defaultValue;
    int32_t number = 0;
    if (ParseDecimal(text, number))
        return number;
    // Text without a comma that is no decimal number can still be a colour name, looked up in
    // lower case.
    if (text.find(',') == std::string::npos) {
        int32_t named = 0;
        return NamedColourValue(LowerText(text), named) ? named : defaultValue;
    }
    int32_t components[3] = {};
    for (int32_t& component : components) {
        // One bad component rejects the whole colour, so "255,300,0" gives the default and not a
        // partly read value.
        if (!ParseDecimal(SplitFirstField(text, ','), component) || component < 0 || component > 255)
            return defaultValue;
    }
    return ColourValue(components[0], components[1], components[2]);
}

double TmyIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const {
    // A default of 0.123456789 becomes the text "0.12345679", so reading that text back would
    // alter it. Comparing the texts shows that the default came through and lets the exact number
    // be returned.
    const std::string defaultText = FormatFixed(defaultValue, 8);
    std::string text;
    ReadString(section, key, text, defaultText);
    // A missing key answers the caller's default itself, not its 8-decimal text read back.
    if (text.empty() || text == defaultText)
        return defaultValue;
    double value = 0;
    return ParseReal(text, value) ? value : defaultValue;
}

double TmyIniFile::ReadDouble(const std::string& section, const std::string& key, double defaultValue) const {
    return ReadFloat(section, key, defaultValue);
}

bool TmyIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    std::string text;
    ReadString(section, key, text, defaultValue ? "yes" : "no");
    // Text other than "yes", such as "1", "true" or an empty value, reads as false even when the
    // default is true.
    return LowerText(text) == "yes";
}

void TmyIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // An entry that would not read back (a line break in it adds keys or sections of its own
    // when the file is saved, an "=" in the key makes a shorter key) is not taken.
    if (!platform::IsOneLine(section) || !platform::IsOneLine(key) || !platform::IsOneLine(value) ||
        key.find('=') != std::string::npos)
        return;
    // Set after the checks, so a refused entry does not cause a save, but set even when the new
    // value equals the old one.
    Changed = true;
    int index = IndexOfSection(section);
    if (index < 0) {
        // The name and its empty section are added together to keep both lists in step; the next
        // look-up then indexes just this one.
        SectionNames.push_back({section, nullptr});
        Sections.emplace_back();
        index = static_cast<int>(Sections.size()) - 1;
    }
    // Stored names are compared untrimmed, so writing "a" where the file has "a " adds a second
    // key.
    const int at = IndexOfKey(index, key, false, FoldedHash(key));
    // Taken after the section may have been added, because growing `Sections` can move its entries
    // and leave an earlier reference dangling.
    TiniSection& entry = Sections[static_cast<size_t>(index)];
    if (at >= 0) {
        // Just the text changes; an object attached to this value stays in its slot.
        entry.values[static_cast<size_t>(at)].text = value;
    } else {
        entry.keys.push_back(key);
        entry.values.push_back({value, nullptr});
    }
    if (WriteThrough)
        IniPutText(FileName, section, key, value);
}

void TmyIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TmyIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    // `FloatDecimals` is the upper limit, 6 unless a caller sets another, so 2.5 is stored as
    // "2.5" and not "2.500000".
    WriteString(section, key, FormatReal(DecimalsNeeded(FloatDecimals, value), value));
}

void TmyIniFile::WriteDouble(const std::string& section, const std::string& key, double value) {
    WriteFloat(section, key, value);
}

void TmyIniFile::WriteBool(const std::string& section, const std::string& key, bool flag) {
    // These are the two words `ReadBool` works with, so a flag written here reads back as the same
    // flag.
    WriteString(section, key, flag ? "yes" : "no");
}
