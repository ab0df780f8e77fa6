// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/formats/PeerTools.h"
#include "tests/support/TempFolder.h"

#include <optional>
#include <string>
#include <vector>

// Shapefiles made by ogr2ogr from WKT (multipart lines with a null shape, polygons with holes and
// a multipolygon, multipoints, points with Z), with what GDAL reports of them as both shapefile
// readers hand them out: each line part and each point an object of its own, a polygon one object
// of all its rings.
namespace peershapes {

struct Expected {
    std::string name; // the "name" column
    std::vector<Txyvalues> parts;
};

struct File {
    std::string label;
    std::string path;
    std::vector<Expected> objects;
    int nullShapes = 0;
};

// The same parts with the same points, exactly.
inline bool SameParts(const std::vector<Txyvalues>& a, const std::vector<Txyvalues>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) {
            return false;
        }
        for (size_t k = 0; k < a[i].size(); ++k) {
            if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y) {
                return false;
            }
        }
    }
    return true;
}

// Nothing when ogr2ogr is not installed or fails.
inline std::optional<std::vector<File>> Make(const testsupport::TempFolder& folder) {
    const std::string ogr2ogr = peers::Tool("ogr2ogr");
    if (ogr2ogr.empty()) {
        return std::nullopt;
    }
    struct Case {
        const char* name;
        const char* type;
        const char* rows;
    };
    const Case cases[] = {
        {"multilines", "MULTILINESTRING",
         "\"MULTILINESTRING ((0 0,1 1,2 0),(5 5,6 6))\",a\n\"\",null\n\"LINESTRING (10 10,11 12)\",b\n"},
        {"holes", "MULTIPOLYGON",
         "\"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))\",a\n"
         "\"MULTIPOLYGON (((20 20,20 21,21 21,20 20)),((30 30,30 31,31 31,30 30)))\",b\n"},
        {"multipoints", "MULTIPOINT", "\"MULTIPOINT ((1 2),(3 4),(5 6))\",a\n\"MULTIPOINT ((7 8))\",b\n"},
        {"pointsz", "POINTZ", "\"POINT Z (1 2 3)\",a\n\"POINT Z (-4.5 6.25 7)\",b\n"},
    };
    std::vector<File> files;
    for (const Case& c : cases) {
        const std::string csv =
            folder.write(std::string(c.name) + ".csv", std::string("WKT,name\n") + c.rows);
        File file{c.name, folder.file(std::string(c.name) + ".shp"), {}, 0};
        if (!peers::Run(ogr2ogr, {"-f", "ESRI Shapefile", "-nlt", c.type, file.path, csv})) {
            return std::nullopt;
        }
        const auto features = peers::Features(file.path);
        if (!features) {
            return std::nullopt;
        }
        for (const peers::Feature& feature : *features) {
            const std::string name = feature.properties.count("name") ? feature.properties.at("name") : "";
            if (feature.type.empty()) {
                ++file.nullShapes;
            } else if (feature.type.find("Polygon") != std::string::npos) {
                file.objects.push_back({name, feature.parts});
            } else {
                for (const Txyvalues& part : feature.parts) {
                    file.objects.push_back({name, {part}});
                }
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace peershapes
