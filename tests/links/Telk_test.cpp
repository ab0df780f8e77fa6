// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/Telk.h"

#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "links/TCursorOver.h"
#include "links/TInformant.h"
#include "links/ThitManager.h"
#include "platform/DdeConversation.h"
#include "platform/FileSystem.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened fails the first getline, so the answer is an empty list and no
// error. The callers therefore check the number of lines before they index into them.
std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The main configuration file's section of the current screen configuration holds the link's
// keys; the link library and program are copied into a folder of the test's own.
class LinkTest : public actiontest::ActionTest {
protected:
    // The base fixture comes first because Path and Write put their files into its folder. The
    // record's path is in the environment before a test makes its link, and both transports leave
    // their records under that name: the library in record.txt itself, the program in files whose
    // names begin with "record.txt.".
    void SetUp() override {
        ActionTest::SetUp();
        m_record = Path("record.txt");
        m_environment.set("KTX_ELK_RECORD", m_record);
        // The project ID matches the 7 that Make passes, which is the "project=7" at the head of
        // the messages. The layer's name is what hits on layer 1 are reported with: layer="Woods".
        m_project = Write("map.geo", "[project]\nproject ID=7\n[Map]\nlayers=1\n"
                                     "[Map-layer 1]\nname=Woods\nfile type=dra\n");
        m_hits.projectFile = m_project;
        // The closing slash matters, since file names are appended to this text directly.
        m_plugins = Path("plugins/");
        std::filesystem::create_directories(m_plugins);
        ::chmod(m_plugins.c_str(), 0755);
        // The tests configure "maplink.dll", a name that exists nowhere in the folder. The link
        // has to turn it into libmaplink.so to find the library, so this file name is part of what
        // is tested.
        std::filesystem::copy_file(ELK_FIXTURE, m_plugins + "libmaplink.so");
        std::filesystem::copy_file(ELK_PROGRAM, m_plugins + "maplink");
        ::chmod((m_plugins + "libmaplink.so").c_str(), 0755);
        ::chmod((m_plugins + "maplink").c_str(), 0755);
    }
    // Keys that are not listed keep their earlier values, so a second call within a test changes
    // just the named settings. The tests make a new link after such a change.
    void Set(const std::map<std::string, std::string>& keys) {
        for (const auto& [key, value] : keys)
            IniWriteText(PathOfConfigFile(), ConfigurationSection(), key, value);
    }
    // Each call builds a separate link from the configuration as it stands, so one test can
    // compare several settings without sharing state between them.
    std::unique_ptr<Telk> Make() {
        return std::make_unique<Telk>(7, ConfigurationSection(), PathOfConfigFile());
    }
    // What the library received: "<length>|<message>" per call.
    std::vector<std::string> Received() const { return Lines(m_record); }
    // The argument lists the program was started with, in order of the records' names.
    std::vector<std::vector<std::string>> Started(size_t expected) const {
        // The program runs as a process of its own and may finish after Send has returned, so its
        // records are polled for. After ten seconds the runs found so far are returned, and a
        // missing run shows as a failed size check and not as a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::vector<std::string>> runs;
        while (std::chrono::steady_clock::now() < until) {
            // Each pass reads the folder afresh. Without the clearing, a record seen in two passes
            // would count as two runs.
            runs.clear();
            for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
                const std::string name = entry.path().filename().string();
                // The prefix ends in a dot, so the library's own record.txt does not match. Names
                // containing ".part" are passed over, and a record counts once it has a name
                // without it.
                if (name.rfind("record.txt.", 0) == 0 && name.find(".part") == std::string::npos)
                    runs.push_back(Lines(entry.path().string()));
            }
            if (runs.size() >= expected)
                break;
            QThread::msleep(50);
        }
        return runs;
    }
    // Source 1 stands for a hit in a project layer and 0 for one in the live layer. The layer
    // number is 1 in both cases, yet a source 0 hit is reported as layer="live", so the source is
    // looked at before the number.
    ThitRec Hit(const std::string& id, uint8_t source) const {
        ThitRec hit;
        hit.id = id;
        hit.source = source;
        hit.layer = 1;
        return hit;
    }

    testsupport::ScopedEnvironment m_environment;
    std::string m_record;
    std::string m_project;
    std::string m_plugins;
    ThitManager m_hits;
};

TEST_F(LinkTest, ALibraryReceivesTheEnabledEventsOnly) {
    // The keys differ in kind: five events are switched on, one is switched off with "no", and the
    // move event has no key. The sends below show that the last two cases behave alike.
    Set({{"external method", "DLL"},
         {"external", m_plugins + "maplink.dll"},
         {"on start", "yes"},
         {"on hit", "yes"},
         {"on bounds", "yes"},
         {"on finish", "yes"},
         {"on metres per pixel", "no"}});
    auto link = Make();
    ASSERT_TRUE(link->Open());
    // Bounds are written with six decimals whatever their value, so 2.5 becomes 2.500000. The text
    // is kept in a variable because its length is needed twice, as the result of Send and in the
    // library's record.
    const std::string bounds =
        "project=7,command=bounds,min x=1.000000,min y=2.500000,max x=1000.125000,max y=2000.000000";
    EXPECT_EQ(link->Send(kElkBounds, Telk::BoundsData(1, 2.5, 1000.125, 2000)), int32_t(bounds.size()))
        << "the library's answer is the result";
    EXPECT_EQ(link->Send(kElkMove, "x=1.000,y=2.000,z=0"), 0) << "no \"on move\" key: never sent";
    EXPECT_EQ(link->Send(kElkMetresPerPixel, Telk::MetresPerPixelData(2)), 0) << "flag off";
    EXPECT_EQ(link->Send(5, "x"), 0) << "an event without a name has no flag";
    // No data item is configured here, so the hits travel inside the message, one id and layer
    // pair for each. The live hit shows the name "live" where the layer's name would stand.
    m_hits.hits = {Hit("A", 1), Hit("B", 0)};
    link->SendHits(m_hits);
    // Destroying the link sends the finish message. The record must be read after this, or it
    // would hold three calls instead of four: start, bounds, hit and finish.
    link.reset();
    const auto received = Received();
    ASSERT_EQ(received.size(), 4u);
    const std::string start = "project=7,command=start,qt=";
    // The text after "qt=" is not fixed by the test, so just the part before it is compared. The
    // search for the bar skips the length in front of the message.
    EXPECT_EQ(received[0].substr(received[0].find('|') + 1, start.size()), start);
    const std::string hits = "project=7,command=hit,hits=2,id=\"A\",layer=\"Woods\",id=\"B\",layer=\"live\"";
    EXPECT_EQ(received[1], std::to_string(bounds.size()) + "|" + bounds);
    EXPECT_EQ(received[2], std::to_string(hits.size()) + "|" + hits);
    // The length is that of the whole message: "project=7" has 9 characters, the comma 1 and
    // "command=finish" 14, which makes 24.
    EXPECT_EQ(received[3], "24|project=7,command=finish");
}

TEST_F(LinkTest, AnyDataItemSwitchesHitsToTheReportForm) {
    Set({{"external method", "DLL"},
         {"external", m_plugins + "maplink.dll"},
         {"on hit", "yes"},
         {"external Area", "yes"}});
    auto link = Make();
    // One "external Area" key is enough to turn the report form on, and area answers to item
    // number 1.
    EXPECT_TRUE(link->ReportsData());
    EXPECT_TRUE(link->DataItemOn(1));
    // Open has not been called, and the message still arrives. The answer is the length of
    // "project=7,command=hit,x", 9 + 1 + 11 + 1 + 1 = 23.
    EXPECT_EQ(link->Send(kElkHit, "x"), 23);
    m_hits.hits = {Hit("A", 1), Hit("L", 0)};
    EXPECT_EQ(link->SendHits(m_hits), 0) << "no recorded objects: no hit file, nothing announced";
    // The objects the query recorded, in the order of the hits.
    Tvector recording;
    // SendHits takes the objects from this file in the temporary folder, so the name must stay as
    // it is. The hits carry just ids and layers, while the area has to be computed from a recorded
    // object.
    ASSERT_TRUE(recording.CreateFile(TempFolder() + "hitlist.dra"));
    for (const auto& [kind, text, id] : {std::tuple<uint8_t, const char*, const char*>{
                                             ObjectPolygon, "0 0, 0 100, 100 100, 100 0, 0 0", "A"},
                                         {ObjectLine, "0 0, 30 40", "L"}}) {
        gobRecPtr object = ObjectFromText(kind, text);
        SetObjectString(object->id, id);
        // The extents are derived from the coordinates and have to be current before the object is
        // written.
        RecalcObjectExtents(object.get());
        ASSERT_TRUE(recording.WriteObject(object.get()));
    }
    // The recording is closed before SendHits reads it, so that everything written has reached the
    // file.
    ASSERT_TRUE(recording.Close());
    EXPECT_GT(link->SendHits(m_hits), 0);
    m_hits.hits.clear();
    EXPECT_EQ(link->SendHits(m_hits), 0) << "no hits: nothing sent";
    const auto received = Received();
    // The two records are the plain "x" message and the report. The calls without recorded objects
    // and without hits left nothing, and start and finish are not switched on.
    ASSERT_EQ(received.size(), 2u);
    const std::string report = "project=7,command=hit,report=" + TempFolder() + "hit.txt";
    EXPECT_EQ(received[1], std::to_string(report.size()) + "|" + report);
    const std::string hitFile = *platform::ReadWholeFile(TempFolder() + "hit.txt");
    EXPECT_NE(hitFile.find("layer=Woods"), std::string::npos) << hitFile;
    EXPECT_NE(hitFile.find("layer=live"), std::string::npos) << hitFile;
    // The polygon is 100 by 100 metres, hence 10000.00. The line from 0,0 to 30,40 has a length of
    // 50, but length has no key of its own and is left out of the file.
    EXPECT_NE(hitFile.find("area=10000.00"), std::string::npos) << hitFile;
    EXPECT_EQ(hitFile.find("length="), std::string::npos) << "length is not a reported item here";
}

TEST_F(LinkTest, TheMethodDecidesTheTransport) {
    // A null method stands for a missing key. It gives the conversation, as "none" does, whereas a
    // misspelt method gives no transport. The comparison is case-sensitive: "DLL" is known and
    // "dll" is not.
    struct Case {
        const char* method;
        int32_t expected;
    } cases[] = {{nullptr, kElkDde}, {"none", kElkDde}, {"DDE", kElkDde},  {"DLL", kElkDll},
                 {"HTTP", kElkHttp}, {"EXE", kElkExe},  {"dll", kElkNone}, {"Http", kElkNone}};
    for (const Case& c : cases) {
        // The key is written or deleted in each round, so a row does not inherit the method of the
        // row before it.
        if (c.method)
            IniWriteText(PathOfConfigFile(), ConfigurationSection(), "external method", c.method);
        else
            IniDeleteKey(PathOfConfigFile(), ConfigurationSection(), "external method");
        EXPECT_EQ(Make()->Method(), c.expected) << (c.method ? c.method : "(missing)");
    }
}

TEST_F(LinkTest, DrawingDataFollowsTheTransportAndImageFormat) {
    Set({{"external method", "EXE"}, {"external", m_plugins + "maplink"}});
    EXPECT_EQ(Make()->DrawingEvent(), kElkImage);
    // The device context number 99 is passed in but does not appear, since a program is given a
    // file instead. The pixels per mm are rounded to three decimals, 3.7795 to 3.780, while the
    // metres per pixel keep six.
    EXPECT_EQ(Make()->DrawingData("all", 99, 640, 480, 1000.5, 2000.25, 2.5, 3.7795),
              "layer=all,format=emf,file=" + TempFolder() +
                  "elk.emf,width=640,height=480,centre x=1000.500,"
                  "centre y=2000.250,metres per pixel=2.500000,pixels per mm=3.780")
        << "no \"external format\": emf";
    // The format is matched without regard to case and is written in lower case, both as the
    // format and as the file's extension.
    Set({{"external format", "JPG"}});
    EXPECT_NE(
        Make()->DrawingData("all", 0, 1, 1, 0, 0, 1, 1).find("format=jpg,file=" + TempFolder() + "elk.jpg,"),
        std::string::npos);
    // An image format the link does not know drops both the format and the file, so the width
    // follows the layer directly. The first 20 characters, 12 for "layer=Woods," and 8 for
    // "width=1,", show this.
    Set({{"external format", "gif"}});
    EXPECT_EQ(Make()->DrawingData("Woods", 0, 1, 2, 0, 0, 1, 1).substr(0, 20), "layer=Woods,width=1,");
    // The format is still "gif" here, and it has no effect on a library, which gets the device
    // context number in place of a file.
    Set({{"external method", "DLL"}, {"external", m_plugins + "maplink.dll"}});
    EXPECT_EQ(Make()->DrawingEvent(), kElkDrawAfter);
    EXPECT_EQ(Make()->DrawingData("all", 99, 640, 480, 1, 2, 0.5, 4),
              "after=all,dc=99,width=640,height=480,centre x=1.000,centre y=2.000,metres per pixel=0.500000,"
              "pixels per mm=4.000");
}

// The program gets the message as one argument, however it is quoted or long.
TEST_F(LinkTest, AProgramIsStartedWithTheMessageAsItsOneArgument) {
    Set({{"external method", "EXE"}, {"external", m_plugins + "maplink"}, {"on add marker", "yes"}});
    auto link = Make();
    // Quotes, a semicolon and a command substitution would be altered by a shell, and the 600
    // letters would show a message cut short.
    const std::string id = "say \"hi\"; $(touch x) " + std::string(600, 'm');
    EXPECT_EQ(link->Send(kElkAddMarker, Telk::MarkerData(1.5, -2, id)), 1);
    const auto runs = Started(1);
    ASSERT_EQ(runs.size(), 1u);
    // The record has two lines, a 1 and then the unaltered message. The minus sign and the six
    // decimals belong to the coordinate format.
    EXPECT_EQ(runs[0],
              (std::vector<std::string>{"1", "project=7,command=addmarker,x=1.500000,y=-2.000000,id=" + id}));
    // A file named x in the test's folder would mean that a shell had carried out the touch
    // command there.
    EXPECT_FALSE(std::filesystem::exists(Path("x")));
    Set({{"external", m_plugins + "absent"}});
    EXPECT_EQ(Make()->Send(kElkAddMarker, "x"), 0) << "a missing program makes the link silent";
}

// The service is the program's name without extension; the in-process conversation answers.
TEST_F(LinkTest, AConversationCarriesTheMessagesAsMacros) {
    std::vector<std::string> macros;
    // The server has to exist before the link opens and stay alive while it sends. Its callback
    // has run by the time Send returns, so the macros can be compared without waiting.
    platform::DdeServerConversation server("maplink", kElkTopic, [&](const std::vector<std::string>& lines) {
        macros.insert(macros.end(), lines.begin(), lines.end());
        return true;
    });
    // No method is set, so the conversation is used by default. The folder and the extension are
    // dropped: ".../maplink.exe" leads to the service "maplink".
    Set({{"external", m_plugins + "maplink.exe"}, {"on start", "yes"}, {"on delete last vertex", "yes"}});
    auto link = Make();
    ASSERT_TRUE(link->Open());
    // With empty data the message ends after the command, without a trailing comma.
    EXPECT_EQ(link->Send(kElkDeleteLastVertex, ""), 1);
    EXPECT_EQ(macros,
              (std::vector<std::string>{"project=7,command=start", "project=7,command=deletelastvertex"}));
    // No server answers to "elsewhere", so Open fails, and the Send that follows returns 0.
    Set({{"external", m_plugins + "elsewhere.exe"}});
    auto silent = Make();
    EXPECT_FALSE(silent->Open());
    EXPECT_EQ(silent->Send(kElkDeleteLastVertex, ""), 0);
}

TEST_F(LinkTest, AnHttpLinkPostsEachMessageToItsService) {
    const std::string record = Path("requests.jsonl");
    testsupport::LoopbackPeer peer(KTX_HTTP_PEER, {QString::fromStdString(record)});
    // Port 0 means that the peer did not start. The test is then skipped, as nothing could be
    // learned about the link.
    if (peer.Port() == 0)
        GTEST_SKIP() << "python3 could not start the loopback HTTP server";
    Set({{"external method", "HTTP"},
         {"external", "127.0.0.1:" + std::to_string(peer.Port())},
         {"external directory", "/maps/"},
         {"on start", "yes"},
         {"on add vertex", "yes"}});
    auto link = Make();
    ASSERT_TRUE(link->Open());
    EXPECT_EQ(link->Send(kElkAddVertex, "x=1.000,y=2.000"), 1);
    const auto lines = Lines(record);
    // The peer writes one JSON object per request. The first belongs to the start message that
    // Open sends, the second to the vertex.
    ASSERT_EQ(lines.size(), 2u);
    const QJsonObject second = QJsonDocument::fromJson(QByteArray::fromStdString(lines[1])).object();
    // The configured directory "/maps/" is followed by the fixed name "kt". The peer records the
    // body in hexadecimal, so it is decoded before the comparison, and the message in it is
    // preceded by a question mark.
    EXPECT_EQ(second["path"].toString().toStdString(), "/maps/kt");
    EXPECT_EQ(QByteArray::fromHex(second["body"].toString().toLatin1()).toStdString(),
              "?project=7,command=addvertex,x=1.000,y=2.000");
    Set({{"external", "not a site"}});
    // The messages recorded so far are dropped, so the count below covers just the broken link.
    // Open and Send both fail on it, yet one message is expected.
    platform::ClearRecordedMessages();
    auto broken = Make();
    EXPECT_FALSE(broken->Open());
    EXPECT_EQ(broken->Send(kElkAddVertex, "x"), 0);
    EXPECT_EQ(platform::RecordedMessages().size(), 1u) << "a link that did not open is reported once";
}

// The informant makes the link at project opening, forwards the pointer events and hands the
// hit manager's hits to it; the next project's opening frees it.
TEST_F(LinkTest, TheInformantOpensTheLinkOfTheScreenConfiguration) {
    Set({{"external method", "DLL"},
         {"external", m_plugins + "maplink.dll"},
         {"on move", "yes"},
         {"on hit", "yes"},
         {"on finish", "yes"},
         {"on add vertex", "yes"}});
    TCursorOver panel(m_hits);
    TInformant& informant = panel.Informant();
    informant.SetProject(m_project);
    // The transport and its events are configured already, but without "external link" the
    // informant makes no link.
    EXPECT_EQ(informant.ExternalLink(), nullptr) << "\"external link\" not yes";
    Set({{"external link", "yes"}});
    informant.SetProject(m_project);
    ASSERT_NE(informant.ExternalLink(), nullptr);
    // State 1 adds "mouse=down" to the move message and state 0 adds "mouse=up". State 2, used
    // below, adds no mouse part.
    informant.mouseState = 1;
    informant.PointerEvent(10, 1.5, 2.25, 1);
    informant.mouseState = 0;
    // These are the informant's own hits, separate from the hit manager's list. They stay set,
    // which is why the third move still names object A.
    informant.hits = {Hit("A", 1)};
    informant.PointerEvent(10, 3, 4, 1);
    informant.mouseState = 2;
    informant.PointerEvent(10, 5, 6, 1);
    // Code 20 is reported as an added vertex with x and y alone, where code 10 gave a move with z
    // and the objects.
    informant.PointerEvent(20, 7, 8, 1);
    m_hits.hits = {Hit("A", 1), Hit("B", 1)};
    m_hits.DoOnHit();
    // Opening the project again destroys the old link, which sends finish. The new link adds no
    // record because "on start" has no key, so finish is the last message.
    informant.SetProject(m_project);
    std::vector<std::string> messages;
    for (const std::string& line : Received())
        messages.push_back(line.substr(line.find('|') + 1));
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "project=7,command=move,x=1.500,y=2.250,z=0,mouse=down",
                  "project=7,command=move,x=3.000,y=4.000,z=0,mouse=up,objects=1,id=\"A\",layer=\"Woods\"",
                  "project=7,command=move,x=5.000,y=6.000,z=0,objects=1,id=\"A\",layer=\"Woods\"",
                  "project=7,command=addvertex,x=7.000,y=8.000",
                  "project=7,command=hit,hits=2,id=\"A\",layer=\"Woods\",id=\"B\",layer=\"Woods\"",
                  "project=7,command=finish",
              }));
}

} // namespace
