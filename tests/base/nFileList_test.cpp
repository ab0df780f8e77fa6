// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFileList.h"

#include "base/bbase_drawing.h"
#include "platform/Canvas.h"
#include "platform/FileOperations.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives the tests an empty folder and a tree of their own. LinesOf drives AddFileInfo on a new
// node and hands back the texts of the children it got, leaving the node's expansion in m_expanded
// for the test to check afterwards.
class FileInformation : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before a widget is built, so this stands ahead of the
        // tree.
        testsupport::QtTestApp();
        m_tree = std::make_unique<QTreeWidget>();
    }

    // The lines a file's node gets.
    std::vector<std::string> LinesOf(const std::string& name) {
        // The tree is the node's parent and frees it, so nothing here deletes it. Its text is the
        // bare file name; the folder goes to AddFileInfo separately.
        auto* node = new QTreeWidgetItem(m_tree.get(), QStringList{QString::fromStdString(name)});
        AddFileInfo(m_folder.path(), node);
        std::vector<std::string> lines;
        for (int i = 0; i < node->childCount(); ++i)
            lines.push_back(node->child(i)->text(0).toStdString());
        // Read while the node sits in the tree, since an item outside a view reports itself as
        // collapsed. A later call overwrites the value.
        m_expanded = node->isExpanded();
        return lines;
    }

    testsupport::TempFolder m_folder;
    std::unique_ptr<QTreeWidget> m_tree;
    bool m_expanded = false;
};

} // namespace

TEST_F(FileInformation, SizeWithThousandsDateAndKind) {
    m_folder.write("roads.dra", std::string(1234567, 'r'));
    // 14:30 local time on 5 March 2025.
    const QDateTime when(QDate(2025, 3, 5), QTime(14, 30));
    // The time is set by hand because a file just written carries the current one. It starts as
    // local time and becomes epoch seconds, so the expected date holds in whatever zone the test
    // runs; 05/03 shows that the day comes before the month.
    ASSERT_TRUE(platform::SetModifiedTime(m_folder.file("roads.dra"), when.toSecsSinceEpoch()));
    EXPECT_EQ(LinesOf("roads.dra"),
              (std::vector<std::string>{"File size: 1,234,567 bytes", "Date: 05/03/2025",
                                        "File type: Kartolo vector file", "Details"}));
    EXPECT_TRUE(m_expanded);
}

TEST_F(FileInformation, SizesRoundTheThousand) {
    // 1000 is the smallest size that takes a separator and 999 the largest that does not. An empty
    // file still gets its size line.
    m_folder.write("a.bmp", std::string(1000, 'a'));
    m_folder.write("b.bmp", std::string(999, 'b'));
    m_folder.write("c.bmp", "");
    EXPECT_EQ(LinesOf("a.bmp").front(), "File size: 1,000 bytes");
    EXPECT_EQ(LinesOf("b.bmp").front(), "File size: 999 bytes");
    EXPECT_EQ(LinesOf("c.bmp").front(), "File size: 0 bytes");
}

TEST_F(FileInformation, KindIsTheWholeTextAfterTheFirstDot) {
    struct Row {
        const char* name;
        const char* kind;
    };
    // The match ignores case, as sheet.NTF shows. For map.old.dra the text after the first dot is
    // "old.dra", which is no known kind, although the name ends in .dra.
    const Row rows[] = {
        {"sheet.NTF", "Ordnance Survey"},
        {"relief.ter", "Kartolo terrain"},
        {"photo.jpg", "JPEG compressed raster image"},
        {"map.old.dra", ""},
        {"notes.txt", ""},
        {"README", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FileKindText(row.name), row.kind) << row.name;
        m_folder.write(row.name, "x");
        // A known kind gives the four lines seen for roads.dra; an empty kind leaves two.
        EXPECT_EQ(LinesOf(row.name).size(), row.kind[0] != '\0' ? 4u : 2u) << row.name;
    }
}

TEST_F(FileInformation, AFileThatIsGoneGetsNoLines) {
    // LinesOf still makes a node for the name, so the empty result means AddFileInfo added no
    // children to it.
    EXPECT_TRUE(LinesOf("gone.dra").empty());
}

namespace {

std::vector<std::string> ChildTexts(const QTreeWidgetItem* node) {
    std::vector<std::string> texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts.push_back(node->child(i)->text(0).toStdString());
    return texts;
}

} // namespace

TEST(FileListFrame, FileNodesExpandIntoDetailsAndAPreview) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    {
        // The inner block ends the writer's life before the frame opens the same file.
        Tvector out;
        ASSERT_TRUE(out.CreateFile(folder.file("plan.dra")));
        gobRecPtr square = NewObjectRecord();
        square->kind = ObjectPolygon;
        // The last point repeats the first, which closes the outline.
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {50, 0}, {50, 50}, {0, 0}})
            AddObjectNode(square.get(), x, y);
        // The extents derive from the points, so they are worked out after the last point is added
        // and before the object is written.
        RecalcObjectExtents(square.get());
        ASSERT_TRUE(out.WriteObject(square.get()));
        out.Close();
    }
    TFileList frame;
    frame.resize(300, 400);
    frame.SetFolder(folder.path());
    frame.AddFile("plan.dra");
    frame.show();
    QTreeWidgetItem* file = frame.fileView->topLevelItem(0);
    file->setExpanded(true);
    // Expanding the node is enough to select its file; no click is simulated.
    EXPECT_EQ(frame.SelectedFile(), 0);
    ASSERT_EQ(file->childCount(), 4);
    QTreeWidgetItem* details = file->child(3);
    EXPECT_EQ(details->text(0).toStdString(), "Details");

    details->setExpanded(true);
    const std::vector<std::string> lines = ChildTexts(details);
    EXPECT_EQ(lines, (std::vector<std::string>{"polygons: 1", "Calibration", "Preview"}));
    // Expanding again keeps the lines it has rather than asking for them again.
    details->setExpanded(false);
    details->setExpanded(true);
    EXPECT_EQ(ChildTexts(details), lines);

    QTreeWidgetItem* preview = details->child(2);
    // The preview has no text lines of its own: it holds a fixed number of rows that give the
    // picture its height.
    EXPECT_EQ(preview->childCount(), frame.DetailRows);
    preview->setExpanded(true);
    // The grab below catches just the visible part of the viewport, so the rows must be scrolled
    // into view first.
    frame.fileView->scrollToItem(preview->child(0));
    // The picture shows across the preview rows: its grey ground, with the black outline of
    // the square, where the tree is otherwise white.
    const QImage shown = frame.fileView->viewport()->grab().toImage();
    // The pixels are sampled along the middle of the preview's third row, child 2, which crosses
    // both the ground and the outline.
    const QRect firstRow = frame.fileView->visualItemRect(preview->child(2));
    int grey = 0, black = 0;
    for (int x = firstRow.left(); x < firstRow.right(); ++x) {
        const QColor colour = shown.pixelColor(x, firstRow.center().y());
        grey += colour == platform::QColorOf(BasePanelGrey) ? 1 : 0;
        black += colour == platform::QColorOf(BaseBlack) ? 1 : 0;
    }
    EXPECT_GT(grey, 10);
    EXPECT_GT(black, 0);
}
