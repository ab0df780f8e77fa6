// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the user projections file "projections.txt": the input is the file in the
// program folder. Its records are read directly and through the datum manager, which lists them
// after the built-in datums; both must find the same records. Odd values must give odd records,
// never a crash or undefined behaviour.
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "geodesy/ac_Datum.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace ac_Datum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzscratch::Folder("projections").string() + "/";
    BaseFolder = folder;
    const std::string path = folder + "projections.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto records = ReadUserProjections(path);
    TdatumMan datums;
    TDatumRec record;
    TdatumMan::DefaultRecord(record);
    for (size_t i = 0; i < datums.Ellipsoids.size() && i < 4; ++i)
        datums.SetEllipsoid(record, datums.Ellipsoids[i].substr(0, datums.Ellipsoids[i].find('=')), 1.0);
    // The manager reads the same file: both readings must agree.
    if (records.size() != datums.Projections.size())
        std::abort();
    return 0;
}
