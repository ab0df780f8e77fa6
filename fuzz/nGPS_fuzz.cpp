// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the GPS stream: the input's first byte picks the framing kind and the record
// kind, the rest is a receiver's byte stream; every record framed is parsed, and a position
// given for an NMEA sentence must lie on the globe.
#include "gps/nGPS.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "nGPS_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    if (size < 1)
        return 0;
    const int framing = data[0] % 5;
    const int kind = (data[0] >> 3) % 7;
    Tgps gps('$', "/dev/ktx-fuzz-no-port", 4800, framing, 500);
    TgpsData parser;
    parser.SetKind(kind);
    parser.xColumn = data[0] % 3;
    parser.yColumn = (data[0] >> 2) % 3;
    parser.coordinateForm = (data[0] >> 4) % 4;
    gps.OnRecord = [&parser, kind](Tgps& sender) {
        long double x = 0;
        long double y = 0;
        if (parser.Parse(x, y, sender.record) && kind == 0 &&
            (std::fabs(static_cast<double>(x)) > 180 || std::fabs(static_cast<double>(y)) > 90))
            std::abort();
    };
    gps.Frame(data + 1, static_cast<uint32_t>(size - 1));
    return 0;
}
