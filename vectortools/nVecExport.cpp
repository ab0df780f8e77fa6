// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecExport.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "platform/FileSystem.h"
#include "styles/nStyleFile.h"
#include "vector/btypes.h"
#include "vector/nVector.h"
#include "vectortools/ColumnList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <set>

namespace {

// Builds the option pages of a vector export as Qt frames with fixed positions and reads the
// user's choices back from the widgets. Each constructor creates its controls, sets a default and
// then calls or connects the handlers that show, enable or fill the dependent ones. Most getters
// keep no copy of a setting: they ask the buttons and boxes at the moment of the call. The
// attribute page also holds an open table reader, from which it lists columns and later extracts
// records. The layer page holds a style file and a set of names, and that set is empty until it is
// collected from a drawing.
QRadioButton* AddRadio(QWidget* parent, const char* text, int y, int width = 420) {
    auto* button = new QRadioButton(QString::fromUtf8(text), parent);
    button->setGeometry(8, y, width, 22);
    return button;
}

QLabel* AddLabel(QWidget* parent, const char* text, int x, int y, int width) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y, width, 17);
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* text, int x, int y, int width) {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setGeometry(x, y, width, 22);
    return edit;
}

} // namespace

TVecShape::TVecShape(QWidget* parent) : QFrame(parent) {
    setObjectName("TVecShape");
    resize(430, 120);
    // The four buttons share one parent, so Qt makes them exclusive: checking one clears the
    // others.
    Automatic = AddRadio(this, "Automatically select first object type", 8);
    Polygon = AddRadio(this, "Polygon", 34);
    Line = AddRadio(this, "Line", 60);
    Point = AddRadio(this, "Point (symbol)", 86);
    Automatic->setChecked(true);
}

// Automatic is not tested itself; 0 is what remains when none of the three explicit types is
// checked.
int TVecShape::ObjectType() const {
    return Polygon->isChecked() ? 2 : Line->isChecked() ? 1 : Point->isChecked() ? 3 : 0;
}

TVecData::TVecData(QWidget* parent) : QFrame(parent), m_table(std::make_unique<nDataRead::TdataRead>()) {
    setObjectName("TVecData");
    resize(430, 300);
    DefaultDatabase = AddRadio(this, "Export default database", 8);
    SelectedDatabase = AddRadio(this, "Export selected database", 34);
    DefaultDatabase->setChecked(true);
    ChooseButton = new QPushButton("Choose database", this);
    ChooseButton->setGeometry(300, 34, 120, 25);
    FileLabel = AddLabel(this, "", 8, 64, 410);
    TableLabel = AddLabel(this, "", 8, 84, 410);
    LinkLabel = AddLabel(this, "", 8, 104, 410);
    AddLabel(this, "Columns to export", 8, 128, 200);
    Columns = new QListWidget(this);
    Columns->setGeometry(8, 148, 300, 140);
    Columns->setSelectionMode(QAbstractItemView::MultiSelection);
    SelectAllColumns = new QPushButton("Select all columns", this);
    SelectAllColumns->setGeometry(316, 148, 110, 25);
    connect(SelectAllColumns, &QPushButton::clicked, Columns, &QListWidget::selectAll);
    connect(ChooseButton, &QPushButton::clicked, this, [this] { ChooseDatabase(); });
    // The signal comes for both directions, so switching back to the default database also passes
    // here and hides the list. If the chooser opened here is cancelled with no file known, it
    // checks DefaultDatabase, which runs this handler again with `on` false. ShowChoice reads the
    // button afresh, so both passes end in the same state.
    connect(SelectedDatabase, &QRadioButton::toggled, this, [this](bool on) {
        if (on && m_file.empty())
            ChooseDatabase();
        ShowChoice();
    });
    ShowChoice();
}

TVecData::~TVecData() = default;

bool TVecData::ExportSelected() const {
    return SelectedDatabase->isChecked();
}

// Only visibility changes. The column selection stays in the hidden list and is there again when
// the user returns to the selected database.
void TVecData::ShowChoice() {
    const bool selected = ExportSelected();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Columns, SelectAllColumns, FileLabel, TableLabel, LinkLabel})
        control->setVisible(selected);
}

void TVecData::ChooseDatabase() {
    std::string file, table, link;
    if (ChooseLinkedTable(kGeneralPickSlot, file, table, link, false) && Rebind(file, table, link)) {
        ShowChoice();
        return;
    }
    // A cancel falls back to the default database only while no file has been chosen; with one
    // already set, the earlier choice stands.
    if (m_file.empty())
        DefaultDatabase->setChecked(true);
}

bool TVecData::Rebind(const std::string& file, const std::string& table, const std::string& linkColumn) {
    m_file = file;
    m_tableName = table;
    m_linkColumn = linkColumn;
    FileLabel->setText(QString::fromStdString(FileNameOf(file)));
    // A dBase file holds a single table, so it gets no table line. The extension is compared in
    // lower case, so "DBF" and "dbf" count alike.
    const bool dbase = LowerText(ExtensionOf(file)) == "dbf";
    TableLabel->setText(dbase ? QString() : QString::fromStdString("Table: " + table));
    LinkLabel->setText(QString::fromStdString("ID link column: " + linkColumn));
    if (!m_table->Open(file))
        return false;
    // The table must be selected before the list is filled, because the rows of Columns stand for
    // the columns of the reader's current table. WriteExportTable relies on row i being column i.
    m_table->SelectTable(table);
    FillColumnList(Columns, *m_table);
    return true;
}

// Rebind refills the list and so loses the selection. The selected names are therefore saved first
// and matched by text afterwards, not by row: with NAME and POP selected, a new file that has NAME
// but no POP ends with NAME alone selected.
bool TVecData::RebindToFile(const std::string& file) {
    std::set<QString> selected;
    for (int i = 0; i < Columns->count(); ++i)
        if (Columns->item(i)->isSelected())
            selected.insert(Columns->item(i)->text());
    const std::string link = m_linkColumn;
    if (!Rebind(file, std::string(), link))
        return false;
    for (int i = 0; i < Columns->count(); ++i)
        Columns->item(i)->setSelected(selected.count(Columns->item(i)->text()) > 0);
    return true;
}

// Works in two passes: the drawing's IDs go to a temporary text file, one per line, and the table
// reader then copies the records whose link column matches that list. The column selection is read
// from the widget at the time of the call.
bool TVecData::WriteExportTable(const std::string& drawingFile, const std::string& workTable, int kind) {
    // Opens the chosen file again if the reader holds no columns at present; with no file chosen,
    // the reader is left as it is.
    if (m_table->ColumnCount() == 0 && !m_file.empty() && m_table->Open(m_file))
        m_table->SelectTable(m_tableName);
    const std::string idList = TempFolder() + "ids.txt";
    // Counts the IDs written, so that an export without any matching object is told apart from one
    // with an empty result. The block that follows closes the ID file and the drawing at its end;
    // without it the last IDs could still sit in the stream's buffer when the extraction reads the
    // file.
    int listed = 0;
    {
        std::ofstream ids(idList, std::ios::binary | std::ios::trunc);
        Tvector drawing;
        if (!ids || !drawing.Open(drawingFile))
            return false;
        // One record is reused for the whole drawing, so nothing read from it may be kept by
        // reference past the next ReadObject.
        for (gobRecPtr obj = NewObjectRecord(); drawing.ReadObject(obj.get());) {
            if (kind != 0 && obj->kind != kind)
                continue;
            std::string id = BasicTrimBlanks(GetObjectString(obj->id));
            // An object without an ID, or with blanks alone, is listed as "unknown", so no empty
            // line gets into the key list. Objects that share an ID give one line each.
            ids << (id.empty() ? "unknown" : id) << "\r\n";
            ++listed;
        }
    }
    int link = m_table->ColumnIndex(m_linkColumn);
    // A link column that the table does not have is replaced by the first column.
    if (link < 0)
        link = 0;
    std::string linkName;
    m_table->ColumnName(link, linkName);
    std::string columns = linkName;
    for (int i = 0; i < Columns->count(); ++i) {
        // The link column already leads the list, so it is skipped here to keep it from appearing
        // twice. With columns ID, NAME, POP, link 0 and ID and POP selected, the text becomes
        // "ID,POP".
        if (Columns->item(i)->isSelected() && i != link)
            columns += "," + Columns->item(i)->text().toStdString();
    }
    const bool written = listed > 0 && m_table->ExtractByKeyList(workTable, idList, columns, link);
    DeleteFileIfThere(idList);
    return written;
}

TVecFeature::TVecFeature(QWidget* parent) : QFrame(parent) {
    setObjectName("TVecFeature");
    resize(470, 160);
    OneLayer = AddRadio(this, "Export all objects to one feature layer named...", 8, 330);
    LayerName = AddEdit(this, "0", 340, 8, 120);
    ByStyleNumber = AddRadio(this, "Export objects to feature layers named by style number", 34);
    ByStyleName = AddRadio(this, "Export objects to feature layers named by style names", 60);
    StyleFileButton = new QPushButton("Choose style file", this);
    StyleFileButton->setGeometry(28, 86, 120, 25);
    StyleFileLabel = AddLabel(this, "", 156, 90, 300);
    ByLabel = AddRadio(this, "Export objects to feature layers named by display labels", 118);
    OneLayer->setChecked(true);
    // Each switch toggles two buttons, one off and one on; acting on the one turned on runs
    // ModeChanged once per switch.
    for (QRadioButton* mode : {OneLayer, ByStyleNumber, ByStyleName, ByLabel})
        connect(mode, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ModeChanged();
        });
    connect(StyleFileButton, &QPushButton::clicked, this, [this] {
        // The chooser works on a copy, so a cancel leaves the current style file in place.
        std::string file = m_styleFile;
        if (ChooseFile(kGeneralPickSlot, file, "stl"))
            SetStyleFile(file);
    });
    ModeChanged();
}

int TVecFeature::Mode() const {
    return ByStyleNumber->isChecked() ? 1 : ByStyleName->isChecked() ? 2 : ByLabel->isChecked() ? 3 : 0;
}

void TVecFeature::SetStyleFile(const std::string& path) {
    m_styleFile = path;
    StyleFileLabel->setText(QString::fromStdString(FileNameOf(path)));
}

// Mode 2 needs a style file, so choosing it without one asks for it at once, and a cancel goes
// back to the single layer. That nested change runs this method to its end first; the lines below
// then ask Mode() again and set the same state, so they must not use a mode saved at the start.
void TVecFeature::ModeChanged() {
    if (Mode() == 2 && m_styleFile.empty()) {
        std::string file;
        if (ChooseFile(kGeneralPickSlot, file, "stl"))
            SetStyleFile(file);
        else
            OneLayer->setChecked(true); // runs this again for mode 0
    }
    LayerName->setEnabled(Mode() == 0);
    StyleFileButton->setEnabled(Mode() == 2);
    StyleFileLabel->setEnabled(Mode() == 2);
}

// Uses the page as it stands now. If the mode, name box or style file changes after
// CollectLayerNames, the names returned here may be absent from the collected set, so collect
// again after a change.
std::string TVecFeature::LayerNameOf(const gobRec& obj) const {
    switch (Mode()) {
    case 1:
        return std::to_string(obj.styleNumber);
    case 2: {
        std::string name;
        // The cast keeps the low 16 bits of the style number for the lookup; 65537 would be looked
        // up as 1.
        ReadStyleName(m_styleFile, static_cast<uint16_t>(obj.styleNumber), name);
        return name;
    }
    case 3:
        return GetObjectString(obj.name);
    default: {
        const std::string name = LayerName->text().toStdString();
        return name.empty() ? "0" : name;
    }
    }
}

// Fills the set that LayerNames returns, replacing the former one. It stays empty when the drawing
// does not open. The set sorts as text, so style layer "10" comes before "2".
void TVecFeature::CollectLayerNames(const std::string& drawingFile) {
    m_layers.clear();
    if (Mode() == 0) {
        // A blank record will do because mode 0 looks at the name box and not at the object.
        m_layers.insert(LayerNameOf(gobRec()));
        return;
    }
    Tvector drawing;
    if (!drawing.Open(drawingFile))
        return;
    for (gobRecPtr obj = NewObjectRecord(); drawing.ReadObject(obj.get());)
        m_layers.insert(LayerNameOf(*obj));
}

TVecMIF::TVecMIF(QWidget* parent) : QFrame(parent) {
    setObjectName("TVecMIF");
    resize(430, 100);
    DefaultProjection = AddRadio(this, "Export with default projection definition", 8);
    CustomProjection = AddRadio(this, "Export using custom projection definition", 34);
    Projection = AddEdit(this, "", 8, 62, 410);
    DefaultProjection->setChecked(true);
    Projection->setEnabled(false);
    connect(CustomProjection, &QRadioButton::toggled, Projection, &QLineEdit::setEnabled);
}

// With the default projection, 3 decimals and the corners 0,0 and 100,50.5, the result is:
// Nonearth Units "m" Bounds (0.000,0.000) (100.000,50.500). A custom projection is put in as
// typed, without a check, even when the box is empty.
std::string TVecMIF::CoordSysText(double xmin, double ymin, double xmax, double ymax) const {
    const std::string projection = CustomProjection->isChecked() ? Projection->text().toStdString()
                                                                 : std::string("Nonearth Units \"m\"");
    return projection + " Bounds (" + FormatFixed(xmin, Decimals) + "," + FormatFixed(ymin, Decimals) +
           ") (" + FormatFixed(xmax, Decimals) + "," + FormatFixed(ymax, Decimals) + ")";
}

TVecUngen::TVecUngen(bool idrisi, QWidget* parent) : QFrame(parent) {
    setObjectName("TVecUngen");
    resize(430, 90);
    const char* name = idrisi ? "VXP" : "UNGEN";
    // The joined string is a temporary that lives until the end of the statement. That is long
    // enough, since AddRadio copies the text into a QString.
    Serial = AddRadio(this, ("Export serial number as " + std::string(name) + " ID").c_str(), 8);
    Style = AddRadio(this, ("Export style number as " + std::string(name) + " ID").c_str(), 34);
    Id = AddRadio(this, ("Export ID as " + std::string(name) + " ID (ID must be numeric)").c_str(), 60);
    Serial->setChecked(true);
}

int TVecUngen::UngenIdMode() const {
    return Style->isChecked() ? 1 : Id->isChecked() ? 2 : 0;
}

namespace {

// One row of the type list: the number given to the writer, the text shown, and whether the first
// and second reference points apply.
struct TxyType {
    int number;
    const char* text;
    bool first;
    bool second;
};

// The combo box is filled in this order and TypeChanged uses its row as an index here, so both
// must stay in step. The row is not the type number: "List of areas" is row 9 but carries 20.
constexpr TxyType kXyTypes[] = {
    {0, "Simple co-ordinates", false, false},
    {1, "Distance from two fixed points", true, true},
    {2, "Compass bearings from two fixed points", true, true},
    {3, "Angles from a reference line between two fixed points", true, true},
    {4, "Compass bearing and distance from one fixed point", true, false},
    {5, "Distance from one fixed point and bearing from fixed line", true, true},
    {6, "Compass traverse of bearing and distance pairs", false, false},
    {7, "Traverse of distance and bearing relative to previous leg", false, false},
    {8, "Distance along, and offset from, a fixed line", true, true},
    {20, "List of areas", false, false},
};

} // namespace

TVecXY::TVecXY(QWidget* parent) : QFrame(parent) {
    setObjectName("TVecXY");
    resize(460, 200);
    AddLabel(this, "Choose type of XY file", 8, 8, 200);
    Type = new QComboBox(this);
    Type->setGeometry(8, 28, 440, 24);
    for (const TxyType& type : kXyTypes)
        Type->addItem(type.text, type.number);
    AddLabel(this, "Units", 8, 60, 100);
    UnitList = new QComboBox(this);
    UnitList->setGeometry(8, 78, 220, 24);
    UnitList->addItems({"Metres", "Yards", "Feet", "Surveyors Chains (22 yards)"});
    AnglesDms = new QCheckBox("Express angles in degrees, minutes, and seconds", this);
    AnglesDms->setGeometry(8, 108, 440, 22);
    AddLabel(this, "First reference point, X=", 8, 140, 160);
    X1 = AddEdit(this, "0.0", 170, 138, 100);
    AddLabel(this, "Y=", 280, 140, 20);
    Y1 = AddEdit(this, "0.0", 304, 138, 100);
    AddLabel(this, "Second reference point, X=", 8, 170, 160);
    X2 = AddEdit(this, "0.0", 170, 168, 100);
    AddLabel(this, "Y=", 280, 170, 20);
    Y2 = AddEdit(this, "0.0", 304, 168, 100);
    // Connected after the list is filled, so adding the items does not call the handler; the
    // explicit call sets the state for the first type.
    connect(Type, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    TypeChanged();
}

// Enables the reference boxes the type needs: type 4 opens X1 and Y1 alone, type 1 all four. A row
// of -1, meaning no selection, is treated as row 0 so the table is not read out of bounds.
void TVecXY::TypeChanged() {
    const int index = std::max(0, Type->currentIndex());
    const TxyType& type = kXyTypes[index];
    X1->setEnabled(type.first);
    Y1->setEnabled(type.first);
    X2->setEnabled(type.second);
    Y2->setEnabled(type.second);
}

// Returns the number stored with the item, not its row.
int TVecXY::FileType() const {
    return Type->currentData().toInt();
}

// The row itself is the code: 0 metres, 1 yards, 2 feet, 3 chains. Reordering the items would
// change its meaning.
int TVecXY::Units() const {
    return UnitList->currentIndex();
}

bool TVecXY::DegreesMinutesSeconds() const {
    return AnglesDms->isChecked();
}

// Index 0 to 3 picks X1, Y1, X2 or Y2, and any other gives 0. A disabled box is read too, so
// callers should go by the file type to know which points count.
double TVecXY::Reference(int index) const {
    const QLineEdit* edits[] = {X1, Y1, X2, Y2};
    if (index < 0 || index > 3)
        return 0;
    return static_cast<double>(NumberOrZero(edits[index]->text().toStdString()));
}
