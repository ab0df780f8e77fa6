// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QPushButton;
class TDataCalc;
class TDataFind;
class TDataRec;
class TDataTab;
class TKTdlg;
class TownerDrawTabs;
namespace nDataRead {
class TdataRead;
}

// The attribute table editor: a frame whose tabs switch between the grid page ("Table", tag 1),
// the record page ("Record", 2) and the column page ("Column", 3). All pages share one reader
// and one row order, so a find on the grid limits the other pages too, and the selected row
// follows the user from page to page.
//
// A file is never edited in place: the frame works on a copy, "edit.dbf" in the temporary
// folder, which the entry routine writes back only on OK. A reader a caller lends is edited
// directly and never freed here (the caller detaches it before the frame goes).
//
// Modes: 1 edit, 3 extract (rows and columns locked), 4 embedded in another window (no tray).
class TDataEdit : public QWidget {
public:
    explicit TDataEdit(QWidget* parent = nullptr);
    ~TDataEdit() override;

    // The caller's reader replaces the frame's own (which is freed); not owned.
    void SetReader(nDataRead::TdataRead* reader);
    // Forgets the reader without closing it.
    void DetachReader();
    // Closes the reader, opens its file again and binds the grid page again.
    void Reload();
    // Copies the dBase file to "edit.dbf" of the temporary folder and opens the copy.
    bool OpenCopy(const std::string& file);
    void ShowPage(int tag);
    void SetMode(int mode);
    // Writes the table to the target (empty: the source file) by the target's kind; with
    // `foundOnly` while a found set is active only the found records, in row order, as a new
    // dBase table. False when nothing was written: `SaveError` then says why (empty when the
    // save told the user itself).
    bool SaveTo(const std::string& target, bool foundOnly = true);
    const std::string& SaveError() const { return m_saveError; }
    // Read-only: no cell, row or column can be changed (a table whose source cannot be written)
    // and the column page, whose tools write into a column, is not offered. Set before `SetMode`.
    void SetReadOnly(bool flag);
    bool ReadOnly() const { return m_readOnly; }
    void SaveAsTable();
    void SaveExtractAs();
    void RememberRow(QWidget* page);
    void ColumnsChanged();
    void Button1Click();

    nDataRead::TdataRead* Reader() const { return m_reader; }
    TDataFind* Find() const { return m_find; }
    TDataTab* GridPage() const { return m_grid; }
    TDataRec* RecordPage() const { return m_record; }
    TDataCalc* ColumnPage() const { return m_column; }
    int CurrentPage() const { return m_page; }
    int CurrentRow() const { return m_row; }
    int Mode() const { return m_mode; }
    const std::string& SourceFile() const { return m_fileName; }

    TownerDrawTabs* Tabs = nullptr;
    QPushButton* Button1 = nullptr;
    bool ColumnsLocked = false;
    bool RowsLocked = false;
    // The host dialog's buttons (set by the entry routine).
    QPushButton* RightButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    TKTdlg* Host = nullptr;
    // Called when a page is shown by a tab or an entry routine and the page's tag is above 0.
    std::function<void(QWidget* page)> OnPageShown;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePage(QWidget* page, bool announce);
    // Pages made before the reader changed read the new one.
    void RebindPages();

    std::unique_ptr<nDataRead::TdataRead> m_ownReader;
    nDataRead::TdataRead* m_reader = nullptr;
    std::string m_fileName;
    TDataFind* m_find = nullptr;
    TDataTab* m_grid = nullptr;
    TDataRec* m_record = nullptr;
    TDataCalc* m_column = nullptr;
    int m_page = 1;
    int m_row = 0;
    int m_mode = 1;
    bool m_readOnly = false;
    std::string m_saveError;
};

// The entry routines. Exactly one of file and reader is given: with a file the editor works on a
// copy of that dBase table and writes it back on OK; with a reader it edits the reader's table
// directly. Modes 1 edit ("Save as..." saves to another dBase or CSV file), 3 extract (captioned
// "Data extract"), -3 an extract whose "Save as..." saves a drawing file and its table. True
// when the user closed the editor with OK.
bool EditDataTable(const std::string& file, const std::string& caption, nDataRead::TdataRead* reader,
                   int mode);
bool EditDbfTable(const std::string& file, const std::string& caption, int mode);
bool EditDataTableOf(nDataRead::TdataRead& reader, const std::string& caption, int mode);
// Any data file by its kind: dBase directly; a CSV file or a database table through
// "table.dbf" of the temporary folder, written back on OK; a workbook's sheet directly. A desktop
// database's table opens read-only (they cannot be written), saying so, and the result is false.
// A save that fails on OK says why and keeps the editor open with the edits.
bool EditDataFile(const std::string& file, const std::string& table, int mode);
// Edits the dBase work table of the CSV file and, on OK, writes it back over the CSV file in the
// form the file was read (a line of column names exactly when it had one).
bool EditCsvWorkTable(const std::string& workTable, const std::string& csv, int mode);
