// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nNumList.h"

#include <algorithm>
#include <cmath>

void TorderedList::Add(long double key, long double tolerance, double first, double second) {
    if (!m_duplicatesAllowed) {
        // The neighbours in key order are the only entries that can lie within the tolerance.
        const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                         [](const Entry& entry, long double k) { return entry.key < k; });
        if (at != m_entries.end() && std::fabs(key - at->key) <= tolerance)
            return;
        if (at != m_entries.begin() && std::fabs(key - std::prev(at)->key) <= tolerance)
            return;
    }
    // After the last entry whose key is less than or equal to the new one.
    const auto after = std::upper_bound(m_entries.begin(), m_entries.end(), key,
                                        [](long double k, const Entry& entry) { return k < entry.key; });
    m_entries.insert(after, Entry{key, first, second});
}

double TorderedList::Value(int32_t index, int which) const {
    if (index < 0 || index >= Count())
        return 0;
    return which == 0 ? m_entries[index].first : m_entries[index].second;
}

long double TorderedList::Key(int32_t index) const {
    return index < 0 || index >= Count() ? 0 : m_entries[index].key;
}
