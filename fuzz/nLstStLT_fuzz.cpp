// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the style list's reader of style set files: the input is listed as the editor
// lists it (records made ready for editing) and as an appended set, and what was listed is
// written back and listed again, which must give the same records. A bad file must be refused or
// listed in part, never crash, hang or allocate without bound.
#include "styles/nLstStLT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-style-list";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "input.stl";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string message;
    for (bool prepare : {true, false}) {
        std::vector<TstyleListRow> rows;
        if (!ReadStyleListRows(path, prepare, rows, message))
            continue;
        if (rows.size() > size / kStyleRecordOnly)
            std::abort(); // listed a record it did not read
        const std::string copy = ScratchFolder() + "copy.stl";
        if (!WriteStyleListRows(copy, rows, message))
            continue;
        std::vector<TstyleListRow> back;
        if (!ReadStyleListRows(copy, false, back, message) || back.size() != rows.size())
            std::abort();
        for (size_t i = 0; i < rows.size(); ++i) {
            TStyleRec expected = rows[i].record;
            expected.SetRecordSize(kStyleRecordNamed);
            if (back[i].record.bytes != expected.bytes)
                std::abort();
        }
    }
    return 0;
}
