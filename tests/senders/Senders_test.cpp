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
    std::string way;
    MessageParam wParam;
    std::string text;
    bool operator==(const Arrival&) const = default;
};

struct SenderRun {
    int exitCode = -1;
    std::string errorOutput;
};

class SendersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_runtime = std::make_unique<testsupport::TempFolder>();
        ::setenv("XDG_RUNTIME_DIR", m_runtime->path().c_str(), 1);
    }
    void TearDown() override {
        m_receiver.reset();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // A main window stand-in: atoms are read and deleted as the main window does.
    void StartReceiver() {
        const uint32_t command = RegisterWindowMessage("wm_kartolo_command");
        m_receiver = std::make_unique<MessageWindow>(
            "TKartolo", [this, command](uint32_t message, MessageParam wParam, MessageLong lParam) {
                if (message == kCopyDataMessage) {
                    const auto* block = reinterpret_cast<const CopyDataBlock*>(lParam);
                    arrivals.push_back({"copy data", wParam, block->bytes});
                    dataWords.push_back(block->data);
                } else if (message == command) {
                    const auto atom = static_cast<uint16_t>(lParam);
                    arrivals.push_back({"atom", wParam, GlobalGetAtomName(atom).value_or("<no atom>")});
                    GlobalDeleteAtom(atom);
                }
                return MessageLong(1);
            });
    }

    // Runs the program while this process keeps handling its messages, then lets the posted
    // messages that are still queued arrive.
    SenderRun Start(const char* program, const QStringList& arguments, size_t expectedArrivals = 0) {
        QProcess sender;
        QEventLoop loop;
        QObject::connect(&sender, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        sender.start(program, arguments);
        loop.exec();
        sender.waitForFinished(1000);
        for (int i = 0; i < 200 && arrivals.size() < expectedArrivals; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return {sender.exitCode(), sender.readAllStandardError().toStdString()};
    }

    std::vector<Arrival> arrivals;
    std::vector<uintptr_t> dataWords;

private:
    std::unique_ptr<testsupport::TempFolder> m_runtime;
    std::unique_ptr<MessageWindow> m_receiver;
};

QString Repeated(char c, int count) {
    return QString(count, QChar(c));
}

TEST_F(SendersTest, KTmacroSendsShortTextsAsAtomsAndLongOnesAsCopiedDataInOrder) {
    StartReceiver();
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
    EXPECT_EQ(dataWords, (std::vector<uintptr_t>{0, 0}));
    for (uint32_t atom = kFirstRegisteredMessage; atom <= kLastRegisteredMessage; ++atom)
        ASSERT_FALSE(GlobalGetAtomName(static_cast<uint16_t>(atom)).has_value()) << "an atom was left";
}

TEST_F(SendersTest, KTmacroBeepsWithoutAWindowOrWithoutAParameter) {
    SenderRun run = Start(KTMACRO_PATH, {"command=redraw"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "\a") << "no main window";

    StartReceiver();
    run = Start(KTMACRO_PATH, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "\a") << "no parameter, even with the window running";
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(SendersTest, PathpostPostsTrackerCommandsCutTo255Characters) {
    StartReceiver();
    const std::string long300 = std::string(250, 'p') + "12345" + std::string(45, 'q');
    const SenderRun run =
        Start(PATHPOST_PATH, {"update=van 7,x=1,y=2", QString::fromStdString(long300), "refresh=1"}, 3);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "");
    const std::vector<Arrival> expected{
        {"atom", 10, "update=van 7,x=1,y=2"},
        {"atom", 10, long300.substr(0, 255)},
        {"atom", 10, "refresh=1"},
    };
    EXPECT_EQ(arrivals, expected);
}

TEST_F(SendersTest, PathpostEndsSilentlyWithoutAWindowOrAParameter) {
    SenderRun run = Start(PATHPOST_PATH, {"update=van 7"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "") << "no sound";
    StartReceiver();
    run = Start(PATHPOST_PATH, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "");
    EXPECT_TRUE(arrivals.empty());
}

} // namespace
