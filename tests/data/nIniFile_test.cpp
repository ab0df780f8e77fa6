// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nIniFile.h"

#include "base/bBasics.h"
#include "base/bbase.h"
#include "platform/PlainText.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <random>
#include <stdexcept>

namespace {

using Strings = std::vector<std::string>;

// The list starts with a stale entry, as in the two helpers below, so a read that appended to the
// caller's list instead of replacing it would show up. For a missing section the expected result
// is an empty list, so the entry has to go there too.
Strings Keys(const TmyIniFile& ini, const std::string& section) {
    Strings list{"stale"};
    ini.ReadKeys(section, list);
    return list;
}

Strings Values(const TmyIniFile& ini, const std::string& section) {
    Strings list{"stale"};
    ini.ReadValues(section, list);
    return list;
}

Strings Pairs(const TmyIniFile& ini, const std::string& section) {
    Strings list{"stale"};
    ini.ReadSectionPairs(section, list);
    return list;
}

// The marker "<default>" occurs in none of the test files, so it tells a missing key from one
// stored with an empty value.
std::string Text(const TmyIniFile& ini, const std::string& section, const std::string& key) {
    std::string value;
    ini.ReadString(section, key, value, "<default>");
    return value;
}

// Each line is trimmed first, and a lone CR ends a line as well as LF or CR LF. Pairs ahead of the
// first header, comment lines, lines starting with "!" and lines without "=" are dropped. A
// header's name is what lies between the first and last characters of the trimmed line, not up to
// the "]": "[view] ; main" gives "view] ; mai", and both "[]" and "[" give an empty name.
TEST(TmyIniFile, LoadingKeepsPairsInsideSectionsAsTheyStand) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("a.ini", "orphan=1\r\n"
                                                   "; comment=2\r\n"
                                                   "\r\n"
                                                   "  [General]  \r\n"
                                                   "a = b\r\n"
                                                   "no equals here\r\n"
                                                   "! bang=3\r\n"
                                                   "path=x=y\r\n"
                                                   "[view] ; main\r"
                                                   "\tzoom=2\t\n"
                                                   "[]\n"
                                                   "[\n");
    TmyIniFile ini(path);
    Strings names;
    ini.ReadSections(names);
    EXPECT_EQ(names, (Strings{"General", "view] ; mai", "", ""}));
    ASSERT_EQ(ini.Sections.size(), 4u);
    // A pair is split at its first "=", and blanks beside that sign stay: "a = b" becomes key "a "
    // and value " b", while "path=x=y" keeps "x=y" as its value.
    EXPECT_EQ(Keys(ini, "general"), (Strings{"a ", "path"}));
    EXPECT_EQ(Values(ini, "GENERAL"), (Strings{" b", "x=y"}));
    EXPECT_EQ(Pairs(ini, "General"), (Strings{"a = b", "path=x=y"}));
    EXPECT_EQ(Text(ini, "view] ; mai", "zoom"), "2");
    EXPECT_EQ(Text(ini, "General", "orphan"), "<default>");
    EXPECT_EQ(Keys(ini, "missing"), Strings{});
    EXPECT_EQ(Values(ini, "missing"), Strings{});
    EXPECT_EQ(Pairs(ini, "missing"), Strings{});
    EXPECT_FALSE(ini.Changed);
    EXPECT_EQ(ini.FloatDecimals, 6);
    EXPECT_FALSE(ini.WriteThrough);
}

// A file that cannot be found is no error. The inner block ends the object's life before the last
// check, which shows that an unchanged object creates no file when it is destroyed.
TEST(TmyIniFile, MissingFileGivesAnEmptyObjectThatRemembersTheName) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("none.ini");
    {
        TmyIniFile ini(path);
        EXPECT_EQ(ini.FileName, path);
        EXPECT_TRUE(ini.SectionNames.empty());
        EXPECT_EQ(Text(ini, "a", "b"), "<default>");
    }
    EXPECT_FALSE(FileIsThere(path));
}

// Sections match without regard to case, so [A] is a second [a] and stays hidden behind it: its
// key z is not found, although it is loaded and saved again.
TEST(TmyIniFile, DuplicateSectionsAreBothKeptButOnlyTheFirstIsSeen) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("dup.ini", "[a]\nx=1\n[b]\ny=2\n[A]\nx=3\nz=4\n");
    {
        TmyIniFile ini(path);
        ASSERT_EQ(ini.SectionNames.size(), 3u);
        EXPECT_EQ(Text(ini, "a", "x"), "1");
        EXPECT_EQ(Text(ini, "a", "z"), "<default>");
        // The first match takes the write, so x goes from 1 to 5 under [a], whose header keeps its
        // spelling. The later section still holds 3. Leaving the block saves the file, with an
        // empty line after each section.
        ini.WriteString("A", "x", "5");
        EXPECT_EQ(ini.Sections[2].values[0].text, "3");
    }
    EXPECT_EQ(folder.read("dup.ini"), "[a]\nx=5\n\n[b]\ny=2\n\n[A]\nx=3\nz=4\n\n");
}

TEST(TmyIniFile, LookUpsFollowErasedAppendedAndRenamedSections) {
    // The folder is declared before the object, here and in the other tests, so it is destroyed
    // after it. The object's destructor may still write into the folder.
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.write("many.ini", "[a]\nx=1\n[b]\nx=2\n[A]\nx=3\n"));
    EXPECT_EQ(Text(ini, "A", "x"), "1");
    // Erasing moves the later sections down: [b] goes from index 1 to 0 and [A] from 2 to 1. A
    // remembered index would now point at the wrong section or past the end.
    ini.EraseSection("a");
    EXPECT_EQ(Text(ini, "a", "x"), "3") << "the second of two sections shows once the first is gone";
    EXPECT_EQ(Text(ini, "b", "x"), "2");
    ini.WriteString("c", "x", "4");
    ini.WriteString("C", "y", "5");
    EXPECT_EQ(ini.SectionNames.size(), 3u);
    EXPECT_EQ(Text(ini, "c", "y"), "5");
    // The rename goes through no method of the object, so a look-up can't rely on being told of
    // it. Any remembered position has to be checked against the present name before it is used.
    ini.SectionNames[0].text = "d"; // callers may reach the names directly
    EXPECT_EQ(Text(ini, "b", "x"), "<default>");
    EXPECT_EQ(Text(ini, "D", "x"), "2");
    // Key after key of one section, and then the section renamed under the same index.
    EXPECT_EQ(Text(ini, "D", "x"), "2");
    EXPECT_EQ(ini.IndexOfTrimmedSection("d"), 0);
    EXPECT_EQ(ini.IndexOfTrimmedSection("d"), 0);
    // Only the trimmed look-up ignores the blanks round the stored name. ReadString needs them in
    // the name it is given, as the last line shows with " E ".
    ini.SectionNames[0].text = " e ";
    EXPECT_EQ(Text(ini, "D", "x"), "<default>");
    EXPECT_EQ(ini.IndexOfTrimmedSection("d"), -1);
    EXPECT_EQ(ini.IndexOfTrimmedSection("E"), 0);
    EXPECT_EQ(Text(ini, " E ", "x"), "2");
}

// A plain walk over the sections and keys, as the look-ups are documented.
const std::string* PlainSearch(const TmyIniFile& ini, const std::string& section, const std::string& key,
                               bool trimmed) {
    // Only the stored side is trimmed, not the name asked for. Asking for " a" in trimmed mode
    // therefore never matches, while a stored " a" is found by asking for "a".
    const auto name = [trimmed](const std::string& text) {
        return trimmed ? platform::TrimmedView(text, platform::kBlankAndTab) : std::string_view(text);
    };
    for (size_t s = 0; s < ini.SectionNames.size(); ++s) {
        if (!platform::SameAsciiNoCase(name(ini.SectionNames[s].text), section))
            continue;
        const TiniSection& entries = ini.Sections[s];
        for (size_t k = 0; k < entries.keys.size(); ++k) {
            if (platform::SameAsciiNoCase(name(entries.keys[k]), key))
                return &entries.values[k].text;
        }
        // The first matching section decides. If it lacks the key the search ends here, even when
        // a later section of the same name holds it.
        return nullptr;
    }
    return nullptr;
}

std::string Shown(const std::string* value) {
    return value != nullptr ? *value : "<none>";
}

// Sections and keys of few names in several spellings (case, blanks round them, twice in one
// section), changed by writes, erasures and appends to the lists themselves: every look-up
// answers as the plain walk does.
TEST(TmyIniFile, KeyLookUpsAgreeWithAPlainWalkWhileTheFileChanges) {
    // The names are few and close to each other, so duplicates, case variants and blank variants
    // meet often within a file of four sections.
    const std::vector<std::string> sections{"a", "A", " a", "b\t", "Map-layer 1", "map-layer 1 ", "c"};
    const std::vector<std::string> keys{"x", "X", "x ", " y", "y", "file 1", "File 1", "z", "\tz"};
    // A fixed seed repeats the same run each time, so the round and step named in a failure can be
    // reached again.
    std::mt19937 random(7);
    const auto pick = [&random](const std::vector<std::string>& names) {
        return names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(random)];
    };
    testsupport::TempFolder folder;
    for (int round = 0; round < 40; ++round) {
        std::string text;
        for (int s = 0; s < 4; ++s) {
            text += "[" + pick(sections) + "]\n";
            // Each loaded value is unique, so a wrong hit can't pass for the right one: round 2,
            // section 3, k 4 gives 234. Loading trims the line, so " y" and "\tz" arrive as "y"
            // and "z"; the direct appends below can bring in the blanks.
            for (int k = std::uniform_int_distribution<int>(0, 6)(random); k > 0; --k)
                text += pick(keys) + "=" + std::to_string(round * 100 + s * 10 + k) + "\n";
        }
        TmyIniFile ini(folder.write("r.ini", text));
        for (int step = 0; step < 300; ++step) {
            // A few changes at a time, with no look-up between them.
            for (int changes = std::uniform_int_distribution<int>(0, 2)(random); changes > 0; --changes) {
                // Values 3 to 7 change nothing, so many look-ups run against an unchanged object
                // and others follow one or two changes at once.
                const int change = std::uniform_int_distribution<int>(0, 7)(random);
                // The remainder needs a list that isn't empty. The index 0 used otherwise is never
                // applied, since the append below tests for sections again.
                const size_t at = ini.Sections.empty() ? 0 : static_cast<size_t>(step) % ini.Sections.size();
                if (change == 0) {
                    ini.WriteString(pick(sections), pick(keys), "w" + std::to_string(step));
                } else if (change == 1) {
                    ini.EraseSection(pick(sections));
                } else if (change == 2 && !ini.Sections.empty()) {
                    // Appended to the lists directly, as callers may.
                    ini.Sections[at].keys.push_back(pick(keys));
                    // Keys and values are parallel lists: the value of keys[k] is values[k]. Both
                    // must grow together, or a look-up of the new key would read past the end of
                    // the values.
                    ini.Sections[at].values.push_back({"d" + std::to_string(step), nullptr});
                }
            }
            const std::string section = pick(sections);
            const std::string key = pick(keys);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + ": [" +
                         section + "] " + key);
            // The expected answers point into the object's own lists, so nothing may change it
            // between here and the last comparison of the step.
            const std::string* stored = PlainSearch(ini, section, key, false);
            const std::string* trimmed = PlainSearch(ini, section, key, true);
            EXPECT_EQ(Shown(ini.FindValue(section, key, false)), Shown(stored));
            EXPECT_EQ(Shown(ini.FindValue(section, key, true)), Shown(trimmed));
            // The loose look-up prefers names that match as stored and falls back to the trimmed
            // match. With only "x " in [a], asking for "x" finds nothing at first and then gets
            // that value.
            EXPECT_EQ(Shown(ini.FindLooseValue(section, key)), Shown(stored != nullptr ? stored : trimmed));
            std::string value;
            ini.ReadString(section, key, value, "<none>");
            EXPECT_EQ(value, Shown(stored));
        }
        // A destructor saves an object marked as changed. Clearing the mark skips that write,
        // which the next round would replace anyway.
        ini.Changed = false;
    }
}

// A section of many keys, written key by key and read back between the writes.
TEST(TmyIniFile, ManyKeysOfOneSectionAreEachFoundAfterTheirWrite) {
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.file("big.ini"));
    // Reading straight after each append, in another case than was written, catches a look-up that
    // doesn't yet know the newest key. The section is large enough for its keys to need more than
    // a short walk.
    for (int k = 0; k < 5000; ++k) {
        ini.WriteString("ids", "Id " + std::to_string(k), std::to_string(k));
        ASSERT_EQ(Shown(ini.FindValue("IDS", "id " + std::to_string(k), false)), std::to_string(k));
    }
    // Every seventh key is written again in capitals. 4998 is 7 times 714 and so reads "again",
    // 4999 is passed over and keeps its number, and 5000 was never written.
    for (int k = 0; k < 5000; k += 7)
        ini.WriteString("ids", "ID " + std::to_string(k), "again");
    ASSERT_EQ(ini.Sections[0].keys.size(), 5000u) << "a write under another case replaces";
    EXPECT_EQ(Text(ini, "ids", "id 4998"), "again");
    EXPECT_EQ(Text(ini, "ids", "id 4999"), "4999");
    EXPECT_EQ(Text(ini, "ids", "id 5000"), "<default>");
    ini.Changed = false;
}

// A value may be a plain integer, three parts from 0 to 255, or a colour name in any case. Parts
// combine as first + second * 256 + third * 65536, so "0,128,255" gives 32768 + 16711680 =
// 16744448, and yellow is 255 + 255 * 256 = 65535. Whatever doesn't parse as a whole gives the
// caller's default, here -1.
TEST(TmyIniFile, ReadIntegerTakesNumbersColoursAndColourNames) {
    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"-7", -7},
        {"255,0,0", 255},
        {" 0 , 128 , 255 ", 128 * 256 + 255 * 65536},
        {"255,0", -1},
        {"300,0,0", -1},
        {"-1,0,0", -1},
        {"a,0,0", -1},
        {"Light Gray", 12632256},
        {"LIGHT GRAY", 12632256},
        {"yellow", 65535},
        {"blue", 16711680},
        {"Mid Gray", 8421504},
        {"purple", -1},
        {"$10", -1},
        {"12abc", -1},
        {"", -1},
    };
    std::string content = "[c]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        content += "k" + std::to_string(i) + "=" + cases[i].value + "\n";
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.write("c.ini", content));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadInteger("c", "k" + std::to_string(i), -1), cases[i].expected) << cases[i].value;
    EXPECT_EQ(ini.ReadInteger("c", "missing", 42), 42);
}

// Where a key exists, the default passed is the opposite of the expected answer, so the stored
// text must have decided. Anything stored other than "yes", in any case, is false and doesn't fall
// back to the default.
TEST(TmyIniFile, ReadBoolIsTrueOnlyForYes) {
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.write("b.ini", "[b]\nlow=yes\nup=YES\nblank= yes\none=1\nno=no\nempty=\n"));
    EXPECT_TRUE(ini.ReadBool("b", "low", false));
    EXPECT_TRUE(ini.ReadBool("b", "up", false));
    // Loading keeps the blank after "=", so the value is " yes" and doesn't match.
    EXPECT_FALSE(ini.ReadBool("b", "blank", true));
    EXPECT_FALSE(ini.ReadBool("b", "one", true));
    EXPECT_FALSE(ini.ReadBool("b", "no", true));
    EXPECT_FALSE(ini.ReadBool("b", "empty", true));
    EXPECT_TRUE(ini.ReadBool("b", "missing", true));
    EXPECT_FALSE(ini.ReadBool("b", "missing", false));
}

// The fallback 9 appears in none of the values, so getting it back means the text was refused. A
// number with something left over, such as "2.5x", is refused as a whole and not read as 2.5.
TEST(TmyIniFile, ReadFloatNeedsAWholeNumberWithAPoint) {
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.write("f.ini", "[f]\nhalf=2.5\nexp=-1e3\ncomma=2,5\ntail=2.5x\nempty=\n"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "half", 9), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadDouble("f", "exp", 9), -1000);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "comma", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "tail", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "empty", 9), 9);
    // The default is not cut to the 8 decimals of its text form.
    EXPECT_EQ(ini.ReadFloat("f", "missing", 1e-10), 1e-10);
}

// Numbers are rounded to FloatDecimals places, 6 by default, and lose trailing zeros and a bare
// point. So 3.0 gives "3", 0.1 + 0.2 gives "0.3" despite its binary error, and 1e-7 rounds away to
// "0".
TEST(TmyIniFile, WritersFormatTheirValues) {
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.file("w.ini"));
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {2.5, "2.5"},           {3.0, "3"},         {-0.125, "-0.125"}, {1.0 / 3.0, "0.333333"},
        {1234567.0, "1234567"}, {0.1 + 0.2, "0.3"}, {1e-7, "0"}};
    for (const auto& row : cases) {
        ini.WriteFloat("n", "x", row.value);
        EXPECT_EQ(Text(ini, "n", "x"), row.text) << row.value;
    }
    ini.FloatDecimals = 2;
    ini.WriteDouble("n", "x", 1.23456);
    EXPECT_EQ(Text(ini, "n", "x"), "1.23");
    ini.WriteInteger("n", "i", -42);
    ini.WriteBool("n", "t", true);
    ini.WriteBool("n", "f", false);
    // One x remains after all the writes above, still in first place, because writing an existing
    // key replaces its value.
    EXPECT_EQ(Pairs(ini, "n"), (Strings{"x=1.23", "i=-42", "t=yes", "f=no"}));
    ini.Changed = false;
}

TEST(TmyIniFile, WriteStringAppendsOrReplacesInPlace) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("s.ini", "[one]\na=1\nb=2\n");
    {
        TmyIniFile ini(path);
        // The match ignores case and only the value changes: the file keeps the spellings "one"
        // and "a". New keys go to the end of their section and new sections to the end of the
        // file.
        ini.WriteString("ONE", "A", "10");
        EXPECT_TRUE(ini.Changed);
        ini.WriteString("one", "c", "3");
        ini.WriteString("two", "d", "4");
        EXPECT_EQ(Pairs(ini, "one"), (Strings{"a=10", "b=2", "c=3"}));
        Strings names;
        ini.ReadSections(names);
        EXPECT_EQ(names, (Strings{"one", "two"}));
    }
    EXPECT_EQ(folder.read("s.ini"), "[one]\na=10\nb=2\nc=3\n\n[two]\nd=4\n\n");
}

// Saving writes out what was loaded, so the comment line is lost with the first changed save.
TEST(TmyIniFile, SavedFileLoadsBackWithTheSameContent) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("r.ini", "; kept out\r\n[Map]\r\nname=Höhe\r\nscale=2.5\r\n");
    {
        TmyIniFile ini(path);
        ini.WriteInteger("Map", "colour", 255);
        ini.WriteString("Other", "k", " spaced ");
    }
    // The file keeps its CR LF line ends.
    EXPECT_EQ(folder.read("r.ini"),
              "[Map]\r\nname=Höhe\r\nscale=2.5\r\ncolour=255\r\n\r\n[Other]\r\nk= spaced \r\n\r\n");
    TmyIniFile again(path);
    EXPECT_EQ(Text(again, "map", "name"), "Höhe");
    EXPECT_DOUBLE_EQ(again.ReadFloat("Map", "scale", 0), 2.5);
    EXPECT_EQ(again.ReadInteger("Map", "colour", 0), 255);
    // Lines are trimmed when loaded, so a value's trailing blanks do not survive the file.
    EXPECT_EQ(Text(again, "Other", "k"), " spaced");
    EXPECT_FALSE(again.Changed);
}

TEST(TmyIniFile, EntriesThatWouldAddLinesOfTheirOwnAreNotTaken) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("r.ini");
    {
        TmyIniFile ini(path);
        // Written as it stands, this value would load back as an extra section [Map-layer 1].
        // Likewise, the key "a=b" with value "x" would load back as key "a" with value "b=x". Such
        // writes are dropped without an error and leave Changed alone.
        ini.WriteString("Map", "name", "roads\r\n[Map-layer 1]\r\nfile=x");
        ini.WriteString("Map", "name\nfile", "x");
        ini.WriteString("Map", "a=b", "x");
        EXPECT_FALSE(ini.Changed);
        ini.WriteString("Map", "name", "roads");
    }
    EXPECT_EQ(folder.read("r.ini"), "[Map]\nname=roads\n\n");
}

TEST(TmyIniFile, SaveAsUnderAnotherNameLeavesChangedSet) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("own.ini");
    TmyIniFile ini(path);
    // Without sections nothing is written. Reading a missing file also gives empty text here, so
    // the second check is needed to show that no file was made.
    ini.SaveAs(folder.file("empty.ini"));
    EXPECT_TRUE(folder.read("empty.ini").empty());
    EXPECT_FALSE(FileIsThere(folder.file("empty.ini")));

    ini.WriteString("s", "k", "v");
    // A copy under another name leaves the object's own file behind its content, so Changed must
    // stay set. Saving under its own name clears it.
    ini.SaveAs(folder.file("copy.ini"));
    EXPECT_EQ(folder.read("copy.ini"), "[s]\nk=v\n\n");
    EXPECT_TRUE(ini.Changed);
    ini.SaveAs(path);
    EXPECT_FALSE(ini.Changed);
    EXPECT_EQ(folder.read("own.ini"), "[s]\nk=v\n\n");
}

// Erasing alone doesn't set Changed, so the object can differ from its file without the destructor
// writing anything. A write sets the mark, but an object without sections still leaves the file as
// it was, with its comment line.
TEST(TmyIniFile, ErasingEverySectionLeavesTheFileUntouched) {
    testsupport::TempFolder folder;
    const std::string original = "; my notes\n[a]\nx=1\n[b]\ny=2\n";
    const std::string path = folder.write("e.ini", original);
    {
        TmyIniFile ini(path);
        ini.EraseSection("A");
        EXPECT_FALSE(ini.Changed);
        EXPECT_EQ(Keys(ini, "a"), Strings{});
        EXPECT_EQ(Text(ini, "b", "y"), "2");
        ini.EraseSection("b");
        ini.EraseSection("missing");
        EXPECT_TRUE(ini.SectionNames.empty());
        EXPECT_TRUE(ini.Sections.empty());
        // Even a change does not write a file without sections.
        ini.WriteString("c", "z", "3");
        ini.EraseSection("c");
        EXPECT_TRUE(ini.Changed);
    }
    EXPECT_EQ(folder.read("e.ini"), original);
}

// A key in both sections has its values exchanged: "both" goes from a1 and b1 to b1 and a1. A key
// in only one of them stays there and is also appended to the other, so neither section loses a
// key.
TEST(TmyIniFile, ExchangeSectionsSwapsAndMergesPairs) {
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.write("x.ini", "[a]\nboth=a1\nonlyA=a2\n[b]\nboth=b1\nonlyB=b2\n"));
    ini.ExchangeSections("a", "B");
    EXPECT_TRUE(ini.Changed);
    EXPECT_EQ(Pairs(ini, "a"), (Strings{"both=b1", "onlyA=a2", "onlyB=b2"}));
    EXPECT_EQ(Pairs(ini, "b"), (Strings{"both=a1", "onlyB=b2", "onlyA=a2"}));

    // A section that doesn't exist is created and receives all pairs of the other, which keeps its
    // own.
    ini.ExchangeSections("a", "new");
    EXPECT_EQ(Pairs(ini, "a"), (Strings{"both=b1", "onlyA=a2", "onlyB=b2"}));
    EXPECT_EQ(Pairs(ini, "new"), (Strings{"both=b1", "onlyA=a2", "onlyB=b2"}));
    ini.Changed = false;
}

// The failed save leaves Changed set, so the destructor tries the same write at the end of the
// block. Its error has to be caught inside, because an exception leaving a destructor ends the
// program.
TEST(TmyIniFile, WriteErrorsReachTheCallerButNeverLeaveTheDestructor) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("missing folder/x.ini");
    {
        TmyIniFile ini(path);
        ini.WriteString("s", "k", "v");
        EXPECT_THROW(ini.SaveAs(path), std::runtime_error);
        EXPECT_TRUE(ini.Changed);
    }
    EXPECT_FALSE(FileIsThere(path));
}

TEST(TmyIniFile, WriteThroughReadsAndWritesTheFile) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("t.ini", "; note\n[s]\nk=old\n[gone]\nq=1\n");
    {
        TmyIniFile ini(path);
        ini.WriteThrough = true;
        EXPECT_EQ(Text(ini, "s", "k"), "old");
        // The file is replaced behind the object's back. The next read must see the new text,
        // which shows that reads go to the file and not to what was loaded.
        folder.write("t.ini", "; note\n[s]\nk=changed by another\n[gone]\nq=1\n");
        EXPECT_EQ(Text(ini, "s", "k"), "changed by another");
        EXPECT_EQ(ini.ReadInteger("s", "missing", 7), 7);

        ini.WriteInteger("s", "n", 12);
        EXPECT_EQ(platform::GetPrivateProfileString("s", "n", "", path), "12");
        ini.EraseSection("gone");
        EXPECT_FALSE(platform::ProfileSectionExists(path, "gone"));
        // Changed is set although the changes are already in the file. The destructor must not
        // save because of it: that would drop the comment line and add empty lines between
        // sections.
        EXPECT_TRUE(ini.Changed);
    }
    // The object did not rewrite the file on destruction: the profile engine's comment stays.
    EXPECT_EQ(folder.read("t.ini"), "; note\n[s]\nk=changed by another\nn=12\n");
}

TEST(TmyIniFile, AttachDataObjectFillsTheSlot) {
    testsupport::TempFolder folder;
    TmyIniFile ini(folder.write("o.ini", "[s]\nk=v\n"));
    std::vector<uint8_t> block;
    BasicAllocZeroed(block, 16);
    block[3] = 7;
    AttachDataObject(ini.Sections[0].values, 0, std::move(block), 16);
    // A failed check has to end the test here, since the next lines follow the pointer.
    ASSERT_NE(ini.Sections[0].values[0].object, nullptr);
    EXPECT_EQ(ini.Sections[0].values[0].object->Size, 16);
    EXPECT_EQ(ini.Sections[0].values[0].object->Data.size(), 16u);
    EXPECT_EQ(ini.Sections[0].values[0].object->Data[3], 7);
    // An empty block still gives the entry an object, of size 0, and not a null pointer. The index
    // must name an existing entry: with one section, both 1 and -1 throw.
    AttachDataObject(ini.SectionNames, 0, {}, 0);
    EXPECT_EQ(ini.SectionNames[0].object->Size, 0);
    EXPECT_THROW(AttachDataObject(ini.SectionNames, 1, {}, 0), std::out_of_range);
    EXPECT_THROW(AttachDataObject(ini.SectionNames, -1, {}, 0), std::out_of_range);
    ini.EraseSection("s");
    EXPECT_TRUE(ini.SectionNames.empty());
}

TEST(TmyIniFile, GermanLocaleDoesNotChangeNumberTexts) {
    testsupport::TempFolder folder;
    // The locale object outlives the inner block, so the save on destruction runs under it as well
    // as the reads and writes. A decimal comma is still refused on reading, and -1234.75 is
    // written with a point and no grouping.
    testsupport::GermanLocale german;
    if (!german.active())
        GTEST_SKIP() << "no German locale can be made on this system";
    const std::string path = folder.write("g.ini", "[n]\nx=1.25\ny=1,25\n");
    {
        TmyIniFile ini(path);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "x", 0), 1.25);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "y", 9), 9);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "missing", 0.5), 0.5);
        ini.WriteFloat("n", "z", 2.5);
        ini.WriteFloat("n", "w", -1234.75);
    }
    EXPECT_EQ(folder.read("g.ini"), "[n]\nx=1.25\ny=1,25\nz=2.5\nw=-1234.75\n\n");
}

} // namespace
