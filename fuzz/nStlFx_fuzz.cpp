// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the pattern fill page's bitmap reader: the input is taken as a ".bmp" file and
// read into a 16 x 16 pattern; a pattern read must save as a one-bit bitmap that reads back the
// same.
#include "FuzzInput.h"
#include "styles/nStlFx.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-pattern.bmp", std::string_view(reinterpret_cast<const char*>(data), size));
    TpatternBits bits{};
    bits.fill(0xA5);
    const TpatternBits before = bits;
    std::string message;
    if (!LoadPatternBitmap(path, bits, message)) {
        if (bits != before || message.empty())
            std::abort();
        return 0;
    }
    const std::string saved = path + ".saved.bmp";
    TpatternBits back{};
    if (!SavePatternBitmap(saved, bits, message) || !LoadPatternBitmap(saved, back, message) || back != bits)
        std::abort();
    return 0;
}
