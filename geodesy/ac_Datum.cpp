// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ac_Datum.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "data/nIniFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace ac_Datum {

namespace {

// Gathers the reference lists of the geodesy layer: datum texts, ellipsoid texts, projection
// records read from an ini file, and zone names. They are all filled in the manager's constructor,
// which runs once, when SharedDatumMan is first called. Ellipsoids stay texts until SetEllipsoid
// looks one up by name. That lookup and the ini reader both pass a and 1/f through DeriveAxes, so
// b, e2 and n follow the same rule. The counts are copies taken at construction and do not follow
// later changes to the lists.
constexpr const char* kUserProjectionsFile = "projections.txt";
constexpr const char* kWgs84Row = "WGS84: Global=WGS 1984,0,0,0,0,0";
constexpr int32_t kLambertCode = 62;
constexpr int32_t kTransverseMercatorCode = 61;
constexpr uint8_t kHelmert = 1;
constexpr double kOneSecond = 4.84813681109536e-06; // radians

const char* const kEllipsoidTexts[] = {
    "Airy 1830=6377563.396,299.3249646",
    "Australian National=6378160,298.25",
    "Bessel 1841=6377397.155,299.1528128",
    "Bessel 1841 (Namibia)=6377483.865,299.1528128",
    "Clarke 1866=6378206.4,294.9786982",
    "Clarke 1880=6378249.145,293.465",
    "Clarke 1880 IGN=6378249.200,293.4660213",
    "Everest=6377298.556,300.8017",
    "Everest 1830=6377276.345,300.8017",
    "Everest 1956 (India and Nepal)=6377301.243,300.8017",
    "Everest (Pakistan)=6377309.613,300.8017",
    "Everest 1948 (W. Malaysia and Singapore)=6377304.063,300.8017",
    "Everest 1969 (W. Malaysia)=6377295.664,300.8017",
    "GRS 80=6378137,298.257222101",
    "Helmert 1906=6378200,298.3",
    "Hough 1960=6378270,297",
    "Indonesian 1974=6378160,298.247",
    "International 1924=6378388,297",
    "Krassovsky 1940=6378245,298.3",
    "Modified Airy=6377340.189,299.3249646",
    "Modified Fischer 1960=6378155,298.3",
    "South American 1969=6378160,298.25",
    "WGS 1972=6378135,298.26",
    "WGS 1984=6378137,298.257223563",
};

// The alphabetical order of the older string lists: letters compared without regard to case.
bool CaseBlindLess(const std::string& left, const std::string& right) {
    return platform::LowerAscii(left) < platform::LowerAscii(right);
}

// A real with "." or "," as its decimal mark; the default when missing or no number.
double ReadReal(const TmyIniFile& file, const std::string& section, const std::string& key,
                double defaultValue) {
    std::string text;
    file.ReadString(section, key, text, "");
    // A decimal comma becomes a point before parsing, so "0,9996" is read as 0.9996.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    // A number that parses but is infinite or NaN is refused too, so it cannot spread into the
    // derived axes.
    return ParseReal(text, value) && std::isfinite(value) ? value : defaultValue;
}

std::string ReadLower(const TmyIniFile& file, const std::string& section, const std::string& key,
                      const std::string& defaultValue) {
    std::string text;
    file.ReadString(section, key, text, defaultValue);
    return platform::LowerAscii(BasicTrimBlanks(text));
}

// b, e2 and n of an ellipsoid from a and 1/f, with plain squares. An inverse flattening that
// gives no semi-minor axis between 0 and a (0 gives an infinite flattening) leaves the three at
// 0: the ellipsoid is not usable.
void DeriveAxes(double a, double inverseFlattening, double& b, double& e2, double& n) {
    // With a = 6378137 and 1/f = 298.257223563 this gives about 6356752.314. An inverse flattening
    // of 0 gives minus infinity, 1 gives 0, and a negative one gives more than a; the test below
    // turns all three away.
    const double minor = a * (1 - 1 / inverseFlattening);
    // The condition is a negated "all is well" rather than a list of bad cases, because
    // comparisons with NaN are false and so a NaN in either input also ends here. A minor axis
    // equal to a, a sphere, is accepted.
    if (!(a > 0 && std::isfinite(a) && minor > 0 && minor <= a)) {
        b = e2 = n = 0;
        return;
    }
    b = minor;
    e2 = (a * a - b * b) / (a * a);
    n = (a - b) / (a + b);
}

TprojectionRec ReadUserProjection(const TmyIniFile& file, const std::string& section) {
    TprojectionRec record;
    record.projectionName = section;
    record.projectionCode = ReadLower(file, section, "projection", "") == "lamberts conformal conic"
                                ? kLambertCode
                                : kTransverseMercatorCode;
    // The field's initial value doubles as the default, so a section without this key keeps the
    // ellipsoid a new record starts with. The same holds for the flattening and the two parallels.
    record.semiMajorAxis = ReadReal(file, section, "semi-axis", record.semiMajorAxis);
    record.inverseFlattening = ReadReal(file, section, "flattening", record.inverseFlattening);
    // Has to follow both reads above, since b, e2 and n are worked out from whatever a and 1/f
    // ended up in the record.
    DeriveAxes(record.semiMajorAxis, record.inverseFlattening, record.semiMinorAxis,
               record.eccentricitySquared, record.n);
    record.dx = ReadReal(file, section, "dx", 0);
    record.dy = ReadReal(file, section, "dy", 0);
    record.dz = ReadReal(file, section, "dz", 0);
    record.da = ReadReal(file, section, "da", 0);
    record.df = ReadReal(file, section, "df", 0);
    record.rx = ReadReal(file, section, "rx", 0);
    record.ry = ReadReal(file, section, "ry", 0);
    record.rz = ReadReal(file, section, "rz", 0);
    record.ppm = ReadReal(file, section, "ppm", 0);
    if (ReadLower(file, section, "transform", "moldeneski") == "helmert")
        record.transform = kHelmert;
    record.scaleFactor = ReadReal(file, section, "scale factor", 1);
    record.originLatitude = ReadReal(file, section, "latitude", 0);
    record.originLongitude = ReadReal(file, section, "longitude", 0);
    record.falseEasting = ReadReal(file, section, "easting", 0);
    record.falseNorthing = ReadReal(file, section, "northing", 0);
    record.firstParallel = ReadReal(file, section, "north parallel", record.firstParallel);
    record.secondParallel = ReadReal(file, section, "south parallel", record.secondParallel);
    return record;
}

} // namespace

std::vector<TprojectionRec> ReadUserProjections(const std::string& path) {
    std::vector<TprojectionRec> projections;
    if (!FileIsThere(path))
        return projections;
    const TmyIniFile file(path);
    std::vector<std::string> sections;
    file.ReadSections(sections);
    // A section gives a record even when it has none of the expected keys, because each read falls
    // back to a default.
    for (const std::string& section : sections)
        projections.push_back(ReadUserProjection(file, section));
    return projections;
}

TdatumMan::TdatumMan() {
    // This copies the table, so the sort and the insertion below leave the shared built-in list as
    // it was.
    Datums = BuiltInDatumTexts();
    // Rows that differ just in letter case compare as equal; the stable sort keeps them in table
    // order, so the list comes out the same on each run.
    std::stable_sort(Datums.begin(), Datums.end(), CaseBlindLess);
    // Inserted after the sort; added earlier, the row would be moved to its alphabetical place and
    // the list would no longer open with WGS84.
    Datums.insert(Datums.begin(), kWgs84Row);
    // Counted after the insertion, so the extra row is included: 224 + 1 = 225.
    DatumCount = static_cast<int32_t>(Datums.size());
    Ellipsoids.assign(std::begin(kEllipsoidTexts), std::end(kEllipsoidTexts));
    EllipsoidCount = static_cast<int32_t>(Ellipsoids.size());
    Projections = ReadUserProjections(BaseFolder + kUserProjectionsFile);
    ProjectionCount = static_cast<int32_t>(Projections.size());
    ZoneNames.LoadZoneNames();
}

void TdatumMan::DefaultRecord(TDatumRec& record) {
    // Assigning a fresh record also clears the shift and the transform left from earlier use.
    record = TDatumRec{};
}

void TdatumMan::SetEllipsoid(TDatumRec& record, const std::string& ellipsoidName, double k) const {
    const std::string wanted = platform::LowerAscii(ellipsoidName);
    for (const std::string& text : Ellipsoids) {
        // The whole name before "=" must match, so "Everest" does not pick up "Everest 1830".
        const size_t equals = text.find('=');
        if (platform::LowerAscii(text.substr(0, equals)) != wanted)
            continue;
        std::string values = text.substr(equals + 1), axis;
        // Splits "6378137,298.257223563": the first field goes to axis and the inverse flattening
        // stays in values.
        nOS::Tos::SplitCommaField(values, axis);
        double a = 0, inverseFlattening = 0;
        ParseReal(axis, a);
        ParseReal(values, inverseFlattening);
        // Scaling a before the derivation scales b along with it, while e2 and n, being ratios, do
        // not depend on k. For WGS 1984 and k = 0.9996, a becomes 6375585.7452.
        record.a = a * k;
        DeriveAxes(record.a, inverseFlattening, record.b, record.e2, record.n);
        return;
    }
}

TdatumMan& SharedDatumMan() {
    // The first call does the file reading of the constructor, so an edit to the projections file
    // after that is not seen by this instance. Callers get a reference; the static pointer keeps
    // ownership until the program ends.
    static const std::unique_ptr<TdatumMan> manager = std::make_unique<TdatumMan>();
    return *manager;
}

Tdatum::Tdatum() : SecondsFactor(std::sin(kOneSecond)), DegreeFactor(std::numbers::pi / 180) {}

Tdatum Tdatum::CreateDefault() {
    // Called for its side effect, the result being dropped: the lists exist once the first holder
    // has been made this way.
    SharedDatumMan();
    Tdatum holder;
    TdatumMan::DefaultRecord(holder.Record);
    TdatumMan::DefaultRecord(holder.SecondRecord);
    return holder;
}

} // namespace ac_Datum
