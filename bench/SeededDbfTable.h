// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 1,000,000-record dBase table the table benchmarks run on: the one named on the command
// line, else the seeded table.dbf of the benchmark data when present ($TMPDIR/kt-peers/data),
// else a table of the same layout written into the scratch folder once.
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "data/ndDBF.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace benchtable {

constexpr int kRecords = 1000000;

// NAME C(24), ID N(10), VALUE N(14,3), SURVEYED D, ACTIVE L: the layout of the seeded table.
inline bool WriteTable(const std::string& path) {
    ndDBF::TdbfMake maker;
    maker.AddField("NAME", 'C', 24, 0);
    maker.AddField("ID", 'N', 10, 0);
    maker.AddField("VALUE", 'N', 14, 3);
    maker.AddField("SURVEYED", 'D', 8, 0);
    maker.AddField("ACTIVE", 'L', 1, 0);
    if (!maker.MakeTable(path))
        return false;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0, std::ios::end);
    std::string record;
    for (int i = 0; i < kRecords; ++i) {
        record.assign(1, ' ');
        std::string name = "Feature " + std::to_string(i);
        name.resize(24, ' ');
        record += name;
        record += PadLeft(std::to_string(i + 1), 10);
        record += PadLeft(FormatFixed((i % 100000) * 0.125, 3), 14);
        record += DbfDateText(EncodeDate(2000 + i % 25, 1 + i % 12, 1 + i % 28));
        record += (i % 3 == 0) ? "Y" : "N";
        file.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
    file.seekp(4);
    platform::WriteU32LE(file, kRecords);
    return static_cast<bool>(file);
}

// The table to run on; empty (with a message) when none can be had.
inline std::string TableOf(int argc, char** argv, const std::string& scratch) {
    if (argc > 1)
        return argv[1];
    const std::string seeded = platform::SystemTempFolder() + "kt-peers/data/table.dbf";
    const std::string table = FileIsThere(seeded) ? seeded : scratch + "table.dbf";
    if (!FileIsThere(table)) {
        std::printf("writing %d records to %s\n", kRecords, table.c_str());
        if (!WriteTable(table)) {
            std::printf("cannot write the table\n");
            return {};
        }
    }
    return table;
}

} // namespace benchtable
