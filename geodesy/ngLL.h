// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/nDatum.h"
#include "geodesy/ngMatrix.h"
#include "geodesy/ngStatePlane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Projection codes, shared by everything that stores a coordinate system. Any code below 1
// converts as the National Grid.
enum ProjectionCodes : int32_t {
    kNoProjection = -1, // the "projection code" key is missing
    kNationalGrid = 0,  // correction matrix when loaded, else the built-in shift
    kFirstUtmZone = 1,  // 1 to 60: the UTM zone of that number
    kLastUtmZone = 60,
    kTransverseMercatorCode = 61,
    kLambertConicCode = 62,
    kUtmByZoneKey = 63,
    kMercatorCode = 64,
    kAlbersCode = 65,
    kIrishGridCode = 66,
    kLatitudeLongitude = 100, // raw latitude and longitude: conversions copy
    kUndefinedXY = 101,       // conversions refuse
    kUndefined = 1000,        // conversions refuse
    kStatePlane = 2000,       // US State Plane zone of the zone table
};

// The projection settings file of the configuration folder, and its section that sets up the
// National Grid.
inline constexpr const char* kProjectionsFile = "projections.ini";
inline constexpr const char* kNationalGridSection = "use os";

// The coordinate converter: WGS84 latitude and longitude in degrees to and from the grid of one
// coordinate system (a projection code, its parameters and a datum). Every owner of a
// coordinate system (map frame, GPS displays, reprojection, actions) keeps its own converter;
// there is no program-wide one. Not thread-safe: the UTM conversions set the program-wide
// `UtmSouthern` switch.
//
// Set-up (`SetUp`) reads an ini section: "projection" of a project's working copy, or
// "projection <n>" of "projections.ini" in the configuration folder. Keys:
//   "projection code"  the code (missing: -1); "projection" the name ("unnamed");
//   "datum"            with a "datums" count in section "datums" of the same file: the text
//                      "<name>: <location>" of one of the "datum <i>" sections of
//                      "projections.ini" (unknown: WGS84); without the count the file's own
//                      section "datum" is read (nDatum.h `ReadDatumRec` gives its keys);
//   "southern utm"     codes 1 to 60 and 63: south unless missing or exactly "no";
//   "zone"             code 63: the UTM zone (nearest integer, default 1);
//   "scale factor" (1), "longitude", "latitude" (degrees), "easting", "northing" (metres, all
//                      0): codes 61, 62 and 65; "north parallel" (45), "south parallel" (20),
//                      degrees: codes 62 and 65; "matrix": code 61, a correction matrix file
//                      (a bare name is looked for in the configuration folder), loaded but not
//                      used by the conversions;
//   "state zone", "state zone datum"  code 2000 (ngStatePlane.h).
// Two section names are special: "use os" is the National Grid whatever the code says, and
// "utm,<zone>[,south]" is that UTM zone on WGS84 (both still need a "projection code" key; a
// missing code sets up nothing). A project without a "datums" list or a "datum" section has
// the datum name "none" and no shift.
//
// The fields are public, in the order the settings describe them: callers read
// `ProjectionCode`, `ProjectionName`, `DatumName` and `Southern` directly (test the code before
// converting: below 1 is the National Grid, -1 nothing set up) and may set `MatrixOff`.
//
// Conversions take and give degrees (longitude first) and metres. Going to the grid the point
// is shifted from WGS84 to the datum and projected; coming back it is unprojected and, when
// asked, shifted to WGS84. The National Grid (code 0) with a loaded correction matrix uses the
// matrix and no datum shift, unless `MatrixOff` is set. Every conversion answers whether it
// converted: false for a formula that gives no finite result, for the undefined grids 101 and
// 1000 and for codes without a formula, and then leaves every output as it was.
class TgLL {
public:
    TgLL();
    ~TgLL();
    TgLL(const TgLL&) = delete;
    TgLL& operator=(const TgLL&) = delete;

    // True when the section defines a projection; false for a missing code (-1) and for code 0
    // read directly, though the National Grid is still set up then. Each set-up replaces the
    // datum shift; a set-up that reads no datum leaves none.
    bool SetUp(const std::string& settingsFile, const std::string& section);
    // Code 0, with "osmatrix.mtx" of the program folder as correction matrix when that file
    // exists and loads; otherwise no matrix (the built-in shift).
    void UseNationalGrid();

    bool LatLongToGridH(long double& easting, long double& northing, long double longitude,
                        long double latitude, long double height, long double& heightOut);
    bool LatLongToGrid(long double& easting, long double& northing, long double longitude,
                       long double latitude);
    bool LatLongToGridD(double& easting, double& northing, double longitude, double latitude);
    // The datum shift back to WGS84 is applied only when applyDatum is set; the height out is
    // then shifted with the point, else it is the height given.
    bool GridToLatLongH(long double& longitude, long double& latitude, long double& heightOut,
                        long double easting, long double northing, long double height, bool applyDatum);
    bool GridToLatLong(long double& longitude, long double& latitude, long double& heightOut,
                       long double easting, long double northing, long double height);
    bool GridToLatLongD(double& longitude, double& latitude, double easting, double northing);

    // The projection name; "  (zone <z>)" for UTM; "  datum:" and the datum name unless the code
    // is 101.
    void Description(std::string& text) const;

    // Texts of coordinates for the status line, page furniture and the projection editor
    // (ngLL_texts.cpp). Grid coordinates are metres, latitude and longitude degrees; texts are
    // UTF-8 with the degree sign U+00B0.
    //
    // A British National Grid reference: the two square letters (by the absolute values; from
    // 1000 km north the first letter stays H or J), then the digits of the easting and northing
    // within the 100 km square, each five digits long and cut by the format (530123, 180456):
    // 0 "TQ301804"; 4 "TQ3080  (123, 456)"; 6 "TQ301 804  (23, 56)"; 8 "TQ3012 8045  (3, 6)";
    // 10 "TQ30123, 80456". A negative coordinate puts "-" before its digits. Other formats, and
    // coordinates that are no finite number, leave the text as it was.
    void GridReference(int32_t format, std::string& text, double easting, double northing) const;
    // The coordinates in a style: 0 grid x and y with grouped digits; 1 degrees (x longitude,
    // y latitude) in degrees, minutes and seconds; 2, 3, 4 grid references of format 6, 4, 0;
    // 69 degrees projected to "easting,northing" (three decimals); 70 grid to "longitude,latitude"
    // (six decimals); 71 to 74 and 101 to 160 grid to latitude and longitude with compass
    // letters, in the angle style of the same number (`AngleText`). Grid styles convert with
    // `GridToLatLongH` (the datum shift only with applyDatum). Any other style, and a conversion
    // that fails, leave the text as it was.
    void CoordinateTextEx(int32_t style, bool applyDatum, std::string& text, double x, double y);
    void CoordinateText(int32_t style, std::string& text, double x, double y);
    // An angle in degrees: 70 six decimals; 71 six decimals and "°"; 72 degrees and minutes with
    // three decimals ("51° 07.500'"); 73 and 74 degrees, minutes and seconds with two decimals
    // ("51° 07' 30.00\""); any other style the same with whole seconds. The angle is rounded to
    // the last digit shown first, so a part never reads 60: it carries into the next minute or
    // degree. A negative angle gets a leading "-".
    static std::string AngleText(int32_t style, double degrees);

    // The State Plane zone list (made on first use).
    const std::vector<std::string>& StatePlaneZones();
    // Selects a zone by its text in the zone list (any letter case) and the datum by "nad 1983"
    // or "nad 1927" (any case); the projection code becomes 2000. An unknown zone or datum text
    // leaves the converter with code 2000 and conversions that answer false.
    void SetStatePlane(const std::string& zoneText, const std::string& datumText);

    // The value of the key, or the default when it reads "none" (missing).
    static double ReadRealOr(const std::string& file, const std::string& section, const std::string& key,
                             double defaultValue);

    std::unique_ptr<TstatePlane> Zones;
    Tdatum ToWgs84;          // its source record is the forward record
    Tdatum FromWgs84;        // its target record is the reverse record
    TDatumRec ForwardRecord; // the datum, shifting to WGS84
    TDatumRec ReverseRecord; // the same with the parameters negated
    std::string ProjectionName = "unnamed";
    std::unique_ptr<tMatrix> Matrix; // loaded only when IsLoaded()
    long double DegreeFactor;
    double LongitudeOfOrigin = 0; // radians
    double LatitudeOfOrigin = 0;  // radians
    double FalseNorthing = 0;     // metres
    double FalseEasting = 0;      // metres
    double ScaleFactor = 1;
    double NorthParallel = 0; // degrees
    double SouthParallel = 0; // degrees
    bool Southern = false;
    std::string ProjectionText; // the "projection" key, set by a full set-up only
    std::string CompassLetters = "NESW";
    std::string DatumName;
    int32_t UtmZone = 0;
    int32_t ProjectionCode = kNationalGrid;
    bool MatrixOff = false;

private:
    bool MatrixInUse() const;
    void ClearDatum();
    void ReadDatum(const std::string& settingsFile, const std::string& section);
    void LoadMatrix(const std::string& fileName);
};

// The absolute value rounded to a whole number, with a comma before the last three digits when
// there are more than three and before the last seven characters when the text is then longer
// than seven (so at most two: 1234,567,890); "-" in front of a negative value.
std::string GroupedNumberText(double value);

// The fixed description of a projection code ("UTM zone 30 (6°W..0°E)" for code 30); empty for
// a code without one. The settings file and section are not read.
void ProjectionDescription(const std::string& settingsFile, const std::string& section, int32_t code,
                           std::string& text);
