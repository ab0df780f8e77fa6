// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nCells.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "vector/btypes.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Lays out blocks of squares, rectangles, hexagons, triangles, grid lines or circular bands and
// writes each cell as a named object to a drawing file. One TcellLayout describes the block:
// CellsForBox derives it from a bounding box, while the Tcells frame builds it up from its fields.
// WriteCells checks the layout and picks the writer for its type, and the writers fill and store
// cells through a shared TcellWriter. In the frame the layout is the master copy, and an edit to
// one field recalculates the others, with `m_changing` protecting the field being typed in.
constexpr int32_t kRedrawCommand = 8637;
constexpr int kSaveSlot = 5;
constexpr int kRightButtonWidth = 120;
constexpr int kBandVertices = 91; // every 4 degrees, round to the start again
const char* const kLiveCellsFile = "cells.dra";

const double kRootThree = static_cast<double>(RootOrZero(3));

// ceil as the box's counts take it: the integer part, plus one for any fraction above 0.
int CoverCount(double q) {
    // An empty or reversed box, or an edge of zero, ends up here and gives 0. CellsValid later
    // refuses 0 rows, and 0 columns too except for bands.
    if (!(q > 0) || !std::isfinite(q))
        return 0;
    const double whole = std::floor(q);
    // A quotient of 4.2 gives 5 and an exact 4.0 stays 4.
    return static_cast<int>(whole) + (q - whole > 0 ? 1 : 0);
}

// Builds each cell into one reused record and writes it.
class TcellWriter {
public:
    TcellWriter() : m_object(NewObjectRecord()) {}

    // Has to come before the vertices of each cell, because the record still holds the nodes and
    // flags of the one before. The id and name are not cleared, as Write replaces both. The
    // reference lets a caller set object flags, as the bands do.
    gobRec& Begin(uint8_t kind) {
        ClearObjectNodes(m_object.get());
        m_object->kind = kind;
        m_object->flags = 0;
        return *m_object;
    }
    void Vertex(double x, double y, bool key) {
        if (key)
            AddObjectNodeFlagged(m_object.get(), NodeKeep, x, y);
        else
            AddObjectNode(m_object.get(), x, y);
    }
    bool Write(Tvector& output, const std::string& name) {
        gobRec& object = *m_object;
        SetObjectString(object.id, m_ids.Next());
        // The first and last nodes are kept whatever was passed to Vertex, so the `key` argument
        // matters only for the nodes between them.
        if (object.first)
            object.first->flag |= NodeKeep;
        if (object.last)
            object.last->flag |= NodeKeep;
        SetObjectString(object.name, name);
        return output.WriteObject(m_object.get());
    }

private:
    gobRecPtr m_object;
    TnewObjectIds m_ids;
};

bool WriteSquares(const TcellLayout& c, double h, Tvector& output, TcellWriter& cell) {
    // The gutter is taken off inside each side of a cell, so neighbours lie two gutters apart:
    // with edge 100 and gutter 5, cells are 90 wide with gaps of 10. The pitch stays at 100, so
    // the block keeps its size.
    const double s = c.edge, g = c.gutter;
    const double left = c.centreX - c.columns * s / 2;
    const double bottom = c.centreY - c.rows * h / 2;
    for (int i = 0; i < c.columns; ++i) {
        const std::string letters = CellLetters(i);
        for (int j = 0; j < c.rows; ++j) {
            const double x0 = left + i * s, x1 = left + (i + 1) * s;
            const double y0 = bottom + j * h, y1 = bottom + (j + 1) * h;
            cell.Begin(ObjectPolygon);
            cell.Vertex(x0 + g, y0 + g, true);
            // The corners of the whole block, where only one cell meets, are left without the key
            // mark. The bottom left one is the exception, since it starts and ends its ring and
            // Write marks it anyway.
            cell.Vertex(x0 + g, y1 - g, !(i == 0 && j == c.rows - 1));
            cell.Vertex(x1 - g, y1 - g, !(i == c.columns - 1 && j == c.rows - 1));
            cell.Vertex(x1 - g, y0 + g, !(i == c.columns - 1 && j == 0));
            cell.Vertex(x0 + g, y0 + g, true);
            if (!cell.Write(output, letters + std::to_string(j)))
                return false;
        }
    }
    return true;
}

bool WriteGrid(const TcellLayout& c, Tvector& output, TcellWriter& cell) {
    const double s = c.edge;
    const double left = c.centreX - c.columns * s / 2;
    const double bottom = c.centreY - c.rows * s / 2;
    if (c.asPoints) {
        // Both loops include their upper limit, because a grid has one more line than cells each
        // way: 5 by 5 gives 36 points, or 12 lines in the branch below. Points are named
        // column:row, counted from the bottom left.
        for (int d = 0; d <= c.rows; ++d)
            for (int k = 0; k <= c.columns; ++k) {
                cell.Begin(ObjectPoint);
                cell.Vertex(left + k * s, bottom + d * s, false);
                if (!cell.Write(output, std::to_string(k) + ":" + std::to_string(d)))
                    return false;
            }
        return true;
    }
    for (int k = 0; k <= c.columns; ++k) {
        cell.Begin(ObjectLine);
        cell.Vertex(left + k * s, bottom, true);
        cell.Vertex(left + k * s, bottom + c.rows * s, true);
        if (!cell.Write(output, CellLetters(k)))
            return false;
    }
    for (int e = 0; e <= c.rows; ++e) {
        cell.Begin(ObjectLine);
        cell.Vertex(left, bottom + e * s, true);
        cell.Vertex(left + c.columns * s, bottom + e * s, true);
        if (!cell.Write(output, std::to_string(e)))
            return false;
    }
    return true;
}

bool WriteHexagons(const TcellLayout& c, Tvector& output, TcellWriter& cell) {
    const double s = c.edge;
    const double left = c.centreX - s * kRootThree * c.columns / 2;
    const double bottom = c.centreY - HexagonBlockHeight(s, c.rows) / 2;
    // Moving the flat sides of a hexagon in by the gutter shortens its edge by 2/√3 of that
    // amount. With edge 100 and gutter 8.66 the edge becomes 90, and half the width drops from
    // 86.6 to 77.9, which is the gutter.
    const double e = s - (2 / kRootThree) * c.gutter;
    const double w = e * kRootThree / 2;
    for (int i = 0; i < c.rows; ++i) {
        // The hexagons stand on a point, so the lowest centre is one edge above the bottom, and
        // each further row rises by only 1.5 edges because the points fit between those of the row
        // below.
        const double yc = bottom + s + 1.5 * s * i;
        const bool odd = i % 2 == 1;
        // Odd rows shift right by half a cell and hold one cell fewer, so they stay inside the
        // block: 5 columns give rows of 5, 4, 5, 4. With a single column the odd rows are empty.
        const int count = odd ? c.columns - 1 : c.columns;
        const double offset = odd ? s * kRootThree / 2 : 0;
        for (int j = 0; j < count; ++j) {
            const double xc = left + offset + (s * kRootThree / 2) * (2 * j + 1);
            cell.Begin(ObjectPolygon);
            cell.Vertex(xc, yc - e, true);
            // The two left corners of the first cell in a row have no neighbour on that side and
            // are left plain. The remaining corners are marked as key.
            cell.Vertex(xc - w, yc - e / 2, j >= 1);
            cell.Vertex(xc - w, yc + e / 2, j >= 1);
            cell.Vertex(xc, yc + e, true);
            cell.Vertex(xc + w, yc + e / 2, true);
            cell.Vertex(xc + w, yc - e / 2, true);
            cell.Vertex(xc, yc - e, true);
            if (!cell.Write(output, CellLetters(j) + std::to_string(i)))
                return false;
        }
    }
    return true;
}

// Rows of triangles standing on their base and hanging from it in turn: each column of a row
// holds one of each, named by the triangle's place in the row and the row.
bool WriteTriangles(const TcellLayout& c, Tvector& output, TcellWriter& cell) {
    const double s = c.edge;
    const double h = s * kRootThree / 2;
    const double left = c.centreX - c.columns * s / 2;
    const double bottom = c.centreY - c.rows * h / 2;
    for (int j = 0; j < c.rows; ++j) {
        const double y0 = bottom + j * h, y1 = y0 + h;
        for (int k = 0; k < 2 * c.columns; ++k) {
            // The integer division gives both triangles of a column the same x0: k = 0 and 1 start
            // at the left edge, k = 2 and 3 one edge further on.
            const double x0 = left + (k / 2) * s;
            cell.Begin(ObjectPolygon);
            if (k % 2 == 0) {
                cell.Vertex(x0, y0, true);
                cell.Vertex(x0 + s / 2, y1, true);
                cell.Vertex(x0 + s, y0, true);
                cell.Vertex(x0, y0, true);
            } else {
                // The hanging triangle has its tip on the base line at x0 + s and reaches half an
                // edge into the next column. With 5 columns of edge 100, the last one ends 550
                // from the left, 50 past the 5 bases.
                cell.Vertex(x0 + s, y0, true);
                cell.Vertex(x0 + s / 2, y1, true);
                cell.Vertex(x0 + 1.5 * s, y1, true);
                cell.Vertex(x0 + s, y0, true);
            }
            if (!cell.Write(output, CellLetters(k) + std::to_string(j)))
                return false;
        }
    }
    return true;
}

bool WriteBands(const TcellLayout& c, Tvector& output, TcellWriter& cell) {
    const double degree = std::acos(-1.0) / 180;
    for (int i = 1; i <= c.rows; ++i) {
        gobRec& object = cell.Begin(ObjectPolygon);
        const double outer = i * c.edge;
        for (int k = 0; k < kBandVertices; ++k) {
            // The sine goes to x and the cosine to y, so the ring starts due north and runs
            // clockwise. At k = 90 the angle is 360 degrees, which closes it.
            const double a = 4 * k * degree;
            cell.Vertex(c.centreX + outer * std::sin(a), c.centreY + outer * std::cos(a), k == 0 || k == 90);
        }
        if (i >= 2) {
            // The mark ends the outer ring, so it must be set while `last` is still the last outer
            // vertex, before the inner ring is added. Band 1 has no inner ring and is a full disc.
            // With a width of 100, band 3 lies between 200 and 300.
            object.last->flag |= NodePenUp;
            object.flags |= ObjectSeveralParts;
            const double inner = (i - 1) * c.edge;
            // The inner ring runs backwards, against the direction of the outer one.
            for (int k = kBandVertices - 1; k >= 0; --k) {
                const double a = 4 * k * degree;
                cell.Vertex(c.centreX + inner * std::sin(a), c.centreY + inner * std::cos(a),
                            k == 0 || k == 90);
            }
        }
        // Comes after both rings, so that the label is placed for the finished shape.
        CentreLabelInPolygon(&object);
        if (!cell.Write(output, std::to_string(i)))
            return false;
    }
    return true;
}

} // namespace

// The lowest digit is written first, so the order differs from spreadsheet columns: 0 is A, 25 is
// Z, 26 is AB and 27 is BB. Different numbers still give different names. The number must not be
// negative, because the remainder would then lead to characters before A.
std::string CellLetters(int n) {
    std::string letters;
    do {
        letters += static_cast<char>('A' + n % 26);
        n /= 26;
    } while (n > 0);
    return letters;
}

bool CellsValid(const TcellLayout& layout) {
    // The edge test is written as a negation so that a NaN fails it too. Columns are checked last
    // and skipped for bands, which only count rows.
    if (!(layout.edge > 0) || !std::isfinite(layout.edge) || layout.rows < 1)
        return false;
    if (layout.type == CellRectangles && !(layout.secondDimension > 0))
        return false;
    return layout.type == CellBands || layout.columns >= 1;
}

double HexagonBlockHeight(double edge, int rows) {
    // Each pair of rows adds 3 edges, and the remainder is 2 edges for an odd count or half an
    // edge for an even one. With edge 100, one row is 200 high, two are 350 and three are 500.
    return 3 * edge * (rows / 2) + (rows % 2 == 1 ? 2 * edge : 0.5 * edge);
}

TcellBounds CellBlockBounds(const TcellLayout& c) {
    const double s = c.edge;
    TcellBounds bounds;
    if (c.type == CellHexagons) {
        const double height = HexagonBlockHeight(s, c.rows);
        bounds.left = c.centreX - s * c.columns * kRootThree / 2;
        bounds.right = c.centreX + c.columns * kRootThree * s / 2;
        bounds.top = c.centreY + height / 2;
        bounds.bottom = c.centreY - height / 2;
    } else {
        // Rows are taken to be as high as the edge, which fits squares and the grid, the types
        // that SetSize sends here besides hexagons.
        bounds.left = c.centreX - s * c.columns / 2;
        bounds.right = c.centreX + c.columns * s / 2;
        bounds.top = c.centreY + c.rows * s / 2;
        bounds.bottom = c.centreY - c.rows * s / 2;
    }
    return bounds;
}

// Returns false with the reason in `message`, which is left untouched on success. The layout is
// checked before the file is created, so bad parameters do not disturb an existing file.
bool WriteCells(const TcellLayout& layout, const std::string& file, std::string& message) {
    if (!CellsValid(layout)) {
        message = "invalid parameters";
        return false;
    }
    Tvector output;
    if (!output.CreateFile(file)) {
        message = file + " could not be created";
        return false;
    }
    TcellWriter cell;
    bool written = false;
    switch (layout.type) {
    case CellGrid:
        written = WriteGrid(layout, output, cell);
        break;
    case CellHexagons:
        written = WriteHexagons(layout, output, cell);
        break;
    case CellBands:
        written = WriteBands(layout, output, cell);
        break;
    case CellRectangles:
        written = WriteSquares(layout, layout.secondDimension, output, cell);
        break;
    case CellTriangles:
        written = WriteTriangles(layout, output, cell);
        break;
    // Squares, and any type value without its own case, use the edge as the height too.
    default:
        written = WriteSquares(layout, layout.edge, output, cell);
        break;
    }
    // Runs after a failed cell as well, since the writers return early and leave the closing to
    // this place.
    output.Close();
    if (!written)
        message = file + ": a cell could not be written";
    return written;
}

// The limits arrive as maxY, maxX, minY, minX, all of them doubles, so the compiler will not
// notice a swapped pair. An unknown type name leaves the default type of the layout.
TcellLayout CellsForBox(const std::string& typeName, double gutter, double maxY, double maxX, double minY,
                        double minX, double secondDimension, double edge) {
    TcellLayout layout;
    layout.edge = edge;
    layout.secondDimension = secondDimension;
    layout.gutter = gutter;
    if (typeName == "rectangle")
        layout.type = CellRectangles;
    else if (typeName == "hexagon")
        layout.type = CellHexagons;
    else if (typeName == "triangle")
        layout.type = CellTriangles;
    else if (typeName == "grid")
        layout.type = CellGrid;
    else if (typeName == "circular bands")
        layout.type = CellBands;
    layout.centreX = (minX + maxX) / 2;
    layout.centreY = (minY + maxY) / 2;
    const double width = maxX - minX;
    const double height = maxY - minY;
    switch (layout.type) {
    case CellHexagons:
        layout.columns = CoverCount(width / (kRootThree * edge));
        layout.rows = CoverCount(height / (2 * edge));
        break;
    case CellRectangles:
        layout.columns = CoverCount(width / edge);
        layout.rows = CoverCount(height / secondDimension);
        break;
    case CellTriangles:
        layout.columns = CoverCount(width / edge);
        // A row of triangles is lower than its edge by the factor √3/2: a height of 500 with edge
        // 100 gives 5.77, so 6 rows.
        layout.rows = CoverCount(height / (edge * kRootThree / 2));
        break;
    default:
        // Counts are rounded up and the block stays centred on the box, so the excess is shared: a
        // width of 950 with edge 100 gives 10 columns, 25 over on each side.
        layout.columns = CoverCount(width / edge);
        layout.rows = CoverCount(height / edge);
        break;
    }
    return layout;
}

bool GenerateCells(const std::string& target, const std::string& typeName, double gutter, double maxY,
                   double maxX, double minY, double minX, double secondDimension, double edge,
                   std::string& message) {
    return WriteCells(CellsForBox(typeName, gutter, maxY, maxX, minY, minX, secondDimension, edge), target,
                      message);
}

Tcells::Tcells(QWidget* owner, TliveLay* live) : QWidget(owner), m_live(live) {
    resize(300, 190);
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4,  &Label5,  &Label6,
                         &Label7, &Label8, &Label9, &Label10, &Label11, &Label12};
    for (int k = 0; k < 12; ++k) {
        *labels[k] = new QLabel(this);
        (*labels[k])->setObjectName(QStringLiteral("Label%1").arg(k + 1));
    }
    QLineEdit** edits[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5};
    for (int k = 0; k < 5; ++k) {
        *edits[k] = new QLineEdit(this);
        (*edits[k])->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
        (*labels[k])->setGeometry(8, 8 + 26 * k, 100, 20);
        (*edits[k])->setGeometry(110, 6 + 26 * k, 110, 22);
    }
    Label10->setGeometry(226, 8, 70, 20);
    Label11->setGeometry(226, 34, 70, 20);
    Label12->setGeometry(226, 60, 70, 20);
    Label6->setGeometry(8, 138, 60, 20);
    Label8->setGeometry(70, 138, 80, 20);
    Label7->setGeometry(150, 138, 60, 20);
    Label9->setGeometry(212, 138, 86, 20);
    CheckBox1 = new QCheckBox("as points", this);
    CheckBox1->setGeometry(8, 162, 120, 20);
    // `textChanged` also fires when code sets the text, so filling a field in SetType or SetSize
    // runs these handlers as well. The first three fields hold lengths and the last two hold
    // counts.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3})
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChange(edit); });
    for (QLineEdit* edit : {Edit4, Edit5})
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit] { CountChange(edit); });
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
}

Tcells::~Tcells() {
    DeleteFileIfThere(TempFolder() + kLiveCellsFile);
}

void Tcells::SetText(QLineEdit* edit, double metres) {
    // The field being typed in is skipped, because formatting the value back into it would change
    // the text under the user's cursor.
    if (edit != m_changing)
        edit->setText(QString::fromStdString(GroundLengthText(metres)));
}

void Tcells::SetType(int type) {
    m_layout.type = type;
    const QString unit = QString::fromStdString(LengthUnitName());
    for (QLabel* label : {Label10, Label11, Label12})
        label->setText(unit);
    const bool block = type < CellBands;
    for (QWidget* control : std::initializer_list<QWidget*>{Label5, Label6, Label7, Label8, Label9, Edit5})
        control->setVisible(block);
    // Counts and centre must be set before any field is filled: setting Edit1 runs EditChange and
    // so SetSize, which works out the corners from them.
    m_layout.columns = m_layout.rows = 5;
    const double metresPerPixel = m_live ? m_live->metresPerPixel : 1;
    m_layout.centreX = m_live ? m_live->centreX : 0;
    m_layout.centreY = m_live ? m_live->centreY : 0;
    // The first size is 20 screen pixels, so it suits the current zoom: at 5 metres per pixel the
    // edge is 100 metres. The handler of Edit1 carries it into the layout.
    Edit1->setText(QString::fromStdString(GroundLengthText(20 * metresPerPixel)));
    Edit4->setText(FormatReal(0, m_layout.rows).c_str());
    Edit5->setText(FormatReal(0, m_layout.columns).c_str());
    if (type == CellBands) {
        Label1->setText("Width of band");
        Label2->setText("Centre X");
        Label3->setText("Centre Y");
        Label4->setText("Number of bands");
        // Filling Edit2 sends the rounded text back into the centre through EditChange, so both
        // values are taken before either field is filled.
        const double x = m_layout.centreX, y = m_layout.centreY;
        Edit2->setText(QString::fromStdString(GroundLengthText(x)));
        Edit3->setText(QString::fromStdString(GroundLengthText(y)));
    } else {
        Label1->setText(type == CellHexagons ? "Edge of hexagon" : "Edge of square");
        Label2->setText("Left X");
        Label3->setText("Top Y");
        Label4->setText("Rows");
        Label5->setText("Columns");
        Label6->setText("Right X");
        Label7->setText("Bottom Y");
    }
}

// The centre stays put while the edge changes, so the corners move and their fields are refilled.
// Bands show the centre itself, which does not depend on the width, so they need no more than the
// first field.
void Tcells::SetSize(double edge) {
    m_layout.edge = edge;
    if (m_layout.type == CellBands) {
        SetText(Edit1, edge);
        return;
    }
    const TcellBounds bounds = CellBlockBounds(m_layout);
    SetText(Edit2, bounds.left);
    SetText(Edit3, bounds.top);
    Label8->setText(QString::fromStdString(GroundLengthText(bounds.right)));
    Label9->setText(QString::fromStdString(GroundLengthText(bounds.bottom)));
}

void Tcells::EditChange(QLineEdit* edit) {
    if (edit == m_changing)
        return;
    const std::string text = edit->text().toStdString();
    double plain = 0;
    // Text that is not yet a number, such as an empty field, leaves the layout as it was until
    // more is typed.
    if (!ParseReal(text, plain))
        return;
    const double v = ParseGroundLength(text);
    const int type = m_layout.type;
    const double s = m_layout.edge;
    if (type == CellBands) {
        if (edit == Edit3)
            m_layout.centreY = v;
        else if (edit == Edit2)
            m_layout.centreX = v;
    } else if (type == CellSquares || type == CellGrid) {
        // The user types a corner and the layout stores the centre. With 5 rows and columns of
        // 100, a left of 1000 gives centre x 1250 and a top of 2000 gives centre y 1750.
        if (edit == Edit3)
            m_layout.centreY = v - m_layout.rows * s / 2;
        else if (edit == Edit2)
            m_layout.centreX = v + m_layout.columns * s / 2;
    }
    // Calls nest, since SetSize fills other fields and each change runs this handler again.
    // Putting back the earlier value, and not null, keeps the outer field protected until its own
    // call ends.
    QLineEdit* previous = m_changing;
    m_changing = edit;
    SetSize(edit == Edit1 ? v : s);
    m_changing = previous;
}

void Tcells::CountChange(QLineEdit* edit) {
    if (edit == m_changing)
        return;
    QLineEdit* previous = m_changing;
    m_changing = edit;
    int32_t count = 0;
    // A zero or negative count is accepted here and refused by CellsValid when the cells are
    // written. The block grows about its centre: going from 5 to 7 columns of 100 moves both sides
    // out by 100.
    if (ParseInteger(edit->text().toStdString(), count)) {
        if (edit == Edit4)
            m_layout.rows = count;
        else
            m_layout.columns = count;
        SetSize(m_layout.edge);
    }
    m_changing = previous;
}

void Tcells::CheckBox1Click() {
    // Only the grid writer looks at this, so the other types give the same cells whether it is set
    // or not.
    m_layout.asPoints = CheckBox1->isChecked();
}

bool Tcells::Generate(const std::string& file) {
    std::string message;
    // The message goes no further than this method. The callers turn false into mrAbort, for which
    // OpenCellsDialog shows its own text.
    return WriteCells(m_layout, file, message);
}

void Tcells::SaveAs(TKTdlg& dialog) {
    std::string name;
    // Cancelling the file choice sets no result, so the cells dialog stays open with its values.
    if (!ChooseSaveFile(kSaveSlot, name, "dra"))
        return;
    dialog.SetModalResult(Generate(name) ? mrOk : mrAbort);
}

void Tcells::AddToLiveLayer(TKTdlg& dialog) {
    const std::string file = TempFolder() + kLiveCellsFile;
    if (!m_live || !Generate(file)) {
        dialog.SetModalResult(mrAbort);
        return;
    }
    // The file has to be complete before it is added, and the redraw is posted after that so that
    // it can show the new cells. The destructor of the frame removes the file.
    m_live->AddFile(file);
    PostCommand(kRedrawCommand, 0);
    dialog.SetModalResult(mrOk);
}

void OpenCellsDialog(int type, TliveLay* live) {
    static const char* const kCaptions[] = {"Generate square cells", "Generate square grid",
                                            "Generate hexagonal cells", "Generate circular bands"};
    // The captions are indexed by the type and end with the bands. Rectangles and triangles lie
    // beyond that and are reached through GenerateCells, not through this dialog.
    if (type < 0 || type > CellBands)
        return;
    TKTdlg shell;
    shell.setWindowTitle(kCaptions[type]);
    auto* frame = new Tcells(nullptr, live);
    frame->SetType(type);
    shell.PlaceFrame(frame);
    shell.rightBut->setText("Add to live layer");
    shell.rightBut->setFixedWidth(ScaledPixels(kRightButtonWidth));
    shell.rightBut->show();
    shell.OnRight = [frame, &shell](QObject*) { frame->AddToLiveLayer(shell); };
    shell.OnOK = [frame, &shell](QObject*) { frame->SaveAs(shell); };
    // Only a failed save or addition ends with mrAbort here, so closing the dialog with Cancel
    // gives no message.
    if (shell.exec() == mrAbort)
        InformUser("invalid parameters");
}
