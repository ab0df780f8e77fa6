// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/ac_USBconnect.h"

#include "platform/MessageService.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The changes are handed in where the hot-plug handler hands them, so the test needs no device.
TEST(TUSBconnect, ReportsArrivalAndRemovalWithItselfAsSender) {
    testsupport::QtTestApp();
    TUSBconnect connect;
    std::vector<std::string> heard;
    // The handlers run inside AnnounceUsbChange: no event loop turns in this test, and the list is
    // compared straight after the two calls.
    connect.OnUSBArrival = [&](QObject* sender) {
        EXPECT_EQ(sender, &connect);
        heard.push_back("arrival");
    };
    connect.OnUSBRemove = [&](QObject* sender) {
        EXPECT_EQ(sender, &connect);
        heard.push_back("removal");
    };
    platform::AnnounceUsbChange(platform::UsbChange::Arrived);
    platform::AnnounceUsbChange(platform::UsbChange::Removed);
    EXPECT_EQ(heard, (std::vector<std::string>{"arrival", "removal"}));
}

TEST(TUSBconnect, UnassignedEventsAndDroppedComponentsHearNothing) {
    testsupport::QtTestApp();
    int heard = 0;
    {
        // The first component has no handler at all and the second none for removal, so the two
        // announcements must pass over empty events and add exactly 1.
        TUSBconnect first;
        TUSBconnect second;
        second.OnUSBArrival = [&heard](QObject*) { ++heard; };
        platform::AnnounceUsbChange(platform::UsbChange::Arrived);
        platform::AnnounceUsbChange(platform::UsbChange::Removed);
        EXPECT_EQ(heard, 1);
    }
    // Both components are gone by now. Their destruction must have ended the subscription, or this
    // call would reach a dead object; the count stays at 1.
    platform::AnnounceUsbChange(platform::UsbChange::Arrived);
    EXPECT_EQ(heard, 1);
}

TEST(TUSBconnect, AFailingHandlerIsShownAndTheWatchGoesOn) {
    testsupport::QtTestApp();
    // The record of messages is shared by the whole process, so what earlier tests left is cleared
    // before counting.
    platform::ClearRecordedMessages();
    TUSBconnect connect;
    int calls = 0;
    connect.OnUSBArrival = [&calls](QObject*) {
        ++calls;
        // The exception must not leave AnnounceUsbChange. It is turned into a message with the
        // exception's text, one for each of the two announcements, and the handler stays connected
        // for the second.
        throw std::runtime_error("receiver not ready");
    };
    platform::AnnounceUsbChange(platform::UsbChange::Arrived);
    platform::AnnounceUsbChange(platform::UsbChange::Arrived);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "receiver not ready");
}
