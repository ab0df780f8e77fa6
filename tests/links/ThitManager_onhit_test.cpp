// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/ThitManager.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "links/nLinkedProgram.h"
#include "platform/MessageService.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ModalDialog.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Closes every modal window that opens while it lives and keeps their captions.
class ModalWatcher {
public:
    // A modal dialog runs an event loop of its own, in which this timer keeps firing while the
    // test's code is blocked. A window is closed once it is visible, and its caption is taken
    // first. The watcher must stay in scope during the call that may open windows.
    ModalWatcher() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            captions.push_back(modal->windowTitle().toStdString());
            modal->close();
        });
        m_timer.start();
    }
    std::vector<std::string> captions;

private:
    // Members are destroyed in reverse order, so the timer goes before the captions that its
    // handler writes to.
    QTimer m_timer;
};

// The texts are pointers that the shape does not own, so they have to outlive it. The tests use
// string literals.
struct Shape {
    uint8_t kind;
    const char* text;
    const char* id;
};

// A project of drawing layers, the main configuration file and a recording program that keeps
// the argument vector of each run (and a copy of a hit file it was given) in the folder.
class OnHitTest : public testsupport::DialogTest {
protected:
    // An approval given to a program outlasts a single start, so approvals are cleared first and
    // each test meets the question anew. The project begins with a layer count of 0, from which
    // AddLayer numbers on.
    void SetUp() override {
        DialogTest::SetUp();
        ForgetApprovedPrograms();
        m_project = m_folder.file("map.geo");
        IniWriteText(m_project, "Project", "type", "map");
        IniWriteText(m_project, "Map", "layers", "0");
        m_hits.projectFile = m_project;
        m_runs = m_folder.path() + "runs";
        std::filesystem::create_directory(m_runs);
        // The order in the script matters. The arguments go to a .args file, the hit file is
        // copied next, and the rename to .done comes last, so a .done file means that both are
        // complete. A run without arguments leaves an empty file.
        m_program = m_folder.write("record.sh",
                                   "#!/bin/sh\n"
                                   "run=$(mktemp \"" +
                                       m_runs +
                                       "/run.XXXXXX\")\n"
                                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$run.args\"\n"
                                       "[ -f \"$1\" ] && cp \"$1\" \"$run.hit\"\n"
                                       "mv \"$run.args\" \"$run.done\"\n");
        ::chmod(m_program.c_str(), 0755);
    }
    // Layers are numbered from 1 in the order of the calls, and the number returned is what Set
    // needs to change that layer. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    int AddLayer(const std::vector<Shape>& shapes, const std::string& onHit) {
        const int number = IniColourOr(m_project, "Map", "layers", 0) + 1;
        const std::string section = "Map-layer " + std::to_string(number);
        const std::string drawing = m_folder.file("layer" + std::to_string(number) + ".dra");
        Tvector writer;
        EXPECT_TRUE(writer.CreateFile(drawing));
        for (const Shape& shape : shapes) {
            gobRecPtr object = ObjectFromText(shape.kind, shape.text);
            SetObjectString(object->id, shape.id);
            // The display label differs from the id, so a test can tell which of the two a report
            // shows.
            SetObjectString(object->name, std::string("label ") + shape.id);
            RecalcObjectExtents(object.get());
            EXPECT_TRUE(writer.WriteObject(object.get()));
        }
        EXPECT_TRUE(writer.Close());
        // The count in the project is raised together with the new section, since the next call
        // derives its number from it.
        IniWriteText(m_project, "Map", "layers", std::to_string(number));
        Set(number, "file type", "dra");
        Set(number, "files", "1");
        Set(number, "file 1", drawing);
        Set(number, "hit-able", "yes");
        Set(number, "on hit", onHit);
        return number;
    }
    void Set(int layer, const std::string& key, const std::string& value) {
        IniWriteText(m_project, "Map-layer " + std::to_string(layer), key, value);
    }
    // A box query over the whole test area, as the map frame runs it.
    void Query(double x1 = 0, double y1 = 0, double x2 = 1000, double y2 = 1000) {
        m_hits.StartQuery();
        m_hits.FindInProject(false, true, nullptr, x1, y1, x2, y2, 1);
        m_hits.EndQuery();
    }
    // The argument vectors of the recording program's runs once `count` have ended (sorted).
    std::vector<std::vector<std::string>> Runs(size_t count) {
        std::vector<std::vector<std::string>> runs;
        for (int wait = 0; wait < 1000; ++wait) {
            runs.clear();
            for (const auto& entry : std::filesystem::directory_iterator(m_runs)) {
                // Files ending in .args belong to runs still being written, and .hit files are
                // copies of hit files.
                if (entry.path().extension() != ".done")
                    continue;
                std::vector<std::string> arguments;
                std::string text = m_folder.read("runs/" + entry.path().filename().string());
                size_t at = 0;
                // The script ends each argument with a newline, and the search relies on it. An
                // empty file gives an empty list, which is how a start without arguments looks.
                while (at < text.size()) {
                    const size_t end = text.find('\n', at);
                    arguments.push_back(text.substr(at, end - at));
                    at = end + 1;
                }
                runs.push_back(arguments);
            }
            if (runs.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The file names are random and the programs may overlap, so sorting by argument gives the
        // tests a fixed order.
        std::sort(runs.begin(), runs.end());
        return runs;
    }
    // This is to be called after Runs, because the copy is made before the run's .done file
    // appears. Without a copied file the answer is an empty text.
    std::string CopiedHitFile() {
        for (const auto& entry : std::filesystem::directory_iterator(m_runs))
            if (entry.path().extension() == ".hit")
                return m_folder.read("runs/" + entry.path().filename().string());
        return {};
    }
    // The list describes two text columns, so ID is column 0 and OWNER is column 1. The owner's
    // text is derived from the id, which lets a test see that the two values come from the same
    // record.
    std::string MakeTable(const std::string& name, const std::vector<std::string>& ids) {
        const std::string list = m_folder.write(name + ".txt", "ID,10,C,0\r\nOWNER,20,C,0\r\n");
        const std::string table = m_folder.file(name);
        std::string error;
        EXPECT_GT(WriteDbfHeader(table, list, &error), 0) << error;
        nDataRead::TdataRead reader;
        EXPECT_TRUE(reader.Open(table));
        for (const std::string& id : ids) {
            // The number of the appended record is needed to fill in its second column.
            const int32_t record = reader.AppendRecordWithText(0, id);
            reader.SetText(1, record, "owner of " + id);
        }
        reader.Close();
        return table;
    }

    std::string m_project;
    std::string m_runs;
    std::string m_program;
    ThitManager m_hits;
};

// P1 measures 100 by 100, an area of 10000 with its middle at 150,150. P2 measures 100 by 50, an
// area of 5000 with its middle at 350,125. The expected reports use these figures.
const std::vector<Shape> kTwoSquares = {
    {ObjectPolygon, "100 100, 100 200, 200 200, 200 100, 100 100", "P1"},
    {ObjectPolygon, "300 100, 300 150, 400 150, 400 100, 300 100", "P2"},
};

TEST_F(OnHitTest, TheProgramActionWritesTheHitFileAndAsksBeforeTheFirstStart) {
    const int layer = AddLayer(kTwoSquares, "program");
    // The words after the program choose what the hit file contains: id, area and the seed
    // coordinate for "xy".
    Set(layer, "program", m_program + ",id,area,xy");
    Query();
    ASSERT_EQ(m_hits.hits.size(), 2u);
    // The answer has to be set beforehand, because the question is asked and answered inside
    // DoOnHit.
    platform::SetNextMessageAnswer(platform::AnswerYes);
    m_hits.DoOnHit();
    EXPECT_EQ(m_hits.level, 0);
    const auto runs = Runs(1);
    ASSERT_EQ(runs.size(), 1u);
    // The program receives one argument, the path of the hit file. The items chosen in the layer's
    // settings are not passed on to it.
    EXPECT_EQ(runs[0], std::vector<std::string>{TempFolder() + "hit.txt"});
    EXPECT_EQ(CopiedHitFile(),
              "[result]\nobjects=2\n\n"
              "[object 1]\ntype=polygon\nid=P1\narea=10000.000\nseed coordinate=150.000,150.000\n\n"
              "[object 2]\ntype=polygon\nid=P2\narea=5000.000\nseed coordinate=350.000,125.000\n\n");
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Start program");
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find(m_program), std::string::npos);

    // The program, once allowed, starts again without a question.
    Query();
    // No answer is prepared this time. A question would get the default No and there would be no
    // second run, so the second run and the unchanged message count together show that the
    // approval was remembered.
    m_hits.DoOnHit();
    EXPECT_EQ(Runs(2).size(), 2u);
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
}

TEST_F(OnHitTest, AProgramTheUserDoesNotAllowIsNotStarted) {
    // The question's default answer is No.
    EXPECT_FALSE(StartLinkedProgram(m_program, {"--anything"}));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].answer, platform::AnswerNo);
    platform::SetNextMessageAnswer(platform::AnswerYes);
    // A refusal is not remembered: the same program is asked about again and now starts. The
    // single run carries the arguments unchanged.
    EXPECT_TRUE(StartLinkedProgram(m_program, {"--anything"}));
    EXPECT_EQ(Runs(1), (std::vector<std::vector<std::string>>{{"--anything"}}));
}

TEST_F(OnHitTest, TheHighestRankedLayerRunsOnceAndANoteComesFirst) {
    const std::string table = MakeTable("owners.dbf", {"D1"});
    const int database =
        AddLayer({{ObjectPolygon, "100 100, 100 200, 200 200, 200 100, 100 100", "D1"}}, "database");
    Set(database, "database", table);
    Set(database, "link column", "ID");
    const int program = AddLayer({{ObjectLine, "300 100, 400 100", "L1"}}, "program");
    Set(program, "program", m_program);
    Query();
    ASSERT_EQ(m_hits.hits.size(), 2u);
    // Both layers were hit, and the level is that of the program layer, which outranks the
    // database layer.
    EXPECT_EQ(m_hits.level, kOnHitProgram);
    ModalWatcher windows;
    platform::SetNextMessageAnswer(platform::AnswerYes);
    m_hits.DoOnHit();
    // The program is started without a hit file, and no record page opens.
    EXPECT_EQ(Runs(1), (std::vector<std::vector<std::string>>{{}}));
    EXPECT_TRUE(windows.captions.empty());
}

TEST_F(OnHitTest, ANoteFirstInTheListOpensInsteadOfTheLevelsAction) {
    AddLayer({{ObjectNote, "50 50", "N1"}}, "report");
    const int program = AddLayer({{ObjectLine, "300 100, 400 100", "L1"}}, "program");
    Set(program, "program", m_program);
    Query();
    ASSERT_EQ(m_hits.hits.size(), 2u);
    // The rule depends on the note being the first hit, so this is made sure of before the action
    // is tried.
    ASSERT_EQ(m_hits.hits.front().id, "N1");
    std::string caption;
    // DoOnHit blocks while the window is open, so the code that reads and closes it is registered
    // in advance.
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        modal->close();
    });
    m_hits.DoOnHit();
    EXPECT_EQ(caption, "N1");
    // Starting the program for the first time would have recorded its question, so an empty list
    // means that it was not tried.
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(OnHitTest, TheOnHitHookTakesTheHitsInsteadOfTheActions) {
    AddLayer(kTwoSquares, "program");
    Query();
    int called = 0;
    // The hook is handed the manager with its hits still in place. It replaces the layer's action,
    // but the level is set back to 0 afterwards all the same.
    m_hits.onHitHook = [&](ThitManager& manager) { called += static_cast<int>(manager.hits.size()); };
    m_hits.DoOnHit();
    EXPECT_EQ(called, 2);
    EXPECT_EQ(m_hits.level, 0);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(OnHitTest, TheReportListsTheHitsAndAddsThemToNothingWithoutALiveLayer) {
    // With an empty "on hit" the layer falls back to the report window.
    AddLayer(kTwoSquares, "");
    Query();
    std::string caption, text;
    bool addShown = true;
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        // The child widgets are found by their object names, so a renamed "Memo" or "rightBut"
        // would give a null pointer here.
        text = modal->findChild<QPlainTextEdit*>("Memo")->toPlainText().toStdString();
        addShown = modal->findChild<QPushButton*>("rightBut")->isVisible();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_FALSE(m_hits.DoOnHit());
    EXPECT_EQ(caption, "Data query");
    // A search limited to position 0 tests for a prefix, so the rest of the report is left open.
    EXPECT_EQ(text.rfind("Objects found: 2\n\nID: P1\nDisplay label: label P1\nObject type: Polygon\n", 0),
              0u)
        << text;
    EXPECT_FALSE(addShown);
}

TEST_F(OnHitTest, OneDatabaseHitShowsItsRecordAndSeveralAnEditableExtract) {
    // The table's order differs from the drawing's, and P3 has no object. The extract below can
    // thus be seen to follow the hits, P1 before P2, and to leave P3 out.
    const std::string table = MakeTable("owners.dbf", {"P2", "P1", "P3"});
    const int layer = AddLayer(kTwoSquares, "database");
    Set(layer, "database", table);
    Set(layer, "link column", "ID");
    Set(layer, "read only", "yes");
    // This box surrounds P1, which spans 100 to 200 in both directions, and ends well short of P2
    // at 300.
    Query(90, 90, 210, 210);
    ASSERT_EQ(m_hits.hits.size(), 1u);
    std::string caption;
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        modal->close();
    });
    EXPECT_FALSE(m_hits.DoOnHit());
    EXPECT_EQ(caption, "Hit: P1");
    // The window's width is stored in the main configuration file once the window has been closed.
    EXPECT_GT(IniColourOr(PathOfConfigFile(), "hit", "width", 0), 0);

    Query();
    ASSERT_EQ(m_hits.hits.size(), 2u);
    std::vector<std::string> extracted;
    bool extractThere = false;
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        nDataRead::TdataRead extract;
        // The extract exists just while its window is open, so it is read from inside the
        // callback. It is closed again before the window, which removes the file.
        extractThere = extract.Open(TempFolder() + "extract.dbf");
        for (int32_t r = 0; r < extract.RecordCount(); ++r) {
            std::string id, owner;
            extract.GetText(0, r, id);
            extract.GetText(1, r, owner);
            extracted.push_back(id + "|" + owner);
        }
        extract.Close();
        modal->close();
    });
    m_hits.DoOnHit();
    EXPECT_TRUE(extractThere);
    EXPECT_EQ(extracted, (std::vector<std::string>{"P1|owner of P1", "P2|owner of P2"}));
    EXPECT_FALSE(FileIsThere(TempFolder() + "extract.dbf"));
}

TEST_F(OnHitTest, AccessFormLayersSayThatAccessIsNotPresent) {
    const int layer = AddLayer(kTwoSquares, "database");
    Set(layer, "use access form", "yes");
    Set(layer, "database", m_folder.write("forms.mdb", "x"));
    Set(layer, "access form", "Parcels");
    Set(layer, "code", "s3cret");
    Query();
    // "use access form" raises a database layer to a level of its own.
    EXPECT_EQ(m_hits.level, kOnHitAccessForm);
    m_hits.DoOnHit();
    EXPECT_EQ(m_hits.accessIds, (std::vector<std::string>{"P1", "P2"}));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string text = platform::RecordedMessages()[0].request.text;
    EXPECT_NE(text.find("Microsoft Access is not present"), std::string::npos) << text;
    EXPECT_NE(text.find("Parcels"), std::string::npos);
    // The message names the form but must not show the layer's code.
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

TEST_F(OnHitTest, SimpleProgramsGetTheirParametersPerHitOrAnIdList) {
    const int layer = AddLayer(kTwoSquares, "simple program");
    Set(layer, "link-all", m_program + ",<ID>,ID,Area");
    Query();
    platform::SetNextMessageAnswer(platform::AnswerYes);
    m_hits.DoOnHit();
    // The program runs once per hit. "<ID>" puts the bare id first, then come the number of hits
    // and the number of this hit, then the items named after it with their names in capitals. One
    // prepared answer serves both starts, since the first approves the program.
    EXPECT_EQ(Runs(2), (std::vector<std::vector<std::string>>{
                           {"P1", "HITS=2", "HIT=1", "ID=P1", "AREA=10000.00"},
                           {"P2", "HITS=2", "HIT=2", "ID=P2", "AREA=5000.00"},
                       }));

    Set(layer, "link-all", m_program + ",sylvaline");
    Query();
    m_hits.DoOnHit();
    const auto runs = Runs(3);
    // The word "sylvaline" changes the form to one start with the ids joined, a semicolon after
    // each. Two earlier runs are still in the folder, so the new one is searched for among three.
    EXPECT_NE(std::find(runs.begin(), runs.end(), std::vector<std::string>{"P1;P2;"}), runs.end());

    // A list inside the project's folder gets the ids, and nothing is started.
    Set(layer, "link-all", ",lists/ids.txt");
    std::filesystem::create_directory(m_folder.file("lists"));
    Query();
    m_hits.DoOnHit();
    EXPECT_EQ(m_folder.read("lists/ids.txt"), "P1\r\nP2\r\n");
    // Three runs are there already, so this returns at once with the number unchanged.
    EXPECT_EQ(Runs(3).size(), 3u);
}

TEST_F(OnHitTest, TheDocumentActionOpensTheLinkedFileOfTheFirstHit) {
    const int layer = AddLayer(kTwoSquares, "document");
    m_folder.write("P1 notes.txt", "Boundary agreed in 1998.");
    // The key is formed from the hit's id. The quotes hold a file name with a blank in it
    // together, and the remark after them is not part of the name.
    Set(layer, "link-P1", "\"P1 notes.txt\" (scanned)");
    Query(90, 90, 210, 210);
    std::string caption;
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        modal->close();
    });
    m_hits.DoOnHit();
    EXPECT_EQ(caption, "P1");
}

} // namespace
