// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/ac_Datum.h"
#include "geometry/ag_Trig.h"

#include <cstdint>
#include <string>

// The projection record each layer of a project vector file carries: a datum record (the
// defaults of `TdatumMan::DefaultRecord` when made), the projection code (67: no projection),
// the central scale factor, the name of the ellipsoid and the origin and parallels that the
// file keeps for transverse Mercator, Lambert conic and orthographic layers, as the file holds
// them. The ellipsoid name becomes the record's axes only when its owner asks the datum manager:
// `SharedDatumMan().SetEllipsoid(record.Datum, record.EllipsoidName, record.ScaleFactor)`; an
// unknown name leaves the axes as they were.
class TprojRec {
public:
    TprojRec();

    ac_Datum::TDatumRec Datum;
    int32_t ProjectionCode = 67;
    double ScaleFactor = 1.0;
    std::string EllipsoidName = "WGS 1984";
    double RefLongitude = 0;
    double RefLatitude = 0;
    double RefX = 0;
    double RefY = 0;
    double NorthParallel = 0;
    double SouthParallel = 0;
};

// A latitude/longitude point record that projects to UTM in 64-bit doubles with plain squares
// and roots (fleet tracking). Angles are radians, lengths metres. Making one also makes the
// shared plane-geometry object when there is none yet.
class TLL : public TprojectionRec {
public:
    TLL();

    // UTM of a point on the record's ellipsoid: a zone below 0 is taken from the longitude,
    // Trunc((λ° + 180) / 6) + 1; the zone's central meridian is exact (6° zones); the northing
    // of the southern hemisphere (`southern`) is raised by 10000000.
    void UtmForward(int32_t zone, const ac_Datum::TDatumRec& record, double& easting, double& northing,
                    double longitude, double latitude) const;
    // a and b times 0.9996, e2 and n derived again from them.
    static void UtmScale(ac_Datum::TDatumRec& record);
    // The transverse Mercator series of the converter (ngProjection.h), in 64-bit doubles.
    static void TransverseMercator(const ac_Datum::TDatumRec& record, double longitude, double latitude,
                                   double originLatitude, double originLongitude, double falseEasting,
                                   double falseNorthing, double& easting, double& northing);
    static double MeridianArc(const ac_Datum::TDatumRec& record, double phi0, double phi);

    double zoneWidth = 0.10471975511965977; // 6° in radians
    ac_Datum::Tdatum datum;
    bool southern = false;
};
