// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/StylePage.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TStlFx;

// The pattern fill page of the style editor: how fill type 200 repeats its picture, the style's
// point symbol, a 16 x 16 one-bit bitmap drawn in a small pixel editor, or a dot, at a spacing
// (103-104, hundredths of a millimetre) and size multiplier (110, tenths, 1-50), optionally on
// offset rows, at random spacing, spilling over the boundary. Bits: 175 bit 1 the symbol, bit 2
// offset rows, bit 3 random spacing, bit 4 the dot; 167 bit 0 spilling.
//
// The page works on its own copy of the 44 bytes at 110-153 (the multiplier and the bitmap
// among them) and copies the whole block back after every change. A spacing of 0 is shown as
// 1 mm and written as 100 with the first change made on the page; binding changes nothing.

constexpr int kPatternCells = 16;
constexpr int kPatternCellPixels = 6;
constexpr size_t kPatternBlockBytes = 44;
using TpatternBlock = std::array<uint8_t, kPatternBlockBytes>;

// The 32 bitmap bytes: 2 a row from the top, bit 7 of a row's first byte its leftmost pixel, a
// 0 bit an ink pixel.
using TpatternBits = std::array<uint8_t, StyleOffset::PatternBitsBytes>;
bool PatternInk(const TpatternBits& bits, int x, int y);
void SetPatternInk(TpatternBits& bits, int x, int y, bool ink);

// The rows of the bitmap file: its first 16 scan lines, 16 pixels each, a dark pixel ink (in a
// one-bit bitmap of black and white these are the bits of the first two bytes of each scan
// line); pixels beyond a narrow image's width are no ink. False with a message naming the file when it cannot
// be read or has fewer than 16 rows; the bits are then unchanged.
bool LoadPatternBitmap(const std::string& path, TpatternBits& bits, std::string& message);
// A 16 x 16 one-bit bitmap (black ink on white) whose scan lines are the rows, written by a
// temporary file and a rename. False with a message when that fails.
bool SavePatternBitmap(const std::string& path, const TpatternBits& bits, std::string& message);

// The 96 x 96 pixel editor: 16 x 16 cells of 6 pixels.
class TpatternEditor : public QWidget {
public:
    explicit TpatternEditor(TStlFx* page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TStlFx* m_page;
};

class TStlFx : public QWidget {
public:
    explicit TStlFx(QWidget* owner = nullptr);

    void Bind(TStyleRec& style);
    TstylePageChanged OnChange;
    // Copies the block back into the style and tells the host.
    void Changed();

    void RadioClick();
    void MultiplierChange();
    void FlagClick(QCheckBox* box, size_t offset, uint8_t bit);
    void SpacingEdited();
    // Pixel editing, in editor pixels: a press inverts its cell; a drag gives every cell of the
    // rectangle from the pressed cell to the one under the mouse the value of the press.
    void PixelPress(int x, int y);
    void PixelDrag(int x, int y);
    void ClearBitmap();
    void LoadBitmapClick();
    void SaveBitmapClick();
    // Puts a loaded bitmap into the pattern; a file that cannot be read is shown as an error.
    void LoadBitmapFrom(const std::string& path);
    void PaintEditor(TDC& dc) const;

    TpatternBits Bits() const;
    const TpatternBlock& Block() const { return m_block; }

    QCheckBox* SpillBox = nullptr;
    QCheckBox* OffsetBox = nullptr;
    QLabel* SpacingLabel = nullptr;
    QLineEdit* SpacingEdit = nullptr;
    QLabel* SpacingUnit = nullptr;
    QLabel* MultiplyLabel = nullptr;
    QComboBox* MultiplierList = nullptr;
    QLabel* PercentLabel = nullptr;
    QRadioButton* SymbolRadio = nullptr;
    QRadioButton* BitmapRadio = nullptr;
    QRadioButton* DotRadio = nullptr;
    QCheckBox* RandomBox = nullptr;
    QLabel* ClickLabel = nullptr;
    TpatternEditor* Editor = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* SaveButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Enable();
    void SetBits(const TpatternBits& bits);

    TStyleRec* m_style = nullptr;
    TpatternBlock m_block{};
    int m_pressX = -1;
    int m_pressY = -1;
    bool m_pressInk = false;
    bool m_binding = false;
};
