// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngStatePlane.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "geodesy/ngLL.h"
#include "geodesy/ngProjection.h"

#include <numbers>

namespace {

// Turns rows of a zone table into projection settings and projects coordinates with them. The
// constructor lists the zones. The caller then picks a datum text and a row, and `SetZone` reads
// that row's columns, writes origin, false origin and parallels into the shared converter and
// keeps the ellipsoid record itself. `Forward` and `Inverse` combine that record with whatever the
// converter holds at the time of the call, so changing the converter's fields after `SetZone`
// changes the results. A new datum text has no effect until `SetZone` runs again.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;
constexpr const char* kTableName = "usState.dbf";
constexpr const char* kNad1983Text = "nad 1983";
constexpr const char* kNad1927Text = "nad 1927";

// The columns of one datum's parameters.
struct DatumColumns {
    // The two initialisers below are positional, so they follow this order, not the order of the
    // table. One latitude column serves both projections, while each projection has its own
    // longitude column.
    int tmLongitude, tmReduction, lambertLongitude, latitude, falseEasting, falseNorthing, northParallel,
        southParallel;
    bool feet;
};
constexpr DatumColumns kNad1983Columns{13, 14, 15, 16, 17, 18, 19, 20, false};
constexpr DatumColumns kNad1927Columns{4, 5, 9, 6, 7, 8, 10, 11, true};
constexpr int kNameColumn = 0;
constexpr int kProjectionColumn = 1;
constexpr int kSuffixColumn = 3;

} // namespace

// The sign is taken off first so that the minutes add to the size of the angle: "-40.30" gives 40
// + 30/60 = 40.5, then -40.5°, about -0.7069 radians. It also keeps the sign of an angle such as
// "-0.30", whose whole part is zero.
long double DegreesMinutesText(const std::string& text) {
    std::string rest = text;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (negative)
        rest.erase(0, 1);
    long double degrees = 0;
    const size_t point = rest.find('.');
    if (point == std::string::npos) {
        degrees = NumberOrZero(rest);
    } else {
        degrees = NumberOrZero(rest.substr(0, point)) + NumberOrZero(rest.substr(point + 1)) / 60.0L;
    }
    return (negative ? -degrees : degrees) * kDegree;
}

// A false easting of 2,000,000 feet becomes 609,601.22 m.
long double SurveyFeetToMetres(long double feet) {
    return feet * 12.0L / 39.37L;
}

std::string StatePlaneTablePath() {
    return BaseFolder + kTableName;
}

std::vector<std::string> StatePlaneZoneTexts(ad_DBF::Tdbf& table) {
    std::vector<std::string> zones;
    // No record is skipped, so a position in the list is also the record number. `IndexOfZone` and
    // `SetZone` rely on this.
    for (int32_t record = 0; record < table.RecordTotal(); ++record) {
        std::string text = table.FieldAsText(kNameColumn, record);
        const std::string suffix = table.FieldAsText(kSuffixColumn, record);
        if (!suffix.empty())
            text += ", " + suffix;
        zones.push_back(text);
    }
    return zones;
}

TstatePlane::TstatePlane(TgLL& converter) : m_converter(converter) {
    if (FileIsThere(StatePlaneTablePath()) && m_table.OpenTableFile(StatePlaneTablePath()) &&
        m_table.IsOpen())
        m_zones = StatePlaneZoneTexts(m_table);
}

int TstatePlane::IndexOfZone(const std::string& zoneText) const {
    // Both sides are lowered before comparing. If two zones share a text, the first row is
    // returned.
    const std::string wanted = LowerText(zoneText);
    for (size_t row = 0; row < m_zones.size(); ++row) {
        if (LowerText(m_zones[row]) == wanted)
            return static_cast<int>(row);
    }
    return -1;
}

void TstatePlane::SetDatumText(const std::string& datumText) {
    // Lower case is needed here because `SetZone` compares with lower-case constants.
    m_datumText = LowerText(datumText);
}

std::string TstatePlane::Column(int column) {
    if (m_row < 0 || !m_table.IsOpen())
        return {};
    return m_table.FieldAsText(column, m_row);
}

void TstatePlane::SetZone(int row) {
    // The row must be stored before the first `Column` call, which reads it from the member.
    m_row = row;
    // Reset for each selection, so that a Lambert zone or a reduction of 0 does not inherit the
    // factor of the previous zone.
    m_scaleFactor = 1;
    m_transverseMercator = Column(kProjectionColumn) == "0";
    const DatumColumns* columns = nullptr;
    if (m_datumText == kNad1983Text) {
        m_datum = kNad1983;
        columns = &kNad1983Columns;
    } else if (m_datumText == kNad1927Text) {
        m_datum = kNad1927;
        columns = &kNad1927Columns;
    } else {
        // An unknown datum selects no zone rather than leaving the previous zone's record.
        m_datum = kNoDatum;
        m_zoneRecord = TDatumRec{};
        return;
    }
    // Only the false origin goes through this conversion. The feet flag applies to NAD 1927, so
    // the converter holds metres for both datums.
    const auto distance = [&](int column) {
        const long double value = NumberOrZero(Column(column));
        return static_cast<double>(columns->feet ? SurveyFeetToMetres(value) : value);
    };
    if (m_transverseMercator) {
        // The column holds the denominator of the reduction: 2500 gives 1 - 1/2500 = 0.9996. The
        // test for 0 avoids the division and leaves the factor at 1.
        const long double reduction = NumberOrZero(Column(columns->tmReduction));
        if (reduction != 0)
            m_scaleFactor = static_cast<double>(1.0L - 1.0L / reduction);
        // The table counts west as positive and the converter counts east, hence the minus:
        // "120.30" becomes -120.5°, stored as about -2.103 radians.
        m_converter.LongitudeOfOrigin =
            static_cast<double>(-DegreesMinutesText(Column(columns->tmLongitude)));
    } else {
        m_converter.LongitudeOfOrigin =
            static_cast<double>(-DegreesMinutesText(Column(columns->lambertLongitude)));
        // The converter takes the parallels in degrees but the origins in radians, so the division
        // undoes the radian conversion: "38.20" is stored as 38.333. A transverse Mercator zone
        // leaves the old parallels in place, and its formulas do not receive them.
        m_converter.NorthParallel =
            static_cast<double>(DegreesMinutesText(Column(columns->northParallel)) / kDegree);
        m_converter.SouthParallel =
            static_cast<double>(DegreesMinutesText(Column(columns->southParallel)) / kDegree);
    }
    m_converter.LatitudeOfOrigin = static_cast<double>(DegreesMinutesText(Column(columns->latitude)));
    m_converter.FalseEasting = distance(columns->falseEasting);
    m_converter.FalseNorthing = distance(columns->falseNorthing);
    // The scale factor travels inside the ellipsoid record, which is why the projection calls take
    // no scale argument. It must therefore be final before this point.
    if (m_datum == kNad1983)
        Grs80DatumRec(m_zoneRecord, m_scaleFactor);
    else
        Clarke1866DatumRec(m_zoneRecord, m_scaleFactor);
}

bool TstatePlane::Forward(long double longitude, long double latitude, long double& easting,
                          long double& northing) const {
    if (m_datum == kNoDatum || m_zoneRecord.a <= 0)
        return false;
    const TgLL& grid = m_converter;
    // The argument orders differ: transverse Mercator takes the latitude of origin first, Lambert
    // the longitude of origin, then the south parallel before the north.
    if (m_transverseMercator)
        TransverseMercatorForward(m_zoneRecord, longitude, latitude, grid.LatitudeOfOrigin,
                                  grid.LongitudeOfOrigin, grid.FalseEasting, grid.FalseNorthing, easting,
                                  northing);
    else
        LambertConicForward(m_zoneRecord, longitude, latitude, grid.LongitudeOfOrigin, grid.LatitudeOfOrigin,
                            grid.SouthParallel, grid.NorthParallel, grid.FalseEasting, grid.FalseNorthing,
                            easting, northing);
    return true;
}

bool TstatePlane::Inverse(long double easting, long double northing, long double& longitude,
                          long double& latitude) const {
    if (m_datum == kNoDatum || m_zoneRecord.a <= 0)
        return false;
    const TgLL& grid = m_converter;
    // The transverse Mercator inverse takes false northing before false easting, the reverse of
    // its forward call. Both are plain numbers, so the compiler would not notice a swap.
    if (m_transverseMercator)
        TransverseMercatorInverse(m_zoneRecord, easting, northing, grid.LatitudeOfOrigin,
                                  grid.LongitudeOfOrigin, grid.FalseNorthing, grid.FalseEasting, longitude,
                                  latitude);
    else
        LambertConicInverse(m_zoneRecord, easting, northing, grid.LongitudeOfOrigin, grid.LatitudeOfOrigin,
                            grid.SouthParallel, grid.NorthParallel, grid.FalseEasting, grid.FalseNorthing,
                            longitude, latitude);
    return true;
}
