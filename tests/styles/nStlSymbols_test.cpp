// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlSymbols.h"

#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "tests/styles/StylePageFixture.h"
#include "tests/styles/SymbolSetFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <fstream>

namespace {

// Tests the symbol page, TstlSymbols, and the arrow page, TStlArrow, by binding them to the
// fixture's style record and reading back its bytes. The symbol fixture first writes two small
// symbol set files, one in the base folder and one in the config folder, so that the page can
// offer file sets beside the built-in ones. Choosing a set or symbol changes how the code is
// stored in the style, and OnChange counts the edits. The arrow test needs no such files and uses
// the base fixture directly.
constexpr int32_t kProgramSetCode = 4711;
constexpr int32_t kConfigSetCode = 815;

class SymbolPageTest : public StylePageTest {
protected:
    // The files have to be on disk before the page is made, because its set list is already filled
    // when a test starts, without a Bind.
    void SetUp() override {
        StylePageTest::SetUp();
        ConfigFolder = m_folder.path() + "config/";
        CreateFolderPath(ConfigFolder);
        // An empty picture will do, since the tests look at the codes of the file symbols and
        // never at their drawing.
        const std::vector<uint8_t> blank =
            platform::BlankRecording(1000, 1000, platform::DeviceCapabilities{});
        const std::string metafile(blank.begin(), blank.end());
        // The codes 7 and 300 are chosen to lie on both sides of what one byte can hold, as they
        // are stored differently.
        WriteFile(BaseFolder + "trees.syb", SymbolSetFile(kProgramSetCode, {{7, metafile}, {300, metafile}}));
        WriteFile(ConfigFolder + "mine.syb", SymbolSetFile(kConfigSetCode, {{1, metafile}}));
        m_symbols = std::make_unique<TstlSymbols>(nullptr, 0);
        m_symbols->OnChange = Counter();
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before anyone reads it. Binary mode keeps line ends inside the data unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Selecting the entry is followed by an explicit call of the page's handler, whereas
    // ChooseSymbol relies on the row change alone.
    void ChooseSet(int index) {
        m_symbols->SetList->setCurrentIndex(index);
        m_symbols->SetListChange();
    }
    void ChooseSymbol(int code) {
        m_symbols->SymbolList->setCurrentRow(IndexOfTag(m_symbols->SymbolList, code));
    }
    int SelectedSymbol() const { return TagAt(m_symbols->SymbolList, m_symbols->SymbolList->currentRow()); }

    std::unique_ptr<TstlSymbols> m_symbols;
};

} // namespace

TEST_F(SymbolPageTest, ListsTheBuiltInSetsThenTheSetFilesOfBothFolders) {
    const std::vector<TsymbolSetEntry> sets = KnownSymbolSets();
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].name, "Basic symbols");
    EXPECT_EQ(sets[1].name, "Cartographic symbols");
    // The program folder comes before the config folder. As 4711 stands ahead of 815, the list is
    // clearly not sorted by code.
    EXPECT_EQ(sets[2].code, kProgramSetCode);
    EXPECT_EQ(sets[2].name, "Test symbols");
    EXPECT_EQ(sets[3].code, kConfigSetCode);
    EXPECT_EQ(m_symbols->SetList->count(), 4);
    EXPECT_EQ(m_symbols->SetList->currentIndex(), 0);
}

TEST_F(SymbolPageTest, BindingShowsTheStyleAndChangesNothing) {
    struct Case {
        const char* label;
        int code;
        const char* set;
        const char* selected;
    };
    // A built-in style holds a symbol code but no set, so the page has to find the set from the
    // code: 100 and 255 lead to the basic set, 10 to the cartographic one.
    for (const Case& c : {Case{"arrow is basic", 100, "Basic symbols", "Arrow"},
                          Case{"just a label is basic", 255, "Basic symbols", "Just a label"},
                          Case{"a tree is cartographic", 10, "Cartographic symbols", "Coniferous tree"}}) {
        m_style.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(c.code));
        const StyleRecordBytes before = m_style.bytes;
        m_symbols->Bind(m_style);
        EXPECT_EQ(m_symbols->SetList->currentText().toStdString(), c.set) << c.label;
        EXPECT_EQ(m_symbols->SymbolList->currentItem()->text().toStdString(), c.selected) << c.label;
        EXPECT_TRUE(m_symbols->SymbolColour->Active()) << c.label;
        EXPECT_EQ(m_style.bytes, before) << c.label;
    }
    EXPECT_EQ(m_symbols->SymbolsLabel->text().toStdString(), "Symbols in \"Cartographic symbols\"");
    EXPECT_EQ(m_symbols->SymbolList->count(), 28);

    // Code 300 needs more than a byte, so this also proves that the page reads the wide form of a
    // set symbol back correctly.
    m_style.SetSetSymbol(kProgramSetCode, 300);
    m_symbols->Bind(m_style);
    EXPECT_EQ(m_symbols->SetList->currentIndex(), 2);
    EXPECT_EQ(SelectedSymbol(), 300);
    EXPECT_FALSE(m_symbols->SymbolColour->Active()) << "set symbols carry their own colours";

    // A set whose file is gone is kept until the user picks another.
    m_style.SetSetSymbol(999, 7);
    const StyleRecordBytes missing = m_style.bytes;
    m_symbols->Bind(m_style);
    EXPECT_EQ(m_style.bytes, missing);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(SymbolPageTest, ChoosingSetsAndSymbolsWritesWhereTheCodeBelongs) {
    m_style.SetByte(StyleOffset::SymbolCode, 3);
    m_symbols->Bind(m_style);
    // Picking a file set turns the style into a set symbol at once, before any symbol is chosen,
    // and counts as the first change.
    ChooseSet(2);
    EXPECT_TRUE(m_style.UsesSetSymbol());
    EXPECT_EQ(m_style.SymbolSetCodeOf(), kProgramSetCode);
    EXPECT_EQ(m_symbols->SymbolList->count(), 2);
    EXPECT_FALSE(m_symbols->SymbolColour->Active());
    EXPECT_EQ(m_changes, 1);

    ChooseSymbol(300);
    // A code too large for the byte leaves 255 there and puts the real value in the separate word.
    // Code 7 fits, so it goes straight into the byte.
    EXPECT_EQ(m_style.SymbolCode(), 255);
    EXPECT_EQ(m_style.Word(StyleOffset::SetSymbolCodeHigh), 300);
    ChooseSymbol(7);
    EXPECT_EQ(m_style.SymbolCode(), 7);
    EXPECT_EQ(m_changes, 3);

    ChooseSet(0);
    EXPECT_FALSE(m_style.UsesSetSymbol());
    EXPECT_TRUE(m_symbols->SymbolColour->Active());
    // Symbol 7 stays selected after the return to the basic set, and the colour button comes back
    // because built-in symbols take their colour from the style.
    EXPECT_EQ(SelectedSymbol(), 7);
    EXPECT_EQ(m_symbols->SymbolsLabel->text().toStdString(), "Symbols in \"Basic symbols\"");
}

TEST_F(SymbolPageTest, SizesLabelsAndTranslucency) {
    // Symbol sizes use the sign in the same way as line widths: -12 is 12 on the ground, and the
    // box shows it without the minus.
    m_style.SetSymbolSize(-12);
    // The lowest bit of this byte works in reverse: set, it leaves the label box unticked, and
    // ticking the box clears it. The 0x80 must come through unharmed, so 0x81 turns into 0x80
    // below.
    m_style.SetByte(StyleOffset::SymbolLabelFlags, 0x81);
    m_symbols->Bind(m_style);
    ShowActive(m_symbols.get());
    EXPECT_EQ(m_symbols->SizeEdit->text().toStdString(), "12");
    EXPECT_EQ(m_symbols->UnitList->currentIndex(), 1);
    EXPECT_FALSE(m_symbols->LabelBox->isChecked());
    Type(m_symbols->SizeEdit, "15");
    EXPECT_NEAR(static_cast<double>(m_style.SymbolSize()), -15, 1e-9);

    m_symbols->UnitList->setCurrentIndex(0);
    m_symbols->UnitChoiceChange();
    EXPECT_NEAR(static_cast<double>(m_style.SymbolSize()), 15, 1e-9) << "the box read as a thickness";
    Type(m_symbols->SizeEdit, "2.5");
    EXPECT_NEAR(static_cast<double>(m_style.SymbolSize()), 2.5, 1e-9);
    // The unit change takes the 2.5 in the box as a ground length and stores it negated; the old
    // size is not converted.
    m_symbols->UnitList->setCurrentIndex(1);
    m_symbols->UnitChoiceChange();
    EXPECT_NEAR(static_cast<double>(m_style.SymbolSize()), -std::fabs(ParseGroundLength("2.5")), 1e-6);

    // Remembers the count so far, so the sum at the end covers just the label, the translucency
    // and the colour.
    const int typed = m_changes;
    m_symbols->LabelBox->setChecked(true);
    m_symbols->LabelClick();
    EXPECT_EQ(m_style.Byte(StyleOffset::SymbolLabelFlags), 0x80);
    m_symbols->TranslucentBox->setChecked(true);
    m_symbols->TranslucentClick();
    EXPECT_EQ(m_style.SymbolFlags() & SymbolTranslucentFills, SymbolTranslucentFills);
    AnswerColour(ColourOf(10, 20, 30));
    m_symbols->SymbolColour->ButtonClick();
    EXPECT_EQ(m_style.SymbolColour(), ColourOf(10, 20, 30));
    EXPECT_EQ(m_changes, typed + 3);
}

TEST_F(SymbolPageTest, SymbolRowsDrawTheirSymbolInTheStylesColour) {
    m_style.SetSymbolColour(ColourOf(255, 0, 0));
    m_style.SetSymbolSize(3);
    m_style.SetByte(StyleOffset::SymbolCode, 1);
    m_symbols->Bind(m_style);
    const auto draw = [this](TDC& dc, int index, const TRect& r, int state) {
        m_symbols->SymbolListDrawItem(dc, index, r, state);
    };
    const QImage solid =
        OwnerDrawnRowImage(draw, IndexOfTag(m_symbols->SymbolList, 1), 200, 40, kItemSelected);
    // The symbol is drawn in the square at the left of the row, 40 pixels wide like the row is
    // high. Code 255, just a label, must leave that square free of the symbol colour.
    EXPECT_GT(testsupport::CountColour(solid, QColor(255, 0, 0), 0, 0, 39, 39), 30);
    EXPECT_EQ(solid.pixelColor(198, 38), QColor(172, 200, 234));
    const QImage none = OwnerDrawnRowImage(draw, IndexOfTag(m_symbols->SymbolList, 255), 200, 40, 0);
    EXPECT_EQ(testsupport::CountColour(none, QColor(255, 0, 0), 0, 0, 39, 39), 0);
}

// One byte holds two values: the arrow type in the lower six bits and the head fill, times 64,
// above them. A change to one must keep the other.
TEST_F(StylePageTest, ArrowPageKeepsTheHeadFillInTheTopBits) {
    TStlArrow arrows(nullptr, 0);
    arrows.OnChange = Counter();
    EXPECT_EQ(arrows.FillColour, nullptr) << "only arrow objects have a fill colour here";
    ASSERT_EQ(arrows.ArrowList->count(), 12);
    EXPECT_EQ(arrows.ArrowList->item(11)->text().toStdString(), "bubble label + shadow");

    // 131 is 2 * 64 + 3, so arrow row 3 with the third fill. The fill list is disabled for this
    // type but still shows the stored value.
    m_style.SetByte(StyleOffset::Arrow, 131);
    arrows.Bind(m_style);
    EXPECT_EQ(arrows.ArrowList->currentRow(), 3);
    EXPECT_EQ(arrows.HeadFillList->currentText().toStdString(), "Translucent");
    EXPECT_FALSE(arrows.HeadFillList->isEnabled());
    EXPECT_EQ(m_changes, 0);

    // One edit and the byte it must leave behind; panel tells whether the fill list is enabled for
    // the resulting type.
    struct Step {
        int type; // -1: keep
        int fill; // -1: keep
        int expected;
        bool panel;
    };
    // Each step builds on the one before: 2 * 64 + 7 = 135, then fill 1 gives 64 + 7 = 71, then
    // type 2 gives 64 + 2 = 66, and finally type 11 with fill 0 gives 11. In the third step the
    // fill is kept although its list is disabled.
    for (const Step& s :
         {Step{7, -1, 135, true}, Step{-1, 1, 71, true}, Step{2, -1, 66, false}, Step{11, 0, 11, true}}) {
        if (s.type >= 0)
            arrows.ArrowList->setCurrentRow(s.type);
        if (s.fill >= 0) {
            arrows.HeadFillList->setCurrentIndex(s.fill);
            arrows.ArrowChange();
        }
        EXPECT_EQ(m_style.Byte(StyleOffset::Arrow), s.expected);
        EXPECT_EQ(arrows.HeadFillList->isEnabled(), s.panel) << s.expected;
    }

    // The second argument decides whether the fill colour button is made: with 5 it exists, while
    // the page above, made with 0, has none.
    TStlArrow objectArrows(nullptr, 5);
    ASSERT_NE(objectArrows.FillColour, nullptr);
    objectArrows.Bind(m_style);
    EXPECT_TRUE(objectArrows.FillColour->Active());
    AnswerColour(ColourOf(0, 0, 200));
    objectArrows.FillColour->ButtonClick();
    EXPECT_EQ(m_style.FillColour(), ColourOf(0, 0, 200));

    // The colour is changed after the page was bound, and the row still picks it up, so drawing
    // reads the style as it is at that moment.
    m_style.SetLineColour(ColourOf(255, 0, 0));
    const QImage row = OwnerDrawnRowImage(
        [&](TDC& dc, int index, const TRect& r, int state) { arrows.ArrowListDrawItem(dc, index, r, state); },
        2, 200, 48, 0);
    EXPECT_GT(testsupport::CountColour(row, QColor(255, 0, 0), 0, 0, 99, 47), 5)
        << "the arrow in the line colour";
}
