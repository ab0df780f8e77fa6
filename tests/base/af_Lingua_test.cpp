// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_Lingua.h"

#include "platform/Locale.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Checks the translation of words through an ini dictionary and the filling of placeholders from
// the public fields of a Tlingua. Unknown words stand for themselves and are added to a writable
// dictionary, whose file is complete once the Tlingua is gone. Local turns every dot of an
// expected text into the locale's decimal separator, so it suits only texts whose dots all belong
// to numbers.
std::string Local(std::string text) {
    for (char& c : text) {
        if (c == '.')
            c = platform::LocaleDecimalSeparator();
    }
    return text;
}

} // namespace

TEST(Lingua, WithoutDictionaryWordsStandForThemselves) {
    Tlingua lingua;
    std::string text;
    lingua.TranslateWord("Choose file type", text);
    EXPECT_EQ(text, "Choose file type");
}

TEST(Lingua, UnknownWordsAreAddedAsTheirOwnTranslation) {
    TempFolder folder;
    const std::string file = folder.write("words.ini", "[words]\nSave as=Enregistrer sous\n");
    {
        // The inner scope ends the life of lingua before the file is read back, so the added word
        // must be on disk by then.
        Tlingua lingua;
        lingua.AttachDictionary(std::make_unique<TiniCache>(file), false);
        std::string text;
        lingua.TranslateWord("Save as", text);
        EXPECT_EQ(text, "Enregistrer sous");
        lingua.Translate("", "Choose file type", text);
        EXPECT_EQ(text, "Choose file type");
    }
    EXPECT_EQ(folder.read("words.ini"), "[words]\nSave as=Enregistrer sous\nChoose file type=Choose file type\n\n");
}

TEST(Lingua, ReadOnlyDictionaryIsNeverWritten) {
    TempFolder folder;
    const std::string file = folder.write("words.ini", "[words]\n");
    {
        Tlingua lingua;
        lingua.AttachDictionary(std::make_unique<TiniCache>(file), true);
        std::string text;
        lingua.TranslateWord("New", text);
        EXPECT_EQ(text, "New");
    }
    // Not even the closing blank line of a saved section appears, so the file was not rewritten at
    // all.
    EXPECT_EQ(folder.read("words.ini"), "[words]\n");
}

TEST(Lingua, Placeholders) {
    Tlingua lingua;
    lingua.area = 25000;
    lingua.length = 12.345;
    lingua.uid = 77;
    lingua.sid = "S1";
    lingua.feature = "Field";
    lingua.data = {"OWNER=Smith", "CROP=wheat"};
    std::string result;
    lingua.ExpandPlaceholders("{m2} and {m2}", result);
    // Only the first {m2} is filled; a repeated one stays as typed.
    EXPECT_EQ(result, Local("25000.00 and {m2}"));
    lingua.ExpandPlaceholders("{hectares} ha, {acres} ac, {metres} m", result);
    // 25000 square metres are 2.5 hectares, and divided by about 4046.86 they give 6.18 acres.
    EXPECT_EQ(result, Local("2.50 ha, 6.18 ac, 12.35 m"));
    lingua.ExpandPlaceholders("{feature} {sid} {uid}", result);
    EXPECT_EQ(result, "Field S1 77");
    lingua.ExpandPlaceholders("{data:OWNER} / {data:OWNER} / {data:CROP} / {data:NONE}.", result);
    // Data placeholders, unlike {m2}, are filled at each occurrence, and a name without an entry
    // gives empty text.
    EXPECT_EQ(result, "Smith / Smith / wheat / .");
    lingua.ExpandPlaceholders("open {data:OWNER", result);
    // Without the closing brace the name itself remains, not the value "Smith".
    EXPECT_EQ(result, "open OWNER");
    lingua.ResetCaptionContext();
    lingua.ExpandPlaceholders("{m2}|{feature}|{data:OWNER}", result);
    EXPECT_EQ(result, Local("0.00||"));
}
