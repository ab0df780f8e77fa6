// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlFill.h"

#include "base/OwnerDrawItems.h"
#include "tests/styles/StylePageFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Checks the fill page and the hatch page against the one style record, m_style, that both are
// bound to. A test sets bytes in the record, calls Bind, works a control and reads the record
// back. Choosing a list row reaches the style by itself; after setting a combo box or check box
// the tests call its handler. Both pages report to the same m_changes, so a count covers whichever
// page was used, while m_beeps counts refused input.
class FillPageTest : public StylePageTest {
protected:
    void SetUp() override {
        StylePageTest::SetUp();
        m_fill = std::make_unique<TStlFill>();
        m_hatch = std::make_unique<TStlHatch>();
        m_fill->OnChange = Counter();
        m_fill->Beep = [this] { ++m_beeps; };
        m_hatch->OnChange = Counter();
    }
    // Finds the row by its fill code, so the tests do not depend on the order of the list.
    void ChooseFill(int code) { m_fill->FillList->setCurrentRow(IndexOfTag(m_fill->FillList, code)); }

    std::unique_ptr<TStlFill> m_fill;
    std::unique_ptr<TStlHatch> m_hatch;
    int m_beeps = 0;
};

} // namespace

TEST_F(FillPageTest, TheFillTypeDecidesWhichBackgroundControlsApply) {
    m_style.SetFillType(FillSemiTranslucent);
    m_style.SetByte(StyleOffset::FillFlags, FillSemiTranslucentBackground | FillOpaqueBackground);
    m_style.SetByte(StyleOffset::BackgroundTint, 35);
    const StyleRecordBytes before = m_style.bytes;
    m_fill->Bind(m_style);
    EXPECT_EQ(m_fill->FillList->count(), 12);
    EXPECT_EQ(m_fill->FillList->item(0)->text().toStdString(), "Empty fill");
    EXPECT_EQ(m_fill->FillList->currentItem()->text().toStdString(), "Semi-translucent");
    EXPECT_EQ(m_fill->BackFillList->currentText().toStdString(), "Semi-translucent")
        << "bit 5 wins over bit 6";
    EXPECT_EQ(m_fill->TintBox->currentText().toStdString(), "35");
    // The stored tint is still shown for a fill type that has no use for it; the box is only
    // disabled, and the value stays in the record.
    EXPECT_FALSE(m_fill->TintBox->isEnabled());
    EXPECT_FALSE(m_fill->BackColour->Active());
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(m_style.bytes, before) << "binding changes nothing";

    for (int code : FillListCodes()) {
        ChooseFill(code);
        const bool expected = code <= 5 || code == 8 || code == 200 || code == 201;
        EXPECT_EQ(m_style.FillType(), code);
        EXPECT_EQ(m_fill->TintBox->isEnabled(), expected) << code;
        EXPECT_EQ(m_fill->BackFillList->isEnabled(), expected) << code;
        EXPECT_EQ(m_fill->BackColour->Active(), expected) << code;
    }
    // Qt signals a row change only when the row really changes. The page starts on the
    // semi-translucent row and each code differs from the one before it, so twelve choices give
    // twelve reports.
    EXPECT_EQ(m_changes, 12) << "every choice is reported";
}

TEST_F(FillPageTest, TintTakesWholePercentagesOnly) {
    m_style.SetFillType(FillVertical);
    m_style.SetByte(StyleOffset::BackgroundTint, 20);
    m_fill->Bind(m_style);
    // One value above the range, a word, one below the range, a fraction and an empty text. Each
    // must beep once, leave the stored 20 alone and not reach the host.
    for (const char* refused : {"101", "abc", "-1", "2.5", ""}) {
        m_fill->TintBox->setEditText(QString::fromUtf8(refused));
        m_fill->TintChange();
        EXPECT_EQ(m_style.Byte(StyleOffset::BackgroundTint), 20) << refused;
    }
    EXPECT_EQ(m_beeps, 5);
    EXPECT_EQ(m_changes, 0);
    // The upper limit itself is accepted.
    m_fill->TintBox->setEditText("100");
    m_fill->TintChange();
    EXPECT_EQ(m_style.Byte(StyleOffset::BackgroundTint), 100);
    EXPECT_EQ(m_changes, 1);
}

TEST_F(FillPageTest, BackgroundFillSetsItsBitsAndKeepsTheOthers) {
    m_style.SetByte(StyleOffset::FillFlags, FillSecondaryOrSymbol | FillDotPattern | FillOpaqueBackground);
    m_fill->Bind(m_style);
    struct Case {
        int index;
        uint8_t expected;
    };
    const uint8_t kept = FillSecondaryOrSymbol | FillDotPattern;
    // Binding starts at the opaque background, index 0, so beginning with 1 makes every step a
    // real change. Index 2 means neither background bit, which shows that the bit set by the step
    // before is cleared, not just added to.
    for (const Case& c : {Case{1, uint8_t(kept | FillSemiTranslucentBackground)}, Case{2, kept},
                          Case{0, uint8_t(kept | FillOpaqueBackground)}}) {
        m_fill->BackFillList->setCurrentIndex(c.index);
        m_fill->BackgroundFillChange();
        EXPECT_EQ(m_style.FillFlags(), c.expected) << c.index;
    }
    m_fill->LabelBox->setChecked(false);
    m_fill->LabelClick();
    EXPECT_EQ(m_style.Byte(StyleOffset::LabelPolygons), 0);
    EXPECT_EQ(m_changes, 4);

    // The answer has to be set before the click, since ButtonClick asks for the colour and stores
    // it before it returns.
    AnswerColour(ColourOf(0, 128, 255));
    m_fill->FillColour->ButtonClick();
    EXPECT_EQ(m_style.FillColour(), ColourOf(0, 128, 255));
    EXPECT_EQ(m_changes, 5);
}

TEST_F(FillPageTest, CustomHatchEntriesCombineSixHatchesWithTenPatterns) {
    const std::vector<ThatchEntry> entries = CustomHatchEntries();
    ASSERT_EQ(entries.size(), 60u);
    EXPECT_EQ(entries[0].name, "Vertical: solid");
    EXPECT_EQ(entries[0].code, 0);
    // A row is hatch x 10 + pattern and a code is hatch x 100 + pattern. Row 13 is hatch 1 with
    // pattern 3, code 103; row 59 is hatch 5 with pattern 9, code 509.
    EXPECT_EQ(entries[13].code, 103);
    EXPECT_EQ(entries[13].name, "Horizontal: alternate solid/dotted");
    EXPECT_EQ(entries[59].name, "Diamond hatch: Random wavy lines");
    EXPECT_EQ(entries[59].code, 509);
    // No Bind has been called here: the list is filled when the page is made.
    EXPECT_EQ(m_hatch->HatchList->count(), 60);
}

TEST_F(FillPageTest, EveryHatchEditMakesTheFillCustomHatching) {
    m_style.SetFillType(FillOpaque);
    m_style.SetWord(StyleOffset::CustomHatchCode, 302);
    m_style.SetWord(StyleOffset::HatchSpacing, 0);
    m_style.SetWord(StyleOffset::HatchLineWidth, 10);
    m_style.SetByte(StyleOffset::FillFlags, FillOffsetRows);
    const StyleRecordBytes before = m_style.bytes;
    m_hatch->Bind(m_style);
    ShowActive(m_hatch.get());
    EXPECT_EQ(TagAt(m_hatch->HatchList, m_hatch->HatchList->currentRow()), 302);
    EXPECT_EQ(m_hatch->SpacingEdit->text().toStdString(), "1.0") << "a zero spacing shows as 1 mm";
    EXPECT_EQ(m_hatch->WidthEdit->text().toStdString(), "0.1");
    EXPECT_FALSE(m_hatch->SecondaryBox->isChecked());
    EXPECT_FALSE(m_hatch->SecondaryColour->Active());
    EXPECT_EQ(m_style.bytes, before) << "looking at a style changes nothing";
    EXPECT_EQ(m_changes, 0);

    Type(m_hatch->WidthEdit, "0.25");
    // Widths and spacings are stored in hundredths of a millimetre, so 0.25 becomes 25 and the 1.0
    // shown for the spacing becomes 100.
    EXPECT_EQ(m_style.HatchLineWidth(), 25);
    EXPECT_EQ(m_style.FillType(), FillCustomHatch);
    EXPECT_EQ(m_style.HatchSpacing(), 100) << "the spacing shown is written with the first edit";
    const int afterWidth = m_changes;
    // Typing may report more than once for a text, so the test asks for some change, not for a
    // fixed number.
    EXPECT_GT(afterWidth, 0);

    // Put back before each further edit, so that edit has to set custom hatching itself. Writing
    // to m_style without a new Bind works because the page edits the bound record, not a copy.
    m_style.SetFillType(FillOpaque);
    m_hatch->HatchList->setCurrentRow(IndexOfTag(m_hatch->HatchList, 508));
    EXPECT_EQ(m_style.CustomHatchCode(), 508);
    EXPECT_EQ(m_style.FillType(), FillCustomHatch);

    m_style.SetFillType(FillOpaque);
    Type(m_hatch->SpacingEdit, "2.5");
    EXPECT_EQ(m_style.HatchSpacing(), 250);
    EXPECT_EQ(m_style.FillType(), FillCustomHatch);
    const int typed = m_changes;
    Type(m_hatch->SpacingEdit, "x");
    EXPECT_EQ(m_style.HatchSpacing(), 250);
    EXPECT_EQ(m_changes, typed) << "a text that is no number changes nothing";

    m_hatch->SecondaryBox->setChecked(true);
    m_hatch->SecondaryClick();
    // Only the secondary bit may move; the offset rows bit set before binding must survive both
    // clicks.
    EXPECT_EQ(m_style.FillFlags(), FillOffsetRows | FillSecondaryOrSymbol);
    EXPECT_TRUE(m_hatch->SecondaryColour->Active());
    AnswerColour(ColourOf(255, 0, 0));
    m_hatch->SecondaryColour->ButtonClick();
    EXPECT_EQ(m_style.SymbolColour(), ColourOf(255, 0, 0));
    m_hatch->SecondaryBox->setChecked(false);
    m_hatch->SecondaryClick();
    EXPECT_EQ(m_style.FillFlags(), FillOffsetRows);
    EXPECT_FALSE(m_hatch->SecondaryColour->Active());
}

TEST_F(FillPageTest, RowsShowASampleOfTheirFillBesideTheName) {
    m_style.SetFillColour(ColourOf(0, 0, 255));
    // The style itself is empty while the opaque row is drawn, so the blue must come from the
    // row's own fill type combined with the style's colour.
    m_style.SetFillType(FillEmpty);
    m_fill->Bind(m_style);
    const int opaque = IndexOfTag(m_fill->FillList, FillOpaque);
    const auto draw = [this](TDC& dc, int index, const TRect& r, int state) {
        m_fill->FillListDrawItem(dc, index, r, state);
    };
    // Drawn as selected, to show that the selection colour stops short of the sample, which would
    // otherwise be seen against a tinted ground.
    const QImage row = OwnerDrawnRowImage(draw, opaque, 200, 32, kItemSelected);
    EXPECT_GT(testsupport::CountColour(row, QColor(0, 0, 255), 0, 0, 59, 31), 300) << "an opaque blue sample";
    EXPECT_EQ(testsupport::CountColour(row, QColor(0, 0, 255), 70, 0, 199, 31), 0);
    EXPECT_EQ(row.pixelColor(65, 2), QColor(255, 255, 255)) << "the sample's part stays white";
    EXPECT_EQ(row.pixelColor(198, 2), QColor(172, 200, 234)) << "the name's part takes the selection colour";
    const QImage empty = OwnerDrawnRowImage(draw, IndexOfTag(m_fill->FillList, FillEmpty), 200, 32, 0);
    EXPECT_EQ(testsupport::CountColour(empty, QColor(0, 0, 255), 0, 0, 59, 31), 0);
}
