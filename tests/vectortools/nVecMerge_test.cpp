// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecMerge.h"

#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "tests/support/DialogFixture.h"
#include "tests/vector/ObjectText.h"
#include "tests/vectortools/VectorFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks that converted drawings, with or without their attribute tables, merge into one drawing
// whose objects are numbered from 0. The fixture writes the inputs: Drawing makes point objects
// and Table a DBF under the same base name, which is how a merge given only drawing paths finds
// the tables. The merged files are then read back and compared. SetUp points the program's
// temporary folder into the test folder, and TearDown puts the old one back.
class MergeConverted : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Saved before the redirect, since the setting outlives the test.
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.path() + "tmp");
        SetTempFolder(m_folder.path() + "tmp/");
    }
    void TearDown() override {
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }
    std::string Drawing(const std::string& name, int objects) {
        std::vector<gobRecPtr> list;
        for (int i = 0; i < objects; ++i) {
            list.push_back(ObjectFromText(ObjectPoint, std::to_string(i) + " 1"));
            // IDs such as "a0" or "c4" differ from the plain numbers expected after a merge, so an
            // ID that was not renumbered shows up.
            SetObjectString(list.back()->id, name + std::to_string(i));
        }
        const std::string path = m_folder.file(name + ".dra");
        vectortest::WriteObjects(path, list);
        return path;
    }
    // A table with the field list and one record per row of texts.
    std::string Table(const std::string& name, const std::string& fields,
                      const std::vector<std::vector<std::string>>& rows) {
        const std::string list = m_folder.write(name + ".txt", fields);
        const std::string path = m_folder.file(name + ".dbf");
        EXPECT_GT(WriteDbfHeader(path, list), 0);
        nDataRead::TdataRead writer;
        EXPECT_TRUE(writer.Open(path));
        for (const auto& row : rows) {
            const int32_t record = writer.AppendRecord();
            for (size_t column = 0; column < row.size(); ++column)
                writer.SetText(static_cast<int>(column), record, row[column]);
        }
        return path;
    }
    std::string m_savedTemp;
};

TEST_F(MergeConverted, RenumbersObjectsAcrossEveryInput) {
    // The counts 10, 0 and 5 give IDs 0 to 14: the empty drawing adds nothing and "c0" becomes
    // "10". The empty table path asks for no merged table.
    const std::vector<std::string> inputs = {Drawing("a", 10), Drawing("b", 0), Drawing("c", 5)};
    const std::string target = m_folder.file("merged.dra");
    EXPECT_TRUE(MergeConvertedFiles(inputs, target, ""));
    std::vector<std::string> expected;
    for (int i = 0; i < 15; ++i)
        expected.push_back(std::to_string(i));
    EXPECT_EQ(vectortest::Ids(vectortest::ReadObjects(target)), expected);
}

TEST_F(MergeConverted, TablesMergeIntoTheUnionOfTheirColumnsWithTheNewKeyFirst) {
    const std::vector<std::string> drawings = {Drawing("a", 2), Drawing("b", 1)};
    // Rows match objects by position, two for "a" and one for "b", so the merged keys 0 and 1
    // belong to "a" and 2 to "b".
    Table("a", "NAME,8,C,0\r\nAREA,6,N,1\r\n", {{"mill", "1.5"}, {"quay", "2.0"}});
    Table("b", "OWNER,12,C,0\r\nNAME,20,C,0\r\n", {{"crown", "wharf"}});
    const std::string table = m_folder.file("merged.dbf");
    EXPECT_TRUE(MergeConvertedFiles(drawings, m_folder.file("merged.dra"), table));
    nDataRead::TdataRead merged;
    ASSERT_TRUE(merged.Open(table));
    std::vector<std::string> names;
    for (int column = 0; column < merged.ColumnCount(); ++column) {
        std::string name;
        merged.ColumnName(column, name);
        names.push_back(name);
    }
    // Columns keep the order of their first appearance: NAME and AREA from "a", then OWNER from
    // "b", whose NAME joins the existing column.
    EXPECT_EQ(names, (std::vector<std::string>{"KT_ID", "NAME", "AREA", "OWNER"}));
    EXPECT_EQ(merged.ColumnWidth(1), 8) << "the first occurrence's width";
    ASSERT_EQ(merged.RecordCount(), 3);
    const auto text = [&](int column, int32_t record) {
        std::string value;
        merged.GetText(column, record, value);
        const size_t first = value.find_first_not_of(' ');
        // A blank field has no first character to find and is returned as empty, because substr
        // would throw on npos.
        return first == std::string::npos ? std::string()
                                          : value.substr(first, value.find_last_not_of(' ') - first + 1);
    };
    for (int32_t record = 0; record < 3; ++record)
        EXPECT_EQ(text(0, record), std::to_string(record));
    // NAME is the second column in "b" but lands in the merged NAME, so values are matched by
    // column name, not by position.
    EXPECT_EQ(text(1, 2), "wharf");
    EXPECT_EQ(text(2, 1), "2.0");
    EXPECT_EQ(text(3, 0), "") << "a column the input lacks stays blank";
    EXPECT_EQ(text(3, 2), "crown");
}

TEST_F(MergeConverted, AnEmptyListLeavesTheTargetAlone) {
    const std::string target = m_folder.write("merged.dra", "old");
    // With no inputs, Merge has to report failure before it opens the target for writing, or the
    // old content would be lost.
    EXPECT_FALSE(TvecMerge(target, {}, true).Merge());
    EXPECT_EQ(m_folder.read("merged.dra"), "old");
}

} // namespace
