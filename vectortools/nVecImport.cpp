// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecImport.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "data/ndDataPick.h"
#include "data/ndDataTab.h"
#include "formats/niReadDXF.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/Profile.h"
#include "vectortools/ColumnList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>

namespace {

// Builds the option pages of a vector import and does the work that hangs on them: naming objects,
// copying attributes and choosing feature types. The shape page opens an attribute table, gives
// each object an ID from it, and writes a dBase work table whose key column holds matching IDs;
// SetTable has to come before both. The feature page lists the layers of a DXF file with a tick
// and a style each, and can save and reload such selections in an ini file. After each change to
// that list the grid is redrawn from the entries and the buttons are updated. The remaining pages
// turn a few buttons into a mode or a type text.
QRadioButton* AddRadio(QWidget* parent, const char* text, int x, int y, int width) {
    auto* button = new QRadioButton(QString::fromUtf8(text), parent);
    button->setGeometry(x, y, width, 22);
    return button;
}

QCheckBox* AddCheck(QWidget* parent, const char* text, int x, int y, int width) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setGeometry(x, y, width, 22);
    return box;
}

QPushButton* AddButton(QWidget* parent, const char* text, int x, int y, int width) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setGeometry(x, y, width, 25);
    return button;
}

// Text colour of the name and style in rows that are not ticked.
const QColor kUnselectedRow(192, 192, 192);

} // namespace

TVecShapeIn::TVecShapeIn(QWidget* parent)
    : QFrame(parent), m_table(std::make_unique<nDataRead::TdataRead>()) {
    setObjectName("TVecShapeIn");
    resize(460, 300);
    auto* prefixLabel = new QLabel("Optional ID prefix", this);
    prefixLabel->setGeometry(8, 10, 140, 17);
    PrefixEdit = new QLineEdit(this);
    PrefixEdit->setGeometry(150, 8, 100, 22);
    SerialIds = AddRadio(this, "Use serial number as object ID", 8, 38, 440);
    FieldIds = AddRadio(this, "Use database field as object ID", 8, 62, 260);
    IdColumn = new QComboBox(this);
    IdColumn->setGeometry(270, 62, 180, 24);
    SerialIds->setChecked(true);
    ImportDatabase = AddCheck(this, "Import database", 8, 94, 200);
    ImportDatabase->setChecked(true);
    FieldsLabel = new QLabel("Fields to import", this);
    FieldsLabel->setGeometry(8, 120, 200, 17);
    Fields = new QListWidget(this);
    Fields->setGeometry(8, 140, 300, 150);
    Fields->setSelectionMode(QAbstractItemView::MultiSelection);
    SelectAll = AddButton(this, "Select All", 316, 140, 100);
    connect(SelectAll, &QPushButton::clicked, Fields, &QListWidget::selectAll);
    LookAtData = AddButton(this, "Look at data", 316, 170, 100);
    // The viewer opens only when the reader has columns, so the button does nothing before a table
    // is set.
    connect(LookAtData, &QPushButton::clicked, this, [this] {
        if (m_table->ColumnCount() > 0)
            ShowTableViewer(*m_table);
    });
    connect(ImportDatabase, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(FieldIds, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

TVecShapeIn::~TVecShapeIn() = default;

// The ID column follows the choice of ID and not the import box: IDs can come from a field even
// when the database itself is not imported.
void TVecShapeIn::UpdateEnabled() {
    const bool database = ImportDatabase->isChecked();
    Fields->setEnabled(database);
    FieldsLabel->setEnabled(database);
    SelectAll->setEnabled(database);
    IdColumn->setEnabled(FieldIds->isChecked());
}

// Hides the field list and makes ImportedColumns ignore what is selected in it, so every column is
// imported in this mode.
void TVecShapeIn::SetFolderMode(bool folderMode) {
    m_folderMode = folderMode;
    Fields->setVisible(!folderMode);
    FieldsLabel->setVisible(!folderMode);
    SelectAll->setVisible(!folderMode);
}

void TVecShapeIn::SetTable(const std::string& tableFile) {
    m_tableFile = tableFile;
    m_table->Open(tableFile);
    // The lists are rebuilt only when the number of columns differs. Between tables with equally
    // many columns the ID column and the selected fields are kept, by position and not by name.
    if (m_table->ColumnCount() != Fields->count()) {
        IdColumn->clear();
        for (int column = 0; column < m_table->ColumnCount(); ++column) {
            std::string name;
            m_table->ColumnName(column, name);
            IdColumn->addItem(QString::fromStdString(name));
        }
        IdColumn->setCurrentIndex(0);
        FillColumnList(Fields, *m_table);
    }
    UpdateEnabled();
}

// Gives column numbers in table order, relying on row i of the list being column i. No selection
// means all: of four columns, rows 1 and 3 selected give 1 and 3, while none selected gives 0, 1,
// 2 and 3.
std::vector<int> TVecShapeIn::ImportedColumns() const {
    std::vector<int> columns;
    for (int i = 0; i < Fields->count() && !m_folderMode; ++i)
        if (Fields->item(i)->isSelected())
            columns.push_back(i);
    if (columns.empty())
        for (int i = 0; i < m_table->ColumnCount(); ++i)
            columns.push_back(i);
    return columns;
}

// The ID an object gets for its record, which must agree with the key ReadAttributeTable writes
// for the same record, or the two will not join. With prefix "P", record 12 becomes "P12" by
// serial number, or "PX7" if its ID field holds "X7". Blanks around the field value are trimmed,
// those in the prefix are kept.
std::string TVecShapeIn::ObjectId(int32_t record) {
    const std::string prefix = PrefixEdit->text().toStdString();
    if (SerialIds->isChecked())
        return prefix + std::to_string(record);
    std::string text;
    m_table->GetDisplayText(IdColumn->currentIndex(), record, text);
    return prefix + BasicTrimBlanks(text);
}

// Copies the attribute table into a new dBase work table. It first writes a field list, key column
// first if one is needed and then the imported columns, has the header made from it, and appends
// the records with their fields in the same order. False means that nothing was to be imported or
// that a step failed; a failure while copying can leave a partly filled work table.
bool TVecShapeIn::ReadAttributeTable(const std::string& workTable) {
    if (!ImportDatabase->isChecked() || m_table->ColumnCount() == 0)
        return false;
    const std::string prefix = PrefixEdit->text().toStdString();
    const std::vector<int> imported = ImportedColumns();
    const bool serial = SerialIds->isChecked();
    const int idColumn = IdColumn->currentIndex();
    // Tells whether the ID column is among the imported ones, in which case its own copy can serve
    // as the key. It is false for serial IDs, which come from no column.
    const bool idImported =
        !serial && std::find(imported.begin(), imported.end(), idColumn) != imported.end();
    std::string fieldList;
    if (serial) {
        // A column of the table named "ID" that is imported keeps its name; the key goes aside.
        const int own = m_table->ColumnIndex("ID");
        const bool ownImported =
            own >= 0 && std::find(imported.begin(), imported.end(), own) != imported.end();
        // Each line is name, width, type and decimals, with C for dBase text. Eight places beside
        // the prefix hold record numbers up to 99999999; prefix "AB" gives "ID,10,C,0".
        fieldList +=
            std::string(ownImported ? "KT_ID" : "ID") + "," + std::to_string(prefix.size() + 8) + ",C,0\r\n";
    } else if (!prefix.empty()) {
        // The objects' IDs carry the prefix, so the key column must too, or no object would
        // find its record: a text column wide enough for prefix and value, "KT_ID" when the
        // value's own column is imported beside it.
        std::string name;
        m_table->ColumnName(idColumn, name);
        // For a prefix "P" and a column CODE of width 5 the key is "CODE,6,C,0", or "KT_ID,6,C,0"
        // when CODE is imported as well.
        const int width = m_table->ColumnWidth(idColumn) + static_cast<int>(prefix.size());
        fieldList += (idImported ? std::string("KT_ID") : name) + "," + std::to_string(width) + ",C,0\r\n";
    } else if (!idImported) {
        // Without a prefix the key can keep the ID column's own definition. When that column is
        // imported anyway, no branch applies and no extra field is added.
        std::string line;
        m_table->ColumnDefinition(idColumn, line);
        fieldList += line + "\r\n";
    }
    for (int column : imported) {
        std::string line;
        m_table->ColumnDefinition(column, line);
        fieldList += line + "\r\n";
    }
    // The header writer takes its definitions from a file, so the list goes through a temporary
    // one, deleted whether or not the header was made.
    const std::string definitions = TempFolder() + "def.txt";
    if (!platform::ReplaceFileContent(definitions, fieldList))
        return false;
    const bool made = WriteDbfHeader(workTable, definitions) > 0;
    DeleteFileIfThere(definitions);
    if (!made)
        return false;

    nDataRead::TdataRead work;
    if (!work.Open(workTable))
        return false;
    // True in just the cases where one of the branches above added a key line: serial IDs, a
    // prefix, or an ID column that is not imported. If the two got out of step, every value would
    // land one field off.
    const bool keyColumn = !idImported || !prefix.empty();
    for (int32_t record = 0; record < m_table->RecordCount(); ++record) {
        const int32_t added = work.AppendRecord();
        if (added < 0)
            return false;
        // Counts the fields of the work table, which differ from the source columns once a key is
        // put in front or columns are left out.
        int field = 0;
        std::string text;
        if (keyColumn) {
            if (serial) {
                // The same text ObjectId gives for a serial ID, with records counted from 0.
                text = prefix + std::to_string(record);
            } else if (!prefix.empty()) {
                // ObjectId is used so that prefix and trimming are the same as in the object's own
                // ID.
                text = ObjectId(record);
            } else {
                m_table->GetText(idColumn, record, text);
            }
            work.SetText(field++, added, text);
        }
        for (int column : imported) {
            // Imported fields are passed on as typed values, not as display text.
            TVariant value;
            m_table->GetValue(column, record, value);
            work.SetValue(field++, added, value);
        }
    }
    work.Close();
    return true;
}

// Takes a style from layer names of eight characters that begin with "G8": the last four are the
// number and the third and fourth are ignored. "G8010123" gives 123. Other names give 0, as do
// last four characters that do not start with a number.
int FeatureStyleOfLayer(const std::string& layer) {
    if (layer.size() != 8 || layer.compare(0, 2, "G8") != 0)
        return 0;
    return std::atoi(layer.substr(4, 4).c_str());
}

TVecFeatureI::TVecFeatureI(QWidget* parent) : QFrame(parent) {
    setObjectName("TVecFeatureI");
    resize(470, 330);
    Grid = new QTableWidget(0, 3, this);
    Grid->setGeometry(8, 8, 300, 250);
    Grid->setHorizontalHeaderLabels({"Import", "Feature name", "Style"});
    Grid->verticalHeader()->hide();
    // Cells cannot be edited in place; changes go through GridClick, which updates the entries and
    // then redraws.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setColumnWidth(0, 50);
    Grid->setColumnWidth(1, 170);
    Grid->setColumnWidth(2, 60);
    CountLabel = new QLabel(this);
    CountLabel->setGeometry(8, 264, 300, 17);
    SelectAllButton = AddButton(this, "Select all", 316, 8, 146);
    DeselectAllButton = AddButton(this, "De-select all", 316, 38, 146);
    LoadButton = AddButton(this, "Load saved selection", 316, 68, 146);
    SaveButton = AddButton(this, "Save selection for re-use", 316, 98, 146);
    NumberButton = AddButton(this, "Number styles sequentially", 316, 128, 146);
    IgnoreBoundingBox = AddCheck(this, "Ignore DXF bounding box", 8, 284, 300);
    // Hidden until LoadFeatureTypes is given a DXF file.
    IgnoreBoundingBox->hide();
    SaveAttributes = AddCheck(this, "Save attributes to database", 8, 306, 300);
    SaveAttributes->setChecked(true);
    // Stays disabled, though checked, until a DXF file with attribute tags has been loaded.
    SaveAttributes->setEnabled(false);
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int column) { GridClick(row, column); });
    connect(SelectAllButton, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(DeselectAllButton, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(NumberButton, &QPushButton::clicked, this, [this] { NumberSequentially(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveSelectionClick(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadSelectionClick(); });
    Changed();
}

// ConfigFolder has to end with a separator, as the name is simply appended. Each section of the
// file is one saved set, named as the user typed it.
std::string TVecFeatureI::SetsFile() const {
    return ConfigFolder + "features.ini";
}

// Replaces the list with the layers of a DXF file, all ticked and with the style their name
// implies. For another extension, or a file that does not open, the list ends up empty.
void TVecFeatureI::LoadFeatureTypes(const std::string& sourceFile) {
    m_entries.clear();
    if (LowerText(ExtensionOf(sourceFile)) == "dxf") {
        TreadDXF reader;
        if (reader.OpenFile(sourceFile)) {
            for (const std::string& layer : reader.ListLayers())
                m_entries.push_back({layer, FeatureStyleOfLayer(layer), true});
            // Asked after ListLayers has gone through the drawing and before the reader is closed.
            SaveAttributes->setEnabled(!reader.attributeTags.empty());
            reader.CloseFile();
        }
        IgnoreBoundingBox->show();
    }
    FillGrid();
    Changed();
}

std::vector<std::pair<std::string, int>> TVecFeatureI::SelectedFeatureTypes() const {
    std::vector<std::pair<std::string, int>> list;
    for (const Entry& entry : m_entries)
        if (entry.selected)
            list.emplace_back(entry.name, entry.style);
    return list;
}

// Redraws the whole grid from the entries. Row i must stay entry i, since GridClick uses the row
// as an index, so the grid must not be sorted on its own. setItem hands each item to the grid,
// which deletes the one it replaces.
void TVecFeatureI::FillGrid() {
    Grid->setRowCount(static_cast<int>(m_entries.size()));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        const int row = static_cast<int>(i);
        auto* tick = new QTableWidgetItem(entry.selected ? QString::fromUtf8("\u2714") : QString());
        tick->setForeground(QColor(Qt::blue));
        tick->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(row, 0, tick);
        Grid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(entry.name)));
        Grid->setItem(row, 2, new QTableWidgetItem(QString::number(entry.style)));
        for (int column : {1, 2})
            Grid->item(row, column)->setForeground(entry.selected ? QColor(Qt::black) : kUnselectedRow);
    }
}

// Sets the buttons and the count line from the entries. It also looks in the ini file for saved
// sets, so it has to run after a save for the first set to enable the load button.
void TVecFeatureI::Changed() {
    const auto selected = static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.selected; }));
    SelectAllButton->setEnabled(selected < m_entries.size());
    DeselectAllButton->setEnabled(selected > 0);
    SaveButton->setEnabled(selected > 0);
    LoadButton->setEnabled(!platform::GetPrivateProfileSectionNames(SetsFile()).empty());
    CountLabel->setText(QString::fromStdString(std::to_string(selected) + " of " +
                                               std::to_string(m_entries.size()) + " feature types selected"));
    if (m_outsideButton)
        m_outsideButton->setEnabled(true);
}

// Column 0 flips the tick and column 2 asks for a style; a click on the name does nothing. A
// cancelled prompt or text that is not an integer leaves the entry as it was.
void TVecFeatureI::GridClick(int row, int column) {
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return;
    Entry& entry = m_entries[static_cast<size_t>(row)];
    if (column == 0) {
        entry.selected = !entry.selected;
    } else if (column == 2) {
        std::string text = std::to_string(entry.style);
        if (!platform::InputQuery("Style number", "Enter style number", text))
            return;
        int32_t style = 0;
        if (!ParseInteger(BasicTrimBlanks(text), style))
            return;
        entry.style = style;
    } else {
        return;
    }
    FillGrid();
    Changed();
}

void TVecFeatureI::SetAll(bool selected) {
    for (Entry& entry : m_entries)
        entry.selected = selected;
    FillGrid();
    Changed();
}

// Numbers all entries from 0 in list order, ticked or not. Of three layers with the second
// unticked, the third still gets 2, so the selected styles can have gaps.
void TVecFeatureI::NumberSequentially() {
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].style = static_cast<int>(i);
    FillGrid();
    Changed();
}

// Saves the ticked entries under the name, and refuses an empty name or an empty selection. Two
// layers give, for example, "feature 1=ROADS,5", "feature 2=WATER,7" and "features=2".
// LoadSelection depends on this form, on the numbering from 1 and on the count.
bool TVecFeatureI::SaveSelection(const std::string& name) {
    const auto selected = SelectedFeatureTypes();
    if (name.empty() || selected.empty())
        return false;
    // The whole section is replaced at once, so that a set saved over a longer one keeps no
    // stale entries and a failed write leaves the old set whole.
    std::vector<std::string> lines;
    for (size_t i = 0; i < selected.size(); ++i)
        lines.push_back("feature " + std::to_string(i + 1) + "=" + selected[i].first + "," +
                        std::to_string(selected[i].second));
    lines.push_back("features=" + std::to_string(selected.size()));
    const bool written = platform::WritePrivateProfileSection(name, lines, SetsFile());
    Changed();
    return written;
}

// Makes the saved set the current selection. A missing or empty set returns false before anything
// is changed, so the present ticks survive.
bool TVecFeatureI::LoadSelection(const std::string& name) {
    const std::string file = SetsFile();
    const int32_t count = IniColour(file, name, "features");
    if (count <= 0)
        return false;
    // All ticks are cleared first, so entries the set does not name end up unselected.
    for (Entry& entry : m_entries)
        entry.selected = false;
    for (int32_t j = 1; j <= count; ++j) {
        std::string value;
        IniText(file, name, "feature " + std::to_string(j), value);
        const size_t comma = value.find(',');
        // The name is the part before the first comma, or the whole text if there is none.
        const std::string feature = value.substr(0, comma);
        // Goes through all entries without stopping at a match, so entries of the same name are
        // all ticked. A saved name that the current list does not have is passed over.
        for (Entry& entry : m_entries) {
            if (entry.name != feature)
                continue;
            entry.selected = true;
            int32_t style = 0;
            // "ROADS,5" ticks ROADS and sets style 5. With a missing or unreadable number the
            // entry is still ticked but keeps the style it had.
            if (comma != std::string::npos && ParseInteger(BasicTrimBlanks(value.substr(comma + 1)), style))
                entry.style = style;
        }
    }
    FillGrid();
    Changed();
    return true;
}

// Offers the names already in use, so a set can be replaced as well as added. The name is trimmed,
// and one of blanks alone is then turned down by SaveSelection.
void TVecFeatureI::SaveSelectionClick() {
    TTaggedList sets;
    for (const std::string& section : platform::GetPrivateProfileSectionNames(SetsFile()))
        sets.push_back({section, 0});
    std::string name;
    if (PickOrTypeInList("Name saved set", sets, name))
        SaveSelection(BasicTrimBlanks(name));
}

void TVecFeatureI::LoadSelectionClick() {
    TTaggedList sets;
    for (const std::string& section : platform::GetPrivateProfileSectionNames(SetsFile()))
        sets.push_back({section, 0});
    std::string name;
    if (PickTextFromList("Choose saved set", sets, name))
        LoadSelection(name);
}

TvecMifIn::TvecMifIn(QWidget* parent) : QFrame(parent) {
    setObjectName("TvecMifIn");
    resize(300, 40);
    GenerateId = AddCheck(this, "Generate new unique ID", 8, 8, 280);
}

bool TvecMifIn::NewUniqueId() const {
    return GenerateId->isChecked();
}

Te00Dlg::Te00Dlg(QWidget* parent) : QFrame(parent) {
    setObjectName("Te00Dlg");
    resize(300, 40);
    LinesToPolygons = AddCheck(this, "Convert lines to polygons", 8, 8, 280);
    LinesToPolygons->setChecked(true);
}

// 2 converts lines to polygons, 1 leaves them as lines.
int Te00Dlg::ReadingMode() const {
    return LinesToPolygons->isChecked() ? 2 : 1;
}

// Any mode other than 2 clears the box, so a 0 set here reads back as 1.
void Te00Dlg::SetReadingMode(int mode) {
    LinesToPolygons->setChecked(mode == 2);
}

namespace {

// The text shown for each feature class and the letter DataTypeText gives for it. The letters are
// not consecutive: there is no G.
constexpr std::pair<const char*, char> kTigerClasses[] = {
    {"Roads", 'A'},      {"Railway", 'B'},    {"Miscellaneous", 'C'}, {"Landmarks", 'D'},
    {"Topography", 'E'}, {"Boundaries", 'F'}, {"Water", 'H'},
};

} // namespace

TVecTiger::TVecTiger(QWidget* parent) : QFrame(parent) {
    setObjectName("TVecTiger");
    resize(360, 250);
    County = AddRadio(this, "County boundaries", 8, 8, 200);
    Tract = AddRadio(this, "Tract boundaries", 8, 32, 200);
    Features = AddRadio(this, "Features", 8, 56, 200);
    Tract->setChecked(true);
    Classes = new QListWidget(this);
    Classes->setGeometry(28, 82, 200, 150);
    Classes->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const auto& [name, letter] : kTigerClasses) {
        auto* item = new QListWidgetItem(name, Classes);
        // The letter travels with the item, so it does not depend on the row or the shown text.
        item->setData(Qt::UserRole, QChar(letter));
    }
    // A switch calls Changed for the button going off and for the one going on; it only reads the
    // current state, so the repeat does no harm.
    for (QRadioButton* button : {County, Tract, Features})
        connect(button, &QRadioButton::toggled, this, [this] { Changed(); });
    connect(Classes, &QListWidget::itemSelectionChanged, this, [this] { Changed(); });
    Changed();
}

// The button belongs to the caller's window. Its state is set at once, so it is right before the
// first click; null detaches it.
void TVecTiger::SetOutsideButton(QPushButton* button) {
    m_outsideButton = button;
    Changed();
}

void TVecTiger::Changed() {
    Classes->setEnabled(Features->isChecked());
    // The button is blocked in one case: Features is checked and no class is selected, when
    // DataTypeText would be empty.
    if (m_outsideButton)
        m_outsideButton->setEnabled(!Features->isChecked() || !Classes->selectedItems().isEmpty());
}

// Returns "county", "tract" or the letters of the selected classes. Letters follow the list order
// and not the order of clicks: Water and then Roads gives "AH".
std::string TVecTiger::DataTypeText() const {
    if (County->isChecked())
        return "county";
    if (Tract->isChecked())
        return "tract";
    std::string letters;
    for (int i = 0; i < Classes->count(); ++i)
        if (Classes->item(i)->isSelected())
            letters += static_cast<char>(Classes->item(i)->data(Qt::UserRole).toChar().toLatin1());
    return letters;
}
