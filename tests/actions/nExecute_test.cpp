// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nExecute.h"

#include "actions/CommandEntry.h"
#include "actions/nCommandWords.h"
#include "actions/nExecute_parts.h"
#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/nKTdlg.h"
#include "live/TliveLay.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "project/nManage.h"
#include "styles/nLstStLT.h"
#include "styles/nStyles.h"
#include "tests/app/MapFrameProject.h"
#include "tests/styles/StyleSetFixture.h"
#include "tests/support/ModalDialog.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Feature {
    const char* id;
    const char* caption;
    std::vector<std::pair<double, double>> points;
    uint8_t kind = ObjectPoint;
};

void WriteFeatures(const std::string& file, const std::vector<Feature>& features) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(file));
    for (const Feature& feature : features) {
        gobRecPtr obj = NewObjectRecord();
        obj->kind = feature.kind;
        SetObjectString(obj->id, feature.id);
        SetObjectString(obj->name, feature.caption);
        for (const auto& [x, y] : feature.points)
            AddObjectNode(obj.get(), x, y);
        RecalcObjectExtents(obj.get());
        ASSERT_TRUE(out.WriteObject(obj.get()));
    }
    out.Close();
}

// A frame on a project of three layers (two named "Roads" in different cases, one "Rivers"),
// on a screen of 4 pixels per millimetre.
class ExecuteTest : public apptest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        WriteFeatures(Maps() + "roads.dra", {{"A1", "High Street", {{1000, 1000}, {1300, 1100}}, ObjectLine},
                                             {"A2", "Tall Lane", {{2000, 2000}, {2100, 2300}}, ObjectLine}});
        WriteFeatures(Maps() + "other.dra", {{"A1", "Elsewhere", {{9000, 9000}, {9100, 9100}}, ObjectLine}});
        m_frame->layerManagerOn = true;
        m_frame->OpenProject(
            Project("three.geo",
                    "[project]\ntitle=Three\n[Map]\nlayers=3\nmetres per pixel=2\n"
                    "centre x=5000\ncentre y=5000\n"
                    "[Map-layer 1]\nname=Roads\nfile type=DRA\nfiles=1\nfile 1=roads.dra\ndirectory=" +
                        Maps() +
                        "\n"
                        "[Map-layer 2]\nname=Rivers\nfile type=DRA\nfiles=0\n"
                        "[Map-layer 3]\nname=ROADS\nfile type=DRA\nfiles=1\nfile 1=other.dra\ndirectory=" +
                        Maps() + "\n"),
            1, 0);
        ASSERT_NE(m_frame->LayerManager(), nullptr);
        ASSERT_EQ(m_frame->LayerManager()->LayerCount(), 3);
        m_panelWidth = m_frame->MapPanel()->width();
        m_panelHeight = m_frame->MapPanel()->height();
        ASSERT_GT(m_panelWidth, 0);
        PostedCommands();
        m_mainForm->received.clear();
    }
    // Carries out the command text as the one section of a commands file.
    bool Run(const std::string& lines, std::string* error = nullptr) {
        const std::string file = m_folder.write("commands.ini", "[command]\n" + lines + "\n");
        FlushIniCache();
        return ExecuteCommandSection(*m_frame, file, "command", error);
    }
    std::vector<std::string> LayerNames() {
        std::vector<std::string> names;
        const int layers = IniColourOr(Working(), "Map", "layers", 0);
        for (int n = 1; n <= layers; ++n)
            names.push_back(Value(Working(), "Map-layer " + std::to_string(n), "name"));
        return names;
    }
    std::string AtomTextOf(intptr_t atom) {
        return platform::GlobalGetAtomName(static_cast<uint16_t>(atom)).value_or("<no atom>");
    }

    int m_panelWidth = 0;
    int m_panelHeight = 0;
};

TEST(CommandCodeOfWord, KnowsEveryWordExactlyAndNothingElse) {
    const std::pair<const char*, int> rows[] = {
        {"goto", 0},
        {"zoom and goto", 1},
        {"restore", 5},
        {"goto id", 6},
        {"pan right", 18},
        {"launch program", 25},
        {"save legend", 47},
        {"add menu", 101},
        {"add specialistmenu", 105},
        {"Goto", -1},
        {" goto", -1},
        {"goto ", -1},
        {"", -1},
        {"zoomrelative", -1},
    };
    for (const auto& [word, code] : rows)
        EXPECT_EQ(CommandCodeOfWord(word), code) << '"' << word << '"';
}

// A scale or factor that gives no positive finite metres per pixel is refused with the reason;
// the view, its centre and the project keep what they had.
TEST_F(ExecuteTest, ZoomWordsRefuseScalesThatAreNoPositiveNumber) {
    ASSERT_TRUE(Run("command=zoom\nscale=25000"));
    const double scale = m_frame->MetresPerPixel();
    const double centreX = m_frame->CentreX();
    const std::string stored = Value(Working(), "Map", "metres per pixel");
    for (const char* lines :
         {"command=zoom\nscale=-5000", "command=zoom\nscale=0", "command=zoom\nscale=1e400",
          "command=zoom relative\nfactor=-2", "command=zoom relative\nfactor=1e308",
          "command=zoom and goto\nx=1\ny=2\nscale=-1"}) {
        SCOPED_TRACE(lines);
        std::string error;
        EXPECT_FALSE(Run(lines, &error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        EXPECT_EQ(m_frame->MetresPerPixel(), scale);
        EXPECT_EQ(m_frame->CentreX(), centreX);
        EXPECT_EQ(Value(Working(), "Map", "metres per pixel"), stored);
    }
}

TEST_F(ExecuteTest, ViewWordsSetScaleCentreAndPan) {
    ASSERT_TRUE(Run("command=zoom\nscale=25000"));
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 6.25) << "1:25000 at 4 pixels per mm";
    ASSERT_TRUE(Run("command=ZOOM RELATIVE\nfactor=0.5"));
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 3.125) << "the word is compared in lower case";

    const double before = m_frame->CentreX();
    ASSERT_TRUE(Run("command=pan right\npan=-50"));
    EXPECT_NEAR(m_frame->CentreX(), before - 0.5 * 3.125 * m_panelWidth, 1e-6) << "half the view width left";
    const double y = m_frame->CentreY();
    ASSERT_TRUE(Run("command=pan up\npan=25.4"));
    EXPECT_NEAR(m_frame->CentreY(), y + 0.25 * 3.125 * m_panelHeight, 1e-6) << "25.4 rounds to 25 percent";

    ASSERT_TRUE(Run("command=zoom and goto\nx=1234\ny=5678\nscale=4000\nmarker=Here"));
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1234);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5678);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1);
    EXPECT_EQ(Value(Working(), "Map", "centre x").substr(0, 4), "1234")
        << "the setters write the working copy";
    ASSERT_EQ(m_frame->LiveLayer()->markerNames, std::vector<std::string>{"Here"});
    EXPECT_DOUBLE_EQ(m_frame->LiveLayer()->markers[0].x, 1234);

    ASSERT_TRUE(Run("command=goto\nx=10\ny=20"));
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 10);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1) << "goto keeps the scale";
    EXPECT_EQ(m_frame->LiveLayer()->markers.size(), 1u) << "no marker without a name";
}

TEST_F(ExecuteTest, GotoIdFramesTheFirstMatchingLayersObjects) {
    m_frame->SetMetresPerPixel(2);
    // The 300 x 100 box is wider than the panel's shape: its width decides.
    ASSERT_TRUE(Run("command=goto id\nlayer=roads\nid=A1\nautoscale=1.5"));
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1150) << "the first layer named so, not the third";
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 1050);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 300 * 1.5 / m_panelWidth);

    // The 100 x 300 box is taller: its height decides.
    ASSERT_TRUE(Run("command=goto find\nlayer=Roads\ncriteria=id=A2\nautoscale=1.5\nmarker=found"));
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 2150);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 300 * 1.5 / m_panelHeight);
    EXPECT_EQ(m_frame->LiveLayer()->markerNames, std::vector<std::string>{"found"});

    m_frame->SetMetresPerPixel(7);
    ASSERT_TRUE(Run("command=goto id\nlayer=roads\nid=A1"));
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1150);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 7) << "without autoscale the scale stays";

    for (const char* miss :
         {"command=goto id\nlayer=roads\nid=ZZ\nautoscale=1", "command=goto id\nlayer=Lakes\nid=A1"}) {
        ASSERT_TRUE(Run(miss));
        EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1150) << miss;
    }
}

TEST_F(ExecuteTest, MarkerWordsRenameDeleteAndClear) {
    TliveLay& live = *m_frame->LiveLayer();
    ASSERT_TRUE(Run("command=rename marker\nname=delete")) << "nothing happens without a marker";
    std::string given;
    for (int i = 0; i < 3; ++i)
        live.AddMarker("m" + std::to_string(i), given, i, i);
    ASSERT_TRUE(Run("command=rename marker\nname=delete"));
    EXPECT_EQ(live.markers.size(), 2u);
    EXPECT_EQ(live.markerNames, (std::vector<std::string>{"m0", "m1"}));
    ASSERT_TRUE(Run("command=rename marker"));
    EXPECT_EQ(live.markerNames, (std::vector<std::string>{"m0", "none"}));

    const std::string saved = m_folder.file("maps/markers.dra");
    ASSERT_TRUE(Run("command=save markers\nfilename=" + saved));
    Tvector back;
    ASSERT_TRUE(back.Open(saved));
    gobRecPtr object = NewObjectRecord();
    std::vector<std::string> captions;
    while (back.ReadObject(object.get()))
        captions.push_back(GetObjectString(object->name));
    EXPECT_EQ(captions, (std::vector<std::string>{"m0", "none"}));

    ASSERT_TRUE(Run("command=clear markers"));
    EXPECT_TRUE(live.markers.empty());
    EXPECT_TRUE(live.markerNames.empty());
}

TEST_F(ExecuteTest, LayerWordsActOnTheNamedLayer) {
    ASSERT_TRUE(Run("command=hide layer\nname=Rivers"));
    EXPECT_EQ(Value(Working(), "Map-layer 2", "hidden"), "yes");
    ASSERT_TRUE(Run("command=hide layer\nname=Rivers"));
    EXPECT_EQ(Value(Working(), "Map-layer 2", "hidden"), "no") << "twice leaves it shown";

    ASSERT_TRUE(Run("command=move layer up\nname=Roads"));
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Rivers", "Roads", "ROADS"}));
    ASSERT_TRUE(Run("command=move layer down\nname=Roads"));
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Roads", "Rivers", "ROADS"}));

    ASSERT_TRUE(Run("command=remove layer\nname=Lakes"));
    EXPECT_EQ(LayerNames().size(), 3u) << "an unknown name does nothing";
    ASSERT_TRUE(Run("command=remove layer\nname=Rivers"));
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Roads", "ROADS"}));
    ASSERT_TRUE(Run("command=remove layer"));
    EXPECT_TRUE(LayerNames().empty()) << "no name removes every layer";
}

TEST_F(ExecuteTest, WordsForTheMainWindowPostTheirCommands) {
    struct Row {
        const char* lines;
        intptr_t command;
        const char* atomText; // nullptr: the argument is a number
        intptr_t argument;
    };
    const Row rows[] = {
        {"command=exit", kCloseProgram, nullptr, 0},
        {"command=load live layer\nfilename=a.dra", kAddFileToLive, "a.dra", 0},
        {"command=load live layer\nfilename=a.dra\ndatabase=a.dbf", 1029,
         "filename=a.dra,database=a.dbf,table=,link=ID", 0},
        {"command=add layer\nfile=roads.dra\nname=Roads // a comment\nColour=red", 1042,
         "file=roads.dra,name=Roads // a comment,Colour=red", 0},
        {"command=save project\nfilename=saved.geo", kSaveProject, "saved.geo", 0},
    };
    for (const Row& row : rows) {
        m_mainForm->received.clear();
        ASSERT_TRUE(Run(row.lines)) << row.lines;
        const auto posted = PostedCommands();
        ASSERT_EQ(posted.size(), 1u) << row.lines;
        EXPECT_EQ(posted[0].first, row.command) << row.lines;
        if (row.atomText)
            EXPECT_EQ(AtomTextOf(posted[0].second), row.atomText) << row.lines;
        else
            EXPECT_EQ(posted[0].second, row.argument) << row.lines;
    }
}

TEST_F(ExecuteTest, UnknownWordsAndRestoreChangeNothing) {
    m_frame->SetMetresPerPixel(3);
    const double x = m_frame->CentreX();
    PostedCommands();
    for (const char* lines : {"command=unknown", "command=restore", "x=5", "command=goto id"}) {
        m_mainForm->received.clear();
        EXPECT_TRUE(Run(lines)) << lines;
        EXPECT_TRUE(PostedCommands().empty()) << lines;
        EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 3) << lines;
        EXPECT_DOUBLE_EQ(m_frame->CentreX(), x) << lines;
    }
}

TEST_F(ExecuteTest, WordsWhoseWorkTheProgramCannotDoFailTheSection) {
    for (const char* word : {"print"}) {
        std::string error;
        EXPECT_FALSE(Run(std::string("command=") + word, &error)) << word;
        EXPECT_EQ(error, std::string("the command \"") + word +
                             "\" cannot be carried out by this version of the program");
    }
}

// The project's legend goes to the named metafile, drawn with the project's style set; a
// target that cannot be written fails the section with its name.
TEST_F(ExecuteTest, SaveLegendWritesTheProjectsLegendAsAMetafile) {
    const std::string styles = Maps() + "legend.stl";
    {
        TStyleRec style;
        DefaultStyle(0, style);
        std::ofstream(styles, std::ios::binary)
            .write(reinterpret_cast<const char*>(style.bytes.data()), kStyleRecordOnly);
    }
    platform::WritePrivateProfileString("map", "style set", styles, m_frame->projectFile);
    platform::WritePrivateProfileString("legend", "items", "2", m_frame->projectFile);
    platform::WritePrivateProfileString("legend", "item 1", "line,0,Roads", m_frame->projectFile);
    platform::WritePrivateProfileString("legend", "item 2", "point,0,Wells", m_frame->projectFile);
    platform::WritePrivateProfileString("legend", "width", "50", m_frame->projectFile);
    FlushIniCache();
    const std::string target = Maps() + "legend.emf";
    ASSERT_TRUE(Run("command=save legend\nfilename=" + target));
    platform::EnhancedMetafile emf;
    std::string message;
    ASSERT_TRUE(emf.LoadFromFile(target, message)) << message;
    EXPECT_EQ(emf.HundredthMmWidth(), 5000);
    // Margins of 2.5 mm, two items of 7.2 mm and the gap after the point item.
    EXPECT_EQ(emf.HundredthMmHeight(), 100 * (2.5 + 7.2 + 7.2 + 3 + 2.5));
    EXPECT_EQ(platform::GetPrivateProfileString("legend", "margin", "", m_frame->projectFile), "2.500000");

    std::string error;
    EXPECT_FALSE(Run("command=save legend\nfilename=" + Maps() + "missing/legend.emf", &error));
    EXPECT_NE(error.find("legend.emf"), std::string::npos) << error;
}

TEST_F(ExecuteTest, CommandsOfAnotherProgramWriteOnlyInsideTheirFolders) {
    std::string given;
    m_frame->LiveLayer()->AddMarker("m", given, 1, 2);
    testsupport::TempFolder elsewhere;
    const std::string outside = elsewhere.file("elsewhere.dra");
    const std::string inside = Maps() + "markers.dra";
    {
        const TotherProgramCommands confined(*m_frame);
        std::string error;
        EXPECT_FALSE(Run("command=save markers\nfilename=" + outside, &error));
        EXPECT_EQ(error, outside + " lies outside the folders this request may use");
        EXPECT_FALSE(Run("command=save project\nfilename=" + Maps() + "../../x.geo", &error))
            << "resolved before it is checked";
        PostedCommands();
        m_mainForm->received.clear();
        EXPECT_FALSE(Run("command=save project\nfilename=" + elsewhere.file("x.geo"), &error));
        EXPECT_TRUE(PostedCommands().empty());
        EXPECT_TRUE(Run("command=save markers\nfilename=" + inside)) << "the project's own folder";
        EXPECT_TRUE(CommandsFromOtherProgram());
    }
    EXPECT_FALSE(CommandsFromOtherProgram());
    EXPECT_FALSE(FileIsThere(outside));
    EXPECT_TRUE(FileIsThere(inside));
    EXPECT_TRUE(Run("command=save markers\nfilename=" + outside)) << "the user's own commands may";
    EXPECT_TRUE(FileIsThere(outside));
}

TEST_F(ExecuteTest, AFailedSectionEndsTheCommandsFile) {
    testsupport::TempFolder elsewhere;
    const std::string file = m_folder.write(
        "maps/three.ini", "[commands]\ncommands=3\n[command 1]\ncommand=zoom\nscale=4000\n"
                          "[command 2]\ncommand=save live layer\nfilename=" +
                              elsewhere.file("elsewhere.dra") + "\n[command 3]\ncommand=zoom\nscale=8000\n");
    const TotherProgramCommands confined(*m_frame);
    std::string error;
    EXPECT_FALSE(RunCommandsFile(*m_frame, file, &error));
    EXPECT_NE(error.find("lies outside"), std::string::npos) << error;
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1) << "the first section ran, the third did not";
    EXPECT_FALSE(RunCommandsFile(*m_frame, m_folder.file("missing.ini"), &error));
    EXPECT_NE(error.find("no such commands file"), std::string::npos);
}

std::vector<std::pair<std::string, std::string>> IdsAndCaptions(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> names;
    Tvector back;
    if (!back.Open(file))
        return names;
    gobRecPtr object = NewObjectRecord();
    while (back.ReadObject(object.get()))
        names.emplace_back(GetObjectString(object->id), GetObjectString(object->name));
    return names;
}

TEST_F(ExecuteTest, NameWordsRewriteInPlaceOrIntoTheTarget) {
    const std::string drawing = Maps() + "a.dra";
    WriteFeatures(drawing, {{"1", "North", {{0, 0}}}, {"2", "South", {{5, 5}}}});
    ASSERT_TRUE(Run("command=labels to ids\nsource=" + drawing + "\ntarget=" + Maps() + "b.dra"));
    EXPECT_EQ(IdsAndCaptions(Maps() + "b.dra"),
              (std::vector<std::pair<std::string, std::string>>{{"1", "1"}, {"2", "2"}}));
    EXPECT_EQ(IdsAndCaptions(drawing).front().second, "North") << "the source is left alone";

    ASSERT_TRUE(Run("command=ids to labels\nsource=" + drawing));
    EXPECT_EQ(IdsAndCaptions(drawing),
              (std::vector<std::pair<std::string, std::string>>{{"North", "North"}, {"South", "South"}}));
    EXPECT_FALSE(FileIsThere(TempFolder() + "op.dra")) << "the work copy is removed";
    EXPECT_TRUE(Run("command=ids to labels\nsource=" + Maps() + "missing.dra"));
    EXPECT_FALSE(FileIsThere(Maps() + "missing.dra"));
}

TEST_F(ExecuteTest, RemoveDuplicateObjectsKeepsTheFirstPointAtEachPlaceAndEveryText) {
    const std::string drawing = Maps() + "dupes.dra";
    WriteFeatures(drawing, {{"1", "first", {{3, 4}}},
                            {"2", "again", {{3, 4}}},
                            {"3", "elsewhere", {{5, 4}}},
                            {"4", "label", {{3, 4}}, ObjectText}});
    ASSERT_TRUE(
        Run("command=remove duplicate objects\nsource=" + drawing + "\ntarget=" + Maps() + "clean.dra"));
    const auto text = IdsAndCaptions(drawing).back();
    EXPECT_EQ(IdsAndCaptions(Maps() + "clean.dra"),
              (std::vector<std::pair<std::string, std::string>>{{"1", "first"}, {"3", "elsewhere"}, text}));
    EXPECT_EQ(IdsAndCaptions(drawing).size(), 4u) << "the source is left alone";
    for (const char* work : {"xxx1.dra", "xxx2.dra", "op.dra"})
        EXPECT_FALSE(FileIsThere(TempFolder() + work)) << work;
}

TEST_F(ExecuteTest, GetCalibrationDescribesTheImagesGround) {
    QImage picture(4, 2, QImage::Format_RGB888);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(QString::fromStdString(Maps() + "photo.bmp"), "BMP"));
    m_folder.write("maps/photo.bpw", "2\n0\n0\n-2\n100\n204\n");
    const std::string target = Maps() + "photo.txt";
    m_folder.write("maps/photo.txt", "old text that is longer than the new one will be, by far, truly");
    ASSERT_TRUE(Run("command=get calibration\nsource=" + Maps() + "photo.bmp\ntarget=" + target));
    EXPECT_EQ(Bytes(target), "pixel width=4\r\npixel height=2\r\nmetres per pixel=2\r\nminx=100\r\n"
                             "miny=200\r\nmaxx=108\r\nmaxy=204\r\n");
}

TEST_F(ExecuteTest, SaveScreenWritesAPictureOfTheViewWithThePanelsShape) {
    const std::string jpeg = Maps() + "view.jpg";
    ASSERT_TRUE(Run("command=save screen\nfilename=" + jpeg + "\nwidth=200"));
    QImage written(QString::fromStdString(jpeg));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.width(), 200);
    // The view is rendered through the metafile of the panel's size in whole millimetres, whose
    // proportions the picture takes.
    EXPECT_NEAR(written.height(), 200.0 * m_panelHeight / m_panelWidth, 1.5);
    EXPECT_FALSE(FileIsThere(TempFolder() + "preview.emf")) << "the metafile is deleted once drawn";
}

// A kind the view is not saved as fails the section with the reason; nothing is written.
TEST_F(ExecuteTest, SaveScreenToAKindItCannotWriteFailsWithTheReason) {
    const std::pair<const char*, const char*> rows[] = {
        {"view.ecw", "ECW compression is not available"},
        {"view.png", "only as a bitmap (.bmp) or JPEG picture (.jpg)"},
        {"view.tif", "only as a bitmap (.bmp) or JPEG picture (.jpg)"},
    };
    for (const auto& [name, reason] : rows) {
        std::string error;
        EXPECT_FALSE(Run("command=save screen\nfilename=" + Maps() + name + "\nwidth=200", &error)) << name;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_FALSE(FileIsThere(Maps() + name));
    }
    std::string error;
    EXPECT_FALSE(Run("command=save screen\nfilename=" + Maps() + "view.bmp\nwidth=0", &error));
    EXPECT_NE(error.find("width"), std::string::npos) << error;
}

TEST_F(ExecuteTest, EditStylesOpensTheFileAsItsNameIsSpelt) {
    const std::string set = Maps() + "Town Roads.stl";
    stylesettest::WriteStyleSet(set, 3, kStyleRecordOnly);
    std::string opened;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        if (auto* editor = dynamic_cast<TStyles*>(dialog->HostedFrame))
            opened = editor->List->Path();
        dialog->CancelBut->click();
    });
    EXPECT_TRUE(Run("command=edit styles\nfilename=" + set));
    EXPECT_EQ(opened, set);
    EXPECT_FALSE(std::filesystem::exists(Maps() + "town roads.stl")) << "no second file in another case";
}

TEST_F(ExecuteTest, WebSiteOpensOnlyWebAddresses) {
    platform::ClearRecordedMessages();
    EXPECT_TRUE(Run("command=web site\nurl=file:///etc/passwd"));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("file"), std::string::npos)
        << "refused, naming the scheme";
}

TEST_F(ExecuteTest, InheritReadsTheTargetTableFromItsKey) {
    struct Row {
        const char* lines;
        const char* table;
    };
    const Row rows[] = {
        {"target table=Wells", "Wells"},
        {"targeet table=Old", "Old"},
        {"target table=Wells\ntargeet table=Old", "Wells"},
        {"", ""},
    };
    for (const Row& row : rows) {
        const std::string file = m_folder.write("inherit.ini", std::string("[command]\n") + row.lines + "\n");
        FlushIniCache();
        const TcommandSection keys{file, "command"};
        EXPECT_EQ(InheritSetupForCommand(keys).source.table, row.table) << row.lines;
    }
    const std::string file = m_folder.write("inherit.ini", "[command]\ncolumns=A,B\ninherit styles=Yes\n"
                                                           "target in source=no\n");
    FlushIniCache();
    const nInherit::TinheritSetup setup = InheritSetupForCommand(TcommandSection{file, "command"});
    EXPECT_EQ(setup.columns, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(setup.inheritData);
    EXPECT_FALSE(setup.inheritStyle) << "only the exact word yes counts";
    EXPECT_TRUE(setup.inheritLabel);
    EXPECT_TRUE(setup.seedRule);
}

TEST_F(ExecuteTest, InheritGivesTheTargetTheSourcesLabels) {
    WriteFeatures(Maps() + "fields.dra",
                  {{"F1", "Forest", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, ObjectPolygon}});
    WriteFeatures(Maps() + "wells.dra", {{"W1", "well", {{50, 50}}}, {"W2", "well", {{500, 500}}}});
    ASSERT_TRUE(Run("command=inherit attributes\nsource=" + Maps() + "fields.dra\ntarget=" + Maps() +
                    "wells.dra\ninherit styles=no"));
    EXPECT_EQ(IdsAndCaptions(Maps() + "wells.dra"),
              (std::vector<std::pair<std::string, std::string>>{{"W1", "Forest"}, {"W2", "well"}}))
        << "the well outside every field keeps its label";
}

} // namespace
