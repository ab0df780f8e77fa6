// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nTypes.h"

#include "base/bbase.h"
#include "platform/FileHandle.h"

#include <cctype>
#include <cstring>

namespace {

bool ListsWord(const char* words, const std::string& word) {
    const size_t length = word.size();
    const char* item = words;
    while (*item != '\0') {
        const char* end = std::strchr(item, ',');
        const size_t itemLength = end == nullptr ? std::strlen(item) : static_cast<size_t>(end - item);
        if (itemLength == length && std::strncmp(item, word.data(), length) == 0)
            return true;
        if (end == nullptr)
            break;
        item = end + 1;
    }
    return false;
}

bool IsOrthoquadWithHeader(const std::string& path) {
    static constexpr char kHeader[] = "BEGIN_USGS_DOQ_HEADER";
    constexpr int64_t kLength = sizeof kHeader - 1;
    if (!FileIsThere(path))
        return false;
    int opened = -1;
    if (!OpenToRead(opened, path))
        return false;
    const platform::FileHandle handle(opened);
    char start[kLength] = {};
    const int64_t got = ReadBytes(handle.Get(), start, kLength);
    return got == kLength && std::memcmp(start, kHeader, kLength) == 0;
}

const TFileTypeRow* RowOf(std::span<const TFileTypeRow> table, int32_t code) {
    for (const auto& row : table) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

const TFileTypeRow kMainTable[] = {
    {-10, "html", "html", "Web page (*.html)"},
    {0, "*", "*", "Any file (*.*)"},
    {1, "dr$,dra", "dra", "Kartolo Drawing file (*.dra)"},
    {2, "loc", "loc", "Kartolo Location file (*.loc)"},
    {3, "bmp", "bmp", "Windows bitmap (*.bmp)"},
    {4, "tif,tiff", "tif", "Tagged Image File Format (bitmap) (*.tif)"},
    {5, "jpeg,jpg", "jpg", "JPEG Image (*.jpg)"},
    {6, "shp", "shp", "ArcView Shape file (*.shp)"},
    {7, "dxf", "dxf", "AutoCAD Data Exchange File (*.dxf)"},
    {8, "mif", "mif", "MapInfo Interchage file (*.mif)"},
    {9, "ntf", "ntf", "Ordnance Survey (*.ntf)"},
    {10, "htm", "htm", "Web page (*.htm)"},
    {11, "ter", "ter", "Kartolo Terrain (*.ter)"},
    {12, "rst", "rst", "Idrisi Raster file (*.rst)"},
    {13, "doq", "doq", "USGS Digital Orthoquad (*.doq)"},
    {14, "ecw", "ecw", "ER Mapper compressed image (*.ecw)"},
    {15, "dbf", "dbf", "dBase/FoxPro data file (*.dbf)"},
    {16, "mdb", "mdb", "MS Access database (*.mdb)"},
    {17, "geo", "geo", "Kartolo project file (*.geo)"},
    {18, "emf", "emf", "Enhanced Metafile (*.emf)"},
    {19, "rtf", "rtf", "Rich Text Format (*.rtf)"},
    {20, "txt", "txt", "ASCII text file (*.txt)"},
    {21, "mpk", "*", ""},
    {22, "xy", "xy", "Kartolo survey data (*.xy)"},
    {23, "stl", "stl", "Kartolo style file (*.stl)"},
    {24, "xls", "xls", "Excel spreadsheet (*.xls)"},
    {25, "zip", "zip", "Compressed data (*.zip)"},
    {26, "pmf", "pmf", "Portable Map Format (*.pmf)"},
    {27, "csv", "csv", "Comma separated variables (*.csv)"},
    {28, "ntf_ll", "ntf", "Ordnance Survey Land-Line (*.ntf)"},
    {29, "ntf_contours", "ntf", "Ordnance Survey Contours (*.ntf)"},
    {30, "ntf_dtm", "ntf", "Ordnance Survey DTM (*.ntf)"},
    {31, "adf,arcinfo", "adf", "ArcInfo coverage (*.adf, arc.*)"},
    {32, "doc", "doc", "Microsoft Word Document (*.doc)"},
    {33, "pdf", "pdf", "Adobe Acrobat (*.pdf)"},
    {34, "wpt", "wpt", ""},
    {35, "dll", "dll", "Dynamic Link Library (*.dll)"},
    {36, "elk", "elk", "External Link (*.elk)"},
    {37, "clp", "clp", "Control points (*.clp)"},
    {38, "rub", "rub", "Rubber sheet parameters (*.rub)"},
    {39, "syb", "syb", "Symbols (*.syb)"},
    {40, "kts", "kts", "Old symbols (*.kts)"},
    {41, "ntf_oscar", "ntf", "Ordnance Survey Oscar (*.ntf)"},
    {42, "log", "log", "Data log file (*.log)"},
    {43, "mtx", "mtx", "Transformation matrix (*.mtx)"},
    {44, "grd", "grd", "Arc Grid (*.grd)"},
    {45, "srf", "srf", "Surfer (*.srf)"},
    {46, "ap_csv", "csv", "Address point (*.csv)"},
    {47, "exe", "exe", ""},
    {48, "e00", "e00", "ArcInfo uncompressed Export file (*.e00)"},
    {49, "dlg", "dlg", "USGS - Digital Line Graph (*.dlg)"},
    {50, "grs", "grs", "LULC - Land Use and Land Cover (*.grs)"},
    {51, "ini", "ini", "Configuration file (*.ini)"},
    {52, "rt1", "rt1", "Tiger-Line (*.rt1)"},
    {53, "vxp", "vxp", "Idrisi vector export (*.vxp)"},
    {54, "kte", "kte", "Kartolo export (*.kte)"},
    {55, "gwb", "gwb", "Sendara (*.gwb)"},
    {56, "trk", "trk", "Garmin PCX5 track (*.trk)"},
    {57, "mst", "mst", "Magellan wappoints (*.mst)"},
    {58, "mtk", "mtk", "Magelland tracks (*.mtk)"},
    {59, "tra", "tra", "Tracker file (*.tra)"},
    {60, "qbx", "qbx", "Quarrybook script (*.qbx)"},
    {61, "xyz", "xyz", "Surfer surface (*.xyz)"},
    {62, "dem", "*", "USGS DEM (*.*)"},
    {63, "ddf", "ddf", "USGS SDTS (*.ddf)"},
    {64, "tri", "tri", "Kartolo Triangular Network (*.tri)"},
    {65, "smp", "smp", "Idrisi palette (*.smp)"},
    {66, "lin", "lin", "ArcInfo UNGEN (*.lin)"},
    {67, "map", "map", "Kartolo 2.x map assembly (*.map)"},
    {68, "nes", "nes", "USGS Digital Orthoquad (*.nes)"},
    {69, "ses", "ses", "USGS Digital Orthoquad (*.ses)"},
    {70, "sws", "sws", "USGS Digital Orthoquad (*.sws)"},
    {71, "nws", "nws", "USGS Digital Orthoquad (*.nws)"},
    {72, "gpl", "gpl", ""},
    {73, "gml", "gml", "Ordnance Survey DNF (*.gml)"},
    {74, "svg", "svg", "Scaleable Vector Graphic (*.svg)"},
    {75, "bna", "bna", "Atlas GIS (*.bna)"},
    {76, "dat", "dat", "Surfer DTM (*.dat)"},
    {77, "apr", "apr", "Lotus Approach (*.apr)"},
    {78, "img", "img", "Idrisi image (*.img)"},
    {79, "hgt", "hgt", "Shuttle Radar DTM (*.hgt)"},
    {80, "ptp", "ptp", "Kartolo Page template (*.ptp)"},
    {81, "mat", "mat", "Kartolo Materials (*.mat)"},
    {82, "act", "act", "Kartolo Action script (*.act)"},
    {83, "sfb", "sfb", "Filter bands (*.sfb)"},
    {84, "asc", "asc", "EDX DEM (*.asc)"},
    {90, "qbb", "qbb", "Quarrybook file (*.qbb)"},
    {99, "uxl", "uxl", "Kartolo Ux Styles (*.uxl)"},
    {100, "jp2", "jp2", "JPEG 2000 (*.jp2)"},
    {101, "vml", "vml", "OS VectorMap Local (*.vml)"},
    {126, "kmz", "kmz", "Google Earth (*.kmz)"},
    {131, "sid", "sid", "MrSid (*.sid)"},
    {132, "gpx", "gpx", "GPS data (*.gpx)"},
    {133, "kml", "kml", "GoogleEarth vectors (*.kml)"},
    {134, "xlsx", "xlsx", "Excel 2007 spreadsheet (*.xlsx)"},
    // Terrain 5 shares ".asc" with 84: no lookup gives it, callers name it directly.
    {140, "", "asc", "Ordnance Survey Terrain 5 (*.asc)"},
    {1001, "dtp", "dtp", "Data template (*.dtp)"},
};

struct ToolRow {
    int code;
    const char* name;
};

const ToolRow kTools[] = {
    {1, "Zoom to box"},
    {2, "Pan by dragging"},
    {3, "Data query"},
    {4, "Surface query"},
    {5, "Tape measure"},
    {6, "Area measurer"},
    {7, "Angle measurer"},
    {8, "Colour value measurer"},
    {9, "Map furniture"},
    {10, "Calibrate scan"},
    {11, "Snapshot"},
    {12, "Star tape measure"},
    {13, "None"},
    {20, "Line"},
    {21, "Polygon"},
    {22, "Symbol"},
    {23, "Text"},
    {24, "Circle"},
    {25, "Arrow"},
    {26, "Flood-fill polygon"},
    {27, "Pencil"},
    {28, "Temporary pencil"},
    {29, "Temporary eraser"},
    {30, "Cells"},
    {31, "Note"},
    {36, "Local grid"},
    {40, "Node"},
    {41, "Link"},
    {42, "Link pencil"},
    {43, "Simple dimension"},
    {44, "Chain dimension"},
    {45, "Star dimension"},
    {60, "Edit object"},
    {61, "Cutter"},
    {62, "Join"},
    {63, "Move live layer"},
    {64, "Snap"},
    {66, "Select"},
    {80, "3D viewpoint"},
};

} // namespace

int32_t FileTypeInTable(std::span<const TFileTypeRow> table, const std::string& name, int32_t defaultCode) {
    const std::string lower = LowerText(name);
    const size_t dot = lower.rfind('.');
    std::string word;
    if (dot == std::string::npos)
        word = lower;
    else if (lower.rfind("http", 0) == 0)
        word = "htm";
    else
        word = lower.substr(dot + 1);
    int32_t code = defaultCode;
    for (const auto& row : table) {
        if (ListsWord(row.words, word)) {
            code = row.code;
            break;
        }
    }
    if (code == 0 && dot != std::string::npos && IsOrthoquadWithHeader(name))
        code = 13;
    return code;
}

std::string ExtensionInTable(std::span<const TFileTypeRow> table, int32_t code) {
    const TFileTypeRow* row = RowOf(table, code);
    return row == nullptr ? "*" : row->extension;
}

std::string FilterInTable(std::span<const TFileTypeRow> table, int32_t code) {
    const TFileTypeRow* row = RowOf(table, code);
    if (row != nullptr && row->filter[0] != '\0')
        return row->filter;
    const std::string extension = ExtensionInTable(table, code);
    return UpperText(extension) + " file (*." + extension + ")";
}

std::span<const TFileTypeRow> MainFileTypeTable() {
    return kMainTable;
}

int32_t FileTypeOf(const std::string& name) {
    return FileTypeOrDefault(name, 0);
}

int32_t FileTypeOrDefault(const std::string& name, int32_t defaultCode) {
    return FileTypeInTable(kMainTable, name, defaultCode);
}

std::string FileTypeExtension(int32_t code) {
    return ExtensionInTable(kMainTable, code);
}

std::string FileTypeFilter(int32_t code) {
    return FilterInTable(kMainTable, code);
}

bool IsImageFileType(int32_t code) {
    switch (code) {
    case 3:
    case 4:
    case 5:
    case 12:
    case 13:
    case 14:
    case 100:
    case 131:
        return true;
    default:
        return false;
    }
}

std::string ToolName(int code) {
    for (const auto& tool : kTools) {
        if (tool.code == code)
            return tool.name;
    }
    return {};
}

std::string ToolShortName(int code) {
    if (code == 26)
        return "Flood";
    const std::string name = ToolName(code);
    return name.substr(0, name.find(' '));
}

uint8_t ToolCodeOf(const std::string& name) {
    const std::string lower = LowerText(name);
    if (lower == "colour value measuere" || lower == "color value measuere")
        return 8;
    // "Pencil" reads back as 27 too, so that a stored pencil tool is not lost as "None".
    for (const auto& tool : kTools) {
        if (lower == LowerText(tool.name))
            return static_cast<uint8_t>(tool.code);
    }
    return 13;
}
