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
