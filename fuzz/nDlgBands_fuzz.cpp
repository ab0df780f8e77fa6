// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the value bands: the input is taken as a filter file whose band count and
// limits are read into the bands of a small set of values, which are then counted, captioned,
// moved and rebuilt. A bad file must give bands with defaults, never crash, hang or allocate
// without bound.
#include "data/nDlgBands.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("bands") / "filter.txt").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    for (const bool graded : {false, true}) {
        TvalueBands bands;
        bands.graded = graded;
        bands.nullValue = -99;
        bands.SetFilterFile(path);
        bands.SetValueCount(6);
        for (const double value : {5.0, -99.0, 1.0, 38051.0, 1.0, 20.5})
            bands.AddValue(value);
        bands.SetFilterFile(path);
        bands.CountValues();
        bands.TableRows();
        bands.StatisticsLines();
        for (int i = 0; i < bands.BandCount(); ++i) {
            bands.BandCaption(i);
            bands.TrySetBandValue(i, bands.BandValue(i + 1) + 0.5);
        }
        bands.ChangeBandCount(bands.BandCount() + 1, false);
    }
    return 0;
}
