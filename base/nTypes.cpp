// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nTypes.h"

#include "base/bbase.h"
#include "base/nLanguage.h"
#include "platform/FileHandle.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Turns file names into file-type codes, codes into extensions and dialog filter texts, and tool
// codes into names and back. The lookups take a table as a span, so another registry with the same
// row layout can share them; the functions without a table argument apply them to the main table.
// A name is reduced to one lower-case word and compared with the word lists row by row, and a
// file's first bytes are read only when the result is the "any file" type. Tool names come from
// the leading part of the built-in interface texts. Nothing here changes after start-up.
bool ListsWord(const char* words, const std::string& word) {
    const size_t length = word.size();
    const char* item = words;
    // An empty list ends the loop at once, so a row with no words matches nothing, not even the
    // empty word left by a name that ends in a dot.
    while (*item != '\0') {
        const char* end = std::strchr(item, ',');
        const size_t itemLength = end == nullptr ? std::strlen(item) : static_cast<size_t>(end - item);
        // The lengths are compared first so that only whole items match: "tif" does not match
        // "tiff", and "tiff" passes over the first item of "tif,tiff" and matches the second.
        if (itemLength == length && std::strncmp(item, word.data(), length) == 0)
            return true;
        if (end == nullptr)
            break;
        item = end + 1;
    }
    return false;
}

// Tells whether the file starts with the 21 characters of the header mark. A missing file, one
// that cannot be opened and one shorter than the mark all give false.
bool IsOrthoquadWithHeader(const std::string& path) {
    static constexpr char kHeader[] = "BEGIN_USGS_DOQ_HEADER";
    // Leaves out the closing zero of the literal, which is not in the file.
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

// Finds a row by its code; the first one wins. The pointer refers into the caller's table and is
// null when the code is absent.
const TFileTypeRow* RowOf(std::span<const TFileTypeRow> table, int32_t code) {
    for (const auto& row : table) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// Each row holds the code, the comma-separated words that lead to it, the extension it gives back
// and the filter text. Words must be lower-case and without blanks, since the name is lowered and
// whole items are compared. Words such as "ntf_ll" or "ap_csv" let a caller ask for a subtype by a
// bare word: "ntf_ll" finds the Land-Line row, whose extension is still "ntf", while "a.ntf" finds
// the general row. A word should stand in one row only, because the search stops at the first
// match. An empty filter is filled in by `FilterInTable`.
const TFileTypeRow kMainTable[] = {
    {FileTypeWebPageHtml, "html", "html", "Web page (*.html)"},
    {FileTypeAny, "*", "*", "Any file (*.*)"},
    {FileTypeDrawing, "dr$,dra", "dra", "Kartolo Drawing file (*.dra)"},
    {FileTypeLocation, "loc", "loc", "Kartolo Location file (*.loc)"},
    {FileTypeBitmap, "bmp", "bmp", "Windows bitmap (*.bmp)"},
    {FileTypeTiff, "tif,tiff", "tif", "Tagged Image File Format (bitmap) (*.tif)"},
    {FileTypeJpeg, "jpeg,jpg", "jpg", "JPEG Image (*.jpg)"},
    {FileTypeShape, "shp", "shp", "ArcView Shape file (*.shp)"},
    {FileTypeDxf, "dxf", "dxf", "AutoCAD Data Exchange File (*.dxf)"},
    {FileTypeMif, "mif", "mif", "MapInfo Interchage file (*.mif)"},
    {FileTypeNtf, "ntf", "ntf", "Ordnance Survey (*.ntf)"},
    {FileTypeWebPage, "htm", "htm", "Web page (*.htm)"},
    {FileTypeTerrain, "ter", "ter", "Kartolo Terrain (*.ter)"},
    {FileTypeIdrisiRaster, "rst", "rst", "Idrisi Raster file (*.rst)"},
    {FileTypeOrthoquad, "doq", "doq", "USGS Digital Orthoquad (*.doq)"},
    {FileTypeEcw, "ecw", "ecw", "ER Mapper compressed image (*.ecw)"},
    {FileTypeDbase, "dbf", "dbf", "dBase/FoxPro data file (*.dbf)"},
    {FileTypeAccess, "mdb", "mdb", "MS Access database (*.mdb)"},
    {FileTypeProject, "geo", "geo", "Kartolo project file (*.geo)"},
    {FileTypeMetafile, "emf", "emf", "Enhanced Metafile (*.emf)"},
    {FileTypeRichText, "rtf", "rtf", "Rich Text Format (*.rtf)"},
    {FileTypeText, "txt", "txt", "ASCII text file (*.txt)"},
    {FileTypeMpk, "mpk", "*", ""},
    {FileTypeSurvey, "xy", "xy", "Kartolo survey data (*.xy)"},
    {FileTypeStyleSet, "stl", "stl", "Kartolo style file (*.stl)"},
    {FileTypeExcel, "xls", "xls", "Excel spreadsheet (*.xls)"},
    {FileTypeZip, "zip", "zip", "Compressed data (*.zip)"},
    {FileTypePortableMap, "pmf", "pmf", "Portable Map Format (*.pmf)"},
    {FileTypeCsv, "csv", "csv", "Comma separated variables (*.csv)"},
    {FileTypeNtfLandLine, "ntf_ll", "ntf", "Ordnance Survey Land-Line (*.ntf)"},
    {FileTypeNtfContours, "ntf_contours", "ntf", "Ordnance Survey Contours (*.ntf)"},
    {FileTypeNtfDtm, "ntf_dtm", "ntf", "Ordnance Survey DTM (*.ntf)"},
    {FileTypeArcInfoCoverage, "adf,arcinfo", "adf", "ArcInfo coverage (*.adf, arc.*)"},
    {FileTypeWordDocument, "doc", "doc", "Microsoft Word Document (*.doc)"},
    {FileTypePdf, "pdf", "pdf", "Adobe Acrobat (*.pdf)"},
    {FileTypeWaypoints, "wpt", "wpt", ""},
    {FileTypeDynamicLibrary, "dll", "dll", "Dynamic Link Library (*.dll)"},
    {FileTypeExternalLink, "elk", "elk", "External Link (*.elk)"},
    {FileTypeControlPoints, "clp", "clp", "Control points (*.clp)"},
    {FileTypeRubberSheet, "rub", "rub", "Rubber sheet parameters (*.rub)"},
    {FileTypeSymbols, "syb", "syb", "Symbols (*.syb)"},
    {FileTypeOldSymbols, "kts", "kts", "Old symbols (*.kts)"},
    {FileTypeNtfOscar, "ntf_oscar", "ntf", "Ordnance Survey Oscar (*.ntf)"},
    {FileTypeDataLog, "log", "log", "Data log file (*.log)"},
    {FileTypeMatrix, "mtx", "mtx", "Transformation matrix (*.mtx)"},
    {FileTypeArcGrid, "grd", "grd", "Arc Grid (*.grd)"},
    {FileTypeSurfer, "srf", "srf", "Surfer (*.srf)"},
    {FileTypeAddressPoint, "ap_csv", "csv", "Address point (*.csv)"},
    {FileTypeProgram, "exe", "exe", ""},
    {FileTypeArcInfoExport, "e00", "e00", "ArcInfo uncompressed Export file (*.e00)"},
    {FileTypeDigitalLineGraph, "dlg", "dlg", "USGS - Digital Line Graph (*.dlg)"},
    {FileTypeLandUse, "grs", "grs", "LULC - Land Use and Land Cover (*.grs)"},
    {FileTypeIni, "ini", "ini", "Configuration file (*.ini)"},
    {FileTypeTigerLine, "rt1", "rt1", "Tiger-Line (*.rt1)"},
    {FileTypeIdrisiVector, "vxp", "vxp", "Idrisi vector export (*.vxp)"},
    {FileTypeExport, "kte", "kte", "Kartolo export (*.kte)"},
    {FileTypeSendara, "gwb", "gwb", "Sendara (*.gwb)"},
    {FileTypeGarminTrack, "trk", "trk", "Garmin PCX5 track (*.trk)"},
    {FileTypeMagellanWaypoints, "mst", "mst", "Magellan wappoints (*.mst)"},
    {FileTypeMagellanTracks, "mtk", "mtk", "Magelland tracks (*.mtk)"},
    {FileTypeTracker, "tra", "tra", "Tracker file (*.tra)"},
    {FileTypeQuarrybookScript, "qbx", "qbx", "Quarrybook script (*.qbx)"},
    {FileTypeSurferSurface, "xyz", "xyz", "Surfer surface (*.xyz)"},
    {FileTypeUsgsDem, "dem", "*", "USGS DEM (*.*)"},
    {FileTypeSdts, "ddf", "ddf", "USGS SDTS (*.ddf)"},
    {FileTypeTriangularNetwork, "tri", "tri", "Kartolo Triangular Network (*.tri)"},
    {FileTypeIdrisiPalette, "smp", "smp", "Idrisi palette (*.smp)"},
    {FileTypeUngenerate, "lin", "lin", "ArcInfo UNGEN (*.lin)"},
    {FileTypeMapAssembly, "map", "map", "Kartolo 2.x map assembly (*.map)"},
    {FileTypeOrthoquadNorthEast, "nes", "nes", "USGS Digital Orthoquad (*.nes)"},
    {FileTypeOrthoquadSouthEast, "ses", "ses", "USGS Digital Orthoquad (*.ses)"},
    {FileTypeOrthoquadSouthWest, "sws", "sws", "USGS Digital Orthoquad (*.sws)"},
    {FileTypeOrthoquadNorthWest, "nws", "nws", "USGS Digital Orthoquad (*.nws)"},
    {FileTypeGpl, "gpl", "gpl", ""},
    {FileTypeGml, "gml", "gml", "Ordnance Survey DNF (*.gml)"},
    {FileTypeSvg, "svg", "svg", "Scaleable Vector Graphic (*.svg)"},
    {FileTypeAtlas, "bna", "bna", "Atlas GIS (*.bna)"},
    {FileTypeSurferDtm, "dat", "dat", "Surfer DTM (*.dat)"},
    {FileTypeApproach, "apr", "apr", "Lotus Approach (*.apr)"},
    {FileTypeIdrisiImage, "img", "img", "Idrisi image (*.img)"},
    {FileTypeShuttleRadar, "hgt", "hgt", "Shuttle Radar DTM (*.hgt)"},
    {FileTypePageTemplate, "ptp", "ptp", "Kartolo Page template (*.ptp)"},
    {FileTypeMaterials, "mat", "mat", "Kartolo Materials (*.mat)"},
    {FileTypeActionScript, "act", "act", "Kartolo Action script (*.act)"},
    {FileTypeFilterBands, "sfb", "sfb", "Filter bands (*.sfb)"},
    {FileTypeEdxDem, "asc", "asc", "EDX DEM (*.asc)"},
    {FileTypeQuarrybook, "qbb", "qbb", "Quarrybook file (*.qbb)"},
    {FileTypeUxStyles, "uxl", "uxl", "Kartolo Ux Styles (*.uxl)"},
    {FileTypeJpeg2000, "jp2", "jp2", "JPEG 2000 (*.jp2)"},
    {FileTypeVectorMapLocal, "vml", "vml", "OS VectorMap Local (*.vml)"},
    {FileTypeKmz, "kmz", "kmz", "Google Earth (*.kmz)"},
    {FileTypeMrSid, "sid", "sid", "MrSid (*.sid)"},
    {FileTypeGpx, "gpx", "gpx", "GPS data (*.gpx)"},
    {FileTypeKml, "kml", "kml", "GoogleEarth vectors (*.kml)"},
    {FileTypeExcel2007, "xlsx", "xlsx", "Excel 2007 spreadsheet (*.xlsx)"},
    // Terrain 5 shares ".asc" with 84: no lookup gives it, callers name it directly.
    {FileTypeTerrain5, "", "asc", "Ordnance Survey Terrain 5 (*.asc)"},
    {FileTypeDataTemplate, "dtp", "dtp", "Data template (*.dtp)"},
};

// The tools are named by the interface texts whose ids are their codes: the first ids of the
// built-in texts, 1 "Zoom to box" up to 80 "3D viewpoint", in British English whatever the
// language setting.
constexpr int32_t LastToolCode = 80;

// Cuts the texts at the first id above the last tool code. This relies on the texts with tool ids
// standing together at the front; a higher id placed among them would hide the tools after it.
std::span<const TidText> ToolNames() {
    const std::span<const TidText> texts = BuiltInTexts();
    const auto end =
        std::find_if(texts.begin(), texts.end(), [](const TidText& text) { return text.id > LastToolCode; });
    return texts.first(static_cast<size_t>(end - texts.begin()));
}

} // namespace

// Takes the word after the last dot, or the whole name when it has no dot, so both "Map.TIF" and
// "tif" give the TIFF code. The default is returned when no row lists the word.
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
    // Reached through a default of "any file" or a name ending in ".*". The dot test keeps bare
    // type words from being tried as files, and the name is passed in its original case because
    // the file system may tell cases apart.
    if (code == FileTypeAny && dot != std::string::npos && IsOrthoquadWithHeader(name))
        code = FileTypeOrthoquad;
    return code;
}

// An unknown code gives "*", which fits into a "*." pattern as it stands.
std::string ExtensionInTable(std::span<const TFileTypeRow> table, int32_t code) {
    const TFileTypeRow* row = RowOf(table, code);
    return row == nullptr ? "*" : row->extension;
}

// Uses the row's own text when it has one and otherwise builds it from the extension: the waypoint
// row gives "WPT file (*.wpt)", and an unknown code gives "* file (*.*)".
std::string FilterInTable(std::span<const TFileTypeRow> table, int32_t code) {
    const TFileTypeRow* row = RowOf(table, code);
    if (row != nullptr && row->filter[0] != '\0')
        return row->filter;
    const std::string extension = ExtensionInTable(table, code);
    return UpperText(extension) + " file (*." + extension + ")";
}

// The span views a constant table that lives as long as the program, so callers may keep it.
std::span<const TFileTypeRow> MainFileTypeTable() {
    return kMainTable;
}

// Answers 0 for a name that no row lists; callers that need another fallback use
// `FileTypeOrDefault`.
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

// The list is kept by hand, apart from the table: a new image type must be added here as well. The
// four orthoquad quadrant types and the Idrisi image type are not in it and give false.
bool IsImageFileType(int32_t code) {
    switch (code) {
    case FileTypeBitmap:
    case FileTypeTiff:
    case FileTypeJpeg:
    case FileTypeIdrisiRaster:
    case FileTypeOrthoquad:
    case FileTypeEcw:
    case FileTypeJpeg2000:
    case FileTypeMrSid:
        return true;
    default:
        return false;
    }
}

// A code with no text among the tools, such as 0 or one above 80, gives an empty string.
std::string ToolName(int code) {
    for (const TidText& tool : ToolNames()) {
        if (tool.id == code)
            return tool.text;
    }
    return {};
}

std::string ToolShortName(int code) {
    // Code 26 has a fixed short name and does not go through the texts.
    if (code == 26)
        return "Flood";
    const std::string name = ToolName(code);
    // Keeps the first word: "Zoom to box" becomes "Zoom". A name without a blank is kept whole,
    // since `find` then answers npos, and an unknown code stays empty.
    return name.substr(0, name.find(' '));
}

// The reverse of `ToolName`, ignoring case: "zoom to box" gives 1. If two tools had the same text,
// the one standing first would be returned.
uint8_t ToolCodeOf(const std::string& name) {
    const std::string lower = LowerText(name);
    // Both spellings are compared letter by letter before the texts are searched, so they give 8
    // whatever the built-in texts contain.
    if (lower == "colour value measuere" || lower == "color value measuere")
        return 8;
    // "Pencil" reads back as 27 too, so that a stored pencil tool is not lost as "None".
    for (const TidText& tool : ToolNames()) {
        // The narrowing cast loses nothing, as `ToolNames` stops before the first id above 80.
        if (lower == LowerText(tool.text))
            return static_cast<uint8_t>(tool.id);
    }
    // Any name that matches no tool, the empty one included, ends up as 13, so a caller cannot
    // tell an unknown name from that tool.
    return 13;
}
