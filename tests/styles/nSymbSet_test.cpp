// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymbSet.h"

#include "base/bPolyIni.h"
#include "platform/Profile.h"
#include "tests/styles/SymbolSetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks how symbol set files are laid out, loaded and searched. The fixture's SymbolSetFile
// builds the bytes of a set, which the tests write to a temporary folder, sometimes damaged first,
// and then read back through TsymbSet::Load for the entry list or LoadSetSymbol for a single
// picture. LoadSetSymbol also leaves the hot spot, aspect and mirroring in the shared SymbolState,
// so that is reset before each lookup whose results are compared.
TEST_F(SymbolSetTest, HeaderAndEntriesKeepTheirOffsets) {
    const std::string file = SymbolSetFile(123, {{7, Metafile(100, 100)}});
    // The header takes 150 bytes and an entry 50, so with one entry the metafile starts at byte
    // 200.
    ASSERT_EQ(file.size(), 200u + Metafile(100, 100).size());
    EXPECT_EQ(uint8_t(file[8]), 12) << "set name length at byte 8";
    EXPECT_EQ(file.substr(9, 12), "Test symbols");
    // Names are stored as a length byte followed by the characters. The creator field runs from
    // byte 66 to the end of the header, 66 + 84 = 150, and its stored length of 60 exceeds the 43
    // characters that the reader returns.
    EXPECT_EQ(uint8_t(file[66]), 60) << "the creator is written whole into its 84 bytes";
    const TsymbHeader header = ReadSymbolSetHeader(reinterpret_cast<const uint8_t*>(file.data()));
    EXPECT_EQ(header.code, 123);
    EXPECT_EQ(header.entries, 1);
    EXPECT_DOUBLE_EQ(header.date, 45123.25);
    EXPECT_EQ(header.creator, std::string(43, 'c')) << "readers take 43 characters";
    EXPECT_EQ(uint8_t(file[150 + 20]), 8) << "entry name at entry byte 20";
    EXPECT_EQ(SymbolSetCode(folder.write("one.syb", file)), 123);
    EXPECT_EQ(SymbolSetName(folder.file("one.syb")), "Test symbols");
    EXPECT_EQ(SymbolSetCode(folder.file("missing.syb")), 0);
}

TEST_F(SymbolSetTest, LoadingKeepsTheEntriesThatHoldASymbol) {
    const std::string path = folder.write(
        "set.syb", SymbolSetFile(55, {{1, Metafile(100, 100)}, {2, ""}, {3, Metafile(200, 100)}}));
    TsymbSet set;
    ASSERT_TRUE(set.Load(path));
    EXPECT_EQ(set.Path, path);
    EXPECT_EQ(set.Code, 55);
    EXPECT_EQ(set.Name, "Test symbols");
    EXPECT_EQ(set.Creator.size(), 43u);
    // The entry with an empty metafile is dropped, so an index into Entries is not the position in
    // the file: code 3 is third in the file but sits at index 1.
    EXPECT_EQ(set.Count, 2);
    ASSERT_EQ(set.Entries.size(), 2u);
    EXPECT_EQ(set.Entries[1].code, 3);
    EXPECT_EQ(set.Entries[1].name, "symbol 3");
}

TEST_F(SymbolSetTest, AFileWithoutTheMarkerIsRefusedWithAMessage) {
    // At 300 bytes the file is longer than a header, so it is the content that gets it refused.
    // The three entries set beforehand show that a failed load also clears what the set held.
    const std::string path = folder.write("bad.syb", std::string(300, 'x'));
    TsymbSet set;
    set.Entries.resize(3);
    EXPECT_FALSE(set.Load(path));
    EXPECT_TRUE(set.Entries.empty());
    EXPECT_EQ(set.Count, 0);
    EXPECT_EQ(LastMessage(), path + " is not a valid Kartolo symbol file");
    EXPECT_EQ(LoadSetSymbol(path, -1), nullptr);
}

TEST_F(SymbolSetTest, AMissingFileIsANewEmptySet) {
    // Registering set code 1 in the configuration makes it taken, so the new set must be given
    // another code.
    IniWriteText(PathOfConfigFile(), "symbol sets", "1", "<base>one.syb");
    TsymbSet set;
    ASSERT_TRUE(set.Load(folder.file("new.syb")));
    EXPECT_EQ(set.Name, "unnamed");
    EXPECT_EQ(set.Creator, "Kartolo");
    EXPECT_GE(set.Code, 0);
    EXPECT_LE(set.Code, kHighestSetCode);
    EXPECT_NE(set.Code, 1);
    EXPECT_GT(set.Date, 40000);
    EXPECT_TRUE(set.Entries.empty());
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(SymbolSetTest, FreshCodesAvoidTakenOnes) {
    // The predicate reports each code except 2 as taken. A single draw could hit 2 by luck, so it
    // is repeated.
    for (int i = 0; i < 50; ++i) {
        const int32_t code = DrawFreshCode(3, [](int32_t c) { return c != 2; });
        EXPECT_EQ(code, 2);
    }
}

TEST_F(SymbolSetTest, SymbolsAreFoundByCodeOrByPosition) {
    const std::string wide = Metafile(2000, 1000);
    const std::string square = Metafile(1000, 1000);
    const std::string path = folder.write(
        "set.syb",
        SymbolSetFile(9, {{40, wide, false, 5000, 2500}, {41, ""}, {42, square, true, 1234, 10000}}));
    const struct {
        int32_t code;
        bool found;
        double hotX, hotY, aspect;
        // Negative codes are positions counted from 1 in the file, empty entries included: -3
        // finds code 42, while -2 lands on the empty entry 41 and -4 is past the end. Hot spots
        // are stored in hundredths of a percent, so 1234 reads as 12.34, and the aspect is width
        // over height, 2000 / 1000 = 2.
        bool mirrored;
    } rows[] = {{-1, true, 50, 25, 2, false},    {40, true, 50, 25, 2, false},
                {42, true, 12.34, 100, 1, true}, {-3, true, 12.34, 100, 1, true},
                {41, false, 0, 0, 0, false},     {-2, false, 0, 0, 0, false},
                {-4, false, 0, 0, 0, false},     {43, false, 0, 0, 0, false}};
    for (const auto& row : rows) {
        SymbolState = {};
        std::unique_ptr<platform::EnhancedMetafile> symbol = LoadSetSymbol(path, row.code);
        ASSERT_EQ(symbol != nullptr, row.found) << row.code;
        if (!row.found) {
            EXPECT_DOUBLE_EQ(SymbolState.hotX, 50) << "the state stays as it was";
            continue;
        }
        EXPECT_DOUBLE_EQ(SymbolState.hotX, row.hotX) << row.code;
        EXPECT_DOUBLE_EQ(SymbolState.hotY, row.hotY) << row.code;
        EXPECT_DOUBLE_EQ(SymbolState.aspect, row.aspect) << row.code;
        EXPECT_EQ(SymbolState.mirrored, row.mirrored) << row.code;
    }
    EXPECT_EQ(LoadSetSymbol(folder.file("missing.syb"), -1), nullptr);
}

TEST_F(SymbolSetTest, DamagedFilesGiveNoSymbolAndNoHugeAllocation) {
    const std::string metafile = Metafile(100, 100);
    std::string huge = SymbolSetFile(1, {{1, metafile}}, 2000000000);
    std::string pastEnd = SymbolSetFile(1, {{1, metafile}});
    pastEnd.resize(pastEnd.size() - 10);
    std::string garbage = SymbolSetFile(1, {{1, metafile}});
    // Byte 200 is where the first metafile begins, so this spoils its opening bytes while the
    // header and entry stay intact.
    garbage.replace(200, 8, "EMF junk");
    const struct {
        const char* label;
        std::string bytes;
        bool found;
    } rows[] = {{"count far past the file", huge, true},
                {"metafile cut short", pastEnd, false},
                {"not a metafile", garbage, false},
                {"header only", SymbolSetFile(1, {}, 5), false}};
    for (const auto& row : rows) {
        const std::string path = folder.write("damaged.syb", row.bytes);
        EXPECT_EQ(LoadSetSymbol(path, 1) != nullptr, row.found) << row.label;
        TsymbSet set;
        EXPECT_TRUE(set.Load(path)) << row.label;
        // The entry count in the header may claim far more than the file holds, so the list is
        // bounded by the 50-byte entries that fit after the 150-byte header.
        EXPECT_LE(set.Entries.size(), (row.bytes.size() - 150) / 50) << row.label;
    }
}
