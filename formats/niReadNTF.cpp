// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadNTF.h"

#include "base/bbase.h"
#include "platform/FileHandle.h"

#include <array>

namespace {

// Positions of the data-set name in the database header line (0-based, end excluded).
constexpr size_t kNameStart = 2;
constexpr size_t kNameEnd = 22;

} // namespace

std::string NtfDataSetName(const std::string& path) {
    platform::FileHandle file(path, platform::OpenMode::Read);
    if (!file)
        return {};
    // Lines end at a line feed; carriage returns and the end-of-file mark (26) are not part of
    // a line, as for every text line the program reads. The first line is skipped byte by byte,
    // so a file without line breaks costs reading, never memory.
    std::array<char, 4096> buffer{};
    int line = 1;
    size_t column = 0;
    std::string field;
    for (;;) {
        const int64_t got = platform::ReadHandle(file.Get(), buffer.data(), buffer.size());
        if (got <= 0)
            break;
        for (int64_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<size_t>(i)];
            if (c == '\n') {
                if (++line > 2)
                    return LowerText(BasicTrimBlanks(field));
                column = 0;
                continue;
            }
            if (c == '\r' || c == 26 || line != 2)
                continue;
            if (column >= kNameStart && column < kNameEnd)
                field += c;
            if (++column >= kNameEnd)
                return LowerText(BasicTrimBlanks(field));
        }
    }
    return LowerText(BasicTrimBlanks(field));
}

int NtfProductOfName(const std::string& name) {
    static const struct {
        const char* part;
        int product;
    } products[] = {{"oscar_asset", 12}, {"oscar_traffic", 11}, {"code_point", 5}, {"address", 4},
                    {"boundary", 10},    {"strat", 6},          {"meridian", 7},   {"_dtm", 3},
                    {"_con", 9},         {"largescale", 13},    {"land-line", 8}};
    for (const auto& row : products) {
        if (name.find(row.part) != std::string::npos) {
            return row.product;
        }
    }
    return 0;
}

int NtfProductOfFile(const std::string& path) {
    return NtfProductOfName(NtfDataSetName(path));
}

int DefaultNtfStyle(int featureCode) {
    switch (featureCode) {
    case 11:
    case 13:
        return 7;
    case 26:
        return 25;
    case 49:
        return 26;
    case 69:
        return 35;
    case 321:
    case 323:
        return 22;
    case 377:
    case 378:
    case 388:
    case 389:
    case 1211:
        return 20;
    case 379:
    case 380:
        return 29;
    case 382:
        return 34;
    case 384:
    case 385:
    case 386:
        return 28;
    case 387:
    case 390:
        return 24;
    case 392:
        return 31;
    default:
        return featureCode % 1000;
    }
}
