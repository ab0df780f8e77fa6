// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes the demo project into the folder given as the only argument: a style set made from a
// style list, three drawing files (polygons with holes, lines and point symbols) and the project
// "demo.geo" that shows them, through the program's own writers. `scripts/run` starts the
// program on it.

#include "platform/FileSystem.h"
#include "styles/TStyleRec.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Part {
    std::vector<std::pair<double, double>> points;
};

struct DemoObject {
    uint8_t kind;
    std::vector<Part> parts; // the first part is the outline; further parts of a polygon are holes
    std::string id;
    int32_t style; // the line of the style list, from 0
};

constexpr double kWidth = 2000;
constexpr double kHeight = 1500;

Part Ring(double left, double bottom, double right, double top) {
    return {{{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}}};
}

gobRecPtr RecordOf(const DemoObject& object) {
    gobRecPtr record = NewObjectRecord();
    record->kind = object.kind;
    for (size_t p = 0; p < object.parts.size(); ++p) {
        if (p > 0) {
            record->last->flag |= NodePenUp;
            record->flags |= ObjectSeveralParts;
        }
        for (const auto& [x, y] : object.parts[p].points)
            AddObjectNode(record.get(), x, y);
    }
    SetObjectString(record->id, object.id);
    SetObjectString(record->name, object.id);
    record->styleNumber = object.style;
    return record;
}

bool WriteDrawing(const std::string& path, const std::vector<DemoObject>& objects) {
    draFileRecPtr output;
    if (!CreateDrawingFile(output, path))
        return false;
    bool written = true;
    for (const DemoObject& object : objects) {
        gobRecPtr record = RecordOf(object);
        written = WriteDrawingObject(output.get(), record.get()) && written;
    }
    return CloseDrawingFile(output) && written;
}

// Colours as the style records keep them: red in the low byte.
std::string Colour(int red, int green, int blue) {
    return std::to_string(red | green << 8 | blue << 16);
}

// What a style list cannot say is set in the slot's record itself: the style set file is a row
// of 240-byte slots, each beginning with its 180-byte record.
bool EditStyle(const std::string& styleSet, int slot, const std::function<void(TStyleRec&)>& edit) {
    std::optional<std::string> bytes = platform::ReadWholeFile(styleSet);
    const size_t at = static_cast<size_t>(slot) * kStyleRecordNamed;
    if (!bytes || bytes->size() < at + static_cast<size_t>(kStyleRecordOnly))
        return false;
    TStyleRec style;
    std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(kStyleRecordOnly),
                style.bytes.begin());
    edit(style);
    std::copy(style.bytes.begin(), style.bytes.end(), bytes->begin() + static_cast<std::ptrdiff_t>(at));
    return platform::ReplaceFileContent(styleSet, *bytes);
}

bool WriteStyles(const std::string& folder, const std::string& styleSet) {
    const std::string list = folder + "demo styles.txt";
    {
        std::ofstream out(list);
        // A colour as three numbers takes no further settings: fill and line colours are both
        // given as settings.
        out << "Meadow, \"fill colour=150,205,120\", line colour=" << Colour(90, 140, 70) << "\n"
            << "Lake, \"fill colour=110,160,215\", line colour=" << Colour(40, 90, 160) << "\n"
            << "Woods, \"fill colour=40,120,60\", line colour=" << Colour(20, 80, 30) << "\n"
            << "Road, line colour=" << Colour(200, 30, 30) << ", line width=1.2\n"
            << "River, line colour=" << Colour(40, 90, 200) << ", line width=0.8\n"
            << "Town, symbol colour=" << Colour(30, 30, 30) << ", symbol size=3\n";
        if (!out)
            return false;
    }
    const bool imported = ImportStyleList(list, styleSet);
    std::remove(list.c_str());
    if (!imported)
        return false;
    // The land is opaque: a style list's fills are translucent (each colour ANDed with what lies
    // below), which would darken the woods on the meadow and every outline on its own fill.
    bool edited = true;
    for (int slot = 0; slot <= 2; ++slot)
        edited = EditStyle(styleSet, slot, [](TStyleRec& style) { style.SetFillType(FillOpaque); }) && edited;
    // Towns are solid circles.
    constexpr uint8_t kSolidCircle = 3;
    edited = EditStyle(styleSet, 5,
                       [](TStyleRec& style) { style.SetByte(StyleOffset::SymbolCode, kSolidCircle); }) &&
             edited;
    ForgetStyleSet(styleSet);
    return edited;
}

// The project is written whole, in one replace: the ini writer would leave its lock file beside
// it. The layers take the project's style set ("default"), so that editing that set restyles
// the map.
bool WriteProject(const std::string& folder, const std::string& styleSet,
                  const std::vector<std::pair<std::string, std::string>>& layers) {
    std::string text =
        "[Project]\ntype=map\ntitle=Kartolo demo\n\n[Map]\nlayers=" + std::to_string(layers.size()) +
        "\nmetres per pixel=2.5\ncentre x=" + std::to_string(static_cast<int>(kWidth / 2)) +
        "\ncentre y=" + std::to_string(static_cast<int>(kHeight / 2)) + "\nstyle set=" + styleSet + "\n";
    for (size_t n = 0; n < layers.size(); ++n) {
        const auto& [name, drawing] = layers[n];
        text += "\n[Map-layer " + std::to_string(n + 1) + "]\nname=" + name +
                "\nfile type=dra\nfiles=1\nfile 1=" + drawing + "\nstyles=default\nstyle choice=internal\n";
    }
    return platform::ReplaceFileContent(folder + "demo.geo", text);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ktxdemo <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/')
        folder += '/';
    const std::string styleSet = folder + "demo.stl";
    const std::string land = folder + "land.dra";
    const std::string ways = folder + "ways.dra";
    const std::string places = folder + "places.dra";

    // A meadow with a lake in it, the lake with an island of woods, and woods with a clearing.
    const std::vector<DemoObject> landObjects = {
        {ObjectPolygon, {Ring(100, 100, 1900, 1400), Ring(700, 500, 1300, 1000)}, "M1", 0},
        {ObjectPolygon, {Ring(700, 500, 1300, 1000), Ring(900, 650, 1100, 850)}, "L1", 1},
        {ObjectPolygon, {Ring(900, 650, 1100, 850)}, "W1", 2},
        {ObjectPolygon, {Ring(1450, 200, 1850, 600), Ring(1550, 300, 1700, 450)}, "W2", 2},
    };
    const std::vector<DemoObject> wayObjects = {
        {ObjectLine, {{{{0, 1200}, {600, 1150}, {1400, 1250}, {2000, 1200}}}}, "R1", 3},
        {ObjectLine, {{{{300, 0}, {350, 600}, {250, 1500}}}}, "R2", 3},
        {ObjectLine, {{{{1300, 750}, {1600, 800}, {1750, 1000}, {2000, 1050}}}}, "V1", 4},
    };
    const std::vector<DemoObject> placeObjects = {
        {ObjectPoint, {{{{330, 1170}}}}, "Northbridge", 5},
        {ObjectPoint, {{{{1600, 1230}}}}, "Eastfield", 5},
        {ObjectPoint, {{{{360, 300}}}}, "Southend", 5},
    };
    if (!WriteStyles(folder, styleSet) || !WriteDrawing(land, landObjects) ||
        !WriteDrawing(ways, wayObjects) || !WriteDrawing(places, placeObjects) ||
        !WriteProject(folder, styleSet, {{"Land", land}, {"Ways", ways}, {"Places", places}})) {
        std::fprintf(stderr, "ktxdemo: cannot write the demo project into %s\n", folder.c_str());
        return 1;
    }
    std::printf("%sdemo.geo\n", folder.c_str());
    return 0;
}
