// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlFont.h"

#include "platform/MessageService.h"
#include "styles/nDlgFont.h"
#include "tests/styles/StylePageFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

namespace {

class LabelPageTest : public StylePageTest {
protected:
    void SetUp() override {
        StylePageTest::SetUp();
        m_style.SetFontName("Liberation Sans");
        m_style.SetLabelHeight(2.5);
        m_page = std::make_unique<TStlFont>(nullptr, 0);
        m_page->OnChange = Counter();
    }
    std::unique_ptr<TStlFont> m_page;
};

} // namespace

TEST_F(LabelPageTest, LoadingShowsTheLabelPartAndChangesNothing) {
    m_style.SetByte(StyleOffset::LabelBackground, LabelSemiTranslucentBorder);
    m_style.SetByte(StyleOffset::TextOption, TextOutlineTranslucentFill);
    m_style.SetByte(StyleOffset::Bold, 1);
    const StyleRecordBytes before = m_style.bytes;
    m_page->LoadStyle(m_style);
    EXPECT_EQ(m_page->BackgroundList->currentText().toStdString(), "Semi translucent fill with border");
    EXPECT_EQ(m_page->BackgroundList->count(), 8);
    EXPECT_EQ(m_page->TextOptionList->currentText().toStdString(), "Outline with translucent fill");
    EXPECT_TRUE(m_page->FontFrame->BoldBox->isChecked());
    EXPECT_EQ(m_page->FontFrame->HeightEdit->text().toStdString(), "2.5");
    EXPECT_TRUE(m_page->FontFrame->UnitChoice);
    EXPECT_EQ(m_page->BackgroundColour->Button->text().toStdString(), "Background colour");
    // Filling the controls can set off their change signals, so this guards against a load that
    // writes back to the record or tells the host.
    EXPECT_EQ(m_style.bytes, before);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(LabelPageTest, TextOptionsBelongToStyleSetsAndTextObjects) {
    struct Case {
        int kind;
        bool options;
        bool height;
    };
    for (const Case& c :
         {Case{0, true, true}, Case{1, false, true}, Case{3, false, true}, Case{4, true, false}}) {
        TStlFont page(nullptr, c.kind);
        page.LoadStyle(m_style);
        // Qt reports a widget as visible only once its window is shown, so without this every
        // isVisible below would be false.
        ShowActive(&page);
        EXPECT_EQ(page.TextOptionList->isVisible(), c.options) << c.kind;
        EXPECT_EQ(page.TextOptionLabel->isVisible(), c.options) << c.kind;
        EXPECT_EQ(page.FontFrame->HeightEdit->isVisible(), c.height) << c.kind;
    }
}

TEST_F(LabelPageTest, FontFrameChangesReachTheStyleBeforeTheHost) {
    m_page->LoadStyle(m_style);
    ShowActive(m_page.get());
    uint8_t boldSeen = 0;
    // Takes the place of the fixture's counter and reads the record from inside the call, which is
    // the only moment that shows the order of writing and telling.
    m_page->OnChange = [&](QWidget&) {
        boldSeen = m_style.Byte(StyleOffset::Bold);
        ++m_changes;
    };
    m_page->FontFrame->BoldBox->click();
    EXPECT_EQ(m_style.Byte(StyleOffset::Bold), 1);
    EXPECT_EQ(boldSeen, 1) << "bold is written before the host is told";

    m_page->FontFrame->FontName = std::string(30, 'F');
    m_page->FontFrame->Height = -20;
    // Setting the frame's fields does nothing to the style; this call carries them over. The name
    // is cut to 24 characters, and a negative height is kept as it is.
    m_page->FontChanged();
    EXPECT_EQ(m_style.FontName(), std::string(24, 'F'));
    EXPECT_NEAR(static_cast<double>(m_style.LabelHeight()), -20, 1e-9);

    AnswerColour(ColourOf(0, 99, 0));
    m_page->FontFrame->ColourFrame->ButtonClick();
    EXPECT_EQ(m_style.LabelColour(), ColourOf(0, 99, 0));
    AnswerColour(ColourOf(200, 200, 0));
    m_page->BackgroundColour->ButtonClick();
    EXPECT_EQ(m_style.LabelBackgroundColour(), ColourOf(200, 200, 0));

    m_page->BackgroundList->setCurrentIndex(3);
    m_page->BackgroundChange();
    EXPECT_EQ(m_style.Byte(StyleOffset::LabelBackground), LabelOpaqueShadow);
    m_page->TextOptionList->setCurrentIndex(6);
    m_page->TextOptionChange();
    EXPECT_EQ(m_style.Byte(StyleOffset::TextOption), TextLineColourOutline);
    // One report each for bold, the font, the two colours and the two lists. Moving a list with
    // setCurrentIndex adds none of its own; the handler called after it does.
    EXPECT_EQ(m_changes, 6);
}

TEST_F(LabelPageTest, AHostThatFailsIsReportedNotSwallowed) {
    m_page->LoadStyle(m_style);
    m_page->OnChange = [](QWidget&) { throw std::runtime_error("style list is gone"); };
    m_page->BackgroundList->setCurrentIndex(1);
    EXPECT_NO_THROW(m_page->BackgroundChange());
    // The style is written before the host is called, so the new background stays although the
    // host threw.
    EXPECT_EQ(m_style.Byte(StyleOffset::LabelBackground), LabelOpaque);
    const auto& messages = platform::RecordedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].request.text.find("style list is gone"), std::string::npos);
}
