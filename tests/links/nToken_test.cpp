// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nToken.h"

#include "base/bbase.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>

namespace {

// A program folder with an optional "token.txt" and a project file with a [tokens] section.
class Tokens : public ::testing::Test {
protected:
    // The base folder and the profile cache outlive a test, so the old folder is kept and the
    // cache cleared; entries cached by an earlier test could otherwise answer for this one.
    void SetUp() override {
        m_oldBase = BaseFolder;
        BaseFolder = m_program.path();
        platform::ClearProfileCache();
        // The section holds one value with a token in it and one that names itself, for the tests
        // of repeated expansion.
        m_project = m_files.write("plan.geo", "[project]\ntitle=Harbour survey\nauthor=J. Field\n"
                                              "lines=2\nline 1=a\nline 2=b\n"
                                              "[tokens]\nsite=North quay\nDate=Tuesday\n"
                                              "loop=<loop>\nnested=<site> east\n");
        TokenMapScale = 25000;
        TokenCentreX = 523456.7;
        TokenCentreY = 180000;
    }
    // The base folder is restored before the temporary folders go with the fixture's members.
    void TearDown() override {
        BaseFolder = m_oldBase;
        platform::ClearProfileCache();
    }
    void WriteUserTokens(const std::string& lines) { m_program.write("token.txt", "[user]\n" + lines); }
    // The separator comes from the system locale, so expected texts such as 523,457 fit the
    // machine the tests run on.
    static std::string Grouped(const std::string& high, const std::string& low) {
        return high + QLocale::system().groupSeparator().toStdString() + low;
    }

    testsupport::TempFolder m_program;
    testsupport::TempFolder m_files;
    std::string m_project;
    std::string m_oldBase;
};

// With a file, a name found nowhere comes back as itself; without one it gives an empty text.
// Project notes join the numbered lines with a bar, here a|b, and <Date> takes Tuesday from the
// section rather than today's date.
TEST_F(Tokens, SingleTokensExpandFromTheTableTheSectionOrTheirName) {
    const struct {
        const char* token;
        bool withFile;
        std::string expected;
    } rows[] = {
        {"<project title>", true, "Harbour survey"},
        {"<project author>", true, "J. Field"},
        {"<project notes>", true, "a|b"},
        {"<site>", true, "North quay"},
        {"<Date>", true, "Tuesday"},
        {"<unknown word>", true, "unknown word"},
        {"<unknown word>", false, ""},
        {"<project organization>", true, "project organization"},
        {"<none>", true, ""},
        {"<base>", false, BaseFolder},
    };
    for (const auto& row : rows) {
        const std::string file = row.withFile ? m_project : std::string();
        EXPECT_EQ(ExpandToken(file, "tokens", row.token), row.expected) << row.token << " " << row.withFile;
    }
    EXPECT_EQ(ExpandToken(m_project, "tokens", "<self>"), m_files.path());
    // An empty built-in value is looked up like any other token: the bare name here.
    EXPECT_EQ(ExpandToken("plan.geo", "tokens", "<self>"), "self");
    EXPECT_EQ(ExpandToken("", "", "<scale>"), Grouped("1:25", "000"));
    // 523456.7 is rounded to the whole number 523457 before grouping.
    EXPECT_EQ(ExpandToken("", "", "<x>"), Grouped("523", "457"));
}

// Zero note lines count as no value, so the lookup goes on to a key of the same name in the
// section and then to the name itself.
TEST_F(Tokens, ProjectNotesFallBackToTheSectionKeyThenTheirName) {
    const std::string noLines =
        m_files.write("bare.geo", "[project]\nlines=0\n[tokens]\nproject notes=See map\n");
    EXPECT_EQ(ExpandToken(noLines, "tokens", "<project notes>"), "See map");
    const std::string nothing = m_files.write("empty.geo", "[project]\nlines=0\n");
    EXPECT_EQ(ExpandToken(nothing, "tokens", "<project notes>"), "project notes");
}

TEST_F(Tokens, DateIsDayFullMonthAndYearInTheLocale) {
    // A default-constructed QLocale copies the current default, which lets the line after the
    // expansion put it back before any assertion is reached.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDate today = QDate::currentDate();
    const std::string expected = std::to_string(today.day()) + " " +
                                 QLocale(QLocale::German).monthName(today.month()).toStdString() + " " +
                                 std::to_string(today.year());
    const std::string date = ExpandToken("", "", "<date>");
    QLocale::setDefault(old);
    // A test run across midnight sees the next day.
    if (QDate::currentDate() == today)
        EXPECT_EQ(date, expected);
    const std::string time = ExpandToken("", "", "<time>");
    ASSERT_EQ(time.size(), 5u);
    EXPECT_EQ(time[2], ':');
}

// The form is chosen by the value before rounding: 999.6 becomes 1000 without a separator, while
// 1234567 is grouped twice. 25.4 loses its decimals, 2.25 keeps them, and a tiny value ends as
// plain 0.
TEST_F(Tokens, NumberTextsFollowTheirRange) {
    const struct {
        double x;
        std::string expected;
    } rows[] = {
        {523456.7, Grouped("523", "457")},
        {1234567, Grouped(Grouped("1", "234"), "567")},
        {999.6, "1000"},
        {25.4, "25"},
        {20, "20"},
        {2.25, "2.25"},
        {0.1, "0.1"},
        {3, "3"},
        {0.00000000004, "0"},
        {-1.5, "-1.5"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TokenNumberText(row.x), row.expected) << row.x;
}

TEST_F(Tokens, TextExpansionConsultsUserTokensOnlyInTheOnePassForm) {
    WriteUserTokens("date=Founding day\nregion=Lowlands\n");
    // In the one-pass form the user's date wins over the built-in one.
    EXPECT_EQ(ExpandTokenText(m_project, "tokens", "<date> in <region>"), "Founding day in Lowlands");
    EXPECT_NE(ExpandTokens(m_project, "tokens", "<date>"), "Founding day");
    // The repeating form does not use token.txt, so region is unknown to it and comes back as its
    // bare name.
    EXPECT_EQ(ExpandTokens(m_project, "tokens", "<region>"), "region");
    // With no file the user tokens still count; a name nobody knows expands to nothing.
    EXPECT_EQ(ExpandTokenText("", "", "[<region>][<nobody>]"), "[Lowlands][]");
}

TEST_F(Tokens, WholeTextsExpandEveryToken) {
    const struct {
        const char* text;
        const char* expected;
    } rows[] = {
        {"<project title> by <project author>", "Harbour survey by J. Field"},
        {"At <site>.", "At North quay."},
        {"plain text", "plain text"},
        {"", ""},
    };
    // None of these values holds a further token, so both forms must agree.
    for (const auto& row : rows) {
        EXPECT_EQ(ExpandTokens(m_project, "tokens", row.text), row.expected) << row.text;
        EXPECT_EQ(ExpandTokenText(m_project, "tokens", row.text), row.expected) << row.text;
    }
    // Values that hold tokens are expanded in turn by the repeating form only.
    EXPECT_EQ(ExpandTokens(m_project, "tokens", "<nested>"), "North quay east");
    EXPECT_EQ(ExpandTokenText(m_project, "tokens", "<nested>"), "<site> east");
}

TEST_F(Tokens, UnclosedAndSelfReferencingTokensEnd) {
    // Without a closing bracket the rest is plain text and is copied as it stands.
    EXPECT_EQ(ExpandTokenText(m_project, "tokens", "<site> and <site"), "North quay and <site");
    EXPECT_EQ(ExpandTokens(m_project, "tokens", "<site> and <site"), "North quay and <site");
    EXPECT_EQ(ExpandTokens(m_project, "tokens", "a > b"), "a > b");
    // The value of loop is <loop> again, so replacing it changes nothing; the repeating form has
    // to stop in spite of the token that is still there, or the test would never end.
    const std::string looped = ExpandTokens(m_project, "tokens", "x <loop> y");
    EXPECT_EQ(looped, "x <loop> y");
    EXPECT_EQ(ExpandTokenText(m_project, "tokens", "x <loop> y"), "x <loop> y");
}

} // namespace
