// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the file of byte ranges the older table class stands on: the input is the
// file, and its first 48 bytes also make eight edits (read, write, insert or remove, at a
// position and of a count of the file's own choosing, far outside it included, a write within
// 64 KiB past its end). Whatever the edits ask, the file must neither crash the reader nor take
// memory beyond a block for the bytes it moves.
#include "FuzzScratch.h"
#include "data/nAmend.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzscratch::Folder("amend") / "table.dat").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Tamend file;
    if (!file.OpenFile(path))
        return 0;
    std::vector<uint8_t> buffer(70000);
    for (size_t edit = 0; edit < 8 && (edit + 1) * 6 <= size; ++edit) {
        const uint8_t* word = data + edit * 6;
        int32_t position = 0;
        uint16_t count = 0;
        std::memcpy(&position, word + 1, sizeof position);
        std::memcpy(&count, word + 4, sizeof count);
        switch (word[0] % 4) {
        case 0:
            if (file.Seek(position))
                file.ReadBytes(buffer.data(), count);
            break;
        case 1:
            // A write past the end makes the file that long: it lands within 64 KiB of the end,
            // so that the file stays small and insertions and removals stay quick.
            if (position >= 0 && file.Seek(position % (file.FileSize() + 65536)))
                file.WriteBytes(buffer.data(), count);
            break;
        case 2:
            file.InsertBytes(position, count);
            break;
        default:
            file.RemoveBytes(position, count);
            break;
        }
        file.FileSize();
        file.Position();
    }
    file.CloseFile();
    return 0;
}
