// SPDX-License-Identifier: GPL-3.0-or-later
// The format table of the newer vector file front (see av_file.h): the formats the object store
// reads itself, one row per file-type code in the order of the codes, merged with the rows the
// formats of formats/ register (`RegisteredVecFormats`).
#include "vector/av_file.h"

#include "base/nOS.h"
#include "base/nTypes.h"
#include "vector/FormatRows.h"
#include "vector/av_fileCsv.h"
#include "vector/av_fileDra.h"
#include "vector/av_fileKtVector.h"
#include "vector/av_fileQBB.h"
#include "vector/av_fileTable.h"
#include "vector/av_fileTopology.h"

#include <vector>

namespace av_file {

namespace {

constexpr TvecFormatRow OwnFormats[] = {
    {FileTypeDrawing, "drawing file", 79, MakeReader<TdrawingReader>, MakeWriter<TdrawingWriter>},
    {FileTypeLocation, "location list", 10, MakeReader<TcsvReader>, nullptr},
    {FileTypeDbase, "dBase table", NoSizeRule, MakeReader<TtablePointReader>, nullptr},
    {FileTypeCsv, "comma-separated points", 10, MakeReader<TcsvReader>, nullptr},
    {nOS::LibraryFileTypeTopology, "topology file", 100, MakeReader<TtopologyReader>, nullptr},
    {FileTypeQuarrybook, "data-library file", NoSizeRule, MakeReader<TdataLibraryReader>, nullptr},
    {nOS::LibraryFileTypeProjectVector, "project vector file", NoSizeRule,
     MakeReader<TprojectVectorReaderOf<false>>, MakeWriter<TprojectVectorWriterOf<false>>},
    {nOS::LibraryFileTypeProjectVectorText, "project vector file (text)", NoSizeRule,
     MakeReader<TprojectVectorReaderOf<true>>, MakeWriter<TprojectVectorWriterOf<true>>},
};

} // namespace

std::span<const TvecFormatRow> VecFormatTable() {
    static const std::vector<TvecFormatRow> rows =
        MergeFormatRows<TvecFormatRow>(OwnFormats, RegisteredVecFormats());
    return rows;
}

} // namespace av_file
