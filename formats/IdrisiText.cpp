// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/IdrisiText.h"

#include "base/NumberFormat.h"
#include "platform/TextCodec.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace idrisi {

namespace {

// Builds and reads vector layers as lines of a padded key, a colon and a value. The writing
// functions return or append finished lines, while FeatureReader pulls lines from m_source and
// moves forward only. ReadHeader has to come first, since it finds the colon column by which later
// lines are split; ReadFeature then takes one feature per call. The ID and the description of a
// truncated feature are left in idText and fault.
constexpr size_t KeyWidth = 19;

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Line(const char* key, const std::string& value) {
    std::string text = key;
    // resize pads a short key and would cut one longer than the width; the longest key here has 18
    // characters. The colon therefore lands at index 19.
    text.resize(KeyWidth, ' ');
    return text + ": " + value;
}

double NumberOf(std::string_view text) {
    text = Trimmed(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text read only in part, such as "12a", counts as 0, and so do "inf" and "nan", which
    // from_chars accepts.
    if (error != std::errc() || stop != text.data() + text.size() || !std::isfinite(value))
        return 0;
    return value;
}

const char* LayerWord(Layer layer) {
    switch (layer) {
    case Layer::Point:
        return "Point";
    case Layer::Polygon:
        return "Polygon";
    case Layer::Line:
        break;
    }
    return "Line";
}

void AppendVertices(const Txyvalues& part, int decimals, std::vector<std::string>& lines) {
    const char* key = "Coordinates (X,Y)";
    for (const TxyRec& p : part) {
        lines.push_back(Line(key, FormatFixed(p.x, decimals) + "  " + FormatFixed(p.y, decimals)));
        // Later vertices carry a blank key, so the reader has to take them by position and not by
        // key.
        key = "";
    }
}

} // namespace

std::string LayerNameOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // Stored paths may use either separator.
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // Cuts the last four characters, room for a dot and a three-letter extension: "roads.vec"
    // gives "roads". A name of four characters or fewer gives an empty one.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

// The order matters: ReadHeader takes the layer type from the second line.
std::vector<std::string> HeaderLines(const std::string& layerName, Layer layer, const std::string& count) {
    return {Line("Vector Layer Name", layerName),
            Line("Vector Layer Type", LayerWord(layer)),
            Line("Reference System", "plane"),
            Line("Reference Units", "m"),
            Line("Unit Distance", "1"),
            Line("ID/Value Type", "Integer"),
            FeatureCountLine(count),
            ""};
}

std::string FeatureCountLine(const std::string& count) {
    return Line("Number of Features", count);
}

void AppendFeatureLines(const Feature& feature, Layer layer, int decimals, std::vector<std::string>& lines) {
    const auto number = [decimals](double v) { return FormatFixed(v, decimals); };
    lines.push_back(Line("Feature Number", std::to_string(feature.number)));
    lines.push_back(Line("ID or Value", feature.id));
    if (layer == Layer::Point) {
        const TxyRec p = !feature.parts.empty() && !feature.parts[0].empty() ? feature.parts[0][0] : TxyRec{};
        lines.push_back(Line("Coordinates (X,Y)", number(p.x) + "  " + number(p.y)));
        lines.emplace_back();
        return;
    }
    lines.push_back(Line("Minimum X", number(feature.minX)));
    lines.push_back(Line("Maximum X", number(feature.maxX)));
    lines.push_back(Line("Minimum Y", number(feature.minY)));
    lines.push_back(Line("Maximum Y", number(feature.maxY)));
    if (layer == Layer::Line) {
        static const Txyvalues none;
        // A line feature is written with its first part and without a part count, which is why
        // ReadFeature assumes one part for it.
        const Txyvalues& part = feature.parts.empty() ? none : feature.parts[0];
        lines.push_back(Line("Number of Vertices", std::to_string(part.size())));
        AppendVertices(part, decimals, lines);
        lines.emplace_back();
        lines.emplace_back();
        return;
    }
    lines.push_back(Line("Number of Parts", std::to_string(feature.parts.size())));
    for (size_t i = 0; i < feature.parts.size(); ++i) {
        lines.emplace_back();
        lines.push_back(Line("Part Number", std::to_string(i + 1)));
        lines.push_back(Line("Number of Vertices", std::to_string(feature.parts[i].size())));
        AppendVertices(feature.parts[i], decimals, lines);
    }
    lines.emplace_back();
}

KeyLine SplitKeyLine(std::string_view line, size_t colonColumn) {
    KeyLine split;
    // The cut is at the given column, not at the line's own colon, so a line that ends before it
    // is all key with an empty value. Keys are lower-cased here, so the names passed to FindKey
    // must be lower case too.
    split.key =
        platform::LowerAscii(std::string(Trimmed(line.substr(0, std::min(colonColumn, line.size())))));
    if (colonColumn < line.size())
        split.value = std::string(Trimmed(line.substr(colonColumn + 1)));
    return split;
}

TxyRec VertexOf(const std::string& value) {
    const size_t blank = value.find(' ');
    if (blank == std::string::npos)
        return {NumberOf(value), 0};
    return {NumberOf(std::string_view(value).substr(0, blank)),
            NumberOf(std::string_view(value).substr(blank + 1))};
}

int64_t CountOf(const std::string& value) {
    const std::string_view text = Trimmed(value);
    int64_t count = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // A malformed, negative or overflowing count becomes 0, and the loops that run up to it are
    // skipped.
    if (error != std::errc() || stop != text.data() + text.size() || count < 0)
        return 0;
    return count;
}

bool FeatureReader::ReadKeyLine(KeyLine& line) {
    std::string text;
    if (!m_source(text)) {
        // Clearing the line lets a caller that ignores the result, as ReadHeader does, see empty
        // fields instead of old ones.
        line = {};
        return false;
    }
    line = SplitKeyLine(text, colonColumn);
    return true;
}

bool FeatureReader::FindKey(const char* key, KeyLine& line) {
    while (ReadKeyLine(line)) {
        // The ID line lies between the feature number and the coordinates or counts that
        // ReadFeature looks for, so it is picked up in passing.
        if (line.key == "id or value")
            idText = line.value;
        if (line.key == key)
            return true;
    }
    return false;
}

Layer FeatureReader::ReadHeader() {
    std::string first;
    m_source(first);
    fault.clear();
    const size_t colon = first.find(':');
    colonColumn = colon == std::string::npos ? first.size() : colon;
    KeyLine line;
    ReadKeyLine(line);
    const std::string kind = platform::LowerAscii(line.value);
    // These two calls pass over the reference lines; the rest of the header is skipped by the
    // first search for a feature number.
    ReadKeyLine(line);
    ReadKeyLine(line);
    if (kind == "polygon")
        return Layer::Polygon;
    if (kind == "point")
        return Layer::Point;
    return Layer::Line;
}

bool FeatureReader::ReadFeature(Layer layer, TpolyXyValues& parts) {
    parts.clear();
    fault.clear();
    KeyLine line;
    // A false result with an empty fault means there is no further feature; with a text in fault,
    // the lines ended inside one.
    if (!FindKey("feature number", line))
        return false;
    const std::string feature = line.value;
    const auto endsInside = [&](const std::string& what) {
        fault = "the file ends inside feature " + feature + " (" + what + ")";
        return false;
    };
    if (layer == Layer::Point) {
        if (!FindKey("coordinates (x,y)", line))
            return endsInside("no coordinates");
        parts.push_back({VertexOf(line.value)});
        return true;
    }
    int64_t partCount = 1;
    if (layer == Layer::Polygon) {
        if (!FindKey("number of parts", line))
            return endsInside("no number of parts");
        partCount = CountOf(line.value);
    }
    for (int64_t part = 0; part < partCount; ++part) {
        if (!FindKey("number of vertices", line))
            return endsInside("part " + std::to_string(part + 1) + " of " + std::to_string(partCount) +
                              " has no number of vertices");
        const int64_t vertices = CountOf(line.value);
        parts.emplace_back();
        for (int64_t i = 0; i < vertices; ++i) {
            // If 5 vertices are announced and the lines end after 3, fault names vertex 4 of 5 and
            // the part keeps its 3 points. In the last part the result is still true, so a caller
            // has to look at fault as well.
            if (!ReadKeyLine(line)) {
                endsInside("vertex " + std::to_string(i + 1) + " of " + std::to_string(vertices) + " of part " +
                           std::to_string(part + 1));
                // The vertices read so far are kept; the search for the keys of a part still to
                // come fails.
                return part + 1 == partCount;
            }
            parts.back().push_back(VertexOf(line.value));
        }
    }
    return true;
}

} // namespace idrisi
