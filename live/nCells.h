// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class TKTdlg;
class TliveLay;

// Regular tessellations written as drawing objects: square cells, a square grid of lines or
// points, hexagonal cells, circular bands (a disc and rings round a centre), rectangles and
// triangles. Lengths are metres.

enum TcellType : int {
    CellSquares = 0,
    CellGrid = 1,
    CellHexagons = 2,
    CellBands = 3,
    CellRectangles = 4,
    CellTriangles = 5,
};

// The letter code of a column, least significant letter first: 0 "A", 25 "Z", 26 "AB".
std::string CellLetters(int n);

// The parameters of one block of cells. The centre is the middle of the block; for circular
// bands rows counts the bands and edge is the width of a band.
struct TcellLayout {
    int type = CellSquares;
    int columns = 0;
    int rows = 0;
    double edge = 0;
    double secondDimension = 0; // the height of a row of rectangles
    double gutter = 0;          // the gap kept free between neighbouring cells
    double centreX = 0;
    double centreY = 0;
    bool asPoints = false; // the square grid as points instead of lines
};

// Edge above 0 and at least one row (and for all but bands one column).
bool CellsValid(const TcellLayout& layout);
// The block's edges as the dialog shows them.
struct TcellBounds {
    double left = 0, top = 0, right = 0, bottom = 0;
};
TcellBounds CellBlockBounds(const TcellLayout& layout);
// The height of a block of hexagon rows.
double HexagonBlockHeight(double edge, int rows);

// Writes the cells to the drawing file (any vector format the front writes). Nothing is written,
// and an existing file is left as it was, when the parameters are invalid; the file is replaced
// whole only when every cell was written. False with the reason in `message` otherwise.
bool WriteCells(const TcellLayout& layout, const std::string& file, std::string& message);

// The layout covering a box, for the action "Generate cells": the type by its name (lower
// case: "rectangle", "hexagon", "triangle", "grid", "circular bands", any other square cells),
// centred on the box, with enough columns and rows to cover it.
TcellLayout CellsForBox(const std::string& typeName, double gutter, double maxY, double maxX, double minY,
                        double minX, double secondDimension, double edge);
// `CellsForBox` written to the target; false with the reason in `message` when nothing was
// written.
bool GenerateCells(const std::string& target, const std::string& typeName, double gutter, double maxY,
                   double maxX, double minY, double minX, double secondDimension, double edge,
                   std::string& message);

// The cells dialog's frame: the edge, the block's left and top (or a band's centre), rows and
// columns, with the block's right and bottom shown as they follow.
class Tcells : public QWidget {
public:
    Tcells(QWidget* owner, TliveLay* live);
    ~Tcells() override;

    void SetType(int type);
    void SetSize(double edge);
    void EditChange(QLineEdit* edit);
    void CountChange(QLineEdit* edit);
    void CheckBox1Click();
    // OK: the cells into a file the user names.
    void SaveAs(TKTdlg& dialog);
    // The right button: the cells into the live layer.
    void AddToLiveLayer(TKTdlg& dialog);
    bool Generate(const std::string& file);

    const TcellLayout& Layout() const { return m_layout; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QLabel *Label10, *Label11, *Label12;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QCheckBox* CheckBox1;

private:
    void SetText(QLineEdit* edit, double metres);

    TcellLayout m_layout;
    TliveLay* m_live;
    QLineEdit* m_changing = nullptr;
};

// The dialog for a cell type 0 to 3 over the live layer.
void OpenCellsDialog(int type, TliveLay* live);
