// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nBrowser.h"

#include "platform/MessageService.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests which addresses reach the desktop's web browser and what the user is told when none is
// started. The refusal is tested on plain text first. The other tests run in a fake desktop, where
// the default program for text/html is an entry the test writes: either a script that records its
// arguments or a program that does not exist. A started script is a separate process, so its
// result comes back through a file that the test polls for.
struct AddressCase {
    const char* label;
    std::string address;
    bool opened;
    const char* named; // a text the refusal must hold
};

TEST(WebAddressRefusal, OpensOnlyHttpAndHttpsAddresses) {
    const AddressCase cases[] = {
        {"http", "http://example.org/a?b=c#d", true, ""},
        {"https in capitals", "HTTPS://example.org/", true, ""},
        {"file", "file:///etc/passwd", false, "\"file\""},
        {"javascript", "javascript:alert(1)", false, "\"javascript\""},
        {"mailto", "mailto:someone@example.org", false, "\"mailto\""},
        {"no scheme", "www.example.org", false, "www.example.org"},
        {"a browser option", "--new-window", false, "--new-window"},
        {"empty", "", false, "not a web address"},
        {"line break", "http://example.org/\nfile:///x", false, "control characters"},
    };
    for (const AddressCase& each : cases) {
        const std::string refusal = WebAddressRefusal(each.address);
        // An empty refusal means that the address may be opened. The HTTPS row shows that the case
        // of the scheme does not matter.
        EXPECT_EQ(refusal.empty(), each.opened) << each.label;
        EXPECT_NE(refusal.find(each.named), std::string::npos) << each.label << ": " << refusal;
    }
}

class OpenInBrowserTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ClearRecordedMessages(); }

    // A desktop whose web-page program writes its arguments, one a line, into "arguments".
    void InstallRecordingBrowser() {
        // The script writes to a temporary name and then renames the file, so a polling test never
        // reads half of it. The quoted "$@" keeps an argument with blanks whole; an address split
        // in two would show as two lines.
        const auto& root = m_desktop.root();
        const std::string program =
            root.write("home/bin/browser",
                       "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + root.file("arguments.tmp") + "\"\nmv \"" +
                           root.file("arguments.tmp") + "\" \"" + root.file("arguments") + "\"\n");
        ::chmod(program.c_str(), 0755);
        // The %u stands for a single address in a desktop entry.
        root.write("home/data/applications/ktxtest-browser.desktop",
                   "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + program + " %u\n");
        root.write("home/config/mimeapps.list",
                   "[Default Applications]\ntext/html=ktxtest-browser.desktop\n");
    }

    // Polls up to 200 times with 20 ms between, about 4 seconds, and then answers an empty text,
    // so a browser that never started fails the comparison instead of hanging the test.
    std::string WaitForArguments() {
        for (int i = 0; i < 200; ++i) {
            const std::string text = m_desktop.root().read("arguments");
            if (!text.empty())
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    testsupport::FakeDesktop m_desktop;
};

TEST_F(OpenInBrowserTest, HandsTheWholeAddressToTheBrowserAsOneArgument) {
    if (::access("/usr/bin/xdg-mime", X_OK) != 0)
        GTEST_SKIP() << "xdg-mime is not installed";
    InstallRecordingBrowser();
    // Longer than the 255 characters a fixed command-line buffer held, with blanks and quotes
    // that a shell would have split or run.
    const std::string address =
        "https://example.org/search?q=" + std::string(400, 'x') + "%20\"a b\";$(true)";
    // Stops at a failed start, which would otherwise cost the full wait for a file that never
    // comes.
    ASSERT_TRUE(OpenInBrowser(address));
    // The script ends each argument with a line break, so the address with exactly one break after
    // it proves that it arrived as one argument, blanks, quotes and $(true) unchanged.
    EXPECT_EQ(WaitForArguments(), address + "\n");
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(OpenInBrowserTest, WithoutAWebPageProgramTellsThatNoConnectionWasFound) {
    // The default for web pages names a program that is not there, so that no browser the
    // machine may have installed is started.
    m_desktop.root().write("home/data/applications/ktxtest-browser.desktop",
                           "[Desktop Entry]\nType=Application\nName=Browser\nExec=ktx-no-such-browser %u\n");
    m_desktop.root().write("home/config/mimeapps.list",
                           "[Default Applications]\ntext/html=ktxtest-browser.desktop\n");
    EXPECT_FALSE(OpenInBrowser("http://example.org/"));
    // The count is asserted first because front() needs a message to be there.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "internet connection not found");
}

TEST_F(OpenInBrowserTest, RefusesAnotherSchemeWithAMessageAndStartsNothing) {
    if (::access("/usr/bin/xdg-mime", X_OK) != 0)
        GTEST_SKIP() << "xdg-mime is not installed";
    InstallRecordingBrowser();
    EXPECT_FALSE(OpenInBrowser("file:///etc/passwd"));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages().front().request.text.find("\"file\""), std::string::npos);
    // A browser started by mistake would write its file a little later from its own process;
    // without this pause the check below could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_desktop.root().read("arguments"), "");
}

} // namespace
