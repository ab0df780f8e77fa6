// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IsolatedCall.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Checks that RunIsolated hands back the string a child process makes, and gives no value when the
// child crashes, answers past the size limit or runs out of time. The ceiling set for all calls
// shortens their own limits until it is set to zero. IsolatedAnswer and IsolatedReader pack and
// unpack typed values, which must be read in the order they were put.
TEST(IsolatedCall, AnswersWhatTheChildGivesAndNothingWhenItFails) {
    EXPECT_EQ(platform::RunIsolated([] { return std::string("cells"); }, 10s, 100), "cells");
    EXPECT_EQ(platform::RunIsolated([] { return std::string(); }, 10s, 100), "");
    EXPECT_FALSE(platform::RunIsolated(
        [] {
            std::raise(SIGSEGV);
            return std::string("never");
        },
        10s, 100));
    EXPECT_FALSE(platform::RunIsolated([] { return std::string(101, 'x'); }, 10s, 100)) << "past the limit";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::RunIsolated(
        [] {
            std::this_thread::sleep_for(30s);
            return std::string("late");
        },
        200ms, 100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the child is killed at its limit";
    // The parent's state is the parent's: the child works on a copy.
    int counter = 1;
    platform::RunIsolated(
        [&] {
            counter = 2;
            return std::string();
        },
        10s, 10);
    EXPECT_EQ(counter, 1);
}

TEST(IsolatedCall, TheCeilingCutsLongerLimitsAndZeroLiftsIt) {
    auto sleepy = [] {
        std::this_thread::sleep_for(400ms);
        return std::string("slept");
    };
    platform::SetIsolatedTimeCeiling(100ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::RunIsolated(sleepy, 60s, 100));
    // The bound lies far above the 100 ms ceiling and well below the 60 s asked for, so a slow
    // machine still passes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "given up at the ceiling";
    EXPECT_EQ(platform::RunIsolated([] { return std::string("quick"); }, 60s, 100), "quick");
    // The ceiling outlasts a call: left at 100 ms it would also cut the 400 ms sleep below.
    platform::SetIsolatedTimeCeiling(0ms);
    EXPECT_EQ(platform::RunIsolated(sleepy, 60s, 100), "slept");
}

TEST(IsolatedCall, AnswersReadBackInOrderAndBadOnesAreRefused) {
    platform::IsolatedAnswer answer;
    answer.PutNumber(-42);
    answer.PutReal(2.5);
    answer.PutText("Grüße");
    answer.PutNumber(3);
    platform::IsolatedReader reader(answer.Bytes());
    EXPECT_EQ(reader.Number(), -42);
    EXPECT_EQ(reader.Real(), 2.5);
    EXPECT_EQ(reader.Text(), "Grüße");
    // The count read is 3, which needs 24 bytes, and nothing follows it. The reader turns bad, and
    // later reads give 0.
    EXPECT_EQ(reader.Count(8), 0) << "three items of 8 bytes do not fit in what is left";
    EXPECT_FALSE(reader.Good());
    EXPECT_EQ(reader.Number(), 0);

    platform::IsolatedAnswer cut;
    cut.PutNumber(1000); // a text length past the end
    cut.PutNumber(1);
    platform::IsolatedReader short_(cut.Bytes());
    EXPECT_EQ(short_.Text(), "");
    EXPECT_FALSE(short_.Good());
}

} // namespace
