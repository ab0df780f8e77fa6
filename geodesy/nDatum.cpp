// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/nDatum.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "geodesy/NumberedEntries.h"
#include "gps/nGPS.h"
#include "platform/ExtendedTrig.h"

#include <cmath>

namespace {

// Moves geodetic coordinates from one datum to another through a WGS84 hub, and reads the records
// that describe the shifts. DatumSectionOf finds the settings section for a display text, and
// ReadDatumRec turns it into a record with its signs set for the wanted direction. Tdatum::Convert
// then applies Source to reach the hub and Target to leave it, each by a Molodensky or a Helmert
// step. Inside the steps angles and rotations are radians and lengths metres, so file units are
// converted while reading.
constexpr const char* kWgs84Ellipsoid = "6378137,298.257223563";
constexpr long double kWgs84SemiMajor = 6378137.0L;
constexpr long double kWgs84InverseFlattening = 298.257223563L;
// Below these the file's ellipsoid is taken as a mistake and WGS84 is used.
constexpr long double kSmallestSemiMajor = 6000000.0L;
constexpr long double kSmallestInverseFlattening = 200.0L;
// Arc-seconds per radian as the settings files' rotations have always been converted.
constexpr long double kSecondsPerRadian = 206265.0L;
constexpr long double kDfFileScale = 10000.0L;

// "a,1/f" of the section's ellipsoid, as the datum section and the ellipsoid list give it.
std::string EllipsoidText(const std::string& file, const std::string& section) {
    std::string value;
    IniText(file, section, "ellipsoid", value);
    // The count decides how the section's value is understood: with an ellipsoid list it is a name
    // to look up, without one it must itself be "name,a,1/f".
    const int32_t count = IniColour(file, "ellipsoids", "ellipsoids");
    if (count >= 1) {
        for (int32_t number : NumberedKeys(file, "ellipsoids", "ellipsoid", count)) {
            std::string entry;
            IniText(file, "ellipsoids", "ellipsoid " + std::to_string(number), entry);
            // Taking the first field removes the name from the entry, so on a match what remains
            // is "a,1/f". The comparison is exact, letter case included.
            if (TakeFirstField(entry) == value)
                return entry;
        }
        return kWgs84Ellipsoid;
    }
    // Without a comma there is just a name and no list to find it in, so WGS84 stands in.
    if (value.find(',') == std::string::npos)
        return kWgs84Ellipsoid;
    TakeFirstField(value);
    return value;
}

// Sets the ellipsoid of the record from "a,1/f".
void SetEllipsoid(TDatumRec& record, std::string text) {
    // Text that is no number counts as 0 and so falls under the limit too. The two values are
    // checked separately: a usable a is kept when 1/f is replaced.
    long double a = NumberOrZero(TakeFirstField(text));
    if (a < kSmallestSemiMajor)
        a = kWgs84SemiMajor;
    long double inverseFlattening = NumberOrZero(text);
    if (inverseFlattening < kSmallestInverseFlattening)
        inverseFlattening = kWgs84InverseFlattening;
    // For "6377397.155,299.1528128" the difference is about 21318.192, so b is about 6356078.963.
    // The value stays in extended precision for e2 and n below; rounding to double happens on
    // storing.
    const long double b = a - a * (1.0L / inverseFlattening);
    record.a = static_cast<double>(a);
    record.b = static_cast<double>(b);
    record.e2 = static_cast<double>((SquareOrZero(a) - SquareOrZero(b)) / SquareOrZero(a));
    record.n = static_cast<double>((a - b) / (a + b));
}

// The standard Molodensky formulas on the start ellipsoid with the parameters of `shift`.
void MolodenskyStep(const TDatumRec& start, const TDatumRec& shift, long double secondsFactor,
                    long double degreeFactor, long double& longitude, long double& latitude,
                    long double& height) {
    const long double a = start.a;
    const long double b = start.b;
    const long double e2 = start.e2;
    const long double dx = shift.p[kDx], dy = shift.p[kDy], dz = shift.p[kDz];
    const long double da = shift.p[kDa], df = shift.p[kDf];
    long double sinPhi = 0, cosPhi = 0, sinLambda = 0, cosLambda = 0;
    SinCosExtended(latitude, sinPhi, cosPhi);
    SinCosExtended(longitude, sinLambda, cosLambda);

    const long double w = RootOrZero(1.0L - e2 * SquareOrZero(sinPhi));
    // Radius of curvature along the meridian; the next line gives the one across it. At the
    // equator w is 1 and they are a (1 - e2) and a; at the poles they are equal.
    const long double meridianRadius = a * (1.0L - e2) / (SquareOrZero(w) * w);
    const long double primeVerticalRadius = a / w;

    // The numerator is a displacement in metres towards north. Dividing by radius times the sine
    // of one second gives arc-seconds: about 30.9 m per second for a radius of 6370000 m.
    const long double dPhiSeconds =
        (-dx * sinPhi * cosLambda - dy * sinPhi * sinLambda + dz * cosPhi +
         primeVerticalRadius * e2 * sinPhi * cosPhi * da / a +
         (meridianRadius * a / b + primeVerticalRadius * b / a) * df * sinPhi * cosPhi) /
        ((meridianRadius + height) * secondsFactor);
    // The divisor uses the radius of the parallel, which shrinks with the cosine: at latitude 60°
    // the same eastward metres give about twice the longitude change they give at the equator.
    const long double dLambdaSeconds =
        (-dx * sinLambda + dy * cosLambda) / ((primeVerticalRadius + height) * cosPhi * secondsFactor);
    const long double dHeight = dx * cosPhi * cosLambda + dy * cosPhi * sinLambda + dz * sinPhi -
                                da * a / primeVerticalRadius +
                                (b / a) * df * primeVerticalRadius * SquareOrZero(sinPhi);

    // The corrections are added after all three are computed, since each depends on the position
    // before the shift. Seconds / 3600 × π/180 brings them back to radians: 1 second is about
    // 0.000004848.
    longitude += dLambdaSeconds / 3600.0L * degreeFactor;
    latitude += dPhiSeconds / 3600.0L * degreeFactor;
    height += dHeight;
}

// Geocentric on the start ellipsoid, the seven-parameter (position vector) transformation, and
// back to geodetic on the arrival ellipsoid by Bowring's method.
void HelmertStep(const TDatumRec& start, const TDatumRec& shift, const TDatumRec& arrival,
                 long double& longitude, long double& latitude, long double& height) {
    const long double a = start.a, e2 = start.e2;
    long double sinPhi = 0, cosPhi = 0, sinLambda = 0, cosLambda = 0;
    SinCosExtended(latitude, sinPhi, cosPhi);
    SinCosExtended(longitude, sinLambda, cosLambda);
    const long double primeVertical = a / RootOrZero(1.0L - e2 * SquareOrZero(sinPhi));
    const long double x = (primeVertical + height) * cosPhi * cosLambda;
    const long double y = (primeVertical + height) * cosPhi * sinLambda;
    // The factor 1 - e2 belongs to z alone, because the ellipsoid is flattened along the polar
    // axis.
    const long double z = ((1.0L - e2) * primeVertical + height) * sinPhi;

    // The file's scale is a difference in parts per million: 2 becomes a factor of 1.000002.
    const long double scale = 1.0L + shift.p[kPpm] / 1000000.0L;
    const long double rx = shift.p[kRx], ry = shift.p[kRy], rz = shift.p[kRz];
    // The rotation matrix is the small-angle form, which holds for rotations of a few seconds
    // given in radians. With these signs a positive rz turns a point from x towards y; parameters
    // of the coordinate frame convention need their rotations negated first. The translation is
    // added after scaling and is not scaled itself.
    const long double shiftedX = scale * (x - rz * y + ry * z) + shift.p[kDx];
    const long double shiftedY = scale * (rz * x + y - rx * z) + shift.p[kDy];
    const long double shiftedZ = scale * (-ry * x + rx * y + z) + shift.p[kDz];

    const long double arrivalA = arrival.a, arrivalB = arrival.b, arrivalE2 = arrival.e2;
    const long double p = RootOrZero(SquareOrZero(shiftedX) + SquareOrZero(shiftedY));
    // Bowring's auxiliary angle on the arrival ellipsoid; it lets the latitude below come from a
    // single evaluation with no iteration.
    const long double theta = std::atan2(shiftedZ * arrivalA, p * arrivalB);
    const long double secondEccentricity2 = arrivalE2 / (1.0L - arrivalE2);
    const long double sinTheta = std::sin(theta), cosTheta = std::cos(theta);
    // The result lies between -π and π, so a longitude given as 190° comes back near -170°. The
    // Molodensky step just adds to the input and does not wrap it.
    longitude = std::atan2(shiftedY, shiftedX);
    latitude = std::atan2(shiftedZ + secondEccentricity2 * arrivalB * SquareOrZero(sinTheta) * sinTheta,
                          p - arrivalE2 * arrivalA * SquareOrZero(cosTheta) * cosTheta);
    // Uses the latitude assigned just above: the height has to be measured from the arrival
    // ellipsoid at the new latitude.
    const long double arrivalPrimeVertical =
        arrivalA / RootOrZero(1.0L - arrivalE2 * SquareOrZero(std::sin(latitude)));
    height = p / std::cos(latitude) - arrivalPrimeVertical;
}

} // namespace

// The fields go out without tags or lengths, so the order here and in DecodeDatumRec must change
// together; otherwise each later field is read from the wrong bytes.
void EncodeDatumRec(platform::ByteWriter& writer, const TDatumRec& record) {
    writer.F64(record.a);
    writer.F64(record.b);
    writer.F64(record.e2);
    writer.F64(record.n);
    for (long double parameter : record.p)
        writer.Extended80(parameter);
    writer.U8(record.transform);
}

TDatumRec DecodeDatumRec(platform::ByteReader& reader) {
    TDatumRec record;
    record.a = reader.F64();
    record.b = reader.F64();
    record.e2 = reader.F64();
    record.n = reader.F64();
    for (long double& parameter : record.p)
        parameter = reader.Extended80();
    record.transform = reader.U8();
    return record;
}

std::string DatumSectionOf(const std::string& settingsFile, int32_t count, const std::string& datumText) {
    for (int32_t number : NumberedSections(settingsFile, "datum", count)) {
        const std::string section = "datum " + std::to_string(number);
        std::string name, location;
        IniText(settingsFile, section, "name", name);
        IniText(settingsFile, section, "location", location);
        // A section with name "ED50" and location "Europe" answers to "ED50: Europe". The match is
        // exact and the first one wins; an empty result means that no section fits.
        if (name + ": " + location == datumText)
            return section;
    }
    return {};
}

uint8_t DatumTransformOfText(const std::string& text) {
    if (LowerText(text) == "helmert")
        return kHelmert;
    // Text other than the name is read as a numeric code, with 0 for anything unreadable. Just the
    // low byte is kept, so 257 becomes 1.
    int32_t value = 0;
    if (!ParseInteger(text, value))
        value = 0;
    return static_cast<uint8_t>(value & 0xFF);
}

bool ReadDatumRec(const std::string& settingsFile, const std::string& section, TDatumRec& record,
                  bool keepDirection) {
    std::string transformText;
    IniText(settingsFile, section, "transform", transformText);
    // Returns before the record is touched, so on false the caller still has its old contents.
    if (transformText == "none")
        return false;
    record.transform = DatumTransformOfText(transformText);
    record.p[kDx] = IniExtended(settingsFile, section, "dx");
    record.p[kDy] = IniExtended(settingsFile, section, "dy");
    record.p[kDz] = IniExtended(settingsFile, section, "dz");
    // Only the parameters of the chosen transform are read; the others keep what the record held
    // on entry and are negated along with the rest below.
    if (record.transform == kMolodensky) {
        record.p[kDa] = IniExtended(settingsFile, section, "da");
        // The file holds the flattening difference times 10000: 0.5 there means 0.00005.
        record.p[kDf] = IniExtended(settingsFile, section, "df") / kDfFileScale;
    } else if (record.transform == kHelmert) {
        record.p[kPpm] = IniExtended(settingsFile, section, "ppm");
        record.p[kRx] = IniExtended(settingsFile, section, "rx") / kSecondsPerRadian;
        record.p[kRy] = IniExtended(settingsFile, section, "ry") / kSecondsPerRadian;
        record.p[kRz] = IniExtended(settingsFile, section, "rz") / kSecondsPerRadian;
    }
    SetEllipsoid(record, EllipsoidText(settingsFile, section));
    // Parameters are used as written in one direction and negated for the other. For the Helmert
    // transform this reverses the shift to first order, which is close for small rotations and
    // scales. The ellipsoid lies outside p and is not affected.
    if (!keepDirection) {
        for (long double& parameter : record.p)
            parameter = -parameter;
    }
    return true;
}

void Clarke1866DatumRec(TDatumRec& record, long double k) {
    record = TDatumRec{};
    record.a = static_cast<double>(6378206.4L * k);
    record.b = static_cast<double>(6356583.8L * k);
    // Read back from the record, so e2 and n match the rounded axes that are stored; k cancels out
    // of both.
    const long double a = record.a, b = record.b;
    record.e2 = static_cast<double>((SquareOrZero(a) - SquareOrZero(b)) / SquareOrZero(a));
    record.n = static_cast<double>((a - b) / (a + b));
}

void Grs80DatumRec(TDatumRec& record, long double k) {
    InitWgs84(record);
    // Just the axes are scaled; e2 and n are left alone, as they are ratios that do not change
    // with k.
    record.a = static_cast<double>(6378137.0L * k);
    record.b = static_cast<double>(6356752.3141L * k);
}

// The sine turns metres over a radius into arc-seconds and the degree factor turns degrees into
// radians. Only the hub is set up in this body; Source and Target are for the owner to fill.
Tdatum::Tdatum() : SecondsFactor(std::sin(4.84813681109536e-06)), DegreeFactor(0.017453292519943295) {
    InitWgs84(Hub);
}

namespace {
// A Molodensky step whose five parameters are all 0 moves nothing (every term carries one of
// them), so it is not worked out: set-ups without a datum shift carry such records.
bool MovesNothing(const TDatumRec& shift) {
    // Negating a zero parameter gives -0, which still equals 0 here. A Helmert record does not
    // qualify even with zero parameters, because that step also carries the point over to another
    // ellipsoid.
    return shift.transform == kMolodensky && shift.p[kDx] == 0 && shift.p[kDy] == 0 && shift.p[kDz] == 0 &&
           shift.p[kDa] == 0 && shift.p[kDf] == 0;
}
} // namespace

void Tdatum::Convert(long double& longitude, long double& latitude, long double& height) const {
    // A semi-major axis of 0 switches this leg off, and a transform code other than the two below
    // moves nothing. This leg must run first, because the second one starts from hub coordinates.
    if (Source.a > 0 && !MovesNothing(Source)) {
        if (Source.transform == kMolodensky)
            MolodenskyStep(Source, Source, SecondsFactor, DegreeFactor, longitude, latitude, height);
        else if (Source.transform == kHelmert)
            HelmertStep(Source, Source, Hub, longitude, latitude, height);
    }
    if (Target.a > 0 && !MovesNothing(Target)) {
        if (Target.transform == kMolodensky)
            MolodenskyStep(Hub, Target, SecondsFactor, DegreeFactor, longitude, latitude, height);
        else if (Target.transform == kHelmert)
            HelmertStep(Hub, Target, Target, longitude, latitude, height);
    }
}

void Tdatum::ConvertDegrees(long double& longitude, long double& latitude, long double& height) const {
    // Convert works in radians, so the angles are scaled in and out again; the height stays in
    // metres. The scaling happens even when both legs are skipped, so the last digits may differ
    // from the input.
    longitude *= DegreeFactor;
    latitude *= DegreeFactor;
    Convert(longitude, latitude, height);
    longitude /= DegreeFactor;
    latitude /= DegreeFactor;
}
