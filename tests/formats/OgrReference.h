// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The geometries GDAL's ogr2ogr reads from a file, for comparing our format readers with it:
// each feature of a layer as its rings or parts, from the WKT of a CSV dump. Rings compare
// without regard to their start point and direction (`SameRing`), as two readers may close a
// ring built from arcs at different vertices.

#include "geometry/ag_Trig.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ogrref {

inline QString Ogr2ogr() {
    return QStandardPaths::findExecutable("ogr2ogr");
}

inline bool RunTool(const QString& program, const QStringList& arguments, std::string& output) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return false;
    output = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The parts of one WKT geometry: the rings of all polygons, the parts of lines, or one point.
inline TpolyXyValues ParseWkt(const std::string& wkt) {
    TpolyXyValues parts;
    Txyvalues current;
    int depth = 0;
    size_t i = 0;
    while (i < wkt.size()) {
        const char c = wkt[i];
        if (c == '(') {
            ++depth;
            current.clear();
            ++i;
        } else if (c == ')') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
            --depth;
            ++i;
        } else if (depth > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.')) {
            // A point is the numbers up to the next comma or parenthesis; z and m are left out.
            const size_t end = wkt.find_first_of(",()", i);
            const std::string tuple = wkt.substr(i, end - i);
            char* next = nullptr;
            const double x = std::strtod(tuple.c_str(), &next);
            const double y = std::strtod(next, &next);
            current.push_back({x, y});
            i = end == std::string::npos ? wkt.size() : end;
        } else {
            ++i;
        }
    }
    return parts;
}

// Each feature of the layer (every layer when the name is empty) as its parts; nothing when the
// tool fails.
inline std::optional<std::vector<TpolyXyValues>> ReadLayer(const std::string& path, const std::string& layer,
                                                           const QStringList& extra = {}) {
    QStringList arguments{"-f", "CSV", "/vsistdout/", QString::fromStdString(path)};
    if (!layer.empty())
        arguments << QString::fromStdString(layer);
    arguments << "-lco"
              << "GEOMETRY=AS_WKT" << extra;
    std::string output;
    if (!RunTool(Ogr2ogr(), arguments, output))
        return std::nullopt;
    std::vector<TpolyXyValues> features;
    size_t start = 0;
    bool header = true;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        if (header) {
            header = false;
            continue;
        }
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos)
            features.push_back(ParseWkt(line.substr(open + 1, close - open - 1)));
    }
    return features;
}

inline bool SamePoint(const TxyRec& a, const TxyRec& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Closed rings with the same vertices in the same cyclic order, either way round.
inline bool SameRing(const Txyvalues& a, const Txyvalues& b, double tolerance = 1e-9) {
    if (a.size() != b.size() || a.size() < 2)
        return a.size() == b.size();
    const size_t n = a.size() - 1; // both repeat their first point
    for (int direction = 0; direction < 2; ++direction) {
        for (size_t shift = 0; shift < n; ++shift) {
            bool same = true;
            for (size_t k = 0; k < n && same; ++k) {
                const size_t j = direction == 0 ? (shift + k) % n : (shift + n - k) % n;
                same = SamePoint(a[k], b[j], tolerance);
            }
            if (same)
                return true;
        }
    }
    return false;
}

inline bool SameLine(const Txyvalues& a, const Txyvalues& b, double tolerance = 1e-9) {
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (!SamePoint(a[k], b[k], tolerance))
            return false;
    }
    return true;
}

// The same rings in the same order, each compared with `SameRing`.
inline bool SameRings(const TpolyXyValues& a, const TpolyXyValues& b, double tolerance = 1e-9) {
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (!SameRing(a[k], b[k], tolerance))
            return false;
    }
    return true;
}

} // namespace ogrref
