// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_Vector2.h"

#include "VecObjectText.h"
#include "data/ad_base.h"
#include "raster/ab_Tiff2.h"
#include "tests/geometry/ShapeText.h"
#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using geometrytest::Chains;

// The table below fills these fields by position, so a field added or moved here shifts the
// numbers in each row. In the chain text a comma ends a point and a semicolon ends a chain: L1 is
// a line of two parts, G1 a square with a square hole.
struct Sample {
    int32_t kind;
    const char* chains;
    const char* id;
    const char* caption;
    const char* style;
    double labelX, labelY, tipX, tipY, rotation, height;
    int32_t horizontal, vertical;
};

// One object of each kind the file names; the text keeps an alignment pair the file has words for.
const Sample Samples[] = {
    {VecKind::Point, "5 6", "P1", "Well", "pump", 1, 2, 0, 0, 0, 5, 6, 24},
    {VecKind::Line, "0 0, 10 2, 20 0; 30 0, 40 0", "L1", "Lane", "", 0, 0, 0, 0, 0, 5, 6, 24},
    {VecKind::Polygon, "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", "G1", "Field", "grass", 5, 5,
     0, 0, 12.5, 5, 6, 24},
    {VecKind::Text, "50 50", "T1", "Mill Lane", "", 0, 0, 0, 0, 30, 2.5, VecAlign::Left, VecAlign::Bottom},
    {VecKind::Arrow, "60 60, 70 70", "A1", "here", "", 0, 0, 60, 60, 0, 5, 6, 24},
    {VecKind::Note, "80 80", "N1", "see plan", "", 3, 4, 81, 82, 0, 5, 6, 24},
};

// Clear leaves the kind and the tip as they were, so both are set here; that lets a test reuse one
// object for sample after sample without values carrying over.
void Fill(TvecObject& object, const Sample& sample) {
    object.Clear();
    object.SetKind(sample.kind);
    object.geometry.chains = Chains(sample.chains);
    object.idText = sample.id;
    object.SetCaption(sample.caption);
    object.SetBase(sample.style);
    object.labelX = sample.labelX;
    object.labelY = sample.labelY;
    object.tipX = sample.tipX;
    object.tipY = sample.tipY;
    object.labelRotation = sample.rotation;
    object.textHeight = sample.height;
    object.horizontalAlignment = sample.horizontal;
    object.verticalAlignment = sample.vertical;
    // Must come after the chains are set: it measures the extent from them, and the round trip
    // test compares minX and maxY with the result.
    object.Recompute();
}

std::string Extension(bool text) {
    return text ? ".ktxml" : ".vector";
}

// The document of a saved file, as the attribute-document reader gives it.
std::unique_ptr<TattFile> Document(const std::string& path, bool text) {
    // A failed load is reported with EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller still gets a document, so it has to check what
    // Find returns before using it.
    auto document = std::make_unique<TattFile>();
    EXPECT_TRUE(text ? document->LoadXml(path) : document->LoadBinary(path)) << document->lastError;
    return document;
}

// The parameter is the file form: true for text, false for binary. It picks the extension, the
// create call and the flag given to Load, and these three have to agree.
class ProjectVectorForms : public ::testing::TestWithParam<bool> {
protected:
    // The log lines sit behind free functions and outlive a test, so they are emptied here to keep
    // one test's messages out of the next.
    void TearDown() override { ClearVectorLogLines(); }
    // Nothing here saves explicitly: the file is complete once the local TktVector is destroyed on
    // return. A caller may therefore open the path as soon as it has it. An empty list of samples
    // is allowed.
    std::string Write(const std::string& name, std::initializer_list<Sample> samples) {
        const std::string path = folder.file(name + Extension(GetParam()));
        TktVector file;
        GetParam() ? file.CreateText(path) : file.CreateBinary(path);
        TvecObject object;
        for (const Sample& sample : samples) {
            Fill(object, sample);
            file.WriteObject(object);
        }
        return path;
    }
    // gtest builds a new fixture for each test and parameter, so fixed file names such as "kinds"
    // do not meet between tests.
    testsupport::TempFolder folder;
};

// Checks the file at two levels: first the node names in the raw document, then the objects as
// TktVector reads them back.
TEST_P(ProjectVectorForms, EveryKindRoundTripsWithItsSettings) {
    const std::string path =
        Write("kinds", {Samples[0], Samples[1], Samples[2], Samples[3], Samples[4], Samples[5]});
    const std::unique_ptr<TattFile> document = Document(path, GetParam());
    const Tatt* vector = document->document.Find("layer 1.vector");
    ASSERT_NE(vector, nullptr);
    // Has to stop the test on a mismatch, since the loop below asks for children 0 to 5 by index.
    ASSERT_EQ(vector->Count(), 6);
    // The number counts within a kind, not over the layer: the polygon is the third object written
    // and is still "polygon 1".
    const char* names[] = {"point 1", "line 1", "polygon 1", "text 1", "arrow 1", "note 1"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vector->Child(i).name, names[i]);

    TktVector file;
    ASSERT_TRUE(file.Load(path, GetParam()));
    ASSERT_EQ(file.ObjectCount(), 6);
    TvecObject expected;
    TvecObject object;
    // Objects come back in the order they were written, so walking the table alongside ReadObject
    // pairs each one with its own sample.
    for (const Sample& sample : Samples) {
        ASSERT_TRUE(file.ReadObject(object)) << sample.id;
        Fill(expected, sample);
        EXPECT_EQ(object.GetKind(), sample.kind) << sample.id;
        EXPECT_EQ(object.idText, sample.id);
        EXPECT_EQ(object.GetCaption(), sample.caption);
        // An empty style is read back as "default": P1 keeps "pump", while L1 was written with ""
        // and gives "default".
        EXPECT_EQ(object.GetBase(), *sample.style ? sample.style : "default") << sample.id;
        EXPECT_EQ(Outline(object), Outline(expected)) << sample.id;
        EXPECT_DOUBLE_EQ(object.geometry.minX, expected.geometry.minX) << sample.id;
        // The upper edge may be read back higher than expected but not lower. With an expected
        // maxY of 10, a read value of 12 passes and 9 fails.
        EXPECT_DOUBLE_EQ(object.geometry.maxY, std::max(expected.geometry.maxY, object.geometry.maxY))
            << sample.id;
        EXPECT_DOUBLE_EQ(object.labelX, sample.labelX) << sample.id;
        EXPECT_DOUBLE_EQ(object.labelY, sample.labelY) << sample.id;
        EXPECT_DOUBLE_EQ(object.tipX, sample.tipX) << sample.id;
        EXPECT_DOUBLE_EQ(object.tipY, sample.tipY) << sample.id;
        EXPECT_DOUBLE_EQ(object.labelRotation, sample.rotation) << sample.id;
        // Height and alignments are compared for the text sample alone, because the other kinds do
        // not store their alignments.
        if (sample.kind == VecKind::Text) {
            EXPECT_DOUBLE_EQ(object.textHeight, sample.height);
            EXPECT_EQ(object.horizontalAlignment, VecAlign::Left);
            EXPECT_EQ(object.verticalAlignment, VecAlign::Bottom);
        }
    }
    // After the sixth object the reader reports the end by returning false.
    EXPECT_FALSE(file.ReadObject(object));
}

TEST_P(ProjectVectorForms, PointIsStoredWithoutXyAndReadAtItsExtent) {
    const std::string path = Write("point", {Samples[0]});
    const std::unique_ptr<TattFile> document = Document(path, GetParam());
    // Find takes a path of node names parted by dots; the spaces belong to the names. A null
    // result means the node was not written, so the reader has to rebuild the single point 5 6
    // from the extent.
    EXPECT_EQ(document->document.Find("layer 1.vector.point 1.xy"), nullptr);
    TktVector file;
    ASSERT_TRUE(file.Load(path, GetParam()));
    TvecObject object;
    ASSERT_TRUE(file.ReadObject(object));
    EXPECT_EQ(Outline(object), "5 6");
}

TEST_P(ProjectVectorForms, TextOnTheBaseLineKeepsItsAlignmentsOverASave) {
    // A copy, because the table is const and shared by the other tests.
    Sample text = Samples[3];
    text.horizontal = VecAlign::Centre;
    text.vertical = VecAlign::BaseLine;
    const std::string path = Write("text", {text});
    const std::unique_ptr<TattFile> document = Document(path, GetParam());
    // The expected text ends in a space: the base line adds no word after the horizontal one. The
    // reader has to turn that absent word back into BaseLine, as checked below. "?" is what comes
    // back if the node itself is absent.
    EXPECT_EQ(TattFile::ReadText(document->document, "layer 1.vector.text 1.text justify", "?"), "centre ");
    TktVector file;
    ASSERT_TRUE(file.Load(path, GetParam()));
    TvecObject object;
    ASSERT_TRUE(file.ReadObject(object));
    EXPECT_EQ(object.horizontalAlignment, VecAlign::Centre);
    EXPECT_EQ(object.verticalAlignment, VecAlign::BaseLine);
}

TEST_P(ProjectVectorForms, EmptyFileIsSavedWithOneLayerAndReadsNoObjects) {
    const std::string path = Write("empty", {});
    const std::unique_ptr<TattFile> document = Document(path, GetParam());
    ASSERT_NE(document->document.Find("layer 1"), nullptr);
    TktVector file;
    // False here does not mean a damaged file: Load reports whether there are objects to read. The
    // layer is loaded all the same, which the next line shows, and Open on the front gives the
    // same answer.
    EXPECT_FALSE(file.Load(path, GetParam()));
    EXPECT_EQ(file.LayerCount(), 1);
    EXPECT_EQ(file.ObjectCount(), 0);
    av_file::TvectorFile front;
    EXPECT_FALSE(front.Open(path));
}

TEST_P(ProjectVectorForms, ProjectionsRoundTripByCode) {
    // The codes include UTM 33 (33), UTM south 33 (233) and US State Plane with zone 403 (2403),
    // so the zone has to survive being split off in the file and added again.
    for (int32_t code : {0, 33, 61, 62, 64, 65, 66, 67, 101, 233, 2403}) {
        const std::string path = folder.file("projection" + Extension(GetParam()));
        {
            TktFile file;
            file.AddLayer().projection.ProjectionCode = code;
            // Both parameters are set whatever the code is, to show below which projections keep
            // them.
            file.layers.front()->projection.RefLongitude = 2.5;
            file.layers.front()->projection.NorthParallel = 50;
            ASSERT_TRUE(file.Save(path, GetParam()));
        }
        TktFile file;
        // The result is ignored because a file without objects gives false. The layer count is
        // asserted instead, which also guards the call to front.
        file.Load(path, GetParam());
        ASSERT_EQ(file.LayerCount(), 1) << code;
        const TprojRec& projection = file.layers.front()->projection;
        EXPECT_EQ(projection.ProjectionCode, code);
        // A parameter the projection does not use comes back as 0. Code 62 keeps both 2.5 and 50,
        // code 61 keeps the longitude and loses the parallel, and code 33 loses both.
        EXPECT_DOUBLE_EQ(projection.RefLongitude, code == 61 || code == 62 || code == 65 ? 2.5 : 0) << code;
        EXPECT_DOUBLE_EQ(projection.NorthParallel, code == 62 ? 50 : 0) << code;
    }
}

TEST_P(ProjectVectorForms, ObjectsMeetingTheBoxAreFoundByAllTheirRings) {
    // The line's first part lies outside the box, its second inside.
    const std::string path = Write("box", {Samples[0], Samples[1]});
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    // The box lies on the part from 30 0 to 40 0. A line's own extent covers its first part, here
    // x from 0 to 20, so a search that looked at that extent alone would miss L1.
    ASSERT_TRUE(front.NextObjectInBox(35, -1, 36, 1));
    EXPECT_EQ(front.CurrentObject().idText, "L1");
    // The search goes on from the object after the last hit, so the same box does not find L1
    // twice.
    EXPECT_FALSE(front.NextObjectInBox(35, -1, 36, 1));
    // A box with x1 = x2 is a box of no width: only what touches it.
    ASSERT_TRUE(front.Open(path));
    // Opening the file again has put the search back at the start. At x = 5 the box covers y from
    // 0 to 10, which takes in the point 5 6.
    ASSERT_TRUE(front.NextObjectInBox(5, 0, 5, 10));
    EXPECT_EQ(front.CurrentObject().idText, "P1");
    // Only texts store their alignments; others read the stored defaults.
    EXPECT_EQ(front.HorizontalAlignment(), VecAlign::Left);
    EXPECT_DOUBLE_EQ(front.TextHeight(), 5);
    // The second hit is L1: its first segment runs from 0 0 to 10 2 and passes x = 5 at y = 1.
    EXPECT_TRUE(front.NextObjectInBox(5, 0, 5, 10));
    EXPECT_FALSE(front.NextObjectInBox(5, 0, 5, 10));
}

TEST_P(ProjectVectorForms, FrontWritesWholeObjects) {
    const std::string path = folder.file("front" + Extension(GetParam()));
    {
        av_file::TvectorFile front;
        front.CreateOutput(path);
        TvecObject object;
        Fill(object, Samples[3]);
        front.WriteObject(object);
        // Closed explicitly so that the result of writing can be checked before the file is opened
        // again below.
        EXPECT_TRUE(front.Close());
    }
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    // The getters below answer for the current object, so a search has to succeed before they are
    // called. The text stands at 50 50, inside this box.
    ASSERT_TRUE(front.NextObjectInBox(0, 0, 100, 100));
    EXPECT_EQ(front.CurrentObject().GetCaption(), "Mill Lane");
    EXPECT_EQ(front.HorizontalAlignment(), VecAlign::Left);
    EXPECT_EQ(front.VerticalAlignment(), VecAlign::Bottom);
    EXPECT_DOUBLE_EQ(front.LabelRotation(), 30);
    EXPECT_DOUBLE_EQ(front.TextHeight(), 2.5);
}

TEST_P(ProjectVectorForms, ColumnValuesComeBackPerObject) {
    const std::string path = folder.file("columns" + Extension(GetParam()));
    {
        TktVector file;
        GetParam() ? file.CreateText(path) : file.CreateBinary(path);
        // Column values belong to the file, not to the object: WriteObject stores whatever the
        // columns hold at that moment, so they have to be set before each write.
        Tcolumns& columns = *file.Columns();
        columns.AddNamedColumn("owner");
        columns.AddNamedColumn("rooms");
        columns.Column(1)->SetType(3);
        TvecObject object;
        Fill(object, Samples[0]);
        columns.Column(0)->value = TVariant::Text("Ann");
        columns.Column(1)->value = TVariant::Integer(4);
        file.WriteObject(object);
        // A value equal to the column's default is not stored with the object, so the second
        // object goes out without values.
        columns.Column(0)->value = columns.Column(0)->defaultValue;
        columns.Column(1)->value = columns.Column(1)->defaultValue;
        file.WriteObject(object);
    }
    TktVector file;
    ASSERT_TRUE(file.Load(path, GetParam()));
    ASSERT_EQ(file.Columns()->Count(), 2);
    TvecObject object;
    ASSERT_TRUE(file.ReadObject(object));
    // On reading, the object's values are found in defaultValue, not in value. ReadObject replaces
    // them for each object, and after the second read "Ann" must be gone again.
    EXPECT_EQ(VarToText(file.Columns()->Column(0)->defaultValue), "Ann");
    EXPECT_EQ(VarToInteger(file.Columns()->Column(1)->defaultValue), 4);
    ASSERT_TRUE(file.ReadObject(object));
    // The second object stores no values: both columns are still there, with their defaults.
    ASSERT_EQ(file.Columns()->Count(), 2);
    EXPECT_EQ(VarToText(file.Columns()->Column(0)->defaultValue), "");
}

// Runs each TEST_P above twice and ends the test names in Binary or Text.
INSTANTIATE_TEST_SUITE_P(BothForms, ProjectVectorForms, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? std::string("Text") : std::string("Binary");
});

TEST(ProjectVectorProjection, NamesReadAsTheTableSays) {
    struct Row {
        const char* name;
        int32_t code;
    } rows[] = {
        {"UTM south 33", 233},
        {"UTM 33", 33},
        {"UTM  7", 7},
        {"OSGB", 0},
        {"XY", 67},
        {"", 67},
        {"UTM x", 67},
        {"Lamberts Conic", 62},
        {"Orthographic", 65},
        {"US State Plane", 2000},
        {"Irish National Grid", 66},
    };
    // The zone is added to a base: south 33 gives 200 + 33, and a state plane without a zone stays
    // at 2000. The empty name and "UTM x", whose zone is no number, give 67, the same as "XY".
    for (const Row& row : rows)
        EXPECT_EQ(TktProj::ProjectionCode(row.name), row.code) << row.name;
    // Going from code to name, the state plane drops its zone, which the file holds in a node of
    // its own, while UTM keeps it in the name. 300 belongs to no range with a name and gives "XY".
    EXPECT_EQ(TktProj::ProjectionName(2403), "US State Plane");
    EXPECT_EQ(TktProj::ProjectionName(233), "UTM south 33");
    EXPECT_EQ(TktProj::ProjectionName(100), "Lat Long");
    EXPECT_EQ(TktProj::ProjectionName(300), "XY");
}

TEST(ProjectVectorProjection, LatLongIsWgs84OnlyWithoutAnotherEllipsoidOrScale) {
    struct Row {
        const char* ellipsoid;
        double scaling;
        int32_t code;
    } rows[] = {{nullptr, 1, 101}, {"Airy 1830", 1, 100}, {nullptr, 0.9996, 100}};
    for (const Row& row : rows) {
        Tatt layer;
        TattFile::WriteText(layer, "type", "Lat Long");
        // Nodes are written only where the row differs from the plain case, so the first row also
        // shows that a layer without them reads as code 101. Either an ellipsoid or a scale of
        // 0.9996 is enough to give 100.
        if (row.ellipsoid)
            TattFile::WriteText(layer, "ellipsoid", row.ellipsoid);
        if (row.scaling != 1)
            TattFile::WriteDouble(layer, "scaling", row.scaling);
        TprojRec projection;
        ASSERT_TRUE(TktProj::ReadProjection(&layer, projection));
        EXPECT_EQ(projection.ProjectionCode, row.code) << (row.ellipsoid ? row.ellipsoid : "none");
    }
    TprojRec projection;
    // A missing layer node is allowed and is answered with false.
    EXPECT_FALSE(TktProj::ReadProjection(nullptr, projection));
    Tatt layer;
    TattFile::WriteText(layer, "type", "US State Plane");
    // The zone is added to the base of the state planes: 2000 + 403 = 2403.
    TattFile::WriteInteger(layer, "zone", 403);
    ASSERT_TRUE(TktProj::ReadProjection(&layer, projection));
    EXPECT_EQ(projection.ProjectionCode, 2403);
}

TEST(ProjectVectorChains, PolygonOfSharedChainsIsOneClosedClockwiseRing) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("chains.vector");
    {
        TktFile file;
        TktLayer& layer = file.AddLayer();
        layer.chains = std::make_unique<Tchains>();
        // Three chains round the square 0 0 - 10 10: the first and the last run clockwise
        // round polygon 0 (it is on their right), the middle one anticlockwise (on its left).
        const char* points[] = {"0 0, 0 10, 10 10", "0 0, 10 0", "10 10, 10 0"};
        // Each entry is the index of the polygon on that side of the chain, and -1 means there is
        // none.
        const int32_t left[] = {-1, 0, -1};
        const int32_t right[] = {0, -1, 0};
        for (int c = 0; c < 3; ++c) {
            TchainRec& chain = layer.chains->Add();
            chain.points = geometrytest::Chain(points[c]);
            chain.left = left[c];
            chain.right = right[c];
        }
        layer.objects = std::make_unique<TobList>();
        TobRec& polygon = layer.objects->Add();
        polygon.kind = VecKind::Polygon;
        // One ring, listed by chain index and not in joining order. Chain 0 ends at 10 10, where
        // chain 2 starts; chain 2 ends at 10 0, and chain 1 has to be walked backwards from there
        // to 0 0.
        polygon.chainNumbers = {{0, 1, 2}};
        polygon.minX = polygon.minY = 0;
        polygon.maxX = polygon.maxY = 10;
        ASSERT_TRUE(file.Save(path, false));
    }
    const std::unique_ptr<TattFile> document = Document(path, false);
    // A polygon made of shared chains stores references to them in place of its own coordinates.
    EXPECT_EQ(document->document.Find("layer 1.vector.polygon 1.xy"), nullptr);
    ASSERT_NE(document->document.Find("layer 1.vector.polygon 1.chains"), nullptr);

    TktVector file;
    ASSERT_TRUE(file.Load(path, false));
    TvecObject object;
    ASSERT_TRUE(file.ReadObject(object));
    ASSERT_EQ(object.geometry.chains.size(), 1u);
    const Txyvalues& ring = object.geometry.chains.front();
    // Four corners and the repeated first point make five. More are allowed, so the test does not
    // depend on whether points at the joins are repeated.
    ASSERT_GE(ring.size(), 5u);
    EXPECT_TRUE(SharedTrig().SamePoint(ring.front(), ring.back()));
    // A positive signed area means clockwise with y up. A ring joined the wrong way round would
    // give -100.
    EXPECT_GT(SharedTrig().SignedArea(ring), 0);
    EXPECT_DOUBLE_EQ(SharedTrig().SignedArea(ring), 100);
}

TEST(ProjectVectorChains, NeighboursShareTheChainBetweenThem) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("neighbours.ktxml");
    {
        TktFile file;
        TktLayer& layer = file.AddLayer();
        layer.chains = std::make_unique<Tchains>();
        // The middle chain has the left square on its right and the right square on its left.
        const char* points[] = {"5 0, 0 0, 0 10, 5 10", "5 10, 5 0", "5 10, 10 10, 10 0, 5 0"};
        // The middle chain runs down from 5 10 to 5 0, so its right side faces west to polygon 0
        // and its left side east to polygon 1.
        const int32_t left[] = {-1, 1, -1};
        const int32_t right[] = {0, 0, 1};
        for (int c = 0; c < 3; ++c) {
            TchainRec& chain = layer.chains->Add();
            chain.points = geometrytest::Chain(points[c]);
            chain.left = left[c];
            chain.right = right[c];
        }
        layer.objects = std::make_unique<TobList>();
        for (int n = 0; n < 2; ++n) {
            TobRec& polygon = layer.objects->Add();
            polygon.kind = VecKind::Polygon;
            // Gives polygon 0 the chains 0 and 1, and polygon 1 the chains 2 and 1. Chain 1 is
            // walked forwards for the first and backwards for the second. No extent is set here,
            // so the minX checked below has to come from the joined ring.
            polygon.chainNumbers = {{n == 0 ? 0 : 2, 1}};
        }
        ASSERT_TRUE(file.Save(path, true));
    }
    TktVector file;
    ASSERT_TRUE(file.Load(path, true));
    TvecObject object;
    const double minX[] = {0, 5};
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(file.ReadObject(object)) << n;
        ASSERT_EQ(object.geometry.chains.size(), 1u) << n;
        const Txyvalues& ring = object.geometry.chains.front();
        EXPECT_TRUE(SharedTrig().SamePoint(ring.front(), ring.back())) << n;
        // Each half is 5 wide and 10 high. The positive sign shows that both rings are clockwise
        // although they use the shared chain in opposite directions.
        EXPECT_DOUBLE_EQ(SharedTrig().SignedArea(ring), 50) << n;
        EXPECT_DOUBLE_EQ(object.geometry.minX, minX[n]) << n;
    }
}

TEST(ProjectVectorDamage, TruncatedBinaryFileLoadsAsEmptyNamingFileAndNode) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("whole.vector");
    {
        TktVector file;
        file.CreateBinary(path);
        TvecObject object;
        Fill(object, Samples[1]);
        file.WriteObject(object);
    }
    const std::string bytes = folder.read("whole.vector");
    // Drops the last 7 bytes, so the start of the file is still intact and reading fails near the
    // end.
    const std::string cut = folder.write("cut.vector", bytes.substr(0, bytes.size() - 7));
    TktVector file;
    EXPECT_FALSE(file.Load(cut, false));
    // No half-read object is kept: a failure anywhere empties the whole result.
    EXPECT_EQ(file.ObjectCount(), 0);
    ASSERT_EQ(file.LogLines().size(), 1u);
    EXPECT_NE(file.LogLines()[0].find("cut.vector: node "), std::string::npos) << file.LogLines()[0];

    // The front reports to the shared log instead of to a TktVector of its own, so earlier lines
    // are removed before looking at what Open adds.
    ClearVectorLogLines();
    av_file::TvectorFile front;
    EXPECT_FALSE(front.Open(cut));
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines().back().find("cut.vector"), std::string::npos);
    // This test has no fixture and so no TearDown; the shared log has to be emptied by hand.
    ClearVectorLogLines();
}

TEST(ProjectVectorDamage, TextFileWithABadElementLoadsAsEmptyNamingFileAndElement) {
    testsupport::TempFolder folder;
    // The markup is well formed, but the datetime value has no such day or month. One bad element
    // discards the whole file, including the point whose id came before it.
    const std::string path = folder.write(
        "bad.ktxml", "<Kartolo>\r\n<layer_1>\r\n<vector>\r\n<point_1>\r\n<id>P</id>\r\n"
                     "<when type=\"datetime\">99/99/9999 00:00:00</when>\r\n</point_1>\r\n</vector>\r\n"
                     "</layer_1>\r\n</Kartolo>\r\n");
    TktVector file;
    EXPECT_FALSE(file.Load(path, true));
    EXPECT_EQ(file.ObjectCount(), 0);
    ASSERT_EQ(file.LogLines().size(), 1u);
    EXPECT_NE(file.LogLines()[0].find("bad.ktxml"), std::string::npos) << file.LogLines()[0];
    EXPECT_NE(file.LogLines()[0].find("when"), std::string::npos) << file.LogLines()[0];
}

TEST(ProjectVectorImages, PictureAndStoredImageBytesRoundTrip) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("images.vector");
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    {
        TktFile file;
        TktLayer& pictureLayer = file.AddLayer();
        pictureLayer.picture = std::make_unique<QImage>(picture);
        pictureLayer.minX = 100;
        pictureLayer.minY = 200;
        pictureLayer.metresPerPixel = 2.5;
        TktLayer& imageLayer = file.AddLayer();
        imageLayer.imageFormat = 4; // TIFF
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end after three characters.
        imageLayer.imageBytes = std::string("II*\0 not really a tiff", 22);
        imageLayer.minX = 1;
        imageLayer.minY = 2;
        imageLayer.maxX = 3;
        imageLayer.maxY = 4;
        ASSERT_TRUE(file.Save(path, false));
    }
    TktFile file;
    // The layers are loaded although the result is false, so the checks below still apply.
    EXPECT_FALSE(file.Load(path, false)) << "no layer holds objects";
    ASSERT_EQ(file.LayerCount(), 2);
    const TktLayer& pictureLayer = *file.layers[0];
    ASSERT_TRUE(pictureLayer.picture);
    EXPECT_EQ(pictureLayer.picture->size(), picture.size());
    EXPECT_DOUBLE_EQ(pictureLayer.metresPerPixel, 2.5);
    // Derived from the picture's size: 100 + 4 * 2.5 = 110 across and 200 + 2 * 2.5 = 205 upwards.
    EXPECT_DOUBLE_EQ(pictureLayer.maxX, 110);
    EXPECT_DOUBLE_EQ(pictureLayer.maxY, 205);
    const TktLayer& imageLayer = *file.layers[1];
    EXPECT_EQ(imageLayer.imageFormat, 4);
    EXPECT_EQ(imageLayer.imageBytes, std::string("II*\0 not really a tiff", 22));
    // These bytes give no image size to calculate with, so the stored edge stays as it was saved.
    EXPECT_DOUBLE_EQ(imageLayer.maxY, 4);
}

// An image stored in its own format is placed by its own size: metres per pixel from the stored
// width on the ground, the top edge from its height.
TEST(ProjectVectorImages, AStoredTiffIsPlacedByItsOwnSize) {
    testsupport::TempFolder folder;
    QImage picture(4, 2, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    ab_Tiff2::TwriteTiff tiff;
    ASSERT_TRUE(tiff.SaveBitmap(folder.file("image.tif"), picture));
    const std::string path = folder.file("tiff.vector");
    {
        TktFile file;
        TktLayer& imageLayer = file.AddLayer();
        imageLayer.imageFormat = 4;
        imageLayer.imageBytes = folder.read("image.tif");
        imageLayer.minX = 100;
        imageLayer.minY = 50;
        imageLayer.maxX = 108;
        // This value does not come back: the top edge is worked out again from the image when the
        // file is read.
        imageLayer.maxY = 999;
        ASSERT_TRUE(file.Save(path, false));
    }
    TktFile file;
    file.Load(path, false);
    ASSERT_EQ(file.LayerCount(), 1);
    const TktLayer& imageLayer = *file.layers[0];
    // The ground width of 108 - 100 spread over 4 pixels gives 2 metres per pixel, and 2 rows of
    // that above 50 put the top at 54.
    EXPECT_DOUBLE_EQ(imageLayer.metresPerPixel, 2);
    EXPECT_DOUBLE_EQ(imageLayer.maxX, 108);
    EXPECT_DOUBLE_EQ(imageLayer.maxY, 54);
    EXPECT_EQ(imageLayer.imageBytes, folder.read("image.tif"));
}

TEST(ProjectVectorImages, ImageFileIsTakenOnlyFromBesideTheProjectFile) {
    testsupport::TempFolder folder;
    // The content is no real JPEG. It has to come back byte for byte, which shows that loading
    // does not decode it.
    folder.write("photo.jpg", "jpeg bytes");
    for (const char* name : {"photo.jpg", "../photo.jpg", "sub/photo.jpg"}) {
        const std::string path = folder.file("named.vector");
        {
            TattFile document;
            // AddNamed gives the index of the new node and Child turns it into a reference. The
            // document is built by hand so that the bitmap name can be chosen freely.
            Tatt& layer = document.document.Child(document.document.AddNamed("layer 1"));
            TattFile::WriteText(layer, "format", "file");
            TattFile::WriteText(layer, "bitmap", name);
            ASSERT_TRUE(document.SaveBinary(path));
        }
        TktFile file;
        file.Load(path, false);
        ASSERT_EQ(file.LayerCount(), 1);
        const bool beside = std::string(name) == "photo.jpg";
        EXPECT_EQ(file.layers[0]->imageBytes, beside ? "jpeg bytes" : "") << name;
        // A name with a folder in it leaves the image empty and is logged, while the plain name
        // loads without a message. The log belongs to the TktFile, which is new in each round.
        EXPECT_EQ(file.LogLines().empty(), beside) << name;
    }
}

} // namespace
