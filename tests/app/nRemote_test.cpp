// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nRemote.h"

#include "app/nMapPanel.h"
#include "platform/MessageService.h"
#include "platform/MetafileCanvas.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/app/MapFrameCommands.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <fstream>
#include <map>
#include <memory>

namespace {

// A map server on the loopback interface: it records every request and answers by path. A
// POST answer carries the "result" header given for its path (none when empty); a GET answer
// is the file's content.
class FakeMapServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };
    struct Answer {
        int status = 200;
        std::string result; // the "result" header; empty: none
        std::string body;
    };

    FakeMapServer() {
        // Port 0 lets the system choose a free port, which Port() reports afterwards, so no fixed
        // number can clash with another program.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // A request can arrive in pieces. The buffer is shared with the handler below and
                // collects them for as long as the connection lives.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    Serve(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int Port() const { return m_server.serverPort(); }
    std::map<std::string, Answer> answers;
    std::vector<Request> requests;

private:
    // Called after every read with everything received so far. It returns without an answer until
    // the headers and the whole body are there, and only then records the request and replies.
    void Serve(QTcpSocket* socket, const QByteArray& buffer) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        int length = 0;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        // The 4 is the blank line that ends the headers. The body follows it and must be complete.
        if (buffer.size() < end + 4 + length)
            return;
        Request request{first[0].toStdString(), first[1].toStdString(),
                        buffer.mid(end + 4, length).toStdString()};
        // Recorded before the answer is looked up, so a request for an unknown path, answered with
        // 404, is counted as well.
        requests.push_back(request);
        Answer answer{404, "", "not here"};
        if (const auto it = answers.find(request.path); it != answers.end())
            answer = it->second;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nConnection: close\r\n";
        if (!answer.result.empty())
            reply += "result: " + QByteArray::fromStdString(answer.result) + "\r\n";
        reply += "Content-Length: " + QByteArray::number(qsizetype(answer.body.size())) + "\r\n\r\n";
        reply += QByteArray::fromStdString(answer.body);
        socket->write(reply);
        // Closes only after the pending reply has been written, in line with the "Connection:
        // close" header.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// Returns the bytes of a metafile holding one red square. The null pen leaves no outline, so any
// point inside it is plain red.
std::string RedPicture() {
    platform::EnhancedMetafile metafile;
    {
        platform::MetafileCanvas canvas(metafile, platform::ScreenCapabilities());
        canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
        canvas.SelectPen({platform::PenStyle::Null});
        canvas.Rectangle(0, 0, 100, 100);
    }
    // The inner block has ended the canvas by now, so the metafile is read only after drawing is
    // over.
    const std::vector<uint8_t> bytes = metafile.FileBytes();
    return std::string(bytes.begin(), bytes.end());
}

// Each test gets its own server and a project file with a known view, and that server is the only
// one on the allowed list. A test registers its answers first and connects afterwards, because
// constructing Tremote already sends the extent request.
class RemoteTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Made once the application object exists, which its socket notices need.
        m_fake = std::make_unique<FakeMapServer>();
        m_project = path("KT1.geo");
        // These three values decide what a picture request asks for; MapQuery turns them into the
        // numbers checked below.
        std::ofstream(m_project) << "[Map]\ncentre x=0.5\ncentre y=0.25\nmetres per pixel=0.5\n";
        Allow("http://127.0.0.1:" + std::to_string(m_fake->Port()));
    }
    // Replaces the whole list, so a later call withdraws what an earlier one allowed.
    void Allow(const std::string& list) {
        platform::WritePrivateProfileString("remote servers", "allowed", list, PathOfConfigFile());
    }
    std::unique_ptr<Tremote> Connect(const std::string& server = "127.0.0.1") {
        return std::make_unique<Tremote>("none", server, "maps", m_project, "valley");
    }
    // Gives an empty text when no error page has been written, so a search in it simply fails.
    std::string ErrorPage() { return platform::ReadWholeFile(TempFolder() + "error.htm").value_or(""); }

    std::unique_ptr<FakeMapServer> m_fake;
    std::string m_project;
};

// An answer takes two steps: the POST names a file in its "result" header, and a GET then fetches
// it relative to the server directory, so "out/r1.txt" is requested as "/maps/out/r1.txt".
TEST_F(RemoteTest, ExtentRequestAndItsDefaults) {
    m_fake->answers["/maps/kts.exe/getextent"] = {200, "out/r1.txt", ""};
    // Only the first line counts. Its fields are the two corners, the centre and the scale, and
    // zeros in the last three ask for defaults.
    m_fake->answers["/maps/out/r1.txt"] = {200, "", "0,0,12000,9000,0,0,0\r\nignored"};
    const auto remote = Connect();
    ASSERT_TRUE(remote->usable) << remote->refusal;
    ASSERT_EQ(m_fake->requests.size(), 2u);
    EXPECT_EQ(m_fake->requests[0].method, "POST");
    EXPECT_EQ(m_fake->requests[0].body, "?project=valley");
    EXPECT_EQ(m_fake->requests[1].method, "GET");
    EXPECT_EQ(remote->x2, 12000);
    // The default centre is the middle of the extent: 12000 / 2 = 6000 and 9000 / 2 = 4500.
    EXPECT_EQ(remote->centreX, 6000);
    EXPECT_EQ(remote->centreY, 4500);
    EXPECT_NEAR(remote->scale, PixelsPerMM() * 10000, 0.1);
}

TEST_F(RemoteTest, PictureRequestSendsTheViewAndDrawsTheReply) {
    m_fake->answers["/maps/kts.exe/getextent"] = {200, "out/r1.txt", ""};
    m_fake->answers["/maps/out/r1.txt"] = {200, "", "10,20,30,40,25,35,5000"};
    m_fake->answers["/maps/kts.exe/getmap"] = {200, "out/map.emf", ""};
    m_fake->answers["/maps/out/map.emf"] = {200, "", RedPicture()};
    const auto remote = Connect();
    ASSERT_TRUE(remote->usable);
    EXPECT_EQ(remote->centreX, 25);
    EXPECT_EQ(remote->scale, 5000);
    // The view comes from the project file, not from the extent reply with its centre 25, 35.
    // Lengths are sent in thousandths: 0.5 becomes 500 and 0.25 becomes 250. Two pixels a
    // millimetre are 2000 a metre, and at 0.5 metres a pixel that is a scale of 1000, sent as
    // 1000000.
    EXPECT_EQ(
        remote->MapQuery(800, 2, 600),
        "project=valley&width=800&height=600&centrex=500&centrey=250&scale=1000000&ppm=2000&format=none");
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(&image);
    ASSERT_TRUE(remote->Draw(canvas, 80, 2, 60));
    // Requests 0 and 1 were the extent exchange made on connecting, so the picture request is
    // number 2.
    EXPECT_EQ(m_fake->requests[2].path, "/maps/kts.exe/getmap");
    EXPECT_EQ(
        m_fake->requests[2].body,
        "?project=valley&width=80&height=60&centrex=500&centrey=250&scale=1000000&ppm=2000&format=none");
    // The image was filled with white, so red in its middle shows that the fetched metafile was
    // really played.
    EXPECT_EQ(image.pixel(40, 30), qRgb(255, 0, 0));
    EXPECT_EQ(remote->lastFile, TempFolder() + "remote.emf");
}

TEST_F(RemoteTest, FailedPictureRequestsWriteTheErrorPage) {
    m_fake->answers["/maps/kts.exe/getextent"] = {500, "", "busy"};
    const auto remote = Connect();
    // The server answered: usable, with no extent.
    ASSERT_TRUE(remote->usable);
    EXPECT_EQ(remote->x2, 0);
    EXPECT_EQ(remote->scale, 0);
    // Each row pairs a reply with words that must appear on the error page. The first has a usable
    // file name but a bad status, so the status alone must be enough to refuse it.
    const struct {
        const char* label;
        FakeMapServer::Answer answer;
        const char* page;
    } rows[] = {
        {"status other than 200", {503, "out/map.emf", "server busy"}, "server busy"},
        {"no result header", {200, "", "drawn"}, "no \"result\" header"},
        {"result leaving the directory", {200, "../../etc/passwd", ""}, "unsafe file"},
        {"absolute result", {200, "/etc/passwd", ""}, "unsafe file"},
        {"result with a query", {200, "out/map.emf?x=1", ""}, "unsafe file"},
    };
    for (const auto& row : rows) {
        m_fake->answers["/maps/kts.exe/getmap"] = row.answer;
        const size_t before = m_fake->requests.size();
        EXPECT_FALSE(remote->FetchMap(path("map.emf"), 80, 2, 60)) << row.label;
        // The label and the page text are printed on failure, since all rows share this one check.
        EXPECT_NE(ErrorPage().find(row.page), std::string::npos) << row.label << ": " << ErrorPage();
        // Nothing further is fetched after a refused reply.
        EXPECT_EQ(m_fake->requests.size(), before + 1) << row.label;
    }
    // A picture that is no metafile is not drawn.
    m_fake->answers["/maps/kts.exe/getmap"] = {200, "out/map.emf", ""};
    m_fake->answers["/maps/out/map.emf"] = {200, "", "GIF89a not a metafile"};
    QImage image(8, 6, QImage::Format_RGB32);
    platform::PainterCanvas canvas(&image);
    // Here the file is named and fetched properly, and it is the content that makes Draw fail.
    EXPECT_FALSE(remote->Draw(canvas, 8, 2, 6));
}

TEST_F(RemoteTest, OnlyServersOfTheUsersConfigurationAreContacted) {
    const std::string port = std::to_string(m_fake->Port());
    // The entries show the three accepted forms: a bare host, a host with scheme and port, and
    // spaces after the commas.
    Allow("maps.example.org, http://127.0.0.1:" + port + ", https://tiles.example.net:8443");
    // Host names ignore case, and an entry without a scheme is taken as https.
    EXPECT_EQ(Tremote::AllowedServer("MAPS.example.org"), "https://maps.example.org");
    // A name without a port matches the entry for that host and takes on its scheme and port. A
    // name with a port must match it exactly, so port 1 gives an empty string below.
    EXPECT_EQ(Tremote::AllowedServer("127.0.0.1"), "http://127.0.0.1:" + port);
    EXPECT_EQ(Tremote::AllowedServer("127.0.0.1:" + port), "http://127.0.0.1:" + port);
    EXPECT_EQ(Tremote::AllowedServer("tiles.example.net"), "https://tiles.example.net:8443");
    EXPECT_EQ(Tremote::AllowedServer("127.0.0.1:1"), "");
    EXPECT_EQ(Tremote::AllowedServer("evil.example.com"), "");
    // The name asked for may not bring its own scheme, even when its host is on the list.
    EXPECT_EQ(Tremote::AllowedServer("ftp://maps.example.org"), "");
    // An empty list allows no server at all. The refusal happens before anything is sent, which
    // the empty request list confirms.
    Allow("");
    const auto refused = Connect();
    EXPECT_FALSE(refused->usable);
    EXPECT_NE(refused->refusal.find("allowed servers"), std::string::npos);
    EXPECT_TRUE(m_fake->requests.empty());
    // A directory that is no plain relative path is refused before any request.
    Allow("http://127.0.0.1:" + port);
    // The server is allowed again here, so the directory alone is the reason for the refusal.
    const Tremote escaping("none", "127.0.0.1", "../admin", m_project, "valley");
    EXPECT_FALSE(escaping.usable);
    EXPECT_TRUE(m_fake->requests.empty());
}

TEST_F(RemoteTest, UnreachableServerIsUnusable) {
    QTcpServer closed;
    // Listening once and closing again yields a port that was free a moment ago, so a connection
    // to it finds nobody.
    closed.listen(QHostAddress::LocalHost, 0);
    const std::string port = std::to_string(closed.serverPort());
    closed.close();
    Allow("http://127.0.0.1:" + port);
    const auto remote = Connect();
    // Unlike the server that answered with status 500, one that cannot be reached makes the object
    // unusable, and a later FetchMap simply returns false.
    EXPECT_FALSE(remote->usable);
    EXPECT_FALSE(remote->FetchMap(path("map.emf"), 80, 2, 60));
}

} // namespace

namespace {

// Runs the same exchange through a map frame: the server is named in the project's working copy,
// and OpenRemoteServer decides whether the panel gets a remote.
class RemoteFrameTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        m_fake = std::make_unique<FakeMapServer>();
        platform::WritePrivateProfileString("remote servers", "allowed",
                                            "http://127.0.0.1:" + std::to_string(m_fake->Port()),
                                            PathOfConfigFile());
        // Messages are recorded for the whole process, so they are cleared before and after each
        // test to keep the counts below exact.
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        platform::ClearRecordedMessages();
        MapFrameCommandTest::TearDown();
    }
    // Writes the settings only. Nothing happens until OpenRemoteServer reads them.
    void Name(const std::string& server) {
        IniWriteText(m_workingCopy, "Remote", "server", server);
        IniWriteText(m_workingCopy, "Remote", "directory", "maps");
        IniWriteText(m_workingCopy, "Remote", "project", "valley");
    }
    std::unique_ptr<FakeMapServer> m_fake;
};

TEST_F(RemoteFrameTest, AProjectWithAServerShowsItsPictures) {
    m_fake->answers["/maps/kts.exe/getextent"] = {200, "out/r1.txt", ""};
    m_fake->answers["/maps/out/r1.txt"] = {200, "", "1000,2000,3000,4000,2500,3500,25000"};
    m_fake->answers["/maps/kts.exe/getmap"] = {200, "out/map.emf", ""};
    m_fake->answers["/maps/out/map.emf"] = {200, "", RedPicture()};
    Name("127.0.0.1");
    m_frame->OpenRemoteServer();
    ASSERT_NE(m_frame->MapPanel()->remote, nullptr);
    // The frame takes its centre from the fifth and sixth fields of the extent reply, and its
    // right edge from the third.
    EXPECT_EQ(m_frame->CentreX(), 2500);
    EXPECT_EQ(m_frame->CentreY(), 3500);
    EXPECT_EQ(m_frame->viewRight, 3000);
    const auto posted = PostedCommands();
    ASSERT_FALSE(posted.empty());
    // The scale does not reach the frame directly but as a posted command whose second value is
    // the seventh field, 25000.
    EXPECT_EQ(posted.back(), std::make_pair(intptr_t{1141}, intptr_t{25000}));
    // Opening fetched only the extent. Redrawing asks for the picture, and the last request is the
    // GET for the file named in the reply.
    m_frame->Redraw();
    EXPECT_EQ(m_fake->requests.back().path, "/maps/out/map.emf");
    EXPECT_EQ(m_frame->MapPanel()->Picture().pixel(400, 300), qRgb(255, 0, 0));
    // The next project without a server is drawn here again.
    Name("none");
    m_frame->OpenRemoteServer();
    EXPECT_EQ(m_frame->MapPanel()->remote, nullptr);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(RemoteFrameTest, AServerNotAllowedIsNotAskedAndTheUserIsTold) {
    Name("maps.example.com");
    m_frame->OpenRemoteServer();
    // A refused server leaves the panel without a remote, the same state as a project that names
    // none. The difference is the single message, which has to contain the name so the user knows
    // which entry is concerned.
    EXPECT_EQ(m_frame->MapPanel()->remote, nullptr);
    EXPECT_TRUE(m_fake->requests.empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("maps.example.com"), std::string::npos);
}

} // namespace
