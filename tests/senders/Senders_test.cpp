// SPDX-License-Identifier: GPL-3.0-or-later
// The two sender programs run as processes of their own against a window of the main window's
// class in this process, which records what arrives.
#include "platform/WindowMessages.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// One arrival: how it came (atom or copied data), its wParam and its text.
struct Arrival {
    // The word for the way is set by the receiver's branch, so comparing it checks the route a
    // text took as well as its content.
    std::string way;
    MessageParam wParam;
    std::string text;
    bool operator==(const Arrival&) const = default;
};

struct SenderRun {
    int exitCode = -1;
    std::string errorOutput;
    std::string output;
};

// The tests compare the whole error output with the program's name, a colon and this text, so the
// closing line break counts too.
constexpr char kRefusal[] = "the program does not accept commands from other programs; turn on "
                            "Preferences > Miscellaneous > Accept commands from other programs\n";
constexpr char kNoProgram[] = "no running program took the text (is ktx running, for this user?)\n";

class SendersTest : public ::testing::Test {
protected:
    // The runtime folder is set before a receiver or sender exists. A child process inherits this
    // environment, so both sides see the same fresh folder.
    void SetUp() override {
        testsupport::QtTestApp();
        m_runtime = std::make_unique<testsupport::TempFolder>();
        ::setenv("XDG_RUNTIME_DIR", m_runtime->path().c_str(), 1);
    }
    // The receiver goes first, while the variable still names the folder it was created under.
    void TearDown() override {
        m_receiver.reset();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // A main window stand-in: atoms are read and deleted as the main window does; one that
    // does not accept the texts answers 0, as the main window does with the preference off.
    void StartReceiver(bool accepting = true) {
        const uint32_t command = RegisterWindowMessage("wm_kartolo_command");
        m_receiver = std::make_unique<MessageWindow>(
            "TKartolo",
            [this, command, accepting](uint32_t message, MessageParam wParam, MessageLong lParam) {
                if (message == kCopyDataMessage) {
                    // The text and data word are recorded at once, because a copied data block is
                    // only good while its message is being handled.
                    const auto* block = reinterpret_cast<const CopyDataBlock*>(lParam);
                    arrivals.push_back({"copy data", wParam, block->bytes});
                    dataWords.push_back(block->data);
                } else if (message == command) {
                    // The atom's number is in the low 16 bits of lParam. Its text has to be read
                    // before the deletion below; an atom without a name is recorded as "<no
                    // atom>", so the comparison fails visibly.
                    const auto atom = static_cast<uint16_t>(lParam);
                    arrivals.push_back({"atom", wParam, GlobalGetAtomName(atom).value_or("<no atom>")});
                    // The receiver deletes the atom even when it answers 0, which the tests' final
                    // search for leftover atoms relies on.
                    GlobalDeleteAtom(atom);
                }
                return MessageLong(accepting ? 1 : 0);
            });
    }

    // Runs the program while this process keeps handling its messages, then lets the posted
    // messages that are still queued arrive.
    SenderRun Start(const char* program, const QStringList& arguments, size_t expectedArrivals = 0) {
        QProcess sender;
        QEventLoop loop;
        // Connected before the start, so that the end of a very quick program is not missed. The
        // timer ends the wait after 20 seconds if that signal never comes.
        QObject::connect(&sender, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        sender.start(program, arguments);
        // An event loop rather than a blocking wait: the receiver lives in this thread and has to
        // handle messages while the sender runs.
        loop.exec();
        sender.waitForFinished(1000);
        // At most 200 rounds of up to 20 ms, about four seconds, ending early once the expected
        // number has arrived. Too few arrivals are left for the test's own checks to report.
        for (int i = 0; i < 200 && arrivals.size() < expectedArrivals; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more pass even when the count is reached, so that a surplus message can still show
        // up.
        QCoreApplication::processEvents();
        return {sender.exitCode(), sender.readAllStandardError().toStdString(),
                sender.readAllStandardOutput().toStdString()};
    }

    std::vector<Arrival> arrivals;
    // Filled for copied data only, so its positions do not match those of the arrivals.
    std::vector<uintptr_t> dataWords;

private:
    std::unique_ptr<testsupport::TempFolder> m_runtime;
    // Declared after the folder and therefore destroyed before it.
    std::unique_ptr<MessageWindow> m_receiver;
};

QString Repeated(char c, int count) {
    return QString(count, QChar(c));
}

TEST_F(SendersTest, KTmacroSendsShortTextsAsAtomsAndLongOnesAsCopiedDataInOrder) {
    StartReceiver();
    // 127 and 128 characters lie on either side of the change from atom to copied data. Mixing the
    // two ways in one call shows whether one overtakes the other.
    const QString short127 = Repeated('a', 127);
    const QString long128 = Repeated('b', 128);
    const QString long3000 = Repeated('c', 3000);
    const SenderRun run =
        Start(KTMACRO_PATH, {"command=zoom,scale=25000", long128, short127, long3000, "x=1"}, 5);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "") << "no beep";
    const std::vector<Arrival> expected{
        {"atom", 0, "command=zoom,scale=25000"},
        {"copy data", 0, long128.toStdString()},
        {"atom", 0, short127.toStdString()},
        {"copy data", 0, long3000.toStdString()},
        {"atom", 0, "x=1"},
    };
    EXPECT_EQ(arrivals, expected);
    // One zero for each of the two long texts.
    EXPECT_EQ(dataWords, (std::vector<uintptr_t>{0, 0}));
    // Goes through the whole range, as a leftover atom could have any number in it. The counter is
    // wider than 16 bits so that it can pass the last value without wrapping.
    for (uint32_t atom = kFirstRegisteredMessage; atom <= kLastRegisteredMessage; ++atom)
        ASSERT_FALSE(GlobalGetAtomName(static_cast<uint16_t>(atom)).has_value()) << "an atom was left";
}

TEST_F(SendersTest, KTmacroBeepsAndFailsWithoutAWindowOrWithoutAParameter) {
    SenderRun run = Start(KTMACRO_PATH, {"command=redraw"});
    EXPECT_EQ(run.exitCode, 1);
    // The leading \a is the beep, written to the error output before the message.
    EXPECT_EQ(run.errorOutput, std::string("\aKTmacro: ") + kNoProgram) << "no main window";

    // Started only now: the first run fails for want of a window, the second for want of a
    // parameter alone.
    StartReceiver();
    run = Start(KTMACRO_PATH, {});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errorOutput, "\aKTmacro: nothing to send; see --help\n")
        << "no parameter, even with the window running";
    EXPECT_TRUE(arrivals.empty());
}

// A program that refuses the first text is sent no more, and the user is told how to let it
// take them; the refused atom is left to the receiver, which deletes it.
TEST_F(SendersTest, SendersSayWhenTheProgramRefusesAndStopThere) {
    StartReceiver(false);
    struct Case {
        const char* program;
        const char* name;
        MessageParam wParam;
        QString first;
    };
    // The 200-character text covers a refusal of copied data; the two short ones cover a refused
    // atom from each program.
    for (const Case& item : {Case{KTMACRO_PATH, "KTmacro", 0, "command=redraw"},
                             Case{KTMACRO_PATH, "KTmacro", 0, Repeated('l', 200)},
                             Case{PATHPOST_PATH, "Pathpost", 10, "command=refresh"}}) {
        // Arrivals pile up over the runs of one test, so each case starts from an empty list.
        arrivals.clear();
        const SenderRun run = Start(item.program, {item.first, "command=second"}, 1);
        EXPECT_EQ(run.exitCode, 3) << item.name;
        EXPECT_EQ(run.errorOutput, std::string(item.name) + ": " + kRefusal) << item.name;
        // Stops the test here if the count is wrong, since the next lines read the first element.
        ASSERT_EQ(arrivals.size(), 1u) << item.name << ": nothing after the refused text";
        EXPECT_EQ(arrivals[0].wParam, item.wParam);
        EXPECT_EQ(arrivals[0].text, item.first.toStdString());
    }
    for (uint32_t atom = kFirstRegisteredMessage; atom <= kLastRegisteredMessage; ++atom)
        ASSERT_FALSE(GlobalGetAtomName(static_cast<uint16_t>(atom)).has_value()) << "an atom was left";
}

TEST_F(SendersTest, HelpPrintsTheUsageAndSendsNothing) {
    // With a window ready to receive, the empty list at the end shows that nothing was sent, not
    // that nobody listened.
    StartReceiver();
    for (const char* program : {KTMACRO_PATH, PATHPOST_PATH}) {
        const SenderRun run = Start(program, {"--help"});
        EXPECT_EQ(run.exitCode, 0) << program;
        EXPECT_EQ(run.errorOutput, "") << program;
        EXPECT_NE(run.output.find("usage: "), std::string::npos) << program;
        EXPECT_NE(run.output.find("Accept commands from other programs"), std::string::npos) << program;
    }
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(SendersTest, PathpostPostsTrackerCommandsCutTo255Characters) {
    StartReceiver();
    // 250 + 5 = 255, so the cut falls right after "12345": one character fewer loses the 5, one
    // more lets in a q.
    const std::string long300 = std::string(250, 'p') + "12345" + std::string(45, 'q');
    const SenderRun run =
        Start(PATHPOST_PATH, {"update=van 7,x=1,y=2", QString::fromStdString(long300), "refresh=1"}, 3);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "");
    // Even the 255-character text comes as an atom, unlike KTmacro's texts from 128 characters on,
    // and wParam is 10 instead of 0.
    const std::vector<Arrival> expected{
        {"atom", 10, "update=van 7,x=1,y=2"},
        {"atom", 10, long300.substr(0, 255)},
        {"atom", 10, "refresh=1"},
    };
    EXPECT_EQ(arrivals, expected);
}

TEST_F(SendersTest, PathpostFailsWithoutASoundWithoutAWindowOrAParameter) {
    SenderRun run = Start(PATHPOST_PATH, {"update=van 7"});
    EXPECT_EQ(run.exitCode, 1);
    // The expected text has no \a in front, which is how the missing sound is checked.
    EXPECT_EQ(run.errorOutput, std::string("Pathpost: ") + kNoProgram) << "no sound";
    StartReceiver();
    run = Start(PATHPOST_PATH, {});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errorOutput, "Pathpost: nothing to send; see --help\n");
    EXPECT_TRUE(arrivals.empty());
}

} // namespace
