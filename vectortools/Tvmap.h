// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/Tvpf.h"

#include <memory>
#include <string>
#include <vector>

// The reader of a VMap Level 0 disc (or a copy of its "VMAPLV0" folder): finds the tiles of one
// library and theme that cover a longitude/latitude box and turns them into one drawing file.
// Edges become lines, faces polygons named after their features, entity nodes point symbols.
// Coordinates stay in decimal degrees; the extract holds whole tiles, it is not clipped.
//
// Paths: the library path is the disc root + "VMAPLV0/" + the library folder; the coverage
// folder is the library path + the theme folder; a tile folder is the coverage folder + the tile
// path. Tile paths keep the disc's form ("N\G\A\A\"); every file is looked up without regard to
// case, so a copy with lower-case names reads as the disc does.

struct TileRec {
    std::string path; // letters each followed by "\"
    double west = 0, south = 0, east = 0, north = 0;
};

class Tvmap {
public:
    explicit Tvmap(const std::string& discRoot);

    // Library 0 to 3 (any other index: 2); an empty disc root becomes "D:\".
    void SetLib(int index);
    void SetTheme(int index);
    static std::string LibFolder(int index);
    static std::string LibCaption(int index);
    static std::string ThemeCaption(int index);
    static std::string ThemeFolder(int index);
    // Tile width in degrees for the latitude of a band's middle.
    static double TileWidth(double latitude);

    // Fills `tiles` with the tile folders of the box that exist; true when any was found. A
    // library without one-degree tile folders is searched again at quadrangle level.
    bool FindTiles(double west, double south, double east, double north);
    // Writes the theme of every tile of the box into the target; true when anything was written.
    bool MakeExtract(const std::string& target, double west, double south, double east, double north);
    void OpenTile(const std::string& tilePath);
    // The open tile's theme into the target; true when anything was written.
    bool ReadTile(const std::string& target);
    // The folder of the tile (the tile folder without its last separator) exists.
    bool TileExists(const std::string& tilePath) const;

    std::vector<TileRec> tiles;
    TvEdge edgeReader;
    TvFace faceReader;
    TvPoints nodeReader;
    int libraryIndex = 2;
    std::string tileFolder;
    std::string themeFolder = "BND";
    int theme = 0;
    std::string libraryCaption;
    std::string discRoot;
    std::string libraryPath;
    bool savePoints = false;
    bool linesOnly = false;

private:
    std::string CoverageFolder() const;
    // One walk over the bands; `levels` 4 gives tile paths, 2 quadrangle paths.
    void WalkTiles(double west, double south, double east, double north, int levels);
    void AddTile(const std::string& path, double west, double south, double east, double north);
};
