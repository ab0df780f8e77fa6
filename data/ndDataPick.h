// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nFileUtils.h"
#include "data/nDataRead.h"

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class TKTdlg;

// The modal choosers of a data file, a table inside it, a link column or one column. Each
// builds a dialog shell, hosts one of the two frames below in it, shows it once and frees it
// before it returns; tables are read only through the table reader.

// ---- list pickers (true when the user pressed OK)

// `TeasyList`: one item of a list, or (typing mode) an item picked or a text typed.
class TeasyList : public QWidget {
public:
    explicit TeasyList(QWidget* parent = nullptr);

    // The items into the list, the first selected when there is any.
    void SetItems(const TTaggedList& items);
    // The items into the edit box, which takes the list's place.
    void SetTypingItems(const TTaggedList& items);
    void ListBoxClick();
    void ComboBox1Change();

    QListWidget* ListBox = nullptr;
    QComboBox* ComboBox1 = nullptr;
    // The hosting dialog's OK button, enabled by a click or a non-empty text.
    QWidget* OKButton = nullptr;
};

// The one routine behind the three below. On OK: typing mode gives the edit text, list mode the
// chosen item's text and tag. The text comes back cut to 255 characters. OK with nothing to
// choose from (an empty list) answers false and leaves text and tag alone.
bool PickFromListEx(const std::string& caption, const TTaggedList& items, std::string& text, int& tag,
                    bool typing);
bool PickFromList(const std::string& caption, const TTaggedList& items, int& tag);
bool PickTextFromList(const std::string& caption, const TTaggedList& items, std::string& text);
// A text the list does not hold yet (compared without regard to case) is added to it.
bool PickOrTypeInList(const std::string& caption, TTaggedList& items, std::string& text);

// ---- data choosers

// The extensions the data choosers offer to read: "dbf,mdb,xls,xlsx,csv" with the database
// drivers (the classes root holds both "ADOX.Catalog" and "Microsoft.Jet.OLEDB.4.0"), else
// "dbf,csv"; to write the same less "xls", a workbook format that is read only.
void DataFileTypes(std::string& text);
void DataFileTypesToWrite(std::string& text);
std::string DataFileTypesFor(bool driversPresent, bool toWrite);

// The frame of the table and column chooser. In one-step mode the user chooses or names a table
// in `TableList`; in two-step mode the user chooses a table in `TableList1` (step 0), presses OK
// and then chooses a column of it in the same list (step 1); a dBase file starts at step 1 with
// the table "default". The frame owns the reader `SetFile` opens.
class TDataPick : public QWidget {
public:
    static constexpr int kTableTag = -99;

    explicit TDataPick(QWidget* parent = nullptr);
    ~TDataPick() override;

    void SetFile(const std::string& file);
    void TableName(std::string& text) const;
    void LinkColumnName(std::string& text) const;
    // Remembers the flag and disables the dialog's OK button until an item is clicked.
    void SetImportOptions(bool flag);
    // The dialog's OK event: closes at step 1; at step 0 moves on to the columns of the chosen
    // table, or beeps and stays when none is chosen.
    void ConfirmStep();
    void TableList1Click();
    void importantClick();
    void redundantClick();
    void TableList1DrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;
    // Fills `TableList1` with the reader's columns, each tagged with its kind.
    void FillColumns(const nDataRead::TdataRead& reader);
    // `TableList1` over `TableList`, as wide as the frame less 16 pixels.
    void PlaceColumnList();

    QLabel* Label1 = nullptr;
    QComboBox* TableList = nullptr;
    QListWidget* TableList1 = nullptr;
    QCheckBox* important = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* redundant = nullptr;
    QLabel* Label3 = nullptr;

    std::string FileName;
    std::unique_ptr<nDataRead::TdataRead> Reader;
    // Reader whose columns are listed when the frame has none of its own (not owned).
    const nDataRead::TdataRead* ListedReader = nullptr;
    bool TwoStep = false;
    bool ImportOptions = false;
    int Step = 0;
    std::string ChosenTable;
    TKTdlg* Dialog = nullptr;
};

// Slots are the purposes under which the file picker remembers its last folder. Each answers
// true on a usable choice. dBase and CSV files have no tables to choose: the table is empty.
bool ChooseTableToWrite(int slot, std::string& file, std::string& table);
bool ChooseTableToWriteFrom(int slot, std::string& file, std::string& table);
bool ChooseTableToRead(int slot, std::string& file, std::string& table);
bool ChooseTableToReadOfTypes(int slot, std::string& file, std::string& table, const std::string& types);
// A data file, then its table and link column; true only when both are chosen. With import
// options the two check boxes of [live fields] are shown and written at once.
bool ChooseLinkedTable(int slot, std::string& file, std::string& table, std::string& linkColumn,
                       bool importOptions);
// The table and link column of a known file, without import options.
bool ChooseLinkColumnOfFile(const std::string& file, std::string& table, std::string& linkColumn);
// One column of the open reader; -1 on Cancel or with none selected.
int ChooseDataColumn(const nDataRead::TdataRead& reader);
