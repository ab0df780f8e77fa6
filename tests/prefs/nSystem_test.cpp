// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nSystem.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/FileSystem.h"
#include "platform/Mounts.h"
#include "platform/Process.h"
#include "platform/SystemDescription.h"
#include "platform/SystemMemory.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ModalDialog.h"

#include <QFileDialog>
#include <QPlainTextEdit>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The name of a report line: the text before its first ": " (the whole line when it has none),
// with the counted processor line and the numbered printer lines named by their kind, so that
// machines with other counts give the same list; runs of one name count once.
std::vector<std::string> LineNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        // Without a ": " find gives npos, and substr then returns the whole line.
        std::string name = line.substr(0, line.find(": "));
        if (name.find(" processors") != std::string::npos)
            name = "n processors";
        else if (name.rfind("printer ", 0) == 0 || name.rfind("Paper ", 0) == 0)
            continue; // only where a printer is set up
        else if (name.rfind("Available disk space on ", 0) == 0)
            name = "Available disk space on";
        else if (name.rfind("File system drive", 0) == 0)
            name = "File system drive";
        else if (name.rfind("Kartolo, version", 0) == 0)
            name = "Kartolo, version";
        else if (name.find(" Mb of memory") != std::string::npos)
            name = "Mb of memory";
        else if (name.rfind("Time zone", 0) == 0)
            name = "Time zone";
        else if (name.find("logged on with administrator access") != std::string::npos ||
                 name.find("Logged on with administrator access") != std::string::npos)
            name = "administrator access";
        // A name is compared with the one just before it only, so the separator lines, which come
        // back between other names, stay in the list. Empty names are kept even when they follow
        // each other.
        if (names.empty() || names.back() != name || name.empty())
            names.push_back(name);
    }
    return names;
}

// Compared as a whole, so both the names and their order count. A new report line needs its name
// here at the right place, unless LineNames drops it, and one whose name varies by machine needs a
// rule there. Inserting before "n processors" also shifts the fixed index 5 used in the first
// test.
const std::vector<std::string> kGoldenNames = {
    "SYSTEM DATA  -------------------------------------",
    "Kartolo, version",
    std::string(50, '-'),
    "Operating System",
    "Kernel",
    "n processors",
    "Processor",
    "Monitor",
    "Pixel aspect ratio",
    "Font scaling",
    "Mb of memory",
    "Internet mail",
    std::string(50, '-'),
    "Installation directory",
    "Configuration directory",
    "Temporary data directory",
    "Projects directory",
    "File system drive",
    "Available disk space on",
    std::string(50, '-'),
    "Current Printer",
    std::string(50, '-'),
    "Adobe Acrobat",
    "Adobe SVG Viewer",
    "Microsoft ActiveX Data Objects (ADO)",
    "Microsoft Jet Engine 4.0",
    "Microsoft ActiveX Data Objects Extension (ADOX)",
    "Internet Explorer (shDocVw.dll)",
    "",
    "administrator access",
    "Time zone",
    "Locale",
    "User",
    "Home",
};

// Returns what follows the prefix on the first line that starts with it. A line that is absent
// gives "<no line>", which keeps it apart from a line with an empty value. The prefix has to
// include the ": " when the value alone is wanted.
std::string ValueOf(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return "<no line>";
}

class SystemReportTest : public testsupport::DialogTest {
protected:
    void TearDown() override {
        // The list of volumes is program-wide, so it is taken away again before the next test.
        platform::SetMountedVolumesForTests(std::nullopt);
        DialogTest::TearDown();
    }
};

TEST_F(SystemReportTest, LineNamesFollowTheGoldenListAndAnUnreadableMountDoesNotStopIt) {
    // The folder is never created, so asking for its free space has to fail.
    const std::string missing = m_folder.path() + "gone";
    // Three cases: a volume that can be read, a remote one whose folder is not there, and "proc",
    // which must leave no line about disk space.
    platform::SetMountedVolumesForTests(std::vector<platform::MountedVolume>{
        {"/dev/sda1", "/", "ext4", false, platform::DriveType::Fixed, ""},
        {"server:/export", missing, "nfs4", false, platform::DriveType::Remote, ""},
        {"proc", "/proc", "proc", false, platform::DriveType::Unknown, ""}});
    const std::vector<std::string> lines = SystemReportLines();
    std::vector<std::string> names = LineNames(lines);
    // With a single processor the report has no line for the count. The name is put in at index 5,
    // just before "Processor", so that one golden list serves both kinds of machine.
    if (platform::ProcessorNames().size() <= 1)
        names.insert(names.begin() + 5, "n processors");
    EXPECT_EQ(names, kGoldenNames);

    EXPECT_EQ(ValueOf(lines, "Available disk space on " + missing + ": "), "not readable");
    // The ": " in the prefix matters: the missing folder's path begins with "/" as well, and
    // "Available disk space on /" alone would match its line too.
    const std::string root = ValueOf(lines, "Available disk space on /: ");
    EXPECT_NE(root.find(" Mb"), std::string::npos) << root;
    // The prefix stops before the ": ", so a line for /proc would be found whatever followed it.
    EXPECT_EQ(ValueOf(lines, "Available disk space on /proc"), "<no line>");
    EXPECT_EQ(ValueOf(lines, "File system drive /: "), "ext4");
    EXPECT_EQ(ValueOf(lines, "Internet mail: "), "not available on this system");
    EXPECT_EQ(ValueOf(lines, "Microsoft Jet Engine 4.0: "), "not available on this system");
}

TEST_F(SystemReportTest, ValuesAgreeWithTheSystemsOwnTools) {
    const std::vector<std::string> lines = SystemReportLines();
    const std::optional<std::string> release = platform::RunAndRead("uname", {"-r"});
    ASSERT_TRUE(release);
    const std::string kernel = ValueOf(lines, "Kernel: ");
    // The output of uname ends in a newline, which is cut off before the search. The release is
    // only looked for inside the value, since the line may say more than that.
    EXPECT_NE(kernel.find(release->substr(0, release->find('\n'))), std::string::npos) << kernel;

    // "free -b": the total on the "Mem:" row, in megabytes with three decimals.
    const std::optional<std::string> free = platform::RunAndRead("free", {"-b"});
    ASSERT_TRUE(free);
    std::istringstream rows(*free);
    std::string row, label;
    double total = 0;
    // Only the "Mem:" row is taken apart: the first extraction takes its label, the second the
    // total in bytes. Without such a row the total stays 0 and the comparison below fails.
    while (std::getline(rows, row))
        if (row.rfind("Mem:", 0) == 0)
            std::istringstream(row) >> label >> total;
    std::string memory;
    for (const std::string& line : lines)
        if (line.find(" Mb of memory   ") != std::string::npos)
            memory = line;
    ASSERT_FALSE(memory.empty());
    // stod reads the number at the start of the line and stops at the text behind it. Bytes are
    // divided by 1024 * 1024, so 8589934592 bytes are 8192 megabytes; the tolerance takes up the
    // rounding to three decimals.
    EXPECT_NEAR(std::stod(memory), total / 1048576.0, 0.01) << memory;

    EXPECT_EQ(ValueOf(lines, "Installation directory: "), BaseFolder);
    EXPECT_EQ(ValueOf(lines, "Projects directory: "), ConfigFolder + "Projects/");
    // The rights of the account running the test decide which wording is looked for. The two
    // cannot be confused, as a prefix matches only at the start of a line.
    EXPECT_EQ(ValueOf(lines, platform::RunningAsAdministrator() ? "Logged on" : "Not logged on"),
              " with administrator access");
    const std::string zone = ValueOf(lines, "Time zone: ");
    EXPECT_NE(zone.find("  (GMT "), std::string::npos) << zone;
    EXPECT_NE(zone.find(')'), std::string::npos);
    for (const char* prefix : {"Operating System: ", "Processor: ", "Locale: ", "User: ", "Home: "})
        EXPECT_FALSE(ValueOf(lines, prefix).empty()) << prefix;
}

TEST_F(SystemReportTest, WriteSystemReportReplacesTheFileWithTheLines) {
    // The file starts with other text, so a report that was appended would show up in the check
    // for "old content".
    const std::string file = m_folder.write("system.txt", "old content that is longer than nothing\n");
    ASSERT_TRUE(WriteSystemReport(file));
    const std::string text = platform::ReadWholeFile(file).value_or("");
    EXPECT_EQ(text.rfind("SYSTEM DATA  ", 0), 0u);
    EXPECT_EQ(text.find("old content"), std::string::npos);
    // The parent folders do not exist; the call reports failure instead of creating them.
    EXPECT_FALSE(WriteSystemReport(m_folder.path() + "no/such/folder/system.txt"));
}

TEST_F(SystemReportTest, SecretsOfConfigurationAndProjectLinesAreMasked) {
    // The keys vary in case and in the words before the secret one. One line hides its secret
    // inside a connection string, and the user name, comment and plain lines must come through
    // untouched.
    const std::vector<std::string> lines = {
        "[link 1]",
        "password=s3cret",
        "User Password = other",
        "PWD=x",
        "licence code=1234",
        "api key=abc",
        "connection=Driver=pg;UID=map;PWD=hidden;Database=roads",
        "user=mapper",
        "; password=comment stays",
        "plain line",
    };
    // Everything after the "=" is replaced, so the blank in "= other" goes while the one before
    // the sign stays. The mask is four asterisks for "x" as for "s3cret" and tells nothing of the
    // length. In the connection string only the PWD field is replaced, up to its semicolon.
    const std::vector<std::string> expected = {
        "[link 1]",
        "password=****",
        "User Password =****",
        "PWD=****",
        "licence code=****",
        "api key=****",
        "connection=Driver=pg;UID=map;PWD=****;Database=roads",
        "user=mapper",
        "; password=comment stays",
        "plain line",
    };
    EXPECT_EQ(MaskedSecretLines(lines), expected);
}

TEST_F(SystemReportTest, SaveSystemInformationAddsTheFilesWithoutTheirPasswords) {
    const TpreferenceSwitches saved = PreferenceSwitches;
    PreferenceSwitches.useWindowsFilePicker = true;
    const std::string savedTemp = TempFolder();
    SetTempFolder(m_folder.path() + "temp/");
    platform::MakeFolder(m_folder.path() + "temp");
    m_folder.write("ktd.ini", "[Miscellaneous]\ninclude system data=yes\n");
    // Stands for the current project. Its user line has to reach the report as it is, its password
    // line masked.
    m_folder.write("temp/kt1.geo", "[Project]\nfilename=roads.geo\n[hit 1]\nuser=mapper\npassword=Tr0ub4dor\n");
    const std::string target = m_folder.file("report.txt");
    {
        Tsystem page;
        // Registered before the click because Button1Click does not return until its dialog is
        // closed, and this callback is what closes it.
        testsupport::WhenModalShows([target](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(QString::fromStdString(target));
            // QFileDialog declares accept as protected; through QDialog it is public, and the
            // virtual call still reaches the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
        page.Button1Click();
    }
    const std::string text = platform::ReadWholeFile(target).value_or("");
    EXPECT_EQ(text.rfind("SYSTEM DATA  ", 0), 0u);
    EXPECT_NE(text.find("\nConfiguration file ------------------\n[Miscellaneous]\ninclude system data=yes\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nCurrent project ------------------\n[Project]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("password=****\n"), std::string::npos);
    // Checked besides the masked line above, so that a second, unmasked copy of the password
    // elsewhere in the report would be found.
    EXPECT_EQ(text.find("Tr0ub4dor"), std::string::npos);
    EXPECT_NE(text.find("user=mapper\n"), std::string::npos);
    // The folder and the switches are program-wide and would carry over into later tests.
    SetTempFolder(savedTemp);
    PreferenceSwitches = saved;
}

} // namespace
