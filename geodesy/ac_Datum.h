// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/ac_USstate.h"
#include "geometry/ag_Trig.h"

#include <cstdint>
#include <string>
#include <vector>

// The small geodesy layer of the newer units: their datum record, the datum manager with its
// built-in datum and ellipsoid lists and the user projections of "projections.txt", and the
// record holder `Tdatum`. Lengths are metres; the lists are texts for display, which no
// conversion consults, except that a projection record takes its ellipsoid by name from the
// ellipsoid list (`TdatumMan::SetEllipsoid`).
namespace ac_Datum {

// A datum of the newer units: the ellipsoid (a, b and the derived e2 = (a² - b²) / a² and
// n = (a - b) / (a + b)) and the shift to WGS84, all 64-bit doubles, then the transform
// (0 Molodensky, 1 Helmert); 105 bytes when stored. A new record holds the defaults of
// `TdatumMan::DefaultRecord`: WGS84 with the stored constants e2 and n, no shift. A record
// whose b is 0 has no usable ellipsoid.
struct TDatumRec {
    double a = 6378137.0;
    double b = 6356752.3141;
    double e2 = 0.00669438;
    double n = 0.0016792204;
    double dx = 0;
    double dy = 0;
    double dz = 0;
    double da = 0;
    double df = 0;
    double rx = 0;
    double ry = 0;
    double rz = 0;
    double ppm = 0;
    uint8_t transform = 0;
};

// The datum manager: one shared instance (`SharedDatumMan`), made on first use.
//
// `Datums` holds 225 texts "NAME: area=ellipsoid,df,dx,dy,dz,da" (df the flattening difference
// times 10000, da the semi-major axis difference in metres, both against WGS84; one row also
// carries the scale in ppm and three rotations): WGS84 first, then the built-in rows sorted
// alphabetically without regard to case. Some rows share a name; the ellipsoid names are free
// text and not all of them are in `Ellipsoids`. `Ellipsoids` holds 24 texts "name=a,1/f".
//
// The user projections come from "projections.txt" in the program folder when it exists: one
// record per section, named after it (`ReadUserProjections`). The zone names are those of the
// US State Plane table.
class TdatumMan {
public:
    TdatumMan();

    // A record with the defaults: a = 6378137.0, b = 6356752.3141, e2 = 0.00669438,
    // n = 0.0016792204 (constants), no shift, transform 0.
    static void DefaultRecord(TDatumRec& record);
    // Sets the record's ellipsoid from the one named in `Ellipsoids` (any letter case), its axes
    // multiplied by k: a′ = a k, b = a′ (1 - 1/f), e2 and n from a′ and b. An unknown name
    // leaves the record as it was.
    void SetEllipsoid(TDatumRec& record, const std::string& ellipsoidName, double k) const;

    int32_t DatumCount = 0;
    int32_t EllipsoidCount = 0;
    int32_t ProjectionCount = 0;
    Txyvalues XyValues;
    std::vector<std::string> Datums;
    std::vector<std::string> Ellipsoids;
    std::vector<TprojectionRec> Projections;
    ac_USstate::TstatePlane ZoneNames;
};

TdatumMan& SharedDatumMan();

// The 224 built-in datum texts, as scripts/make-datum-list wrote them from PROJ's database
// (ac_Datum_table.cpp).
const std::vector<std::string>& BuiltInDatumTexts();

// The user projections of an ini file, one per section in file order, named after the section.
// Keys, any case (reals with "." or "," as decimal mark; a missing key or one that is no number
// gives the default):
//   "projection"   code 62 when "lamberts conformal conic" (any case), else 61;
//   "semi-axis" (6378137), "flattening" (1/f, 298.257223563): a and 1/f, then b = a (1 - 1/f),
//                  e2 and n; an inverse flattening that gives no b in (0, a], 0 among them,
//                  leaves b, e2 and n at 0: no usable ellipsoid;
//   "dx", "dy", "dz", "da", "df", "rx", "ry", "rz", "ppm" (0) as written;
//   "transform"    1 when "helmert" (any case), else 0;
//   "scale factor" (1); "latitude", "longitude", "easting", "northing" (0) the origin and the
//                  false origin as written; "north parallel", "south parallel" (0).
// A missing or unreadable file gives no projections.
std::vector<TprojectionRec> ReadUserProjections(const std::string& path);

// Holds a datum record and a second one, with the constants of the shifts. It converts nothing
// itself.
class Tdatum {
public:
    // Makes the shared manager when there is none yet; both records hold the defaults.
    static Tdatum CreateDefault();

    TDatumRec Record;
    double SecondsFactor; // sine of one arc-second
    double DegreeFactor;  // π / 180
    TDatumRec SecondRecord;

    Tdatum();
};

} // namespace ac_Datum
