// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the newer vector file front over the formats the object store reads itself
// beside drawing files: the first byte picks comma-separated points (".csv"), a dBase point table
// (".dbf") or a topology file (".sdf"); the rest is the file. It is opened through `TvectorFile`,
// its columns and text settings asked, and read with no box and with a box. A bad file must read
// as empty or give odd objects, never a crash, a hang or a huge allocation.
#include "FuzzScratch.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char* const extensions[] = {"csv", "dbf", "sdf"};
    const std::string path =
        (fuzzscratch::Folder("avfile") / (std::string("input.") + extensions[data[0] % 3])).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    av_file::TvectorFile front;
    if (front.Open(path)) {
        front.Columns();
        for (int i = 0; i < 2000 && front.NextObjectInBox(0, 0, 0, 0); ++i) {
            front.TextHeight();
            front.HorizontalAlignment();
        }
    }
    if (front.Open(path)) {
        for (int i = 0; i < 2000 && front.NextObjectInBox(-100, -100, 100, 100); ++i) {
        }
    }
    front.Close();
    ClearVectorLogLines();
    return 0;
}
