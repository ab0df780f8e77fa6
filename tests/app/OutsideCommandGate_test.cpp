// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutsideCommandGate.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Checks which messages from other programs OutsideMessagePasses lets through. The table in kCases
// gives a message and the answer expected with the preference off and on, and the first test runs
// each row both ways before it checks the gate's own rows. The second test reads the refusal log,
// which keeps growing between calls, so it counts from the size found at its start.
struct Case {
    const char* label;
    // Kind and number are judged together: 0 passes with the preference off as a Ping, but as a
    // CommandMessage it needs the preference on.
    ToutsideKind kind;
    int64_t parameter;
    const char* topic;
    bool passesWhenOff;
    bool passesWhenOn;
};

constexpr Case kCases[] = {
    {"ping", ToutsideKind::Ping, 0, "", true, true},
    {"bring to front", ToutsideKind::InternalCommand, -1, "", true, true},
    {"command text", ToutsideKind::CommandMessage, 0, "", false, true},
    {"close", ToutsideKind::CommandMessage, 1, "", false, true},
    {"clear live layer", ToutsideKind::CommandMessage, 5, "", false, true},
    {"wParam 6 means nothing", ToutsideKind::CommandMessage, 6, "", false, false},
    {"wParam 12 means nothing", ToutsideKind::CommandMessage, 12, "", false, false},
    {"save project", ToutsideKind::CommandMessage, 11, "", false, true},
    {"copied data", ToutsideKind::CopyData, 0, "", false, true},
    {"action call", ToutsideKind::InternalCommand, -2, "", false, true},
    {"dde.ini", ToutsideKind::InternalCommand, 1156, "", false, true},
    {"add-on text", ToutsideKind::InternalCommand, 1162, "", false, true},
    {"internal close", ToutsideKind::InternalCommand, 1001, "", false, false},
    {"style set editor", ToutsideKind::InternalCommand, 8512, "", false, false},
    {"map request, any case", ToutsideKind::DdeTopic, 0, "DDEMAPREQUEST", false, true},
    {"fleet", ToutsideKind::DdeTopic, 0, "fleet", false, true},
    {"unknown topic", ToutsideKind::DdeTopic, 0, "system", false, false},
};

TEST(OutsideCommandGate, OnlyTheRowsOfTheTablePassAndOnlyTwoWhileThePreferenceIsOff) {
    for (const Case& item : kCases) {
        EXPECT_EQ(OutsideMessagePasses(item.kind, item.parameter, false, item.topic), item.passesWhenOff)
            << item.label;
        EXPECT_EQ(OutsideMessagePasses(item.kind, item.parameter, true, item.topic), item.passesWhenOn)
            << item.label;
    }
    // Kind, number and topic together form the key of a row; insert() gives false in second when
    // an earlier row already has it.
    std::set<std::tuple<ToutsideKind, int64_t, std::string>> seen;
    int allowedWhileOff = 0;
    for (const ToutsideRow& row : OutsideCommandRows()) {
        EXPECT_TRUE(seen.insert({row.kind, row.parameter, row.topic}).second) << row.what << " twice";
        allowedWhileOff += row.allowedWhileOff ? 1 : 0;
    }
    // Counting the gate's own rows catches a new one allowed while off even when kCases has no
    // case for it.
    EXPECT_EQ(allowedWhileOff, 2);
}

TEST(OutsideCommandGate, RefusalsAreLoggedByKindAndUnknownMessagesOnlyOnce) {
    const size_t start = OutsideRefusalLog().size();
    OutsideMessagePasses(ToutsideKind::CommandMessage, 5, false);
    OutsideMessagePasses(ToutsideKind::CommandMessage, 5, false);
    ASSERT_EQ(OutsideRefusalLog().size(), start + 2) << "every refused outside command";
    EXPECT_EQ(OutsideRefusalLog().back(),
              "refused wm_kartolo_command 5 (clear live layer) from another program: Preferences > "
              "Miscellaneous > Accept commands from other programs is off");
    // 4242 must not have been refused earlier in the same run, or the log would stay at start + 2
    // here.
    OutsideMessagePasses(ToutsideKind::InternalCommand, 4242, true);
    OutsideMessagePasses(ToutsideKind::InternalCommand, 4242, true);
    ASSERT_EQ(OutsideRefusalLog().size(), start + 3) << "an unknown number once";
    EXPECT_EQ(OutsideRefusalLog().back(),
              "refused wm_kartolo 4242 from another program: it is no command other programs may give");
    OutsideMessagePasses(ToutsideKind::InternalCommand, -1, false);
    EXPECT_EQ(OutsideRefusalLog().size(), start + 3) << "a passing row is not logged";
}

} // namespace
