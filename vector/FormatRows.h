// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <span>
#include <vector>

// The format table of a vector file front: the rows of the formats the object store reads
// itself (drawing files, point tables, ...) and the rows the converters of formats/ register
// with the front, merged in the order of their file-type codes. Each front builds it once, on
// its first look-up.
template <typename Row>
std::vector<Row> MergeFormatRows(std::span<const Row> own, std::span<const Row> registered) {
    std::vector<Row> rows(own.begin(), own.end());
    rows.insert(rows.end(), registered.begin(), registered.end());
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
    return rows;
}
