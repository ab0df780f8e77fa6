// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the value filter of the action scripts: the input up to its first NUL byte is
// taken as a data filter script, the rest as a file of numbers that the loaded filter maps into
// an output file, in integer and in real mode. A bad file must be refused or load with defaults,
// never crash, hang or allocate without bound.
#include "data/ad_filter.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

void Put(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto folder = fuzzscratch::Folder("datafilter");
    static const std::string script = (folder / "filter.act").string();
    static const std::string numbers = (folder / "numbers.txt").string();
    static const std::string output = (folder / "output.txt").string();
    const uint8_t* split = std::find(data, data + size, uint8_t{0});
    Put(script, data, static_cast<size_t>(split - data));
    const size_t rest = split == data + size ? 0 : static_cast<size_t>(data + size - split - 1);
    Put(numbers, split == data + size ? split : split + 1, rest);
    platform::ClearProfileCache();
    Tfilter filter;
    filter.AddRange(true, true, 0, 10, 1, 5);
    filter.LoadFromFile(script);
    for (const double value : {-1.0, 0.0, 5.0, 10.0, 1e300})
        filter.MapInteger(value);
    filter.ApplyToFile(numbers, output, true);
    filter.ApplyToFile(numbers, output, false);
    return 0;
}
