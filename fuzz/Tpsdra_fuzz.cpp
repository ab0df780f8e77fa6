// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the PostScript lines import: the input is taken as a PostScript file and its
// path lines converted into a drawing. A bad file must give no lines or odd ones, never a crash,
// a hang or a torn target.
#include "formats/Tpsdra.h"

#include "base/bbase.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("psdra").string() + "/";
    static const bool ready = [] {
        SetTempFolder(folder);
        return true;
    }();
    (void)ready;
    const std::string source = folder + "paths.ps";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Tpsdra converter;
    converter.source = source;
    converter.target = folder + "paths.dra";
    converter.Convert();
    return 0;
}
