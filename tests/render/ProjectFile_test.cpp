// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ProjectFile.h"

#include "base/bPolyIni.h"
#include "base/nDefault_paths.h"
#include "base/nUnits.h"
#include "data/nIniFile.h"
#include "render/dPaint.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The keys of the project's tables with the kinds of value each takes.
enum class ValueKind { Text, Integer, Real, YesNo, Colour, Path };

// Both names point at string literals, which live as long as the program, so copies of an entry
// stay valid. The kind only steers what ValueOf writes; the agreement test puts every key through
// every typed reader, whatever its kind.
struct ProjectKey {
    const char* section;
    const char* key;
    ValueKind kind;
};

// Entries of one section must stay next to each other: GeneratedProject opens a new header
// whenever the section differs from that of the entry before, so a split section would be written
// twice.
const ProjectKey kProjectKeys[] = {
    {"project", "type", ValueKind::Text},
    {"project", "filename", ValueKind::Path},
    {"project", "root", ValueKind::Path},
    {"project", "paper width", ValueKind::Real},
    {"project", "paper height", ValueKind::Real},
    {"project", "title", ValueKind::Text},
    {"project", "tool", ValueKind::Text},
    {"project", "screen", ValueKind::Text},
    {"project", "template active", ValueKind::YesNo},
    {"map", "metres per pixel", ValueKind::Real},
    {"map", "centre x", ValueKind::Real},
    {"map", "centre y", ValueKind::Real},
    {"map", "pixels per mm", ValueKind::Real},
    {"map", "scale", ValueKind::Real},
    {"map", "x min limit", ValueKind::Real},
    {"map", "width", ValueKind::Integer},
    {"map", "layers", ValueKind::Integer},
    {"map", "backgrounds", ValueKind::Integer},
    {"map", "image", ValueKind::Path},
    {"map", "background colour", ValueKind::Colour},
    {"map", "furniture mode", ValueKind::Integer},
    {"map", "style set", ValueKind::Path},
    {"projection", "code", ValueKind::Integer},
    {"units", "linear unit", ValueKind::Integer},
    {"map-layer 1", "name", ValueKind::Text},
    {"map-layer 1", "hidden", ValueKind::YesNo},
    {"map-layer 1", "mode", ValueKind::Text},
    {"map-layer 1", "drop in", ValueKind::Real},
    {"map-layer 1", "drop out", ValueKind::Real},
    {"map-layer 1", "file type", ValueKind::Text},
    {"map-layer 1", "files", ValueKind::Integer},
    {"map-layer 1", "file 1", ValueKind::Path},
    {"map-layer 1", "styles", ValueKind::Path},
    {"map-layer 1", "style choice", ValueKind::Text},
    {"map-layer 1", "label", ValueKind::Text},
    {"map-layer 1", "label size", ValueKind::Real},
    {"map-layer 1", "label colour", ValueKind::Colour},
    {"map-layer 1", "label justify", ValueKind::Text},
    {"map-layer 1", "hit-able", ValueKind::YesNo},
    {"map-layer 1", "filtered ids", ValueKind::Text},
    {"map-layer 1", "mask", ValueKind::Integer},
    {"map-layer 2", "Boundary style", ValueKind::Integer},
    {"map-layer 2", "colour", ValueKind::Colour},
    {"map-layer 2", "intensity", ValueKind::Integer},
};

// Values as people and the program write them: plain, with a comment, quoted, with blanks,
// colours in all three forms, reals in fixed and scientific form, texts past the 254-character
// cut, and words the typed readers must refuse.
std::string ValueOf(ValueKind kind, std::mt19937& random) {
    // Draws one of the choices with equal chance. The upper bound is inclusive, hence size - 1; an
    // empty list would wrap round to a huge index, so each call must offer at least one choice.
    const auto pick = [&random](std::vector<std::string> choices) {
        return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
    };
    // Drawn before the switch, so the generator advances by this step for the kinds that don't use
    // the number too. The range takes in negatives: -50 becomes "-50.250000" as a real.
    const std::string number = std::to_string(std::uniform_int_distribution<int>(-50, 5000)(random));
    switch (kind) {
    case ValueKind::Integer:
        return pick({number, " " + number, number + " // count", "$1F", "x", "", "12abc", "none"});
    case ValueKind::Real:
        // "1e400" is beyond the range of a double and "7,5" has a decimal comma, so overflow and a
        // half-readable number are both put to the two readers.
        return pick({number + ".250000", "1.5E-3", "-0.000001", "3.5 // screen", "7,5", "", "none",
                     "\"12.5\"", "1e400"});
    case ValueKind::YesNo:
        return pick({"yes", "Yes", "YES", "no", "y", "true", "", "'yes'", "yes // shown"});
    case ValueKind::Colour:
        return pick({number, "255,0,128", " 10, 20 ,30", "red", "Light Gray", "none", "black", "", "1,2",
                     "blue // sea"});
    case ValueKind::Path:
        return pick({"c:\\maps\\roads.dra", "roads.dra", "\"c:\\my maps\\a b.dra\"", "none", "",
                     "http://host/a.dra", "../data/x.stl // moved"});
    case ValueKind::Text:
        // "Centre" and "centre" differ only in case, which matters to the lower-casing reads;
        // "\"half" opens a quote that is never closed.
        return pick({"map", "Object ID", "Display label", "page", "no label", "-2", "Centre", "centre",
                     "a // b // c", "'quoted'", "\"half", std::string(300, 'w'), "  blanks  ", "é ü ß"});
    }
    // Each kind returns from its own case, so this serves only a value outside the enumeration.
    return {};
}

// One project as the program writes it, or as a hand-edited copy: the first spelling of each
// section, then its keys in a random order; some keys are left out.
std::string GeneratedProject(std::mt19937& random) {
    std::string text;
    // Starts empty, which no section name is, so the first entry opens a header too.
    std::string currentSection;
    // Varies how a header is spelt: half of them get a capital first letter and about one in ten
    // gets blanks inside the brackets, so "map-layer 1" may appear as "[ Map-layer 1 ]".
    const auto headerOf = [&random](const std::string& section) {
        const bool capital = std::bernoulli_distribution(0.5)(random);
        std::string name = section;
        if (capital)
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return std::bernoulli_distribution(0.1)(random) ? "[ " + name + " ]" : "[" + name + "]";
    };
    // Keys follow the order of the table; chance decides only the spelling, the value and whether
    // a key is there.
    for (const ProjectKey& entry : kProjectKeys) {
        // The comparison is by text, because currentSection is a std::string; two plain char
        // pointers would be compared by address.
        if (entry.section != currentSection) {
            currentSection = entry.section;
            text +=
                (std::bernoulli_distribution(0.3)(random) ? "\r\n" : "\n") + headerOf(currentSection) + "\n";
            if (std::bernoulli_distribution(0.2)(random))
                text += "; a comment line\n";
        }
        // The header is already written at this point, so leaving out a key never moves the
        // following ones into the wrong section.
        if (std::bernoulli_distribution(0.15)(random))
            continue;
        const std::string separator = std::bernoulli_distribution(0.15)(random) ? " = " : "=";
        text += std::string(entry.key) + separator + ValueOf(entry.kind, random) + "\n";
    }
    return text;
}

} // namespace

// Every key of many generated projects, and keys that are missing, read the same through the
// in-memory project as through the profile readers.
TEST(ProjectFile, InMemoryReadsAgreeWithProfileReadsOnGeneratedProjects) {
    testsupport::TempFolder folder;
    // The prefix is shared by the whole process and the profile reads obey it while ProjectText
    // does not, so it has to be empty before the two are compared.
    SetIniKeyPrefix("");
    // A fixed seed repeats the same projects on each run with one standard library. The
    // distributions may be implemented differently in another library, so no check here may rely
    // on a particular generated value.
    std::mt19937 random(20260101);
    int rawDifferences = 0;
    for (int round = 0; round < 150; ++round) {
        // Each round writes a file of its own name, so a profile read can't meet the text of an
        // earlier round.
        const std::string path =
            folder.write("project" + std::to_string(round) + ".geo", GeneratedProject(random));
        const TmyIniFile project(path);
        std::vector<ProjectKey> keys(std::begin(kProjectKeys), std::end(kProjectKeys));
        // No generated project has this section, so both ways of reading must come to the same
        // default.
        keys.push_back({"map-layer 3", "files", ValueKind::Integer});
        // Upper-case section and key: the two ways must treat the case of names alike, also when
        // the file spells them differently.
        keys.push_back({"MAP", "LAYERS", ValueKind::Integer});
        keys.push_back({"Map-Layer 1", "Label", ValueKind::Text});
        for (const ProjectKey& entry : keys) {
            std::string raw;
            project.ReadString(entry.section, entry.key, raw, "none");
            std::string plain;
            IniText(path, entry.section, entry.key, plain);
            // Counts texts that differ before any typed read. The 44 table keys and 3 extra ones
            // over 150 rounds make 7050 comparisons, of which more than 500 must differ at the
            // end; otherwise the generated values would be too plain to test much.
            rawDifferences += raw != plain ? 1 : 0;
            // Stays in force to the end of this pass of the loop, so it must come before the
            // expectations whose failures it labels with section, key and file.
            SCOPED_TRACE(std::string(entry.section) + " / " + entry.key + " in " + path);
            std::string profileText, memoryText;
            IniText(path, entry.section, entry.key, profileText);
            EXPECT_EQ(ProjectText(project, entry.section, entry.key), profileText);
            // Overwrites profileText, so the comparison with ProjectText has to be made before
            // this call.
            IniLowerOr(path, entry.section, entry.key, profileText, "dflt");
            ProjectLowerOr(project, entry.section, entry.key, memoryText, "dflt");
            EXPECT_EQ(memoryText, profileText);
            EXPECT_EQ(ProjectColour(project, entry.section, entry.key),
                      IniColour(path, entry.section, entry.key));
            EXPECT_EQ(ProjectColourOr(project, entry.section, entry.key, -7),
                      IniColourOr(path, entry.section, entry.key, -7));
            // No generated text spells -7.5, so this default can't be mistaken for a value that
            // was read.
            EXPECT_EQ(ProjectDoubleOr(project, entry.section, entry.key, -7.5),
                      IniDoubleOr(path, entry.section, entry.key, -7.5));
            // Asked with both defaults, because a reader that answers a fixed false to a word it
            // doesn't know would match the default in one of the two calls and go unnoticed.
            EXPECT_EQ(ProjectYesNo(project, entry.section, entry.key, true),
                      IniYesNo(path, entry.section, entry.key, true));
            EXPECT_EQ(ProjectYesNo(project, entry.section, entry.key, false),
                      IniYesNo(path, entry.section, entry.key, false));
        }
    }
    // The stored texts themselves differ often (blanks, quotes, comments, long texts): the typed
    // reads above are what makes the two roads agree.
    EXPECT_GT(rawDifferences, 500);
}

TEST(ProjectFile, SectionWrittenCapitalisedIsReadInLowerCase) {
    testsupport::TempFolder folder;
    const TmyIniFile project(
        folder.write("p.geo", "[Map]\nlayers=3\n[Map-layer 2]\nlabel=Object ID\n[Project]\ntype=page\n"));
    EXPECT_EQ(ProjectLayerCount(project), 3);
    // LayerSectionName gives "map-layer 2" while the file has "[Map-layer 2]", so the lookup must
    // bridge the difference in case.
    EXPECT_EQ(ProjectText(project, LayerSectionName(2), "label"), "Object ID");
    EXPECT_EQ(ProjectText(project, "project", "type"), "page");
    EXPECT_EQ(LayerSectionName(2), "map-layer 2");
}

TEST(ProjectFile, MissingAndZeroValuesTakeTheirDefaults) {
    testsupport::TempFolder folder;
    // The section is there and only the keys are missing, so these are the defaults for an absent
    // key.
    const TmyIniFile bare(folder.write("bare.geo", "[map]\nscale=5000\n"));
    EXPECT_EQ(ProjectFurnitureMode(bare), 0);
    EXPECT_EQ(ProjectLayerCount(bare), 0);
    EXPECT_DOUBLE_EQ(ProjectPixelsPerMM(bare, 4.2), 4.2);
    EXPECT_EQ(ProjectText(bare, "map", "image"), "none");

    const TmyIniFile zero(folder.write("zero.geo", "[map]\npixels per mm=0\nfurniture mode=2\n"));
    // A key that is present but 0 does not take the caller's 4.2, as a missing one does, but 3.5;
    // the negative value below is treated the same way.
    EXPECT_DOUBLE_EQ(ProjectPixelsPerMM(zero, 4.2), 3.5);
    EXPECT_EQ(ProjectFurnitureMode(zero), 2);
    const TmyIniFile negative(folder.write("negative.geo", "[map]\npixels per mm=-2\n"));
    EXPECT_DOUBLE_EQ(ProjectPixelsPerMM(negative, 4.2), 3.5);
}

TEST(ProjectFile, FileCountWithAGapNamesOnlyTheCountedFiles) {
    testsupport::TempFolder folder;
    const TmyIniFile project(folder.write(
        "p.geo",
        "[Map-layer 1]\nfiles=2\nfile 1=roads.dra\nfile 3=rivers.dra\n[Map-layer 2]\nfiles=1000000000\n"
        "file 2=b.dra\n[Map-layer 3]\nfile 1=a.dra\n"));
    // The count fixes the length: 2 gives slots 1 and 2. Slot 2 has no key and reads "none",
    // keeping later names at their own numbers, and "file 3" lies beyond the count.
    EXPECT_EQ(LayerFileNames(project, "map-layer 1"), (std::vector<std::string>{"roads.dra", "none"}));
    // A damaged count reads no further than the keys there are.
    EXPECT_EQ(LayerFileNames(project, "map-layer 2"), (std::vector<std::string>{"none", "b.dra"}));
    // Without a "files" key the count is nothing, so "file 1" is not listed although it is there.
    EXPECT_TRUE(LayerFileNames(project, "map-layer 3").empty());
}

// While alternate 2 is in force the profile reads of a layer try "2-" keys first; the in-memory
// reads never do.
TEST(ProjectFile, AlternatePrefixAppliesToProfileReadsOnly) {
    testsupport::TempFolder folder;
    folder.write("near.stl", "x");
    folder.write("far.stl", "x");
    const std::string path = folder.write(
        "p.geo", "[Map-layer 1]\nstyles=far.stl\n2-styles=near.stl\nlabel=Area\n2-label=Object ID\n");
    const TmyIniFile project(path);
    // Set after the project was loaded and left in force for the in-memory read below, which must
    // still give the plain "Area".
    SetIniKeyPrefix("2");
    std::string styles;
    LayerStyleFile(path, "map-layer 1", styles);
    EXPECT_EQ(styles, folder.file("near.stl"));
    std::string label;
    IniText(path, "map-layer 1", "label", label);
    EXPECT_EQ(label, "Object ID");
    EXPECT_EQ(ProjectText(project, "map-layer 1", "label"), "Area");
    // Serves the second half of the test and also leaves no prefix behind for later tests. The
    // checks above are EXPECT, not ASSERT, so a failure still reaches this line.
    SetIniKeyPrefix("");
    LayerStyleFile(path, "map-layer 1", styles);
    EXPECT_EQ(styles, folder.file("far.stl"));
}

// Under each prefix the prefixed in-memory read answers as the profile read: a prefixed key
// that reads "none" gives way to the plain key, one that only starts with it does not.
TEST(ProjectFile, PrefixedReadsAgreeWithTheProfileReadUnderEachPrefix) {
    testsupport::TempFolder folder;
    // Each prefix meets its own case: 2 a plain "none", 3 a "none" with a comment after it, 4
    // quotes and blanks, 5 an empty value under an upper-case key, 6 a text of 300 characters.
    const std::string path = folder.write("p.geo", "[Project]\n2-filename=none\nfilename=plain.geo\n"
                                                   "3-filename=none // kept\n4-filename= \"quoted.geo\" \n"
                                                   "5-FILENAME=\n"
                                                   "[ map-layer 1 ]\n2-label = Object ID // a comment\n"
                                                   "label=Area\n6-label=" +
                                                       std::string(300, 'w') + "\n");
    const TmyIniFile project(path);
    const std::pair<const char*, const char*> keys[] = {
        {"project", "filename"}, {"map-layer 1", "label"}, {"map-layer 1", "missing"}};
    // The empty prefix and 7, which has no keys in the file, must both end at the plain keys.
    for (const char* prefix : {"", "2", "3", "4", "5", "6", "7"}) {
        SetIniKeyPrefix(prefix);
        for (const auto& [section, key] : keys) {
            std::string profile;
            IniText(path, section, key, profile);
            EXPECT_EQ(ProjectPrefixedText(project, section, key), profile)
                << "prefix " << prefix << ": [" << section << "] " << key;
        }
    }
    SetIniKeyPrefix("");
}

// The word is passed in mixed case, as the project file spells it, so a caller need not lower-case
// it first.
TEST(ProjectFile, LabelWordIsLowerCasedBeforeItNamesAKind) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("p.geo", "[Map-layer 1]\nlabel=Object ID\n");
    EXPECT_EQ(LabelKindOf(path, "Object ID", "map-layer 1"), LabelObjectId);
}

// A drawing reads each layer's unit settings from the project in memory: they must be the ones
// the profile readers give for the file, whatever form the keys take.
TEST(ProjectFile, UnitsFromTheProjectInMemoryAreThoseOfTheFile) {
    testsupport::TempFolder folder;
    // The texts run from no settings at all, through plain numbers, to other spellings of the
    // names and values that are not plain integers, such as "x", "1,2,3", a quoted 3 and "red".
    for (const char* text :
         {"", "[units]\nlinear unit=2\narea unit=4\nlinear dec places=3\nlat/long format=2\npaper unit=1\n",
          "[Units]\n Area Unit = 0 \narea dec places=x\npaper size "
          "unit=1,2,3\n[Projection]\ncode=100\nellipsoid=7\n",
          "[units]\nlinear unit=\"3\"\n[projection]\ncode=red\n"}) {
        const std::string path = folder.write("units.geo", text);
        // The same file name is written again for each text, so anything remembered from the
        // previous one must go before the profile read.
        FlushIniCache();
        LoadUnitSettings(path, "units", true);
        const std::vector<int> fromFile = {PaperUnit,      PaperSizeUnit,  LinearUnit,
                                           LinearDecimals, AreaUnit,       AreaDecimals,
                                           LatLongFormat,  ProjectionCode, Ellipsoid};
        // The settings are globals already holding the file's values. Overwriting them with -9
        // makes a setting that UseProjectUnits leaves alone show up, where otherwise the old value
        // would pass the comparison.
        PaperUnit = PaperSizeUnit = LinearUnit = LinearDecimals = AreaUnit = AreaDecimals = LatLongFormat =
            -9;
        ProjectionCode = Ellipsoid = -9;
        // The temporary project lives until the end of the whole statement, so it is still there
        // while UseProjectUnits runs.
        UseProjectUnits(ReadProjectUnits(TmyIniFile(path)));
        // Must list the settings in the same order as fromFile, since the vectors are compared by
        // position.
        const std::vector<int> fromMemory = {PaperUnit,      PaperSizeUnit,  LinearUnit,
                                             LinearDecimals, AreaUnit,       AreaDecimals,
                                             LatLongFormat,  ProjectionCode, Ellipsoid};
        EXPECT_EQ(fromMemory, fromFile) << text;
    }
    // Loads the units from an empty project, so that the last text's settings don't stay in the
    // globals for later tests.
    LoadUnitSettings(folder.write("none.geo", ""), "units", true);
}
