// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymbFolder.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "platform/ByteOrder.h"
#include "platform/Profile.h"
#include "styles/nSymbSet.h"
#include "tests/styles/SymbolSetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Packs symbol folders into single set files, unpacks them again and checks how new sets are made,
// filled and registered. ThreeSymbols() writes an index and its metafiles, PackSymbolFolder turns
// them into a set file, and I32At() reads numbers at fixed places in it. The layout behind those
// places is a 150-byte header, then 50 bytes for each entry, then the metafiles. Key() reads back
// what was written to an index or to the configuration. The tests take "none" as its answer for a
// key that is not there.
class SymbolFolderTest : public SymbolSetTest {
protected:
    // A folder "trees/" of three symbols: "oak" (2 × 1 cm), "fir" (mirrored), "ash"; the files
    // are written unless left out.
    std::string ThreeSymbols(const std::string& missingFile = "") {
        folder.write("trees/symbol.ini",
                     "[set]\nentries=3\ncode=4711\nname=Trees\ncreator=Surveyor\ndate=45000.5\n"
                     "[symbol 1]\nname=oak\nfile=oak.emf\ncode=10\nhot x=50\nhot y=12.34\n"
                     "aspect=2\n"
                     "[symbol 2]\nname=fir\nfile=fir.emf\ncode=20\nhot x=0\nhot y=100\n"
                     "invert=yes\n"
                     "[symbol 3]\nname=ash\nfile=ash.emf\ncode=30\nhot x=25\nhot y=75\n");
        // Sizes are in hundredths of a millimetre, so 2000 × 1000 is 2 × 1 cm. The three shapes
        // differ, so swapped metafiles would be noticed.
        const std::pair<const char*, std::string> files[] = {{"oak.emf", Metafile(2000, 1000)},
                                                             {"fir.emf", Metafile(1000, 1000)},
                                                             {"ash.emf", Metafile(500, 2000)}};
        for (const auto& [name, bytes] : files) {
            // The default empty name matches no file, so all three are written. The index still
            // lists a file that is left out.
            if (missingFile != name)
                folder.write(std::string("trees/") + name, bytes);
        }
        return folder.file("trees/symbol.ini");
    }
    // Reads four bytes as a little-endian signed number. The caller must make sure that at + 4
    // does not pass the end of the bytes, as nothing is checked here.
    int32_t I32At(const std::string& bytes, size_t at) {
        return platform::ReadI32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
    }
    std::string Key(const std::string& ini, const std::string& section, const std::string& key) {
        std::string value;
        IniText(ini, section, key, value);
        return value;
    }
};

} // namespace

TEST_F(SymbolFolderTest, PackingPutsTheFirstMetafileAfterHeaderAndEntries) {
    const std::string ini = ThreeSymbols();
    const std::string target = folder.file("trees.syb");
    ASSERT_TRUE(PackSymbolFolder(target, ini));
    const std::string bytes = folder.read("trees.syb");
    const std::string oak = folder.read("trees/oak.emf");
    const std::string fir = folder.read("trees/fir.emf");
    // 150 + 3 × 50 = 300 bytes come before the metafiles, which follow one another without
    // padding.
    ASSERT_EQ(bytes.size(), 300 + oak.size() + fir.size() + folder.read("trees/ash.emf").size());
    EXPECT_EQ(platform::ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data())), kSymbolSetMarker);
    EXPECT_EQ(I32At(bytes, 4), 4711);
    EXPECT_EQ(I32At(bytes, 54), 3);
    // Entry n, counted from 0, starts at 150 + 50 × n, with the metafile's size first and its
    // offset 4 bytes later. Hence 154, 204 and 254 for the three offsets.
    EXPECT_EQ(I32At(bytes, 150), int32_t(oak.size()));
    EXPECT_EQ(I32At(bytes, 154), 300) << "the first metafile begins at byte 300";
    // The sign is the mirror mark, so a reader needs the absolute value to find the metafile.
    EXPECT_EQ(I32At(bytes, 204), -int32_t(300 + oak.size())) << "a mirrored symbol stores its offset negated";
    EXPECT_EQ(I32At(bytes, 254), int32_t(300 + oak.size() + fir.size()));
    EXPECT_EQ(bytes.substr(300, oak.size()), oak);
    const TsymbEntry first = ReadSymbolEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + 150);
    // The hot spot is stored in hundredths of the index value: 50 becomes 5000 and 12.34 becomes
    // 1234.
    EXPECT_EQ(first.hotX, 5000);
    EXPECT_EQ(first.hotY, 1234);
    EXPECT_EQ(first.code, 10);
    EXPECT_FLOAT_EQ(first.aspect, 2.0f);
    EXPECT_EQ(first.name, "oak");
    EXPECT_EQ(SymbolSetName(target), "Trees");
}

TEST_F(SymbolFolderTest, UnpackingGivesTheFolderBack) {
    ASSERT_TRUE(PackSymbolFolder(folder.file("trees.syb"), ThreeSymbols()));
    // The closing slash matters, because the index path below is made by plain joining.
    const std::string out = folder.file("unpacked/");
    ASSERT_TRUE(UnpackSymbolSet(folder.file("trees.syb"), out));
    const std::string ini = out + "symbol.ini";
    EXPECT_EQ(Key(ini, "set", "code"), "4711");
    EXPECT_EQ(Key(ini, "set", "name"), "Trees");
    EXPECT_EQ(Key(ini, "set", "entries"), "3");
    EXPECT_EQ(Key(ini, "set", "creator"), "Surveyor");
    // Fractions come back with six decimals, so the text differs from the 45000.5 that was packed
    // although the value is the same.
    EXPECT_EQ(Key(ini, "set", "date"), "45000.500000");
    EXPECT_EQ(Key(ini, "symbol 2", "invert"), "yes");
    EXPECT_EQ(Key(ini, "symbol 1", "invert"), "none");
    EXPECT_EQ(Key(ini, "symbol 1", "hot y"), "12.340000");
    EXPECT_EQ(Key(ini, "symbol 1", "aspect"), "2.000000");
    EXPECT_EQ(Key(ini, "symbol 3", "aspect"), "none") << "an aspect of 0 is not written";
    EXPECT_EQ(Key(ini, "symbol 3", "code"), "30");
    // Unpacked files are named after the symbol's number; the name "fir.emf" does not come back.
    EXPECT_EQ(Key(ini, "symbol 2", "file"), "2.emf");
    EXPECT_EQ(folder.read("unpacked/2.emf"), folder.read("trees/fir.emf"));
    std::vector<std::string> names;
    ListFolderSymbolNames(ini, names);
    EXPECT_EQ(names, (std::vector<std::string>{"oak", "fir", "ash"}));

    // Packed again, the folder gives the same file.
    ASSERT_TRUE(PackSymbolFolder(folder.file("again.syb"), ini));
    // Equal bytes show that nothing the set file holds is lost on the way through the folder. The
    // changed file names and the longer number texts leave no trace in it.
    EXPECT_EQ(folder.read("again.syb"), folder.read("trees.syb"));
}

TEST_F(SymbolFolderTest, AMissingMetafilePacksAsAnEmptyEntry) {
    ASSERT_TRUE(PackSymbolFolder(folder.file("trees.syb"), ThreeSymbols("fir.emf")));
    const std::string bytes = folder.read("trees.syb");
    // The second entry starts at 200. It keeps its place with size 0, and packing still succeeds.
    EXPECT_EQ(I32At(bytes, 200), 0);
    TsymbSet set;
    ASSERT_TRUE(set.Load(folder.file("trees.syb")));
    // Loading leaves the empty entry out, so the codes are 10 and 30 and a position in Entries is
    // no longer the symbol's number in the index.
    EXPECT_EQ(set.Count, 2);
    ASSERT_EQ(set.Entries.size(), 2u);
    EXPECT_EQ(set.Entries[0].code, 10);
    EXPECT_EQ(set.Entries[1].code, 30);
}

TEST_F(SymbolFolderTest, FileNamesThatLeaveTheFolderAreRefused) {
    const std::string ini = ThreeSymbols();
    // The file really exists one level above the set's folder, so the refusal comes from the path
    // and not from a missing file.
    folder.write("secret.emf", Metafile(100, 100));
    IniWriteText(ini, "symbol 3", "file", "../secret.emf");
    ASSERT_TRUE(PackSymbolFolder(folder.file("trees.syb"), ini));
    // The third entry starts at 150 + 2 × 50 = 250. The other symbols are still packed and the
    // call succeeds, so the message is the sign that one was refused.
    EXPECT_EQ(I32At(folder.read("trees.syb"), 250), 0) << "the entry is left empty";
    EXPECT_NE(LastMessage().find("../secret.emf"), std::string::npos) << LastMessage();
}

TEST_F(SymbolFolderTest, AFolderWithoutSymbolsWritesNothing) {
    folder.write("empty/symbol.ini", "[set]\nentries=0\ncode=1\n");
    EXPECT_FALSE(PackSymbolFolder(folder.file("empty.syb"), folder.file("empty/symbol.ini")));
    EXPECT_FALSE(FileIsThere(folder.file("empty.syb")));
    // A count far above the sections the index holds is cut to them.
    folder.write("few/symbol.ini", "[set]\nentries=2000000000\n[symbol 1]\nname=only\n");
    ASSERT_TRUE(PackSymbolFolder(folder.file("few.syb"), folder.file("few/symbol.ini")));
    EXPECT_LE(I32At(folder.read("few.syb"), 54), 2);
}

TEST_F(SymbolFolderTest, UnpackingRefusesFilesWithoutTheMarker) {
    // With 400 bytes the file is longer than a header, so it is not turned down for being short.
    const std::string bad = folder.write("bad.syb", std::string(400, '\x01'));
    EXPECT_FALSE(UnpackSymbolSet(bad, folder.file("out/")));
    EXPECT_FALSE(FileIsThere(folder.file("out/symbol.ini")));
}

TEST_F(SymbolFolderTest, NewSetsAreMadeAndRegistered) {
    ASSERT_TRUE(NewSymbolFolder("Rocks"));
    const std::string ini = ConfigFolder + "symbols/Rocks/symbol.ini";
    EXPECT_EQ(Key(ini, "set", "entries"), "0");
    EXPECT_EQ(Key(ini, "set", "name"), "Rocks");
    EXPECT_EQ(Key(ini, "set", "creator"), "Kartolo");
    // Starting at -1 makes the range check fail if no number was read.
    int32_t code = -1;
    ASSERT_TRUE(ParseInteger(Key(ini, "set", "code"), code));
    EXPECT_GE(code, 0);
    EXPECT_LE(code, kHighestSetCode);
    // The registration maps the set's code to its file, with a macro in place of the configuration
    // folder's path.
    EXPECT_EQ(Key(PathOfConfigFile(), "symbol sets", std::to_string(code)), "<configdir>Rocks.syb");

    // Old messages are cleared so that the one found next belongs to the second attempt.
    platform::ClearRecordedMessages();
    EXPECT_FALSE(NewSymbolFolder("Rocks"));
    EXPECT_NE(LastMessage().find("exists"), std::string::npos);
    EXPECT_EQ(Key(ini, "set", "code"), std::to_string(code)) << "the existing set stays";
    // The names would lead out of the symbols folder, into a subfolder of it, or to no folder of
    // their own. Each must be refused with a message.
    for (const char* name : {"../escape", "a/b", "..", ""}) {
        platform::ClearRecordedMessages();
        EXPECT_FALSE(NewSymbolFolder(name)) << name;
        EXPECT_FALSE(LastMessage().empty()) << name;
    }
    // From symbols/ the name "../escape" would have led to this place.
    EXPECT_FALSE(FileIsThere(ConfigFolder + "escape"));
}

TEST_F(SymbolFolderTest, SymbolsAreAddedWithFreshCodesAndReplacedKeepingTheirs) {
    ASSERT_TRUE(NewSymbolFolder("Marks"));
    const std::string setFolder = ConfigFolder + "symbols/Marks/";
    const std::string ini = setFolder + "symbol.ini";
    const std::string first = folder.write("first.emf", Metafile(1000, 1000));
    const std::string second = folder.write("second.emf", Metafile(2000, 1000));
    // The number after the folder chooses the action: 0 adds a symbol at the end, while a higher
    // number replaces that symbol. Then follow the hot spot and the mirror mark.
    ASSERT_TRUE(AddSymbolToFolder(ini, "cairn", first, setFolder, 0, 50, 100, true));
    ASSERT_TRUE(AddSymbolToFolder(ini, "post", second, setFolder, 0, 10, 20, false));
    EXPECT_EQ(Key(ini, "set", "entries"), "2");
    const std::string code1 = Key(ini, "symbol 1", "code");
    const std::string code2 = Key(ini, "symbol 2", "code");
    EXPECT_NE(code1, code2);
    // The metafile is copied into the set's folder under the symbol's code, so two sources with
    // the same file name do not collide.
    EXPECT_EQ(Key(ini, "symbol 1", "file"), code1 + ".emf");
    EXPECT_EQ(Key(ini, "symbol 1", "hot y"), "100.000000");
    EXPECT_EQ(Key(ini, "symbol 1", "invert"), "yes");
    EXPECT_EQ(folder.read("config/symbols/Marks/" + code1 + ".emf"), folder.read("first.emf"));

    // Replacing keeps the code, so drawings that refer to the symbol by code now show the new
    // picture. The file is overwritten under its old name and the count stays 2.
    ASSERT_TRUE(AddSymbolToFolder(ini, "cairn 2", second, setFolder, 1, 40, 60, false));
    EXPECT_EQ(Key(ini, "set", "entries"), "2");
    EXPECT_EQ(Key(ini, "symbol 1", "code"), code1) << "a replaced symbol keeps its code";
    EXPECT_EQ(Key(ini, "symbol 1", "name"), "cairn 2");
    // The mirror key from the first version has to be taken back; changing only the given values
    // would leave it standing.
    EXPECT_EQ(Key(ini, "symbol 1", "invert"), "none") << "no longer mirrored";
    EXPECT_EQ(folder.read("config/symbols/Marks/" + code1 + ".emf"), folder.read("second.emf"));

    // A source that cannot be read must fail before the count is raised, or the index would
    // promise a third symbol.
    EXPECT_FALSE(AddSymbolToFolder(ini, "ghost", folder.file("missing.emf"), setFolder, 0, 0, 0, false));
    EXPECT_EQ(Key(ini, "set", "entries"), "2");

    const std::string setFile = ConfigFolder + "Marks.syb";
    ASSERT_TRUE(PackSymbolFolder(setFile, ini));
    // Loading also fills the global SymbolState, so the two checks below are valid only after this
    // call. The aspect 2 comes from the metafile's 2000 × 1000, as no aspect was given.
    std::unique_ptr<platform::EnhancedMetafile> symbol = LoadSetSymbol(setFile, std::stoi(code2));
    ASSERT_NE(symbol, nullptr);
    EXPECT_DOUBLE_EQ(SymbolState.hotX, 10);
    EXPECT_DOUBLE_EQ(SymbolState.aspect, 2);
}

TEST_F(SymbolFolderTest, TheConfigurationFolderWinsTheRegistration) {
    ASSERT_TRUE(PackSymbolFolder(BaseFolder + "shipped.syb", ThreeSymbols()));
    ASSERT_TRUE(PackSymbolFolder(ConfigFolder + "own.syb", folder.file("trees/symbol.ini")));
    // The code is changed only after two sets were packed with 4711, so just the third one carries
    // 99. The order of these lines makes the conflict between the first two.
    IniWriteText(folder.file("trees/symbol.ini"), "set", "code", "99");
    ASSERT_TRUE(PackSymbolFolder(BaseFolder + "other.SYB", folder.file("trees/symbol.ini")));
    // A file with the right ending but other contents must not be registered nor stop the search.
    folder.write("program/broken.syb", "not a symbol set");
    RegisterSymbolSets();
    const std::string config = PathOfConfigFile();
    EXPECT_EQ(Key(config, "symbol sets", "4711"), "<configdir>own.syb");
    EXPECT_EQ(Key(config, "symbol sets", "99"), "<base>other.SYB");
    // Four files lead to two entries: the shipped set loses its code to the one in the
    // configuration folder, and the broken file gives none. The ending .SYB in capitals counts as
    // well.
    EXPECT_EQ(platform::GetPrivateProfileSection("symbol sets", config).size(), 2u);
    EXPECT_EQ(ExpandFolderMacro(Key(config, "symbol sets", "4711")), ConfigFolder + "own.syb");
}
