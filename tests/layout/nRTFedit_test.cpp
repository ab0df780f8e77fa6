// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nRTFedit.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// An absent key comes back as "<missing>", so a test can tell it from a key stored with an empty
// value.
std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
    return platform::ReadProfileValue(file, section, key).value_or("<missing>");
}

// Counts the section's lines that begin with "block ". The rfind from position 0 matches at the
// start only, so "data size" and "type" lines are not counted.
int BlockKeys(const std::string& file, const std::string& section) {
    int count = 0;
    for (const std::string& line : platform::GetPrivateProfileSection(section, file))
        if (line.rfind("block ", 0) == 0)
            ++count;
    return count;
}

// Byte k is the letter k % 26. Because 80 is no multiple of 26, neighbouring blocks start at
// different letters (block 0 with 'a', block 1 with 'c'), so blocks read back in the wrong order
// would show.
std::string Text(size_t size) {
    std::string text;
    for (size_t k = 0; k < size; ++k)
        text += static_cast<char>('a' + k % 26);
    return text;
}

struct BlockCase {
    const char* label;
    size_t size;
    int blocks;
    // Length of the block numbered blocks - 1. It is not looked at when blocks is 0.
    size_t lastBlockBytes;
};

// googletest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.label;
}

// Each size gets a fresh folder. The folder member has to stand before ini, because members are
// initialised in the order of declaration and ini asks the folder for its path.
class RtfBlocks : public ::testing::TestWithParam<BlockCase> {
protected:
    testsupport::TempFolder folder;
    std::string ini = folder.file("page.geo");
};

// Checks the stored layout as well as the round trip, since a writer and a reader that share a
// mistake would still agree. For 81 bytes the section must hold "data size" 81, 80 bytes in block
// 0 and 1 byte in block 1.
TEST_P(RtfBlocks, StoreTheStreamInBlocksOfEightyBytesAndReadItBack) {
    const BlockCase& c = GetParam();
    const std::string stream = Text(c.size);
    ASSERT_TRUE(WriteRtfBlocks(ini, "Map-box 1", stream));
    EXPECT_EQ(Stored(ini, "Map-box 1", "data size"), std::to_string(c.size));
    EXPECT_EQ(BlockKeys(ini, "Map-box 1"), c.blocks);
    // An empty stream has no last block; without the condition the key would be "block -1".
    if (c.blocks > 0)
        EXPECT_EQ(Stored(ini, "Map-box 1", "block " + std::to_string(c.blocks - 1)).size(), c.lastBlockBytes);
    platform::MemoryStream read;
    ReadRtfBlocks(ini, "Map-box 1", read);
    EXPECT_EQ(read.Bytes(), stream);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RtfBlocks,
                         ::testing::Values(BlockCase{"empty", 0, 0, 0}, BlockCase{"one full block", 80, 1, 80},
                                           BlockCase{"one byte over", 81, 2, 1},
                                           BlockCase{"two full blocks", 160, 2, 80}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "one
                             // full block" becomes one_full_block. The labels must stay distinct
                             // after this change as well.
                             std::string name = info.param.label;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// The round trip is not exact to the byte for such streams. CR is stored as character 208 and LF
// as 207, each two bytes in UTF-8; a zero byte shares 208 with CR and therefore returns as CR. Raw
// bytes 207 and 208 become the RTF escapes \'cf and \'d0 and stay in that form when read.
TEST(RtfBlockStore, LineEndsAndZerosAreStoredAsTheirStandInsAndRawHighBytesAsEscapes) {
    testsupport::TempFolder folder;
    const std::string ini = folder.file("page.geo");
    // The zero is appended as a single char, because a zero inside the literal would end the
    // string there.
    const std::string stream = std::string("a\r\nb") + '\0' + "c" + static_cast<char>(207) + static_cast<char>(208);
    ASSERT_TRUE(WriteRtfBlocks(ini, "Map-box 1", stream));
    // 207 and 208 in the block are the line ends; the stream's own 207 and 208 are escapes.
    EXPECT_EQ(Stored(ini, "Map-box 1", "block 0"), "a\xC3\x90\xC3\x8F" "b\xC3\x90" "c\\'cf\\'d0");
    platform::MemoryStream read;
    ReadRtfBlocks(ini, "Map-box 1", read);
    EXPECT_EQ(read.Bytes(), "a\r\nb\rc\\'cf\\'d0");
    // The file stays valid UTF-8 text.
    EXPECT_TRUE(platform::IsValidUtf8(folder.read("page.geo")));
}

// Profile files commonly lose blanks at the ends of a value and quotes around it, so this stream
// puts both where a block begins or ends.
TEST(RtfBlockStore, KeepsBlanksAtBlockEdgesAndQuotesInsideBlocks) {
    testsupport::TempFolder folder;
    const std::string ini = folder.file("page.geo");
    // The lengths place the block border on purpose: 15 characters, 64 blanks and the quote make
    // exactly 80. Block 0 thus starts with blanks and ends with a quote, and block 1 is "  tail  "
    // with blanks at both ends.
    std::string stream = "  \"quoted\" text" + std::string(64, ' ') + "\"" + "  tail  ";
    ASSERT_TRUE(WriteRtfBlocks(ini, "Map-box 2", stream));
    platform::MemoryStream read;
    ReadRtfBlocks(ini, "Map-box 2", read);
    EXPECT_EQ(read.Bytes(), stream);
}

// The first text fills blocks 0 to 39, the second only blocks 0 and 1 (80 and 10 bytes). Blocks 2
// to 39 must go, while keys that do not belong to the stream stay.
TEST(RtfBlockStore, AShorterTextLeavesNoBlockOfTheLongerOne) {
    testsupport::TempFolder folder;
    const std::string ini = folder.file("page.geo");
    // Written ahead of the blocks, so that the check on "type" below proves that rewriting the
    // text does not clear the whole section.
    IniWriteText(ini, "Map-box 1", "type", "rtf panel");
    ASSERT_TRUE(WriteRtfBlocks(ini, "Map-box 1", Text(80 * 40)));
    EXPECT_EQ(BlockKeys(ini, "Map-box 1"), 40);
    ASSERT_TRUE(WriteRtfBlocks(ini, "Map-box 1", Text(90)));
    EXPECT_EQ(BlockKeys(ini, "Map-box 1"), 2);
    EXPECT_EQ(Stored(ini, "Map-box 1", "block 31"), "<missing>");
    EXPECT_EQ(Stored(ini, "Map-box 1", "type"), "rtf panel");
    platform::MemoryStream read;
    ReadRtfBlocks(ini, "Map-box 1", read);
    EXPECT_EQ(read.Bytes(), Text(90));
}

// The stored size is not believed beyond what the blocks can hold. The first section claims a size
// too large for 32 bits with a single block of three characters, the second a negative size.
TEST(RtfBlockStore, ADamagedSizeReadsNoMoreThanTheSectionHolds) {
    testsupport::TempFolder folder;
    const std::string ini = folder.write("page.geo", "[Map-box 1]\ndata size=99999999999\nblock 0=\"abc\"\n"
                                                     "[Map-box 2]\ndata size=-5\nblock 0=\"abc\"\n");
    platform::MemoryStream read;
    ReadRtfBlocks(ini, "Map-box 1", read);
    EXPECT_LE(read.Size(), 2 * 80);
    // A block shorter than its place is filled up with blanks, so bytes behind "abc" read as
    // spaces.
    EXPECT_EQ(read.Bytes().substr(0, 5), "abc  ");
    // The stream still holds the bytes of the first section here; size 0 shows that reading
    // replaces the old content even if there is nothing to read. The same must hold for Map-box 3,
    // which does not exist.
    ReadRtfBlocks(ini, "Map-box 2", read);
    EXPECT_EQ(read.Size(), 0);
    ReadRtfBlocks(ini, "Map-box 3", read);
    EXPECT_EQ(read.Size(), 0);
}

TEST(RtfBlockStore, SavesTheStoredStreamToAFile) {
    testsupport::TempFolder folder;
    const std::string ini = folder.file("page.geo");
    ASSERT_TRUE(WriteRtfBlocks(ini, "Map-box 1", "{\\rtf1 \\pard hello\\par }"));
    ASSERT_TRUE(SaveRichTextFile(ini, "Map-box 1", folder.file("out.rtf")));
    EXPECT_EQ(folder.read("out.rtf"), "{\\rtf1 \\pard hello\\par }");
    // A section without a stored stream is reported as a failure, not as a successfully saved
    // empty file.
    EXPECT_FALSE(SaveRichTextFile(ini, "Map-box 9", folder.file("none.rtf")));
}

// ---- the RTF subset of the control

QTextCharFormat FormatAt(const QTextDocument& document, int position) {
    // QTextCursor takes only a non-const document. The cast is harmless here because the cursor is
    // moved and read but never edits.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // wanted one: position 4 puts it at 5 and reads the 'b' of "bold".
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Loads RTF, checks the resulting document, then writes it and loads it again. The second document
// is compared with the first, not the RTF texts with each other, since the writer is free to word
// the same formatting differently.
TEST(RtfDocument, ReadsAttributesGroupsAndTablesAndWritesThemBack) {
    testsupport::QtTestApp();
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\froman Times New Roman;}}"
                            "{\\colortbl ;\\red255\\green0\\blue0;}"
                            "{\\*\\generator hidden;}\\pard\\qc\\fs40 Big {\\b bold {\\i both} only}\\par"
                            "\\pard\\f1\\cf1\\ul red\\ul0  caf\\'e9 \\{x\\}\\par}";
    QTextDocument document;
    LoadRtfIntoDocument(rtf, document);
    // Both paragraphs end in \par, yet the last one must not open an empty third block.
    ASSERT_EQ(document.blockCount(), 2);
    EXPECT_EQ(document.firstBlock().text(), "Big bold both only");
    EXPECT_EQ(document.lastBlock().text(), QString::fromUtf8("red caf\xC3\xA9 {x}"));
    EXPECT_EQ(document.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(FormatAt(document, 0).fontPointSize(), 20);
    EXPECT_EQ(FormatAt(document, 0).fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatAt(document, 4).fontWeight(), QFont::Bold);    // "bold"
    EXPECT_TRUE(FormatAt(document, 9).fontItalic());               // "both"
    EXPECT_EQ(FormatAt(document, 14).fontWeight(), QFont::Bold);   // "only" keeps the outer group's bold
    EXPECT_FALSE(FormatAt(document, 14).fontItalic());
    // The first block has 18 characters and a separator, so this is 19. Positions in FormatAt
    // count through the whole document, not within a block.
    const int second = document.lastBlock().position();
    EXPECT_TRUE(FormatAt(document, second).fontUnderline());
    EXPECT_EQ(FormatAt(document, second).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(document, second).fontFamilies().toStringList().value(0), "Times New Roman");

    QTextDocument again;
    LoadRtfIntoDocument(DocumentToRtf(document), again);
    EXPECT_EQ(again.toPlainText(), document.toPlainText());
    // One position from each run: plain, bold, bold italic, bold again, the underlined red word,
    // and the 'a' of the accented word, where the underline has ended.
    for (const int position : {0, 4, 9, 14, second, second + 5}) {
        EXPECT_EQ(FormatAt(again, position).fontWeight(), FormatAt(document, position).fontWeight()) << position;
        EXPECT_EQ(FormatAt(again, position).fontItalic(), FormatAt(document, position).fontItalic()) << position;
        EXPECT_EQ(FormatAt(again, position).fontUnderline(), FormatAt(document, position).fontUnderline());
        EXPECT_EQ(FormatAt(again, position).fontPointSize(), FormatAt(document, position).fontPointSize());
        EXPECT_EQ(FormatAt(again, position).foreground().color(), FormatAt(document, position).foreground().color());
    }
    EXPECT_EQ(again.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// `unrtf --text` prints the text of a stream in Latin-1 after a header of "###" lines and a
// line of dashes.
std::string UnrtfText(const std::string& file) {
    // Needs the unrtf program on the search path. If it cannot start or takes over 20 seconds, the
    // returned text matches no expected one and the test fails with a readable reason.
    QProcess process;
    process.start("unrtf", {"--text", QString::fromStdString(file)});
    if (!process.waitForFinished(20000))
        return "<unrtf did not run>";
    std::string text;
    // Decoding as Latin-1 and converting with toStdString gives UTF-8 to compare with. Each kept
    // line is followed by "|", so line breaks show in the result; a text line made of dashes alone
    // would be dropped with the header.
    for (const QString& line : QString::fromLatin1(process.readAllStandardOutput()).split('\n'))
        if (!line.startsWith("###") && !line.trimmed().isEmpty() && line.count('-') != line.size())
            text += line.trimmed().toStdString() + "|";
    return text;
}

// Reading back with our own loader could hide a mistake made in both directions, so a separate
// program judges the output. The text has braces and a backslash, which RTF uses as syntax, and
// two characters outside ASCII.
TEST(RtfDocument, WhatItWritesReadsAsTheSameTextInAnotherReader) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("Survey of ");
    cursor.insertText("North {Field}", bold);
    cursor.insertBlock();
    cursor.insertText(QString::fromUtf8("back\\slash 25\xC2\xB0 caf\xC3\xA9"));
    const std::string file = folder.write("ours.rtf", DocumentToRtf(document));
    EXPECT_EQ(UnrtfText(file), "Survey of North {Field}|back\\slash 25\xC2\xB0 caf\xC3\xA9|");
}

// ---- the frame

class RichTextFrame : public ::testing::Test {
protected:
    // A QWidget may not be built before the QApplication exists, so this runs ahead of each test
    // body.
    void SetUp() override { testsupport::QtTestApp(); }

    // Selects the characters from `from` up to but not including `to`. textCursor() returns a
    // copy, so the selection takes effect only when the cursor is set back on the edit.
    void Select(TRTFeditor& frame, int from, int to) {
        QTextCursor cursor = frame.RichEdit->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        frame.RichEdit->setTextCursor(cursor);
    }

    testsupport::TempFolder folder;
    std::string ini = folder.file("page.geo");
};

TEST_F(RichTextFrame, StartsWithItsListsAndAnEmptyText) {
    TRTFeditor frame;
    EXPECT_EQ(frame.SizeList->count(), 17);
    // Text without a size of its own gets this one; the next test finds 11 points again on the
    // word "end" after loading.
    EXPECT_EQ(frame.SizeList->currentText(), "11");
    EXPECT_EQ(frame.ColourList->count(), 5);
    EXPECT_EQ(frame.SymbolList->count(), 12);
    EXPECT_EQ(frame.SymbolList->itemText(0), QString::fromUtf8("\xC2\xA9"));
    EXPECT_TRUE(frame.RichEdit->document()->isEmpty());
    EXPECT_EQ(frame.typeWord, "17");
    EXPECT_TRUE(frame.LeftRadio->isChecked());
}

// Characters 6 to 9 are "bold". The check box and the radio button are clicked, which goes through
// their signals, while the lists are set in code and their handlers are then called directly.
TEST_F(RichTextFrame, FormattingGoesOntoTheSelectionAndIsStored) {
    TRTFeditor frame;
    frame.resize(400, 300);
    frame.RichEdit->setPlainText("plain bold end");
    Select(frame, 6, 10);
    frame.BoldCheck->click();
    frame.SizeList->setCurrentText("20");
    frame.SizeChange();
    frame.ColourList->setCurrentIndex(1);
    frame.ColourChange();
    frame.CentreRadio->click();
    // The frame shows the selection's attributes.
    Select(frame, 7, 8);
    EXPECT_TRUE(frame.BoldCheck->isChecked());
    EXPECT_EQ(frame.SizeList->currentText(), "20");
    EXPECT_EQ(frame.ColourList->currentIndex(), 1);
    EXPECT_TRUE(frame.CentreRadio->isChecked());
    // Moving to a plain character must also take the marks back, not only set them.
    Select(frame, 1, 2);
    EXPECT_FALSE(frame.BoldCheck->isChecked());
    EXPECT_EQ(frame.ColourList->currentIndex(), 0);

    frame.RichEdit->append("");
    frame.RichEdit->append("");
    frame.typeWord = "rtf panel";
    ASSERT_TRUE(frame.SaveToSection(ini, "Map-box 3"));
    EXPECT_EQ(Stored(ini, "Map-box 3", "type"), "rtf panel");

    // A second frame, so that everything checked below can only have come from the stored section.
    TRTFeditor loaded;
    loaded.LoadFromSection(ini, "Map-box 3");
    // Trailing empty lines were dropped on saving.
    EXPECT_EQ(loaded.RichEdit->toPlainText(), "plain bold end");
    const QTextDocument& document = *loaded.RichEdit->document();
    EXPECT_EQ(FormatAt(document, 6).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(document, 6).fontPointSize(), 20);
    EXPECT_EQ(FormatAt(document, 6).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(document, 0).fontWeight(), QFont::Normal);
    // Position 11 is the 'e' of "end", which lay outside the selection. Size and weight belong to
    // characters; the alignment belongs to the paragraph and so covers the whole line.
    EXPECT_EQ(FormatAt(document, 11).fontPointSize(), 11);
    EXPECT_EQ(document.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(RichTextFrame, SymbolsReplaceTheSelectionAndEmptySectionsLeaveTheTextAlone) {
    TRTFeditor frame;
    frame.RichEdit->setPlainText("25 deg");
    Select(frame, 3, 6);
    // Entry 3 is the degree sign; it takes the place of the selected "deg".
    frame.SymbolList->setCurrentIndex(3);
    frame.SymbolClick();
    EXPECT_EQ(frame.RichEdit->toPlainText(), QString::fromUtf8("25 \xC2\xB0"));
    // Two kinds of nothing: a section whose size is 0 and, with Map-box 7, one that does not
    // exist. Neither may wipe the text already in the frame.
    IniWriteText(ini, "Map-box 1", "data size", "0");
    frame.LoadFromSection(ini, "Map-box 1");
    frame.LoadFromSection(ini, "Map-box 7");
    EXPECT_EQ(frame.RichEdit->toPlainText(), QString::fromUtf8("25 \xC2\xB0"));
}

TEST_F(RichTextFrame, TextsPassThroughAsRtf) {
    TRTFeditor frame;
    SetRtfText(frame, "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}\\pard {\\b Gate} locked\\par}");
    EXPECT_EQ(frame.RichEdit->toPlainText(), "Gate locked");
    const std::string text = GetRtfText(frame);
    // GetRtfText also leaves the length of the text it returned in textLength.
    EXPECT_EQ(frame.textLength, text.size());
    TRTFeditor other;
    SetRtfText(other, text);
    EXPECT_EQ(FormatAt(*other.RichEdit->document(), 0).fontWeight(), QFont::Bold);
    // Unlike loading from an empty section, setting an empty text does clear the frame.
    SetRtfText(other, "");
    EXPECT_TRUE(other.RichEdit->document()->isEmpty());
}

// The frame as the user sees it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(RichTextFrame, LooksAsBefore) {
    TRTFeditor frame;
    // The size is fixed before drawing because the picture is compared with a stored one of the
    // same size.
    frame.resize(420, 300);
    SetRtfText(frame, "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\qc\\fs32 {\\b Site plan}\\par"
                      "\\pard\\fs22 Surveyed in {\\i spring}\\par}");
    frame.show();
    // GoldenMismatch answers with a description of the difference, so an empty string means that
    // the pictures agree.
    EXPECT_EQ(testsupport::GoldenMismatch(frame.grab().toImage(),
                                          std::string(KTX_LAYOUT_TEST_DATA) + "/rtf_editor.png"),
              "");
}

TEST_F(RichTextFrame, EditRichTextSavesOnOkOnly) {
    // The callback has to be in place before EditRichText is called, because that call comes back
    // only when the dialog is closed, and it is the click in the callback that closes it.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        EXPECT_EQ(shell.windowTitle(), "Edit text");
        // The dialog is a general shell; the cast gives null if it hosts some other frame.
        auto* frame = dynamic_cast<TRTFeditor*>(shell.HostedFrame);
        ASSERT_NE(frame, nullptr);
        frame->RichEdit->setPlainText("Legend notes");
        shell.OKBut->click();
    });
    EXPECT_TRUE(EditRichText(ini, "panel 1", "rtf panel"));
    EXPECT_EQ(Stored(ini, "panel 1", "type"), "rtf panel");
    platform::MemoryStream stream;
    ReadRtfBlocks(ini, "panel 1", stream);
    // The stored stream is RTF with control words around the text, so the words are searched for,
    // not compared as a whole.
    EXPECT_NE(stream.Bytes().find("Legend notes"), std::string::npos);

    // The second round first proves that the dialog opens with the text stored by the first, then
    // that Cancel returns false and leaves the section as it was.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        auto* frame = dynamic_cast<TRTFeditor*>(shell.HostedFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->RichEdit->toPlainText(), "Legend notes");
        frame->RichEdit->setPlainText("thrown away");
        shell.CancelBut->click();
    });
    EXPECT_FALSE(EditRichText(ini, "panel 1", "rtf panel"));
    ReadRtfBlocks(ini, "panel 1", stream);
    EXPECT_EQ(stream.Bytes().find("thrown away"), std::string::npos);
}

} // namespace
