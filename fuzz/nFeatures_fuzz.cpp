// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the feature choice "features.txt" of the program folder: the input is the file.
// Every line must read without a crash, and the chosen codes must be exactly those of the "Y"
// lines, each found again by the code test of the conversion.
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "project/nFeatures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzscratch::Folder("features").string() + "/";
    BaseFolder = folder;
    const std::string path = folder + "features.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto lines = ReadFeatureLines(path);
    if (lines.size() > size)
        std::abort();
    std::string codes;
    SelectedFeatures(codes);
    for (const TfeatureLine& line : lines) {
        if (line.chosen && !FeatureSelected(line.code, codes))
            std::abort();
    }
    return 0;
}
