// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DdeConversation.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Exercises the server and client ends of a macro conversation, both inside this process and from
// a separate peer program. Each fixture test keeps a DdeServerConversation alive on the stack,
// sends it a macro through DdeExecuteMacro or the peer, and checks both the answer and what the
// handler received. SetUp gives every such test its own runtime folder, so it has to run before a
// server is constructed. The peer reports its result as text on standard output, which RunPeer
// returns trimmed.
class DdeConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_runtime = std::make_unique<testsupport::TempFolder>();
        ::setenv("XDG_RUNTIME_DIR", m_runtime->path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // Runs the peer program while this process keeps handling its messages.
    std::string RunPeer(const QStringList& arguments) {
        QProcess peer;
        QEventLoop loop;
        // Connected before the start so that a peer that exits quickly cannot finish unnoticed and
        // leave the loop waiting for the timer.
        QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
        // Bounds the wait at 20 seconds. A program that cannot be started does not emit finished,
        // so the timer is then what ends the loop.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        peer.start(MESSAGE_PEER_PATH, arguments);
        loop.exec();
        // Returns at once when the peer has already ended; after a timeout it grants one more
        // second.
        peer.waitForFinished(1000);
        return peer.readAllStandardOutput().trimmed().toStdString();
    }

    std::unique_ptr<testsupport::TempFolder> m_runtime;
};

} // namespace

TEST(DdeMacroLines, SplitsAtEveryKindOfLineBreak) {
    struct Row {
        const char* label;
        std::string macro;
        std::vector<std::string> lines;
    };
    // CR LF counts as one break, while a lone LF or CR is a break too. A final break ends its line
    // without opening another, so "a\nb\rc\n" gives three lines rather than four.
    const std::vector<Row> rows = {
        {"one line", "a.ini", {"a.ini"}},
        {"final break dropped", "a\r\n", {"a"}},
        {"CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"LF and CR", "a\nb\rc\n", {"a", "b", "c"}},
        {"empty line kept", "a\n\nb", {"a", "", "b"}},
        {"empty macro", "", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DdeMacroLines(row.macro), row.lines) << row.label;
}

TEST_F(DdeConversationTest, AnotherProcessExecutesAMacroLineByLineInOrder) {
    std::vector<std::string> received;
    DdeServerConversation server("ktx", "ddeMapRequest", [&](const std::vector<std::string>& lines) {
        received = lines;
        return true;
    });
    // The peer writes both names in another case than the server does, so this also holds the
    // match to ignoring case.
    EXPECT_EQ(RunPeer({"dde", "KTX", "ddemaprequest", "first.ini\r\nsecond.ini\r\nthird.ini"}), "executed");
    EXPECT_EQ(received, (std::vector<std::string>{"first.ini", "second.ini", "third.ini"}));
}

TEST_F(DdeConversationTest, OnlyTheServersServiceAndTopicAreReached) {
    int calls = 0;
    DdeServerConversation server("ktx", "fleet", [&](const std::vector<std::string>&) {
        ++calls;
        return true;
    });
    EXPECT_FALSE(DdeExecuteMacro("ktx", "ddeMapRequest", "x"));
    EXPECT_FALSE(DdeExecuteMacro("other", "fleet", "x"));
    // "kt" with "xfleet" and "ktx" with "fleet" both join to "ktxfleet", so a key made by plain
    // joining would let this call through.
    EXPECT_FALSE(DdeExecuteMacro("kt", "xfleet", "x")) << "service and topic are kept apart";
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(DdeExecuteMacro("ktx", "fleet", ""));
    EXPECT_EQ(calls, 1) << "an empty macro is still delivered";
}

TEST_F(DdeConversationTest, MacroTheHandlerDidNotCarryOutIsAnsweredRefused) {
    std::vector<std::string> received;
    DdeServerConversation server("ktx", "ddeMapRequest", [&](const std::vector<std::string>& lines) {
        received = lines;
        return false;
    });
    // The handler's false must travel back to the other process as an answer of its own, distinct
    // from "executed".
    EXPECT_EQ(RunPeer({"dde", "ktx", "ddeMapRequest", "first.ini\r\nsecond.ini"}), "refused");
    EXPECT_EQ(received, (std::vector<std::string>{"first.ini", "second.ini"})) << "the lines were handed on";
}

TEST_F(DdeConversationTest, MacroLongerThanTheCapIsRefusedUnread) {
    int calls = 0;
    DdeServerConversation server("ktx", "ddeMapRequest", [&](const std::vector<std::string>&) {
        ++calls;
        return true;
    });
    // The cap is inclusive: exactly kMaxDdeMacroBytes is delivered, and one byte more fails
    // without the handler being called, so the count stays at 1.
    EXPECT_TRUE(DdeExecuteMacro("ktx", "ddeMapRequest", std::string(kMaxDdeMacroBytes, 'a')));
    EXPECT_FALSE(DdeExecuteMacro("ktx", "ddeMapRequest", std::string(kMaxDdeMacroBytes + 1, 'a')));
    EXPECT_EQ(calls, 1);
}

TEST_F(DdeConversationTest, ServerGoesWithItsObject) {
    {
        DdeServerConversation server("ktx", "ddeMapRequest",
                                     [](const std::vector<std::string>&) { return true; });
        EXPECT_TRUE(DdeExecuteMacro("ktx", "ddeMapRequest", "a"));
    }
    // The same call succeeded inside the block, so only the server's destruction can account for
    // the failure here.
    EXPECT_FALSE(DdeExecuteMacro("ktx", "ddeMapRequest", "a"));
}
