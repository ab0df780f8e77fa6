// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The Idrisi vector export text (".vxp") that both Idrisi converters read and write: one layer
// of points, lines or polygons in key and value lines, a key padded to 19 characters, a colon,
// a blank and the value. The reading walks the lines a converter hands it, the writing gives the
// lines of the header and of one feature; the converters only move the geometry between this
// and their own object records.
//
// Numbers are written and read with a point as decimal separator; a count or a coordinate that
// is no number reads 0. Counts read from a file are never used to allocate: vertices are read
// one line at a time until the count is met or the file ends.
namespace idrisi {

enum class Layer { Point, Line, Polygon };

// The layer name written into a file: the path without its folder and its last four
// characters.
std::string LayerNameOf(const std::string& path);

// The eight header lines; line 7 is "Number of Features : " followed by `count`.
std::vector<std::string> HeaderLines(const std::string& layerName, Layer layer, const std::string& count);
// Line 7 of the header (index 6 of `HeaderLines`).
std::string FeatureCountLine(const std::string& count);
constexpr size_t FeatureCountLineIndex = 6;

// One feature as both writers hand it over: its number, its id text, its bounds and its parts
// (a point is the first vertex of part 0, a line part 0).
struct Feature {
    int32_t number = 0;
    std::string id;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    TpolyXyValues parts;
};
void AppendFeatureLines(const Feature& feature, Layer layer, int decimals, std::vector<std::string>& lines);

// A key line cut at the colon column: the key trimmed and lower-cased, the value trimmed.
struct KeyLine {
    std::string key;
    std::string value;
};
KeyLine SplitKeyLine(std::string_view line, size_t colonColumn);
// x is the value up to its first blank, y the rest; numbers with a point, 0 when none.
TxyRec VertexOf(const std::string& value);
// A count: the whole value as an integer, 0 when it is none (or negative).
int64_t CountOf(const std::string& value);

// Reads features from the lines a source hands out. The source gives the next line and true,
// or false once the file holds no further line.
class FeatureReader {
public:
    using LineSource = std::function<bool(std::string&)>;
    explicit FeatureReader(LineSource source) : m_source(std::move(source)) {}

    // The first four header lines: the colon column from the first, the layer from the second.
    Layer ReadHeader();
    // The next feature: its parts (vertices read, also when the file ended inside it) and the
    // outcome of its last key search; false when no "Feature Number" was found. Each
    // "ID or Value" line met sets `idText`. A file that ends inside a feature leaves what and
    // where in `fault` (empty otherwise).
    bool ReadFeature(Layer layer, TpolyXyValues& parts);

    std::string idText;
    std::string fault;
    size_t colonColumn = 0;

private:
    bool ReadKeyLine(KeyLine& line);
    bool FindKey(const char* key, KeyLine& line);

    LineSource m_source;
};

} // namespace idrisi
