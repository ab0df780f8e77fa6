// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nDlgFont.h"

#include "base/OwnerDrawItems.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "styles/nDlgColour.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A font the test machine has (the build installs the Liberation fonts).
constexpr const char* kInstalled = "Liberation Sans";
// A second font, so that the common font heading the list can differ from the font bound to the
// frame.
constexpr const char* kAlsoInstalled = "Liberation Serif";

// Plays the caller of the frame. Bold, italic and colour are bound by address and written by the
// frame itself; name and height are given by value and come back only through OnChange, which
// reads them from the frame.
class FontFrameTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a missing font gives this
        // one message instead of many odd ones.
        ASSERT_TRUE(FontInstalled(kInstalled)) << "the test needs " << kInstalled;
        m_frame = std::make_unique<TDlgFont>();
        // Set before any Bind, so that a report made while binding would be counted too.
        m_frame->OnChange = [this](TDlgFont& frame) {
            ++m_changes;
            m_reportedName = frame.FontName;
            m_reportedHeight = frame.Height;
        };
    }
    // Call it before Bind, which fills the list. The stored value starts with the word "fonts" and
    // a comma, and the font names follow.
    void SetPreferredFonts(const std::string& names) const {
        platform::WritePrivateProfileString("preferences", "Fonts:Commonly used fonts", "fonts," + names,
                                            PathOfConfigFile());
    }
    // Sends real key presses, because text set by the program does not count as a change. The
    // frame judges the text after each key: "0.5" passes through "0" and "0.", both refused on
    // paper, and so reports once.
    void TypeHeight(const QString& text) {
        m_frame->HeightEdit->setFocus();
        m_frame->HeightEdit->selectAll();
        QTest::keyClicks(m_frame->HeightEdit, text);
    }

    std::unique_ptr<TDlgFont> m_frame;
    // Bold starts off and italic on, so mixing up the two pointers in Bind would show.
    uint8_t m_bold = 0;
    uint8_t m_italic = 1;
    TColorRef m_colour = ColourOf(0, 0, 128);
    int m_changes = 0;
    std::string m_reportedName;
    double m_reportedHeight = 0;
};

} // namespace

TEST_F(FontFrameTest, InstalledFontsAreThoseOfTheFontSystem) {
    std::vector<std::string> fonts;
    ListInstalledFonts(fonts);
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), kInstalled), fonts.end());
    EXPECT_FALSE(FontInstalled("liberation sans")) << "letter case counts";
    EXPECT_FALSE(FontInstalled("No Such Font 1234"));
}

// Tag 1 marks the common fonts at the top and tag 0 the full list below, so an installed common
// font appears twice. The common part keeps the order of the preference, Beta before Alpha, and
// not that of the installed list.
TEST_F(FontFrameTest, ListsTheInstalledCommonFontsFirst) {
    const std::vector<std::string> installed{"Alpha Sans", "Arial", "Beta Serif"};
    struct Case {
        const char* label;
        const char* preferred;
        std::vector<TfontEntry> expected;
    };
    const Case cases[] = {
        {"empty: Arial and Times New Roman where installed",
         "",
         {{"Arial", 1}, {"Alpha Sans", 0}, {"Arial", 0}, {"Beta Serif", 0}}},
        {"only the installed ones of the preference",
         "Beta Serif, Gamma Mono,Alpha Sans",
         {{"Beta Serif", 1}, {"Alpha Sans", 1}, {"Alpha Sans", 0}, {"Arial", 0}, {"Beta Serif", 0}}},
        {"none installed: no common fonts",
         "Gamma Mono",
         {{"Alpha Sans", 0}, {"Arial", 0}, {"Beta Serif", 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontListEntries(c.preferred, installed), c.expected) << c.label;

    struct Height {
        double height;
        bool onGround;
        bool accepted;
    };
    // On paper a height counts from 0.5 up; on the ground anything above zero does. So 0.2 is
    // accepted on the ground while 0.4 is refused on paper.
    for (const Height& h : {Height{0.4, false, false}, Height{0.5, false, true}, Height{0.2, true, true},
                            Height{0, true, false}, Height{-1, true, false}, Height{12, false, true}})
        EXPECT_EQ(HeightAccepted(h.height, h.onGround), h.accepted)
            << h.height << (h.onGround ? " ground" : "");
}

TEST_F(FontFrameTest, BindSelectsTheNamedFontAndKeepsAnUnknownName) {
    // Two preferred names, one of them installed: row 0 is the common font and row 1 already
    // starts the full list.
    SetPreferredFonts(std::string(kAlsoInstalled) + ",Not Installed Here");
    m_frame->Bind(kInstalled, &m_bold, 3.5, &m_colour, &m_italic);
    EXPECT_EQ(TagAt(m_frame->FontList, 0), 1);
    EXPECT_EQ(m_frame->FontList->itemText(0).toStdString(), kAlsoInstalled);
    EXPECT_EQ(TagAt(m_frame->FontList, 1), 0) << "the unknown preferred font is left out";
    EXPECT_EQ(m_frame->FontList->currentText().toStdString(), kInstalled);
    // The bound font is not a common one, so its row in the full list is selected, which has tag
    // 0.
    EXPECT_EQ(TagAt(m_frame->FontList, m_frame->FontList->currentIndex()), 0);
    EXPECT_FALSE(m_frame->BoldBox->isChecked());
    EXPECT_TRUE(m_frame->ItalicBox->isChecked());
    EXPECT_EQ(m_frame->HeightEdit->text().toStdString(), "3.5");
    EXPECT_EQ(m_frame->ColourFrame->Button->text().toStdString(), "Font colour");
    EXPECT_EQ(m_frame->ColourFrame->WorkingColour(), m_colour);

    m_frame->Bind("Not Installed Here", &m_bold, -20, &m_colour, &m_italic);
    // Row 0 is selected for want of a match, so here the list shows another font than FontName
    // holds.
    EXPECT_EQ(m_frame->FontList->currentIndex(), 0);
    EXPECT_EQ(m_frame->FontName, "Not Installed Here") << "kept until another font is chosen";
    EXPECT_EQ(m_frame->UnitList->currentIndex(), 1) << "a negative height is on the ground";
    // The sign goes to the unit list and the box shows the bare number, with one decimal even when
    // it is whole.
    EXPECT_EQ(m_frame->HeightEdit->text().toStdString(), "20.0");
    EXPECT_EQ(m_changes, 0) << "binding reports nothing";
}

// The change count goes up by exactly one for each choice, so a step that reported twice would
// fail at the next check.
TEST_F(FontFrameTest, BoldItalicAndColourReachTheCallerAtOnce) {
    m_frame->Bind(kInstalled, &m_bold, 3.5, &m_colour, &m_italic);
    ShowActive(m_frame.get());
    // Clicks near the left edge, where the tick mark is, because the widget may be wider than its
    // text.
    QTest::mouseClick(m_frame->BoldBox, Qt::LeftButton, {}, QPoint(5, m_frame->BoldBox->height() / 2));
    EXPECT_EQ(m_bold, 1);
    EXPECT_EQ(m_changes, 1);
    QTest::mouseClick(m_frame->ItalicBox, Qt::LeftButton, {}, QPoint(5, m_frame->ItalicBox->height() / 2));
    EXPECT_EQ(m_italic, 0);
    EXPECT_EQ(m_changes, 2);
    m_frame->BoldBox->setChecked(false);
    EXPECT_EQ(m_bold, 1) << "the program setting the box is no change";

    // Prepared before ButtonClick, which opens the modal colour dialog and returns after it
    // closes.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<TColourDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->SetColour(ColourOf(255, 0, 0));
        dialog->OKBut->click();
    });
    m_frame->ColourFrame->ButtonClick();
    EXPECT_EQ(m_colour, ColourOf(255, 0, 0));
    // The colour field's own change is passed on to the frame's OnChange.
    EXPECT_EQ(m_changes, 3);

    // The name reaches the caller through the change routine.
    const int other = m_frame->FontList->findText(kAlsoInstalled);
    ASSERT_GE(other, 0);
    m_frame->FontList->setCurrentIndex(other);
    // Called by hand in place of a user's choice; setting the index and this call together may
    // report only once.
    m_frame->FontListChange();
    EXPECT_EQ(m_frame->FontName, kAlsoInstalled);
    EXPECT_EQ(m_reportedName, kAlsoInstalled);
    EXPECT_EQ(m_changes, 4);
}

// Height carries the unit in its sign: positive is on paper, negative on the ground. The box shows
// the number without its sign, and the unit list chooses which limit the typed text has to meet.
TEST_F(FontFrameTest, HeightsBelowHalfAMillimetreCountOnlyOnTheGround) {
    m_frame->ShowUnitChoice(true);
    m_frame->Bind(kInstalled, &m_bold, 3.5, &m_colour, &m_italic);
    ShowActive(m_frame.get());
    EXPECT_TRUE(m_frame->UnitList->isVisible());
    EXPECT_FALSE(m_frame->UnitLabel->isVisible());

    TypeHeight("0.4");
    EXPECT_DOUBLE_EQ(m_frame->Height, 3.5) << "0.4 on paper is ignored";
    EXPECT_EQ(m_changes, 0);
    TypeHeight("0.5");
    EXPECT_DOUBLE_EQ(m_frame->Height, 0.5);
    EXPECT_EQ(m_changes, 1);
    EXPECT_DOUBLE_EQ(m_reportedHeight, 0.5);

    m_frame->UnitList->setCurrentIndex(1);
    // Changing the unit flips the sign and keeps the number: 0.5 becomes -0.5.
    m_frame->UnitChoiceChange();
    EXPECT_DOUBLE_EQ(m_frame->Height, -0.5);
    TypeHeight("0.2");
    EXPECT_DOUBLE_EQ(m_frame->Height, -0.2) << "0.2 on the ground is taken";
    m_frame->UnitList->setCurrentIndex(0);
    m_frame->UnitChoiceChange();
    // 0.2 is kept although typing it on paper would be refused; the limit applies to typed text,
    // not to a change of unit.
    EXPECT_DOUBLE_EQ(m_frame->Height, 0.2);

    const int before = m_changes;
    m_frame->HeightEdit->setText("9");
    EXPECT_DOUBLE_EQ(m_frame->Height, 0.2) << "the program setting the box is no change";
    // No key of this gives a number, so nothing is reported and the old height stays.
    TypeHeight("abc");
    EXPECT_EQ(m_changes, before);
}

TEST_F(FontFrameTest, TextObjectsAndCompactModeHideTheHeightRow) {
    m_frame->Bind(kInstalled, &m_bold, 3.5, &m_colour, &m_italic);
    ShowActive(m_frame.get());
    EXPECT_TRUE(m_frame->HeightEdit->isVisible());
    EXPECT_EQ(m_frame->ColourFrame->y(), 82);
    // Only the height row goes; kind 0 below brings it back.
    m_frame->SetSampleKind(4);
    EXPECT_FALSE(m_frame->HeightEdit->isVisible());
    EXPECT_FALSE(m_frame->HeightLabel->isVisible());
    m_frame->SetSampleKind(0);
    EXPECT_TRUE(m_frame->HeightEdit->isVisible());

    const int height = m_frame->height();
    m_frame->HideHeight();
    // Lets pending layout and resize events run before the positions are measured.
    QApplication::processEvents();
    // The removed row is 30 pixels high, so the frame shrinks by 30 and the colour field moves up
    // from 82 to 52.
    EXPECT_EQ(m_frame->height(), height - 30);
    EXPECT_EQ(m_frame->ColourFrame->y(), 52);
    EXPECT_FALSE(m_frame->HeightEdit->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so two pixel rows stay free below the
    // box.
    EXPECT_EQ(m_frame->BoldBox->geometry().bottom(), m_frame->height() - 3);
}

TEST_F(FontFrameTest, AFailingChangeRoutineIsReportedAndTheFrameGoesOn) {
    // Replaces the counting routine of SetUp. It is called from within Qt's event handling, which
    // exceptions must not pass through, so the frame has to catch them itself.
    m_frame->OnChange = [](TDlgFont&) { throw std::runtime_error("legend.ini cannot be written"); };
    m_frame->Bind(kInstalled, &m_bold, 3.5, &m_colour, &m_italic);
    ShowActive(m_frame.get());
    QTest::mouseClick(m_frame->BoldBox, Qt::LeftButton, {}, QPoint(5, m_frame->BoldBox->height() / 2));
    EXPECT_EQ(m_bold, 1) << "the caller's byte is written before the routine runs";
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "The change could not be applied: legend.ini cannot be written");
    // The routine throws again here, and the new height is kept all the same.
    TypeHeight("5");
    EXPECT_DOUBLE_EQ(m_frame->Height, 5);
}

// With one common font, row 0 is that font, row 1 the first of the full list and row 2 the next.
TEST_F(FontFrameTest, FontRowsShowASampleAndTheLineBelowTheCommonFonts) {
    SetPreferredFonts(kAlsoInstalled);
    m_frame->Bind(kInstalled, &m_bold, 3.5, &m_colour, &m_italic);
    const TdrawItemRoutine draw = [this](TDC& dc, int index, const TRect& rectangle, int state) {
        m_frame->FontListDrawItem(dc, index, rectangle, state);
    };
    const QImage first = OwnerDrawnRowImage(draw, 1, 250, 22, 0);
    const QImage selected = OwnerDrawnRowImage(draw, 1, 250, 22, kItemSelected);
    // The line above the first row of the full list, not above the row after it.
    EXPECT_EQ(first.pixelColor(100, 0), QColor(128, 128, 128));
    EXPECT_NE(OwnerDrawnRowImage(draw, 2, 250, 22, 0).pixelColor(100, 0), QColor(128, 128, 128));
    // The sample is written in the caller's colour on white; selected rows take the selection
    // colour right of the sample only.
    EXPECT_GT(testsupport::CountColour(first, QColor(0, 0, 128), 0, 0, 57, 21), 0);
    // Column 56 belongs to the sample, which stays white in a selected row so that the text colour
    // is judged on the same ground.
    EXPECT_EQ(selected.pixelColor(56, 2), QColor(255, 255, 255));
    EXPECT_EQ(selected.pixelColor(240, 2), QColor(172, 200, 234));
}

// The font frame as a label page shows it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(FontFrameTest, FontFrameLooksAsBefore) {
    // A new frame without a change routine. With the unit choice on, the unit list is shown where
    // the plain unit label would be.
    auto* frame = new TDlgFont;
    frame->ShowUnitChoice(true);
    frame->Bind(kInstalled, &m_bold, 2.5, &m_colour, &m_italic);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Title font"),
                                          std::string(KTX_STYLES_TEST_DATA) + "/font_frame.png"),
              "");
}
