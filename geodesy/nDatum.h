// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ByteOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Geodetic datums: an ellipsoid and the parameters that shift positions on it to WGS84.
//
// Every shift goes through WGS84: a point moves from its datum to WGS84 with the datum's own
// parameters, and from WGS84 to a datum with the same parameters negated (first-order exact for
// the translations, da and df; the usual small-angle inverse for rotations and scale).
// Angles are radians and lengths metres unless a routine says otherwise; the arithmetic is
// done in extended precision (`long double`).

// Where each shift parameter sits in `TDatumRec::p`.
enum DatumParameter : size_t {
    kDx = 0, // metres
    kDy = 1, // metres
    kDz = 2, // metres
    kDa = 3, // Molodensky: semi-major axis difference, metres
    kDf = 4, // Molodensky: flattening difference
    kRx = 5, // Helmert: rotations, radians
    kRy = 6,
    kRz = 7,
    kPpm = 8, // Helmert: scale change, parts per million
    kDatumParameterCount = 9
};

// The shift a record describes. Any other value in `TDatumRec::transform` shifts nothing.
enum DatumTransform : uint8_t { kMolodensky = 0, kHelmert = 1 };

// One datum: its ellipsoid (a, b and the derived e2 and n) and its shift to WGS84.
// A record whose `a` is 0 means "no datum". A value-initialised record (`TDatumRec{}`) is all
// zero; `InitWgs84` (gps/nGPS.h) fills the WGS84 defaults, `ScaleEllipsoid` folds a scale factor
// into the axes. The record is copied by value wherever it is passed.
struct TDatumRec {
    double a = 0;  // semi-major axis
    double b = 0;  // semi-minor axis
    double e2 = 0; // first eccentricity squared, (a² - b²) / a²
    double n = 0;  // (a - b) / (a + b)
    std::array<long double, kDatumParameterCount> p{};
    uint8_t transform = kMolodensky;
};

// The stored form of a record: the four axes as 64-bit doubles, the nine parameters as 10-byte
// extended reals and the transform byte, packed, little-endian (123 bytes). The correction
// matrix file holds records in this form.
constexpr size_t kDatumRecBytes = 4 * 8 + kDatumParameterCount * 10 + 1;
void EncodeDatumRec(platform::ByteWriter& writer, const TDatumRec& record);
// Reads one stored record at the reader's position; a short buffer gives zeros for the missing
// fields and leaves `reader.Overrun()` set, for the caller to test.
TDatumRec DecodeDatumRec(platform::ByteReader& reader);

// The section "datum <i>" (i from 1 to count) of a settings file whose "name", ": " and
// "location" read exactly as the text ("OSGB 1936: Great Britain"); the first such, or empty.
std::string DatumSectionOf(const std::string& settingsFile, int32_t count, const std::string& datumText);

// The transform that a datum section's "transform" text stands for, as `ReadDatumRec` reads it:
// "Helmert" in any case or 1 is Helmert; 0 and any other word Molodensky; other integers their
// low 8 bits (a transform that shifts nothing).
uint8_t DatumTransformOfText(const std::string& text);

// Reads a datum from an ini section: "datum <number>" of "projections.ini", or "datum" of a
// project. Keys (any letter case):
//   "transform"  "none" or missing: no shift, false is returned and the record is left as it
//                was; "Helmert" (any case) or 1: Helmert; other words and 0: Molodensky; any
//                other integer: its low 8 bits (a transform that shifts nothing).
//   "dx", "dy", "dz"  metres;  "da" metres and "df" flattening difference × 10000 (Molodensky);
//   "ppm" and "rx", "ry", "rz" in arc-seconds (Helmert, rotations stored as seconds / 206265).
//   "ellipsoid"  a name looked up (case-sensitively) in section "ellipsoids" of the same file,
//                whose "ellipsoids" count and "ellipsoid <i>" = "name,a,1/f" entries list them;
//                without such a list the value itself is "name,a,1/f".
// An unknown name, a value without a comma, a below 6000000 or 1/f below 200 give WGS84's
// a = 6378137 and 1/f = 298.257223563, without a message. Parameters the transform does not use
// keep what the record held. With keepDirection false all nine parameters are negated (the
// shift from WGS84 to the datum).
bool ReadDatumRec(const std::string& settingsFile, const std::string& section, TDatumRec& record,
                  bool keepDirection);

// Ellipsoids of the US State Plane zones, with their axes multiplied by k; no shift.
// Clarke 1866 derives e2 and n from the scaled axes; GRS80 keeps the stored constants
// e2 = 0.00669438 and n = 0.0016792204.
void Clarke1866DatumRec(TDatumRec& record, long double k);
void Grs80DatumRec(TDatumRec& record, long double k);

// The datum shifter. `Source` shifts from a datum to WGS84, `Target` from WGS84 to a datum (its
// parameters negated); either is skipped while its `a` is 0, which is how a new shifter starts.
// `Hub` is the WGS84 ellipsoid the two steps meet on. The owner writes the records directly.
class Tdatum {
public:
    Tdatum();

    // Shifts a position in place: longitude and latitude in radians, height in metres. A
    // Molodensky step starts on the step's own ellipsoid; a Helmert step goes through geocentric
    // coordinates and arrives on the hub (source step) or the target's ellipsoid (target step).
    void Convert(long double& longitude, long double& latitude, long double& height) const;
    // As `Convert`, with longitude and latitude in degrees.
    void ConvertDegrees(long double& longitude, long double& latitude, long double& height) const;

    double SecondsFactor; // sine of one arc-second
    double DegreeFactor;  // π / 180
    TDatumRec Hub;
    TDatumRec Source;
    TDatumRec Target;
};
