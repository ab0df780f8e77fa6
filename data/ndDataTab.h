// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QDateEdit;
class QMenu;
class QPainter;
class QPushButton;
class QRect;
class QTableView;
class TDataFind;
class TDataGridModel;
namespace nDataRead {
class TdataRead;
}

// The grid page of the table editor: an owner-drawn grid of one table, one grid row per row of
// the row order (`TDataFind`), a header row with the column names and kinds, a column of row
// numbers and a totals row at the bottom; a tray under it with the row count and the buttons
// "Edit rows", "Edit columns" and "Find".
//
// Grid column c + 1 shows table column c, grid row r + 1 row r of the row order; the last grid
// row holds the totals. Every read and write goes through the reader (not owned); the row order
// is the owner's and must be set before the reader is bound. Edits are written at once.
class TDataTab : public QWidget {
public:
    explicit TDataTab(QWidget* parent = nullptr);
    ~TDataTab() override;

    void SetFind(TDataFind* find) { m_find = find; }
    TDataFind* Find() const { return m_find; }
    // Binds the reader (and the row order's) and rebuilds the grid; the first cell is selected.
    void Bind(nDataRead::TdataRead* reader);
    nDataRead::TdataRead* Reader() const { return m_reader; }

    // Table row and column of the selected cell (-1 when none).
    int SelectedRow() const;
    int SelectedColumn() const;
    void MoveSelection(int column, int row);
    void SelectRow(int row);
    void SelectColumn(int column);
    // Selects the cell, scrolls it into view and calls `OnCellMoved`.
    void SelectCell(int column, int row);
    void ScrollToSelected();
    void LockColumns(bool flag);
    void LockRows(bool flag);
    void SetEditable(bool flag);
    bool Editable() const { return m_editable; }
    void UpdateTray();
    QString TrayText() const;
    // Hides the tray's buttons and the tray, and lengthens the grid by the tray's height.
    void HideTray();
    void AddColumnAt(int position);

    // The grid's size in cells (table columns + 1, rows + 2).
    int GridColumnCount() const;
    int GridRowCount() const;
    int GridColumnWidth(int gridColumn) const;

    // Handlers, by grid cell where they take one.
    void gridDrawCell(QPainter& painter, int gridColumn, int gridRow, const QRect& rectangle);
    bool gridSelectCell(int gridColumn, int gridRow);
    std::string gridGetEditText(int gridColumn, int gridRow);
    void gridSetEditText(int gridColumn, int gridRow, const std::string& text);
    void GridMouseDown(int gridColumn, int gridRow);
    void DateBoxChange();
    void EditRowClick();
    void EditColClick();
    void FindButClick();
    // Enables the move items of the menus for the selected cell.
    void UpdateRowMenu();
    void UpdateColumnMenu();
    void Deleterow1Click();
    void Insertrow1Click();
    void Addrow1Click();
    void Moverowup1Click();
    void Moverowdown1Click();
    void Sortrows1Click();
    void Deletecolumn1Click();
    void Insertcolumn1Click();
    void Addcolumn1Click();
    void Changecolumdefinition1Click();
    void Movecolumnleft1Click();
    void Movecolumnright1Click();

    QTableView* Grid = nullptr;
    QWidget* Tray = nullptr;
    QLabel* TrayLabel = nullptr;
    QPushButton* EditCol = nullptr;
    QPushButton* EditRow = nullptr;
    QPushButton* FindBut = nullptr;
    QDateEdit* DateBox = nullptr;
    QMenu* RowPop = nullptr;
    QMenu* ColPop = nullptr;
    // The row menu's items in menu order: delete, insert, add, up, down, sort; the column
    // menu's: delete, insert, add, change definition, left, right.
    std::vector<QAction*> RowItems;
    std::vector<QAction*> ColumnItems;
    // The hosting dialog's save button, whose caption follows the find state (not owned).
    QPushButton* SaveButton = nullptr;
    QString FontName;

    std::function<void(TDataTab&)> OnCellMoved;
    std::function<void(TDataTab&)> OnColumnsChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TDataGridModel;
    void Rebuild();
    void Repaint();
    void RecountRows();
    void SetGridColumnWidth(int gridColumn, int width);
    void UpdateSaveButton();
    int TableColumnWidth(int column) const;
    bool IsDataCell(int gridColumn, int gridRow) const;
    void SetCurrent(int gridColumn, int gridRow);
    void TrayResize();

    nDataRead::TdataRead* m_reader = nullptr;
    TDataFind* m_find = nullptr;
    TDataGridModel* m_model = nullptr;
    bool m_editable = true;
    bool m_totalsRow = true;
    bool m_columnsLocked = false;
    bool m_rowsLocked = false;
    bool m_settingDate = false;
    bool m_trayHidden = false;
    int m_gridColumn = 1;
    int m_gridRow = 1;
    // Grid column widths by grid column (0 the row numbers).
    std::vector<int> m_widths;
};

// The table viewer: a sizeable shell captioned with the reader's file name holding a grid page
// with a row order of its own and without tray buttons; OK reads "Quit", Cancel is hidden.
// Cells stay editable.
void ShowTableViewer(nDataRead::TdataRead& reader);
