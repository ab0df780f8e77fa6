// SPDX-License-Identifier: GPL-3.0-or-later
// The registration table of the formats: each format of this folder registers itself with the
// vector file front it serves by one row here, in the order of the file-type codes. The fronts
// in vector/ know no format by name; each merges these rows with its own on its first look-up
// (`RegisteredVectorFormats` in vector/nVector.h, `av_file::RegisteredVecFormats` in
// vector/av_file.h); the terrain grid readers register with the surface front
// (`RegisteredSurfaceFormats` in surface/SurfaceGrid.h). Because a front calls these functions, the linker
// always keeps this unit, and with it every format it names, in any program that uses a front.
#include "base/nOS.h"
#include "base/nTypes.h"
#include "formats/ConverterVectorFile.h"
#include "formats/av_DLG.h"
#include "formats/av_GML.h"
#include "formats/av_PostScript.h"
#include "formats/av_TGR.h"
#include "formats/av_e00.h"
#include "formats/av_fileBNA.h"
#include "formats/av_fileDxf.h"
#include "formats/av_fileIdrisi.h"
#include "formats/av_fileLandLine.h"
#include "formats/av_fileMif.h"
#include "formats/av_fileShape.h"
#include "formats/nSDTS.h"
#include "formats/niReadBNA.h"
#include "formats/niReadCSV.h"
#include "formats/niReadDXF.h"
#include "formats/niReadGML.h"
#include "formats/niReadLin.h"
#include "formats/niReadLoc.h"
#include "formats/niReadMIF.h"
#include "formats/niReadNTF.h"
#include "formats/niReadSHP.h"
#include "formats/niReadSRTM.h"
#include "formats/niReadVXP.h"
#include "formats/niReadXY.h"
#include "formats/nsArcGrid.h"
#include "formats/nsEDX.h"
#include "formats/nsIdrisi.h"
#include "formats/nsNTF.h"
#include "formats/nsSurfer.h"
#include "formats/nsUSGS75.h"
#include "surface/SurfaceGrid.h"
#include "surface/nSurface.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

namespace {

constexpr unsigned ReadsAndWrites = VectorFormatReads | VectorFormatWrites;

// The converters of the vector front `Tvector`.
constexpr TvectorFormatRow VectorFormats[] = {
    {FileTypeLocation, "location list", ReadsAndWrites | VectorFormatListed, MakeConverterFile<Tloc>},
    {FileTypeShape, "shapefile", ReadsAndWrites | VectorFormatListed, MakeConverterFile<TreadSHP>},
    {FileTypeDxf, "DXF", ReadsAndWrites | VectorFormatListed, MakeConverterFile<TreadDXF>},
    {FileTypeMif, "MIF", ReadsAndWrites | VectorFormatListed, MakeConverterFile<TreadMif>},
    {FileTypeNtf, "NTF", VectorFormatReads | VectorFormatListed, MakeConverterFile<TreadNTF>},
    {FileTypeSurvey, "XY survey text", VectorFormatReads, MakeConverterFile<Treadxy>},
    {FileTypeCsv, "CSV point file", VectorFormatReads | VectorFormatListed, MakeConverterFile<TreadCSV>},
    // Land-Line NTF, as the picker names it: read as any NTF file.
    {FileTypeNtfLandLine, "Land-Line NTF", VectorFormatReads | VectorFormatListed,
     MakeConverterFile<TreadNTF>},
    {FileTypeIdrisiVector, "Idrisi vector", ReadsAndWrites, MakeConverterFile<TidrisiV>},
    {FileTypeUngenerate, "line list", ReadsAndWrites | VectorFormatListed, MakeConverterFile<TreadLIN>},
    {FileTypeGml, "MasterMap GML", VectorFormatReads, MakeConverterFile<niReadGML::Txml>},
    {FileTypeAtlas, "BNA", ReadsAndWrites, MakeConverterFile<TreadBNA>},
};

} // namespace

std::span<const TvectorFormatRow> RegisteredVectorFormats() {
    return VectorFormats;
}

namespace av_file {

namespace {

// The readers and writers of the newer vector file front `av_file::TvectorFile`.
constexpr TvecFormatRow VecFormats[] = {
    {FileTypeShape, "shapefile", 100, MakeReader<TshpReader>, MakeWriter<TshpWriter>},
    {FileTypeDxf, "DXF", 100, MakeReader<TdxfReader>, MakeWriter<TdxfWriter>},
    {FileTypeMif, "MIF", 100, MakeReader<TmifReader>, MakeWriter<TmifWriter>},
    {FileTypeNtf, "Land-Line", 100, MakeReader<TlandLineReader>, nullptr},
    {FileTypeArcInfoExport, "ArcInfo export", 10, MakeReader<av_e00::TE00FormatReader>, nullptr},
    {FileTypeDigitalLineGraph, "DLG", 10, MakeReader<av_DLG::TDLGFormatReader>, nullptr},
    {FileTypeTigerLine, "TIGER/Line", 10, MakeReader<av_TGR::TTigerFormatReader>, nullptr},
    {FileTypeIdrisiVector, "Idrisi vector", 10, MakeReader<TidrisiReader>, MakeWriter<TidrisiWriter>},
    {FileTypeGml, "MasterMap GML", 100, MakeReader<av_GML::TGmlFormatReader>, nullptr},
    {FileTypeAtlas, "BNA", 10, MakeReader<TbnaReader>, nullptr},
    {nOS::LibraryFileTypePostScript, "PostScript", 10, MakeReader<av_PostScript::TPostScriptFormatReader>,
     nullptr},
    {nOS::LibraryFileTypeEps, "EPS", 10, MakeReader<av_PostScript::TPostScriptFormatReader>, nullptr},
};

} // namespace

std::span<const TvecFormatRow> RegisteredVecFormats() {
    return VecFormats;
}

} // namespace av_file

namespace {

// The terrain grid readers of the surface front `Tsurface`, and the creators of those that write.
constexpr TsurfaceFormatRow SurfaceFormats[] = {
    {FileTypeNtf, "NTF DEM", OpenSurfaceGrid<Tntf>, nullptr},
    {FileTypeIdrisiRaster, "Idrisi raster", OpenSurfaceGrid<Trst>, CreateSurfaceGrid<Trst>},
    {FileTypeArcGrid, "ESRI ASCII grid", OpenSurfaceGrid<TarcGrid>, CreateSurfaceGrid<TarcGrid>},
    {FileTypeSurferSurface, "Surfer XYZ grid", OpenSurfaceGrid<Tsurfer>, CreateSurfaceGrid<Tsurfer>},
    {FileTypeUsgsDem, "USGS DEM", OpenSurfaceGrid<Tusgs>, nullptr},
    {FileTypeSdts, "SDTS DEM", OpenSurfaceGrid<Tsdts>, nullptr},
    {FileTypeShuttleRadar, "SRTM tile", OpenSurfaceGrid<Tsrtm>, nullptr},
    {FileTypeEdxDem, "EDX DEM", OpenSurfaceGrid<Tedx>, nullptr},
    {Tsurface::kTypeArcAsc, "ESRI ASCII grid", OpenSurfaceGrid<TarcGrid>, CreateSurfaceGrid<TarcGrid>},
};

} // namespace

std::span<const TsurfaceFormatRow> RegisteredSurfaceFormats() {
    return SurfaceFormats;
}
