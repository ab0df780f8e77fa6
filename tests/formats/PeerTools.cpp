// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/formats/PeerTools.h"

#include "platform/Process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace peers {

namespace {

// The limit holds for each program run by itself, so a test that starts several tools can take
// longer.
constexpr int ToolTimeoutMs = 120000;

// A third coordinate is ignored. QJsonArray answers an undefined value past its end, so an empty
// array becomes the point 0, 0.
TxyRec PointOf(const QJsonArray& coordinates) {
    return {coordinates.at(0).toDouble(), coordinates.at(1).toDouble()};
}

Txyvalues ChainOf(const QJsonArray& points) {
    Txyvalues chain;
    for (const QJsonValue& point : points) {
        chain.push_back(PointOf(point.toArray()));
    }
    return chain;
}

// Flattens the nesting, which differs by type, into one list of chains. A MultiPolygon of two
// polygons, one with a hole, gives three parts, and which polygon a ring belonged to is lost. A
// type not named here, the empty one of a null geometry included, adds nothing.
void AddParts(const QString& type, const QJsonArray& coordinates, std::vector<Txyvalues>& parts) {
    if (type == "Point") {
        parts.push_back({PointOf(coordinates)});
    } else if (type == "LineString") {
        parts.push_back(ChainOf(coordinates));
    } else if (type == "MultiPoint") {
        for (const QJsonValue& point : coordinates) {
            parts.push_back({PointOf(point.toArray())});
        }
    } else if (type == "Polygon" || type == "MultiLineString") {
        for (const QJsonValue& ring : coordinates) {
            parts.push_back(ChainOf(ring.toArray()));
        }
    } else if (type == "MultiPolygon") {
        for (const QJsonValue& polygon : coordinates) {
            for (const QJsonValue& ring : polygon.toArray()) {
                parts.push_back(ChainOf(ring.toArray()));
            }
        }
    }
}

} // namespace

std::string Tool(const std::string& name) {
    return platform::ResolveProgram(name);
}

std::string PythonWithEzdxf() {
    for (const std::string candidate : {"/usr/bin/python3", "python3"}) {
        const std::string path = platform::ResolveProgram(candidate);
        // Finding the program isn't enough, as a Python may lack the module; only an import that
        // succeeds settles it, otherwise the next candidate is tried.
        if (!path.empty() && platform::RunAndRead(path, {"-c", "import ezdxf"}, ToolTimeoutMs)) {
            return path;
        }
    }
    return {};
}

std::optional<std::string> Run(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(program, arguments, ToolTimeoutMs);
}

std::optional<std::vector<Feature>> Features(const std::string& path,
                                             const std::vector<std::string>& options) {
    const std::string ogr2ogr = Tool("ogr2ogr");
    if (ogr2ogr.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> arguments = options;
    // ogr2ogr takes the destination before the source. Writing to /vsistdout/ lets Run capture the
    // GeoJSON without a temporary file.
    arguments.insert(arguments.end(), {"-f", "GeoJSON", "/vsistdout/", path});
    const std::optional<std::string> output = Run(ogr2ogr, arguments);
    if (!output) {
        return std::nullopt;
    }
    // Output that doesn't parse gives an empty document and so an empty list, not the nothing that
    // stands for a failed run.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*output));
    std::vector<Feature> features;
    for (const QJsonValue& value : document.object().value("features").toArray()) {
        const QJsonObject object = value.toObject();
        Feature feature;
        // A null geometry turns into an empty object here, which leaves the type empty and the
        // parts without entries, yet the feature is kept.
        const QJsonObject geometry = object.value("geometry").toObject();
        feature.type = geometry.value("type").toString().toStdString();
        AddParts(geometry.value("type").toString(), geometry.value("coordinates").toArray(), feature.parts);
        const QJsonObject properties = object.value("properties").toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            // Going through a variant gives numbers a text too: 12 becomes "12", where a direct
            // toString on the JSON value would give an empty one.
            feature.properties[it.key().toStdString()] = it.value().toVariant().toString().toStdString();
        }
        features.push_back(std::move(feature));
    }
    return features;
}

} // namespace peers
