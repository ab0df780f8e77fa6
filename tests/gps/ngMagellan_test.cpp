// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/ngMagellan.h"

#include "tests/gps/NmeaText.h"
#include "tests/gps/PtyPair.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// A receiver and the link on one line, with the output in a fresh folder.
class MagellanLine : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        ASSERT_TRUE(pty.Ok());
        link = std::make_unique<Tmag>(pty.SlavePath(), 4800);
        ASSERT_TRUE(link->Port().IsOpen());
    }
    // What the link sent until the text appeared (or a second passed).
    std::string SentUntil(const std::string& text) {
        return pty.Receive(1000, [&text](const std::string& got) { return got.find(text) != std::string::npos; });
    }
    std::string Sent(int ms) { return pty.Receive(ms); }
    // Sends as the receiver and lets the link read it.
    void Receive(const std::string& bytes) {
        pty.Send(bytes);
        RunEventsUntil([] { return false; }, 80);
    }

    PtyPair pty;
    testsupport::TempFolder folder;
    std::unique_ptr<Tmag> link;
};

} // namespace

TEST_F(MagellanLine, SendsTheTransferCommandsWithTheirChecksums) {
    ASSERT_TRUE(link->TransferWaypoints(folder.file("points.txt"), {}));
    EXPECT_EQ(SentUntil("\n"), NmeaSentence("PMGNCMD,WAYPOINT"));
    link->Close();
    link = std::make_unique<Tmag>(pty.SlavePath(), 4800);
    ASSERT_TRUE(link->TransferTrack(folder.file("track.txt"), {}));
    EXPECT_EQ(SentUntil("\n"), NmeaSentence("PMGNCMD,TRACK"));
}

// Points, a route sentence, a command reply, a garbled sentence and an acknowledgement, with the
// first point split over two reads; only the two good point sentences become lines.
TEST_F(MagellanLine, WritesOnlyGoodPointSentencesAndAcknowledgesWhatArrived) {
    int result = -1;
    const std::string target = folder.write("points.txt", "old content");
    ASSERT_TRUE(link->TransferWaypoints(target, [&result](int code) { result = code; }));
    SentUntil("\n");

    const std::string home = NmeaSentence("PMGNWPL,5130.2500,N,00012.5000,W,0000035,M,HOME,Front door,a");
    Receive(home.substr(0, 17));
    EXPECT_EQ(Sent(50), "");
    Receive(home.substr(17));
    const std::string homeChecksum = home.substr(home.size() - 4, 2);
    EXPECT_EQ(SentUntil("\n"), NmeaSentence("PMGNCSM," + homeChecksum));

    Receive(NmeaSentence("PMGNRTE,2,1,c,1,HOME,a,PUB,a"));
    Receive(NmeaSentence("PMGNCMD,VERSION,PMGN,1.0"));
    std::string garbled = NmeaSentence("PMGNWPL,3352.0000,S,15112.0000,E,0000010,M,BAD,x,a");
    garbled[10] = '9';
    Receive(garbled);
    Receive(NmeaSentence("PMGNCSM,4F"));
    Receive(NmeaSentence("PMGNTRK,3352.0000,S,15112.0000,E,00010,M,101500.00,A,,060324"));
    const std::string acknowledgements = Sent(200);
    // Every sentence but the receiver's own acknowledgement is answered, the garbled one with the
    // checksum of what arrived, which is not the one it carries.
    size_t count = 0;
    for (size_t at = acknowledgements.find("$PMGNCSM,"); at != std::string::npos;
         at = acknowledgements.find("$PMGNCSM,", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    const std::string garbledChecksum = garbled.substr(garbled.size() - 4, 2);
    EXPECT_EQ(acknowledgements.find("$PMGNCSM," + garbledChecksum), std::string::npos);
    EXPECT_EQ(link->rejected, 1);
    EXPECT_EQ(folder.read("points.txt"), "old content");

    Receive(NmeaSentence("PMGNCMD,END"));
    EXPECT_EQ(SentUntil("\n"), NmeaSentence("PMGNCSM,3D"));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(link->active);
    EXPECT_EQ(folder.read("points.txt"), "id,x,y,caption\r\n"
                                         "0,-0.2083333333,51.5041666667,HOME\r\n"
                                         "1,151.2000000000,-33.8666666667,101500.00\r\n");
}

// Closing midway ends the transfer without the completion and keeps the old file whole.
TEST_F(MagellanLine, ClosingBeforeTheEndKeepsTheOldFile) {
    bool called = false;
    folder.write("points.txt", "old content");
    ASSERT_TRUE(link->TransferWaypoints(folder.file("points.txt"), [&called](int) { called = true; }));
    Receive(NmeaSentence("PMGNWPL,5130.2500,N,00012.5000,W,0000035,M,HOME,Front door,a"));
    link->Close();
    link->Close();
    EXPECT_FALSE(called);
    EXPECT_EQ(folder.read("points.txt"), "old content");
    EXPECT_FALSE(link->TransferWaypoints(folder.file("no-folder/points.txt"), {}));
    EXPECT_FALSE(link->active);
}
