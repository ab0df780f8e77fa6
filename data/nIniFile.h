// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A memory block that can ride along with an item of a string list. The block comes from
// `BasicAllocZeroed`; `Size` is its length in bytes, and a block of size 0 is never freed
// explicitly (there is nothing to free).
class TdataObject {
public:
    TdataObject(std::vector<uint8_t> data, int size);
    ~TdataObject();
    TdataObject(const TdataObject&) = delete;
    TdataObject& operator=(const TdataObject&) = delete;

    std::vector<uint8_t> Data;
    int Size = 0;
};

// One item of a string list with an object slot; the item owns what sits in its slot.
struct TobjectString {
    std::string text;
    std::unique_ptr<TdataObject> object;
};
using TobjectStrings = std::vector<TobjectString>;

// Puts a new `TdataObject` holding the block into the slot of item `index` of the list (an
// object already there is freed). An index outside the list throws std::out_of_range.
void AttachDataObject(TobjectStrings& list, int index, std::vector<uint8_t> data, int size);

// The keys and values of one section, paired by position.
struct TiniSection {
    std::vector<std::string> keys;
    TobjectStrings values;
};

// A whole ini file held in memory: read once when created, typed reads answered from memory,
// writes collected in memory and written back to the file when the object is freed after a
// change.
//
// Loading keeps only section lines ("[...]", the name being the line less its first and last
// characters) and lines holding "=" inside a section; lines starting with ";" or "!", blank
// lines, lines without "=" and pairs before the first section are dropped. Keys and values are
// kept as they stand between the trimmed line's ends and the first "=". A section name that
// occurs twice gives two sections; look-ups (without regard to case) only see the first.
//
// With `WriteThrough` on, reads come from the file through the profile engine (so the file is
// the authority, and another writer's change is seen), every write also goes to the file, and
// saving under the object's own name does nothing.
//
// Saving writes "[name]", the pairs as "key=value" and an empty line per section, replacing the
// file atomically, with the line ends of the file it was loaded from (LF for a new file). A file
// is only written when there is at least one section. `SaveAs` throws std::runtime_error
// naming the file when it cannot be written; the destructor never throws (it reports a failed
// save through the close-down trace).
class TmyIniFile {
public:
    explicit TmyIniFile(const std::string& fileName);
    ~TmyIniFile();
    TmyIniFile(const TmyIniFile&) = delete;
    TmyIniFile& operator=(const TmyIniFile&) = delete;

    void SaveAs(const std::string& fileName);

    void ReadSections(std::vector<std::string>& list) const;
    void ReadKeys(const std::string& section, std::vector<std::string>& list) const;
    void ReadValues(const std::string& section, std::vector<std::string>& list) const;
    // One "key=value" line per pair.
    void ReadSectionPairs(const std::string& section, std::vector<std::string>& list) const;
    // Removes the section, its pairs and their objects without setting `Changed`.
    void EraseSection(const std::string& section);
    // Keys of b are written into a with b's values, then a's former pairs into b.
    void ExchangeSections(const std::string& sectionA, const std::string& sectionB);

    void ReadString(const std::string& section, const std::string& key, std::string& value,
                    const std::string& defaultValue) const;
    // A decimal number, three comma-separated colour components 0 to 255 (red, green, blue)
    // or a colour name, as red + 256 * green + 65536 * blue; anything else gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
    double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;
    double ReadDouble(const std::string& section, const std::string& key, double defaultValue) const;
    // True exactly when the value is "yes" in any case.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    // At most `FloatDecimals` decimals, no trailing zeros, a point as separator.
    void WriteFloat(const std::string& section, const std::string& key, double value);
    void WriteDouble(const std::string& section, const std::string& key, double value);
    void WriteBool(const std::string& section, const std::string& key, bool flag);

    bool Changed = false;
    std::string FileName;
    // Section names in file order; `Sections` holds one entry per name, in the same order.
    TobjectStrings SectionNames;
    std::vector<TiniSection> Sections;
    int FloatDecimals = 6;
    bool WriteThrough = false;

    // The index of the first section whose name, without the blanks and tabs round it, is the
    // name (without regard to case); -1 when there is none. Indexed as the look-ups are.
    int IndexOfTrimmedSection(const std::string& section) const;

    // The value of the first key of that name in the first section of that name (both without
    // regard to case), as `ReadString` finds it in memory; null when either is missing. With
    // `trimmedNames` the stored names are compared without the blanks and tabs round them. The
    // keys are found through an index of each section's names, kept up with keys added through
    // these functions or appended to a section's lists; a key renamed or removed in place in
    // `Sections`, or key lists exchanged there, is not seen.
    const std::string* FindValue(const std::string& section, const std::string& key, bool trimmedNames) const;
    // `FindValue` with the names as stored, and when that finds nothing, with the names trimmed.
    const std::string* FindLooseValue(const std::string& section, const std::string& key) const;
    // The first section of the name (without regard to case), as `ReadKeys` finds it; null when
    // there is none.
    const TiniSection* FindSection(const std::string& section) const;

private:
    // The first index of each name by the hash of its lower-cased form, in open addressing;
    // names that share a hash are told apart by the caller's comparison.
    class TnameTable {
    public:
        void Clear();
        // `sameAs(i)` tells whether the name at index i is the one hashed.
        template <typename SameAs> void Add(uint64_t hash, int index, SameAs sameAs);
        template <typename SameAs> int Find(uint64_t hash, SameAs sameAs) const;

    private:
        void Place(uint64_t hash, int index);

        std::vector<std::pair<uint64_t, int>> m_slots; // index -1: empty
        size_t m_used = 0;
    };
    // The key names of one section: as stored, and without the blanks round them once a name
    // has some (until then both look-ups answer alike).
    struct TkeyIndex {
        size_t keys = 0;                    // keys indexed, the first ones of the section
        const std::string* first = nullptr; // where the indexed keys lay: moved keys are read again
        TnameTable stored, trimmed;
        bool padded = false;
    };

    void Load();
    int IndexOfSection(const std::string& section) const;
    // The first key of the section at `index` that is the name (without regard to case); -1
    // when there is none.
    int IndexOfKey(int index, const std::string& key, bool trimmedNames, uint64_t hash) const;
    const TkeyIndex& KeyIndexOf(size_t index) const;
    // The value of key `key` of section `section`; null when either is -1 or out of range.
    const std::string* ValueAt(int section, int key) const;

    bool m_crlf = false;
    // Lower-cased section name -> its first index, so that reading a file of many sections
    // section by section does not search the whole list for each key. Rebuilt whenever the
    // number of sections changed or an entry no longer names its section.
    mutable std::unordered_map<std::string, int> m_sectionIndex;
    mutable size_t m_indexedSections = static_cast<size_t>(-1);
    // The same for the names without the blanks round them.
    mutable std::unordered_map<std::string, int> m_trimmedIndex;
    mutable size_t m_trimmedSections = static_cast<size_t>(-1);
    // The last name found by each look-up, as asked: a drawing reads key after key of one
    // section, and the same answer needs neither the lower-casing nor the hash again. Forgotten
    // whenever its index changes.
    mutable std::string m_lastSection, m_lastTrimmedSection;
    mutable int m_lastSectionAt = -1, m_lastTrimmedSectionAt = -1;
    // The names those sections had then: one that still has it still answers.
    mutable std::string m_lastSectionName, m_lastTrimmedSectionName;
    // One per section, made as its keys are first looked up.
    mutable std::vector<TkeyIndex> m_keyIndex;
};
