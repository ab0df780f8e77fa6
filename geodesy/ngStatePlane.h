// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ad_DBF.h"
#include "geodesy/nDatum.h"

#include <cstdint>
#include <string>
#include <vector>

class TgLL;

// US State Plane zones: the records of the table "usState.dbf" in the program folder, one per
// zone, with its projection (transverse Mercator or Lambert conformal conic) and its parameters
// for NAD 1927 (US survey feet, Clarke 1866) and NAD 1983 (metres, GRS80). scripts/make-usstate
// writes the table. Columns, counted from 0, each read as trimmed text (empty outside the table):
//   0 zone name; 1 projection, "0" transverse Mercator, anything else Lambert; 3 shown after
//   ", " in the zone list when not empty; 2 and 12 not read.
//   NAD 1927: 4 TM longitude of origin; 5 TM scale reduction x (k = 1 - 1/x, 0 gives 1);
//   6 latitude of origin; 7, 8 false easting and northing in US survey feet; 9 Lambert longitude
//   of origin; 10, 11 Lambert standard parallels (north, south).
//   NAD 1983: 13 TM longitude of origin; 14 TM scale reduction x; 15 Lambert longitude of
//   origin; 16 latitude of origin; 17, 18 false easting and northing in metres; 19, 20 Lambert
//   standard parallels (north, south).
// Angles are degrees, a point and minutes (`DegreesMinutesText`); longitudes are west positive.

// "40.3" is 40° 3′ and "40.30" 40° 30′: the part after the point is a number of minutes (so
// "40.37.5" is 40° 37.5′); a leading "-" negates. Radians.
long double DegreesMinutesText(const std::string& text);
// US survey feet to metres (× 12 / 39.37).
long double SurveyFeetToMetres(long double feet);

// The path of the zone table in the program folder.
std::string StatePlaneTablePath();
// The zone list of an open table: per record in table order the name, or the name, ", " and
// column 3.
std::vector<std::string> StatePlaneZoneTexts(ad_DBF::Tdbf& table);

// The zones of one converter. Selecting a zone sets the converter's origin, false origin and
// parallels and builds the zone's ellipsoid record (scaled by the zone's scale factor); the
// converter then projects code 2000 through `Forward` and `Inverse`. The converter is not
// owned and must outlive this object; the table stays open while the object lives.
class TstatePlane {
public:
    // Opens the table and fills the zone list; a missing table gives an empty list.
    explicit TstatePlane(TgLL& converter);

    const std::vector<std::string>& Zones() const { return m_zones; }
    // The row of the zone text (exact, any letter case), -1 when absent.
    int IndexOfZone(const std::string& zoneText) const;
    // The datum text ("nad 1983" or "nad 1927", kept in lower case) picks the columns.
    void SetDatumText(const std::string& datumText);
    const std::string& DatumText() const { return m_datumText; }
    // Selects the row under the current datum text. A row outside the table reads empty
    // columns: a Lambert zone with all parameters 0, on which the formulas fail. Any datum text
    // other than the two selects no zone: no ellipsoid record, and conversions fail.
    void SetZone(int row);

    // Latitude and longitude (radians, on the zone's datum) to the zone's grid in metres and
    // back, with the converter's origin, false origin and parallels; false (outputs untouched)
    // when no zone is selected. The formulas' results are not checked here: the converter does.
    bool Forward(long double longitude, long double latitude, long double& easting,
                 long double& northing) const;
    bool Inverse(long double easting, long double northing, long double& longitude,
                 long double& latitude) const;

    enum DatumKind : int32_t { kNoDatum = 0, kNad1983 = 1, kNad1927 = 2 };
    bool TransverseMercator() const { return m_transverseMercator; }
    const TDatumRec& ZoneRecord() const { return m_zoneRecord; }
    int32_t Datum() const { return m_datum; }
    double ScaleFactor() const { return m_scaleFactor; }
    int Row() const { return m_row; }

private:
    std::string Column(int column);

    TgLL& m_converter;
    bool m_transverseMercator = false;
    TDatumRec m_zoneRecord;
    int32_t m_datum = kNoDatum;
    double m_scaleFactor = 1;
    ad_DBF::Tdbf m_table;
    int m_row = -1;
    std::vector<std::string> m_zones;
    std::string m_datumText = "nad 1983";
};
