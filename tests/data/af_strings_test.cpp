// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/af_strings.h"

#include <gtest/gtest.h>

namespace {

TEST(TstringKeys, CommaTextKeepsCommasInsideValues) {
    TstringKeys keys;
    // The text is cut at commas, but a piece without "=" belongs to the item before it: " world"
    // goes back to "caption=Hello" with its comma. The empty piece between the two commas is
    // dropped.
    keys.SetCommaText("name=x,caption=Hello, world,,type=text string");
    ASSERT_EQ(keys.Count(), 3);
    EXPECT_EQ(keys.items[1], "caption=Hello, world");
    EXPECT_EQ(keys.KeyAt(2), "type");
    EXPECT_EQ(keys.ValueAt(1), "Hello, world");
    EXPECT_EQ(keys.CommaText(), "name=x,caption=Hello, world,type=text string");
    keys.SetCommaText(" a = b ,c=d");
    // Blanks around "=" are not trimmed. They are part of the key and of the value, so a lookup
    // must include them.
    EXPECT_EQ(keys.KeyAt(0), " a ");
    EXPECT_EQ(keys.ReadText(" a ", ""), " b ");
    keys.Add("plain");
    // An item without "=" is all value and has an empty key. An index past the end also gives an
    // empty key.
    EXPECT_EQ(keys.KeyAt(2), "");
    EXPECT_EQ(keys.ValueAt(2), "plain");
    EXPECT_EQ(keys.KeyAt(5), "");
}

TEST(TstringKeys, TypedReads) {
    TstringKeys keys;
    keys.SetCommaText("q=\"a,b\",e=,half=2.5,odd=3.5,yes=yes,Yes2=Yes,n=1.25x,neg=-7");
    EXPECT_EQ(keys.ReadText("q", ""), "a,b");
    EXPECT_EQ(keys.ReadText("missing", "none"), "none");
    // A key that is present with an empty value gives the default, just like a missing key.
    EXPECT_EQ(keys.ReadText("e", "dflt"), "dflt");
    EXPECT_TRUE(keys.HasKey("Q"));
    EXPECT_FALSE(keys.HasKey("missing"));
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(keys.ReadInteger("half", 0), 2);
    EXPECT_EQ(keys.ReadInteger("odd", 0), 4);
    EXPECT_EQ(keys.ReadInteger("neg", 0), -7);
    // The whole value must be a number. "1.25x" gives the default 9, not 1.25.
    EXPECT_DOUBLE_EQ(keys.ReadReal("n", 9), 9);
    EXPECT_DOUBLE_EQ(keys.ReadReal("half", 9), 2.5);
    EXPECT_TRUE(keys.ReadYesNo("yes", false));
    // The value is compared with its case, unlike the key: "Yes" is not "yes" and reads as false
    // even though the default is true.
    EXPECT_FALSE(keys.ReadYesNo("Yes2", true));
    EXPECT_TRUE(keys.ReadYesNo("missing", true));
}

TEST(TstringTree, LoadsAndWritesTextForm) {
    TstringTree tree;
    tree.Root().keys.SetCommaText("own=1");
    // Lines end with "\r", and the first "=" of each parts the dotted path from the keys. The
    // blank before "a.b" is ignored.
    tree.LoadText("", "a=x=1\r a.b=y=2");
    TstringBranch* a = tree.FindBranch("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->keys.ReadText("x", ""), "1");
    ASSERT_EQ(a->ChildCount(), 1);
    EXPECT_EQ(a->ChildName(0), "b");
    EXPECT_EQ(tree.FindBranch("A.B"), a->Child(0));
    EXPECT_EQ(a->Child(0)->keys.ReadText("y", ""), "2");
    EXPECT_EQ(tree.FindBranch("a.c"), nullptr);
    // The root's own keys are left out of the text, and loading with an empty prefix does not
    // touch them.
    EXPECT_EQ(tree.AsText(), "a=x=1\ra.b=y=2");
    EXPECT_EQ(tree.Root().keys.ReadText("own", ""), "1");
    // Paths are relative to the given branch, whose own keys ("x=1") are left out.
    EXPECT_EQ(tree.BranchAsText(*a), "b=y=2");
}

TEST(TstringTree, PrefixForceAndClear) {
    TstringTree tree;
    tree.LoadLines("top", {"one=k=v", "two.three=m=n,o=p"});
    // "two" had no line of its own. It was made on the way to "two.three" and is written with no
    // keys.
    EXPECT_EQ(tree.AsText(), "top=\rtop.one=k=v\rtop.two=\rtop.two.three=m=n,o=p");
    TstringBranch* made = tree.ForceBranch("top.new.leaf");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tree.FindBranch("TOP.NEW.LEAF"), made);
    // A line without "=" holds the root's own keys.
    tree.LoadRootLines({"plain"});
    // Loading root lines removes the branches that were there before.
    EXPECT_EQ(tree.Root().ChildCount(), 0);
    EXPECT_EQ(tree.Root().keys.ValueAt(0), "plain");
    tree.ForceBranch("x");
    tree.Clear();
    EXPECT_EQ(tree.Root().ChildCount(), 0);
    EXPECT_EQ(tree.AsText(), "");
}

} // namespace
