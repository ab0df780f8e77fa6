// SPDX-License-Identifier: GPL-3.0-or-later
// The index tree's print layout: A4 geometry, entries and headings, long labels, columns and
// pages, each node placed once, and the page metafiles.
#include "prefs/nLfnIndex.h"

#include "styles/nEmf.h"
#include "tests/support/QtTestApp.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

namespace {

// Every character 10 tenths wide.
int FixedWidth(const std::string& text, bool, bool) {
    // With this width every expected position can be worked out by hand: "lane," has five
    // characters and takes 50. Bold and italic make no difference.
    return static_cast<int>(text.size()) * 10;
}

TEST(IndexTreeLayout, A4Geometry) {
    const TindexPageGeometry a4 = IndexPageGeometry(210, 297);
    // All lengths are tenths of a millimetre. The width left is 2100 - 2 x 247 = 1606, the height
    // 2970 - 2 x 247 = 2476, and two columns of 763 leave 80 of the width over.
    EXPECT_EQ(a4.margin, 247);
    EXPECT_EQ(a4.usableWidth, 1606);
    EXPECT_EQ(a4.columnWidth, 763);
    EXPECT_EQ(a4.usableHeight, 2476);
}

TEST(IndexTreeLayout, EntriesHeadingsAndLongLabels) {
    const std::string longKey(80, 'k');
    // The flag marks the last entry of a group, which adds space before the next heading. The long
    // key alone is 800 wide and exceeds the 763 of a column.
    const std::vector<TindexLine> lines = {
        {"Roads", false}, {"lane,  page 2", false}, {longKey + ",  page 3", true}, {"Rivers", true}};
    const auto placed = LayOutIndexTree(lines, 210, 297, FixedWidth, nullptr);
    ASSERT_EQ(placed.size(), 6u); // heading, label, page, long label, heading, page number
    EXPECT_EQ(placed[0].text, "Roads");
    EXPECT_TRUE(placed[0].bold);
    EXPECT_EQ(placed[0].x, 247);
    EXPECT_EQ(placed[0].y, 247);
    EXPECT_EQ(placed[1].text, "lane,");
    // Entries are indented by 50 from the margin, and each line steps down by 30.
    EXPECT_EQ(placed[1].x, 297);
    EXPECT_EQ(placed[1].y, 277);
    EXPECT_EQ(placed[2].text, " 2");
    EXPECT_TRUE(placed[2].italic);
    EXPECT_EQ(placed[2].x, 297 + 50 + 10);
    // The long label yields a single placement, with no separate one for its page number.
    EXPECT_EQ(placed[3].text, longKey + ",");
    EXPECT_EQ(placed[3].y, 307);
    // The group ended after the long entry: 30 and a further 10.
    EXPECT_EQ(placed[4].text, "Rivers");
    EXPECT_EQ(placed[4].y, 347);
    EXPECT_EQ(placed[5].text, "1");
    // The page number starts at the right edge of the first column, 30 below the usable area.
    EXPECT_EQ(placed[5].x, 247 + 763);
    EXPECT_EQ(placed[5].y, 2970 - 247 + 30);
}

TEST(IndexTreeLayout, FillsTwoColumnsThenPagesAndPlacesEachNodeOnce) {
    std::vector<TindexLine> lines;
    // No line ends a group, so the spacing stays at 30. The 83rd line starts at 82 x 30 = 2460,
    // still inside 2476.
    for (int line = 0; line < 400; ++line)
        lines.push_back({"Heading " + std::to_string(line), false});
    const auto placed = LayOutIndexTree(lines, 210, 297, FixedWidth, nullptr);
    std::map<std::string, int> seen;
    int pages = 0;
    bool secondColumn = false;
    for (const TindexPlacement& place : placed) {
        // Page numbers are counted here as well, but their bare digits cannot match a "Heading n"
        // text.
        ++seen[place.text];
        pages = std::max(pages, place.page + 1);
        // The second column starts at 1050, the middle of the 2100 wide page.
        if (place.x == 247 + 803)
            secondColumn = true;
    }
    for (const TindexLine& line : lines)
        EXPECT_EQ(seen[line.text], 1) << line.text;
    EXPECT_TRUE(secondColumn);
    // 83 lines per column, 166 a page: three pages.
    EXPECT_EQ(pages, 3);
    int aborts = 0;
    // The callback first returns true on its sixth call, after five lines have been placed.
    const auto stopped = LayOutIndexTree(lines, 210, 297, FixedWidth, [&aborts] { return ++aborts > 5; });
    ASSERT_EQ(stopped.size(), 6u) << "five lines, and the page begun still gets its number";
    EXPECT_EQ(stopped.back().text, "1");
}

TEST(IndexTreeLayout, TreeNodesBecomePageMetafiles) {
    testsupport::QtTestApp();
    QTreeWidget tree;
    // Items belong to their parent, and the tree on the stack deletes them all.
    auto* roads = new QTreeWidgetItem(&tree, QStringList("Roads"));
    new QTreeWidgetItem(roads, QStringList("lane,  page 2"));
    new QTreeWidgetItem(roads, QStringList("track,  page 4"));
    new QTreeWidgetItem(&tree, QStringList("Rivers"));
    const auto lines = IndexTreeLines(tree);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FALSE(lines[1].lastInGroup);
    // The flag comes from the tree's structure: "track" is the last child of "Roads".
    EXPECT_TRUE(lines[2].lastInGroup);
    const auto pages = IndexTreePages(lines, 210, 297, nullptr);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_DOUBLE_EQ(pages[0]->WidthMm(), 210);
    EXPECT_GT(pages[0]->Metafile().Records().size(), 2u);
}

} // namespace
