// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_IniCache.h"

#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

// Drives an ini cache against real files in a temporary folder and compares the cached answers
// with the exact text on disk. Writes collect in memory and raise the changed flag; Flush puts
// them into the cache's own file and lowers the flag, while SaveAs writes to another file and
// leaves it raised. With write-through on, reads and writes both go to the file itself.
TEST(IniCache, LoadsReadsAndSavesInOrder) {
    TempFolder folder;
    const std::string file = folder.write("d.ini", "; a comment\n[words]\nSave as=Enregistrer\n\n[Other]\nk=v\n");
    TiniCache cache(file);
    std::string value;
    cache.ReadText("WORDS", "save AS", value, "xxx");
    EXPECT_EQ(value, "Enregistrer");
    cache.ReadText("words", "missing", value, "xxx");
    EXPECT_EQ(value, "xxx");
    EXPECT_FALSE(cache.Changed());
    cache.WriteText("other", "k", "changed");
    cache.WriteText("new", "a", "1");
    EXPECT_TRUE(cache.Changed());
    // Nothing reaches the file before a flush.
    EXPECT_EQ(platform::ReadProfileValue(file, "new", "a"), std::nullopt);
    ASSERT_TRUE(cache.Flush());
    EXPECT_FALSE(cache.Changed());
    // The write to "other" lands under the existing spelling "Other", the new section comes last,
    // the comment line is gone, and each section ends with one blank line.
    EXPECT_EQ(folder.read("d.ini"), "[words]\nSave as=Enregistrer\n\n[Other]\nk=changed\n\n[new]\na=1\n\n");
}

TEST(IniCache, SaveAsAnotherFileKeepsTheChangedFlag) {
    TempFolder folder;
    TiniCache cache(folder.file("own.ini"));
    cache.WriteText("s", "k", "v");
    ASSERT_TRUE(cache.SaveAs(folder.file("copy.ini")));
    EXPECT_TRUE(cache.Changed());
    EXPECT_EQ(folder.read("copy.ini"), "[s]\nk=v\n\n");
    EXPECT_FALSE(cache.SaveAs(folder.file("no/such/folder.ini")));
}

TEST(IniCache, WriteThroughGoesToTheFileAtOnce) {
    TempFolder folder;
    const std::string file = folder.file("wt.ini");
    TiniCache cache(file);
    cache.SetWriteThrough(true);
    cache.WriteText("s", "k", "v");
    EXPECT_EQ(platform::ReadProfileValue(file, "s", "k"), "v");
    // A change made outside the cache shows that the read below fetches the value again; a cached
    // "v" would fail.
    platform::WritePrivateProfileString("s", "k", "from outside", file);
    std::string value;
    cache.ReadText("s", "k", value, "none");
    EXPECT_EQ(value, "from outside");
}

TEST(IniCache, EntriesThatWouldAddLinesOfTheirOwnAreNotTaken) {
    TempFolder folder;
    const std::string file = folder.file("d.ini");
    TiniCache cache(file);
    cache.WriteText("words", "Save", "Enregistrer\n[other]\nk=v");
    cache.WriteText("words", "Save\nk", "v");
    // Written out, this would be the line "a=b=v", which reads back as key "a" with the value
    // "b=v".
    cache.WriteText("words", "a=b", "v");
    cache.WriteText("words\n[x]", "k", "v");
    EXPECT_FALSE(cache.Changed());
    cache.WriteText("words", "Save", "Enregistrer");
    ASSERT_TRUE(cache.Flush());
    EXPECT_EQ(folder.read("d.ini"), "[words]\nSave=Enregistrer\n\n");
}
