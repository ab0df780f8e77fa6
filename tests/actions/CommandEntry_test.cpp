// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/CommandEntry.h"

#include "app/nMapFrame.h"
#include "platform/FileSystem.h"
#include "tests/actions/ActionFixture.h"

#include <QWidget>

#include <memory>

namespace {

// Checks how a command text is split, written to a commands file, run, queued or refused. The
// table tests call the splitting and section functions directly; the others go through
// RunCommandText or RunCommandsFile with a frame and then look at the files left in the temp
// folder. A text starting with "pending " is only added to the queue file, which Pending reads
// back, while other commands pass through macro.ini. CommandSilent is global state shared by all
// of this, so the fixture resets it around each test.
class CommandEntryTest : public actiontest::ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        CommandSilent = false;
        m_frame = std::make_unique<TMapFrame>(nullptr);
    }
    void TearDown() override {
        // The frame is destroyed first, while the base fixture's set-up is still in place.
        m_frame.reset();
        CommandSilent = false;
        ActionTest::TearDown();
    }
    std::string Pending() const { return platform::ReadWholeFile(PendingMacrosFile()).value_or("<none>"); }

    std::unique_ptr<TMapFrame> m_frame;
};

// Quotes of either kind and a pair of brackets protect commas, and the quotes themselves are
// dropped. A bar turns into a comma after the split, so "Roads|rivers" stays one item. The item
// "silent=yes" is taken out of the list wherever it stands, but only in lower case.
TEST(CommandTextItems, SplitsTheCommandStringAsTheLanguageDefinesIt) {
    struct Row {
        const char* text;
        std::vector<std::string> items;
        bool silent;
    };
    const Row rows[] = {
        {"command=goto,x=1000,y=2000", {"command=goto", "x=1000", "y=2000"}, false},
        {"command=launch program,'command line=a,b',filename=tool.exe",
         {"command=launch program", "command line=a,b", "filename=tool.exe"},
         false},
        {"command=launch program,filename=tool.exe,'command line=a,b'",
         {"command=launch program", "filename=tool.exe", "command line=a,b"},
         false},
        {"command=launch program,\"command line=a,b\",filename=tool.exe",
         {"command=launch program", "command line=a,b", "filename=tool.exe"},
         false},
        {"command=convert file,options=ID;X(ID,a.dbf,T,ID,NAME),source=a.dra",
         {"command=convert file", "options=ID;X(ID,a.dbf,T,ID,NAME)", "source=a.dra"},
         false},
        // The first ")" ends the protection: there is no nesting.
        {"a=((1,2),3),b=4", {"a=((1,2)", "3)", "b=4"}, false},
        {"command=add menu,caption=Roads|rivers", {"command=add menu", "caption=Roads,rivers"}, false},
        {"silent=yes,command=redraw", {"command=redraw"}, true},
        {"command=redraw,silent=yes", {"command=redraw"}, true},
        {"command=redraw,silent=YES", {"command=redraw", "silent=YES"}, false},
        {"command=redraw, silent=yes", {"command=redraw"}, true}, // the rest is trimmed
        {"command=zoom,   scale=25000", {"command=zoom", "scale=25000"}, false},
        {"Pending command=redraw", {"Pending command=redraw"}, false},
    };
    for (const Row& row : rows) {
        // The flag starts as the opposite of the expected value, so a call that leaves it
        // untouched fails the row in both directions.
        bool silent = !row.silent;
        EXPECT_EQ(CommandTextItems(row.text, silent), row.items) << row.text;
        EXPECT_EQ(silent, row.silent) << row.text;
    }
}

// A count above zero gives the names "command 1" up to that number and leaves the plain [command]
// section out. A count that is zero, negative, absent or not a number falls back to the single
// "command". Text after // is ignored, so "1//two really" counts as 1.
TEST_F(CommandEntryTest, SectionsOfACommandsFileRunInOrderOrTheSingleSection) {
    struct Row {
        const char* label;
        const char* content;
        std::vector<std::string> sections;
    };
    const Row rows[] = {
        {"counted",
         "[commands]\ncommands=2\n[command]\ncommand=redraw\n[command 1]\ncommand=goto\n"
         "[command 2]\ncommand=zoom\n",
         {"command 1", "command 2"}},
        {"count 0",
         "[commands]\ncommands=0\n[command]\ncommand=redraw\n[command 1]\ncommand=goto\n",
         {"command"}},
        {"no count", "[command]\ncommand=redraw\n", {"command"}},
        {"negative", "[commands]\ncommands=-4\n[command]\ncommand=redraw\n", {"command"}},
        {"not a number", "[commands]\ncommands=two\n[command]\ncommand=redraw\n", {"command"}},
        {"count after a comment",
         "[commands]\ncommands=1//two really\n[command 1]\ncommand=goto\n",
         {"command 1"}},
    };
    for (const Row& row : rows) {
        const std::string file = m_folder.write("temp/commands.ini", row.content);
        EXPECT_EQ(CommandSectionNames(file), row.sections) << row.label;
    }
    // A damaged count is held to the sections the file could hold.
    const std::string damaged =
        m_folder.write("temp/damaged.ini", "[commands]\ncommands=2000000000\n[command 1]\ncommand=goto\n");
    // The count of 2000000000 must not be turned into that many names. For a file this short at
    // most 10 may come back, and the real first section must still be among them.
    const auto names = CommandSectionNames(damaged);
    EXPECT_LE(names.size(), 10u);
    EXPECT_EQ(names.front(), "command 1");
}

TEST_F(CommandEntryTest, ACommandTextBecomesACommandsFileThatIsGoneAfterItRan) {
    const std::string file = m_folder.file("temp/written.ini");
    // Starting from true shows that the call itself clears the flag when the text has no
    // silent=yes.
    bool silent = true;
    ASSERT_TRUE(WriteCommandTextFile("command=zoom,scale=25000//comment,'title=a,b'", file, silent));
    EXPECT_FALSE(silent);
    // Each item becomes one line ending in CR LF. The split does not treat // as special, so the
    // comment reaches the file and is cut only when the value is read through IniText. The quoted
    // item keeps its comma and loses its quotes.
    EXPECT_EQ(platform::ReadWholeFile(file).value_or(""),
              "[command]\r\ncommand=zoom\r\nscale=25000//comment\r\ntitle=a,b\r\n");
    std::string scale;
    IniText(file, "command", "scale", scale);
    EXPECT_EQ(scale, "25000") << "the ini reader drops the text from // on";

    ASSERT_TRUE(RunCommandText(*m_frame, "command=zoom,scale=25000"));
    EXPECT_FALSE(platform::FileTimesOf(MacroFile()).has_value()) << "macro.ini lives only while it runs";
}

TEST_F(CommandEntryTest, PendingTextsQueueInArrivalOrderAndRunNothing) {
    // Only the leading "pending " is removed. The rest is stored unsplit as one line, so the comma
    // in the zoom command survives until the queue is run.
    ASSERT_TRUE(RunCommandText(*m_frame, "pending command=redraw"));
    ASSERT_TRUE(RunCommandText(*m_frame, "pending command=zoom,scale=500"));
    EXPECT_EQ(Pending(), "command=redraw\r\ncommand=zoom,scale=500\r\n");
    EXPECT_FALSE(platform::FileTimesOf(MacroFile()).has_value());
    // The call still reports success, so only the unchanged queue shows that the text was not
    // taken as a pending one.
    ASSERT_TRUE(RunCommandText(*m_frame, "Pending command=later"));
    EXPECT_EQ(Pending(), "command=redraw\r\ncommand=zoom,scale=500\r\n") << "capital P is not queued";
}

TEST_F(CommandEntryTest, AListFileRunsEachLineAndMayNameItselfWithoutEndlessNesting) {
    const std::string list = m_folder.file("temp/list.txt");
    // The lines end in CR LF, LF and a lone CR in turn, and all three must separate commands. The
    // third line is the path of the list itself, and the line after it must still run.
    m_folder.write("temp/list.txt",
                   "pending command=one\r\npending command=two\n" + list + "\rpending command=three\n");
    ASSERT_TRUE(RunCommandText(*m_frame, list));
    EXPECT_EQ(Pending(), "command=one\r\ncommand=two\r\ncommand=three\r\n")
        << "the list naming itself is not followed again";

    // A list may name another list. The inner one runs at the place where it is named, so its
    // three commands follow "outer".
    const std::string outer = m_folder.write("temp/outer.txt", "pending command=outer\n" + list + "\n");
    // The queue is only ever added to, so it is removed here to keep the lines of the previous run
    // out of the comparison.
    std::filesystem::remove(PendingMacrosFile());
    ASSERT_TRUE(RunCommandText(*m_frame, outer));
    EXPECT_EQ(Pending(), "command=outer\r\ncommand=one\r\ncommand=two\r\ncommand=three\r\n");

    std::filesystem::remove(PendingMacrosFile());
    // A path without a file and an empty text both count as success, although neither does
    // anything.
    ASSERT_TRUE(RunCommandText(*m_frame, m_folder.file("temp/missing.txt")));
    ASSERT_TRUE(RunCommandText(*m_frame, ""));
    EXPECT_EQ(Pending(), "<none>") << "no file, no text: nothing happens";
}

TEST_F(CommandEntryTest, SilentTextsLeaveTheWindowMinimisedOthersRestoreIt) {
    QWidget window;
    // The frame gets the window as its parent and is not deleted here, since a Qt parent deletes
    // its children.
    auto* frame = new TMapFrame(&window);
    window.resize(200, 150);
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    ASSERT_TRUE(RunCommandText(*frame, "silent=yes,command=redraw"));
    EXPECT_TRUE(CommandSilent);
    EXPECT_TRUE(window.isMinimized());
    // RunCommandsFile gets no command text and so does not set CommandSilent. The true left by the
    // call above still applies and the window stays minimised.
    RunCommandsFile(*frame, m_folder.write("temp/dde.ini", "[command]\ncommand=redraw\n"));
    EXPECT_TRUE(window.isMinimized()) << "a commands file run directly keeps the last text's flag";

    // Each command text sets the flag anew. Without silent=yes it becomes false, and the window is
    // restored.
    ASSERT_TRUE(RunCommandText(*frame, "command=redraw"));
    EXPECT_FALSE(CommandSilent);
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(CommandEntryTest, AFailedWriteEndsTheTextAndSaysWhichFile) {
    // The temp folder now points to a directory that does not exist, so neither macro.ini nor the
    // queue file can be created. Both routes must return false and name their own file in the
    // error text.
    SetTempFolder(m_folder.path() + "no such folder/");
    std::string error;
    EXPECT_FALSE(RunCommandText(*m_frame, "command=redraw", &error));
    EXPECT_NE(error.find("macro.ini"), std::string::npos) << error;
    EXPECT_FALSE(RunCommandText(*m_frame, "pending command=redraw", &error));
    EXPECT_NE(error.find("pending macros.txt"), std::string::npos) << error;
}

} // namespace
