// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/aError.h"

#include "base/af_OS.h"
#include "base/bbase.h"
#include "platform/MessageService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using platform::MessageIcon;
using platform::MessageModality;
using platform::RecordedMessages;

namespace {

// Checks number formatting, the message boxes and the close-down trace by reading back the
// requests that the message service records. LastBox returns the newest request, so a box must
// have been recorded since the list was last cleared. MessageOwner and ShutdownTraceOn are shared
// with other tests and are put back after use.
const platform::MessageBoxRequest& LastBox() {
    return RecordedMessages().back().request;
}

} // namespace

TEST(Diagnostics, NumberTexts) {
    EXPECT_EQ(NumberText(2.5), "2.5");
    EXPECT_EQ(NumberText(3), "3");
    EXPECT_EQ(NumberText(-0.125), "-0.125");
    EXPECT_EQ(NumberText(1.0 / 3.0), "0.3333333333");
    // The first argument is the most decimals wanted, and zeros at the end do not count: 2.5 needs
    // 1 of the 4, and 7 needs none.
    EXPECT_EQ(SignificantDecimals(4, 2.5), 1);
    EXPECT_EQ(SignificantDecimals(0, 2.5), 0);
    EXPECT_EQ(SignificantDecimals(4, 7), 0);
}

TEST(Diagnostics, NumberBoxesPutEachNumberOnItsOwnLine) {
    platform::ClearRecordedMessages();
    ShowErrorValues2("word", 1.5, 2);
    EXPECT_EQ(LastBox().text, "word\r1.5\r2");
    ShowValues3(1, 2, 3);
    EXPECT_EQ(LastBox().text, "1\r2\r3");
    ShowValues8(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(LastBox().text, "1\r2\r3\r4\r5\r6\r7\r8");
    EXPECT_EQ(LastBox().caption, "Kartolo");
    EXPECT_EQ(LastBox().icon, MessageIcon::Question);
    EXPECT_EQ(LastBox().modality, MessageModality::Task);
    EXPECT_TRUE(LastBox().ownerIsForeground);
}

TEST(Diagnostics, BoxesOfTheBaseUnits) {
    platform::ClearRecordedMessages();
    const platform::WindowId savedOwner = MessageOwner;
    // With no owner set the warning box has owner 0. The same setting at 42 must show up in the
    // note's box below.
    MessageOwner = 0;
    WarnUser("Careful", "Printing");
    EXPECT_EQ(LastBox().owner, 0u);
    EXPECT_EQ(LastBox().icon, MessageIcon::Warning);
    EXPECT_EQ(LastBox().caption, "Printing");
    MessageOwner = 42;
    NoteUser("Done", "Printing");
    EXPECT_EQ(LastBox().owner, 42u);
    EXPECT_EQ(LastBox().icon, MessageIcon::Information);
    // MessageOwner is still 42, yet this box is recorded with owner 0.
    InformUser("Hello");
    EXPECT_EQ(LastBox().owner, 0u);
    EXPECT_EQ(LastBox().modality, MessageModality::Application);
    EXPECT_EQ(LastBox().caption, "Kartolo");
    OsTellUser("From the newer library");
    EXPECT_EQ(LastBox().caption, "Kartolo");
    EXPECT_EQ(LastBox().icon, MessageIcon::Question);
    // A text of 300 characters must arrive uncut.
    const std::string long300(300, 'x');
    TellUser(long300);
    EXPECT_EQ(LastBox().text, long300);
    EXPECT_EQ(LastBox().caption, "Kartolo");
    EXPECT_EQ(LastBox().icon, MessageIcon::Information) << "it tells, it asks nothing";
    EXPECT_TRUE(LastBox().ownerIsForeground);
    MessageOwner = savedOwner;
}

// The marker is looked for in the given folder, and an empty file is enough. The trace is set up
// again once the file exists, and the same message then appears with "!! " in front.
TEST(Diagnostics, CloseDownTraceNeedsItsMarkerFile) {
    testsupport::TempFolder folder;
    platform::ClearRecordedMessages();
    InitShutdownTrace(folder.path());
    TraceMessage("freeing the map frame");
    EXPECT_TRUE(RecordedMessages().empty());
    folder.write("closedown.txt", "");
    InitShutdownTrace(folder.path());
    TraceMessage("freeing the map frame");
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(LastBox().text, "!! freeing the map frame");
    ShutdownTraceOn = false;
}
