// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Land use and land cover files in the GIRAS layout (".grs") for the import paths: 80-byte
// records of fixed-width text fields, a header of five records, then map sections, each with an
// arc table, a coordinate block, polygon records and an arc-list block. Every polygon becomes a
// polygon object (kind 2) in UTM metres: coordinates are tens of metres from the 100 km origin of
// the map's UTM zone, which the header's first corner gives. A polygon's class code is its style
// number and names it (`ClassName`); its area (hectares, the field / 100) is added to its class
// for the area report. A class text of more than two characters is kept as the name instead,
// with style 0.
//
// The section counts and the arc and arc-list entries are checked against the bytes the file
// holds before they size or drive anything: a section the file cannot hold ends the reading
// with a line in the vector log.
class TreadLULC : public niRead::Tread {
public:
    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    // The header's extents, in metres.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;

    // Rewrites the report: title, UTM zone, map type and the area of every class met so far
    // (hectares, or acres when imperial). False when it could not be written (the old one stays).
    bool WriteReport(const std::string& path, bool imperial) const;
    // A style set of the 100 class names of the map type, style n for class n. False when it
    // could not be made.
    bool WriteStyleFile(int32_t mapType, const std::string& path) const;
    std::string ClassName(int32_t code) const { return ClassNameOf(mapType, code); }
    static std::string ClassNameOf(int32_t mapType, int32_t code);

    int32_t sectionCount = 0;
    int32_t mapType = 0;
    int32_t utmZone = 0;
    double originEasting = 0, originNorthing = 0;
    double extentMinX = 0, extentMinY = 0, extentMaxX = 0, extentMaxY = 0;
    std::string title;
    // Hectares per class code.
    std::array<double, 100> classArea{};

private:
    struct Tarc {
        int64_t position = 0;
        int64_t pairs = 0;
    };
    struct Tpolygon {
        int64_t listPosition = 0;
        int64_t entries = 0;
    };
    std::string Chars(int64_t count);
    int64_t ReadInteger(int64_t width);
    double ReadDegrees();
    void SetUtmOrigin(double latitude, double longitude, double otherLongitude);
    bool ReadSection();
    void AppendArc(gobRec* obj, int64_t arc);
    bool Damaged(const std::string& fault);

    int64_t m_nextSection = 0;
    int32_t m_sectionsRead = 0;
    bool m_stopped = false;
    std::vector<Tarc> m_arcs;
    std::vector<Tpolygon> m_polygons;
    int64_t m_polygonStart = 0;
    size_t m_nextPolygon = 0;
};
