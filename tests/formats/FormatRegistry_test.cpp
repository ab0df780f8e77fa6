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
#include "formats/niReadBNA.h"
#include "formats/niReadCSV.h"
#include "formats/niReadDXF.h"
#include "formats/niReadGML.h"
#include "formats/niReadLin.h"
#include "formats/niReadLoc.h"
#include "formats/niReadMIF.h"
#include "formats/niReadNTF.h"
#include "formats/niReadSHP.h"
#include "formats/niReadVXP.h"
#include "formats/niReadXY.h"
#include "tests/support/TempFolder.h"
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
    // The `type_info` objects behind `typeid` last until the program ends, so a row can keep plain
    // pointers to them. Null means that the front must have nothing for the code, and the tests
    // check that as strictly as a class.
    const std::type_info* olderFront;
    const std::type_info* newerReader;
    // Independent of the reader: `FileTypeCsv` has a reader and null here, so its row in the newer
    // table must exist and have no writer maker.
    const std::type_info* newerWriter;
};

// The older front serves many formats through one template, so the class to expect is the instance
// for the format. `ConverterOf<TreadSHP>()` gives the type of `TconverterVectorFileOf<TreadSHP>`,
// which differs from the instance for any other format class.
template <typename Format> const std::type_info* ConverterOf() {
    return &typeid(TconverterVectorFileOf<Format>);
}

// Codes may share a class, as the two NTF codes share the `TreadNTF` converter, but each code
// needs its own row. A format added to a front's table without a row here makes the set
// comparisons of the second test fail. The `false` and `true` instances of the project vector
// classes are distinct types, so swapping those two codes is noticed.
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
    {FileTypeCsv, ConverterOf<TreadCSV>(), &typeid(av_file::TcsvReader), nullptr},
    {FileTypeNtfLandLine, ConverterOf<TreadNTF>(), nullptr, nullptr},
    {FileTypeArcInfoExport, nullptr, &typeid(av_e00::TE00FormatReader), nullptr},
    {FileTypeDigitalLineGraph, nullptr, &typeid(av_DLG::TDLGFormatReader), nullptr},
    {FileTypeTigerLine, nullptr, &typeid(av_TGR::TTigerFormatReader), nullptr},
    {FileTypeIdrisiVector, ConverterOf<TidrisiV>(), &typeid(av_file::TidrisiReader),
     &typeid(av_file::TidrisiWriter)},
    {FileTypeExport, &typeid(TexportVectorFile), nullptr, nullptr},
    {FileTypeUngenerate, ConverterOf<TreadLIN>(), nullptr, nullptr},
    {FileTypeGml, ConverterOf<niReadGML::Txml>(), &typeid(av_GML::TGmlFormatReader), nullptr},
    {FileTypeAtlas, ConverterOf<TreadBNA>(), &typeid(av_file::TbnaReader), nullptr},
    {nOS::LibraryFileTypeTopology, nullptr, &typeid(av_file::TtopologyReader), nullptr},
    {FileTypeQuarrybook, nullptr, &typeid(av_file::TdataLibraryReader), nullptr},
    {nOS::LibraryFileTypePostScript, nullptr, &typeid(av_PostScript::TPostScriptFormatReader), nullptr},
    {nOS::LibraryFileTypeEps, nullptr, &typeid(av_PostScript::TPostScriptFormatReader), nullptr},
    {nOS::LibraryFileTypeProjectVector, nullptr, &typeid(av_file::TprojectVectorReaderOf<false>),
     &typeid(av_file::TprojectVectorWriterOf<false>)},
    {nOS::LibraryFileTypeProjectVectorText, nullptr, &typeid(av_file::TprojectVectorReaderOf<true>),
     &typeid(av_file::TprojectVectorWriterOf<true>)},
};

// Gives the first row with the code, or null. A second row with the same code would stay hidden
// here, which is why the second test looks for duplicates itself.
const TvectorFormatRow* OlderRowOf(int32_t code) {
    // The row is taken by reference because its address is returned; the address of a copy would
    // be dead after the loop.
    for (const TvectorFormatRow& row : VectorFormatTable()) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// The class of what a maker made, by its mangled name; "nothing" for no object.
template <typename Made> std::string ClassOf(const Made& made) {
    // The null test has to come first, as `typeid` of a dereferenced null pointer to a polymorphic
    // class throws. Dereferencing matters too: `typeid(*made)` names the class of the object
    // itself, where `typeid(made)` would name only the pointer's type.
    return made == nullptr ? "nothing" : typeid(*made).name();
}

TEST(FormatRegistry, EveryCodeReachesItsClassesThroughBothFronts) {
    for (const FrontRow& want : Expected) {
        SCOPED_TRACE("file type " + std::to_string(want.code));
        const TvectorFormatRow* older = OlderRowOf(want.code);
        // Compares two yes-or-no answers, so a code is wrong both when its row is lacking and when
        // it has one unasked. It also guards the block below: once it has passed, a row that was
        // found implies that `want.olderFront` is not null. Being an assertion, it ends the test
        // at the first code that fails.
        ASSERT_EQ(older != nullptr, want.olderFront != nullptr);
        if (older != nullptr) {
            ASSERT_NE(older->make, nullptr);
            EXPECT_EQ(ClassOf(older->make()), want.olderFront->name());
        }
        const av_file::TvecFormatRow* newer = av_file::VecFormatOf(want.code);
        // One class is enough for a row to be due. `FileTypeAccess` has neither reader nor writer
        // here, so the newer front must not know it, and the loop goes on to the next code.
        ASSERT_EQ(newer != nullptr, want.newerReader != nullptr || want.newerWriter != nullptr);
        if (newer == nullptr)
            continue;
        // The makers are checked one by one because the row's presence does not tell which of them
        // it has. As above, agreement here makes the `name()` calls below valid.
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
        // The fronts serve different sets: `FileTypeAccess` goes into the older set alone,
        // `FileTypeTigerLine` into the newer set alone.
        if (row.olderFront != nullptr)
            olderCodes.insert(row.code);
        if (row.newerReader != nullptr || row.newerWriter != nullptr)
            newerCodes.insert(row.code);
    }
    std::set<int32_t> olderTable, newerTable;
    // `insert` reports false for a code already in the set. Without this check a duplicate row
    // would vanish in the set and the comparison below would still pass.
    for (const TvectorFormatRow& row : VectorFormatTable())
        EXPECT_TRUE(olderTable.insert(row.code).second) << row.name;
    for (const av_file::TvecFormatRow& row : av_file::VecFormatTable())
        EXPECT_TRUE(newerTable.insert(row.code).second) << row.name;
    // Equality of the sets catches a lost code and an extra one alike; the first test alone would
    // miss a code that `Expected` does not list.
    EXPECT_EQ(olderTable, olderCodes);
    EXPECT_EQ(newerTable, newerCodes);

    // A registered row is the one the front uses for its code: no row of the front's own
    // stands in its place.
    for (const TvectorFormatRow& row : RegisteredVectorFormats()) {
        const TvectorFormatRow* used = OlderRowOf(row.code);
        ASSERT_NE(used, nullptr) << row.name;
        // The maker itself is compared, not the class it makes, so another row that happens to
        // make the same class does not pass for the registered one.
        EXPECT_EQ(used->make, row.make) << row.name;
        // Compares the characters, since equal names may lie at different addresses.
        EXPECT_STREQ(used->name, row.name);
    }
    for (const av_file::TvecFormatRow& row : av_file::RegisteredVecFormats()) {
        const av_file::TvecFormatRow* used = av_file::VecFormatOf(row.code);
        ASSERT_NE(used, nullptr) << row.name;
        // Both makers must match, and null matches only null: a row registered with a reader alone
        // must be used without a writer.
        EXPECT_EQ(used->makeReader, row.makeReader) << row.name;
        EXPECT_EQ(used->makeWriter, row.makeWriter) << row.name;
        EXPECT_STREQ(used->name, row.name);
    }
}

// ---- damaged files

// An Idrisi polygon layer whose file ends inside the first part of its feature.
const std::string kCutIdrisi = "Vector Layer Name  : parcels\r\n"
                               "Vector Layer Type  : POLYGON\r\n"
                               "Reference System   : plane\r\n"
                               "Reference Units    : m\r\n"
                               "Feature Number     : 1\r\n"
                               "ID or Value        : 77\r\n"
                               "Number of Parts    : 1\r\n"
                               "Number of Vertices : 4\r\n"
                               "Coordinates (X,Y)  : 0  0\r\n"
                               "                   : 10  0\r\n";

// Writes each damaged text to a file, reads it to its end through the chosen reader, then looks
// for the message in the log. The objects read are ignored.
TEST(DamagedFiles, SayInTheLogWhichFileStoppedWhere) {
    struct Row {
        const char* label;
        const char* name;
        std::string text;
        int front; // 0 the older front, 1 the newer front, 2 the converter by itself
        // A message is split where it holds a byte offset that the row does not fix, as in the E00
        // and DXF rows.
        std::vector<const char*> said; // the parts of the one log line
    };
    // The text stops after the point's coordinates, with no group that closes the section or the
    // file.
    const std::string cutDxf = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nA\n10\n1\n20\n2\n";
    // The arc's header ends with a count of 5 vertices, but the one coordinate line holds two
    // pairs, hence "after 2 of 5 vertices".
    const std::string cutE00 = "EXP  0 /TMP/A.E00\nARC  2\n"
                               "         1         1         1         2         1         2         5\n"
                               "  0.000000E+00  0.000000E+00  1.000000E+00  1.000000E+00\n";
    // In the first row the header takes 10 bytes and the two points 4 each, so the third point is
    // missed at byte 18, the end of the file. The Idrisi text states 4 vertices and gives 2, so
    // vertex 3 is the one missing.
    const Row rows[] = {
        {"a BNA file ending inside an object", "x.bna", "\"a\",\"b\",3\n0,0\n1,1\n", 1,
         {"x.bna: reading stopped at byte 18: the file ends inside object 1"}},
        {"a BNA count that is no number", "c.bna", "\"a\",\"b\",three\n", 1,
         {"c.bna: reading stopped at byte 0: a header line whose point count is no whole number"}},
        {"an Idrisi file ending inside a feature (newer front)", "p.vxp", kCutIdrisi, 1,
         {"p.vxp: reading stopped: the file ends inside feature 1 (vertex 3 of 4 of part 1)"}},
        {"an Idrisi file ending inside a feature (older front)", "q.vxp", kCutIdrisi, 0,
         {"q.vxp: reading stopped: the file ends inside feature 1 (vertex 3 of 4 of part 1)"}},
        {"an E00 file ending inside an arc", "a.e00", cutE00, 1,
         {"a.e00: reading stopped at byte", "the file ends inside arc 1, after 2 of 5 vertices"}},
        {"a DXF file without its EOF group (newer front)", "d.dxf", cutDxf, 1,
         {"d.dxf: reading stopped at byte", "the file ends without its EOF group"}},
        {"a DXF file without its EOF group (older front)", "e.dxf", cutDxf, 0,
         {"e.dxf: reading stopped at byte", "the file ends without its EOF group"}},
        {"an XY file naming a point it never defined", "u.xy", "xy,nowhere\n", 2,
         {"u.xy: the line at byte 0: undefined reference point [nowhere]"}},
    };
    testsupport::TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Lines left by the row before would otherwise be counted for this one.
        ClearVectorLogLines();
        const std::string path = folder.write(row.name, row.text);
        if (row.front == 1) {
            av_file::TvectorFile front;
            front.Open(path);
            // The box is far wider than the samples' coordinates, so no object is left out for its
            // position and the reading gets as far as the damage.
            while (front.NextObjectInBox(-1e9, -1e9, 1e9, 1e9)) {
            }
            front.Close();
        } else if (row.front == 2) {
            Treadxy reader;
            ASSERT_TRUE(reader.OpenFile(path));
            gobRecPtr obj = NewObjectRecord();
            while (reader.ReadObject(obj.get())) {
            }
        } else {
            Tvector front;
            // A refusal to open is no failure in itself: the log is checked either way.
            if (front.Open(path)) {
                gobRecPtr obj = NewObjectRecord();
                while (front.ReadObject(obj.get())) {
                }
            }
        }
        int matching = 0;
        for (const std::string& line : VectorLogLines()) {
            // All parts must stand in the same line; parts spread over several lines do not count.
            bool all = true;
            for (const char* part : row.said)
                all = all && line.find(part) != std::string::npos;
            matching += all ? 1 : 0;
        }
        // Exactly one: 0 means that the damage went unreported, 2 that it was reported twice.
        EXPECT_EQ(matching, 1) << "log: " << ::testing::PrintToString(VectorLogLines());
    }
    ClearVectorLogLines();
}

} // namespace
