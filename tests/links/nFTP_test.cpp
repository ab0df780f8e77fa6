// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nFTP.h"

#include "base/npWait.h"
#include "platform/FileOperations.h"
#include "platform/NetworkState.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the FTP client against a loopback server, through the action steps 1112 (download) and 1113
// (upload) and through Tftp directly, and checks the listing parser on fixed text. A peer test
// calls Start(), puts files with chosen modification times on either side of kServerTime, runs the
// transfer, then reads the folders and the login record back. Start() has to come before Step() or
// Connect(), because it fills in the port that m_site carries. The folders, the login record and
// the network override are set up for each test, so no test depends on another's files.
constexpr int64_t kServerTime = 1700000000; // 2023-11-14 22:13:20 UTC

// A missing file gives -1, which is below any time used here, so a "later than" check on it fails
// instead of passing by chance.
int64_t LastWrite(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_mtime) : -1;
}

// A pyftpdlib server over the folder "site/" of the test's folder; every login is recorded.
class FtpPeerTest : public actiontest::ActionTest {
protected:
    // The network state is forced to online so that the results do not hang on the machine's own
    // connection. A skip here bypasses the test body, but TearDown() still runs.
    void SetUp() override {
        ActionTest::SetUp();
        platform::OverrideNetworkState(platform::NetworkState::Online);
        if (!testsupport::LoopbackPeer::HasModule("pyftpdlib"))
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        std::filesystem::create_directories(Path("site/maps"));
        std::filesystem::create_directories(Path("local"));
    }
    // The override is set through a free function and not held by the fixture, so it has to be
    // withdrawn here or later tests in the same process would see it.
    void TearDown() override {
        platform::OverrideNetworkState(std::nullopt);
        ActionTest::TearDown();
    }
    // Kept out of SetUp() so that a test can first write files the server needs, or pass further
    // arguments after the site folder and the login record.
    void Start(const QStringList& extra = {}) {
        m_peer = std::make_unique<testsupport::LoopbackPeer>(
            KTX_FTP_PEER,
            QStringList{QString::fromStdString(Path("site")), QString::fromStdString(Path("logins"))} +
                extra);
        // Port 0 means the server did not come up; m_site is filled in only once this check has
        // passed.
        ASSERT_NE(m_peer->Port(), 0) << "the loopback FTP server did not start";
        m_site = "127.0.0.1:" + std::to_string(m_peer->Port());
    }
    // A file on the server (in "site/maps") with its last-write time.
    void ServerFile(const std::string& name, const std::string& text, int64_t time = kServerTime) {
        // The time is set after the text is written, since writing stamps the file with the
        // current time.
        platform::SetModifiedTime(Write("site/maps/" + name, text), time);
    }
    // Returns the full path, because upload steps and direct Download() calls name the local file
    // by it.
    std::string LocalFile(const std::string& name, const std::string& text, int64_t time) {
        const std::string path = Write("local/" + name, text);
        platform::SetModifiedTime(path, time);
        return path;
    }
    // Builds the lines shared by the steps; keys must hold whole "key=value" lines, each with its
    // line end. The directory is fixed to "maps", which is where ServerFile() writes.
    std::string Step(int code, const std::string& keys) const {
        return "code=" + std::to_string(code) + "\nsite=" + m_site + "\ndirectory=maps\n" + keys;
    }
    std::string Logins() const { return m_folder.read("logins"); }

    std::unique_ptr<testsupport::LoopbackPeer> m_peer;
    std::string m_site;
};

// The listing's times are UTC; the local files' times are compared with them in UTC whatever
// the local zone is.
TEST_F(FtpPeerTest, DownloadFetchesWhatIsMissingOrOlderAsAnonymous) {
    // Locals are destroyed in reverse order, so this one, declared before zone, goes last: tzset()
    // then rereads TZ after zone has put it back.
    struct ZoneReset {
        ~ZoneReset() { ::tzset(); }
    } reset;
    testsupport::ScopedEnvironment zone;
    // Fourteen hours swamp the one-hour margins below. If the listing's 22:13:20 were taken as
    // local time it would mean 08:13:20 UTC, rivers.txt at 21:13:20 UTC would look newer, and it
    // would wrongly be kept.
    zone.set("TZ", "Pacific/Kiritimati"); // UTC+14
    ::tzset();
    Start();
    // The step asks for "survey.txt"; the file is found despite the case and stored under the name
    // that was asked for.
    ServerFile("Survey.TXT", "survey from the server");
    ServerFile("roads.txt", "roads from the server");
    ServerFile("rivers.txt", "rivers from the server");
    // An hour newer than the server's copy: kept. An hour older: replaced.
    LocalFile("roads.txt", "my roads", kServerTime + 3600);
    LocalFile("rivers.txt", "my rivers", kServerTime - 3600);
    // File 3 does not exist on the server. It is passed over, file 4 is still fetched and the run
    // ends as done.
    const std::string keys = "target=" + Path("local") +
                             "\nfiles=4\nfile 1=survey.txt\nfile 2=roads.txt\n"
                             "file 3=absent.txt\nfile 4=rivers.txt\n";
    EXPECT_EQ(Run({Step(1112, keys)}), kActionDone) << MessageText;
    EXPECT_EQ(m_folder.read("local/survey.txt"), "survey from the server") << "found without regard to case";
    EXPECT_EQ(m_folder.read("local/roads.txt"), "my roads");
    EXPECT_EQ(m_folder.read("local/rivers.txt"), "rivers from the server");
    EXPECT_FALSE(std::filesystem::exists(Path("local/absent.txt")));
    // The fetched file carries the time of the download and not the server's time.
    EXPECT_GT(LastWrite(Path("local/survey.txt")), kServerTime);
    // The step gives no user id, so the login is anonymous; the single line also shows that one
    // connection served all four files.
    EXPECT_EQ(Logins(), "anonymous anonymous\n");
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "a script run shows no connection box";
}

TEST_F(FtpPeerTest, UploadSendsOnlyWhatTheServerLacksOrHasOlder) {
    Start();
    ServerFile("newer.txt", "server copy", kServerTime);
    ServerFile("older.txt", "server copy", kServerTime);
    const std::string newer = LocalFile("newer.txt", "local copy", kServerTime - 60);
    const std::string older = LocalFile("older.txt", "local copy", kServerTime + 60);
    // The server has no file of this name, so it is sent whatever its time.
    const std::string fresh = LocalFile("fresh.txt", std::string(1500, 'x'), kServerTime);
    // For an upload the file keys hold full local paths, and the last part of each becomes the
    // name on the server.
    const std::string keys = "user id=user\npassword=secret\nfiles=3\nfile 1=" + newer + "\nfile 2=" + older +
                             "\nfile 3=" + fresh + "\n";
    EXPECT_EQ(Run({Step(1113, keys)}), kActionDone) << MessageText;
    EXPECT_EQ(m_folder.read("site/maps/newer.txt"), "server copy");
    EXPECT_EQ(m_folder.read("site/maps/older.txt"), "local copy");
    EXPECT_EQ(m_folder.read("site/maps/fresh.txt"), std::string(1500, 'x')) << "three blocks, the last short";
    EXPECT_EQ(Logins(), "user secret\n");
}

TEST_F(FtpPeerTest, SettingsLongerThan127CharactersAreUsedWhole) {
    const std::string folder(150, 'f');
    const std::string password(200, 'p');
    // The temporary stream closes at the end of this statement, so the password is on disk before
    // the server starts.
    std::ofstream(Path("password")) << password << "\n";
    Start();
    std::filesystem::create_directories(Path("site/" + folder));
    platform::SetModifiedTime(Write("site/" + folder + "/a.txt", "deep"), kServerTime);
    // Written out in full because Step() would put "maps" as the directory.
    const std::string keys = "code=1112\nsite=" + m_site + "\ndirectory=" + folder +
                             "\nuser id=user\npassword=" + password + "\ntarget=" + Path("local") +
                             "\nfiles=1\nfile 1=a.txt\n";
    EXPECT_EQ(Run({keys}), kActionDone) << MessageText;
    EXPECT_EQ(m_folder.read("local/a.txt"), "deep");
    EXPECT_EQ(Logins(), "user " + password + "\n");
}

TEST_F(FtpPeerTest, AFailedFetchKeepsTheOlderLocalCopy) {
    Start();
    ServerFile("gone.txt", "server copy");
    ServerFile("next.txt", "next");
    const std::string local = LocalFile("gone.txt", "older local copy", kServerTime - 3600);
    Tftp client;
    ASSERT_TRUE(client.Connect(m_site, "maps", "anonymous", "anonymous", false, false));
    ASSERT_GE(client.FindFile("GONE.TXT"), 0);
    // Removed after the listing was read: the client still believes the file is there, so the
    // fetch itself fails. A file absent from the listing would only be skipped.
    std::filesystem::remove(Path("site/maps/gone.txt"));
    EXPECT_FALSE(client.Download({{"gone.txt", local}, {"next.txt", Path("local/next.txt")}}));
    EXPECT_EQ(m_folder.read("local/gone.txt"), "older local copy");
    EXPECT_FALSE(std::filesystem::exists(Path("local/next.txt")))
        << "the transfer stops at the first failure";
    // Counts every entry in the folder, so a leftover under a temporary name would be noticed too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("local")), {}), 1)
        << "no partial file left";
}

TEST_F(FtpPeerTest, StoppingADownloadMidwayDeletesThePartAndSetsStatus2) {
    Start({"65536"});
    ServerFile("big.bin", std::string(1 << 20, 'b'));
    const std::string local = LocalFile("big.bin", "older local copy", kServerTime - 3600);
    Tftp client;
    ASSERT_TRUE(client.Connect(m_site, "maps", "anonymous", "anonymous", true, false));
    int polls = 0;
    QTimer stopper;
    // The timer fires only if Download() lets Qt handle events while it runs. Ticks count only
    // while the progress window exists, and the test for exactly 3 presses the button once.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (ProgressWindow() && ++polls == 3)
            ProgressWindow()->AbortButtonClick();
    });
    stopper.start(1);
    EXPECT_FALSE(client.Download({{"big.bin", local}}));
    EXPECT_EQ(client.status, Tftp::Stopped);
    EXPECT_EQ(m_folder.read("local/big.bin"), "older local copy");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("local")), {}), 1)
        << "no partial file left";
}

TEST_F(FtpPeerTest, ConnectTellsTheUserOnlyWhenAttended) {
    Start();
    Tftp client;
    EXPECT_TRUE(client.Connect(m_site, "maps", "anonymous", "anonymous", true));
    // Nothing is expected to listen on port 1, so this connection is refused and reported as
    // "*no".
    EXPECT_FALSE(client.Connect("127.0.0.1:1", "maps", "anonymous", "anonymous", true));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"*yes", "*no"}));
    // The last argument, false, silences the outcome: the login fails, yet the message count stays
    // at two.
    EXPECT_FALSE(client.Connect(m_site, "maps", "user", "wrong", true, false));
    EXPECT_EQ(Texts().size(), 2u);
}

TEST_F(FtpPeerTest, OffLineNothingIsTriedAndNothingIsHungUp) {
    Start();
    ServerFile("a.txt", "a");
    const std::string download = Step(1112, "target=" + Path("local") + "\nfiles=1\nfile 1=a.txt\n");
    // The server is still running, so the failures that follow come from the network state and not
    // from a refused connection.
    platform::OverrideNetworkState(platform::NetworkState::Offline);
    EXPECT_EQ(Run({"code=1110\n"}), kActionFailed);
    EXPECT_EQ(Run({"code=1111\n"}), kActionDone) << "off line: nothing to hang up";
    EXPECT_EQ(Run({download}), kActionFailed);
    EXPECT_EQ(Logins(), "") << "no connection was tried";
    platform::OverrideNetworkState(platform::NetworkState::Unknown);
    EXPECT_EQ(Run({"code=1110\n"}), kActionDone) << "no network information counts as on line";
    EXPECT_EQ(Run({"code=1111\n"}), kActionFailed) << "a network connection is not hung up";
    EXPECT_EQ(Run({download}), kActionDone);
    EXPECT_EQ(m_folder.read("local/a.txt"), "a");
    EXPECT_EQ(Run({Step(1112, "files=1\nfile 1=a.txt\n")}), kActionFailed) << "a download needs its target";
}

TEST(FtpListing, MachineReadableLinesGiveNameTimeSizeAndKind) {
    const auto entries =
        platform::ParseFtpListing("type=cdir;modify=20231114221320; .\r\n"
                                  "type=pdir;modify=20231114221320; ..\r\n"
                                  "type=file;size=1234;modify=20231114221320.123;perm=r; Read Me.txt\r\n"
                                  "Type=Dir;Modify=20200101000000; sub folder\r\n"
                                  "type=file;modify=nonsense;size=-5; odd;name.txt\n"
                                  "no-name-line\n"
                                  "type=file;size=99999999999999999999; huge\n");
    // Seven lines give four entries: the current folder, the parent folder and the line without a
    // name are dropped. The check stops the test before the indexing below.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Read Me.txt");
    EXPECT_EQ(entries[0].size, 1234);
    // The fraction ".123" is cut off, leaving whole seconds.
    EXPECT_EQ(entries[0].modified, std::optional<int64_t>(kServerTime));
    EXPECT_EQ(entries[0].permissions, "r");
    EXPECT_TRUE(entries[1].folder);
    EXPECT_EQ(entries[1].modified, std::optional<int64_t>(1577836800));
    // The facts end at the first blank, so a semicolon after it belongs to the name.
    EXPECT_EQ(entries[2].name, "odd;name.txt");
    // An unreadable time leaves the field unset but keeps the entry; the negative size likewise
    // becomes 0.
    EXPECT_FALSE(entries[2].modified);
    EXPECT_EQ(entries[2].size, 0);
    EXPECT_EQ(entries[3].size, 0) << "a size beyond 64 bits is not read";
    // In turn: one digit short, month 13, a letter as the last digit, and a character after the
    // fourteen digits.
    for (const char* bad : {"2023111422132", "20231314221320", "2023111422132x", "20231114221320Z"})
        EXPECT_FALSE(platform::ParseFtpTime(bad)) << bad;
}

} // namespace
