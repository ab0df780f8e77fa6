// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nMAPI.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ScopedEnvironment.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// A mail tool on a private search path that keeps its argument vector, one argument per NUL.
class MailToolTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Kept so that TearDown can restore the temporary folder, which is a setting shared by the
        // whole process.
        m_savedTemp = TempFolder();
        platform::MakeFolder(m_folder.path() + "temp");
        SetTempFolder(m_folder.path() + "temp/");
        platform::MakeFolder(m_folder.path() + "bin");
        m_record = m_folder.file("arguments.bin");
        // The search path holds nothing but the private folder, so a mail tool installed on the
        // machine is never found or started.
        m_environment.set("PATH", m_folder.path() + "bin");
        // Availability is remembered between calls, so an answer from an earlier test has to be
        // dropped.
        TsimpleMapi::ForgetAvailability();
    }
    void TearDown() override {
        TsimpleMapi::ForgetAvailability();
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }
    // The script uses only shell built-ins because the private path offers no other programs. Each
    // argument is written with a closing NUL, which no argument can contain, so spaces, quotes and
    // line breaks survive.
    void InstallFakeTool(int exitCode = 0) {
        const std::string tool = m_folder.write(
            "bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + m_record +
                                 "'\nexit " + std::to_string(exitCode) + "\n");
        ::chmod(tool.c_str(), 0755);
    }
    // Splits at each NUL and keeps empty arguments. If the tool never ran there is no file, and
    // the list is empty.
    std::vector<std::string> Recorded() const {
        std::vector<std::string> arguments;
        const std::string bytes = platform::ReadWholeFile(m_record).value_or("");
        size_t start = 0;
        for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        return arguments;
    }
    std::string m_record, m_savedTemp;
    testsupport::ScopedEnvironment m_environment;
};

TEST_F(MailToolTest, EveryFieldReachesTheToolAsOneArgument) {
    InstallFakeTool();
    ASSERT_TRUE(TsimpleMapi::Available());
    const std::string odd = m_folder.write("my \"odd\" project's file.zip", "PK");
    TsimpleMapi message;
    // The text contains characters a shell would act on; it must arrive unchanged as a single
    // argument.
    message.Subject = "Kartolo project: roads; rm -rf ~";
    message.AddRecipient("support@example.org", "Support");
    message.SetBodyLines({"first line", "second line"});
    message.Attachments.push_back(odd);
    message.Attachments.push_back(m_folder.write("system.txt", "SYSTEM DATA"));
    EXPECT_FALSE(platform::StatPath(TempFolder() + "message.bin").exists);
    ASSERT_TRUE(message.SendWithDialog());
    const std::vector<std::string> expected = {
        "--utf8", "--subject", "Kartolo project: roads; rm -rf ~", "--body", "first line\nsecond line\n",
        "--attach", odd, "--attach", m_folder.file("system.txt"), "mailto:support@example.org"};
    // Comparing the whole list also checks the order and that nothing extra was passed. Each body
    // line ends in a line break, the last one included.
    EXPECT_EQ(Recorded(), expected);
}

TEST_F(MailToolTest, BodyPartsFollowEachOtherWithNothingBetween) {
    TsimpleMapi message;
    ASSERT_TRUE(message.AddBodyFile(m_folder.write("one.txt", "abc")));
    ASSERT_TRUE(message.AddBodyFile(m_folder.write("two.txt", "def")));
    EXPECT_FALSE(message.AddBodyFile(m_folder.file("none.txt")));
    // An empty list of lines adds nothing and does not clear the parts already there.
    message.SetBodyLines({});
    EXPECT_EQ(message.Body, "abcdef");
}

TEST_F(MailToolTest, WithoutTheToolOrARecipientNothingIsSent) {
    TsimpleMapi message;
    EXPECT_FALSE(TsimpleMapi::Available());
    EXPECT_FALSE(message.SendWithDialog());

    InstallFakeTool();
    // The failed check above was remembered, so the newly installed tool would otherwise go
    // unnoticed.
    TsimpleMapi::ForgetAvailability();
    TsimpleMapi direct;
    EXPECT_FALSE(direct.Send(false));
    // The tool leaves a record whenever it runs, so a missing file proves that a message without
    // recipient never started it.
    EXPECT_FALSE(platform::StatPath(m_record).exists);

    // A tool that fails is a failed send.
    InstallFakeTool(3);
    direct.AddRecipient("a@example.org", "A");
    // The tool is found and there is a recipient, so the exit code 3 alone makes this send fail.
    EXPECT_FALSE(direct.Send(false));
    EXPECT_FALSE(direct.LastResult);
}

} // namespace
