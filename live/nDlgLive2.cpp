// SPDX-License-Identifier: GPL-3.0-or-later
// The "Live data fields" dialog: the live table's columns and the live field settings.
#include "live/nDlgLive2.h"

#include "app/nMapPanel.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "data/ndColumn.h"
#include "data/ndData.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nDataTemplate.h"
#include "live/nLiveFields.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <memory>

namespace {

// Shows the live table's columns in a grid and edits them, while four lists choose the link column
// and the automatic columns. Column changes go straight to the table, and Refresh then fills the
// grid and lists from it again. A list choice is written to the configuration file at once; the
// column definitions go there in SaveFields after the dialog closes, or earlier through
// Button6Click. A grid row and its table column share one index, which the button handlers rely
// on.
constexpr int kFrameWidth = 460;
constexpr int kFrameHeight = 330;
constexpr const char* kSection = "live fields";

// Null without a live layer and also when the layer gives no table, so callers test one pointer.
// Asked anew each time because Button7Click replaces the table.
nDataRead::TdataRead* TableOf(Tlive& editing) {
    return editing.live ? editing.live->LiveTable() : nullptr;
}

int FieldCount() {
    return static_cast<int>(IniDoubleOr(PathOfConfigFile(), kSection, "fields", 0));
}

} // namespace

void WriteLiveFieldKeys(const nDataRead::TdataRead& table, int oldCount) {
    const std::string config = PathOfConfigFile();
    // oldCount must reach the highest field number still stored. With oldCount 5 and three
    // columns, fields 1 to 5 are deleted and 1 to 3 written; otherwise fields 4 and 5 would stay
    // in the file beyond the count.
    for (int i = 1; i <= oldCount; ++i)
        IniDeleteKey(config, kSection, "field " + std::to_string(i));
    IniWriteText(config, kSection, "fields", std::to_string(table.ColumnCount()));
    for (int column = 0; column < table.ColumnCount(); ++column) {
        std::string name;
        table.ColumnName(column, name);
        // Keys count from 1, columns from 0: column 0 named ID, with width 10, letter C and no
        // decimals, becomes "field 1" = ID,10,C,0.
        IniWriteText(config, kSection, "field " + std::to_string(column + 1),
                     name + "," + std::to_string(table.ColumnWidth(column)) + "," +
                         table.ColumnLetter(column) + "," + std::to_string(table.ColumnDecimals(column)));
    }
}

TDlgLive2::TDlgLive2(QWidget* parent, Tlive& editing) : QWidget(parent), m_editing(editing) {
    setObjectName("TDlgLive2");
    resize(kFrameWidth, kFrameHeight);
    auto label = [this](const char* name, const char* text, int y) {
        auto* made = new QLabel(text, this);
        made->setObjectName(name);
        made->setGeometry(8, y + 3, 170, 18);
        return made;
    };
    auto combo = [this](const char* name, int y) {
        auto* made = new QComboBox(this);
        made->setObjectName(name);
        made->setGeometry(180, y, 150, 24);
        connect(made, &QComboBox::currentIndexChanged, this, [this, made] { ComboChange(made); });
        return made;
    };
    Label1 = label("Label1", "Link column", 8);
    Label2 = label("Label2", "Automatic area column", 36);
    Label3 = label("Label3", "Automatic length column", 64);
    Label4 = label("Label4", "Automatic style column", 92);
    ComboBox1 = combo("ComboBox1", 8);
    ComboBox2 = combo("ComboBox2", 36);
    ComboBox3 = combo("ComboBox3", 64);
    ComboBox4 = combo("ComboBox4", 92);
    grid = new QTableWidget(this);
    grid->setObjectName("grid");
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({"Column name", "Type", "Width", "Dec. places"});
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setGeometry(8, 124, 330, kFrameHeight - 132);
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { gridClick(); });
    int y = 124;
    auto button = [this, &y](const char* name, const char* text) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(name);
        made->setGeometry(346, y, 106, 25);
        y += 29;
        return made;
    };
    Button1 = button("Button1", "New column");
    Button2 = button("Button2", "Edit column");
    Button3 = button("Button3", "Delete column");
    Button4 = button("Button4", "Move column up");
    Button5 = button("Button5", "Move column down");
    Button6 = new QPushButton("Save as data template", this);
    Button6->setObjectName("Button6");
    Button6->setGeometry(340, 8, 112, 25);
    Button7 = new QPushButton("Load data template", this);
    Button7->setObjectName("Button7");
    Button7->setGeometry(340, 38, 112, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    // Kept from the start so that later saves can still delete the keys of this count, even after
    // Button6Click has stored a smaller one.
    m_oldCount = FieldCount();
    Refresh();
}

// Finds the key by comparing pointers; a box that is none of the first three gets the style key.
// The names must stay equal to those Refresh passes to SelectKey, or a choice would be written
// under one key and read from another.
const char* TDlgLive2::KeyOf(const QComboBox* box, const TDlgLive2& frame) {
    if (box == frame.ComboBox1)
        return "link";
    if (box == frame.ComboBox2)
        return "automatic area";
    if (box == frame.ComboBox3)
        return "automatic length";
    return "automatic style";
}

// Selects the entry whose text equals the stored name. The search does not stop at a match, so of
// several equal names the last is chosen. An empty list, as the link list is without columns, ends
// at index -1 and leaves the stored key alone.
void TDlgLive2::SelectKey(QComboBox* box, const char* key, const std::string& defaultValue) {
    std::string value;
    IniTextOr(PathOfConfigFile(), kSection, key, value, defaultValue);
    int chosen = -1;
    for (int row = 0; row < box->count(); ++row)
        if (box->itemText(row).toStdString() == value)
            chosen = row;
    if (chosen < 0 && box->count() > 0) {
        // A name the table no longer has gives way to the first entry ("none" for the
        // automatic columns).
        chosen = 0;
        IniWriteText(PathOfConfigFile(), kSection, key, box->itemText(0).toStdString());
    }
    box->setCurrentIndex(chosen);
}

void TDlgLive2::Refresh() {
    // Clearing and filling the lists signals index changes; without this flag ComboChange would
    // write those passing values over the stored choices.
    m_filling = true;
    nDataRead::TdataRead* table = TableOf(m_editing);
    const int columns = table ? table->ColumnCount() : 0;
    const int row = grid->currentRow();
    grid->setRowCount(columns);
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        box->clear();
    for (QComboBox* box : {ComboBox2, ComboBox3, ComboBox4})
        box->addItem("none");
    for (int column = 0; column < columns; ++column) {
        std::string name;
        table->ColumnName(column, name);
        const QString cells[] = {
            QString::fromStdString(name), QString::fromStdString(ColumnKindName(table->ColumnKind(column))),
            QString::number(table->ColumnWidth(column)), QString::number(table->ColumnDecimals(column))};
        for (int cell = 0; cell < 4; ++cell)
            grid->setItem(column, cell, new QTableWidgetItem(cells[cell]));
        for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
            box->addItem(cells[0]);
    }
    // Button3Click does not count the columns itself, so this is what keeps the last one from
    // being deleted.
    Button3->setEnabled(columns > 1);
    SelectKey(ComboBox1, "link", "ID");
    SelectKey(ComboBox2, "automatic area", "none");
    SelectKey(ComboBox3, "automatic length", "none");
    SelectKey(ComboBox4, "automatic style", "none");
    // A row past the end falls back to the last one, and no row (-1) becomes the first. After
    // deleting column 3 of 0 to 3, clamp(3, 0, 2) selects row 2.
    if (columns > 0)
        grid->setCurrentCell(std::clamp(row, 0, columns - 1), 0);
    m_filling = false;
    // Called by hand because an unchanged current cell signals nothing, while the row count that
    // decides the buttons may have changed.
    gridClick();
}

int TDlgLive2::SelectedColumn() const {
    return grid->currentRow();
}

// With three rows, row 0 can only move down, row 2 only up and row 1 both ways; with no current
// row all three buttons are off.
void TDlgLive2::gridClick() {
    const int row = grid->currentRow();
    Button4->setEnabled(row > 0);
    Button5->setEnabled(row >= 0 && row < grid->rowCount() - 1);
    Button2->setEnabled(row >= 0);
}

void TDlgLive2::ComboChange(QComboBox* box) {
    if (m_filling || box->currentIndex() < 0)
        return;
    IniWriteText(PathOfConfigFile(), kSection, KeyOf(box, *this), box->currentText().toStdString());
}

void TDlgLive2::Button1Click() {
    if (nDataRead::TdataRead* table = TableOf(m_editing))
        if (NewColumnDialog(*table, -1))
            Refresh();
}

void TDlgLive2::Button2Click() {
    nDataRead::TdataRead* table = TableOf(m_editing);
    if (table && SelectedColumn() >= 0 && EditColumnDialog(*table, SelectedColumn()))
        Refresh();
}

void TDlgLive2::Button3Click() {
    nDataRead::TdataRead* table = TableOf(m_editing);
    if (!table || SelectedColumn() < 0)
        return;
    table->DeleteColumn(SelectedColumn());
    Refresh();
}

void TDlgLive2::Button4Click() {
    nDataRead::TdataRead* table = TableOf(m_editing);
    const int column = SelectedColumn();
    if (!table || column < 1)
        return;
    // The new row is made current before Refresh, which takes the selection from the grid: moving
    // column 2 up makes row 1 current, and Refresh keeps it there.
    if (table->MoveColumnLeft(column))
        grid->setCurrentCell(column - 1, 0);
    Refresh();
}

void TDlgLive2::Button5Click() {
    nDataRead::TdataRead* table = TableOf(m_editing);
    const int column = SelectedColumn();
    if (!table || column < 0 || column >= table->ColumnCount() - 1)
        return;
    if (table->MoveColumnRight(column))
        grid->setCurrentCell(column + 1, 0);
    Refresh();
}

void TDlgLive2::Button6Click() {
    nDataRead::TdataRead* table = TableOf(m_editing);
    if (!table)
        return;
    // The larger count covers keys from before the dialog opened and those written since: opened
    // with 6 fields and since stored as 4, it still clears 1 to 6.
    WriteLiveFieldKeys(*table, std::max(m_oldCount, FieldCount()));
    SaveDataTemplate();
}

void TDlgLive2::Button7Click() {
    if (!LoadDataTemplate())
        return;
    TliveLay* live = m_editing.live;
    if (!live)
        return;
    // The new definitions make an empty table in the live table's place.
    live->SetLiveTable(nullptr);
    // The order matters: the layer lets go of its reader, the table is made again, and only then
    // is a new reader opened on it.
    MakeLiveTable();
    SaveDefaultLiveFields();
    auto reader = std::make_unique<nDataRead::TdataRead>();
    // The reader passes to the layer only once it is open; if opening fails, the unique_ptr
    // deletes it here.
    if (reader->Open(LiveTablePath()))
        live->SetLiveTable(reader.release());
    Refresh();
}

void TDlgLive2::SaveFields() {
    if (nDataRead::TdataRead* table = TableOf(m_editing))
        WriteLiveFieldKeys(*table, std::max(m_oldCount, FieldCount()));
    SaveDefaultLiveFields();
}

void OpenLiveFieldsDialog(Tlive& editing) {
    TKTdlg shell(editing.panel.data());
    shell.setWindowTitle("Live data fields");
    shell.CancelBut->hide();
    auto* frame = new TDlgLive2(nullptr, editing);
    shell.PlaceFrame(frame);
    shell.exec();
    // Done while the shell still exists and whatever exec returned: there is no Cancel button, and
    // each way of closing saves.
    frame->SaveFields();
}
