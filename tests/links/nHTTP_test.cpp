// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nHTTP.h"

#include "platform/Profile.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks the HTTP client, both directly and through the numbered actions 1120 to 1123, by what a
// loopback server received and what was saved to disk. The server appends each request to a record
// file as one line of JSON, and Seen() turns these lines back into requests, so tests can count
// them and look at path, body and headers. The fixture starts the server before each test and
// closes the client shared by the actions afterwards. The address test needs no server.
struct SeenRequest {
    std::string method, path, body;
    QJsonObject headers;
};

// The requests the loopback peer recorded, in order.
std::vector<SeenRequest> Seen(const std::string& record) {
    std::vector<SeenRequest> seen;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
        // The body is recorded in hex, so any byte, even a zero, comes back unchanged; the check
        // for a trailing zero byte relies on that.
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        seen.push_back({o["method"].toString().toStdString(), o["path"].toString().toStdString(),
                        QByteArray::fromHex(o["body"].toString().toLatin1()).toStdString(),
                        o["headers"].toObject()});
    }
    return seen;
}

class HttpPeerTest : public actiontest::ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        // The record's path is an argument of the server, so it has to be set before the server
        // starts.
        m_record = Path("requests.jsonl");
        m_peer = std::make_unique<testsupport::LoopbackPeer>(KTX_HTTP_PEER,
                                                             QStringList{QString::fromStdString(m_record)});
        if (m_peer->Port() == 0)
            GTEST_SKIP() << "python3 could not start the loopback HTTP server";
        m_server = "127.0.0.1:" + std::to_string(m_peer->Port());
    }
    // The shared client lives outside the fixture; closing it here keeps an open one from reaching
    // the next test, even when a test stops halfway.
    void TearDown() override {
        CloseSharedHttp();
        ActionTest::TearDown();
    }
    // Reads the whole record again at each call, so the count covers everything since the test
    // began.
    std::vector<SeenRequest> Requests() const { return Seen(m_record); }

    std::string m_record;
    std::string m_server;
    std::unique_ptr<testsupport::LoopbackPeer> m_peer;
};

TEST_F(HttpPeerTest, PostSendsTheQuestionMarkAndQueryWithoutATrailingZero) {
    Thttp client;
    ASSERT_TRUE(client.ConnectServer(m_server));
    EXPECT_TRUE(client.Post("/maps/kts", "abc"));
    EXPECT_TRUE(client.Post("/maps/kts", ""));
    const auto seen = Requests();
    // Stops the test before the indexing below if a request is missing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/maps/kts");
    EXPECT_EQ(seen[0].body, "?abc") << "four bytes: no zero byte after the query";
    EXPECT_EQ(seen[0].headers["user-agent"].toString(), "KT");
    EXPECT_EQ(seen[1].body, "") << "an empty query sends no body";
    EXPECT_FALSE(seen[0].headers.contains("authorization")) << "credentials only when asked for";
}

TEST_F(HttpPeerTest, OnlyStatus200IsSuccessButEveryReplyCanBeSaved) {
    Thttp client;
    ASSERT_TRUE(client.ConnectServer(m_server));
    for (int status : {200, 302, 401, 500}) {
        SCOPED_TRACE(status);
        EXPECT_EQ(client.Post("/status/" + std::to_string(status), "q"), status == 200);
        // StatusCode() does not give the HTTP number: it is 1 for status 200, 0 for any other
        // reply and -1 when there was no reply.
        EXPECT_EQ(client.StatusCode(), status == 200 ? 1 : 0);
        const std::string saved = Path("reply" + std::to_string(status) + ".htm");
        ASSERT_TRUE(client.SaveReply(saved));
        EXPECT_EQ(m_folder.read("reply" + std::to_string(status) + ".htm"), "body " + std::to_string(status));
    }
    EXPECT_EQ(Requests().size(), 4u) << "a 302 is not followed";
}

TEST_F(HttpPeerTest, AnUnansweredPostIsUnreadableAndSavesNothing) {
    Thttp client;
    ASSERT_TRUE(client.ConnectServer(m_server));
    // An existing file is the target, so a save that emptied it before failing would be noticed.
    const std::string saved = Write("old.htm", "older reply");
    EXPECT_FALSE(client.Post("/hangup", "q"));
    EXPECT_EQ(client.StatusCode(), -1);
    EXPECT_FALSE(client.SaveReply(saved));
    EXPECT_EQ(m_folder.read("old.htm"), "older reply");
}

TEST_F(HttpPeerTest, HeaderQueryAnswersTheValueOrEmptyWithoutAMessage) {
    Thttp client;
    ASSERT_TRUE(client.ConnectServer(m_server));
    ASSERT_TRUE(client.Post("/header", "extent"));
    EXPECT_EQ(client.QueryHeader("X-Result"), "out/map.emf");
    // Header names match without regard to case.
    EXPECT_EQ(client.QueryHeader("x-result"), "out/map.emf");
    EXPECT_EQ(client.QueryHeader("X-Missing"), "");
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(HttpPeerTest, CredentialsAreSentOnlyWhenTheServerAsks) {
    Thttp client;
    ASSERT_TRUE(client.Connect({m_server, "maps", "user", "secret"}));
    // One call makes two requests: the first without credentials, then, once the server has asked
    // for them, a second that carries them.
    EXPECT_TRUE(client.Post("/auth", "q"));
    Thttp anonymous;
    ASSERT_TRUE(anonymous.Connect({m_server, "maps", "anonymous", "anonymous"}));
    EXPECT_FALSE(anonymous.Post("/auth", "q"));
    const auto seen = Requests();
    // Two requests from the named user and one from the anonymous user, which gives up after being
    // refused.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].headers.contains("authorization"));
    EXPECT_TRUE(seen[1].headers.contains("authorization"));
    EXPECT_FALSE(seen[2].headers.contains("authorization")) << "the anonymous user is never sent";
}

TEST_F(HttpPeerTest, GetFileFetchesOneAddressWithOrWithoutTheLeadingSlash) {
    Thttp client;
    ASSERT_TRUE(client.Connect({m_server, "maps", "user", "secret"}));
    // Posted first so that there is a reply whose header can be read again after both downloads.
    ASSERT_TRUE(client.Post("/header", "q"));
    EXPECT_TRUE(client.GetFile("out/map.emf", Path("a.emf")));
    EXPECT_TRUE(client.GetFile("/out/map.emf", Path("b.emf")));
    EXPECT_EQ(m_folder.read("a.emf"), "got /out/map.emf");
    EXPECT_EQ(m_folder.read("b.emf"), "got /out/map.emf");
    const auto seen = Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].method, "GET");
    // Both spellings lead to the same path on the server.
    EXPECT_EQ(seen[1].path, seen[2].path);
    EXPECT_FALSE(seen[1].headers.contains("authorization"));
    EXPECT_EQ(client.QueryHeader("X-Result"), "out/map.emf") << "the last post's reply stays readable";
}

TEST_F(HttpPeerTest, AFailedDownloadKeepsTheOlderFile) {
    Thttp client;
    ASSERT_TRUE(client.ConnectServer(m_server));
    const std::string target = Write("keep.txt", "older copy");
    // Two error replies and one broken connection: in each case the target keeps its old text.
    for (const char* path : {"/status/404", "/status/500", "/hangup"}) {
        EXPECT_FALSE(client.GetFile(path, target)) << path;
        EXPECT_EQ(m_folder.read("keep.txt"), "older copy") << path;
    }
    // The folder of the target does not exist, and the call fails.
    EXPECT_FALSE(client.GetFile("/x", Path("missing/folder/x.txt")));
}

TEST(HttpAddress, ConnectRefusesTextsThatNameNoHost) {
    Thttp client;
    // Empty text, the word "none", a scheme without a host, a path, a user part and a blank inside
    // are each refused.
    for (const char* server : {"", "none", "http://", "host/with/path", "user@host", "a b"})
        EXPECT_FALSE(client.ConnectServer(server)) << server;
    EXPECT_TRUE(client.ConnectServer("maps.example.org"));
    EXPECT_EQ(client.Url("x"), "http://maps.example.org/x");
    EXPECT_TRUE(client.ConnectServer("https://maps.example.org:8443/"));
    // A given scheme and port are kept, and the slashes at the end of the server and the start of
    // the path do not double up.
    EXPECT_EQ(client.Url("/x"), "https://maps.example.org:8443/x");
    EXPECT_FALSE(client.ConnectServer("none"));
    EXPECT_FALSE(client.Connected()) << "a second connect drops the first";
}

// The numbered actions share one client: open, request, download, close.
TEST_F(HttpPeerTest, TheInternetActionsRunThroughTheSharedClient) {
    // The user id "none" stands for no user: the checks below find "anonymous" as both user and
    // password.
    const std::string open =
        "code=1120\nsite=maps.example.org\ndirectory=maps\nuser id=none\nserver=" + m_server + "\n";
    EXPECT_EQ(Run({open, "code=1122\nservice=/maps/kts\nrequest=extent\ntarget=" + Path("reply.txt") + "\n",
                   "code=1123\nsource=files/a.txt\ntarget=" + Path("a.txt") + "\n"}),
              kActionDone)
        << MessageText;
    // Stops the test before the pointer is used below if nothing is open.
    ASSERT_NE(SharedHttp(), nullptr);
    EXPECT_EQ(SharedHttp()->address.UserId, "anonymous");
    EXPECT_EQ(SharedHttp()->address.Password, "anonymous");
    EXPECT_EQ(SharedHttp()->address.Server, m_server) << "\"server\" beats \"site\"";
    EXPECT_EQ(m_folder.read("reply.txt"), "got /maps/kts");
    EXPECT_EQ(m_folder.read("a.txt"), "got /files/a.txt");
    const auto seen = Requests();
    // Three steps but two requests: opening alone sends nothing to the server.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "?extent");

    // A separate run, yet it still uses the client opened above; the refusal puts the status
    // number into the message.
    EXPECT_EQ(Run({"code=1122\nservice=/status/401\nrequest=q\ntarget=" + Path("denied.txt") + "\n"}),
              kActionFailed);
    EXPECT_NE(MessageText.find("401"), std::string::npos) << MessageText;
    EXPECT_EQ(Run({"code=1121\n"}), kActionDone);
    EXPECT_EQ(SharedHttp(), nullptr);
    EXPECT_EQ(Run({"code=1123\nsource=files/a.txt\ntarget=" + Path("b.txt") + "\n"}), kActionFailed)
        << "closed: nothing to fetch from";
    // Here "site" is present and "server" is not, so "server" has no fallback.
    EXPECT_EQ(Run({"code=1120\nsite=maps.example.org\ndirectory=maps\nuser id=u\npassword=p\n"}),
              kActionFailed)
        << "without \"server\" nothing is opened";
    EXPECT_EQ(SharedHttp(), nullptr);
}

} // namespace
