// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// ISO 8211 records and SDTS modules built byte by byte for the tests of the SDTS reader and of the
// pages that test a transfer.
namespace testsupport {

constexpr char kSdtsFieldEnd = 30;
constexpr char kSdtsUnitEnd = 31;

// One ISO 8211 record: the leader (its length in five digits), the directory of the fields
// (tag, length, position) and the fields, each ended by the field terminator.
inline std::string SdtsRecord(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string directory, area;
    char entry[32];
    for (const auto& [tag, content] : fields) {
        std::snprintf(entry, sizeof entry, "%s%03zu%04zu", tag.c_str(), content.size() + 1, area.size());
        directory += entry;
        area += content + kSdtsFieldEnd;
    }
    directory += kSdtsFieldEnd;
    const size_t length = 24 + directory.size() + area.size();
    char leader[32];
    std::snprintf(leader, sizeof leader, "%05zu D     %05zu   3404", length, 24 + directory.size());
    return std::string(leader) + directory + area;
}

inline std::string SdtsJoined(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? std::string(1, separator) : std::string()) + parts[i];
    return text;
}

// A module of one field: its descriptive record names the labels, each data record gives their values.
inline std::string SdtsModule(const std::string& field, const std::vector<std::string>& labels,
                              const std::vector<std::vector<std::string>>& records) {
    std::string bytes = SdtsRecord(
        {{"0000", "0000;&DDF RECORD IDENTIFIER"},
         {"0001", "0100;&DDF RECORD IDENTIFIER"},
         {field, "1600;&" + field + kSdtsUnitEnd + SdtsJoined(labels, '!') + kSdtsUnitEnd + "(A)"}});
    int id = 1;
    for (const std::vector<std::string>& values : records)
        bytes += SdtsRecord({{"0001", std::to_string(id++)}, {field, SdtsJoined(values, kSdtsUnitEnd)}});
    return bytes;
}

} // namespace testsupport

namespace testsupport {

// The "iden" module of a transfer of the data type ("DEM" for a height grid).
inline std::string SdtsIdentification(const std::string& dataType) {
    return SdtsModule("IDEN", {"MODN", "RCID", "TITL", "DAST"}, {{"IDEN", "1", "Test transfer", dataType}});
}

} // namespace testsupport
