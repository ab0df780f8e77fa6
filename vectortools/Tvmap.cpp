// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tvmap.h"

#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"
#include "vector/nVectorFile.h"
#include "vectortools/nMergeFiles.h"

#include <cmath>

namespace {

// The letters of the tile names: 24, without I and O.
constexpr char kTileLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";

// An index outside 0 to 23 gives '?' instead of reading past the table, so a position off the
// globe produces a path that names no lettered folder.
char TileLetter(int index) {
    return index >= 0 && index < 24 ? kTileLetters[index] : '?';
}

// A disc path ("N\G\A\A\", "D:\") in this system's form, with "/" between the parts.
std::string Slashed(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

void RemoveWorkFile(const std::string& name) {
    // Deletes only what is there, so callers may name scratch files that the branch they took
    // never wrote.
    OsDeleteFileIfThere(TempFolder() + name);
}

} // namespace

Tvmap::Tvmap(const std::string& root) : discRoot(root) {}

// Index 2 has no case of its own. It shares the default with every unknown index, which agrees
// with `SetLib` falling back to 2.
std::string Tvmap::LibFolder(int index) {
    switch (index) {
    case 0:
        return "SOAMAFR";
    case 1:
        return "NOAMER";
    case 3:
        return "SASAUS";
    default:
        return "EURNASIA";
    }
}

std::string Tvmap::LibCaption(int index) {
    switch (index) {
    case 0:
        return "South America and Africa";
    case 1:
        return "North America";
    case 3:
        return "Southeastern Asia and Australia";
    default:
        return "Europe and Northern Asia";
    }
}

std::string Tvmap::ThemeCaption(int index) {
    // Entries 2, 3 and 4 read the same "POP" folder. What separates them is the choice of reader
    // and the name filter in `ReadTile`, so the order here must match the theme numbers tested
    // there.
    static const char* const captions[] = {"Boundaries and coastlines",
                                           "Contours",
                                           "Human settlements (polygons)",
                                           "Human settlements (points)",
                                           "Human settlements (unnamed points)",
                                           "Lakes and water courses",
                                           "Industry",
                                           "Transport",
                                           "Physiography",
                                           "Utilties (pipelines etc)",
                                           "Vegetation (N.America only)"};
    return captions[index >= 0 && index <= 10 ? index : 0];
}

std::string Tvmap::ThemeFolder(int index) {
    static const char* const folders[] = {"BND", "ELEV",  "POP",  "POP",  "POP", "HYDRO",
                                          "IND", "TRANS", "PHYS", "UTIL", "VEG"};
    return folders[index >= 0 && index <= 10 ? index : 0];
}

// Has to run before tiles are searched or opened, because `CoverageFolder` builds on the library
// path set here. With the root "D:\" and index 1 the path becomes "D:/VMAPLV0/NOAMER/".
void Tvmap::SetLib(int index) {
    if (discRoot.empty())
        discRoot = "D:\\";
    libraryIndex = index >= 0 && index <= 3 ? index : 2;
    libraryCaption = LibCaption(libraryIndex);
    libraryPath = platform::WithTrailingSlash(Slashed(discRoot)) + "VMAPLV0/" + LibFolder(libraryIndex) + "/";
}

void Tvmap::SetTheme(int index) {
    theme = index >= 0 && index <= 10 ? index : 0;
    themeFolder = ThemeFolder(theme);
}

// `WalkTiles` passes the middle of a five-degree band, which ends in .5, and `lround` takes halves
// away from zero: 42.5 becomes 43 and gives 6 degrees, 57.5 becomes 58 and gives 8. The absolute
// value makes both hemispheres alike.
double Tvmap::TileWidth(double latitude) {
    const long rounded = std::lround(std::fabs(latitude));
    if (rounded >= 40 && rounded <= 49)
        return 6;
    if (rounded >= 50 && rounded <= 59)
        return 8;
    if (rounded >= 60 && rounded <= 64)
        return 10;
    if (rounded >= 65 && rounded <= 69)
        return 12;
    if (rounded >= 70 && rounded <= 74)
        return 15;
    if (rounded >= 75 && rounded <= 79)
        return 20;
    if (rounded >= 80 && rounded <= 90)
        return 90;
    return 5;
}

std::string Tvmap::CoverageFolder() const {
    return libraryPath + themeFolder + "/";
}

bool Tvmap::TileExists(const std::string& tilePath) const {
    std::string folder = CoverageFolder() + Slashed(tilePath);
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return FolderExists(folder);
}

void Tvmap::AddTile(const std::string& path, double west, double south, double east, double north) {
    // In the two-level walk several bands and longitude steps share one quadrangle path. Without
    // this test the same folder would be read and merged more than once; the box of the first step
    // that named it is kept.
    for (const TileRec& tile : tiles)
        if (tile.path == path)
            return;
    if (TileExists(path))
        tiles.push_back({path, west, south, east, north});
}

// Bands are five degrees high and counted from the south pole. For latitude 40 to 45 and west 10,
// the band is (40 + 90) / 5 = 26 and its tiles are 6 degrees wide. The walk starts at trunc(190 /
// 6) = 31, longitude 6, which is 186 degrees from the date line: 186 / 15 = 12 gives "N" and the
// remainder 6 gives "G". The band gives "J" and "L", so the path is "N\J\G\L\".
void Tvmap::WalkTiles(double west, double south, double east, double north, int levels) {
    const int first = static_cast<int>(std::trunc((south + 90) / 5));
    const double top = (north + 90) / 5;
    int last = static_cast<int>(std::trunc(top));
    // A north edge lying exactly on a band limit does not pull in the band above: 45 gives 27,
    // lowered to 26. The `max` below still leaves one band when south and north are the same
    // limit.
    if (top == std::trunc(top))
        --last;
    last = std::max(last, first);
    for (int band = first; band <= last; ++band) {
        const double bandSouth = 5.0 * band - 90;
        const char zone = TileLetter(band / 3);
        const char degree = TileLetter((band % 3) * 5);
        const double width = TileWidth(5.0 * band + 2.5 - 90);
        const int start = width == 8 ? static_cast<int>(std::trunc((west + 184) / 8))
                                     : static_cast<int>(std::trunc((west + 180) / width));
        double lon = start * width - 180;
        // The test comes last, so a box without width still tries one tile in each band.
        do {
            char longitudeZone = 0, longitudeDegree = 0;
            if (width == 8) {
                const int step = static_cast<int>(std::trunc((lon + 184) / 8));
                if (step == 0 && levels == 4) {
                    // This step gives the zone letter "Z" but no degree letter: no tile is
                    // guessed from the letter of another step.
                    LogVectorLine("VMAP0: the 8-degree tile west of longitude " + std::to_string(lon + 8) +
                                  " in band " + std::to_string(band) + " has no degree letter; skipped");
                    // `continue` in a do-while jumps to the test at the bottom and passes over the
                    // normal advance, so the longitude must move on here or the loop would not
                    // end.
                    lon += width;
                    continue;
                }
                // Eight-degree tiles are offset by four degrees: step 24 starts at 8 * 24 - 4 =
                // 188, giving 188 / 15 = 12 "N" and remainder 8 "J". Step 0 would start at -4,
                // which wraps into the last zone, hence the fixed "Z". Its zero degree letter
                // stays out of the path, since only the two-level walk gets here with step 0.
                longitudeZone = step == 0 ? 'Z' : TileLetter((8 * step - 4) / 15);
                longitudeDegree = step == 0 ? 0 : TileLetter((8 * step - 4) % 15);
            } else {
                const int degrees = static_cast<int>(std::trunc((lon + 180) / width) * width);
                longitudeZone = TileLetter(degrees / 15);
                longitudeDegree = TileLetter(degrees % 15);
            }
            std::string path = std::string(1, longitudeZone) + "\\" + zone + "\\";
            if (levels == 4)
                path += std::string(1, longitudeDegree) + "\\" + degree + "\\";
            AddTile(path, lon, bandSouth, lon + width, bandSouth + 5);
            lon += width;
        } while (lon < east);
    }
}

// The quadrangle walk runs only when the first walk found no folder at all, so one result never
// mixes the two path depths.
bool Tvmap::FindTiles(double west, double south, double east, double north) {
    tiles.clear();
    WalkTiles(west, south, east, north, 4);
    if (tiles.empty())
        WalkTiles(west, south, east, north, 2);
    return !tiles.empty();
}

void Tvmap::OpenTile(const std::string& tilePath) {
    edgeReader.CloseTable();
    faceReader.CloseTable();
    // `LoadFaceMap` runs only if this tile has a face file. Without the clearing, a tile lacking
    // one would keep the faces of the tile before it.
    faceReader.faceMap.clear();
    nodeReader.CloseTable();
    const std::string coverage = CoverageFolder();
    // The readers get the coverage folder before their files and join tables are opened. A file
    // that fails to open is no error here; `ReadTile` asks each reader whether it is open.
    edgeReader.coverageFolder = faceReader.coverageFolder = nodeReader.coverageFolder = coverage;
    tileFolder = coverage + Slashed(tilePath);
    // `OpenFile` looks the names up without regard to case ("EDG" on a disc, "edg" on a copy).
    if (edgeReader.OpenFile(tileFolder + "edg"))
        edgeReader.OpenJoinTables();
    if (faceReader.OpenFile(tileFolder + "fac"))
        faceReader.LoadFaceMap();
    if (nodeReader.OpenFile(tileFolder + "end"))
        nodeReader.OpenJoinTables();
}

// Lines or polygons and then points go through scratch files into one merge. The merge calls carry
// no handle, so only one merge can be under way at a time and this one must be finished before the
// caller begins another.
bool Tvmap::ReadTile(const std::string& target) {
    const std::string temp = TempFolder();
    MergeBegin(target);
    if (edgeReader.IsOpen() && theme != 3 && theme != 4) {
        {
            std::unique_ptr<Tvector> lines = Tvector::CreateOutput(temp + "vmLines.dra");
            gobRecPtr object = NewObjectRecord();
            while (edgeReader.ReadObject(object.get())) {
                ProgressPercent(edgeReader.PercentRead());
                lines->WriteObject(object.get());
            }
            lines->Close();
        }
        // Without faces the lines are the result themselves. Otherwise they are built into
        // polygons, which then receive their features; if one of these steps fails, the later ones
        // are not run and nothing from the edges is added.
        if (linesOnly || !faceReader.IsOpen()) {
            MergeAddSourceFile(temp + "vmLines.dra");
        } else {
            Tpolycell builder;
            builder.PairIds = true;
            builder.SaveUnusedLines = true;
            if (builder.LoadLines(temp + "vmLines.dra") && builder.WritePolygons(temp + "vmPolys.dra", 3) &&
                faceReader.AssignFeatures(temp + "vmPolys.dra", temp + "vmPolys2.dra"))
                MergeAddSourceFile(temp + "vmPolys2.dra");
        }
        // The scratch names are the same for every tile, so they are cleared before the next tile
        // is read.
        RemoveWorkFile("vmLines.dra");
        RemoveWorkFile("vmPolys.dra");
        RemoveWorkFile("vmPolys2.dra");
    }
    if ((savePoints || theme == 3 || theme == 4) && nodeReader.IsOpen()) {
        {
            std::unique_ptr<Tvector> points = Tvector::CreateOutput(temp + "vmPoints.dra");
            gobRecPtr object = NewObjectRecord();
            while (nodeReader.ReadObject(object.get())) {
                const bool named = !GetObjectString(object->name).empty();
                // Theme 3 keeps the points with a name and theme 4 those without; under other
                // themes, where points come only with `savePoints`, both kinds pass.
                if ((theme == 3 && !named) || (theme == 4 && named))
                    continue;
                points->WriteObject(object.get());
            }
            points->Close();
        }
        MergeAddSourceFile(temp + "vmPoints.dra");
        RemoveWorkFile("vmPoints.dra");
    }
    return MergeFinish();
}

// Each tile is first written to its own numbered file, and the files are then merged into one. The
// extra progress stage stands for that last merge.
bool Tvmap::MakeExtract(const std::string& target, double west, double south, double east, double north) {
    if (!FindTiles(west, south, east, north))
        return false;
    TprogressScope progress("Making extract", static_cast<int>(tiles.size()) + 1);
    const std::string temp = TempFolder();
    std::vector<std::string> tileFiles;
    for (size_t i = 0; i < tiles.size(); ++i) {
        ProgressTitle("tile " + std::to_string(i + 1));
        ProgressSetStage(static_cast<int>(i), static_cast<int>(tiles.size()) + 1);
        if (!TileExists(tiles[i].path))
            continue;
        OpenTile(tiles[i].path);
        const std::string tileFile = temp + "tile" + std::to_string(i) + ".dra";
        ReadTile(tileFile);
        tileFiles.push_back(tileFile);
    }
    // Begun only after the loop, because each `ReadTile` opens and finishes a merge of its own.
    MergeBegin(temp + "tiles.dra");
    MergeSetSourceCount(static_cast<int>(tileFiles.size()));
    for (const std::string& file : tileFiles) {
        MergeAddSourceFile(file);
        OsDeleteFileIfThere(file);
    }
    RemoveWorkFile("tile.dra");
    bool written = MergeFinish();
    if (written) {
        ProgressTitle("Trimming");
        // Despite the progress title nothing is cut off: the merged file is copied whole. A failed
        // copy makes the result false.
        written = platform::CopyFileReplacing(temp + "tiles.dra", platform::NativePathForCreate(target));
    }
    RemoveWorkFile("tiles.dra");
    return written;
}
