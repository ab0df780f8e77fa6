// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the old-variant reader of the newer layer: the input is taken as a drawing file,
// read record by record with and without a box, and every geometry read is written again by a
// writer, so the writer meets whatever the reader made. A bad file must end the reading, never
// crash, hang or read past a record.
#include "vector/av_OldDRA.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Reads every record; with a copy given, writes each geometry read into it.
void ReadThrough(const std::string& path, const std::string& copy, bool inBox) {
    auto reader = ToldDra::CreateReader(path);
    auto writer = copy.empty() ? nullptr : ToldDra::CreateWriter(copy);
    shapeRec geometry;
    reader->geometry = &geometry;
    if (writer)
        writer->geometry = &geometry;
    for (int i = 0; i < 100000; ++i) {
        const bool read = inBox ? reader->ReadObject(-50, -50, 50, 50) : reader->ReadObject(0, 0, 0, 0);
        if (!read)
            break;
        if (!writer)
            continue;
        writer->name = reader->name;
        writer->id = reader->id;
        writer->styleNumber = reader->styleNumber;
        writer->labelDx = reader->labelDx;
        writer->labelDy = reader->labelDy;
        writer->rotation = reader->rotation;
        writer->textHeight = reader->textHeight;
        writer->SetAlignment(reader->Alignment());
        writer->WriteObject();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-olddra.dra").string();
    const std::string copy = (folder / "ktx-fuzz-olddra-copy.dra").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ReadThrough(path, copy, false);
    ReadThrough(path, "", true);
    // What the writer made must read back.
    ReadThrough(copy, "", false);
    return 0;
}
