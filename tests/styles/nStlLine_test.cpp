// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlLine.h"

#include "base/OwnerDrawItems.h"
#include "base/nUnits.h"
#include "tests/styles/StylePageFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Drives the line style page, TStlLine, against one shared style record and checks what each edit
// writes back. Data runs both ways: Bind fills the controls from m_style, and typing or choosing
// in a control changes the same record and calls OnChange, which the fixture counts in m_changes.
// A test prepares the style, binds and shows the page, then edits it; dot, gap and unit edits are
// dropped until MakeReady has fired the page's timer. The effects page, TStlEdge, is tested both
// through the tab that makes it and on its own.
class LinePageTest : public StylePageTest {
protected:
    void SetUp() override {
        StylePageTest::SetUp();
        m_page = std::make_unique<TStlLine>();
        m_page->OnChange = Counter();
    }
    void BindShown() {
        m_page->Bind(m_style);
        ShowActive(m_page.get());
    }
    // Emits the timeout by hand, so no test waits for real time; the timer is stopped first so
    // that it cannot fire a second time later. The empty braces fill the private argument of the
    // QTimer signal. A failed ASSERT leaves this helper but not the test that called it.
    void MakeReady() {
        m_page->ReadyTimer.stop();
        emit m_page->ReadyTimer.timeout({});
        ASSERT_TRUE(m_page->Ready());
    }
    // Finds the row by its type tag, so callers do not depend on the order of the list. Setting
    // the row is enough for the page to react; a row that is already current emits no signal.
    void ChooseType(int type) { m_page->LineList->setCurrentRow(IndexOfTag(m_page->LineList, type)); }

    std::unique_ptr<TStlLine> m_page;
};

} // namespace

// The sign of the stored width carries its unit: a negative width is measured on the ground, a
// positive one is a line thickness. The box shows the size without the sign, so -2.5 reads "2.5"
// with unit row 1.
TEST_F(LinePageTest, WidthsOnTheGroundShowTheirSizeAndStayOnTheGround) {
    m_style.SetLineWidth(-2.5);
    const StyleRecordBytes before = m_style.bytes;
    BindShown();
    EXPECT_EQ(m_page->WidthEdit->text().toStdString(), "2.5");
    EXPECT_EQ(m_page->UnitList->currentIndex(), 1);
    EXPECT_EQ(m_page->DashUnit->text().toStdString(), LengthUnitName());
    // Filling the boxes must not be taken for user input, so after Bind the record is still
    // identical and no change was counted.
    EXPECT_EQ(m_style.bytes, before);
    EXPECT_EQ(m_changes, 0);
    // The typed 3 has no sign; it is stored as -3 because the page is in ground mode.
    Type(m_page->WidthEdit, "3");
    EXPECT_NEAR(static_cast<double>(m_style.LineWidth()), -3, 1e-9);
    EXPECT_EQ(m_changes, 1);
    Type(m_page->WidthEdit, "0");
    EXPECT_NEAR(static_cast<double>(m_style.LineWidth()), -3, 1e-9) << "0 is ignored";

    // Binding again with a positive width must switch the unit row and the unit texts back, not
    // just the number.
    m_style.SetLineWidth(0.3);
    m_page->Bind(m_style);
    EXPECT_EQ(m_page->WidthEdit->text().toStdString(), "0.3") << "a line thickness text";
    EXPECT_EQ(m_page->UnitList->currentIndex(), 0);
    EXPECT_EQ(m_page->DashUnit->text().toStdString(), LineWidthUnitName());
    Type(m_page->WidthEdit, "0.5");
    EXPECT_NEAR(static_cast<double>(m_style.LineWidth()), 0.5, 1e-9);
    // A typed minus sign wins over the unit row: the list was at thickness, yet -2 is stored as it
    // stands and so becomes a ground width.
    Type(m_page->WidthEdit, "-2");
    EXPECT_NEAR(static_cast<double>(m_style.LineWidth()), -2, 1e-9) << "a negative number is a ground width";
}

TEST_F(LinePageTest, TheLineTypeDecidesWhichLengthsApply) {
    // The flags say which controls the type leaves enabled. The labels are part of the case
    // because the zig zag line reuses the dash and gap boxes as pitch and offset.
    struct Case {
        int type;
        bool dash, dot, gap, colour;
        const char* dashLabel;
        const char* gapLabel;
    };
    const Case cases[] = {
        {LineSolid, false, false, false, true, "Dash length", "Gap length"},
        {LineDotted, false, true, true, true, "Dash length", "Gap length"},
        {LineDashed, true, false, true, true, "Dash length", "Gap length"},
        {LineDashDot, true, true, true, true, "Dash length", "Gap length"},
        {LineDashDotDot, true, true, true, true, "Dash length", "Gap length"},
        {LineNone, false, false, false, false, "Dash length", "Gap length"},
        {LineOfSymbols, false, false, true, false, "Dash length", "Gap length"},
        {LineZigZag, true, false, true, false, "Pitch", "Offset"},
    };
    BindShown();
    // Stops the test if rows are missing, since item(7) would then be null and the text check
    // below would crash.
    ASSERT_EQ(m_page->LineList->count(), 8);
    EXPECT_EQ(m_page->LineList->item(0)->text().toStdString(), "Solid line");
    EXPECT_EQ(m_page->LineList->item(7)->text().toStdString(), "Zig zag line");
    for (const Case& c : cases) {
        ChooseType(c.type);
        // The type reaches the style at once, although the page's timer has not been fired here.
        EXPECT_EQ(m_style.LineType(), c.type);
        EXPECT_EQ(m_page->DashEdit->isEnabled(), c.dash) << c.type;
        EXPECT_EQ(m_page->DotEdit->isEnabled(), c.dot) << c.type;
        EXPECT_EQ(m_page->GapEdit->isEnabled(), c.gap) << c.type;
        EXPECT_EQ(m_page->GapUnit->isEnabled(), c.gap) << c.type;
        EXPECT_EQ(m_page->LineColour->Active(), c.colour) << c.type;
        EXPECT_EQ(m_page->DashLabel->text().toStdString(), c.dashLabel) << c.type;
        EXPECT_EQ(m_page->GapLabel->text().toStdString(), c.gapLabel) << c.type;
    }
    // Codes 7 and 8 go straight to LineTypeControls instead of through the list, and both must
    // leave the gap enabled.
    for (int gapLike : {7, 8})
        EXPECT_TRUE(LineTypeControls(gapLike).gap) << gapLike;
}

// Before the page is ready, dot, gap and unit changes are dropped, not queued: nothing typed early
// turns up in the style later. The dash box is the exception and writes at once.
TEST_F(LinePageTest, DotGapAndUnitWaitForThePageToSettle) {
    m_style.SetLineType(LineDashDot);
    m_style.SetLineWidth(0.5);
    BindShown();
    EXPECT_FALSE(m_page->Ready());
    Type(m_page->DotEdit, "0.8");
    Type(m_page->GapEdit, "1.5");
    // Lengths are kept in hundredths of the number shown. An accepted 0.8 would be 80 and 1.5
    // would be 150, so 30 and 100 are the style's own values, untouched.
    EXPECT_EQ(m_style.DotLength(), 30);
    EXPECT_EQ(m_style.GapLength(), 100);
    m_page->UnitList->setCurrentIndex(1);
    m_page->UnitChoiceChange();
    EXPECT_EQ(m_page->UnitMode(), 0);
    EXPECT_EQ(m_changes, 0);
    Type(m_page->DashEdit, "2.75");
    EXPECT_EQ(m_style.DashLength(), 275) << "the dash box does not wait";

    MakeReady();
    // The same texts are typed again because the first attempt was discarded; now they arrive as
    // 80 and 150.
    Type(m_page->DotEdit, "0.8");
    Type(m_page->GapEdit, "1.5");
    EXPECT_EQ(m_style.DotLength(), 80);
    EXPECT_EQ(m_style.GapLength(), 150);

    // Changing the unit reads the number in the box afresh in the new unit; it does not convert
    // the stored length. The box holds 12 throughout, so ground mode gives minus the parsed ground
    // length of "12" and thickness mode gives 12 again.
    Type(m_page->WidthEdit, "12");
    m_page->UnitList->setCurrentIndex(1);
    m_page->UnitChoiceChange();
    EXPECT_EQ(m_page->UnitMode(), 1);
    EXPECT_LT(m_style.LineWidth(), 0) << "on the ground";
    // The expected value goes through ParseGroundLength, so the check does not assume which ground
    // unit is set.
    EXPECT_NEAR(static_cast<double>(m_style.LineWidth()), -std::fabs(ParseGroundLength("12")), 1e-6);
    EXPECT_EQ(m_page->GapUnit->text().toStdString(), LengthUnitName());
    m_page->UnitList->setCurrentIndex(0);
    m_page->UnitChoiceChange();
    EXPECT_NEAR(static_cast<double>(m_style.LineWidth()), 12, 1e-9);
    EXPECT_EQ(m_page->GapUnit->text().toStdString(), LineWidthUnitName());

    m_page->LabelBox->setChecked(true);
    m_page->LabelClick();
    EXPECT_EQ(m_style.Byte(StyleOffset::LabelLines), 1);
    // The answer has to be prepared before the click, because the button asks for its colour
    // during ButtonClick.
    AnswerColour(ColourOf(0, 200, 0));
    m_page->LineColour->ButtonClick();
    EXPECT_EQ(m_style.LineColour(), ColourOf(0, 200, 0));
}

// The effects page does not exist until its tab is first opened. From then on it edits the record
// bound to the line page, and its changes come out through the line page's OnChange.
TEST_F(LinePageTest, TheEffectsTabEditsTheSameStyle) {
    m_style.SetByte(StyleOffset::SymbolOrientation, 7);
    m_style.SetByte(StyleOffset::RightEdgeEffect, EdgeEffectEmbankment);
    m_style.SetByte(StyleOffset::CentreLine, 8);
    // The 0x80 bit belongs to neither check box. It is set here to prove that ticking and clearing
    // the boxes changes their own bits and leaves the rest of the byte alone.
    m_style.SetByte(StyleOffset::LineFlags, 0x80 | LineTransparentGaps);
    m_style.SetWord(StyleOffset::EdgeEffectWidth, 250);
    BindShown();
    EXPECT_EQ(m_page->EdgePage(), nullptr) << "made on first use";
    m_page->Tabs->setCurrentIndex(1);
    TStlEdge* edge = m_page->EdgePage();
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->isVisible());
    EXPECT_FALSE(m_page->LineList->isVisible());
    // Orientation 7 is outside the known range, so opening the tab resets it to 0. The correction
    // is not reported: the first list edit below brings the counter to 1, not 2.
    EXPECT_EQ(m_style.SymbolOrientation(), 0) << "brought into range";
    EXPECT_EQ(edge->RightEffectList->currentText().toStdString(), "Embankment");
    EXPECT_EQ(edge->CentreList->currentText().toStdString(), "dashed line below");
    EXPECT_TRUE(edge->GapsBox->isChecked());
    EXPECT_FALSE(edge->DashesBox->isChecked());
    EXPECT_EQ(edge->WidthEdit->text().toStdString(), "2.5");

    edge->LeftLineList->setCurrentIndex(4);
    edge->ListChange(edge->LeftLineList, StyleOffset::LeftEdgeLine);
    EXPECT_EQ(m_style.Byte(StyleOffset::LeftEdgeLine), 4);
    EXPECT_EQ(m_changes, 1) << "the line page passes the change on";
    edge->DashesBox->setChecked(true);
    edge->FlagClick(edge->DashesBox, LineTranslucentDashes);
    edge->GapsBox->setChecked(false);
    edge->FlagClick(edge->GapsBox, LineTransparentGaps);
    EXPECT_EQ(m_style.LineFlags(), 0x80 | LineTranslucentDashes);
    Type(edge->WidthEdit, "4");
    EXPECT_EQ(m_style.EdgeEffectWidth(), 400);
    // Four edits, four reports: the left line, the two check boxes and the width.
    EXPECT_EQ(m_changes, 4);

    m_page->Tabs->setCurrentIndex(0);
    EXPECT_FALSE(edge->isVisible());
    EXPECT_TRUE(m_page->LineList->isVisible());
}

TEST_F(LinePageTest, TheEdgeListsFollowTheLineType) {
    // One flag, sides, covers the effect list, the line list and the width box together, since all
    // three describe the edges beside the line.
    struct Case {
        int type;
        bool gaps, dashes, sides, centre, orientation;
    };
    const Case cases[] = {
        {LineSolid, false, true, true, true, false},  {LineDashed, true, true, true, true, false},
        {LineNone, false, false, true, true, false},  {LineOfSymbols, true, true, false, true, true},
        {LineZigZag, true, true, false, true, false},
    };
    // The page is used here without the line page around it. Binding the same style again after
    // each type change is what refreshes the enabled states.
    TStlEdge edge;
    for (const Case& c : cases) {
        m_style.SetLineType(static_cast<uint8_t>(c.type));
        edge.Bind(m_style);
        EXPECT_EQ(edge.GapsBox->isEnabled(), c.gaps) << c.type;
        EXPECT_EQ(edge.DashesBox->isEnabled(), c.dashes) << c.type;
        EXPECT_EQ(edge.RightEffectList->isEnabled(), c.sides) << c.type;
        EXPECT_EQ(edge.LeftLineList->isEnabled(), c.sides) << c.type;
        EXPECT_EQ(edge.WidthEdit->isEnabled(), c.sides) << c.type;
        EXPECT_EQ(edge.CentreList->isEnabled(), c.centre) << c.type;
        EXPECT_EQ(edge.OrientationList->isEnabled(), c.orientation) << c.type;
    }
    // An orientation of SymbolOrientationOther has no row in the list. Unlike the stray 7 in the
    // effects tab test, it must survive the binding, and the list shows no selection instead of a
    // wrong one.
    m_style.SetByte(StyleOffset::SymbolOrientation, SymbolOrientationOther);
    edge.Bind(m_style);
    EXPECT_EQ(m_style.SymbolOrientation(), SymbolOrientationOther) << "kept";
    EXPECT_EQ(edge.OrientationList->currentIndex(), -1);
}

TEST_F(LinePageTest, RowsShowALineSampleOnTheLeftHalf) {
    m_style.SetLineColour(ColourOf(255, 0, 0));
    m_style.SetLineWidth(0.5);
    m_page->Bind(m_style);
    const auto draw = [this](TDC& dc, int index, const TRect& r, int state) {
        m_page->LineListDrawItem(dc, index, r, state);
    };
    const QImage solid =
        OwnerDrawnRowImage(draw, IndexOfTag(m_page->LineList, LineSolid), 200, 32, kItemSelected);
    // The sample must stay in the left half of the 200 pixel row: more than 40 red pixels up to x
    // 94 and none from x 96 on. Column 95 is left out as the border between the two.
    EXPECT_GT(testsupport::CountColour(solid, QColor(255, 0, 0), 0, 0, 94, 31), 40);
    EXPECT_EQ(testsupport::CountColour(solid, QColor(255, 0, 0), 96, 0, 199, 31), 0);
    // A pixel near the bottom right corner, clear of the sample, shows that the selection colour
    // fills the row to its far end.
    EXPECT_EQ(solid.pixelColor(198, 30), QColor(172, 200, 234));
    const QImage none = OwnerDrawnRowImage(draw, IndexOfTag(m_page->LineList, LineNone), 200, 32, 0);
    EXPECT_EQ(testsupport::CountColour(none, QColor(255, 0, 0), 0, 0, 99, 31), 0);
}
