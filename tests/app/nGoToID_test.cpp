// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nGoToID.h"

#include "app/nMapFrame.h"
#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "live/TliveLay.h"
#include "platform/MessageService.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/app/MapFrameProject.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using apptest::MapFrameCommandTest;

// One object for a test drawing: its kind, its id and its nodes in map coordinates.
struct Drawn {
    uint8_t kind;
    std::string id;
    std::vector<std::pair<double, double>> points;
};

class GoToIdTest : public MapFrameCommandTest {
protected:
    // Writes the objects to a drawing in the test's folder and returns the full path. Failures are
    // reported with EXPECT because gtest's ASSERT cannot be used in a function that returns a
    // value.
    std::string Drawing(const std::string& name, const std::vector<Drawn>& objects) {
        const std::string file = path(name);
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        for (const Drawn& drawn : objects) {
            gobRecPtr object = NewObjectRecord();
            object->kind = drawn.kind;
            SetObjectString(object->id, drawn.id);
            for (const auto& [x, y] : drawn.points)
                AddObjectNode(object.get(), x, y);
            // The extents are worked out from the nodes, so this comes after the last node and
            // before the object is written. The search centres on them.
            RecalcObjectExtents(object.get());
            EXPECT_TRUE(out.WriteObject(object.get()));
        }
        // Closed before the path is handed out, so a search finds a complete file.
        out.Close();
        return file;
    }

    // A project of three layers: 1 a drawing with "A12" at (1, 1), 2 a shapefile layer, 3 a
    // drawing layer of two files, the first with "A12" at (3, 3).
    std::string Project() {
        // The ids and places are chosen to tell the search orders apart: "A12" is at (1, 1) in
        // layer 1, at (3, 3) in lower case in layer 3's first drawing and at (4, 4) in its second.
        // The type is written both as DRA and dra, and both must count as drawings.
        Drawing("one.dra", {{ObjectPoint, "A12", {{1, 1}}}, {ObjectPoint, "Z9", {{9, 9}}}});
        Drawing("three-a.dra", {{ObjectPoint, "a12", {{3, 3}}}, {ObjectLine, "B7", {{0, 0}, {10, 4}}}});
        Drawing("three-b.dra",
                {{ObjectPoint, "A12", {{4, 4}}}, {ObjectPolygon, "L", {{0, 0}, {0, 2}, {8, 0}, {0, 0}}}});
        // A real drawing listed under a shapefile layer, so "Q1" can be missed because of the
        // layer's type and not because the file is absent.
        Drawing("other.dra", {{ObjectPoint, "Q1", {{7, 7}}}});
        const std::string project = path("layers.geo");
        m_folder.write("layers.geo",
                       "[Map]\nlayers=3\n"
                       "[Map-layer 1]\nfile type=DRA\nfiles=1\nfile 1=one.dra\n"
                       "[Map-layer 2]\nfile type=shp\nfiles=1\nfile 1=other.dra\n"
                       "[Map-layer 3]\nfile type=dra\nfiles=3\nfile 1=missing.dra\nfile 2=three-a.dra\n"
                       "file 3=three-b.dra\n");
        return project;
    }

    // The position the frame finds for the typed text, or nothing.
    bool Find(TGoToID& asking, const std::string& typed) {
        asking.Edit1->setText(QString::fromStdString(typed));
        return asking.Search();
    }
};

// A star at the end asks for a beginning, one at the start for an ending, one at both for a part
// anywhere, and none for the whole id. The part must be unbroken: "*12*" finds "x123" but not
// "1x2".
TEST_F(GoToIdTest, MatchesByStarsWithoutRegardToCase) {
    struct Case {
        const char* typed;
        const char* id;
        bool matches;
    } const cases[] = {
        {"12*", "123", true},   {"12*", "x12", false},  {"*12", "x12", true}, {"*12", "123", false},
        {"*12*", "x123", true}, {"*12*", "1x2", false}, {"12", "12", true},   {"12", "123", false},
        {"AB", "ab", true},     {"*Ab", "xab", true},
    };
    TGoToID asking;
    for (const Case& c : cases) {
        asking.SetPattern(c.typed);
        // SetPattern takes the text in any case, but Matches is given the id already in lower
        // case.
        EXPECT_EQ(asking.Matches(LowerText(c.id)), c.matches) << c.typed << " " << c.id;
    }
}

TEST_F(GoToIdTest, SearchesTheLiveLayerThenTheLastLayerFirst) {
    TGoToID asking;
    asking.projectFile = Project();
    // Layer 3 before layer 1; its files in list order, a missing one passed over.
    ASSERT_TRUE(Find(asking, "A12"));
    EXPECT_DOUBLE_EQ(asking.foundX, 3);
    EXPECT_DOUBLE_EQ(asking.foundY, 3);
    ASSERT_TRUE(Find(asking, "z9"));
    EXPECT_DOUBLE_EQ(asking.foundX, 9);
    // Only drawing layers are searched.
    EXPECT_FALSE(Find(asking, "Q1"));
    // Lines and polygons are centred on their extents, whatever their shape.
    ASSERT_TRUE(Find(asking, "b*"));
    // The line runs from (0, 0) to (10, 4), so the middle of its extents is (5, 2).
    EXPECT_DOUBLE_EQ(asking.foundX, 5);
    EXPECT_DOUBLE_EQ(asking.foundY, 2);
    ASSERT_TRUE(Find(asking, "l"));
    // The triangle's extents are 0 to 8 by 0 to 2, with the middle at (4, 1). Its centre of
    // gravity would be about (2.67, 0.67), so the two cannot be confused.
    EXPECT_DOUBLE_EQ(asking.foundX, 4);
    EXPECT_DOUBLE_EQ(asking.foundY, 1);

    // "xA12" stands first but does not match without a star, so the search goes on to (5, 5). That
    // the layer 3 object is no longer the answer shows that the live file is searched before the
    // project.
    asking.liveFile = Drawing("live.dra", {{ObjectPoint, "xA12", {{6, 6}}}, {ObjectPoint, "A12", {{5, 5}}}});
    ASSERT_TRUE(Find(asking, "A12"));
    EXPECT_DOUBLE_EQ(asking.foundX, 5);
    EXPECT_FALSE(Find(asking, ""));
    EXPECT_FALSE(Find(asking, "**")); // nothing left once the stars are off
}

TEST_F(GoToIdTest, CentresTheMapOnTheObjectFound) {
    Drawing("sites.dra", {{ObjectPoint, "S1", {{1200, 3400}}}});
    View(5000, 5000, 2.5);
    // The layer is written straight into the frame's working copy, which is where the command
    // looks up the layers.
    IniWriteText(m_workingCopy, "Map", "layers", "1");
    IniWriteText(m_workingCopy, "Map-layer 1", "file type", "dra");
    IniWriteText(m_workingCopy, "Map-layer 1", "files", "1");
    IniWriteText(m_workingCopy, "Map-layer 1", "file 1", "sites.dra");
    std::string caption;
    // The callback is registered first because GoToObjectId does not return until its dialog is
    // closed.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle().toStdString();
        auto* asking = dynamic_cast<TGoToID*>(dialog->HostedFrame);
        ASSERT_NE(asking, nullptr);
        asking->Edit1->setText(QStringLiteral("s1"));
        dialog->OKBut->click();
    });
    EXPECT_TRUE(GoToObjectId(*m_frame));
    EXPECT_EQ(caption, "Go to Object ID");
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1200);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 3400);
    // Going to an object moves the centre and leaves the scale as it was.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 2.5);
    for (const auto& message : platform::RecordedMessages())
        ADD_FAILURE() << message.request.text;

    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        static_cast<TGoToID*>(dialog->HostedFrame)->Edit1->setText(QStringLiteral("Nowhere*"));
        dialog->OKBut->click();
    });
    EXPECT_FALSE(GoToObjectId(*m_frame));
    // The index below needs exactly one message, hence ASSERT. The text quotes what was typed,
    // with its capital and its star.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "\"Nowhere*\" not found");
    // A failed search leaves the map where the last successful one put it.
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1200);

    // Cancel moves nothing and says nothing.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        static_cast<TGoToID*>(dialog->HostedFrame)->Edit1->setText(QStringLiteral("S1"));
        dialog->CancelBut->click();
    });
    // Moves the map away first. "S1" exists, so if Cancel still searched, the centre would jump
    // from 10 to 1200.
    View(10, 20, 1);
    EXPECT_FALSE(GoToObjectId(*m_frame));
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 10);
    // The one message is still that of the failed search before, so Cancel added none.
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
}

// The ids of an opened project's drawing layers are found, also when the project names its files
// by their whole paths (as the demo project does) rather than beside a "directory".
class GoToIdInProjectTest : public apptest::ProjectTest {};

TEST_F(GoToIdInProjectTest, FindsTheObjectsOfTheOpenedProjectsDrawingLayers) {
    const std::string land = Maps() + "data/land.dra";
    std::filesystem::create_directories(Maps() + "data");
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(land));
        gobRecPtr woods = NewObjectRecord();
        woods->kind = ObjectPolygon;
        SetObjectString(woods->id, "W1");
        for (const auto& [x, y] :
             std::vector<std::pair<double, double>>{{900, 650}, {1100, 650}, {1100, 850}, {900, 650}})
            AddObjectNode(woods.get(), x, y);
        RecalcObjectExtents(woods.get());
        ASSERT_TRUE(out.WriteObject(woods.get()));
        gobRecPtr town = NewObjectRecord();
        town->kind = ObjectPoint;
        SetObjectString(town->id, "Southend");
        AddObjectNode(town.get(), 360, 300);
        RecalcObjectExtents(town.get());
        ASSERT_TRUE(out.WriteObject(town.get()));
        out.Close();
    }
    // The map starts at (5000, 5000), away from both objects, so a command that does nothing
    // cannot pass.
    m_frame->OpenProject(Project("demo.geo", "[Project]\ntype=map\n[Map]\nlayers=1\nmetres per pixel=2.5\n"
                                             "centre x=5000\ncentre y=5000\n"
                                             "[Map-layer 1]\nfile type=dra\nfiles=1\nfile 1=" +
                                                 land + "\n"),
                         1, 0);
    // The point is centred on itself. The polygon's extents are 900 to 1100 by 650 to 850, which
    // gives (1000, 750).
    for (const auto& [typed, x, y] :
         std::vector<std::tuple<const char*, double, double>>{{"southend", 360, 300}, {"W1", 1000, 750}}) {
        SCOPED_TRACE(typed);
        // The text is copied into a variable of the lambda's own, because C++17 does not let a
        // lambda capture a structured binding directly.
        testsupport::WhenModalShows([typed = typed](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            static_cast<TGoToID*>(dialog->HostedFrame)->Edit1->setText(QString::fromUtf8(typed));
            dialog->OKBut->click();
        });
        EXPECT_TRUE(GoToObjectId(*m_frame));
        EXPECT_DOUBLE_EQ(m_frame->CentreX(), x);
        EXPECT_DOUBLE_EQ(m_frame->CentreY(), y);
    }
    for (const auto& message : platform::RecordedMessages())
        ADD_FAILURE() << message.request.text;
}

class GoToIdFrameTest : public testsupport::DialogTest {};

// The question as the user sees it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(GoToIdFrameTest, FrameLooksAsBefore) {
    auto* asking = new TGoToID;
    // The text is filled in before the picture is taken, so the stored picture has to show it as
    // well.
    asking->Edit1->setText(QStringLiteral("*12"));
    // GoldenMismatch describes the difference, so an empty text means that the pictures match.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(asking, "Go to Object ID"),
                                          std::string(KTX_APP_TEST_DATA) + "/go_to_id.png"),
              "");
}

} // namespace
