// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// Fixed-width fields of the column-oriented formats (census line files, land use files, export
// coverages): `count` characters from the one-based position `from`. What lies past the end of
// the record reads blank (an empty or shorter text), so a short record never throws.
inline std::string FixedField(const std::string& record, size_t from, size_t count) {
    return from >= 1 && from - 1 < record.size() ? record.substr(from - 1, count) : std::string();
}
