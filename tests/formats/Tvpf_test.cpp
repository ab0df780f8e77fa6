// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/Tvpf.h"

#include "tests/formats/VpfFixtures.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace vpftest;

// Checks the Vector Product Format table reader against files composed byte by byte with the
// vpftest helpers, both well formed and with lengths, counts or offsets that do not fit the file.
// Write places the tables under the folder cov/ of a temporary folder. Tests of feature names set
// coverageFolder, open the table, call OpenJoinTables and then ReadFeatureName, in that order.
// Messages go to a log shared with other tests, which LogHas searches, so it is cleared before a
// test relies on it.
class VpfTable : public ::testing::Test {
protected:
    testsupport::TempFolder m_folder;
    // The slash at the end is needed, as names are joined to this path by plain string addition.
    std::string Coverage() const { return m_folder.file("cov/"); }
    // The name may contain folders of its own; they are created before the file is written.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Coverage() + name).parent_path());
        return m_folder.write("cov/" + name, bytes);
    }
    static bool LogHas(const std::string& text) {
        const auto& log = VectorLogLines();
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(VpfTable, ReadsTheColumnDefinitionsOfTheHeader) {
    const std::string path =
        Write("edg", Table({Column("ID", 'I', "1", 'P'), Column("Left_Face", 'K', "1", 'F'),
                            Column("name", 'T', "12"), Column("coastl.lft_id", 'I', "1"),
                            Column("coordinates", 'Z', "*")},
                           Int32(42)));
    Tvpf table;
    ASSERT_TRUE(table.OpenFile(path));
    ASSERT_TRUE(table.headerRead);
    ASSERT_EQ(table.columns.size(), 5u);
    // Column names are compared in lower case: "ID" in the header becomes "id".
    EXPECT_EQ(table.columns[0].name, "id");
    EXPECT_EQ(table.columns[0].keyType, 'P');
    EXPECT_EQ(table.columns[1].name, "left_face");
    EXPECT_EQ(table.columns[1].type, 'K');
    EXPECT_EQ(table.columns[2].byteSize, 12);
    // A name such as coastl.lft_id, a table's file name followed by _id, marks the column as a
    // join to that table. A plain id does not.
    EXPECT_TRUE(table.columns[3].join);
    EXPECT_FALSE(table.columns[0].join);
    // The count "*" means a length that varies from record to record and is held as -1.
    EXPECT_EQ(table.columns[4].count, -1);
    EXPECT_EQ(table.variableCount, 1);
    // The id takes 4 bytes, the text 12 and the join id 4, together 20. The triplet and the "*"
    // column add nothing, because their widths are known only when a record is read.
    EXPECT_EQ(table.recordSize, 4 + 12 + 4);
    // The records start right after the header.
    int32_t first = 0;
    ASSERT_TRUE(table.ReadInt32(first));
    EXPECT_EQ(first, 42);
}

TEST_F(VpfTable, RefusesHeadersThatRunPastTheFile) {
    // The first four bytes are the header length, so substr(4) lets a row put another length
    // before the same header. Cutting 12 bytes instead removes the closing ",-,-,-,:;" and three
    // letters of the description while the stated length stays as it was.
    const std::string whole = Table({Column("id", 'I', "1", 'P'), Column("name", 'T', "5")}, "");
    struct Row {
        const char* label;
        std::string bytes;
    } rows[] = {
        {"a length beyond the file", Int32(5000) + whole.substr(4)},
        {"a negative length", Int32(-8) + whole.substr(4)},
        {"a header cut inside a column", whole.substr(0, whole.size() - 12)},
        {"fewer than four bytes", std::string("\x10\x00", 2)},
    };
    for (const Row& row : rows) {
        Tvpf table;
        table.OpenFile(Write("bad", row.bytes));
        EXPECT_FALSE(table.headerRead) << row.label;
    }
}

TEST_F(VpfTable, ReadsTripletsOfEveryWidth) {
    // Widths: id 4 bytes, tile 2 bytes, external 1 byte (bits 11 10 01 00).
    const std::string bytes = std::string(1, static_cast<char>(0xE4)) + Int32(70000) +
                              std::string("\x05\x01", 2) + std::string(1, '\x09');
    Tvpf table;
    ASSERT_TRUE(table.OpenFile(Write("k", Table({Column("f", 'K', "1")}, bytes))));
    TvCol column;
    ASSERT_TRUE(table.ReadTriplet(column));
    EXPECT_EQ(column.tripletId, 70000u);
    EXPECT_EQ(column.tripletTile, 0x0105u);
    EXPECT_EQ(column.tripletExternal, 9u);
    // The type byte itself counts: 1 + 4 + 2 + 1 = 8 bytes.
    EXPECT_EQ(column.tripletWidth, 8);
    // The single record has been used up, so another triplet has no type byte to start from.
    EXPECT_FALSE(table.ReadTriplet(column));
}

TEST_F(VpfTable, OpensOnlyJoinTablesInsideTheCoverageFolder) {
    const FeatureFiles features = Features({"Inside"});
    Write("coastl.lft", features.table);
    Write("coastl.lfx", features.index);
    // A table outside the coverage folder that crafted column names would reach.
    m_folder.write("secret.t", features.table);
    m_folder.write("secret.x", features.index);
    // The link lies inside the coverage folder, but the file it leads to lies outside.
    std::filesystem::create_symlink(m_folder.file("secret.t"), Coverage() + "linked.t");
    const std::string path =
        Write("edg", Table({Column("coastl.lft_id", 'I', "1"), Column("../secret.t_id", 'I', "1"),
                            Column("sub/x.lft_id", 'I', "1"), Column("linked.t_id", 'I', "1")},
                           ""));
    ClearVectorLogLines();
    Tvpf table;
    table.coverageFolder = Coverage();
    ASSERT_TRUE(table.OpenFile(path));
    table.OpenJoinTables();
    // Refused tables keep their entry with a null table, so positions in joins still follow the
    // order of the join columns.
    ASSERT_EQ(table.joins.size(), 4u);
    EXPECT_NE(table.joins[0].table, nullptr);
    EXPECT_NE(table.joins[0].index, nullptr);
    for (size_t join = 1; join < 4; ++join)
        EXPECT_EQ(table.joins[join].table, nullptr) << table.joins[join].name;
    EXPECT_TRUE(LogHas("../secret.t_id"));
    gobRecPtr object = NewObjectRecord();
    table.ReadFeatureName(0, object.get(), 1);
    EXPECT_EQ(GetObjectString(object->name), "Inside");
}

TEST_F(VpfTable, FeatureNamesStayEmptyWhenTheIndexPointsOutsideTheTable) {
    // The index has an 8-byte header and 8 bytes per feature, so feature n has its offset at 8 * n
    // and its length 4 bytes later. For feature 2 the length is at byte 20, for feature 3 the
    // offset is at byte 24.
    FeatureFiles features = Features({"Good", "Bad length", "Bad offset"});
    // Feature 2: a length past the end; feature 3: an offset past the end.
    features.index.replace(8 * 2 + 4, 4, Int32(100000));
    features.index.replace(8 * 3, 4, Int32(100000));
    Write("place.pft", features.table);
    Write("place.pfx", features.index);
    const std::string path =
        Write("end", Table({Column("id", 'I', "1", 'P'), Column("place.pft_id", 'I', "1")}, ""));
    Tvpf table;
    table.coverageFolder = Coverage();
    ASSERT_TRUE(table.OpenFile(path));
    table.OpenJoinTables();
    struct Row {
        int32_t feature;
        std::string expected;
    } rows[] = {{1, "Good"}, {2, "kept"}, {3, "kept"}, {4, "kept"}, {-1, "kept"}, {1 << 29, "kept"}};
    for (const Row& row : rows) {
        gobRecPtr object = NewObjectRecord();
        // The name is set beforehand to show that a failed lookup leaves it untouched instead of
        // clearing it.
        SetObjectString(object->name, "kept");
        table.ReadFeatureName(0, object.get(), row.feature);
        EXPECT_EQ(GetObjectString(object->name), row.expected) << "feature " << row.feature;
    }
}

TEST_F(VpfTable, AnEdgeWhoseVertexCountRunsPastTheFileEndsTheTable) {
    const std::vector<std::string> columns = {Column("id", 'I', "1", 'P'), Column("coordinates", 'Z', "*")};
    const std::string good = Int32(1) + Coordinates({{0, 0}, {1, 1}});
    // At 12 bytes per vertex, 1 << 28 vertices need 3221225472 bytes, more than a signed 32-bit
    // size can hold, while only one float follows.
    const std::string bad = Int32(2) + Int32(1 << 28) + Float(0);
    TvEdge edges;
    ASSERT_TRUE(edges.OpenFile(Write("edg", Table(columns, good + bad))));
    gobRecPtr object = NewObjectRecord();
    ASSERT_TRUE(edges.ReadObject(object.get()));
    EXPECT_EQ(object->count, 2);
    EXPECT_FALSE(edges.ReadObject(object.get()));
    // Asked again, the reader must stay at its end and not go on from the middle of the bad
    // record.
    EXPECT_FALSE(edges.ReadObject(object.get()));
}

} // namespace
