// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The polylines of the benchmark data's shapefiles (lines.shp), read straight from the file for
// the benchmarks that need the seeded line work as coordinates.
#include "geometry/ag_Trig.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>

namespace benchdata {

// The parts of the polylines of a shapefile (shape type 3), each part a line.
inline std::optional<TpolyXyValues> ReadPolylines(const std::string& path) {
    // The whole file is held in memory, so each offset below counts from its first byte and is
    // checked against the size before it is read.
    const auto content = platform::ReadWholeFile(path);
    if (!content || content->size() < 100)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(content->data());
    const size_t size = content->size();
    TpolyXyValues lines;
    for (size_t at = 100; at + 8 <= size;) {
        // A record header is eight bytes, a number that is skipped and then the content length,
        // big-endian and in 16-bit words. A length of 24 therefore means 48 bytes of content.
        const uint32_t words = static_cast<uint32_t>(bytes[at + 4]) << 24 |
                               static_cast<uint32_t>(bytes[at + 5]) << 16 |
                               static_cast<uint32_t>(bytes[at + 6]) << 8 | bytes[at + 7];
        const size_t start = at + 8;
        const size_t end = start + 2 * static_cast<size_t>(words);
        if (end > size || words < 2)
            return std::nullopt;
        // Moving on before the type is looked at lets the skip of other shape types land on the
        // next record.
        at = end;
        if (platform::ReadI32LE(bytes + start) != 3)
            continue;
        if (end - start < 44)
            return std::nullopt;
        const int32_t parts = platform::ReadI32LE(bytes + start + 36);
        const int32_t points = platform::ReadI32LE(bytes + start + 40);
        // The points follow the table of part starts. With 2 parts they begin 44 + 8 = 52 bytes
        // into the content.
        const size_t pointsAt = start + 44 + 4 * static_cast<size_t>(parts);
        if (parts < 1 || points < 0 || pointsAt + 16 * static_cast<size_t>(points) > end)
            return std::nullopt;
        for (int32_t p = 0; p < parts; ++p) {
            const int32_t first = platform::ReadI32LE(bytes + start + 44 + 4 * static_cast<size_t>(p));
            // A part ends where the next one starts, the last at the point count. Starts 0 and 5
            // with 9 points give points 0 to 4 and 5 to 8.
            const int32_t last =
                p + 1 < parts ? platform::ReadI32LE(bytes + start + 48 + 4 * static_cast<size_t>(p)) : points;
            if (first < 0 || last > points || first > last)
                return std::nullopt;
            Txyvalues line;
            for (int32_t k = first; k < last; ++k) {
                const uint8_t* point = bytes + pointsAt + 16 * static_cast<size_t>(k);
                line.push_back({platform::ReadF64LE(point), platform::ReadF64LE(point + 8)});
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace benchdata
