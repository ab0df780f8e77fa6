// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndData.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/nAdo.h"
#include "data/nDataRead.h"
#include "data/ndColumn.h"
#include "data/ndDataPick.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <fstream>

namespace {

// Builds two frames shown inside a dialog: one edits a single table column, the other lays out and
// fills a database made from the objects of a drawing. The database frame works on a temporary
// one-column table that exists as long as the frame does. Clicking options or editing user columns
// changes that table at once, and the field list is rebuilt from it. Pressing OK picks a target,
// reads the drawing object by object into records, and saves the table there. Automatic columns
// stand in front of the user columns, an order that the click handlers and the fill loop both rely
// on.
constexpr int kRowHeight = 16;
// The codes in the order the type box shows them. Each row carries its code as a tag, so code that
// needs a type reads the tag and not the row number.
constexpr std::array<int, 5> kTypeCodes{1, 3, 6, 5, 9};
constexpr int kFilePickerSlot = 5;

// A missing entry and one that does not parse as an integer both give the fallback, because the
// parse result is what decides.
int ConfigInteger(const char* key, int fallback) {
    std::string text;
    IniText(PathOfConfigFile(), "units", key, text);
    int32_t value = 0;
    return ParseInteger(text, value) ? value : fallback;
}

// AreaUnit is the index into the names: 1 gives HECTARES. A value outside 0 to 6, such as -1 or 7,
// gives AREA_M2, so the array is not read out of bounds.
std::string AreaColumnName() {
    static const std::array<const char*, 7> names{"AREA_M2", "HECTARES",    "AREA_KM2", "AREA_YD2",
                                                  "ACRES",   "AREA_MILES2", "AREA_FT2"};
    return AreaUnit >= 0 && AreaUnit < static_cast<int>(names.size())
               ? names[static_cast<std::size_t>(AreaUnit)]
               : "AREA_M2";
}

// Works like AreaColumnName with LinearUnit and five names: 3 gives LENGTH_FT, while 5 falls back
// to LENGTH_M.
std::string LengthColumnName() {
    static const std::array<const char*, 5> names{"LENGTH_M", "LENGTH_KM", "LENGTH_YD", "LENGTH_FT",
                                                  "LENGTH_MILE"};
    return LinearUnit >= 0 && LinearUnit < static_cast<int>(names.size())
               ? names[static_cast<std::size_t>(LinearUnit)]
               : "LENGTH_M";
}

// Serves both new and existing columns: a negative column means insert at position, anything else
// means change that column. The table is touched only after the dialog ends with OK.
bool RunColumnDialog(nDataRead::TdataRead& reader, const char* caption, int column, int position) {
    TKTdlg dialog;
    dialog.setWindowTitle(caption);
    auto* frame = new TDataCol;
    // The reader must be set before ShowColumn, which does nothing while it is null.
    frame->Reader = &reader;
    frame->Column = column;
    if (column >= 0)
        frame->ShowColumn(column);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    return column >= 0 ? frame->ChangeColumn(column) : frame->InsertColumn(position);
}

} // namespace

// ---- TDataCol

TDataCol::TDataCol(QWidget* parent) : QWidget(parent) {
    resize(220, 120);
    nLabel = new QLabel("Field name", this);
    nLabel->setGeometry(8, 8, 96, 16);
    NameEdit = new QLineEdit("NEW", this);
    NameEdit->setGeometry(108, 6, 104, 21);
    // Typed names are turned to upper case at once. setText moves the cursor to the end, so its
    // place is saved and put back, or typing in the middle of a name would jump. textEdited is not
    // sent for setText, so the handler does not call itself.
    QObject::connect(NameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = NameEdit->cursorPosition();
        NameEdit->setText(text.toUpper());
        NameEdit->setCursorPosition(at);
    });
    Tlabel = new QLabel("Field type", this);
    Tlabel->setGeometry(8, 36, 96, 16);
    TypeBox = new QComboBox(this);
    TypeBox->setGeometry(108, 34, 104, 21);
    for (int code : kTypeCodes)
        AddTagged(TypeBox, ColumnKindName(code), code);
    TypeBox->setCurrentIndex(0);
    wLabel = new QLabel("Field width", this);
    wLabel->setGeometry(8, 64, 96, 16);
    WidEdit = new QLineEdit("16", this);
    WidEdit->setGeometry(108, 62, 104, 21);
    dLabel = new QLabel("Decimal places", this);
    dLabel->setGeometry(8, 92, 96, 16);
    DecBox = new QComboBox(this);
    DecBox->setGeometry(108, 90, 104, 21);
    for (int decimals = 0; decimals <= 8; ++decimals)
        DecBox->addItem(QString::number(decimals));
    DecBox->setCurrentIndex(0);
    // Connected after the boxes are filled, so the handler does not run during construction; the
    // call below sets the first state instead.
    QObject::connect(TypeBox, &QComboBox::currentIndexChanged, this, [this] { TypeBoxChange(); });
    UpdateEnabling();
}

// Gives 0 when no row is chosen, which happens after ShowColumn meets a kind that the box does not
// list.
int TDataCol::ChosenType() const {
    return TypeBox->currentIndex() >= 0 ? TagAt(TypeBox, TypeBox->currentIndex()) : 0;
}

// Only type 1 has a free width and only type 6 has decimals. For type 0, which means no choice,
// both boxes are disabled.
void TDataCol::UpdateEnabling() {
    const int type = ChosenType();
    WidEdit->setEnabled(type == 1);
    wLabel->setEnabled(type == 1);
    DecBox->setEnabled(type == 6);
    dLabel->setEnabled(type == 6);
}

void TDataCol::ShowColumn(int column) {
    if (Reader == nullptr)
        return;
    std::string name;
    Reader->ColumnName(column, name);
    NameEdit->setText(QString::fromStdString(name));
    const int kind = Reader->ColumnKind(column);
    // Stays -1 when the column's kind is not in the box, which leaves the box without a selection
    // instead of showing a wrong type.
    int chosen = -1;
    for (int i = 0; i < TypeBox->count(); ++i) {
        if (TagAt(TypeBox, i) == kind)
            chosen = i;
    }
    TypeBox->setCurrentIndex(chosen);
    WidEdit->setText(QString::number(Reader->ColumnWidth(column)));
    DecBox->setCurrentIndex(Reader->ColumnDecimals(column));
    // Called directly because the box sends no change signal when the column has the type that was
    // already selected.
    UpdateEnabling();
}

// A negative position appends: with 4 columns the new one gets index 4, behind the last. A null
// reader gives false.
bool TDataCol::InsertColumn(int position) {
    if (Reader == nullptr)
        return false;
    const int at = position < 0 ? Reader->ColumnCount() : position;
    return Reader->InsertColumn(at, ChosenType(), NameEdit->text().toStdString(), DecBox->currentIndex(),
                                ParseInteger(WidEdit->text().toStdString()));
}

// Keeps the width in the box while the type stays the same, and picks a width for the new type
// otherwise. The name is cleaned here and not in the box, so the user sees it as typed.
bool TDataCol::ChangeColumn(int column) {
    if (Reader == nullptr)
        return false;
    const int type = ChosenType();
    // The decimals box may still hold a number from an earlier choice, so it counts only for type
    // 6.
    const int decimals = type == 6 ? DecBox->currentIndex() : 0;
    int width = ParseInteger(WidEdit->text().toStdString());
    // On a change of type the box still shows the old column's width, so it is replaced. Changing
    // to type 6 with 3 decimals gives 3 + 12 = 15. Type 1 keeps the typed width, and a type not
    // covered here keeps the column's present width.
    if (type != Reader->ColumnKind(column)) {
        if (type >= 2 && type <= 4)
            width = 12;
        else if (type == 5)
            width = 1;
        else if (type == 6)
            width = decimals + 12;
        else if (type == 9)
            width = 8;
        else if (type != 1)
            width = Reader->ColumnWidth(column);
    }
    // Trimming comes first, so blanks at the ends vanish and only inner ones become underscores: "
    // MY COL " is stored as "MY_COL".
    std::string name = nOS::Tos::TrimBlanks(NameEdit->text().toStdString());
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }
    return Reader->ChangeColumn(column, type, name, decimals, width);
}

bool NewColumnDialog(nDataRead::TdataRead& reader, int position) {
    return RunColumnDialog(reader, "New column", -1, position);
}

bool EditColumnDialog(nDataRead::TdataRead& reader, int column) {
    return RunColumnDialog(reader, "Edit column", column, -1);
}

// ---- TDataDRA

TDataDRA::TDataDRA(const std::string& drawing, QWidget* parent) : QWidget(parent), DrawingFile(drawing) {
    resize(450, 240);
    Label1 = new QLabel("The first and obligatory column is the object ID", this);
    Label1->setGeometry(8, 4, 434, 16);
    Label2 = new QLabel("Optional automatically filled columns", this);
    Label2->setGeometry(8, 24, 240, 16);
    optList = new QListWidget(this);
    optList->setGeometry(8, 42, 240, 100);
    optList->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* option : {"Display label", "Area of polygon", "Length of line or perimeter of polygon",
                               "Style number", "Seed point"})
        optList->addItem(option);
    // The drawing callbacks look up the row's text each time they run, so they need no update when
    // the lists change.
    SetOwnerDrawnRows(optList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        const TListItemInfo item{optList->item(index)->text().toStdString(), index, 0, true, true};
        DrawListEntry(dc, "TListBox", item, rectangle, state);
    });
    Label3 = new QLabel("Database columns", this);
    Label3->setGeometry(256, 24, 186, 16);
    fieldList = new QListWidget(this);
    fieldList->setGeometry(256, 42, 186, 188);
    // This callback uses Reader, which is made further down in the constructor; it captures the
    // frame and not the reader's present value, so it sees the reader once rows are drawn.
    SetOwnerDrawnRows(fieldList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        const TListItemInfo item{fieldList->item(index)->text().toStdString(), index, TagAt(fieldList, index),
                                 true, false};
        DrawColumnListItem(Reader.get(), dc, "TListBox", item, state, rectangle);
    });
    Button1 = new QPushButton("New user column", this);
    Button1->setGeometry(8, 150, 240, 24);
    Button2 = new QPushButton("Remove column", this);
    Button2->setGeometry(8, 178, 240, 24);
    Button3 = new QPushButton("Edit column", this);
    Button3->setGeometry(8, 206, 240, 24);
    QObject::connect(optList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { optListClick(optList->row(item)); });
    QObject::connect(fieldList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { fieldListClick(fieldList->row(item)); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    const std::string fields = TempFolder() + "temp.txt";
    WorkTable = TempFolder() + "tempdra.dbf";
    {
        // The inner block closes the stream, and so flushes the field line to disk, before
        // CreateDataTable is given the file.
        std::ofstream out(fields, std::ios::binary | std::ios::trunc);
        out << "ID,25,C,0\n";
    }
    CreateDataTable(WorkTable, "", fields);
    DeleteFileIfThere(fields);
    Reader = std::make_unique<nDataRead::TdataRead>();
    Reader->Open(WorkTable);
    // The decimals are globals shared with the rest of the program. They are saved here, set from
    // the configuration while the frame lives, and put back by the destructor.
    m_savedLinearDecimals = LinearDecimals;
    m_savedAreaDecimals = AreaDecimals;
    LinearDecimals = ConfigInteger("linear dec places", 1);
    AreaDecimals = ConfigInteger("area dec places", 2);
    RefreshFieldList();
}

TDataDRA::~TDataDRA() {
    // The reader is destroyed before its table file is deleted, since a file that is still held
    // open cannot be deleted on every platform.
    Reader.reset();
    DeleteFileIfThere(WorkTable);
    LinearDecimals = m_savedLinearDecimals;
    AreaDecimals = m_savedAreaDecimals;
}

// Counts the selected options with an index below the given one; passing OptionCount counts them
// all.
int TDataDRA::SelectedAbove(int option) const {
    int count = 0;
    for (int i = 0; i < option; ++i)
        count += optList->item(i)->isSelected() ? 1 : 0;
    return count;
}

// The object ID takes one column, each selected option one, and the seed point one more for its Y.
// With the display label and the seed point selected this is 1 + 2 + 1 = 4, so user columns start
// at index 4.
int TDataDRA::AutomaticColumns() const {
    return 1 + SelectedAbove(OptionCount) + (optList->item(SeedPoint)->isSelected() ? 1 : 0);
}

// Runs after the list has toggled the row, so the selection already shows the new state: selected
// means add the columns, not selected means remove them. An index outside the options is ignored.
void TDataDRA::optListClick(int option) {
    if (option < 0 || option >= OptionCount)
        return;
    // The seed point is the last option, so no option's columns follow its Y column.
    const int position = 1 + SelectedAbove(option);
    if (optList->item(option)->isSelected()) {
        switch (option) {
        case DisplayLabel:
            Reader->InsertColumn(position, 1, "LABEL", 0, 25);
            break;
        case Area:
            Reader->InsertColumn(position, 6, AreaColumnName(), AreaDecimals, 10);
            break;
        case Length:
            Reader->InsertColumn(position, 6, LengthColumnName(), LinearDecimals, 10);
            break;
        case Style:
            Reader->InsertColumn(position, 3, "STYLE", 0, 4);
            break;
        case SeedPoint:
            Reader->InsertColumn(position, 6, "X", LinearDecimals, 10);
            Reader->InsertColumn(position + 1, 6, "Y", LinearDecimals, 10);
            break;
        }
    } else {
        // Y goes first. Deleting X first would move Y down to position, and position + 1 would
        // then hit the first user column or lie past the end.
        if (option == SeedPoint)
            Reader->DeleteColumn(position + 1);
        Reader->DeleteColumn(position);
    }
    RefreshFieldList();
}

// The ID and the option columns cannot be edited or removed by hand, since their place must match
// the selected options. A click on one of them disables both buttons and drops the selection.
void TDataDRA::fieldListClick(int column) {
    const bool userColumn = column >= AutomaticColumns() && column < Reader->ColumnCount();
    Button2->setEnabled(userColumn);
    Button3->setEnabled(userColumn);
    if (!userColumn)
        fieldList->clearSelection();
}

void TDataDRA::Button1Click() {
    // A position of -1 appends, which keeps user columns behind the automatic ones.
    NewColumnDialog(*Reader, -1);
    RefreshFieldList();
}

void TDataDRA::Button2Click() {
    const int column = fieldList->currentRow();
    // With no current row the index is -1, and AutomaticColumns is at least 1, so this test also
    // covers an empty choice.
    if (column >= AutomaticColumns())
        Reader->DeleteColumn(column);
    RefreshFieldList();
}

void TDataDRA::Button3Click() {
    const int column = fieldList->currentRow();
    if (column >= AutomaticColumns())
        EditColumnDialog(*Reader, column);
    RefreshFieldList();
}

// Rebuilds the list from the table, so it must follow every change to the columns. The rebuilt
// list has no selection, which is why both buttons are disabled until the next click.
void TDataDRA::RefreshFieldList() {
    fieldList->clear();
    for (int column = 0; column < Reader->ColumnCount(); ++column) {
        std::string name;
        Reader->ColumnName(column, name);
        AddTagged(fieldList, name, Reader->ColumnKind(column));
    }
    Button2->setEnabled(false);
    Button3->setEnabled(false);
}

// Adds one record to the working table for each object it accepts, then saves the table under the
// target name. A drawing that cannot be opened gives false before any record is added.
bool TDataDRA::GenerateInto(const std::string& target) {
    Tvector front;
    if (!front.Open(DrawingFile))
        return false;
    ProgressStart(this, "Generating database", 1);
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        ProgressPercent(front.PercentDone());
        // Kinds outside the range from ObjectLine to 4 get no record.
        if (obj->kind < ObjectLine || obj->kind > 4)
            continue;
        const int32_t record = Reader->AppendRecord();
        // A failed append ends the loop, but the records added so far are still saved.
        if (record < 0)
            break;
        Reader->SetText(0, record, GetObjectString(obj->id));
        // The column counter moves only for selected options and in option order, the same order
        // in which optListClick placed the columns. A new option has to be added to both switches,
        // or later values land in the wrong columns.
        int column = 1;
        for (int option = 0; option < OptionCount; ++option) {
            if (!optList->item(option)->isSelected())
                continue;
            switch (option) {
            case DisplayLabel:
                Reader->SetText(column++, record, GetObjectString(obj->name));
                break;
            case Area:
                Reader->SetReal(column++, record, SquareMetresToAreaUnit(PolygonArea(obj.get()).ToDouble()));
                break;
            case Length:
                Reader->SetReal(column++, record, MetresToLinearUnit(ObjectLength(obj.get()).ToDouble()));
                break;
            case Style:
                Reader->SetInteger(column++, record, obj->styleNumber);
                break;
            case SeedPoint: {
                long double x = 0, y = 0;
                ObjectLabelPoint(obj.get(), x, y);
                Reader->SetReal(column++, record, static_cast<double>(x));
                Reader->SetReal(column++, record, static_cast<double>(y));
                break;
            }
            }
        }
        // What remains are the user columns, for which the drawing has no values, so they are
        // cleared in the new record.
        for (; column < Reader->ColumnCount(); ++column)
            Reader->ClearField(column, record);
    }
    front.Close();
    const bool saved = Reader->SaveAs(target, "");
    ProgressClose();
    return saved;
}

// Finds the target, fills it, and closes the dialog. For Access and Excel targets the table is
// first written as a temporary DBF and then copied into the database.
void TDataDRA::Generate() {
    std::string target =
        DrawingFile.size() >= 3 ? DrawingFile.substr(0, DrawingFile.size() - 3) + "dbf" : DrawingFile;
    std::string table, database;
    bool chosen = false;
    if (IsAdoxRegistered()) {
        chosen = ChooseTableToWriteFrom(kFilePickerSlot, target, table);
        const int32_t kind = FileTypeOf(target);
        // From here on database holds the file the user chose and target the temporary one. A
        // filled database is also the sign below that the second step is needed.
        if (chosen && (kind == FileTypeAccess || kind == FileTypeExcel || kind == FileTypeExcel2007)) {
            database = target;
            target = TempFolder() + "generate.dbf";
        } else if (chosen) {
            chosen = ConfirmOverwrite(target);
        }
    } else {
        chosen = SaveAsNamed(target, "dbf") && ConfirmOverwrite(target);
    }
    // The order of the tests matters: nothing is generated without a chosen target, and the copy
    // into a database runs only after the temporary table was saved.
    if (chosen && GenerateInto(target) && !database.empty()) {
        WriteDbfAsTable(database, table, target, 0);
        DeleteFileIfThere(target);
    }
    if (Dialog != nullptr)
        Dialog->SetModalResult(chosen ? mrOk : mrCancel);
}

void GenerateDatabaseDialog(const std::string& drawing) {
    TKTdlg dialog;
    dialog.setWindowTitle(QString::fromStdString("Generate database for " + FileNameOf(drawing)));
    auto* frame = new TDataDRA(drawing);
    // Generate closes the dialog through this pointer, so it is set before the dialog runs.
    frame->Dialog = &dialog;
    dialog.PlaceFrame(frame);
    dialog.OnOK = [frame](QObject*) { frame->Generate(); };
    dialog.exec();
}
