// SPDX-License-Identifier: GPL-3.0-or-later
// Every file-type code the two vector file fronts serve reaches its reader and writer through
// the front's table: the formats of formats/ by their registration rows, the object store's own
// formats by the front's rows. A row lost from the registration, a code wired to another
// format's class or a registered row the fronts do not know fails here.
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
#include "formats/niReadDXF.h"
#include "formats/niReadLin.h"
#include "formats/niReadLoc.h"
#include "formats/niReadMIF.h"
#include "formats/niReadNTF.h"
#include "formats/niReadSHP.h"
#include "formats/niReadVXP.h"
#include "formats/niReadXY.h"
#include "vector/av_file.h"
#include "vector/av_fileCsv.h"
#include "vector/av_fileDra.h"
#include "vector/av_fileKtVector.h"
#include "vector/av_fileQBB.h"
#include "vector/av_fileTable.h"
#include "vector/av_fileTopology.h"
#include "vector/nVector.h"
#include "vector/ndDataXY.h"
#include "vector/niReadKTE.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

namespace {

// The class that serves a code through a front; nil where the front does not.
struct FrontRow {
    int32_t code;
    const std::type_info* olderFront;
    const std::type_info* newerReader;
    const std::type_info* newerWriter;
};

template <typename Format> const std::type_info* ConverterOf() {
    return &typeid(TconverterVectorFileOf<Format>);
}

const FrontRow Expected[] = {
    {FileTypeDrawing, &typeid(TdrawingVectorFile), &typeid(av_file::TdrawingReader),
     &typeid(av_file::TdrawingWriter)},
    {FileTypeLocation, ConverterOf<Tloc>(), &typeid(av_file::TcsvReader), nullptr},
    {FileTypeShape, ConverterOf<TreadSHP>(), &typeid(av_file::TshpReader), &typeid(av_file::TshpWriter)},
    {FileTypeDxf, ConverterOf<TreadDXF>(), &typeid(av_file::TdxfReader), &typeid(av_file::TdxfWriter)},
    {FileTypeMif, ConverterOf<TreadMif>(), &typeid(av_file::TmifReader), &typeid(av_file::TmifWriter)},
    {FileTypeNtf, ConverterOf<TreadNTF>(), &typeid(av_file::TlandLineReader), nullptr},
    {FileTypeDbase, &typeid(TpointTableVectorFile), &typeid(av_file::TtablePointReader), nullptr},
    {FileTypeAccess, &typeid(TpointTableVectorFile), nullptr, nullptr},
    {FileTypeSurvey, ConverterOf<Treadxy>(), nullptr, nullptr},
    {FileTypeExcel, &typeid(TpointTableVectorFile), nullptr, nullptr},
    {FileTypeCsv, nullptr, &typeid(av_file::TcsvReader), nullptr},
    {FileTypeNtfLandLine, ConverterOf<TreadNTF>(), nullptr, nullptr},
    {FileTypeArcInfoExport, nullptr, &typeid(av_e00::TE00FormatReader), nullptr},
    {FileTypeDigitalLineGraph, nullptr, &typeid(av_DLG::TDLGFormatReader), nullptr},
    {FileTypeTigerLine, nullptr, &typeid(av_TGR::TTigerFormatReader), nullptr},
    {FileTypeIdrisiVector, ConverterOf<TidrisiV>(), &typeid(av_file::TidrisiReader),
     &typeid(av_file::TidrisiWriter)},
    {FileTypeExport, &typeid(TexportVectorFile), nullptr, nullptr},
    {FileTypeUngenerate, ConverterOf<TreadLIN>(), nullptr, nullptr},
    {FileTypeGml, nullptr, &typeid(av_GML::TGmlFormatReader), nullptr},
    {FileTypeAtlas, nullptr, &typeid(av_file::TbnaReader), nullptr},
    {nOS::LibraryFileTypeTopology, nullptr, &typeid(av_file::TtopologyReader), nullptr},
    {FileTypeQuarrybook, nullptr, &typeid(av_file::TdataLibraryReader), nullptr},
    {nOS::LibraryFileTypePostScript, nullptr, &typeid(av_PostScript::TPostScriptFormatReader), nullptr},
    {nOS::LibraryFileTypeEps, nullptr, &typeid(av_PostScript::TPostScriptFormatReader), nullptr},
    {nOS::LibraryFileTypeProjectVector, nullptr, &typeid(av_file::TprojectVectorReaderOf<false>),
     &typeid(av_file::TprojectVectorWriterOf<false>)},
    {nOS::LibraryFileTypeProjectVectorText, nullptr, &typeid(av_file::TprojectVectorReaderOf<true>),
     &typeid(av_file::TprojectVectorWriterOf<true>)},
};

const TvectorFormatRow* OlderRowOf(int32_t code) {
    for (const TvectorFormatRow& row : VectorFormatTable()) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// The class of what a maker made, by its mangled name; "nothing" for no object.
template <typename Made> std::string ClassOf(const Made& made) {
    return made == nullptr ? "nothing" : typeid(*made).name();
}

TEST(FormatRegistry, EveryCodeReachesItsClassesThroughBothFronts) {
    for (const FrontRow& want : Expected) {
        SCOPED_TRACE("file type " + std::to_string(want.code));
        const TvectorFormatRow* older = OlderRowOf(want.code);
        ASSERT_EQ(older != nullptr, want.olderFront != nullptr);
        if (older != nullptr) {
            ASSERT_NE(older->make, nullptr);
            EXPECT_EQ(ClassOf(older->make()), want.olderFront->name());
        }
        const av_file::TvecFormatRow* newer = av_file::VecFormatOf(want.code);
        ASSERT_EQ(newer != nullptr, want.newerReader != nullptr || want.newerWriter != nullptr);
        if (newer == nullptr)
            continue;
        ASSERT_EQ(newer->makeReader != nullptr, want.newerReader != nullptr);
        ASSERT_EQ(newer->makeWriter != nullptr, want.newerWriter != nullptr);
        if (newer->makeReader != nullptr) {
            EXPECT_EQ(ClassOf(newer->makeReader()), want.newerReader->name());
        }
        if (newer->makeWriter != nullptr) {
            EXPECT_EQ(ClassOf(newer->makeWriter()), want.newerWriter->name());
        }
    }
}

// Each front's table holds the codes above and no others, and every row registered from
// formats/ is in the table of its front.
TEST(FormatRegistry, FrontsKnowExactlyTheServedCodesAndEveryRegisteredRow) {
    std::set<int32_t> olderCodes, newerCodes;
    for (const FrontRow& row : Expected) {
        if (row.olderFront != nullptr)
            olderCodes.insert(row.code);
        if (row.newerReader != nullptr || row.newerWriter != nullptr)
            newerCodes.insert(row.code);
    }
    std::set<int32_t> olderTable, newerTable;
    for (const TvectorFormatRow& row : VectorFormatTable())
        EXPECT_TRUE(olderTable.insert(row.code).second) << row.name;
    for (const av_file::TvecFormatRow& row : av_file::VecFormatTable())
        EXPECT_TRUE(newerTable.insert(row.code).second) << row.name;
    EXPECT_EQ(olderTable, olderCodes);
    EXPECT_EQ(newerTable, newerCodes);

    // A registered row is the one the front uses for its code: no row of the front's own
    // stands in its place.
    for (const TvectorFormatRow& row : RegisteredVectorFormats()) {
        const TvectorFormatRow* used = OlderRowOf(row.code);
        ASSERT_NE(used, nullptr) << row.name;
        EXPECT_EQ(used->make, row.make) << row.name;
        EXPECT_STREQ(used->name, row.name);
    }
    for (const av_file::TvecFormatRow& row : av_file::RegisteredVecFormats()) {
        const av_file::TvecFormatRow* used = av_file::VecFormatOf(row.code);
        ASSERT_NE(used, nullptr) << row.name;
        EXPECT_EQ(used->makeReader, row.makeReader) << row.name;
        EXPECT_EQ(used->makeWriter, row.makeWriter) << row.name;
        EXPECT_STREQ(used->name, row.name);
    }
}

} // namespace
