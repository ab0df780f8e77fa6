// SPDX-License-Identifier: GPL-3.0-or-later
// A file only read is held in a compact form, a file written in an editable one: every read
// answers alike from both.
#include "platform/IniReadIndex.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;
using testsupport::TempFolder;

namespace {

// Everything the reads can tell of a file, asked for the names given.
struct Answers {
    std::vector<std::optional<std::string>> values;
    std::vector<std::vector<std::string>> sectionLines;
    std::vector<bool> sections;
    std::vector<std::string> names;
    // Compares member by member, so one check in the test below covers values, section lines,
    // section existence and the order of the names.
    bool operator==(const Answers&) const = default;
};

const char* const kSections[] = {"a", "A", "b", "", "c", "d", "e", "many", "none", "[a"};
const char* const kKeys[] = {"k", "K", "j", "#k", ";k", "bare", "x", "key7", "key42", "key99", "", "k k"};

// Values are stored section by section with 12 keys each, 120 in all. A mismatch at index 15 is
// therefore section 15 / 12 = 1, "A", and key 15 % 12 = 3, "#k".
Answers Ask(const std::string& file) {
    Answers answers;
    for (const char* section : kSections) {
        for (const char* key : kKeys)
            answers.values.push_back(ReadProfileValue(file, section, key));
        answers.sectionLines.push_back(GetPrivateProfileSection(section, file));
        answers.sections.push_back(ProfileSectionExists(file, section));
    }
    answers.names = GetPrivateProfileSectionNames(file);
    return answers;
}

// The loop already gives key42=42, so the last line makes a twin of it at the end of a section of
// 101 lines.
std::string ManyKeys() {
    std::string text = "[many]\n";
    for (int k = 0; k < 100; ++k)
        text += "key" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    return text + "key42=second\n";
}

} // namespace

TEST(IniReadIndex, TheCompactFormAnswersAsTheEditableOne) {
    const std::string many = ManyKeys();
    const char* const contents[] = {
        "",
        "\n\n",
        "k=before any section\n[a]\nk=1\n",
        "[a]\nk=1\nK=2\nj\n[A]\nk=3\nx=4\n[b]\nk=5\n",
        "  [ a ]  \n\tk\t=\t1\t\n ; k=2\n#k=3\n;k=4\nbare\n  [b] trailing text\nk=6\n",
        "[a]\r\nk=crlf\r\n\r\n[b]\r\nj=2",
        "[]\nk=empty section name\n[a\nk=unclosed\n[c]\n",
        "[a]\nk=\"quoted\"\nj='single'\nx=\"unmatched\n[d]\n[e]\nk k=spaced key\n=no key\n",
        "[a]\nk=\xE9t\xE9\n[b]\nk=caf\xC3\xA9 mixed\n",
        many.c_str(),
    };
    for (const char* content : contents) {
        TempFolder folder;
        const std::string file = folder.write("t.ini", content);
        // Must come before the write, which changes the form that answers.
        const Answers compact = Ask(file);
        // A write into a section asked for by nobody gives the file its editable form.
        ASSERT_TRUE(WritePrivateProfileString("zz", "w", "1", file)) << content;
        Answers editable = Ask(file);
        // Guards the back() and pop_back() below, which are undefined on an empty vector.
        ASSERT_FALSE(editable.names.empty());
        EXPECT_EQ(editable.names.back(), "zz");
        // The write added "zz" as the last section. With it taken off, both forms must list the
        // same names.
        editable.names.pop_back();
        EXPECT_EQ(compact, editable) << content;
    }
}

TEST(IniReadIndex, FindsEveryKeyOfALargeSectionAndTheFirstOfTwins) {
    std::string text;
    for (int s = 0; s < 30; ++s) {
        // Each value tells its section and key, as k stays below 1000: section 3, key 1 gives
        // 3001.
        text += "[part " + std::to_string(s) + "]\n";
        for (int k = 0; k < 500; ++k)
            text += "Entry" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + "\n";
    }
    // Repeated sections must not hide the first one's entries, and "part 3b" must not be taken for
    // "part 3".
    text += "[PART 3]\nentry1=a later section of the same name\n[part 3b]\n";
    text += "[part 4]\nentry2=later twin\n";
    const ini::ReadIndex index(text);
    int found = 0;
    for (int s = 0; s < 30; ++s)
        for (int k = 0; k < 500; ++k)
            found += index.Value("PART " + std::to_string(s), "entry" + std::to_string(k)) ==
                     std::to_string(s * 1000 + k);
    EXPECT_EQ(found, 30 * 500);
    EXPECT_EQ(index.Value("part 3", "entry1"), "3001");
    // Keys end at entry499 and numbered sections at part 29, so both asks fall just past the end.
    EXPECT_EQ(index.Value("part 3", "entry500"), std::nullopt);
    EXPECT_EQ(index.Value("part 30", "entry1"), std::nullopt);
    EXPECT_TRUE(index.HasSection("part 3b"));
    // 30 sections from the loop and 3 added after it: a repeated name is listed again.
    EXPECT_EQ(index.SectionNames().size(), 33u);
}
