// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// Numbers kept in ascending order, each with two values attached. Without duplicates a key
// within the tolerance of a key already held is not added; with them, equal keys keep the order
// they came in.
class TorderedList {
public:
    explicit TorderedList(bool duplicatesAllowed = false) : m_duplicatesAllowed(duplicatesAllowed) {}

    void Add(long double key, long double tolerance, double first, double second);
    // The first (which = 0) or second (which = 1) value of the entry; 0 for an index outside
    // the list.
    double Value(int32_t index, int which) const;
    long double Key(int32_t index) const;
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    void Clear() { m_entries.clear(); }
    bool DuplicatesAllowed() const { return m_duplicatesAllowed; }

private:
    struct Entry {
        long double key;
        double first;
        double second;
    };
    std::vector<Entry> m_entries;
    bool m_duplicatesAllowed;
};
