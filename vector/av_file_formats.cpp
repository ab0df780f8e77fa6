// SPDX-License-Identifier: GPL-3.0-or-later
// The formats of the newer vector file front, one row per file-type code (see av_file.h). A
// format joins with its unit and one row here, in the order of the codes.
#include "vector/av_file.h"

#include "base/nOS.h"
#include "base/nTypes.h"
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
#include "vector/av_fileCsv.h"
#include "vector/av_fileDra.h"
#include "vector/av_fileKtVector.h"
#include "vector/av_fileQBB.h"
#include "vector/av_fileTable.h"
#include "vector/av_fileTopology.h"

namespace av_file {

namespace {

constexpr TvecFormatRow Formats[] = {
    {FileTypeDrawing, "drawing file", 79, MakeReader<TdrawingReader>, MakeWriter<TdrawingWriter>},
    {FileTypeLocation, "location list", 10, MakeReader<TcsvReader>, nullptr},
    {FileTypeShape, "shapefile", 100, MakeReader<TshpReader>, MakeWriter<TshpWriter>},
    {FileTypeDxf, "DXF", 100, MakeReader<TdxfReader>, MakeWriter<TdxfWriter>},
    {FileTypeMif, "MIF", 100, MakeReader<TmifReader>, MakeWriter<TmifWriter>},
    {FileTypeNtf, "Land-Line", 100, MakeReader<TlandLineReader>, nullptr},
    {FileTypeDbase, "dBase table", NoSizeRule, MakeReader<TtablePointReader>, nullptr},
    {FileTypeCsv, "comma-separated points", 10, MakeReader<TcsvReader>, nullptr},
    {FileTypeArcInfoExport, "ArcInfo export", 10, MakeReader<av_e00::TE00FormatReader>, nullptr},
    {FileTypeDigitalLineGraph, "DLG", 10, MakeReader<av_DLG::TDLGFormatReader>, nullptr},
    {FileTypeTigerLine, "TIGER/Line", 10, MakeReader<av_TGR::TTigerFormatReader>, nullptr},
    {FileTypeIdrisiVector, "Idrisi vector", 10, MakeReader<TidrisiReader>, MakeWriter<TidrisiWriter>},
    {FileTypeGml, "MasterMap GML", 100, MakeReader<av_GML::TGmlFormatReader>, nullptr},
    {FileTypeAtlas, "BNA", 10, MakeReader<TbnaReader>, nullptr},
    {nOS::LibraryFileTypeTopology, "topology file", 100, MakeReader<TtopologyReader>, nullptr},
    {FileTypeQuarrybook, "data-library file", NoSizeRule, MakeReader<TdataLibraryReader>, nullptr},
    {nOS::LibraryFileTypePostScript, "PostScript", 10, MakeReader<av_PostScript::TPostScriptFormatReader>,
     nullptr},
    {nOS::LibraryFileTypeEps, "EPS", 10, MakeReader<av_PostScript::TPostScriptFormatReader>, nullptr},
    {nOS::LibraryFileTypeProjectVector, "project vector file", NoSizeRule,
     MakeReader<TprojectVectorReaderOf<false>>, MakeWriter<TprojectVectorWriterOf<false>>},
    {nOS::LibraryFileTypeProjectVectorText, "project vector file (text)", NoSizeRule,
     MakeReader<TprojectVectorReaderOf<true>>, MakeWriter<TprojectVectorWriterOf<true>>},
};

} // namespace

std::span<const TvecFormatRow> VecFormatTable() {
    return Formats;
}

} // namespace av_file
