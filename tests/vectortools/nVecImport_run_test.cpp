// SPDX-License-Identifier: GPL-3.0-or-later
// The import and export wizard's runs: every pair of codes the menus reach, driven through the
// pages with preset values, the outputs read back.
#include "vectortools/nVecImport.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/Mounts.h"
#include "surface/nVecDecimal.h"
#include "surface/nVecImport1.h"
#include "surface/nVecImport2.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ForeignVectorFiles.h"
#include "tests/support/ImageCompare.h"
#include "tests/vector/ObjectText.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/nVector.h"
#include "vectortools/nVecExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using vectortest::ReadObjects;
using vectortest::WriteObjects;

gobRecPtr Object(uint8_t kind, const std::string& coordinates, const std::string& id = {}) {
    gobRecPtr obj = ObjectFromText(kind, coordinates);
    SetObjectString(obj->id, id);
    SetObjectString(obj->name, id);
    return obj;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class WizardRun : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.path() + "tmp");
        SetTempFolder(m_folder.path() + "tmp/");
    }
    void TearDown() override {
        while (ProgressWindow())
            ProgressClose();
        platform::SetMountedVolumesForTests(std::nullopt);
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }

    // A small drawing in degrees: a line, a polygon and a point symbol.
    std::string Mixed(const std::string& name = "mixed.dra") {
        std::vector<gobRecPtr> objects;
        objects.push_back(Object(ObjectLine, "1 50, 1.5 50.5, 2 50.25", "road"));
        objects.push_back(Object(ObjectPolygon, "1 50, 2 50, 2 51, 1 51, 1 50", "field"));
        objects.push_back(Object(ObjectPoint, "1.25 50.75", "well"));
        const std::string path = m_folder.file(name);
        WriteObjects(path, objects);
        return path;
    }

    // A wizard whose pages hold a source and a target, as the user leaves them.
    std::unique_ptr<TvecImport> Wizard(int32_t code, bool exportMode, const std::string& source,
                                       const std::string& target, bool preview = false) {
        auto wizard = std::make_unique<TvecImport>(code, exportMode);
        wizard->ShowStep(1);
        wizard->SourcePage->UseSourceFile(source);
        wizard->NextButtonClick();
        while (wizard->CurrentStep() < wizard->TargetStep)
            wizard->NextButtonClick();
        wizard->TargetPage->TargetFile = target;
        wizard->TargetPage->PreviewBox->setChecked(preview);
        return wizard;
    }

    static std::vector<uint8_t> Kinds(const std::string& path) {
        std::vector<uint8_t> kinds;
        for (const gobRecPtr& obj : ReadObjects(path))
            kinds.push_back(obj->kind);
        return kinds;
    }

    std::string m_savedTemp;
};

// Each export code of the menu writes the drawing, and (where it is a source too) the import of
// what it wrote gives the objects back.
TEST_F(WizardRun, EveryMenuCodePairConvertsAndReadsBack) {
    const std::string drawing = Mixed();
    const struct {
        const char* label;
        int32_t code;
        size_t exported;  // objects read back from the export (through the vector front)
        bool importsBack; // the code is also an import source
    } rows[] = {
        {"DXF", FileTypeDxf, 3, true},
        {"export file", FileTypeExport, 3, true},
        {"shapefile, first object's type", FileTypeShape, 1, true},
        {"MIF", FileTypeMif, 3, true},
        {"UNGEN, first object's type", FileTypeUngenerate, 1, true},
        {"Idrisi, first object's type", FileTypeIdrisiVector, 1, true},
        {"BNA", FileTypeAtlas, 3, true},
        {"XY survey", FileTypeSurvey, 0, true},
        {"location list", FileTypeLocation, 0, false},
        {"dBase points", FileTypeDbase, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string target = m_folder.file(std::string("out.") + FileTypeExtension(row.code));
        auto exporter = Wizard(row.code, true, drawing, target);
        exporter->NextButtonClick();
        ASSERT_TRUE(FileIsThere(target));
        EXPECT_FALSE(FileIsThere(exporter->OutputName.empty()
                                     ? ""
                                     : m_folder.file("tmp/vecImport." + FileTypeExtension(row.code))));
        if (row.exported > 0)
            EXPECT_EQ(ReadObjects(target).size(), row.exported);
        if (!row.importsBack)
            continue;
        const std::string back = m_folder.file(std::string("back_") + FileTypeExtension(row.code) + ".dra");
        auto importer = Wizard(row.code, false, target, back);
        importer->NextButtonClick();
        ASSERT_TRUE(FileIsThere(back));
        EXPECT_GE(ReadObjects(back).size(), 1u);
        EXPECT_EQ(importer->ObjectsWritten, static_cast<int32_t>(ReadObjects(back).size()));
    }
}

// The import-only sources, each from a small file of its format, into drawing files.
TEST_F(WizardRun, ForeignSourcesImportThroughTheirReaders) {
    using namespace foreignfiles;
    // Four boundary chains around one square between counties 001 and 003.
    std::string chains;
    const double corners[][2] = {{-90, 40}, {-89, 40}, {-89, 41}, {-90, 41}, {-90, 40}};
    for (int i = 0; i < 4; ++i) {
        Tchain chain{std::to_string(i + 1), "", "F1"};
        chain.countyRight = "003";
        chain.startX = corners[i][0];
        chain.startY = corners[i][1];
        chain.endX = corners[i + 1][0];
        chain.endY = corners[i + 1][1];
        chains += Rt1(chain);
    }
    std::string dlg;
    for (const std::string& record : kDlgRecords)
        dlg += record + "\n";
    const struct {
        const char* label;
        int32_t code;
        std::string file;
        uint8_t onlyKind; // 0: any kinds
    } rows[] = {
        {"ArcInfo export", FileTypeArcInfoExport, m_folder.write("cov.e00", E00Coverage(true)), 0},
        {"DLG", FileTypeDigitalLineGraph, m_folder.write("quad.dlg", dlg), 0},
        {"land use", FileTypeLandUse, m_folder.write("quad.grs", GrsQuadrangle(1)), 0},
        {"TIGER county boundaries as polygons", FileTypeTigerLine, m_folder.write("county.rt1", chains),
         ObjectPolygon},
        {"CSV points", FileTypeCsv, m_folder.write("wells.csv", "ID,X,Y\nw1,1.5,50.5\nw2,2,51\n"),
         ObjectPoint},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string target = m_folder.file(std::string("import_") + std::to_string(row.code) + ".dra");
        auto wizard = Wizard(row.code, false, row.file, target);
        if (row.code == FileTypeTigerLine)
            wizard->TigerPage->County->setChecked(true);
        platform::SetNextMessageAnswer(platform::AnswerNo);
        wizard->NextButtonClick();
        const auto objects = ReadObjects(target);
        EXPECT_FALSE(objects.empty());
        if (row.onlyKind != 0)
            for (const gobRecPtr& obj : objects)
                EXPECT_EQ(obj->kind, row.onlyKind);
    }
}

// A shapefile's header states its extents: a first vertex within 1% of their size outside them
// is kept, one beyond is dropped.
TEST_F(WizardRun, FilterBoxKeepsObjectsJustOutsideTheStatedExtents) {
    const std::string drawing = m_folder.file("wells.dra");
    {
        std::vector<gobRecPtr> objects;
        for (const char* point : {"0 0", "50 50", "100.5 50", "102 50", "100 100"})
            objects.push_back(Object(ObjectPoint, point, point));
        WriteObjects(drawing, objects);
    }
    const std::string shapefile = m_folder.file("wells.shp");
    Wizard(FileTypeShape, true, drawing, shapefile)->NextButtonClick();
    ASSERT_EQ(ReadObjects(shapefile).size(), 5u);
    {
        // The header's box (bytes 36 to 67, little-endian doubles) says 0 0 to 100 100.
        std::fstream file(shapefile, std::ios::in | std::ios::out | std::ios::binary);
        const double box[4] = {0, 0, 100, 100};
        file.seekp(36);
        file.write(reinterpret_cast<const char*>(box), sizeof box);
    }
    const std::string target = m_folder.file("wells_back.dra");
    Wizard(FileTypeShape, false, shapefile, target)->NextButtonClick();
    std::vector<double> kept;
    for (const gobRecPtr& obj : ReadObjects(target))
        kept.push_back(obj->first->x.ToDouble());
    EXPECT_EQ(kept, (std::vector<double>{0, 50, 100.5, 100}));
}

// Too few vertices for the kind: a polygon needs 4, a line 2.
TEST_F(WizardRun, ObjectsWithTooFewVerticesAreDropped) {
    const std::string source = m_folder.write("few.bna", "\"tri\",\"\",3\n0,0\n10,0\n0,0\n"
                                                         "\"sq\",\"\",5\n0,0\n10,0\n10,10\n0,10\n0,0\n"
                                                         "\"p\",\"\",1\n5,5\n");
    const std::string target = m_folder.file("few.dra");
    platform::SetNextMessageAnswer(platform::AnswerNo);
    Wizard(FileTypeAtlas, false, source, target)->NextButtonClick();
    std::vector<std::string> ids;
    for (const gobRecPtr& obj : ReadObjects(target))
        ids.push_back(GetObjectString(obj->name) + GetObjectString(obj->id));
    EXPECT_EQ(ids.size(), 2u) << "the square and the point";
}

TEST_F(WizardRun, ShapefileExportWithTheFirstObjectsTypeWritesOnlyThatKind) {
    auto wizard = Wizard(FileTypeShape, true, Mixed(), m_folder.file("roads.shp"));
    ASSERT_TRUE(wizard->ShapePage->Automatic->isChecked());
    wizard->NextButtonClick();
    EXPECT_EQ(Kinds(m_folder.file("roads.shp")), std::vector<uint8_t>{ObjectLine});
    EXPECT_TRUE(FileIsThere(m_folder.file("roads.shx")));
}

TEST_F(WizardRun, KmlExportWritesTheSameWithAndWithoutPreview) {
    const std::string drawing = Mixed();
    auto direct = Wizard(FileTypeKml, true, drawing, m_folder.file("direct.kml"));
    direct->NextButtonClick();
    const std::string written = Slurp(m_folder.file("direct.kml"));
    EXPECT_EQ(Occurrences(written, "<Placemark>"), 3u);

    auto previewed = Wizard(FileTypeKml, true, drawing, m_folder.file("seen.kml"), true);
    previewed->NextButtonClick();
    EXPECT_GT(previewed->CurrentStep(), previewed->PageCount()) << "the preview step shows";
    EXPECT_FALSE(FileIsThere(m_folder.file("seen.kml"))) << "nothing is saved before Confirm save";
    EXPECT_EQ(previewed->NextButton->text(), "Confirm save");
    previewed->NextButtonClick();
    ASSERT_TRUE(FileIsThere(m_folder.file("seen.kml")));
    EXPECT_EQ(Occurrences(Slurp(m_folder.file("seen.kml")), "<Placemark>"), 3u);
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/vecImport.kml")));
}

TEST_F(WizardRun, ExtentsBeyondTheEarthAreRefusedWithTheFactorThatFits) {
    // Millimetres, which no drawing file can hold as metres.
    const std::string source = m_folder.file("huge.bna");
    std::ofstream(source) << "\"far\",\"\",-2\n24000000,1000\n25000000,2000\n";
    const std::string target = m_folder.file("huge.dra");
    auto wizard = Wizard(FileTypeAtlas, false, source, target);
    wizard->NextButtonClick();
    EXPECT_TRUE(wizard->ExtentsRefused);
    EXPECT_FALSE(FileIsThere(target)) << "nothing is written";
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text,
              "Bounding box in metres exceeds terrestial limits.\rSuggested multiplication factor = 0.001");
    EXPECT_EQ(wizard->TargetPage->ScaleEdit->text(), "0.001");

    wizard->TargetPage->Edit1Change();
    wizard->ShowStep(wizard->TargetStep);
    wizard->NextButtonClick();
    EXPECT_FALSE(wizard->ExtentsRefused);
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_NEAR(objects[0]->first->x.ToDouble(), 24000, 1e-6);
}

TEST_F(WizardRun, AllPolygonImportOffersTheJunctionPassOnlyWhenEveryObjectIsAPolygon) {
    const std::string polygons = m_folder.file("parcels.bna");
    const std::string mixed = m_folder.file("mixed.bna");
    {
        std::ofstream(polygons) << "\"a\",\"\",5\n0,0\n10,0\n10,10\n0,10\n0,0\n"
                                   "\"b\",\"\",5\n10,0\n20,0\n20,10\n10,10\n10,0\n";
        std::ofstream(mixed) << "\"a\",\"\",5\n0,0\n10,0\n10,10\n0,10\n0,0\n"
                                "\"r\",\"\",-2\n0,0\n20,10\n";
    }
    const std::string question = "do you want to check polygon topology? (Can be very slow for large files)";
    const auto asked = [&] {
        for (const auto& message : platform::RecordedMessages())
            if (message.request.text == question)
                return true;
        return false;
    };
    platform::SetNextMessageAnswer(platform::AnswerYes);
    Wizard(FileTypeAtlas, false, polygons, m_folder.file("parcels.dra"))->NextButtonClick();
    EXPECT_TRUE(asked());
    const auto flagged = ReadObjects(m_folder.file("parcels.dra"));
    ASSERT_EQ(flagged.size(), 2u);
    // Inner vertices: the drawing file marks the part's ends itself.
    std::vector<int> kept;
    int index = 0;
    for (const gobNodeRec* node = flagged[0]->first.get(); node; node = node->next.get(), ++index)
        if ((node->flag & NodeKeep) != 0 && index > 0 && index + 1 < flagged[0]->count)
            kept.push_back(index);
    EXPECT_EQ(kept, (std::vector<int>{1, 2})) << "the answer Yes flagged the shared side's ends";

    platform::ClearRecordedMessages();
    Wizard(FileTypeAtlas, false, mixed, m_folder.file("mixed.dra"))->NextButtonClick();
    EXPECT_FALSE(asked()) << "one line suppresses the offer";
}

TEST_F(WizardRun, MasterMapImportOfPolygonsNeverOffersTheJunctionPass) {
    const auto area = [](const std::string& fid, const std::string& coordinates) {
        return "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + fid +
               "'>\n<osgb:featureCode>10021</osgb:featureCode>\n<osgb:theme>Land</osgb:theme>\n"
               "<osgb:descriptiveGroup>Land</osgb:descriptiveGroup>\n<osgb:polygon>\n<gml:Polygon>\n"
               "<gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>" +
               coordinates +
               "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs>\n</gml:Polygon>\n</osgb:polygon>\n"
               "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
    };
    const std::string source = m_folder.write(
        "tile.gml", "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection fid='GDS-1'>\n"
                    "<osgb:queryExtent>\n<osgb:Rectangle srsName='osgb:BNG'>\n"
                    "<gml:coordinates>1000,2000 1020,2010</gml:coordinates>\n</osgb:Rectangle>\n"
                    "</osgb:queryExtent>\n" +
                        area("1", "1000,2000 1010,2000 1010,2010 1000,2010 1000,2000") +
                        area("2", "1010,2000 1020,2000 1020,2010 1010,2010 1010,2000") +
                        "</osgb:FeatureCollection>\n");
    const std::string target = m_folder.file("tile.dra");
    auto wizard = Wizard(FileTypeGml, false, source, target);
    wizard->NextButtonClick();
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(wizard->OnlyPolygons);
    for (const auto& message : platform::RecordedMessages())
        EXPECT_EQ(message.request.text.find("check polygon topology"), std::string::npos);
}

TEST_F(WizardRun, FolderImportKeepsSourcesApartThatDifferAfterTheirFirstDot) {
    const std::string folder = m_folder.path() + "src/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "a.v1.bna") << "\"one\",\"\",1\n1,1\n";
    std::ofstream(folder + "a.v2.bna") << "\"two\",\"\",1\n2,2\n\"three\",\"\",1\n3,3\n";
    auto wizard = std::make_unique<TvecImport>(FileTypeAtlas, false);
    wizard->ShowStep(1);
    wizard->SourcePage->UseSourceFolder(folder);
    ASSERT_EQ(wizard->SourcePage->Files.size(), 2u);
    wizard->NextButtonClick();
    wizard->TargetPage->TargetFolder = m_folder.path() + "out";
    wizard->NextButtonClick();
    EXPECT_EQ(ReadObjects(m_folder.path() + "out/a.v1.dra").size(), 1u);
    EXPECT_EQ(ReadObjects(m_folder.path() + "out/a.v2.dra").size(), 2u);
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "a folder run never asks";

    auto merging = std::make_unique<TvecImport>(FileTypeAtlas, false);
    merging->ShowStep(1);
    merging->SourcePage->UseSourceFolder(folder);
    merging->NextButtonClick();
    merging->TargetPage->MergeRadio->setChecked(true);
    merging->TargetPage->RadioButton1Click();
    merging->NextButtonClick();
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "no target file has been named");
    merging->TargetPage->TargetFile = m_folder.file("merged.dra");
    merging->NextButtonClick();
    EXPECT_EQ(vectortest::Ids(ReadObjects(m_folder.file("merged.dra"))),
              (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(WizardRun, NetworkSourceIsReadFromALocalCopyWithItsCompanions) {
    const std::string share = m_folder.path() + "share/";
    std::filesystem::create_directories(share);
    auto exporter = Wizard(FileTypeShape, true, Mixed(), share + "roads.shp");
    exporter->NextButtonClick();
    ASSERT_TRUE(FileIsThere(share + "roads.shx"));
    platform::MountedVolume remote;
    remote.device = "server:/export";
    remote.mountPoint = share.substr(0, share.size() - 1);
    remote.fileSystem = "nfs4";
    remote.type = platform::DriveType::Remote;
    platform::MountedVolume local;
    local.device = "/dev/sda1";
    local.mountPoint = "/";
    local.fileSystem = "ext4";
    local.type = platform::DriveType::Fixed;
    platform::SetMountedVolumesForTests(std::vector<platform::MountedVolume>{local, remote});
    ASSERT_TRUE(OnNetworkDrive(share + "roads.shp"));

    // The target on the share too: written to the work name and moved with its companions.
    auto importer = Wizard(FileTypeShape, false, share + "roads.shp", share + "roads.dra");
    importer->NextButtonClick();
    EXPECT_EQ(ReadObjects(share + "roads.dra").size(), 1u);
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/roads.shp"))) << "the local copy is deleted";
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/roads.shx")));
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/vecImport.dra")));
}

TEST_F(WizardRun, MovingOverATargetKeepsItWholeUntilTheNewOneIsInPlace) {
    const std::string target = m_folder.write("target.dra", "old");
    const std::string output = m_folder.write("tmp/out.dra", "new");
    EXPECT_FALSE(MoveFileOver(m_folder.file("tmp/missing.dra"), target));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_TRUE(MoveFileOver(output, target));
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_FALSE(FileIsThere(output));
}

// The menu's entry runs the wizard modally; here the user picks a BNA file, keeps the proposed
// target, turns preview off and finishes.
TEST_F(WizardRun, ImportEntryRunsTheWizardModally) {
    const std::string source = m_folder.file("pond.bna");
    std::ofstream(source) << "\"p\",\"Pond\",1\n5,5\n";
    bool driven = false;
    int tries = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* wizard = dynamic_cast<TvecImport*>(modal);
        if (!wizard || driven) {
            if (modal && ++tries > 50)
                modal->close(); // never wait on a box the test did not expect
            return;
        }
        driven = true;
        EXPECT_EQ(wizard->windowTitle().toStdString(),
                  "Import " + FileTypeFilter(FileTypeAtlas) + " as DRA file");
        wizard->SourcePage->UseSourceFile(source);
        wizard->NextButtonClick();
        EXPECT_EQ(wizard->TargetPage->TargetFile, m_folder.file("pond.dra"));
        wizard->TargetPage->PreviewBox->setChecked(false);
        wizard->NextButtonClick();
    });
    driver.start(10);
    EXPECT_EQ(RunImportWizard(FileTypeAtlas), mrOk);
    EXPECT_TRUE(driven);
    EXPECT_EQ(ReadObjects(m_folder.file("pond.dra")).size(), 1u);
}

TEST_F(WizardRun, FormatPageLooksAsDesigned) {
    TvecImport wizard(FileTypeUngenerate, true);
    wizard.ShowStep(2);
    EXPECT_EQ(wizard.StepLabel->text(), "Step 2 of 5: Choose object type");
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&wizard), std::string(KTX_VECTORTOOLS_TEST_DATA) +
                                                                "/export_wizard_object_type.png"),
              "");
}

} // namespace
