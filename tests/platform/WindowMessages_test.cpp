// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowMessages.h"

#include "platform/FileSystem.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// Exercises window messages between windows of this process, a separate peer program and hand-made
// socket frames. Each test points XDG_RUNTIME_DIR at a fresh folder, under which windows have
// their sockets. Posted messages and frames from outside are handled only while the Qt event loop
// runs, so the tests pump events after a post and while the peer works; a send within the process
// calls the handler directly. Handlers write into vectors or strings of the test, which are
// declared before the window so that they outlive it.
struct Received {
    uint32_t message;
    MessageParam wParam;
    MessageLong lParam;
};

class WindowMessagesTest : public ::testing::Test {
protected:
    // The variable has to be set before a test registers a name or opens a window. A peer started
    // by RunPeer inherits it, and so finds the same names, atoms and windows.
    void SetUp() override {
        testsupport::QtTestApp();
        m_runtime = std::make_unique<testsupport::TempFolder>();
        ::setenv("XDG_RUNTIME_DIR", m_runtime->path().c_str(), 1);
    }
    // The variable goes first; the folder itself lives until the fixture object is destroyed after
    // this call.
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // The handler keeps a reference to the vector, which must therefore outlive the window, but
    // its own copy of the result. That result is what a sender gets back, so a test can tell a
    // handler that ran from one that did not.
    MessageHandler Recorder(std::vector<Received>& into, MessageLong result = 0) {
        return [&into, result](uint32_t message, MessageParam wParam, MessageLong lParam) {
            into.push_back({message, wParam, lParam});
            return result;
        };
    }

    // Runs the peer program while this process keeps handling its messages.
    std::string RunPeer(const QStringList& arguments) {
        QProcess peer;
        // A local loop is needed rather than a plain wait: a peer that sends a message waits for
        // this process to answer, and the answer comes only from handled events.
        QEventLoop loop;
        // Connected before the start, so that a quick exit is not missed. A program that cannot be
        // started emits no finished signal, and then the timer below ends the loop after 20
        // seconds.
        QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        peer.start(MESSAGE_PEER_PATH, arguments);
        loop.exec();
        // After a normal exit this returns at once; after the timeout the peer gets one more
        // second, and whatever it has printed by then is the answer.
        peer.waitForFinished(1000);
        return peer.readAllStandardOutput().trimmed().toStdString();
    }

    std::unique_ptr<testsupport::TempFolder> m_runtime;
};

// Pumps events until the condition holds. It is tested before each round, so nothing is processed
// when it is already true. After 200 rounds the function returns without reporting a failure, so
// the caller's own expectations have to show that a message is missing.
void ProcessUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST_F(WindowMessagesTest, RegisteredNumbersAreStablePerNameInEveryProcess) {
    const uint32_t internal = RegisterWindowMessage("wm_kartolo");
    const uint32_t outside = RegisterWindowMessage("wm_kartolo_command");
    EXPECT_GE(internal, kFirstRegisteredMessage);
    EXPECT_LE(internal, kLastRegisteredMessage);
    EXPECT_NE(internal, outside);
    // Names are compared without regard to case, so both spellings share one number.
    EXPECT_EQ(RegisterWindowMessage("WM_Kartolo"), internal);
    // Zero is the answer for a name that cannot be registered.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RunPeer({"register", "wm_kartolo_command"}), std::to_string(outside));
    // The two arguments may be evaluated in either order, so the numbers have to agree whichever
    // process registers the name first.
    EXPECT_EQ(RunPeer({"register", "a name only the peer knows"}),
              std::to_string(RegisterWindowMessage("a name only the peer knows")));
}

TEST_F(WindowMessagesTest, PostedMessagesRunLaterInOrderAndTheNullMessageIsDropped) {
    std::vector<Received> received;
    MessageWindow window("TTestWindow", Recorder(received));
    EXPECT_TRUE(PostMessage(window.Handle(), 0xC100, 1, 10));
    EXPECT_TRUE(PostMessage(window.Handle(), kNullMessage, 2, 20));
    EXPECT_TRUE(PostMessage(window.Handle(), 0xC100, 3, 30));
    EXPECT_TRUE(received.empty()) << "a posted message runs from the event loop, not in the caller";
    ProcessUntil([&] { return received.size() >= 2; });
    // The wait above stops at two messages. One more round lets a null message that was wrongly
    // let through, or the post behind it, arrive and raise the count to three.
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[1].wParam, 3u);
    EXPECT_EQ(received[1].lParam, 30);
}

TEST_F(WindowMessagesTest, SendRunsTheHandlerAtOnceAndAnswersItsResult) {
    std::vector<Received> received;
    MessageWindow window("TTestWindow", Recorder(received, 77));
    // The parameter type is unsigned, so -2 travels as a very large number and is cast back to a
    // signed type of the same width below.
    EXPECT_EQ(SendMessage(window.Handle(), 0xC100, static_cast<MessageParam>(-2), 5), 77);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(static_cast<intptr_t>(received[0].wParam), -2);
    // The handler would answer 77, so the 0 shows that it was not called for the null message.
    EXPECT_EQ(SendMessage(window.Handle(), kNullMessage, 0, 0), 0);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(WindowMessagesTest, MessagesReachTheWindowWhileAModalLoopRuns) {
    std::vector<Received> received;
    MessageWindow window("TTestWindow", Recorder(received));
    QEventLoop modal;
    bool handledInsideModal = false;
    MessageWindow watcher("", [&](uint32_t, MessageParam, MessageLong) {
        // Read before quit(), because a loop no longer counts as running once it has been told to
        // end.
        handledInsideModal = modal.isRunning();
        modal.quit();
        return MessageLong(0);
    });
    // The zero timer fires only when the modal loop is turning, so the post is both made and
    // delivered inside it. If it never arrives, the second timer ends the loop after five seconds
    // and the flag stays false.
    QTimer::singleShot(0, [&] { PostMessage(watcher.Handle(), 0xC101, 0, 0); });
    QTimer::singleShot(5000, &modal, &QEventLoop::quit);
    modal.exec();
    EXPECT_TRUE(handledInsideModal);
}

TEST_F(WindowMessagesTest, WindowsAreFoundByClassAndGoneAfterwards) {
    std::vector<Received> received;
    WindowId handle = 0;
    {
        MessageWindow window("TKartolo", Recorder(received));
        // Kept beyond the block, so that the checks after it use the number of a window that no
        // longer exists. Such a number must fail quietly: no window, a refused post and a send
        // that answers 0.
        handle = window.Handle();
        EXPECT_TRUE(window.ReachableFromOtherProcesses());
        EXPECT_EQ(FindWindowByClass("tkartolo"), handle);
        EXPECT_TRUE(IsWindow(handle));
    }
    EXPECT_EQ(FindWindowByClass("TKartolo"), 0u);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, 0xC100, 0, 0));
    EXPECT_EQ(SendMessage(handle, 0xC100, 0, 0), 0);
}

TEST_F(WindowMessagesTest, AtomsHoldTextUntilDeleted) {
    const uint16_t atom = GlobalAddAtom("load project=roads.geo");
    ASSERT_GE(atom, kFirstRegisteredMessage);
    EXPECT_EQ(GlobalGetAtomName(atom).value_or(""), "load project=roads.geo");
    // The same text is added while the first atom still exists. Deleting the first does not use up
    // the second, which can still be deleted afterwards, so the two are separate atoms and not one
    // with a count.
    const uint16_t second = GlobalAddAtom("load project=roads.geo");
    EXPECT_NE(second, 0);
    EXPECT_TRUE(GlobalDeleteAtom(atom));
    EXPECT_FALSE(GlobalGetAtomName(atom).has_value());
    EXPECT_FALSE(GlobalDeleteAtom(atom));
    EXPECT_TRUE(GlobalDeleteAtom(second));
    // The longest text an atom takes is 255 bytes; one byte more gives 0, as empty text does.
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'x')), 0);
    EXPECT_NE(GlobalAddAtom(std::string(255, 'x')), 0);
    EXPECT_EQ(GlobalAddAtom(""), 0);
}

TEST_F(WindowMessagesTest, CopyDataCarriesLongTextWhole) {
    std::string arrived;
    // For a copy-data message lParam is a pointer to the block, so it may be read only after the
    // message number has been checked. The bytes are copied out while the handler runs.
    MessageWindow window("TKartolo", [&](uint32_t message, MessageParam, MessageLong lParam) {
        if (message == kCopyDataMessage)
            arrived = reinterpret_cast<const CopyDataBlock*>(lParam)->bytes;
        return MessageLong(1);
    });
    // Far more than the 255 bytes an atom can hold, which is the case copy data serves.
    const std::string text(4000, 'q');
    EXPECT_EQ(SendCopyData(window.Handle(), 0, 0, text), 1);
    EXPECT_EQ(arrived, text);
}

TEST_F(WindowMessagesTest, AnotherProcessFindsTheWindowAndPostsAnAtomCommand) {
    const uint32_t internal = RegisterWindowMessage("wm_kartolo");
    std::vector<std::string> texts;
    MessageWindow window("TKartolo", [&](uint32_t message, MessageParam wParam, MessageLong lParam) {
        if (message != internal)
            return MessageLong(0);
        // The command text travels as an atom whose number is in lParam. The receiver owns it from
        // here on: it reads the text first and then deletes the atom, or it would stay behind in
        // the runtime folder.
        const auto atom = static_cast<uint16_t>(lParam);
        texts.push_back(std::to_string(static_cast<intptr_t>(wParam)) + ":" +
                        GlobalGetAtomName(atom).value_or("") +
                        (MessageFromOtherProcess() ? " (outside)" : ""));
        GlobalDeleteAtom(atom);
        // Only the command -2 gets 42, so the peer's printed "42" must be this handler's answer to
        // that one send.
        return static_cast<intptr_t>(wParam) == -2 ? MessageLong(42) : MessageLong(0);
    });
    // This process's own messages are not outside ones, posted or sent.
    ASSERT_TRUE(PostMessage(window.Handle(), internal, 8512, GlobalAddAtom("own post")));
    ProcessUntil([&] { return !texts.empty(); });
    SendMessage(window.Handle(), internal, 8512, GlobalAddAtom("own send"));
    EXPECT_EQ(texts, (std::vector<std::string>{"8512:own post", "8512:own send"}));
    EXPECT_FALSE(MessageFromOtherProcess());
    texts.clear();
    EXPECT_EQ(RunPeer({"post", "TKartolo", "wm_kartolo", "1162", "zoom=5000"}), "posted");
    ProcessUntil([&] { return !texts.empty(); });
    // No wait is needed after a send: the peer prints its answer only after the handler has run,
    // which happens inside RunPeer's loop. A post may still be under way when the peer exits,
    // hence the waits around it.
    EXPECT_EQ(RunPeer({"send", "TKartolo", "wm_kartolo", "-2", "7001,roads.dra"}), "42");
    EXPECT_EQ(RunPeer({"post", "TKartolo", "wm_kartolo", "1148", "unused"}), "posted");
    ProcessUntil([&] { return texts.size() >= 3; });
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "1162:zoom=5000 (outside)");
    EXPECT_EQ(texts[1], "-2:7001,roads.dra (outside)");
    EXPECT_EQ(texts[2], "1148:unused (outside)");
    // The mark for an outside message holds only while the handler runs for it, and is gone again
    // afterwards.
    EXPECT_FALSE(MessageFromOtherProcess());
    // The receiver deleted both atoms: none is left in the runtime folder.
    for (uint32_t atom = kFirstRegisteredMessage; atom <= kLastRegisteredMessage; ++atom)
        ASSERT_FALSE(GlobalGetAtomName(static_cast<uint16_t>(atom)).has_value());
}

TEST_F(WindowMessagesTest, AnotherProcessPostsOutsideCommands) {
    const uint32_t outside = RegisterWindowMessage("wm_kartolo_command");
    std::vector<std::string> texts;
    MessageWindow window("TKartolo", [&](uint32_t message, MessageParam wParam, MessageLong lParam) {
        // Only parameter 0 carries a command text here, so the atom is read and deleted for that
        // value alone.
        if (message == outside && wParam == 0) {
            texts.push_back(GlobalGetAtomName(static_cast<uint16_t>(lParam)).value_or(""));
            GlobalDeleteAtom(static_cast<uint16_t>(lParam));
        }
        return MessageLong(0);
    });
    EXPECT_EQ(RunPeer({"post", "tkartolo", "wm_kartolo_command", "0", "command=goto,x=1,y=2"}), "posted");
    ProcessUntil([&] { return !texts.empty(); });
    EXPECT_EQ(texts, std::vector<std::string>{"command=goto,x=1,y=2"});
    // The peer looks the class up first and reports that there is no window.
    EXPECT_EQ(RunPeer({"post", "TNoSuchWindow", "wm_kartolo_command", "0", "x"}), "no window");
}

TEST_F(WindowMessagesTest, MalformedAndOversizedFramesAreDropped) {
    std::vector<Received> received;
    MessageWindow window("TKartolo", Recorder(received, 3));
    const std::string path =
        MessageRuntimeFolder() + "w" + QString::number(window.Handle(), 16).toStdString();
    // Sends raw bytes to the window's socket and tells how the window reacted: 0 when it closed
    // the connection without an answer, a positive count for a reply, -1 when neither came in
    // time. Connecting and writing succeed before the window has accepted, as the kernel queues
    // both.
    const auto exchange = [&](const std::string& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        char reply[8];
        ssize_t got = -1;
        for (int i = 0; i < 100; ++i) {
            // The window lives in this same thread, so a blocking read would wait for ever; events
            // are pumped between reads that do not wait.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            got = ::recv(fd, reply, sizeof(reply), MSG_DONTWAIT);
            if (got >= 0)
                break;
        }
        ::close(fd);
        return got;
    };
    // A header is 40 bytes, with the magic number at 0, the version at 4, the kind at 6, the
    // message at 8, lParam at 20 and the length at 36. Fields left alone are zero.
    std::string header(40, '\0');
    const uint32_t magic = 0x4D58544B;
    std::memcpy(&header[0], &magic, 4);
    header[4] = 1;                                              // version
    header[6] = 2;                                              // a send
    header[36] = header[37] = header[38] = header[39] = '\xFF'; // an impossible length
    EXPECT_EQ(exchange(header), 0) << "closed without an answer";
    // The size of a header, but with the wrong magic number.
    EXPECT_EQ(exchange(std::string(40, 'x')), 0);
    EXPECT_TRUE(received.empty());
    header[36] = header[37] = header[38] = header[39] = 0;
    // The low byte comes first: 0x10 + 0xC0 * 256 = 0xC010.
    header[8] = 0x10; // message 0xC010
    header[9] = static_cast<char>(0xC0);
    EXPECT_EQ(exchange(header), 8) << "a good frame is answered";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0xC010u);

    // Copy data holds a pointer only within its own frame kind: posted or sent, the message
    // would hand the handler the sender's number as a pointer.
    std::string posted = header;
    posted[6] = 1; // a post
    posted[8] = static_cast<char>(kCopyDataMessage);
    posted[9] = 0;
    // Again low byte first: 0x34 + 0x12 * 256 = 0x1234, an address that no handler may be given.
    posted[20] = 0x34; // lParam 0x1234
    posted[21] = 0x12;
    // The outcome of the exchange is left open here; what counts is that the handler is not
    // called.
    exchange(posted);
    posted[6] = 2; // a send
    exchange(posted);
    // Gives a wrongly accepted post time to reach the handler before the count is checked.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(received.size(), 1u) << "no copy-data message without its block";
}

// A peer that connects and sends part of a frame, or nothing, and then falls silent is closed
// once the frame time is over: the receiver does not hold the connection for bytes that never
// come.
TEST_F(WindowMessagesTest, ASilentPeerIsClosedWhenItsFrameTimeIsOver) {
    std::vector<Received> received;
    MessageWindow window("TKartolo", Recorder(received));
    const std::string path =
        MessageRuntimeFolder() + "w" + QString::number(window.Handle(), 16).toStdString();
    const auto connectTo = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        return fd;
    };
    const int partial = connectTo();
    const uint32_t magic = 0x4D58544B;
    EXPECT_EQ(::write(partial, &magic, 4), 4) << "the first bytes of a header";
    const int silent = connectTo();
    // A read of 0 bytes means that the other end has closed. An open connection gives -1 at once,
    // and no bytes are lost by asking, since the window has nothing to send.
    const auto closed = [](int fd) {
        char byte = 0;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    };
    QElapsedTimer clock;
    clock.start();
    bool bothClosed = false;
    while (!bothClosed && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bothClosed = closed(partial) && closed(silent);
        // The frame time must lie between the two limits: a close before 4 seconds fails here or
        // below, and one that has not come after 10 seconds ends the loop with the flag still
        // false.
        if (clock.elapsed() < 4000) {
            EXPECT_FALSE(closed(partial)) << "held while its frame time runs";
        }
    }
    EXPECT_TRUE(bothClosed);
    EXPECT_GE(clock.elapsed(), 4000);
    EXPECT_TRUE(received.empty());
    ::close(partial);
    ::close(silent);
}

TEST_F(WindowMessagesTest, AnotherProcessSendsLongCommandsByCopyData) {
    std::string arrived;
    MessageWindow window("TKartolo", [&](uint32_t message, MessageParam, MessageLong lParam) {
        if (message == kCopyDataMessage)
            arrived = reinterpret_cast<const CopyDataBlock*>(lParam)->bytes;
        return MessageLong(9);
    });
    // The peer adds a "!" after the 300 letters, so a text cut short at the end would be noticed.
    EXPECT_EQ(RunPeer({"copydata", "TKartolo", "300"}), "9");
    EXPECT_EQ(arrived, std::string(300, 'c') + "!");
}

namespace {

// A program that runs another as the user "nobody": setpriv or runuser; empty when neither is
// there or there is no such user.
QStringList AsNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return {};
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    // The first entry is the program and the rest are its options. The closing "--" keeps the tool
    // from reading the peer's own arguments as options.
    if (!setpriv.isEmpty())
        return {setpriv, "--reuid=" + QString::number(nobody->pw_uid),
                "--regid=" + QString::number(nobody->pw_gid), "--clear-groups", "--"};
    const QString runuser = QStandardPaths::findExecutable("runuser");
    if (!runuser.isEmpty())
        return {runuser, "-u", "nobody", "--"};
    return {};
}

} // namespace

// A receiver that runs as another user serves its own user's processes and refuses this one's:
// the frame of a process of another user is closed without an answer and never reaches the
// handler. Only root can start a process as another user, as CI runs the tests.
TEST_F(WindowMessagesTest, FramesFromAnotherUserAreRefusedEndToEnd) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start a receiver as another user";
    const QStringList asNobody = AsNobody();
    if (asNobody.isEmpty())
        GTEST_SKIP() << "no setpriv or runuser, or no user nobody";
    // Cannot be null here, because AsNobody gives an empty list when the user does not exist.
    const passwd* nobody = ::getpwnam("nobody");
    // The peer program and a runtime folder of nobody's own, where nobody can reach them.
    testsupport::TempFolder place;
    ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
    const std::string peer = place.file("message_peer");
    ASSERT_TRUE(platform::CopyFileReplacing(MESSAGE_PEER_PATH, peer));
    ASSERT_EQ(::chmod(peer.c_str(), 0755), 0);
    const std::string runtime = place.file("runtime");
    // Made by root and then handed over, so that the receiver finds a private folder that belongs
    // to its own user.
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    // The sanitizers' leak report needs the suppressions file, which nobody may not read.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    environment.remove("LSAN_OPTIONS");
    const auto startAsNobody = [&](QProcess& process, const QStringList& arguments) {
        process.setProcessEnvironment(environment);
        // The command line is the tool with its options, then the peer's path, then the peer's
        // arguments.
        process.start(asNobody.front(),
                      asNobody.mid(1) + QStringList{QString::fromStdString(peer)} + arguments);
        return process.waitForStarted(5000);
    };

    QProcess receiver;
    ASSERT_TRUE(startAsNobody(receiver, {"receive", "TRemote", "3000"}));
    QString listening;
    // Output can come in pieces, so it is gathered until the line is complete, for at most 100
    // waits of 100 ms.
    for (int i = 0; i < 100 && !listening.contains('\n'); ++i) {
        receiver.waitForReadyRead(100);
        listening += QString::fromUtf8(receiver.readAllStandardOutput());
    }
    if (!listening.startsWith("listening ")) {
        receiver.waitForFinished(5000);
        GTEST_SKIP() << "the peer does not run as nobody here: "
                     << receiver.readAllStandardError().toStdString();
    }
    // "listening " is 10 characters long; what follows is the window number as it stands in the
    // socket's name.
    const std::string socketPath = runtime + "/ktx/w" + listening.mid(10).trimmed().toStdString();

    // This process's frame: a well-formed send, refused for its user id.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
    // Root passes the folder's 0700 mode, so the connection itself succeeds and the refusal can
    // only come from the receiver.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << socketPath;
    std::string header(40, '\0');
    const uint32_t magic = 0x4D58544B;
    std::memcpy(&header[0], &magic, 4);
    header[4] = 1;    // version
    header[6] = 2;    // a send
    header[8] = 0x10; // message 0xC010
    header[9] = static_cast<char>(0xC0);
    // The receiver may close the connection before the frame is all written: no signal then.
    ::send(fd, header.data(), header.size(), MSG_NOSIGNAL);
    char reply[8];
    ssize_t got = -1;
    // The receiver is another process, so sleeping is enough and no events are pumped: up to 100
    // rounds of 20 ms, about two seconds.
    for (int i = 0; i < 100 && got < 0; ++i) {
        ::usleep(20000);
        got = ::recv(fd, reply, sizeof(reply), MSG_DONTWAIT);
        // Closing a socket with unread bytes resets the connection, which counts as closed without
        // an answer too.
        if (got < 0 && errno == ECONNRESET)
            got = 0;
    }
    ::close(fd);
    EXPECT_EQ(got, 0) << "closed without an answer";

    // A process of nobody's own is served by the same receiver.
    QProcess sender;
    ASSERT_TRUE(startAsNobody(sender, {"send", "TRemote", "wm_kartolo", "1", "from nobody"}));
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_EQ(sender.readAllStandardOutput().trimmed().toStdString(), "7");

    ASSERT_TRUE(receiver.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(receiver.readAllStandardOutput()).trimmed().toStdString(), "received 1")
        << "only nobody's own message reached the handler";
}

TEST_F(WindowMessagesTest, OnlyTheUsersOwnProcessesAreServed) {
    EXPECT_TRUE(PeerUserAccepted(static_cast<uint32_t>(::geteuid())));
    // Holds for root as well: with user id 0, the processes of user 1 are refused.
    EXPECT_FALSE(PeerUserAccepted(static_cast<uint32_t>(::geteuid()) + 1));
    EXPECT_FALSE(PeerUserAccepted(0xFFFFFFFFu));
}

TEST_F(WindowMessagesTest, RuntimeFolderIsPrivateOrRefused) {
    const std::string folder = MessageRuntimeFolder();
    ASSERT_FALSE(folder.empty());
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0755);
    // Opening the folder to others is enough to have it refused, and whatever relies on it then
    // fails with its empty answer: no number and no atom.
    EXPECT_EQ(MessageRuntimeFolder(), "");
    EXPECT_EQ(RegisterWindowMessage("wm_kartolo"), 0u);
    EXPECT_EQ(GlobalAddAtom("x"), 0);
    ::chmod(folder.c_str(), 0700);
}
