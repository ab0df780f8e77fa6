// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nInheritDialogs.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/nInherit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <filesystem>

namespace {

// Lets the user pass attributes between one live drawing and the files of passive layers, which a
// layers file describes. The common frame reads that file, shows a tab per layer and collects the
// columns, boxes and polygon rule. Its two descendants differ in direction: one has the live
// drawing take from the layer shown, the other has the layer take from the live drawing. On OK the
// dialog calls the frame's `Apply`, which turns the controls into a setup for `RunInheritance` and
// reports whether it succeeded.
constexpr int kRowHeight = 16;
// One text for both cases, because `RunInheritance` returns a single false for a failure and for a
// stop.
constexpr char kNotCompleted[] = "Inheriting did not complete: it failed or was stopped.";

// A missing key gives an empty text, which the code below takes as "not set".
std::string Key(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniTextOr(file, section, key, value, "");
    return value;
}

// Missing and negative values give 0, so the loops over layers and files do not run; 2.7 gives 2.
int Count(const std::string& file, const std::string& section, const std::string& key) {
    const double value = IniDoubleOr(file, section, key, 0);
    return value > 0 ? static_cast<int>(value) : 0;
}

// Opens the table of a database; false when nothing could be opened.
bool OpenTable(nDataRead::TdataRead& reader, const std::string& database, const std::string& table) {
    if (database.empty() || !reader.Open(database))
        return false;
    // Without a table name the reader stays with whatever it has after opening.
    if (!table.empty())
        reader.SelectTable(table);
    return true;
}

} // namespace

namespace nInherit {

// A directory "maps" and a file "a.x" give "maps/a.x". A file name that is itself an absolute path
// replaces the directory, as the path operator defines it.
std::vector<std::string> TinheritLayer::Paths() const {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files)
        paths.push_back(directory.empty() ? file : (std::filesystem::path(directory) / file).string());
    return paths;
}

// Sections and file keys count from 1: "layer 1", "layer 2", and in each "file 1", "file 2". The
// layers keep that order, and the frame relies on it when it uses a tab index as an index into the
// list.
TlayersFile ReadLayersFile(const std::string& file) {
    TlayersFile result;
    const int layers = Count(file, "layers", "layers");
    for (int n = 1; n <= layers; ++n) {
        const std::string section = "layer " + std::to_string(n);
        TinheritLayer layer;
        layer.name = Key(file, section, "name");
        layer.database = Key(file, section, "database");
        layer.table = Key(file, section, "table");
        layer.linkColumn = Key(file, section, "link column");
        layer.directory = Key(file, section, "directory");
        const int files = Count(file, section, "files");
        for (int f = 1; f <= files; ++f)
            layer.files.push_back(Key(file, section, "file " + std::to_string(f)));
        result.layers.push_back(std::move(layer));
    }
    // The live drawing and its table, shared by all layers.
    result.source = Key(file, "files", "source");
    result.sourceDatabase = Key(file, "files", "source database");
    result.sourceTable = Key(file, "files", "source table");
    result.sourceId = Key(file, "files", "source ID");
    return result;
}

} // namespace nInherit

// ---- TDlgInheritFrame

TDlgInheritFrame::TDlgInheritFrame(const std::string& layersFile, QWidget* parent)
    : QWidget(parent), Layers(nInherit::ReadLayersFile(layersFile)),
      Reader(std::make_unique<nDataRead::TdataRead>()) {
    resize(460, 330);
    Tabs = new QTabBar(this);
    Tabs->setGeometry(4, 4, 452, 24);
    // The tabs are added before the change signal is connected below. Adding the first tab already
    // changes the current one, and `TabsChange` belongs to the descendants, which do not exist yet
    // at this point. Their constructors show the first layer themselves.
    for (const nInherit::TinheritLayer& layer : Layers.layers)
        Tabs->addTab(QString::fromStdString(layer.name));
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 34, 444, 16);
    Label5 = new QLabel(this);
    Label5->setGeometry(8, 52, 444, 16);
    Label2 = new QLabel(this);
    Label2->setGeometry(8, 70, 444, 16);
    Label3 = new QLabel("Select fields to import", this);
    Label3->setGeometry(8, 92, 210, 16);
    List = new QListWidget(this);
    List->setGeometry(8, 110, 210, 180);
    List->setSelectionMode(QAbstractItemView::MultiSelection);
    // The tag handed to the drawing routine is the column kind that `FillColumnList` stored with
    // the row.
    SetOwnerDrawnRows(List, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        const TListItemInfo item{List->item(index)->text().toStdString(), index, TagAt(List, index), true,
                                 false};
        DrawColumnListItem(Reader.get(), dc, "TListBox", item, state, rectangle);
    });
    Button1 = new QPushButton("Select all", this);
    Button1->setGeometry(8, 296, 210, 24);
    Label4 = new QLabel("Files in layer", this);
    Label4->setGeometry(230, 92, 222, 16);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(230, 110, 222, 100);
    Memo1->setReadOnly(true);
    CheckBox1 = new QCheckBox("Inherit style numbers", this);
    CheckBox1->setGeometry(230, 216, 222, 20);
    CheckBox2 = new QCheckBox("Inherit display labels", this);
    CheckBox2->setGeometry(230, 238, 222, 20);
    Label6 = new QLabel("Polygon inheritance rule", this);
    Label6->setGeometry(230, 262, 222, 16);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(230, 280, 222, 22);
    // The order matters: both `Apply` methods switch the seed rule on for index 1. The layer's
    // files are the first list of the setup and the live drawing is the second, so index 0 tests
    // the layer's label points in live polygons.
    ComboBox1->addItem("passive layer label points in live layer polygons");
    ComboBox1->addItem("live layer label points in passive layer polygons");
    ComboBox1->setCurrentIndex(0);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The index is -1 when no tab is left.
    QObject::connect(Tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            TabsChange(index);
    });
}

// Defined here because `unique_ptr` needs the complete `TdataRead` to delete it.
TDlgInheritFrame::~TDlgInheritFrame() = default;

void TDlgInheritFrame::Button1Click() {
    for (int i = 0; i < List->count(); ++i)
        List->item(i)->setSelected(true);
}

// Null when there is no tab; both `Apply` methods then return false without a run. The pointer
// leads into `Layers` and is not owned by the caller.
const nInherit::TinheritLayer* TDlgInheritFrame::LayerShown() const {
    const int index = Tabs->currentIndex();
    return index >= 0 && index < static_cast<int>(Layers.layers.size())
               ? &Layers.layers[static_cast<size_t>(index)]
               : nullptr;
}

// The database appears by file name alone, and the directory of the files is put in the tooltip of
// the file list.
void TDlgInheritFrame::FillLayerTexts(const nInherit::TinheritLayer& layer) {
    Label1->setText(QString::fromStdString("Database: " + FileNameOf(layer.database)));
    Label5->setText(QString::fromStdString("Table: " + layer.table));
    Label2->setText(QString::fromStdString("Link column: " + layer.linkColumn));
    QStringList lines;
    for (const std::string& file : layer.files)
        lines << QString::fromStdString(file);
    Memo1->setPlainText(lines.join('\n'));
    Memo1->setToolTip(QString::fromStdString(layer.directory));
}

// Clearing the list also drops the selection. The rows follow the column order of the table that
// `Reader` holds open at that moment.
void TDlgInheritFrame::FillColumnList() {
    List->clear();
    for (int column = 0; column < Reader->ColumnCount(); ++column) {
        std::string name;
        Reader->ColumnName(column, name);
        AddTagged(List, name, Reader->ColumnKind(column));
    }
}

// The names come in list order. An empty result needs care: in a setup it means every column, not
// none, and the two `Apply` methods treat it differently.
std::vector<std::string> TDlgInheritFrame::SelectedColumns() const {
    std::vector<std::string> columns;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            columns.push_back(List->item(i)->text().toStdString());
    return columns;
}

void TDlgInheritFrame::ShowColumnControls(bool shown) {
    Label3->setVisible(shown);
    List->setVisible(shown);
    Button1->setVisible(shown);
}

// ---- TDlgInherit

TDlgInherit::TDlgInherit(const std::string& layersFile, QWidget* parent)
    : TDlgInheritFrame(layersFile, parent) {
    // Called from here, the method is the one of this class, which the base constructor could not
    // reach.
    if (!Layers.layers.empty())
        TabsChange(0);
}

// The layer gives the data in this dialog, so the column list follows the tab: the previous table
// is closed, the new one opened and the list filled again. Columns chosen on another tab are lost.
void TDlgInherit::TabsChange(int index) {
    if (index < 0 || index >= static_cast<int>(Layers.layers.size()))
        return;
    const nInherit::TinheritLayer& layer = Layers.layers[static_cast<size_t>(index)];
    Reader->Close();
    const bool opened = OpenTable(*Reader, layer.database, layer.table);
    FillLayerTexts(layer);
    if (opened)
        FillColumnList();
    else
        List->clear();
    // A database that opens but yields no columns is treated like one that does not open: the
    // column controls are hidden.
    const bool columns = opened && Reader->ColumnCount() > 0;
    for (QLabel* label : {Label1, Label2, Label5})
        label->setEnabled(columns);
    ShowColumnControls(columns);
}

bool TDlgInherit::Apply() {
    const nInherit::TinheritLayer* layer = LayerShown();
    if (layer == nullptr)
        return false;
    nInherit::TinheritSetup setup;
    // The layer's files form the first list and the live drawing the second; with the direction
    // off the second inherits from the first.
    setup.firstFiles = layer->Paths();
    setup.secondFiles = {Layers.source};
    setup.inheritStyle = CheckBox1->isChecked();
    setup.inheritLabel = CheckBox2->isChecked();
    setup.direction = false;
    setup.seedRule = ComboBox1->currentIndex() == 1;
    setup.columns = SelectedColumns();
    // Without a database or a chosen column only style numbers and labels are taken over.
    if (!layer->database.empty() && !setup.columns.empty()) {
        setup.inheritData = true;
        // With the direction off "source" is the giving side, here the layer's table, and "other"
        // receives. The live table therefore goes into `other`, although its fields are named
        // after the source.
        setup.source = {layer->database, layer->table, layer->linkColumn};
        setup.other = {Layers.sourceDatabase, Layers.sourceTable, Layers.sourceId};
    } else {
        setup.columns.clear();
    }
    // The reader holds the layer's table open; the run opens it for itself.
    Reader->Close();
    const bool done = nInherit::RunInheritance(setup);
    if (!done)
        InformUser(kNotCompleted);
    return done;
}

// ---- TDlgBequeath

TDlgBequeath::TDlgBequeath(const std::string& layersFile, QWidget* parent)
    : TDlgInheritFrame(layersFile, parent) {
    Label3->setText("Select fields to export");
    // The live table's columns, read once.
    if (OpenTable(*Reader, Layers.sourceDatabase, Layers.sourceTable))
        FillColumnList();
    // The names stay in the list after closing. `TabsChange` of this class touches neither reader
    // nor list, and the run opens the live table for itself.
    Reader->Close();
    if (!Layers.layers.empty())
        TabsChange(0);
}

// The columns belong to the live table and are the same for every layer, so a selection survives a
// change of tab. Only the texts and the usable controls follow the layer.
void TDlgBequeath::TabsChange(int index) {
    if (index < 0 || index >= static_cast<int>(Layers.layers.size()))
        return;
    const nInherit::TinheritLayer& layer = Layers.layers[static_cast<size_t>(index)];
    FillLayerTexts(layer);
    // Style numbers and labels live only in the program's own drawings.
    const bool drawing = !layer.files.empty() && FileTypeOf(layer.files.front()) == FileTypeDrawing;
    // The type of the first file decides for the whole layer; a layer without files disables both
    // boxes.
    CheckBox1->setEnabled(drawing);
    CheckBox2->setEnabled(drawing);
    // Judged by the name alone. The layer's database is not opened here, so one that cannot be
    // opened still shows the column controls.
    const bool database = !layer.database.empty();
    for (QLabel* label : {Label1, Label2, Label5})
        label->setEnabled(database);
    ShowColumnControls(database);
}

bool TDlgBequeath::Apply() {
    const nInherit::TinheritLayer* layer = LayerShown();
    if (layer == nullptr)
        return false;
    nInherit::TinheritSetup setup;
    setup.firstFiles = layer->Paths();
    setup.secondFiles = {Layers.source};
    // The lists stand as in `TDlgInherit::Apply`, but with the direction on the layer's files
    // inherit, and the "source" side, the layer's table, receives.
    setup.direction = true;
    // A box that cannot be used on the layer's files counts as unticked.
    setup.inheritStyle = CheckBox1->isEnabled() && CheckBox1->isChecked();
    setup.inheritLabel = CheckBox2->isEnabled() && CheckBox2->isChecked();
    setup.seedRule = ComboBox1->currentIndex() == 1;
    setup.inheritData = !layer->database.empty();
    if (setup.inheritData) {
        // With nothing selected the list stays empty, and the run then copies every column of the
        // live table. `TDlgInherit` instead leaves the data out in that case.
        setup.columns = SelectedColumns();
        setup.source = {layer->database, layer->table, layer->linkColumn};
        // When the layers file names no ID column for the live table, "ID" is used.
        setup.other = {Layers.sourceDatabase, Layers.sourceTable,
                       Layers.sourceId.empty() ? "ID" : Layers.sourceId};
    }
    const bool done = nInherit::RunInheritance(setup);
    if (!done)
        InformUser(kNotCompleted);
    // True means that the layer's drawings were rewritten. A run that copied table values alone
    // returns false even though it succeeded, and shows no message.
    return done && (setup.inheritStyle || setup.inheritLabel);
}

// ---- the dialogs

namespace {

// Runs either frame in a modal dialog and returns what its `Apply` reported; cancelling gives
// false.
bool RunFrameDialog(TDlgInheritFrame* frame, const char* caption) {
    TKTdlg dialog;
    dialog.setWindowTitle(caption);
    // The dialog lives on this function's stack, so the frame's pointer to it must not be used
    // after the return.
    frame->Dialog = &dialog;
    dialog.PlaceFrame(frame);
    bool result = false;
    // The handler captures local variables by reference, which holds because `exec` returns before
    // they go.
    dialog.OnOK = [&](QObject*) {
        result = frame->Apply();
        // The dialog closes even when `Apply` returned false; the outcome travels in `result`, not
        // in the modal result.
        dialog.SetModalResult(mrOk);
    };
    return dialog.exec() == mrOk && result;
}

} // namespace

// True when the live drawing or its table has taken over the layer's attributes.
bool ShowInheritDialog(const std::string& layersFile) {
    return RunFrameDialog(new TDlgInherit(layersFile), "Inherit data");
}

// True when style numbers or labels were taken into the layer's drawings, see
// `TDlgBequeath::Apply`.
bool ShowBequeathDialog(const std::string& layersFile) {
    return RunFrameDialog(new TDlgBequeath(layersFile), "Inherit data from...");
}
