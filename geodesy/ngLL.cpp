// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngLL.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "geodesy/ngProjection.h"
#include "gps/nGPS.h"
#include "platform/Profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// Converts points between WGS84 latitude and longitude and the grid of one coordinate system
// described by an ini section. Set-up settles on a projection code, reads the parameters of that
// code and fills two datum records, one per direction. The conversions then branch on the code:
// towards the grid a point is shifted and then projected, on the way back it is unprojected and
// then shifted. The formula results are built in local variables and handed out only when finite.
// The UTM formulas also depend on a program-wide hemisphere switch, which is set just before each
// of their calls.
constexpr const char* kMatrixFile = "osmatrix.mtx";
constexpr const char* kWgs84Name = "WGS84";
constexpr const char* kUtmSectionPrefix = "utm";

bool Finite(long double first, long double second, long double third) {
    return std::isfinite(first) && std::isfinite(second) && std::isfinite(third);
}

// Halves to even; values no int32 holds (and NaN, as 0) are held at its ends.
int32_t NearestInteger(double value) {
    // NaN is the one value unequal to itself. It has to leave here, because clamping would let it
    // through and casting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // Clamping comes before the cast so that the cast stays in range; a double holds both int32
    // ends exactly. In the default rounding mode 30.5 gives 30 and 31.5 gives 32.
    const double rounded = std::nearbyint(std::clamp<double>(value, INT32_MIN, INT32_MAX));
    return static_cast<int32_t>(rounded);
}

bool IsUtmZone(int32_t code) {
    return code >= kFirstUtmZone && code <= kLastUtmZone;
}

// "southern utm": south unless missing or exactly "no" (a missing key means north, as the
// projection editor shows it).
bool ReadSouthern(const std::string& file, const std::string& section) {
    std::string value;
    IniText(file, section, "southern utm", value);
    // IniText reports a missing key as "none". The comparison is case-sensitive, so "No" counts as
    // south.
    return value != "none" && value != "no";
}

// A stored matrix path: a bare name lies in the configuration folder.
std::string MatrixPath(const std::string& text) {
    // "a.mtx" gets the configuration folder in front, while "maps/a.mtx" is passed on unchanged.
    // The folder is joined without a separator, so it has to end in one.
    if (text.find('\\') == std::string::npos && text.find('/') == std::string::npos)
        return ConfigFolder + text;
    return text;
}

} // namespace

TgLL::TgLL() : DegreeFactor(std::numbers::pi_v<long double> / 180.0L) {}

TgLL::~TgLL() = default;

// The text is read first because a number alone could not tell a missing key from a stored 0.
double TgLL::ReadRealOr(const std::string& file, const std::string& section, const std::string& key,
                        double defaultValue) {
    std::string text;
    IniText(file, section, key, text);
    if (text == "none")
        return defaultValue;
    return IniReal(file, section, key);
}

// Both shifters are refreshed together with the records; resetting the records alone would leave
// an earlier shift active. The datum name is not touched.
void TgLL::ClearDatum() {
    ForwardRecord = TDatumRec{};
    ReverseRecord = TDatumRec{};
    ToWgs84.Source = ForwardRecord;
    FromWgs84.Target = ReverseRecord;
}

void TgLL::LoadMatrix(const std::string& fileName) {
    // A missing file keeps whatever matrix is held, so a caller that wants none left over has to
    // reset it first. Whether a file that exists really loaded is asked later, in MatrixInUse.
    if (!FileIsThere(fileName))
        return;
    auto matrix = std::make_unique<tMatrix>();
    matrix->Load(fileName);
    Matrix = std::move(matrix);
}

void TgLL::UseNationalGrid() {
    ProjectionCode = kNationalGrid;
    // Dropped before loading, so that without the matrix file no earlier matrix survives and the
    // built-in formulas take over.
    Matrix.reset();
    LoadMatrix(BaseFolder + kMatrixFile);
}

void TgLL::ReadDatum(const std::string& file, const std::string& section) {
    std::string wanted;
    IniText(file, section, "datum", wanted);
    // Both records start as WGS84, so a datum text that matches no section ends up without a
    // shift.
    InitWgs84(ForwardRecord);
    InitWgs84(ReverseRecord);
    DatumName = kWgs84Name;
    const int32_t count = IniColour(file, "datums", "datums");
    if (count >= 1) {
        const std::string projections = ConfigFolder + kProjectionsFile;
        const std::string datumSection = DatumSectionOf(projections, count, wanted);
        // Both directions are read from the same section; taking them from different ones would
        // stop a round trip from returning to its start.
        if (!datumSection.empty()) {
            // A transform of "none" leaves the records at WGS84: no shift.
            ReadDatumRec(projections, datumSection, ForwardRecord, true);
            ReadDatumRec(projections, datumSection, ReverseRecord, false);
            IniText(projections, datumSection, "name", DatumName);
        }
    } else {
        ReadDatumRec(file, "datum", ForwardRecord, true);
        ReadDatumRec(file, "datum", ReverseRecord, false);
        IniText(file, "datum", "name", DatumName);
    }
    ToWgs84.Source = ForwardRecord;
    FromWgs84.Target = ReverseRecord;
}

// Decisions fall in a fixed order: code 0 returns before the section name matters, a missing code
// stops with just the code and name changed, then the two special section names are tried, and
// only then are the datum and the parameters of the code read. Parameters the chosen code does not
// use keep their earlier values.
bool TgLL::SetUp(const std::string& file, const std::string& section) {
    ProjectionCode = IniColourOr(file, section, "projection code", kNoProjection);
    if (ProjectionCode == kNationalGrid) {
        UseNationalGrid();
        ClearDatum();
        return false;
    }
    IniTextOr(file, section, "projection", ProjectionName, "unnamed");
    if (ProjectionCode == kNoProjection)
        return false;

    if (section == kNationalGridSection) {
        UseNationalGrid();
        ClearDatum();
        return true;
    }
    // Tests for a leading "utm". For "utm,30,south" the first split drops "utm", the second yields
    // 30, which replaces the code read above, and "south" remains to set the hemisphere.
    if (section.rfind(kUtmSectionPrefix, 0) == 0) {
        std::string rest = section;
        SplitFirstComma(rest);
        ProjectionCode = LeadingInteger(SplitFirstComma(rest));
        InitWgs84(ForwardRecord);
        InitWgs84(ReverseRecord);
        ToWgs84.Source = ForwardRecord;
        FromWgs84.Target = ReverseRecord;
        DatumName = kWgs84Name;
        Southern = rest == "south";
        return true;
    }

    ReadDatum(file, section);
    IniTextOr(file, section, "projection", ProjectionText, "unnamed");

    ProjectionCode = IniColour(file, section, "projection code");
    const int32_t code = ProjectionCode;
    // Codes 0 and -1 have returned above, so -2 and lower are left here; they convert as the
    // National Grid.
    if (code < 1) {
        DatumName = kWgs84Name;
    } else if (IsUtmZone(code)) {
        Southern = ReadSouthern(file, section);
    } else if (code == kTransverseMercatorCode || code == kLambertConicCode || code == kAlbersCode) {
        ScaleFactor = ReadRealOr(file, section, "scale factor", 1);
        // The origin is turned into radians once, here, so 45 is kept as about 0.7854. The two
        // parallels below stay in degrees and are passed to the conic formulas that way.
        LongitudeOfOrigin = static_cast<double>(ReadRealOr(file, section, "longitude", 0) * DegreeFactor);
        LatitudeOfOrigin = static_cast<double>(ReadRealOr(file, section, "latitude", 0) * DegreeFactor);
        FalseEasting = ReadRealOr(file, section, "easting", 0);
        FalseNorthing = ReadRealOr(file, section, "northing", 0);
        if (code != kTransverseMercatorCode) {
            NorthParallel = ReadRealOr(file, section, "north parallel", 45);
            SouthParallel = ReadRealOr(file, section, "south parallel", 20);
        } else {
            std::string matrixName;
            IniText(file, section, "matrix", matrixName);
            // A missing key gives the name "none" in the configuration folder; with no such file
            // there, LoadMatrix does nothing.
            LoadMatrix(MatrixPath(matrixName));
            // The projection works on the ellipsoid scaled by the central scale factor; the
            // shifters keep the true one.
            ScaleEllipsoid(ForwardRecord, ScaleFactor);
            ScaleEllipsoid(ReverseRecord, ScaleFactor);
        }
    } else if (code == kUtmByZoneKey) {
        Southern = ReadSouthern(file, section);
        UtmZone = NearestInteger(ReadRealOr(file, section, "zone", 1));
    } else if (code == kStatePlane) {
        std::string zone, datum;
        IniText(file, section, "state zone", zone);
        IniText(file, section, "state zone datum", datum);
        SetStatePlane(zone, datum);
    } else {
        DatumName = kWgs84Name;
    }
    return true;
}

const std::vector<std::string>& TgLL::StatePlaneZones() {
    // The zone table is built on first request, so converters that use no State Plane zone do
    // without it.
    if (!Zones)
        Zones = std::make_unique<TstatePlane>(*this);
    return Zones->Zones();
}

void TgLL::SetStatePlane(const std::string& zoneText, const std::string& datumText) {
    // Called for its side effect: it makes sure Zones exists before the lines below dereference
    // it.
    StatePlaneZones();
    Zones->SetDatumText(datumText);
    Zones->SetZone(Zones->IndexOfZone(zoneText));
    ProjectionCode = kStatePlane;
}

bool TgLL::MatrixInUse() const {
    // The code must be exactly 0. Negative codes use the built-in National Grid formulas even with
    // a matrix loaded, and a matrix loaded for code 61 stays out of the conversions.
    return Matrix && Matrix->IsLoaded() && !MatrixOff && ProjectionCode == kNationalGrid;
}

// Works on local x, y and h and assigns the outputs at the very end, which is how a refused point
// leaves the caller's values alone.
bool TgLL::LatLongToGridH(long double& easting, long double& northing, long double longitude,
                          long double latitude, long double height, long double& heightOut) {
    const int32_t code = ProjectionCode;
    if (code == kLatitudeLongitude) {
        easting = longitude;
        northing = latitude;
        heightOut = height;
        return true;
    }
    long double lambda = longitude * DegreeFactor, phi = latitude * DegreeFactor;
    long double x = 0, y = 0, h = height;
    if (MatrixInUse()) {
        Matrix->Forward(x, y, lambda, phi, height, h);
    } else {
        // The shift comes before projecting, because the formulas below expect angles on the
        // target datum, whose ellipsoid is in ReverseRecord.
        FromWgs84.Convert(lambda, phi, h);
        const TDatumRec& record = ReverseRecord;
        if (code < 1) {
            NationalGridForward(lambda, phi, x, y);
        } else if (IsUtmZone(code) || code == kUtmByZoneKey) {
            // The switch is shared by all converters, so another one may have left its own
            // hemisphere in it; it must be set before every UTM call.
            UtmSouthern = Southern;
            UtmForward(code == kUtmByZoneKey ? UtmZone : code, record, lambda, phi, x, y);
        } else if (code == kTransverseMercatorCode) {
            // Latitude of origin comes before longitude here, while the conic calls take longitude
            // first. All are plain numbers, so a swap would compile unnoticed.
            TransverseMercatorForward(record, lambda, phi, LatitudeOfOrigin, LongitudeOfOrigin, FalseEasting,
                                      FalseNorthing, x, y);
        } else if (code == kLambertConicCode) {
            LambertConicForward(record, lambda, phi, LongitudeOfOrigin, LatitudeOfOrigin, SouthParallel,
                                NorthParallel, FalseEasting, FalseNorthing, x, y);
        } else if (code == kMercatorCode) {
            // The Mercator formula works in double, hence the separate variables and the narrowing
            // casts.
            double mercatorX = 0, mercatorY = 0;
            MercatorForward(record, static_cast<double>(lambda), static_cast<double>(phi), mercatorX,
                            mercatorY);
            x = mercatorX;
            y = mercatorY;
        } else if (code == kAlbersCode) {
            AlbersForward(record, lambda, phi, LongitudeOfOrigin, LatitudeOfOrigin, SouthParallel,
                          NorthParallel, FalseEasting, FalseNorthing, x, y);
        } else if (code == kIrishGridCode) {
            IrishGridForward(lambda, phi, x, y);
        } else if (code == kStatePlane) {
            // Zones is still null when the code was set to 2000 directly and no zone list was ever
            // asked for.
            if (!Zones || !Zones->Forward(lambda, phi, x, y))
                return false;
        } else {
            // Code 100 was answered at the top, so 101, 1000 and unassigned codes such as 67 end
            // here.
            return false;
        }
    }
    if (!Finite(x, y, h))
        return false;
    easting = x;
    northing = y;
    heightOut = h;
    return true;
}

bool TgLL::LatLongToGrid(long double& easting, long double& northing, long double longitude,
                         long double latitude) {
    long double heightOut = 0;
    return LatLongToGridH(easting, northing, longitude, latitude, 0, heightOut);
}

bool TgLL::LatLongToGridD(double& easting, double& northing, double longitude, double latitude) {
    // Seeded with the caller's values, so a failed conversion writes the same numbers back; going
    // from double to long double and back loses nothing.
    long double x = easting, y = northing;
    const bool converted = LatLongToGrid(x, y, longitude, latitude);
    easting = static_cast<double>(x);
    northing = static_cast<double>(y);
    return converted;
}

// Mirrors LatLongToGridH with the steps reversed: unproject on the ellipsoid of ForwardRecord,
// then shift. The matrix branch ignores applyDatum.
bool TgLL::GridToLatLongH(long double& longitude, long double& latitude, long double& heightOut,
                          long double easting, long double northing, long double height, bool applyDatum) {
    const int32_t code = ProjectionCode;
    if (code == kLatitudeLongitude) {
        longitude = easting;
        latitude = northing;
        heightOut = height;
        return true;
    }
    long double lambda = 0, phi = 0, h = height;
    if (MatrixInUse()) {
        Matrix->Inverse(lambda, phi, easting, northing, height, h);
    } else {
        const TDatumRec& record = ForwardRecord;
        if (code < 1) {
            NationalGridInverse(easting, northing, lambda, phi);
        } else if (IsUtmZone(code) || code == kUtmByZoneKey) {
            UtmSouthern = Southern;
            UtmInverse(code == kUtmByZoneKey ? UtmZone : code, record, easting, northing, lambda, phi);
        } else if (code == kTransverseMercatorCode) {
            // The false northing precedes the false easting here, the opposite of the forward
            // call.
            TransverseMercatorInverse(record, easting, northing, LatitudeOfOrigin, LongitudeOfOrigin,
                                      FalseNorthing, FalseEasting, lambda, phi);
        } else if (code == kLambertConicCode) {
            LambertConicInverse(record, easting, northing, LongitudeOfOrigin, LatitudeOfOrigin, SouthParallel,
                                NorthParallel, FalseEasting, FalseNorthing, lambda, phi);
        } else if (code == kMercatorCode) {
            double mercatorLambda = 0, mercatorPhi = 0;
            MercatorInverse(record, static_cast<double>(easting), static_cast<double>(northing),
                            mercatorLambda, mercatorPhi);
            lambda = mercatorLambda;
            phi = mercatorPhi;
        } else if (code == kAlbersCode) {
            AlbersInverse(record, easting, northing, LongitudeOfOrigin, LatitudeOfOrigin, SouthParallel,
                          NorthParallel, FalseEasting, FalseNorthing, lambda, phi);
        } else if (code == kIrishGridCode) {
            IrishGridInverse(easting, northing, lambda, phi);
        } else if (code == kStatePlane) {
            if (!Zones || !Zones->Inverse(easting, northing, lambda, phi))
                return false;
        } else {
            return false;
        }
        if (applyDatum)
            ToWgs84.Convert(lambda, phi, h);
    }
    // Matrix and formulas both deliver radians, so this one division serves both branches.
    lambda /= DegreeFactor;
    phi /= DegreeFactor;
    if (!Finite(lambda, phi, h))
        return false;
    longitude = lambda;
    latitude = phi;
    heightOut = h;
    return true;
}

bool TgLL::GridToLatLong(long double& longitude, long double& latitude, long double& heightOut,
                         long double easting, long double northing, long double height) {
    return GridToLatLongH(longitude, latitude, heightOut, easting, northing, height, true);
}

bool TgLL::GridToLatLongD(double& longitude, double& latitude, double easting, double northing) {
    // Seeded like LatLongToGridD, so failure hands the old values back. The height goes in as 0
    // and the shifted height is dropped.
    long double lambda = longitude, phi = latitude, heightOut = 0;
    const bool converted = GridToLatLong(lambda, phi, heightOut, easting, northing, 0);
    longitude = static_cast<double>(lambda);
    latitude = static_cast<double>(phi);
    return converted;
}

void TgLL::Description(std::string& text) const {
    text = ProjectionName;
    // Codes 1 to 60 are themselves the zone, while code 63 keeps it in UtmZone. A project named
    // "UTM" with code 30 reads "UTM  (zone 30)  datum:WGS84" on that datum.
    if (IsUtmZone(ProjectionCode))
        text += "  (zone " + std::to_string(ProjectionCode) + ")";
    else if (ProjectionCode == kUtmByZoneKey)
        text += "  (zone " + std::to_string(UtmZone) + ")";
    if (ProjectionCode != kUndefinedXY)
        text += "  datum:" + DatumName;
}
