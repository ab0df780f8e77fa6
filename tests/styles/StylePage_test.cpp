// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/StylePage.h"

#include "styles/nStlFill.h"
#include "styles/nStlFont.h"
#include "styles/nStlFx.h"
#include "styles/nStlLine.h"
#include "styles/nStlSymbols.h"
#include "tests/styles/StylePageFixture.h"
#include "tests/support/ImageCompare.h"

#include <QApplication>
#include <QPainter>

// Checks how typed text becomes style values and how the style pages draw a style. The first test
// feeds single texts to the two parsing functions and looks at the result and, for thicknesses,
// the value left behind. The second fills the fixture's default style with distinct settings,
// binds six pages to it and compares one picture of them all.
TEST_F(StylePageTest, ThicknessesAndPercentagesReadAsTyped) {
    struct Thickness {
        const char* text;
        bool read;
        uint16_t hundredths;
    };
    // 2.5 gives 250 and 0.004, which is 0.4 hundredths, gives 0. Readable numbers out of range are
    // clamped: -3 to 0, and 1000, which would be 100000, to 65535. Unreadable or empty text leaves
    // the 7 set beforehand.
    for (const Thickness& t : {Thickness{"2.5", true, 250}, Thickness{"0.004", true, 0},
                               Thickness{"-3", true, 0}, Thickness{"1000", true, 65535},
                               Thickness{"abc", false, 7}, Thickness{"", false, 7}}) {
        uint16_t value = 7;
        EXPECT_EQ(HundredthsOfThickness(t.text, value), t.read) << t.text;
        EXPECT_EQ(value, t.hundredths) << t.text;
    }
    struct Percent {
        const char* text;
        bool read;
    };
    // Whole numbers from 0 to 100 pass, with spaces around them allowed; unlike thicknesses,
    // values out of range are refused, not clamped.
    for (const Percent& p : {Percent{"0", true}, Percent{"100", true}, Percent{" 35 ", true}, Percent{"101", false},
                             Percent{"-1", false}, Percent{"2.5", false}, Percent{"x", false}}) {
        uint8_t value = 0;
        EXPECT_EQ(PercentOfText(p.text, value), p.read) << p.text;
    }
}

// The pages side by side as the style editor shows them, bound to one style, compared with a
// picture kept beside the tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(StylePageTest, PagesLookAsBefore) {
    m_style.SetFontName("Liberation Sans");
    m_style.SetFillType(FillRightDiagonal);
    m_style.SetFillColour(ColourOf(0, 160, 0));
    m_style.SetLineColour(ColourOf(0, 0, 160));
    m_style.SetLineWidth(0.3);
    m_style.SetLineType(LineDashed);
    m_style.SetSymbolColour(ColourOf(200, 0, 0));
    m_style.SetByte(StyleOffset::SymbolCode, 3);
    m_style.SetWord(StyleOffset::CustomHatchCode, 102);
    m_style.SetWord(StyleOffset::HatchSpacing, 150);
    // Alternate rows are shifted by one bit, which makes a checkerboard.
    for (int row = 0; row < 16; ++row)
        m_style.SetPatternRow(row, static_cast<uint16_t>(row % 2 == 0 ? 0xAAAA : 0x5555));

    // Declared before the pages, so they are destroyed first and the host does not delete them
    // again as its children.
    QWidget host;
    host.resize(6 * 264, 360);
    TStlFill fill(&host);
    TStlHatch hatch(&host);
    TStlLine line(&host);
    TStlFont label(&host, 0);
    TstlSymbols symbols(&host, 0);
    TStlFx pattern(&host);
    fill.Bind(m_style);
    hatch.Bind(m_style);
    line.Bind(m_style);
    label.LoadStyle(m_style);
    symbols.Bind(m_style);
    pattern.Bind(m_style);
    int x = 0;
    // Each page is 260 wide and the step is 264, leaving a gap of 4; six steps fill the host's
    // width.
    for (QWidget* page : std::initializer_list<QWidget*>{&fill, &hatch, &line, &label, &symbols, &pattern}) {
        page->setGeometry(x, 0, 260, 360);
        x += 264;
    }
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&host), std::string(KTX_STYLES_TEST_DATA) + "/style_pages.png"), "");
    EXPECT_EQ(m_changes, 0);
}
