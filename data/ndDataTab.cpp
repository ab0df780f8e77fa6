// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataTab.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndColumn.h"
#include "data/ndData.h"
#include "data/ndDataFind.h"
#include "data/ndDataSort.h"
#include "data/ndDataValues.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <cmath>

namespace {

// Shows a table as an editable grid, with menus for rows and columns, a find button and a record
// count in a tray below. Grid row 0 and column 0 hold headings, so table column c and row r lie at
// grid cell c + 1, r + 1, and one extra row at the bottom can hold totals. Rows reach stored
// records through the finder's RecordOf, so a found set can show part of the table. The page keeps
// the current cell in m_gridColumn and m_gridRow and pushes it to the view; changes in row or
// column count resize the model before a cell is selected.
constexpr int kTrayHeight = 24;
constexpr int kMaxCountedWidth = 50;
constexpr int kPixelsPerCharacter = 8;

// Eight bits per pixel or fewer counts as low colour. With no primary screen the richer colours
// are used.
bool LowColourScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->depth() <= 8;
}

QColor SelectionColour() {
    return LowColourScreen() ? QColor(166, 202, 240) : QColor(172, 200, 234);
}
// Constants like this one need no screen. The selection and totals colours are functions because
// they ask for the screen depth, which needs a running application.
const QColor kFixedColour(192, 192, 192);
QColor TotalsColour() {
    return LowColourScreen() ? QColor(192, 192, 192) : QColor(220, 220, 220);
}
const QColor kAutomaticColour(255, 255, 220);
const QColor kSecondaryText(128, 128, 128);
const QColor kSelectedText(0, 0, 255);

// "5 Mar 2004": day without a leading zero, the month's short name, the four-digit year.
std::string GridDateText(TDateTime date) {
    static const std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // Guards the index month - 1 below; a date that decodes to no valid month shows as an empty
    // cell.
    if (month < 1 || month > 12)
        return "";
    return std::to_string(day) + " " + months[static_cast<size_t>(month - 1)] + " " + std::to_string(year);
}

// Hands the painting of a cell to the page and does not call the base class, so Qt draws no text,
// selection or focus frame of its own.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(TDataTab* page) : QStyledItemDelegate(page), m_page(page) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_page->gridDrawCell(*painter, index.column(), index.row(), option.rect);
    }

private:
    TDataTab* m_page;
};

} // namespace

// Holds just the grid's size; texts are fetched from the page when an editor asks for them. It
// starts with 1 column and 2 rows, the size of an empty table: the number column, the heading row
// and the extra bottom row.
class TDataGridModel : public QAbstractTableModel {
public:
    explicit TDataGridModel(TDataTab* page) : QAbstractTableModel(page), m_page(page) {}
    // A table model has no child rows, so a valid parent gets 0; the same holds for columns.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_columns;
    }
    // Answers the edit role alone. Display text is not needed here because the delegate paints
    // straight from the reader.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::EditRole && m_page->IsDataCell(index.column(), index.row()))
            return QString::fromStdString(m_page->gridGetEditText(index.column(), index.row()));
        return {};
    }
    // The page decides whether the text is stored. The cell is reported as changed in either case,
    // so it is drawn again from the reader's value.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole)
            return false;
        m_page->gridSetEditText(index.column(), index.row(), value.toString().toStdString());
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_page->m_editable && m_page->IsDataCell(index.column(), index.row()) && m_page->m_reader) {
            const int column = index.column() - 1;
            const int kind = m_page->m_reader->ColumnKind(column);
            // Kinds 5 and 9 get no text editor, since GridMouseDown toggles the one and opens the
            // date box for the other. Formula columns are calculated and so cannot be typed into.
            if (kind != 5 && kind != 9 && !m_page->m_reader->ColumnHasFormula(column))
                flags |= Qt::ItemIsEditable;
        }
        return flags;
    }
    // A reset clears the view's current cell, so callers must set it again afterwards.
    void Resize(int columns, int rows) {
        beginResetModel();
        m_columns = columns;
        m_rows = rows;
        endResetModel();
    }
    void Refresh() {
        // An empty model has no valid corner cells to report.
        if (m_rows > 0 && m_columns > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    }

private:
    TDataTab* m_page;
    int m_columns = 1;
    int m_rows = 2;
};

TDataTab::TDataTab(QWidget* parent) : QWidget(parent) {
    resize(321, 240);
    Grid = new QTableView(this);
    Grid->setGeometry(0, 0, 321, 240 - kTrayHeight);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // Qt's own selection is off; gridDrawCell highlights the current cell and its two headings
    // from the page's fields.
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setShowGrid(true);
    Grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    Grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    Grid->setTabKeyNavigation(true);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_model = new TDataGridModel(this);
    Grid->setModel(m_model);
    Grid->setItemDelegate(new GridDelegate(this));
    // Keeps the proportion of 16 pixels of row height to 11 of font height: a font height of 22
    // gives rows of 32.
    Grid->verticalHeader()->setDefaultSectionSize(
        static_cast<int>(std::lround(ScaledBaseFontHeight() / 11.0 * 16)));
    QFont gridFont = Grid->font();
    gridFont.setPixelSize(std::max(1, ScaledBaseFontHeight()));
    Grid->setFont(gridFont);
    // setModel creates the selection model, so this connection has to come after it. When the new
    // cell may not be selected, the view is put back on the cell the page remembers. SetCurrent
    // blocks the signal, so this does not call itself again.
    QObject::connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (current.isValid() && !gridSelectCell(current.column(), current.row()))
                             SetCurrent(m_gridColumn, m_gridRow);
                     });
    QObject::connect(Grid, &QTableView::pressed, this,
                     [this](const QModelIndex& index) { GridMouseDown(index.column(), index.row()); });

    Tray = new QWidget(this);
    Tray->setGeometry(0, 240 - kTrayHeight, 321, kTrayHeight);
    Tray->setAutoFillBackground(true);
    TrayLabel = new QLabel(Tray);
    TrayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TrayLabel->setGeometry(220, 0, 99, kTrayHeight);
    EditRow = new QPushButton("Edit rows", Tray);
    EditRow->setGeometry(2, 1, 75, 22);
    EditCol = new QPushButton("Edit columns", Tray);
    EditCol->setGeometry(79, 1, 85, 22);
    FindBut = new QPushButton("Find", Tray);
    FindBut->setGeometry(166, 1, 50, 22);
    QObject::connect(EditRow, &QPushButton::clicked, this, [this] { EditRowClick(); });
    QObject::connect(EditCol, &QPushButton::clicked, this, [this] { EditColClick(); });
    QObject::connect(FindBut, &QPushButton::clicked, this, [this] { FindButClick(); });

    // A child of the viewport, so that the rectangle from visualRect can be used for its position
    // without conversion.
    DateBox = new QDateEdit(Grid->viewport());
    DateBox->setCalendarPopup(true);
    DateBox->setDisplayFormat("d/M/yyyy");
    DateBox->hide();
    // Setting the date from code also emits dateChanged. The flag keeps that from writing to the
    // table and hiding the box just as it is being opened.
    QObject::connect(DateBox, &QDateEdit::dateChanged, this, [this] {
        if (!m_settingDate)
            DateBoxChange();
    });

    // The order of the texts matters: the connections below and UpdateRowMenu address the actions
    // by position, with 3 for up and 4 for down.
    RowPop = new QMenu(this);
    for (const char* item :
         {"Delete row", "Insert row", "Add row", "Move row up", "Move row down", "Sort rows"})
        RowItems.push_back(RowPop->addAction(item));
    QObject::connect(RowItems[0], &QAction::triggered, this, [this] { Deleterow1Click(); });
    QObject::connect(RowItems[1], &QAction::triggered, this, [this] { Insertrow1Click(); });
    QObject::connect(RowItems[2], &QAction::triggered, this, [this] { Addrow1Click(); });
    QObject::connect(RowItems[3], &QAction::triggered, this, [this] { Moverowup1Click(); });
    QObject::connect(RowItems[4], &QAction::triggered, this, [this] { Moverowdown1Click(); });
    QObject::connect(RowItems[5], &QAction::triggered, this, [this] { Sortrows1Click(); });
    // Addressed by position as well; UpdateColumnMenu uses 4 for left and 5 for right.
    ColPop = new QMenu(this);
    for (const char* item : {"Delete column", "Insert column", "Add column", "Change column definition",
                             "Move column left", "Move column right"})
        ColumnItems.push_back(ColPop->addAction(item));
    QObject::connect(ColumnItems[0], &QAction::triggered, this, [this] { Deletecolumn1Click(); });
    QObject::connect(ColumnItems[1], &QAction::triggered, this, [this] { Insertcolumn1Click(); });
    QObject::connect(ColumnItems[2], &QAction::triggered, this, [this] { Addcolumn1Click(); });
    QObject::connect(ColumnItems[3], &QAction::triggered, this, [this] { Changecolumdefinition1Click(); });
    QObject::connect(ColumnItems[4], &QAction::triggered, this, [this] { Movecolumnleft1Click(); });
    QObject::connect(ColumnItems[5], &QAction::triggered, this, [this] { Movecolumnright1Click(); });
    SetEditable(true);
}

TDataTab::~TDataTab() = default;

// A hidden tray counts as height 0, which gives the grid the whole page. The label begins at 220,
// just right of the find button's end at 216, and keeps 2 pixels free at the right edge.
void TDataTab::TrayResize() {
    const int trayHeight = m_trayHidden ? 0 : ScaledPixels(kTrayHeight);
    Grid->setGeometry(0, 0, width(), height() - trayHeight);
    Tray->setGeometry(0, height() - trayHeight, width(), trayHeight);
    TrayLabel->setGeometry(220, 0, std::max(0, width() - 222), trayHeight);
}

void TDataTab::HideTray() {
    m_trayHidden = true;
    EditRow->hide();
    EditCol->hide();
    FindBut->hide();
    Tray->hide();
    TrayResize();
}

// Counts 8 pixels per character and at most 50 characters, so a width of 80 gives 400 pixels. A
// width of 3 gives 24, which is raised to the scaled minimum of 40 to leave room for the heading.
int TDataTab::TableColumnWidth(int column) const {
    const int characters = std::min(m_reader->ColumnWidth(column), kMaxCountedWidth);
    return std::max(kPixelsPerCharacter * characters, ScaledPixels(40));
}

// The finder gets the reader first, because Rebuild takes the number of rows from it. The first
// table cell is then made current without calling OnCellMoved. Binding the same reader again is
// how the page takes up a changed column layout.
void TDataTab::Bind(nDataRead::TdataRead* reader) {
    m_reader = reader;
    if (m_find != nullptr)
        m_find->SetReader(reader);
    Rebuild();
    m_gridColumn = 1;
    m_gridRow = 1;
    SetCurrent(1, 1);
    UpdateTray();
}

// Sizes the grid from scratch: one column more than the table for the row numbers, and two rows
// more for the heading and the bottom row. 5 columns and 10 rows give 6 by 12. Column widths go
// back to their defaults, unlike in RecountRows. Without a reader just the number column is left.
void TDataTab::Rebuild() {
    const int columns = m_reader != nullptr ? m_reader->ColumnCount() : 0;
    m_model->Resize(columns + 1, (m_find != nullptr ? m_find->RowCount() : 0) + 2);
    m_widths.assign(static_cast<size_t>(columns + 1), 0);
    SetGridColumnWidth(0, ScaledPixels(40));
    for (int column = 0; column < columns; ++column)
        SetGridColumnWidth(column + 1, TableColumnWidth(column));
    Grid->setRowHeight(0, ScaledPixels(30));
}

// m_widths is the page's own record of the widths, from which RecountRows restores the view after
// a model reset. Columns outside the grid are ignored.
void TDataTab::SetGridColumnWidth(int gridColumn, int width) {
    if (gridColumn < 0 || static_cast<size_t>(gridColumn) >= m_widths.size())
        return;
    m_widths[static_cast<size_t>(gridColumn)] = width;
    Grid->setColumnWidth(gridColumn, width);
}

int TDataTab::GridColumnWidth(int gridColumn) const {
    return gridColumn >= 0 && static_cast<size_t>(gridColumn) < m_widths.size()
               ? m_widths[static_cast<size_t>(gridColumn)]
               : 0;
}

int TDataTab::GridColumnCount() const {
    return m_model->columnCount();
}

int TDataTab::GridRowCount() const {
    return m_model->rowCount();
}

// Takes up a new number of rows while keeping the columns and their widths. The current row is
// pulled back to the last table row: with 3 rows left, rows is 5 and the highest grid row 3. With
// none left it stays at 1.
void TDataTab::RecountRows() {
    const int rows = (m_find != nullptr ? m_find->RowCount() : 0) + 2;
    const int columns = m_model->columnCount();
    m_model->Resize(columns, rows);
    for (int column = 0; column < columns; ++column)
        Grid->setColumnWidth(column, GridColumnWidth(column));
    Grid->setRowHeight(0, ScaledPixels(30));
    m_gridRow = std::min(m_gridRow, std::max(1, rows - 2));
    SetCurrent(m_gridColumn, m_gridRow);
}

void TDataTab::Repaint() {
    m_model->Refresh();
    Grid->viewport()->update();
}

// True for cells that hold table data, not for headings or the bottom row. It also proves that
// reader and finder are set, so callers use both without a test of their own after it.
bool TDataTab::IsDataCell(int gridColumn, int gridRow) const {
    if (m_reader == nullptr || m_find == nullptr)
        return false;
    return gridColumn >= 1 && gridColumn <= m_reader->ColumnCount() && gridRow >= 1 &&
           gridRow <= m_find->RowCount();
}

// Moves the view's current cell without telling anyone. The blocked signal keeps the handler in
// the constructor from calling MoveSelection again. The view misses the signal too, so
// MoveSelection and SelectCell repaint it themselves. A cell outside the model is ignored.
void TDataTab::SetCurrent(int gridColumn, int gridRow) {
    const QModelIndex index = m_model->index(gridRow, gridColumn);
    if (!index.isValid())
        return;
    const bool blocked = Grid->selectionModel()->blockSignals(true);
    Grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    Grid->selectionModel()->blockSignals(blocked);
}

int TDataTab::SelectedRow() const {
    return m_gridRow - 1;
}

int TDataTab::SelectedColumn() const {
    return m_gridColumn - 1;
}

// Takes table positions from 0, so column 2 and row 0 become grid column 3 and row 1. Negative
// positions are ignored. Unlike SelectCell it does not scroll, which suits clicks and key moves,
// where the view has already gone to the cell.
void TDataTab::MoveSelection(int column, int row) {
    if (column < 0 || row < 0)
        return;
    m_gridColumn = column + 1;
    m_gridRow = row + 1;
    SetCurrent(m_gridColumn, m_gridRow);
    Grid->viewport()->update();
    if (OnCellMoved)
        OnCellMoved(*this);
}

void TDataTab::SelectRow(int row) {
    MoveSelection(SelectedColumn(), row);
}

void TDataTab::SelectColumn(int column) {
    MoveSelection(column, SelectedRow());
}

// For moves made by the program: the target may be out of sight, so the grid scrolls to it. There
// is no check for negative positions, and callers clamp theirs to 0 first.
void TDataTab::SelectCell(int column, int row) {
    m_gridColumn = column + 1;
    m_gridRow = row + 1;
    SetCurrent(m_gridColumn, m_gridRow);
    ScrollToSelected();
    Grid->viewport()->update();
    if (OnCellMoved)
        OnCellMoved(*this);
}

void TDataTab::ScrollToSelected() {
    const QModelIndex index = m_model->index(m_gridRow, m_gridColumn);
    if (index.isValid())
        Grid->scrollTo(index);
}

void TDataTab::LockColumns(bool flag) {
    m_columnsLocked = flag;
    EditCol->setEnabled(!flag);
}

void TDataTab::LockRows(bool flag) {
    m_rowsLocked = flag;
    EditRow->setEnabled(!flag);
}

// Governs the text editors that Qt opens. The flag is kept as well, because ticks and dates are
// changed by GridMouseDown without such an editor, and the model's flags and gridSetEditText test
// it too.
void TDataTab::SetEditable(bool flag) {
    m_editable = flag;
    Grid->setEditTriggers(flag ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                               : QAbstractItemView::NoEditTriggers);
}

// With a found set the text reads like "12 records found of 340". Without a finder the count comes
// straight from the reader.
QString TDataTab::TrayText() const {
    if (m_find == nullptr) {
        const int32_t records = m_reader != nullptr ? m_reader->RecordCount() : 0;
        return QString("%1 records").arg(records);
    }
    if (m_find->FoundSetActive())
        return QString("%1 records found of %2 ")
            .arg(m_find->RowCount())
            .arg(m_reader ? m_reader->RecordCount() : 0);
    return QString("%1 records ").arg(m_find->RowCount());
}

void TDataTab::UpdateTray() {
    TrayLabel->setText(TrayText());
}

void TDataTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    TrayResize();
}

// Works in two stages. The first sorts the cell into corner, heading, totals, row number or data
// and sets the text and a few flags; the second paints background, edges and text from those
// flags. Yes/No cells are the exception: they are drawn in the first stage and return at once.
void TDataTab::gridDrawCell(QPainter& painter, int gridColumn, int gridRow, const QRect& rectangle) {
    if (m_reader == nullptr)
        return;
    const int columns = m_reader->ColumnCount();
    const int rows = m_find != nullptr ? m_find->RowCount() : 0;
    const int column = gridColumn - 1;
    const int row = gridRow - 1;
    // The totals stand in the last grid row, so with 10 table rows that is grid row 11.
    const bool totalsRow = m_totalsRow && gridRow == rows + 1;
    QFont cellFont = Grid->font();
    if (!FontName.isEmpty())
        cellFont.setFamily(FontName);
    painter.setFont(cellFont);

    bool highlighted = false;
    bool fixed = false;
    bool right = false;
    bool totals = false;
    QColor background = Qt::white;
    std::string text;
    std::string secondLine;
    if (gridColumn == 0 && gridRow == 0) {
        fixed = true;
    } else if (gridRow == 0) {
        m_reader->ColumnName(column, text);
        secondLine = ColumnKindName(m_reader->ColumnKind(column));
        fixed = true;
        highlighted = column == SelectedColumn();
    } else if (totalsRow) {
        if (gridColumn == 0) {
            text = "Totals";
            fixed = true;
        } else {
            const int kind = m_reader->ColumnKind(column);
            // Sums are shown for the number kinds 2, 3, 4 and 6. Kind 6 uses the column's own
            // decimals and the others none.
            if ((kind >= 2 && kind <= 4) || kind == 6) {
                const double sum = m_find != nullptr ? m_find->SumColumn(column) : 0;
                text = nOS::OS().RealToText(kind == 6 ? m_reader->ColumnDecimals(column) : 0, sum);
                right = true;
                totals = true;
            } else {
                // A column without a sum gets a blank cell in the heading colour.
                text = "  ";
                fixed = true;
            }
        }
    } else if (gridColumn == 0) {
        text = std::to_string(row + 1);
        fixed = true;
        highlighted = row == SelectedRow();
    } else if (column < columns && row < rows) {
        // A row below rows means that rows is above 0, which is possible just with a finder, so
        // m_find needs no test here.
        const int32_t record = m_find->RecordOf(row);
        const int kind = m_reader->ColumnKind(column);
        highlighted = column == SelectedColumn() && row == SelectedRow();
        if (kind == 5) {
            painter.fillRect(rectangle, highlighted ? SelectionColour() : QColor(Qt::white));
            const int x = (rectangle.left() + rectangle.right() + 1) / 2;
            const int y = (rectangle.top() + rectangle.bottom() + 1) / 2;
            if (m_reader->GetBoolean(column, record)) {
                painter.setPen(QPen(Qt::black, 1));
                // The same tick drawn three times, one pixel higher each time, makes a stroke
                // three pixels thick.
                for (int lift = 0; lift < 3; ++lift)
                    painter.drawPolyline(QPolygon(
                        {QPoint(x - 3, y + 2 - lift), QPoint(x, y + 5 - lift), QPoint(x + 6, y - 4 - lift)}));
            } else {
                painter.setPen(QPen(kSecondaryText, 1));
                painter.drawLine(x - 4, y - 4, x + 5, y + 5);
                painter.drawLine(x - 4, y + 4, x + 5, y - 5);
            }
            return;
        }
        if (kind >= 2 && kind <= 4) {
            text = std::to_string(m_reader->GetInteger(column, record));
            right = true;
        } else if (kind == 9) {
            text = GridDateText(m_reader->GetDate(column, record));
        } else {
            m_reader->GetText(column, record, text);
            right = kind == 6;
        }
        // The formula tint is set first and gives way to the highlight below.
        if (m_reader->ColumnHasFormula(column))
            background = kAutomaticColour;
    }

    QRect area = rectangle;
    // The inset keeps the raised edge of a heading clear of the grid lines.
    if (fixed)
        area.adjust(1, 1, -1, -1);
    // The order sets the priority: a highlight wins over the totals colour, that over the heading
    // colour, and whatever is left keeps white or the formula tint.
    if (highlighted)
        background = SelectionColour();
    else if (totals)
        background = TotalsColour();
    else if (fixed)
        background = kFixedColour;
    painter.fillRect(area, background);
    // White at the top and left with grey at the bottom and right makes the heading look raised. A
    // highlighted heading stays flat.
    if (fixed && !highlighted) {
        painter.setPen(Qt::white);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    if (totals) {
        painter.setPen(Qt::black);
        painter.drawLine(rectangle.topLeft(), rectangle.topRight());
    }
    // The clip keeps long text out of the neighbouring cell; save and restore lift it again before
    // the painter goes on to other cells.
    painter.save();
    painter.setClipRect(area);
    painter.setPen(highlighted ? kSelectedText : QColor(Qt::black));
    const QString shown = QString::fromStdString(text);
    const int ascent = painter.fontMetrics().ascent();
    // Right-aligned text is placed by its measured width so that it ends 2 pixels before the edge.
    // Text wider than the cell loses its left end to the clip.
    if (right)
        painter.drawText(area.right() - 2 - painter.fontMetrics().horizontalAdvance(shown),
                         area.top() + 1 + ascent, shown);
    else
        painter.drawText(area.left() + 2, area.top() + 1 + ascent, shown);
    // Only headings have a second line, the name of the column kind, one item height lower in
    // grey.
    if (!secondLine.empty()) {
        painter.setPen(kSecondaryText);
        painter.drawText(area.left() + 2, rectangle.top() + ScaledItemHeight() - 1 + ascent,
                         QString::fromStdString(secondLine));
    }
    painter.restore();
}

// Called when the view's current cell changes. Headings, the bottom row and formula columns are
// refused, and the false result makes the caller go back to the old cell. IsDataCell comes first
// because it ensures that there is a reader to ask.
bool TDataTab::gridSelectCell(int gridColumn, int gridRow) {
    if (!IsDataCell(gridColumn, gridRow) || m_reader->ColumnHasFormula(gridColumn - 1))
        return false;
    MoveSelection(gridColumn - 1, gridRow - 1);
    return true;
}

std::string TDataTab::gridGetEditText(int gridColumn, int gridRow) {
    std::string text;
    if (IsDataCell(gridColumn, gridRow))
        m_reader->GetDisplayText(gridColumn - 1, m_find->RecordOf(gridRow - 1), text);
    return text;
}

// Writes to the reader at once, in the form the column kind needs. A number text that cannot be
// read stores nothing, and the repaint then brings the old value back into view.
void TDataTab::gridSetEditText(int gridColumn, int gridRow, const std::string& text) {
    if (!m_editable || !IsDataCell(gridColumn, gridRow))
        return;
    const int column = gridColumn - 1;
    const int32_t record = m_find->RecordOf(gridRow - 1);
    const int kind = m_reader->ColumnKind(column);
    int64_t whole = 0;
    double real = 0;
    if (kind == 1)
        m_reader->SetText(column, record, text);
    else if ((kind == 3 || kind == 4) && WholeNumberOfBox(text, whole))
        m_reader->SetInteger(column, record, whole);
    else if (kind == 6 && NumberOfBox(text, real))
        m_reader->SetReal(column, record, real);
    Repaint();
}

// Handles what a press does beyond moving the current cell. A column heading selects that column
// in the first row, a row number selects that row in the first column, a Yes/No cell changes its
// value and a date cell opens the date box. Headings work in a page that is not editable too.
void TDataTab::GridMouseDown(int gridColumn, int gridRow) {
    if (m_reader == nullptr || m_find == nullptr)
        return;
    const int columns = m_reader->ColumnCount();
    const int rows = m_find->RowCount();
    if (gridRow == 0 && gridColumn >= 1 && gridColumn <= columns) {
        if (!m_reader->ColumnHasFormula(gridColumn - 1))
            SelectCell(gridColumn - 1, 0);
        Repaint();
        return;
    }
    if (gridColumn == 0 && gridRow >= 1 && gridRow <= rows) {
        SelectCell(0, gridRow - 1);
        Repaint();
        return;
    }
    if (!IsDataCell(gridColumn, gridRow) || !m_editable)
        return;
    // The box may still be open over another date cell.
    DateBox->hide();
    const int column = gridColumn - 1;
    if (m_reader->ColumnHasFormula(column))
        return;
    const int32_t record = m_find->RecordOf(gridRow - 1);
    const int kind = m_reader->ColumnKind(column);
    if (kind == 5) {
        m_reader->SetBoolean(column, record, !m_reader->GetBoolean(column, record));
        Repaint();
        return;
    }
    // The box is laid over the cell and filled with its date under m_settingDate, so that opening
    // it writes nothing.
    if (kind == 9) {
        const QRect cell = Grid->visualRect(m_model->index(gridRow, gridColumn));
        DateBox->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() + 2, cell.height() + 2);
        m_settingDate = true;
        DateBox->setDate(DateBoxDateOf(m_reader->GetDate(column, record)));
        m_settingDate = false;
        DateBox->show();
        // The calendar drops down as if its button had been pressed.
        const QPointF at(DateBox->width() - 5, 5);
        // Posted events are delivered after the present mouse press has been dealt with, and Qt
        // deletes them afterwards. The point lies 5 pixels inside the right edge, where the
        // drop-down button is.
        QApplication::postEvent(DateBox,
                                new QMouseEvent(QEvent::MouseButtonPress, at, DateBox->mapToGlobal(at),
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QApplication::postEvent(DateBox,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, DateBox->mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
}

// The date goes to the page's current cell, which the press that opened the box had already made
// current. The box then closes, so one pick is one change.
void TDataTab::DateBoxChange() {
    if (IsDataCell(m_gridColumn, m_gridRow))
        m_reader->SetDate(SelectedColumn(), m_find->RecordOf(SelectedRow()),
                          DayNumberOfDateBox(DateBox->date()));
    DateBox->hide();
    Repaint();
}

// The first row cannot move up and the last cannot move down. With no rows both items are off,
// since row 0 is not below -1.
void TDataTab::UpdateRowMenu() {
    const int rows = m_find != nullptr ? m_find->RowCount() : 0;
    RowItems[3]->setEnabled(SelectedRow() > 0);
    RowItems[4]->setEnabled(SelectedRow() < rows - 1);
}

void TDataTab::UpdateColumnMenu() {
    const int columns = m_reader != nullptr ? m_reader->ColumnCount() : 0;
    ColumnItems[4]->setEnabled(SelectedColumn() > 0);
    ColumnItems[5]->setEnabled(SelectedColumn() < columns - 1);
}

// The items are enabled just before the menu opens, because the selection may have moved since the
// last time. The negative offset opens the menu upwards, as the tray lies at the bottom of the
// page.
void TDataTab::EditRowClick() {
    UpdateRowMenu();
    const int itemHeight = RowPop->actionGeometry(RowItems[0]).height();
    const QPoint at = EditRow->mapToGlobal(QPoint(0, -5 * itemHeight - 3));
    RowPop->exec(at);
}

void TDataTab::EditColClick() {
    UpdateColumnMenu();
    const int itemHeight = ColPop->actionGeometry(ColumnItems[0]).height();
    const QPoint at = EditCol->mapToGlobal(QPoint(0, -6 * itemHeight - 3));
    ColPop->exec(at);
}

// The button belongs to the surroundings of the page and may not be set. Its width changes with
// the text, 125 for the longer one and 75 for the shorter, both scaled.
void TDataTab::UpdateSaveButton() {
    if (SaveButton == nullptr)
        return;
    const bool found = m_find != nullptr && m_find->FoundSetActive();
    SaveButton->setText(found ? "Save found set as..." : "Save as...");
    SaveButton->setFixedWidth(ScaledPixels(found ? 125 : 75));
}

// Needs at least one column to search in. After an accepted dialog the search runs first, since
// RecountRows takes the new number of rows from the finder; the grid then starts again at the top
// left. The save button is refreshed after a cancel as well.
void TDataTab::FindButClick() {
    if (m_find == nullptr || m_reader == nullptr || m_reader->ColumnCount() == 0)
        return;
    if (m_find->RunFindDialog(std::max(0, SelectedColumn()), FontName)) {
        if (m_find->FoundSetActive())
            m_find->Search();
        RecountRows();
        m_gridRow = 1;
        SetCurrent(m_gridColumn, 1);
        Grid->scrollToTop();
        Grid->horizontalScrollBar()->setValue(0);
        Repaint();
        UpdateTray();
        if (OnCellMoved)
            OnCellMoved(*this);
    }
    UpdateSaveButton();
}

void TDataTab::Deleterow1Click() {
    const int row = SelectedRow();
    if (m_reader == nullptr || m_find == nullptr || row < 0 || row >= m_find->RowCount())
        return;
    // Fetched before the deletion, while the finder's row still leads to this record.
    const int32_t record = m_find->RecordOf(row);
    if (!m_reader->DeleteRecord(record))
        return;
    if (m_find->FoundSetActive()) {
        // The records behind the deleted one have moved up one place: the found set follows
        // them, and drops every entry of the deleted record.
        std::vector<int32_t> kept;
        for (int32_t found : m_find->FoundList()) {
            // With found records 2, 5 and 7, deleting record 5 leaves 2 and 6.
            if (found != record)
                kept.push_back(found > record ? found - 1 : found);
        }
        m_find->SetFoundList(kept);
    }
    RecountRows();
    Repaint();
    UpdateTray();
}

// Inserts at the selected row's record, or appends when no row is selected, as in an empty table.
// The record number is fetched while the found set still maps rows to records. Once that set is
// cleared, the number serves as the row to select: inserting at found row 1 that shows record 7
// ends on row 7.
void TDataTab::Insertrow1Click() {
    if (m_reader == nullptr || m_find == nullptr)
        return;
    const int row = SelectedRow();
    const int32_t record = row >= 0 && row < m_find->RowCount() ? m_find->RecordOf(row) : -1;
    m_find->Clear();
    if (record < 0) {
        m_reader->AppendRecord();
    } else if (!m_reader->InsertRecord(record)) {
        return;
    }
    RecountRows();
    const int32_t at = record < 0 ? m_reader->RecordCount() - 1 : record;
    SelectCell(std::max(0, SelectedColumn()), at);
    Repaint();
    UpdateTray();
    UpdateSaveButton();
}

// Clears the found set first, so that the new record, which would not belong to it, can be seen
// and selected as the last row. A negative result means that nothing was added.
void TDataTab::Addrow1Click() {
    if (m_reader == nullptr || m_find == nullptr)
        return;
    m_find->Clear();
    if (m_reader->AppendRecord() < 0)
        return;
    RecountRows();
    SelectCell(std::max(0, SelectedColumn()), m_reader->RecordCount() - 1);
    Repaint();
    UpdateTray();
    UpdateSaveButton();
}

// Swaps the records behind two neighbouring rows. In a found set these may lie far apart: rows 3
// and 2 showing records 9 and 4 swap just those two, and the records between them stay. The number
// of rows is unchanged, so a repaint is enough.
void TDataTab::Moverowup1Click() {
    const int row = SelectedRow();
    if (m_reader == nullptr || m_find == nullptr || row <= 0 || row >= m_find->RowCount())
        return;
    m_reader->SwapRecords(m_find->RecordOf(row), m_find->RecordOf(row - 1));
    Repaint();
}

// The last row is left out because it has none below it to swap with.
void TDataTab::Moverowdown1Click() {
    const int row = SelectedRow();
    if (m_reader == nullptr || m_find == nullptr || row < 0 || row >= m_find->RowCount() - 1)
        return;
    m_reader->SwapRecords(m_find->RecordOf(row), m_find->RecordOf(row + 1));
    Repaint();
}

// Without a found set the number of rows is the same after sorting, and a repaint shows the new
// order.
void TDataTab::Sortrows1Click() {
    if (m_reader == nullptr || !SortTableDialog(*m_reader))
        return;
    if (m_find != nullptr && m_find->FoundSetActive()) {
        // The found records are no longer where the found set says.
        m_find->Clear();
        RecountRows();
        UpdateTray();
        UpdateSaveButton();
    }
    Repaint();
}

void TDataTab::Deletecolumn1Click() {
    const int column = SelectedColumn();
    if (m_reader == nullptr || column < 0 || column >= m_reader->ColumnCount())
        return;
    if (m_reader->DeleteColumn(column)) {
        Rebuild();
        // The selection stays at the same position, now the next column, or moves to the new last
        // one: deleting column 2 of 3 selects column 1. With no columns left it is 0.
        MoveSelection(std::min(column, std::max(0, m_reader->ColumnCount() - 1)), std::max(0, SelectedRow()));
        Repaint();
    }
    if (OnColumnsChanged)
        OnColumnsChanged(*this);
}

// Positions run from 0 up to the number of columns, the last meaning behind the existing ones.
// Bind builds the grid anew for the changed layout before the new column is selected.
// OnColumnsChanged is called even after a cancelled dialog, so its handler must cope with no
// change.
void TDataTab::AddColumnAt(int position) {
    if (m_reader == nullptr)
        return;
    if (NewColumnDialog(*m_reader, position)) {
        Bind(m_reader);
        SelectCell(position, 0);
        Repaint();
    }
    if (OnColumnsChanged)
        OnColumnsChanged(*this);
}

void TDataTab::Insertcolumn1Click() {
    AddColumnAt(std::max(0, SelectedColumn()));
}

void TDataTab::Addcolumn1Click() {
    AddColumnAt(m_reader != nullptr ? m_reader->ColumnCount() : 0);
}

// The frame reads the column before the dialog opens and is asked to apply the change after OK,
// while the dialog still exists. A changed column may need another width and editor, so the page
// is bound again.
void TDataTab::Changecolumdefinition1Click() {
    const int column = SelectedColumn();
    if (m_reader == nullptr || column < 0 || column >= m_reader->ColumnCount())
        return;
    TKTdlg dialog(this);
    dialog.setWindowTitle("Column definition");
    auto* definition = new TDataCol;
    definition->Reader = m_reader;
    definition->Column = column;
    definition->ShowColumn(column);
    dialog.PlaceFrame(definition);
    if (dialog.exec() == mrOk && definition->ChangeColumn(column)) {
        Bind(m_reader);
        SelectCell(column, 0);
        Repaint();
    }
    if (OnColumnsChanged)
        OnColumnsChanged(*this);
}

// The two widths are swapped along with the columns, so a width stays with its column. For column
// 2 those are grid columns 3 and 2. The selection follows the moved column, and repeated calls
// carry it on to the left.
void TDataTab::Movecolumnleft1Click() {
    const int column = SelectedColumn();
    if (m_reader == nullptr || column <= 0 || column >= m_reader->ColumnCount())
        return;
    if (m_reader->MoveColumnLeft(column)) {
        const int width = GridColumnWidth(column + 1);
        SetGridColumnWidth(column + 1, GridColumnWidth(column));
        SetGridColumnWidth(column, width);
        MoveSelection(column - 1, SelectedRow());
        Repaint();
    }
    if (OnColumnsChanged)
        OnColumnsChanged(*this);
}

// The mirror of the move to the left: for column 2 the widths of grid columns 3 and 4 are swapped.
// The last column is refused, as nothing lies to its right.
void TDataTab::Movecolumnright1Click() {
    const int column = SelectedColumn();
    if (m_reader == nullptr || column < 0 || column >= m_reader->ColumnCount() - 1)
        return;
    if (m_reader->MoveColumnRight(column)) {
        const int width = GridColumnWidth(column + 1);
        SetGridColumnWidth(column + 1, GridColumnWidth(column + 2));
        SetGridColumnWidth(column + 2, width);
        MoveSelection(column + 1, SelectedRow());
        Repaint();
    }
    if (OnColumnsChanged)
        OnColumnsChanged(*this);
}

// Runs the page in a dialog of its own with a private finder, which stays hidden because it is
// needed just for the row order. SetFind must come before Bind, which passes the reader on to the
// finder and counts the rows there. The row, column and find buttons are hidden, while cells can
// still be edited as the constructor set it.
void ShowTableViewer(nDataRead::TdataRead& reader) {
    TKTdlg dialog;
    dialog.SetSizeable(true);
    dialog.setWindowTitle(QString::fromStdString(reader.FileName));
    TDataFind find;
    find.hide();
    auto* page = new TDataTab;
    page->SetFind(&find);
    page->Bind(&reader);
    page->EditRow->hide();
    page->EditCol->hide();
    page->FindBut->hide();
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Quit");
    dialog.PlaceFrame(page);
    dialog.exec();
}
