// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Small Vector Product Format tables written byte by byte: a header of column definitions, then
// the records the test composes from the field writers below.
namespace vpftest {

constexpr int32_t Null = INT32_MIN;

inline std::string Int32(int32_t value) {
    std::string bytes(4, '\0');
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

inline std::string Float(float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Int32(bits);
}

// A triplet id holding only a one-byte id.
inline std::string Triplet(uint8_t id) {
    return std::string(1, static_cast<char>(0x40)) + std::string(1, static_cast<char>(id));
}

// "name=type,count,key,description,-,-,-,:".
inline std::string Column(const std::string& name, char type, const std::string& count, char key = 'N') {
    return name + "=" + type + "," + count + "," + key + ",column " + name + ",-,-,-,:";
}

// The header (length, byte order, descriptions, columns, ";") followed by the records.
inline std::string Table(const std::vector<std::string>& columns, const std::string& records) {
    std::string header = "L;test table;-;";
    for (const std::string& column : columns)
        header += column;
    header += ";";
    return Int32(static_cast<int32_t>(header.size())) + header + records;
}

// Coordinates of a "Z,*" column: the count and x, y, z per vertex.
inline std::string Coordinates(const std::vector<std::pair<float, float>>& vertices) {
    std::string bytes = Int32(static_cast<int32_t>(vertices.size()));
    for (const auto& [x, y] : vertices)
        bytes += Float(x) + Float(y) + Float(0);
    return bytes;
}

// A feature table of records "id, f_code (5 characters), name (variable)" and its index: the
// 8-byte index header, then offset and length per feature id from 1.
struct FeatureFiles {
    std::string table;
    std::string index;
};

inline FeatureFiles Features(const std::vector<std::string>& names) {
    const std::string head =
        Table({Column("id", 'I', "1", 'P'), Column("f_code", 'T', "5"), Column("nam", 'T', "*")}, "");
    FeatureFiles files;
    files.table = head;
    files.index = Int32(static_cast<int32_t>(names.size())) + Int32(8);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string record = Int32(static_cast<int32_t>(i + 1)) + "AA000" +
                                   Int32(static_cast<int32_t>(names[i].size())) + names[i];
        files.index +=
            Int32(static_cast<int32_t>(files.table.size())) + Int32(static_cast<int32_t>(record.size()));
        files.table += record;
    }
    return files;
}

} // namespace vpftest
