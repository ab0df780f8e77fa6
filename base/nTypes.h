// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The file-type registry of the program's own windows and tools, and the names of the map tools.
//
// A file-type code is a small integer naming a file format (0: any file or unknown). A name
// maps to a code by its extension word (the text after the last "."; a name without a dot is
// itself the word), a code maps back to its extension (without the dot; "*" for a code the
// registry does not know) and to the filter text of file dialogs. The library registry of the
// environment object (nOS) shares the codes 0 to 84 and a few more; a code obtained from one
// registry is never passed to the other. Codes are never stored in files: extension words are.

// Codes of the main registry, named once here; the table in nTypes.cpp gives each its extension
// words, extension and filter text.
enum FileTypeCode : int32_t {
    FileTypeWebPageHtml = -10,
    FileTypeAny = 0,
    FileTypeDrawing = 1,
    FileTypeLocation = 2,
    FileTypeBitmap = 3,
    FileTypeTiff = 4,
    FileTypeJpeg = 5,
    FileTypeShape = 6,
    FileTypeDxf = 7,
    FileTypeMif = 8,
    FileTypeNtf = 9,
    FileTypeWebPage = 10,
    FileTypeTerrain = 11,
    FileTypeIdrisiRaster = 12,
    FileTypeOrthoquad = 13,
    FileTypeEcw = 14,
    FileTypeDbase = 15,
    FileTypeAccess = 16,
    FileTypeProject = 17,
    FileTypeMetafile = 18,
    FileTypeRichText = 19,
    FileTypeText = 20,
    FileTypeMpk = 21,
    FileTypeSurvey = 22,
    FileTypeStyleSet = 23,
    FileTypeExcel = 24,
    FileTypeZip = 25,
    FileTypePortableMap = 26,
    FileTypeCsv = 27,
    FileTypeNtfLandLine = 28,
    FileTypeNtfContours = 29,
    FileTypeNtfDtm = 30,
    FileTypeArcInfoCoverage = 31,
    FileTypeWordDocument = 32,
    FileTypePdf = 33,
    FileTypeWaypoints = 34,
    FileTypeDynamicLibrary = 35,
    FileTypeExternalLink = 36,
    FileTypeControlPoints = 37,
    FileTypeRubberSheet = 38,
    FileTypeSymbols = 39,
    FileTypeOldSymbols = 40,
    FileTypeNtfOscar = 41,
    FileTypeDataLog = 42,
    FileTypeMatrix = 43,
    FileTypeArcGrid = 44,
    FileTypeSurfer = 45,
    FileTypeAddressPoint = 46,
    FileTypeProgram = 47,
    FileTypeArcInfoExport = 48,
    FileTypeDigitalLineGraph = 49,
    FileTypeLandUse = 50,
    FileTypeIni = 51,
    FileTypeTigerLine = 52,
    FileTypeIdrisiVector = 53,
    FileTypeExport = 54,
    FileTypeSendara = 55,
    FileTypeGarminTrack = 56,
    FileTypeMagellanWaypoints = 57,
    FileTypeMagellanTracks = 58,
    FileTypeTracker = 59,
    FileTypeQuarrybookScript = 60,
    FileTypeSurferSurface = 61,
    FileTypeUsgsDem = 62,
    FileTypeSdts = 63,
    FileTypeTriangularNetwork = 64,
    FileTypeIdrisiPalette = 65,
    FileTypeUngenerate = 66,
    FileTypeMapAssembly = 67,
    FileTypeOrthoquadNorthEast = 68,
    FileTypeOrthoquadSouthEast = 69,
    FileTypeOrthoquadSouthWest = 70,
    FileTypeOrthoquadNorthWest = 71,
    FileTypeGpl = 72,
    FileTypeGml = 73,
    FileTypeSvg = 74,
    FileTypeAtlas = 75,
    FileTypeSurferDtm = 76,
    FileTypeApproach = 77,
    FileTypeIdrisiImage = 78,
    FileTypeShuttleRadar = 79,
    FileTypePageTemplate = 80,
    FileTypeMaterials = 81,
    FileTypeActionScript = 82,
    FileTypeFilterBands = 83,
    FileTypeEdxDem = 84,
    FileTypeQuarrybook = 90,
    FileTypeUxStyles = 99,
    FileTypeJpeg2000 = 100,
    FileTypeVectorMapLocal = 101,
    FileTypeKmz = 126,
    FileTypeMrSid = 131,
    FileTypeGpx = 132,
    FileTypeKml = 133,
    FileTypeExcel2007 = 134,
    FileTypeTerrain5 = 140,
    FileTypeDataTemplate = 1001,
};

// One row of a registry: the extension words that give the code (comma-separated; empty for a
// code no lookup gives), the extension given back and the filter text (empty: composed from the
// extension as "EXT file (*.ext)").
struct TFileTypeRow {
    int32_t code;
    const char* words;
    const char* extension;
    const char* filter;
};

// The lookup shared by both registries. A name that no row lists gives the default; when the
// result is 0, the name holds a "." and names an existing file that starts with
// "BEGIN_USGS_DOQ_HEADER", the result is FileTypeOrthoquad (an orthoquad with a header,
// whatever its extension).
int32_t FileTypeInTable(std::span<const TFileTypeRow> table, const std::string& name, int32_t defaultCode);
std::string ExtensionInTable(std::span<const TFileTypeRow> table, int32_t code);
std::string FilterInTable(std::span<const TFileTypeRow> table, int32_t code);

// The rows of the main registry, for the library registry that shares most of them.
std::span<const TFileTypeRow> MainFileTypeTable();

int32_t FileTypeOf(const std::string& name);
int32_t FileTypeOrDefault(const std::string& name, int32_t defaultCode);
std::string FileTypeExtension(int32_t code);
std::string FileTypeFilter(int32_t code);
// True for the raster image formats: bitmaps, TIFF, JPEG, Idrisi rasters, orthoquads, ECW,
// JPEG 2000 and MrSID.
bool IsImageFileType(int32_t code);

// Map tools are numbered (1 zoom to box, 2 pan, 13 none, 20 to 31 drawing tools, ...) and stored
// in ini files by name. `ToolName` is empty for a code not in the table; `ToolShortName` is
// the caption of a tool button (the name up to its first blank, "Flood" for 26). `ToolCodeOf`
// reads a stored name back without regard to case; "none" and unknown names give 13.
std::string ToolName(int code);
std::string ToolShortName(int code);
uint8_t ToolCodeOf(const std::string& name);
