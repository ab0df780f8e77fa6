// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nKTgps.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/support/DialogFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The grid of the points below in the projection of [projection 1], from
// printf -- '-2.9 52.05\n-1.0 50.5\n' | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=tmerc
//   +lat_0=0 +lon_0=-3 +k=0.9996 +x_0=500000 +y_0=0 +datum=WGS84
constexpr double kMm = 0.001;
struct TreferencePoint {
    double longitude, latitude, easting, northing;
};
// The central meridian is -3, where the easting is 500000. The first point lies 0.1 degree east of
// it and so 6857 m further on; the second, 2 degrees east, is 141837 m further on.
constexpr TreferencePoint kReference[] = {
    {-2.9, 52.05, 506857.4026, 5766604.0975},
    {-1.0, 50.5, 641836.6547, 5596135.9168},
};

// The new datum is numbered from the count of 4. [projection 1] has to keep the parameters of the
// command above, or the reference points no longer apply.
constexpr char kSettings[] = "[datums]\ndatums=4\n"
                             "[datum 1]\nname=A\nlocation=a\n[datum 2]\nname=B\nlocation=b\n"
                             "[datum 3]\nname=C\nlocation=c\n[datum 4]\nname=D\nlocation=d\n"
                             "[projection 1]\nprojection=Transverse Mercator on WGS84\nprojection code=61\n"
                             "scale factor=0.9996\nlongitude=-3\nlatitude=0\neasting=500000\nnorthing=0\n";

// Gives a test its own temp folder, settings file and list of questions asked. The temp folder
// setting and the installed questions are shared by the whole program, so both are put back
// afterwards.
class GpsUtilityTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Has to be read before SetTempFolder replaces it. This is the program's function, not the
        // testsupport class of that name.
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.path() + "temp");
        std::filesystem::create_directories(m_folder.path() + "out");
        SetTempFolder(m_folder.path() + "temp/");
        m_settings = m_folder.write("projections.ini", kSettings);
    }
    void TearDown() override {
        // Questions installed by a test capture its locals, so they must not stay in place for the
        // next one.
        SetGpsUtilityQuestions(DefaultGpsUtilityQuestions());
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }
    // Writes one line object through the two reference points, in degrees with longitude first,
    // and returns the path. The file is closed before that, so the command finds it complete.
    std::string WriteLine(const std::string& name) {
        const std::string path = m_folder.path() + name;
        Tvector writer;
        EXPECT_TRUE(writer.CreateFile(path)) << name;
        std::string text;
        for (const TreferencePoint& point : kReference)
            text += (text.empty() ? "" : ", ") + std::to_string(point.longitude) + " " +
                    std::to_string(point.latitude);
        gobRecPtr object = ObjectFromText(ObjectLine, text);
        SetObjectString(object->name, "line");
        RecalcObjectExtents(object.get());
        EXPECT_TRUE(writer.WriteObject(object.get()));
        writer.Close();
        return path;
    }
    // The vertices of the file's first object.
    static std::vector<std::pair<double, double>> Vertices(const std::string& path) {
        std::vector<std::pair<double, double>> vertices;
        Tvector reader;
        // A file that cannot be opened gives an empty list, which the callers' size checks turn
        // into a failure.
        if (!reader.Open(path))
            return vertices;
        gobRecPtr object = NewObjectRecord();
        if (reader.ReadObject(object.get()))
            for (const gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
                vertices.emplace_back(static_cast<double>(vertex->x), static_cast<double>(vertex->y));
        return vertices;
    }

    std::string m_savedTemp, m_settings;
    std::vector<std::string> m_asked;
};

TEST(GpsUtilityNames, SeveralFilesGetTheirPrefixesAndTheDrawingExtension) {
    const struct {
        int tag;
        const char* source;
        const char* target;
    } rows[] = {
        {200, "/in/LL_roads.shp", "/out/XY_roads.dra"}, {200, "/in/rivers.dxf", "/out/XY_rivers.dra"},
        {200, "/in/LL_towns.loc", "/out/XY_towns.dra"}, {200, "/in/ll_lanes.dra", "/out/XY_lanes.dra"},
        {201, "/in/XY_roads.shp", "/out/LL_roads.dra"}, {201, "/in/rivers.dxf", "/out/LL_rivers.dra"},
        {208, "/in/LL_roads.shp", "/out/LL_roads.dra"}, {208, "/in/rivers.dxf", "/out/rivers.dra"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BatchTargetName(row.tag, row.source, "/out/"), row.target) << row.tag << " " << row.source;
}

// Three latitude/longitude files into a folder: each becomes its XY drawing there, the points
// within a millimetre of the reference, the list file is gone and "done" is said.
TEST_F(GpsUtilityTest, LatLongFilesConvertIntoTheChosenFolder) {
    const std::vector<std::string> sources = {WriteLine("LL_roads.shp"), WriteLine("rivers.dxf"),
                                              WriteLine("LL_towns.loc")};
    TgpsUtilityQuestions questions;
    // A question returns true for OK and passes its answer back through the reference; here that
    // is the name of a section in the settings.
    questions.projection = [this](const std::string& title, std::string& section) {
        m_asked.push_back(title);
        section = "projection 1";
        return true;
    };
    // The answer goes into a text file with one path per line, which the command reads back and
    // afterwards removes.
    questions.files = [&](const std::string& title, const std::string& listFile, const std::string&) {
        m_asked.push_back(title);
        std::ofstream list(listFile);
        for (const std::string& source : sources)
            list << source << "\n";
        return true;
    };
    // Answered here because several files were chosen; for a single file the next test answers the
    // target question instead.
    questions.folder = [this](std::string& folder) {
        folder = m_folder.path() + "out/";
        return true;
    };
    SetGpsUtilityQuestions(questions);
    // The result is false even though the conversion succeeds, so success is judged by the files
    // and the message.
    EXPECT_FALSE(RunGpsUtility(200));
    EXPECT_EQ(m_asked,
              (std::vector<std::string>{"Choose target XY map projection", "Choose source Lat/Long files"}));
    for (const char* name : {"XY_roads.dra", "XY_rivers.dra", "XY_towns.dra"}) {
        const auto vertices = Vertices(m_folder.path() + "out/" + name);
        ASSERT_EQ(vertices.size(), 2u) << name;
        for (size_t i = 0; i < vertices.size(); ++i) {
            EXPECT_NEAR(vertices[i].first, kReference[i].easting, kMm) << name;
            EXPECT_NEAR(vertices[i].second, kReference[i].northing, kMm) << name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "list.txt"));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "done");
}

// Back to latitude/longitude: one file is named by the user, and nothing says "done".
TEST_F(GpsUtilityTest, OneXYFileConvertsToTheNamedTargetWithoutDone) {
    const std::string source = WriteLine("LL_line.dra");
    const std::string grid = m_folder.path() + "grid.dra";
    TgpsUtilityQuestions questions;
    questions.projection = [](const std::string&, std::string& section) {
        section = "projection 1";
        return true;
    };
    // listed and target are captured by reference, so changing them lets the same questions serve
    // both runs.
    std::string listed = source;
    std::vector<std::string> types;
    questions.files = [&](const std::string&, const std::string& listFile, const std::string& offered) {
        types.push_back(offered);
        // The temporary stream is closed at the end of the statement, so the list is complete
        // before the command reads it.
        std::ofstream(listFile) << listed << "\n";
        return true;
    };
    std::string target = grid;
    questions.target = [&](const std::string& title, std::string& name, const std::string&) {
        m_asked.push_back(title);
        name = target;
        return true;
    };
    SetGpsUtilityQuestions(questions);
    // Makes the XY file that the second run converts back. Its messages are cleared next, so that
    // the check at the end concerns 201 alone.
    RunGpsUtility(200);
    platform::ClearRecordedMessages();
    listed = grid;
    target = m_folder.path() + "back.dra";
    RunGpsUtility(201);
    EXPECT_EQ(m_asked, (std::vector<std::string>{"Choose new XY file", "Choose new Lat/Long file"}));
    EXPECT_EQ(types, (std::vector<std::string>{"dra,loc,shp,dxf,kml", "dra,loc,shp,dxf"}));
    const auto vertices = Vertices(target);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_NEAR(vertices[1].first, kReference[1].longitude, 1e-7);
    EXPECT_NEAR(vertices[1].second, kReference[1].latitude, 1e-7);
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "only 200 says done";
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "list.txt"));
}

TEST_F(GpsUtilityTest, ACancelledQuestionEndsTheCommandWithoutWriting) {
    TgpsUtilityQuestions questions;
    questions.projection = [](const std::string&, std::string& section) {
        section = "projection 1";
        return true;
    };
    questions.files = [](const std::string&, const std::string& listFile, const std::string&) {
        // The list is written before the refusal, so the command has something to clean up on this
        // path too.
        std::ofstream(listFile) << "somewhere.dra\n";
        return false;
    };
    SetGpsUtilityQuestions(questions);
    RunGpsUtility(208);
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "list.txt"));
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// The settings come from the program folder when the configuration folder has none; a datum
// made when four exist is the fifth.
TEST_F(GpsUtilityTest, ANewDatumIsTheNextNumberAndTheSettingsAreCopiedFirst) {
    const std::string program = m_folder.path() + "program/";
    std::filesystem::create_directories(program);
    // Moved rather than copied, so the configuration folder starts without settings.
    std::filesystem::rename(m_settings, program + "projections.ini");
    BaseFolder = program;
    testsupport::WhenModalShows([](QWidget* modal) {
        // Empty fields get a value so that OK has a complete form to accept.
        for (QLineEdit* edit : modal->findChildren<QLineEdit*>())
            if (edit->text().isEmpty())
                edit->setText("1");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    RunGpsUtility(206);
    ASSERT_TRUE(std::filesystem::exists(m_settings));
    // The copy in the configuration folder is the one changed: its count goes from 4 to 5.
    EXPECT_EQ(platform::GetPrivateProfileString("datums", "datums", "", m_settings), "5");
    EXPECT_TRUE(platform::ProfileSectionExists(m_settings, "datum 5"));
    // Guards against a section written under a number that was not yet set.
    EXPECT_FALSE(platform::ProfileSectionExists(m_settings, "datum 0"));
}

} // namespace
