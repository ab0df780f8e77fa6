// SPDX-License-Identifier: GPL-3.0-or-later
// The formats of the newer vector file front, one row per file-type code (see av_file.h). A
// format joins with its unit and one row here, in the order of the codes.
#include "vector/av_file.h"

#include "base/nOS.h"
#include "base/nTypes.h"
#include "vector/av_fileDra.h"
#include "vector/av_fileDxf.h"
#include "vector/av_fileQBB.h"
#include "vector/av_fileShape.h"
#include "vector/av_fileTopology.h"

namespace av_file {

namespace {

constexpr TvecFormatRow Formats[] = {
    {FileTypeDrawing, "drawing file", 79, MakeReader<TdrawingReader>, MakeWriter<TdrawingWriter>},
    {FileTypeShape, "shapefile", 100, MakeReader<TshpReader>, MakeWriter<TshpWriter>},
    {FileTypeDxf, "DXF", 100, MakeReader<TdxfReader>, MakeWriter<TdxfWriter>},
    {nOS::LibraryFileTypeTopology, "topology file", 100, MakeReader<TtopologyReader>, nullptr},
    {FileTypeQuarrybook, "data-library file", NoSizeRule, MakeReader<TdataLibraryReader>, nullptr},
};

} // namespace

std::span<const TvecFormatRow> VecFormatTable() {
    return Formats;
}

} // namespace av_file
