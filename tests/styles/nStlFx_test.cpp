// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlFx.h"

#include "platform/MessageService.h"
#include "tests/styles/StylePageFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Checks the pattern page, which edits a 16 x 16 bitmap and the flags, spacing and multiplier that
// go with it. The tests bind the page to m_style, act through its handlers or real mouse and key
// input, and judge by the bytes in the record. StyleBits and InkCount read the stored pattern, not
// the page's view of it. The last two tests take bitmaps to and from files in the temporary
// folder.
class PatternPageTest : public StylePageTest {
protected:
    void SetUp() override {
        StylePageTest::SetUp();
        m_page = std::make_unique<TStlFx>();
        m_page->OnChange = Counter();
    }
    TpatternBits StyleBits() const {
        TpatternBits bits{};
        std::copy_n(m_style.bytes.begin() + StyleOffset::PatternBits, bits.size(), bits.begin());
        return bits;
    }
    int InkCount() const {
        int count = 0;
        for (int y = 0; y < kPatternCells; ++y)
            for (int x = 0; x < kPatternCells; ++x)
                count += PatternInk(StyleBits(), x, y) ? 1 : 0;
        return count;
    }
    // Setting a radio button from code does not count as a user's click in Qt, so the handler is
    // called by hand, after the button is checked.
    void Click(QRadioButton* radio) {
        radio->setChecked(true);
        m_page->RadioClick();
    }
    // A file that cannot be opened gives an empty string, which the caller's size check then
    // catches.
    std::string Read(const std::string& path) const {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }

    std::unique_ptr<TStlFx> m_page;
};

} // namespace

TEST_F(PatternPageTest, BindingShowsTheBitsAndChangesNothing) {
    struct Case {
        uint8_t flags;
        // A pointer to member lets the table name a button without holding a page.
        QRadioButton* TStlFx::*chosen;
        bool editor;
        bool multiplier;
    };
    // The first case sets the dot and the symbol bit together: dots win. With neither bit set the
    // bitmap is used, and only then can the editor and the load button be used.
    const Case cases[] = {
        {FillDotPattern | FillSecondaryOrSymbol, &TStlFx::DotRadio, false, false},
        {FillSecondaryOrSymbol | FillOffsetRows, &TStlFx::SymbolRadio, false, true},
        {FillRandomSpacing, &TStlFx::BitmapRadio, true, true},
    };
    m_style.SetWord(StyleOffset::HatchSpacing, 0);
    m_style.SetByte(StyleOffset::PatternMultiplier, 0);
    for (const Case& c : cases) {
        m_style.SetByte(StyleOffset::FillFlags, c.flags);
        const StyleRecordBytes before = m_style.bytes;
        m_page->Bind(m_style);
        EXPECT_TRUE((m_page.get()->*c.chosen)->isChecked()) << int(c.flags);
        EXPECT_EQ(m_page->Editor->isEnabled(), c.editor) << int(c.flags);
        EXPECT_EQ(m_page->LoadButton->isEnabled(), c.editor) << int(c.flags);
        EXPECT_EQ(m_page->MultiplierList->isEnabled(), c.multiplier) << int(c.flags);
        EXPECT_EQ(m_page->OffsetBox->isChecked(), (c.flags & FillOffsetRows) != 0);
        EXPECT_EQ(m_page->RandomBox->isChecked(), (c.flags & FillRandomSpacing) != 0);
        EXPECT_EQ(m_style.bytes, before) << int(c.flags);
    }
    EXPECT_EQ(m_changes, 0);
    // Zero in the record is shown as 1.0 for the multiplier and the spacing alike, but binding
    // must not write that back.
    EXPECT_EQ(m_page->MultiplierList->currentText().toStdString(), "1.0");
    EXPECT_EQ(m_page->SpacingEdit->text().toStdString(), "1.0");

    m_page->SpillBox->setChecked(true);
    m_page->FlagClick(m_page->SpillBox, StyleOffset::SymbolFlags, PatternMaySpill);
    EXPECT_EQ(m_style.SymbolFlags() & PatternMaySpill, PatternMaySpill);
    EXPECT_EQ(m_style.Byte(StyleOffset::PatternMultiplier), 0) << "kept until the user chooses";
    EXPECT_EQ(m_style.HatchSpacing(), 100) << "the spacing shown is written with the first change";
    // The rows go up in tenths from 0.1, so row 24 stands for 2.5 and is stored as 25.
    m_page->MultiplierList->setCurrentIndex(24);
    m_page->MultiplierChange();
    EXPECT_EQ(m_style.Byte(StyleOffset::PatternMultiplier), 25);
    EXPECT_EQ(m_page->MultiplierList->currentText().toStdString(), "2.5");
    EXPECT_EQ(m_changes, 2);
}

TEST_F(PatternPageTest, TheRadioButtonsSetTheirBitsAndMakeRoomForTheSymbol) {
    m_style.SetSymbolSize(6);
    m_style.SetWord(StyleOffset::HatchSpacing, 200);
    m_style.SetByte(StyleOffset::FillFlags, FillOffsetRows);
    m_page->Bind(m_style);
    Click(m_page->SymbolRadio);
    // The symbol is 6 mm, so the spacing must be at least 3 mm, stored as 300; the 200 set above
    // is raised. Later 450 is already more than that and stays.
    EXPECT_EQ(m_style.HatchSpacing(), 300) << "at least half the symbol's size";
    EXPECT_EQ(m_page->SpacingEdit->text().toStdString(), "3.0");
    EXPECT_EQ(m_style.FillFlags(), FillOffsetRows | FillSecondaryOrSymbol);
    Click(m_page->DotRadio);
    // Each button clears the bit of the one before it and leaves the offset rows bit alone.
    EXPECT_EQ(m_style.FillFlags(), FillOffsetRows | FillDotPattern);
    EXPECT_FALSE(m_page->MultiplierList->isEnabled());
    Click(m_page->BitmapRadio);
    EXPECT_EQ(m_style.FillFlags(), FillOffsetRows);
    EXPECT_TRUE(m_page->Editor->isEnabled());
    EXPECT_EQ(m_changes, 3);

    ShowActive(m_page.get());
    Type(m_page->SpacingEdit, "4.5");
    EXPECT_EQ(m_style.HatchSpacing(), 450);
    Click(m_page->SymbolRadio);
    EXPECT_EQ(m_style.HatchSpacing(), 450) << "wide enough already";
}

TEST_F(PatternPageTest, ClicksToggleCellsAndDragsFillRectangles) {
    m_page->Bind(m_style);
    m_page->ClearBitmap();
    TpatternBits white{};
    // A set bit is white and a clear bit is ink, so an empty pattern is all FF, not all zero.
    white.fill(0xFF);
    EXPECT_EQ(StyleBits(), white) << "no ink";
    // Cells are 6 pixels wide and high: 40 / 6 is column 6 and 10 / 6 is row 1.
    m_page->PixelPress(40, 10); // cell (6, 1)
    EXPECT_TRUE(PatternInk(StyleBits(), 6, 1));
    // A row takes two bytes with its leftmost cell in the top bit, so row 1 starts at byte 2 and
    // column 6 is the bit 0x02. Clearing it in 0xFF leaves 0xFD.
    EXPECT_EQ(m_style.Byte(StyleOffset::PatternBits + 2), 0xFD) << "row 1, bit 1 of its first byte";
    m_page->PixelPress(41, 11);
    EXPECT_EQ(InkCount(), 0) << "the same cell twice restores it";

    m_page->PixelPress(2, 3);
    // The rectangle runs from the pressed cell (0, 0) to (3, 2), both included: 4 x 3 = 12 cells.
    m_page->PixelDrag(20, 14); // to cell (3, 2)
    EXPECT_EQ(InkCount(), 12);
    for (int y = 0; y <= 2; ++y)
        for (int x = 0; x <= 3; ++x)
            EXPECT_TRUE(PatternInk(StyleBits(), x, y)) << x << "," << y;
    m_page->PixelDrag(2, 3);
    EXPECT_EQ(InkCount(), 12) << "dragging back keeps what was drawn";

    const int changes = m_changes;
    m_page->PixelPress(96, 10);
    // Sixteen cells of 6 pixels end at 95, so 96 is the first pixel outside. Whole-number division
    // turns -1 / 6 into 0, so a negative position has to be refused before it is made into a cell.
    m_page->PixelPress(-1, 10);
    EXPECT_EQ(m_changes, changes) << "presses outside the cells are ignored";

    ShowActive(m_page.get());
    QTest::mouseClick(m_page->Editor, Qt::LeftButton, {}, QPoint(92, 92));
    EXPECT_TRUE(PatternInk(StyleBits(), 15, 15));
    // Changed in the record after binding, so the editor has to take the ink colour from the style
    // each time it paints.
    m_style.SetFillColour(ColourOf(0, 0, 255));
    const QImage editor = m_page->Editor->grab().toImage();
    EXPECT_EQ(editor.pixelColor(93, 93), QColor(0, 0, 255));
    EXPECT_NE(editor.pixelColor(60, 60), QColor(0, 0, 255));
}

TEST_F(PatternPageTest, SavedBitmapsAreOneBitAndReadBackTheSame) {
    TpatternBits bits{};
    // Gives 32 different bytes (5, 42, 79 and so on, wrapping at 256), so rows or bytes that
    // change places are noticed.
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<uint8_t>(i * 37 + 5);
    const std::string path = m_folder.path() + "pattern.bmp";
    std::string message;
    ASSERT_TRUE(SavePatternBitmap(path, bits, message)) << message;
    const std::string file = Read(path);
    // The two headers of a bitmap file take 14 + 40 bytes, and the colour table follows at 54.
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(file[18]), 16) << "width";
    EXPECT_EQ(static_cast<uint8_t>(file[22]), 16) << "height";
    EXPECT_EQ(static_cast<uint8_t>(file[28]), 1) << "one bit a pixel";
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    EXPECT_EQ(file.substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8)) << "index 0 black, 1 white";
    // Bottom-up scan lines of 4 bytes from offset 62: the last is the top row, as stored.
    ASSERT_EQ(file.size(), 62u + 16 * 4);
    for (int row = 0; row < 16; ++row) {
        // Row 0 is at 62 + 15 x 4 = 122 and row 15 at 62. Sixteen pixels fill two bytes; the other
        // two only pad the line to four.
        const size_t at = 62 + static_cast<size_t>(15 - row) * 4;
        EXPECT_EQ(static_cast<uint8_t>(file[at]), bits[2 * row]) << row;
        EXPECT_EQ(static_cast<uint8_t>(file[at + 1]), bits[2 * row + 1]) << row;
    }
    TpatternBits back{};
    ASSERT_TRUE(LoadPatternBitmap(path, back, message)) << message;
    EXPECT_EQ(back, bits);

    // Cleared and saved: every pixel white.
    m_page->Bind(m_style);
    m_page->ClearBitmap();
    ASSERT_TRUE(SavePatternBitmap(path, m_page->Bits(), message));
    // Read by Qt instead of LoadPatternBitmap, so an error shared by saving and loading cannot
    // hide.
    const QImage white(QString::fromStdString(path));
    ASSERT_EQ(white.size(), QSize(16, 16));
    EXPECT_EQ(testsupport::CountColour(white, QColor(255, 255, 255), 0, 0, 15, 15), 256);
}

TEST_F(PatternPageTest, BitmapsThatCannotServeLeaveThePatternAndSaySo) {
    m_page->Bind(m_style);
    m_page->PixelPress(0, 0);
    const TpatternBits before = StyleBits();
    QImage shortImage(16, 8, QImage::Format_RGB32);
    shortImage.fill(Qt::black);
    const std::string shortPath = m_folder.path() + "short.bmp";
    ASSERT_TRUE(shortImage.save(QString::fromStdString(shortPath)));
    for (const std::string& path : {shortPath, m_folder.path() + "missing.bmp"}) {
        // Cleared for each path, so the single message found below belongs to this load.
        platform::ClearRecordedMessages();
        m_page->LoadBitmapFrom(path);
        EXPECT_EQ(StyleBits(), before) << path;
        ASSERT_EQ(platform::RecordedMessages().size(), 1u) << path;
        EXPECT_NE(platform::RecordedMessages()[0].request.text.find(path), std::string::npos);
    }

    // A colour bitmap gives its dark pixels as ink.
    QImage colour(20, 20, QImage::Format_RGB32);
    colour.fill(Qt::white);
    colour.setPixelColor(3, 0, QColor(20, 20, 20));
    colour.setPixelColor(15, 15, QColor(0, 0, 90));
    const std::string colourPath = m_folder.path() + "colour.bmp";
    ASSERT_TRUE(colour.save(QString::fromStdString(colourPath)));
    m_page->LoadBitmapFrom(colourPath);
    // A larger picture is cut to its top left 16 x 16 pixels, not scaled: the dark pixel at (15,
    // 15) keeps its place, while shrinking 20 to 16 would move it to about (12, 12).
    EXPECT_EQ(InkCount(), 2);
    EXPECT_TRUE(PatternInk(StyleBits(), 3, 0));
    EXPECT_TRUE(PatternInk(StyleBits(), 15, 15));
}
