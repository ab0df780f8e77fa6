// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class TownerDrawCombo;

// The program's one colour dialog, and the small colour field that other dialogs embed.
//
// Colours are colour references: red in the lowest byte, then green, then blue. The dialog picks
// a colour from a palette of 25 x 6 cells (a 5 x 5 x 5 colour cube in rows 0 to 4, 25 greys in
// row 5) or from three scroll bars; two variants also ask for a line thickness in the paper
// unit (kept in millimetres) and for a line or symbol type.

// The palette: rows 0-4 are the cube (red = row x 64, green = (column div 5) x 64, blue =
// (column mod 5) x 64, 256 taken as 255), row 5 the greys (column + 1) x 6 + 100.
constexpr int kPaletteColumns = 25;
constexpr int kPaletteRows = 6;
constexpr int kPaletteHeight = 120; // the palette's area, from the top of the dialog
constexpr int kPaletteRowHeight = 20;
TColorRef PaletteColour(int column, int row);

// The cell a colour sits in; column -1 (row 5) for a colour the palette does not hold.
struct TpaletteCell {
    int column = -1;
    int row = 5;
    bool operator==(const TpaletteCell&) const = default;
};
TpaletteCell PaletteCellOf(TColorRef colour);
// The cell under a press at (x, y) of a dialog `clientWidth` pixels wide; y must lie above the
// palette's bottom.
TpaletteCell PaletteCellAt(int x, int y, int clientWidth);
// A channel typed into a number box: a whole number 0 to 255.
bool ChannelOfText(const std::string& text, int& channel);

// The dialog's variants.
enum TcolourDialogMode : int { kColourOnly = 0, kColourAndLineType = 1, kColourAndSymbolType = 3 };
// The codes the type list offers: line types 0-8, 31-35, 38-40, 42-45, 61-64, or symbol codes
// 0-33 and 99; none for the plain dialog.
std::vector<int> TypeCodesOf(int mode);

// Runs a caller's change routine from an event handler. An exception it raises does not cross
// the handler: the user is told that the change could not be applied, with the exception's
// text, and false is answered.
bool RunChangeRoutine(const std::function<void()>& routine);

class TColourDlg : public QDialog {
public:
    explicit TColourDlg(QWidget* owner = nullptr);

    // Shows the thickness row (mode 1 and 3 also the type row), sized for the mode.
    void SetMode(int mode, const std::string& valueLabel, double thickness, int type);
    void SetColour(TColorRef colour);
    TColorRef Colour() const { return m_colour; }
    TpaletteCell Cell() const { return m_cell; }
    int Mode() const { return m_mode; }
    // The thickness typed, in millimetres; false when the box does not read as a number.
    bool Thickness(double& millimetres) const;
    // The code of the selected type; false when none is selected.
    bool Type(int& code) const;

    void TypeListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    QScrollBar* RedBar = nullptr;
    QScrollBar* GreenBar = nullptr;
    QScrollBar* BlueBar = nullptr;
    QLineEdit* RedEdit = nullptr;
    QLineEdit* GreenEdit = nullptr;
    QLineEdit* BlueEdit = nullptr;
    QPushButton* OKBut = nullptr;
    QPushButton* CancelBut = nullptr;
    QLabel* ValueLabel = nullptr;
    QLineEdit* ThicknessEdit = nullptr;
    QLabel* UnitLabel = nullptr;
    QLabel* TypeLabel = nullptr;
    TownerDrawCombo* TypeList = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScrollBarChange();
    void NumberBoxEdited(QLineEdit* box, QScrollBar* bar);
    void ColourFromBars();
    void RefreshNumberBoxes();
    void ShowColour();

    TColorRef m_colour = 0;
    TpaletteCell m_cell;
    int m_mode = kColourOnly;
};

// The colour dialog with the caption as title: the colour chosen on OK, else the start colour.
TColorRef PickColour(TColorRef start, const std::string& caption);
// With the thickness row; on OK the thickness (millimetres) is also given back.
TColorRef PickColourAndWidth(TColorRef start, const std::string& caption, double& thickness,
                             const std::string& valueLabel);
// With the thickness and the type rows (mode 1 line types, 3 symbol types); on OK the thickness
// and the type are also given back.
TColorRef PickColourWidthAndType(TColorRef start, const std::string& caption, double& thickness, int& type,
                                 int mode, const std::string& valueLabel);

// The colour field: a caption button that opens the colour dialog and a preview of the colour.
// It is bound to a caller's colour variable, which must outlive it, and writes every choice
// straight back to it, then calls the change routine.
class TDlgColour : public QWidget {
public:
    // Creates the frame scaled to the screen.
    explicit TDlgColour(QWidget* owner = nullptr);

    void Bind(const std::string& caption, TColorRef* colour, std::function<void(TDlgColour&)> onChange = {});
    // Shows a colour without writing the caller's variable.
    void SetColour(TColorRef colour);
    void SetActive(bool flag);
    void SetGreyed(bool flag) { SetActive(!flag); }
    // The button: starts from the caller's variable, writes the choice back, repaints and calls
    // the change routine.
    void ButtonClick();
    void PreviewPaint(TDC& dc, const TRect& client) const;

    TColorRef WorkingColour() const { return m_working; }
    bool Active() const { return m_active; }

    // 0: the preview is filled with the colour; 1: a white box outlined in the colour with a
    // cross of two centre lines (grid and graticule colours).
    int PreviewStyle = 0;
    QWidget* Bevel = nullptr;
    QPushButton* Button = nullptr;
    QWidget* Preview = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TColorRef* m_colour = nullptr;
    TColorRef m_working = 0;
    bool m_active = true;
    std::function<void(TDlgColour&)> m_onChange;
};
