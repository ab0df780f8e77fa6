// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seeded polygons of the benchmark data (polygons.shp, a grid of wiggly cells with holes) as
// rings, read once through ogr2ogr's WKT dump, and the peer run the import benchmarks time:
// ogr2ogr converting a file to CSV in a scratch folder.
#include "geometry/ag_Trig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace seededpolygons {

// Each polygon as its rings, outer ring first.
inline std::optional<std::vector<TpolyXyValues>> Load(const std::string& shapefile,
                                                      const std::string& scratch) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty())
        return std::nullopt;
    const std::string csv = scratch + "polygons_wkt.csv";
    QFile::remove(QString::fromStdString(csv));
    QProcess process;
    process.start(ogr2ogr, {"-f", "CSV", QString::fromStdString(csv), QString::fromStdString(shapefile),
                            "-lco", "GEOMETRY=AS_WKT", "-overwrite"});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    QFile file(QString::fromStdString(csv));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::string text = file.readAll().toStdString();
    std::vector<TpolyXyValues> polygons;
    size_t i = text.find('\n');
    while (i != std::string::npos && i < text.size()) {
        const size_t open = text.find("((", i);
        if (open == std::string::npos)
            break;
        const size_t close = text.find("))", open);
        TpolyXyValues rings(1);
        const char* at = text.c_str() + open + 2;
        const char* end = text.c_str() + close;
        while (at < end) {
            char* next = nullptr;
            const double x = std::strtod(at, &next);
            const double y = std::strtod(next, &next);
            rings.back().push_back({x, y});
            at = next;
            if (*at == ')') {
                // "),(" starts the next ring.
                rings.emplace_back();
                at += 3;
            } else {
                ++at;
            }
        }
        polygons.push_back(std::move(rings));
        i = text.find('\n', close);
    }
    return polygons;
}

// Seconds ogr2ogr takes to convert the file (the named layer) to CSV; negative when it fails.
inline double OgrConvertSeconds(const std::string& source, const std::string& layer,
                                const std::string& target) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty())
        return -1;
    QStringList arguments{"-f", "CSV", QString::fromStdString(target), QString::fromStdString(source),
                          "-overwrite"};
    if (!layer.empty())
        arguments << QString::fromStdString(layer);
    // A CSV target is a file (or a folder of them) that ogr2ogr will not write over.
    QFile::remove(QString::fromStdString(target));
    QDir(QString::fromStdString(target)).removeRecursively();
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(ogr2ogr, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline size_t VertexCount(const std::vector<TpolyXyValues>& polygons) {
    size_t count = 0;
    for (const TpolyXyValues& rings : polygons) {
        for (const Txyvalues& ring : rings)
            count += ring.size();
    }
    return count;
}

} // namespace seededpolygons
