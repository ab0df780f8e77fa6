// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFileList.h"

#include "platform/FileOperations.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

class FileInformation : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_tree = std::make_unique<QTreeWidget>();
    }

    // The lines a file's node gets.
    std::vector<std::string> LinesOf(const std::string& name) {
        auto* node = new QTreeWidgetItem(m_tree.get(), QStringList{QString::fromStdString(name)});
        AddFileInfo(m_folder.path(), node);
        std::vector<std::string> lines;
        for (int i = 0; i < node->childCount(); ++i)
            lines.push_back(node->child(i)->text(0).toStdString());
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
    ASSERT_TRUE(platform::SetModifiedTime(m_folder.file("roads.dra"), when.toSecsSinceEpoch()));
    EXPECT_EQ(LinesOf("roads.dra"),
              (std::vector<std::string>{"File size: 1,234,567 bytes", "Date: 05/03/2025",
                                        "File type: Kartolo vector file"}));
    EXPECT_TRUE(m_expanded);
}

TEST_F(FileInformation, SizesRoundTheThousand) {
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
        EXPECT_EQ(LinesOf(row.name).size(), row.kind[0] != '\0' ? 3u : 2u) << row.name;
    }
}

TEST_F(FileInformation, AFileThatIsGoneGetsNoLines) {
    EXPECT_TRUE(LinesOf("gone.dra").empty());
}
