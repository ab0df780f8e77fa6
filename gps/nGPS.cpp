// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nGPS.h"

void InitWgs84(TDatumRec& record) {
    record = TDatumRec{};
    record.a = 6378137.0;
    record.b = 6356752.3141;
    record.e2 = 0.00669438;
    record.n = 0.0016792204;
}

void ScaleEllipsoid(TDatumRec& record, long double factor) {
    record.a = static_cast<double>(record.a * factor);
    record.b = static_cast<double>(record.b * factor);
    const long double a = record.a, b = record.b;
    record.e2 = static_cast<double>((a * a - b * b) / (a * a));
    record.n = static_cast<double>((a - b) / (a + b));
}
