// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataPick.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nAdo.h"
#include "platform/InputQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

namespace {

// Runs the modal dialogs in which the user picks a data file, a table inside it, and a column.
// Each dialog shell lives on the stack and hosts a frame; the answer is read from the frame's
// controls after exec() returns, while the shell still exists. TeasyList serves plain lists, and
// TDataPick lists tables and columns through a table reader, with Step telling which of the two
// its list holds. TwoStep and Dialog have to be set before SetFile, which reads both.
constexpr int kRowHeight = 16;
constexpr std::size_t kTextLimit = 255;

// Lets queued events run, such as the repaint due after a file picker has closed, before the
// caller goes on.
void ProcessPendingMessages() {
    QCoreApplication::processEvents();
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    return UpperText(a) == UpperText(b);
}

// Goes by FileTypeOf. The choosers answer an empty table name for these files and show no table
// list.
bool IsDbaseOrCsv(const std::string& file) {
    const int32_t kind = FileTypeOf(file);
    return kind == FileTypeDbase || kind == FileTypeCsv;
}

// The two-step dialog of `ChooseLinkedTable` and `ChooseLinkColumnOfFile` (steps 2 to 5).
bool RunLinkDialog(const std::string& file, std::string& table, std::string& linkColumn, bool importOptions) {
    TKTdlg dialog;
    dialog.setWindowTitle("Choose table");
    auto* frame = new TDataPick;
    // Set first because SetImportOptions disables this dialog's OK button and SetFile may change
    // its title.
    frame->Dialog = &dialog;
    frame->SetImportOptions(importOptions);
    // Cuts the frame off just above the first check box: with its top at 140 the height becomes
    // 139, so both boxes and their second caption lines fall outside.
    if (!importOptions)
        frame->setFixedHeight(frame->important->geometry().top() - 1);
    // Has to precede SetFile, which would otherwise fill the editable table box instead of the
    // list.
    frame->TwoStep = true;
    if (importOptions) {
        // Only the exact value "no" clears a box; an empty value leaves it ticked.
        const auto checkedUnlessNo = [](const char* key) {
            std::string value;
            IniText(PathOfConfigFile(), "live fields", key, value);
            return value != "no";
        };
        frame->important->setChecked(checkedUnlessNo("prefer imported"));
        frame->redundant->setChecked(checkedUnlessNo("allow redundant"));
    }
    frame->SetFile(file);
    dialog.PlaceFrame(frame);
    // ConfirmStep sets mrOk only at step 1, so the first OK on a database file swaps the tables
    // for the columns and leaves the dialog open.
    dialog.OnOK = [frame](QObject*) { frame->ConfirmStep(); };
    if (dialog.exec() == mrOk) {
        // By now the list holds columns, so the table comes from the name kept in ChosenTable and
        // the link column from the selected row.
        frame->TableName(table);
        frame->LinkColumnName(linkColumn);
    } else {
        // Cancel empties only the table, which is enough to make the result false; the link column
        // keeps the caller's text.
        table.clear();
    }
    // OK stays enabled after the click on a table, so step 1 can be confirmed with no column
    // selected. The link column is then empty and the answer is false.
    return !table.empty() && !linkColumn.empty();
}

} // namespace

// ---- TeasyList

TeasyList::TeasyList(QWidget* parent) : QWidget(parent) {
    resize(217, 137);
    ListBox = new QListWidget(this);
    ListBox->setGeometry(0, 0, 217, 137);
    SetOwnerDrawnRows(ListBox, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        const TListItemInfo item{ListBox->item(index)->text().toStdString(), index, TagAt(ListBox, index),
                                 true, false};
        DrawListEntry(dc, "TListBox", item, rectangle, state);
    });
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setCompleter(nullptr); // the text stays as typed
    ComboBox1->hide();
    QObject::connect(ListBox, &QListWidget::itemClicked, this, [this] { ListBoxClick(); });
    QObject::connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
}

// Rows go in one for one and in the order of the items; PickFromListEx relies on this when it uses
// the row number as an index into them.
void TeasyList::SetItems(const TTaggedList& items) {
    ListBox->clear();
    for (const TTaggedText& item : items)
        AddTagged(ListBox, item.text, item.tag);
    // With the first row selected, OK without a click gives the first item. Selecting by code
    // raises no itemClicked, so the OK button is not touched here.
    if (ListBox->count() > 0)
        ListBox->setCurrentRow(0);
}

// Only the texts go into the box. The tags are dropped, which is why typing mode returns none.
void TeasyList::SetTypingItems(const TTaggedList& items) {
    ComboBox1->clear();
    for (const TTaggedText& item : items)
        ComboBox1->addItem(QString::fromStdString(item.text));
    // Qt makes the first item added to an empty combo box current and shows its text; clearing it
    // lets the user start from an empty box.
    ComboBox1->setEditText(QString());
    ComboBox1->setGeometry(ListBox->geometry());
    ListBox->hide();
    ComboBox1->show();
}

void TeasyList::ListBoxClick() {
    if (OKButton != nullptr)
        OKButton->setEnabled(true);
}

// The focus test lets through only changes made while the user is in the box, not those
// SetTypingItems makes while filling it.
void TeasyList::ComboBox1Change() {
    if (OKButton != nullptr && ComboBox1->hasFocus())
        OKButton->setEnabled(!ComboBox1->currentText().isEmpty());
}

bool PickFromListEx(const std::string& caption, const TTaggedList& items, std::string& text, int& tag,
                    bool typing) {
    TKTdlg dialog;
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new TeasyList;
    frame->OKButton = dialog.OKBut;
    dialog.PlaceFrame(frame);
    if (typing)
        frame->SetTypingItems(items);
    // Runs in both modes; in typing mode it only fills the list that SetTypingItems has hidden.
    frame->SetItems(items);
    if (dialog.exec() != mrOk)
        return false;
    if (typing) {
        text = frame->ComboBox1->currentText().toStdString();
    } else {
        // The row doubles as the index into the items. An empty list has row -1 and ends in false,
        // with text and tag untouched.
        const int row = frame->ListBox->currentRow();
        if (row < 0 || row >= static_cast<int>(items.size()))
            return false;
        text = items[static_cast<std::size_t>(row)].text;
        tag = items[static_cast<std::size_t>(row)].tag;
    }
    // The limit counts bytes of the UTF-8 text: 300 bytes come back as the first 255.
    if (text.size() > kTextLimit)
        text.resize(kTextLimit);
    return true;
}

bool PickFromList(const std::string& caption, const TTaggedList& items, int& tag) {
    std::string text;
    return PickFromListEx(caption, items, text, tag, false);
}

// The text passes through a local, so the caller's string changes only on OK; the tag is dropped.
bool PickTextFromList(const std::string& caption, const TTaggedList& items, std::string& text) {
    int tag = 0;
    std::string chosen;
    if (!PickFromListEx(caption, items, chosen, tag, false))
        return false;
    text = chosen;
    return true;
}

// The comparison uses the text as already cut by PickFromListEx. With "Roads" in the list, typing
// "ROADS" returns "ROADS" and adds nothing; a new text is appended with tag 0. On Cancel the list
// stays as it was.
bool PickOrTypeInList(const std::string& caption, TTaggedList& items, std::string& text) {
    int tag = 0;
    if (!PickFromListEx(caption, items, text, tag, true))
        return false;
    bool held = false;
    for (const TTaggedText& item : items)
        held = held || SameTextIgnoringCase(item.text, text);
    if (!held)
        items.push_back({text, 0});
    return true;
}

// ---- data file types

std::string DataFileTypesFor(bool driversPresent, bool toWrite) {
    // Without the drivers, reading and writing offer the same two types, so toWrite plays no part.
    if (!driversPresent)
        return "dbf,csv";
    // Workbooks of the older format are read, never written.
    return toWrite ? "dbf,mdb,xlsx,csv" : "dbf,mdb,xls,xlsx,csv";
}

void DataFileTypes(std::string& text) {
    // Both classes have to be registered; one alone counts as no drivers.
    text = DataFileTypesFor(IsAdoxRegistered() && IsJetRegistered(), false);
}

void DataFileTypesToWrite(std::string& text) {
    text = DataFileTypesFor(IsAdoxRegistered() && IsJetRegistered(), true);
}

// ---- TDataPick

TDataPick::TDataPick(QWidget* parent) : QWidget(parent) {
    resize(252, 216);
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 4, 236, 16);
    TableList = new QComboBox(this);
    TableList->setEditable(true);
    TableList->setCompleter(nullptr);
    TableList->setGeometry(8, 22, 177, 113);
    TableList1 = new QListWidget(this);
    // Both lists share one rectangle, since only one of them is shown at a time: SetFile or
    // ChooseDataColumn hides the other.
    TableList1->setGeometry(TableList->geometry());
    SetOwnerDrawnRows(TableList1, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        TableList1DrawItem(dc, index, rectangle, state);
    });
    important = new QCheckBox("Imported data overwrites any existing data", this);
    important->setGeometry(8, 140, 240, 18);
    Label2 = new QLabel("where column names are the same", this);
    Label2->setGeometry(26, 157, 220, 14);
    redundant = new QCheckBox("Keep all data records even where there is", this);
    redundant->setGeometry(8, 176, 240, 18);
    Label3 = new QLabel("not a corresponding object on the map", this);
    Label3->setGeometry(26, 193, 220, 14);
    // The two labels are the second lines of the check box captions, so they are greyed and
    // enabled together with the boxes. The first click on a list item enables all four.
    for (QWidget* control : {static_cast<QWidget*>(important), static_cast<QWidget*>(Label2),
                             static_cast<QWidget*>(redundant), static_cast<QWidget*>(Label3)})
        control->setEnabled(false);
    QObject::connect(TableList1, &QListWidget::itemClicked, this, [this] { TableList1Click(); });
    // Qt raises clicked for the user's clicks but not for setChecked, so loading the stored
    // settings in RunLinkDialog does not write them back.
    QObject::connect(important, &QCheckBox::clicked, this, [this] { importantClick(); });
    QObject::connect(redundant, &QCheckBox::clicked, this, [this] { redundantClick(); });
}

TDataPick::~TDataPick() = default;

// Keeps the place and height of the table box and changes only the width: a frame 252 wide gives a
// list of 236 from x = 8, leaving 8 pixels on either side.
void TDataPick::PlaceColumnList() {
    const QRect list = TableList->geometry();
    TableList1->setGeometry(list.left(), list.top(), width() - 16, list.height());
}

// Every column gets a row, in reader order, so a row number is also a column number;
// ChooseDataColumn returns it as such.
void TDataPick::FillColumns(const nDataRead::TdataRead& reader) {
    TableList1->clear();
    for (int column = 0; column < reader.ColumnCount(); ++column) {
        std::string name;
        reader.ColumnName(column, name);
        AddTagged(TableList1, name, reader.ColumnKind(column));
    }
}

void TDataPick::SetFile(const std::string& file) {
    FileName = file;
    Reader = std::make_unique<nDataRead::TdataRead>();
    Reader->Open(file);
    // Follows the new reader at once, because a pointer to the one just replaced would dangle when
    // the rows are drawn.
    ListedReader = Reader.get();
    if (!TwoStep) {
        TableList1->hide();
        TableList->clear();
        for (const std::string& table : Reader->Tables)
            TableList->addItem(QString::fromStdString(table));
        // Removes the first table's name, which Qt has put in the box, so that a table is taken
        // only when the user picks or types one.
        TableList->setEditText(QString());
        Label1->setText("Choose or name new table");
        return;
    }
    TableList->hide();
    // A dBase file has no table to choose, so the frame starts at step 1 and the first OK closes
    // the dialog. "default" gives TableName the non-empty answer that RunLinkDialog requires.
    if (FileTypeOf(file) == FileTypeDbase) {
        if (Dialog != nullptr)
            Dialog->setWindowTitle("Choose link column");
        Label1->setText("Columns");
        ChosenTable = "default";
        PlaceColumnList();
        FillColumns(*Reader);
        Step = 1;
        return;
    }
    TableList1->clear();
    // The tag marks these rows as tables, so that TableList1DrawItem does not draw them as
    // columns.
    for (const std::string& table : Reader->Tables)
        AddTagged(TableList1, table, kTableTag);
    Label1->setText("Choose table");
    TableList1->setGeometry(TableList->geometry());
}

void TDataPick::TableName(std::string& text) const {
    if (!TwoStep) {
        text = TableList->currentText().toStdString();
        return;
    }
    // Asked before the list, because once a table is chosen the selected row is a column.
    if (!ChosenTable.empty()) {
        text = ChosenTable;
        return;
    }
    const QListWidgetItem* item = TableList1->currentItem();
    // The current item of a Qt list need not be selected, so both are tested; without a selection
    // the name is empty.
    text = item != nullptr && item->isSelected() ? item->text().toStdString() : std::string();
}

// Gives a column name only at step 1; at step 0 the same list holds table names.
void TDataPick::LinkColumnName(std::string& text) const {
    const QListWidgetItem* item = TableList1->currentItem();
    text = item != nullptr && item->isSelected() ? item->text().toStdString() : std::string();
}

void TDataPick::SetImportOptions(bool flag) {
    ImportOptions = flag;
    // Disabled for either value of the flag; TableList1Click enables it again.
    if (Dialog != nullptr)
        Dialog->OKBut->setEnabled(false);
}

void TDataPick::ConfirmStep() {
    if (Step != 0) {
        if (Dialog != nullptr)
            Dialog->SetModalResult(mrOk);
        return;
    }
    // The name is taken before FillColumns empties the list. ChosenTable is still empty here, so
    // TableName reads the selected row; with none selected it stays empty and the next OK tries
    // again.
    TableName(ChosenTable);
    if (ChosenTable.empty()) {
        ErrorBeep();
        return;
    }
    if (Dialog != nullptr)
        Dialog->setWindowTitle("Choose link column");
    Label1->setText(QString::fromStdString("Columns in " + ChosenTable));
    if (Reader != nullptr) {
        // The table has to be selected first, since FillColumns lists whatever columns the reader
        // has at that moment.
        Reader->SelectTable(ChosenTable);
        FillColumns(*Reader);
    } else {
        TableList1->clear();
    }
    Step = 1;
}

void TDataPick::TableList1Click() {
    if (TableList1->currentItem() == nullptr || !TableList1->currentItem()->isSelected())
        return;
    for (QWidget* control : {static_cast<QWidget*>(important), static_cast<QWidget*>(Label2),
                             static_cast<QWidget*>(redundant), static_cast<QWidget*>(Label3)})
        control->setEnabled(true);
    if (Dialog != nullptr)
        Dialog->OKBut->setEnabled(true);
}

// Written at the click, so the choice stays even when the dialog is then cancelled.
void TDataPick::importantClick() {
    IniWriteYesNo(PathOfConfigFile(), "live fields", "prefer imported", important->isChecked());
}

void TDataPick::redundantClick() {
    IniWriteYesNo(PathOfConfigFile(), "live fields", "allow redundant", redundant->isChecked());
}

void TDataPick::TableList1DrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    // For an index outside the list item() returns null, which the next statement would
    // dereference.
    if (index < 0 || index >= TableList1->count())
        return;
    const TListItemInfo item{TableList1->item(index)->text().toStdString(), index, TagAt(TableList1, index),
                             true, false};
    if (item.tag == kTableTag)
        DrawListEntry(dc, "TListBox", item, rectangle, state);
    else
        DrawColumnListItem(ListedReader, dc, "TListBox", item, state, rectangle);
}

// ---- data choosers

bool ChooseTableToWrite(int slot, std::string& file, std::string& table) {
    // Starts the file picker from an empty name, whereas ChooseTableToWriteFrom passes on the name
    // its caller supplies.
    file.clear();
    return ChooseTableToWriteFrom(slot, file, table);
}

bool ChooseTableToWriteFrom(int slot, std::string& file, std::string& table) {
    std::string types;
    DataFileTypesToWrite(types);
    if (!SaveAsNamedNoCheck(slot, file, types))
        return false;
    ProcessPendingMessages();
    if (IsDbaseOrCsv(file)) {
        table.clear();
        return true;
    }
    // A file that does not exist yet has no tables to list, so the name of its first table is
    // asked for instead.
    if (!std::filesystem::exists(file)) {
        table.clear();
        // Worked out before the default goes in: after Cancel or an empty name the table reads
        // "New" but the answer is still false.
        const bool named =
            platform::InputQuery("New database: " + FileNameOf(file), "Enter table name", table) &&
            !table.empty();
        if (table.empty())
            table = "New";
        return named;
    }
    bool chosen = false;
    {
        // The block ends the dialog, and with it the frame and its reader of the file, before the
        // function goes on.
        TKTdlg dialog;
        dialog.setWindowTitle("Choose or name table");
        auto* frame = new TDataPick;
        frame->Dialog = &dialog;
        frame->resize(148, 191);
        frame->SetFile(file);
        dialog.PlaceFrame(frame);
        chosen = dialog.exec() == mrOk;
        if (chosen) {
            // Here an empty name confirmed with OK becomes "New" and counts as a choice.
            frame->TableName(table);
            if (table.empty())
                table = "New";
        } else {
            table.clear();
        }
    }
    ProcessPendingMessages();
    return chosen;
}

bool ChooseTableToRead(int slot, std::string& file, std::string& table) {
    std::string types;
    DataFileTypes(types);
    return ChooseTableToReadOfTypes(slot, file, table, types);
}

bool ChooseTableToReadOfTypes(int slot, std::string& file, std::string& table, const std::string& types) {
    if (!ChooseFile(slot, file, types))
        return false;
    if (IsDbaseOrCsv(file)) {
        table.clear();
        return true;
    }
    TTaggedList names;
    {
        // The names are copied out and the reader is gone before the list is shown.
        nDataRead::TdataRead reader;
        reader.Open(file);
        for (const std::string& name : reader.Tables)
            names.push_back({name, 0});
    }
    // Cleared first because PickTextFromList leaves the text alone on Cancel.
    table.clear();
    return PickTextFromList("Choose table", names, table) && !table.empty();
}

bool ChooseLinkedTable(int slot, std::string& file, std::string& table, std::string& linkColumn,
                       bool importOptions) {
    std::string types;
    DataFileTypes(types);
    if (!ChooseFile(slot, file, types))
        return false;
    ProcessPendingMessages();
    return RunLinkDialog(file, table, linkColumn, importOptions);
}

bool ChooseLinkColumnOfFile(const std::string& file, std::string& table, std::string& linkColumn) {
    return RunLinkDialog(file, table, linkColumn, false);
}

int ChooseDataColumn(const nDataRead::TdataRead& reader) {
    TKTdlg dialog;
    dialog.setWindowTitle("Choose data column");
    auto* frame = new TDataPick;
    frame->Dialog = &dialog;
    // The frame gets no reader of its own here; it borrows the caller's, which has to stay open
    // until the dialog closes.
    frame->ListedReader = &reader;
    frame->Label1->setText("Columns");
    frame->TableList->hide();
    frame->PlaceColumnList();
    // The table box is hidden but its geometry still serves as the measure: 22 + 113 + 4 gives
    // 139, just above the check boxes at 140.
    frame->setFixedHeight(frame->TableList->geometry().bottom() + 1 + 4);
    frame->FillColumns(reader);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return -1;
    const QListWidgetItem* item = frame->TableList1->currentItem();
    return item != nullptr && item->isSelected() ? frame->TableList1->currentRow() : -1;
}
