// SPDX-License-Identifier: GPL-3.0-or-later
// Look-up files of layers: the id list of a layer and the look-up list editor.
#include "render/nLookUp.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nIniFile.h"
#include "platform/FileSystem.h"
#include "render/ProjectFile.h"
#include "render/dPaint.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <map>

namespace {

// Remembered slot handed to each picker call here, in AskLookUpFile and in both button handlers,
// so the three places share one slot number.
constexpr int kLookUpPickerSlot = 5;
constexpr const char* kLookUpTypes = "txt";

// The value column takes style numbers of up to three digits.
class TmaskDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The base class picks the editor widget. The cast yields null for an editor that is not a
        // line edit, and that editor is returned without a mask.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setInputMask(QString::fromStdString(TLookUp::GridGetEditMask(index.row(), index.column())));
        return editor;
    }
};

std::string FixedText(double value) {
    return FormatFixed(value, 9);
}

} // namespace

// Gathers ids from the layer's files into a map, builds the whole text in memory and writes it in
// one call at the end. Every id gets the value 0, a placeholder that PrepareDataLayer later has
// styled through TdbLink and that the grid editor lets the user change.
bool WriteLayerIdList(const std::string& projectFile, const std::string& layerSection,
                      const std::string& file, double minX, double minY, double maxX, double maxY) {
    const TmyIniFile project(projectFile);
    // The loop limit is the smaller of the stated count and the highest numbered "file " key, so a
    // project that states 1000 files but lists keys only up to "file 3" is searched three times,
    // not 1000.
    const int files = std::min(ProjectColourOr(project, layerSection, "files", 0),
                               HighestNumberedKey(project, layerSection, "file "));
    const int32_t fileType = FileTypeOf(ProjectText(project, layerSection, "file type"));
    // Equal x limits mean "no box": the y limits are then not looked at, every object is read and
    // no [extent] block is written.
    const bool wholeFiles = minX == maxX;

    // Lower-cased id -> the id as first met: sorted without regard to case, each id once.
    std::map<std::string, std::string> ids;
    for (int k = 1; k <= files; ++k) {
        bool found = false;
        const std::string path = LayerFileName(project, projectFile, layerSection, k, found);
        // A file that is not found is skipped, as is one that does not open below. The remaining
        // files still add their ids, and the result of the function does not report the gap.
        if (!found)
            continue;
        Tvector reader;
        // Database files need the table and its id and coordinate columns named before Open; other
        // file types leave these reader fields at their defaults.
        if (fileType == FileTypeDbase || fileType == FileTypeAccess || fileType == FileTypeExcel) {
            reader.tableName = ProjectText(project, layerSection, "table");
            reader.idColumnName = ProjectText(project, layerSection, "data layer link");
            reader.xColumnName = ProjectText(project, layerSection, "data layer x col");
            reader.yColumnName = ProjectText(project, layerSection, "data layer y col");
        }
        if (!reader.Open(path))
            continue;
        // One record is reused for every object of the file, so the id has to be copied out before
        // the next read.
        auto object = NewObjectRecord();
        while (wholeFiles ? reader.ReadObject(object.get())
                          : reader.ReadObjectInBox(object.get(), minX, minY, maxX, maxY)) {
            const std::string id = GetObjectString(object->id);
            // emplace leaves an existing entry alone, so the first spelling wins: "A1" followed by
            // "a1" gives the single line "A1=0".
            ids.emplace(LowerText(id), id);
        }
        reader.Close();
    }

    std::string content;
    // The block goes before [look up], so a reader has to find the ids by their header and not by
    // a fixed line count when a box was given.
    if (!wholeFiles) {
        content += "[extent]\r\nmin x=" + FixedText(minX) + "\r\nmin y=" + FixedText(minY) +
                   "\r\nmax x=" + FixedText(maxX) + "\r\nmax y=" + FixedText(maxY) + "\r\n";
    }
    content += "[look up]\r\n";
    for (const auto& entry : ids)
        content += entry.second + "=0\r\n";
    return platform::ReplaceFileContent(file, content);
}

TLookUp::TLookUp(QWidget* owner) : QWidget(owner) {
    resize(300, 260);
    Label1 = new QLabel(this);
    Label1->setGeometry(4, 4, 292, 16);
    Grid = new QTableWidget(0, 2, this);
    Grid->setGeometry(4, 24, 292, 200);
    Grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Value")});
    Grid->verticalHeader()->hide();
    // Only the value column gets the mask delegate; the id cells are made read-only in
    // ShowLookUpFile.
    Grid->setItemDelegateForColumn(1, new TmaskDelegate(Grid));
    Button2 = new QPushButton(QStringLiteral("Change file"), this);
    Button2->setGeometry(4, 230, 100, 25);
    Button3 = new QPushButton(QStringLiteral("New"), this);
    Button3->setGeometry(110, 230, 100, 25);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // cellChanged also fires for items set by code. Without the m_filling test, loading a file
    // would write every row straight back into it.
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_filling)
            return;
        const QTableWidgetItem* item = Grid->item(row, column);
        GridSetEditText(row, column, item ? item->text().toStdString() : std::string());
    });
}

// Runs a modal dialog with three buttons and then, depending on the answer, a file picker. The
// result 2 covers both a chosen file and a cancelled choice, so a caller tells them apart by
// whether the file argument has changed.
int TLookUp::AskLookUpFile(std::string& file) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Look up list"));
    auto* frame = new QWidget;
    frame->resize(150, 75);
    auto* create = new QPushButton(QStringLiteral("Create new look up file"), frame);
    create->setGeometry(0, 0, 150, 23);
    auto* choose = new QPushButton(QStringLiteral("Choose look up file"), frame);
    choose->setGeometry(0, 25, 150, 23);
    auto* cancel = new QPushButton(QString::fromStdString(CancelCaption), frame);
    cancel->setGeometry(0, 50, 150, 23);
    dialog.PlaceFrame(frame);
    // The three buttons of the frame are the dialog's buttons.
    dialog.OKBut->hide();
    dialog.CancelBut->hide();
    // Closing the dialog without pressing a button leaves this value, which falls through to the
    // same result as Cancel.
    int result = mrCancel;
    connect(create, &QPushButton::clicked, &dialog, [&] {
        result = mrOk;
        dialog.SetModalResult(mrOk);
    });
    connect(choose, &QPushButton::clicked, &dialog, [&] {
        result = mrYes;
        dialog.SetModalResult(mrYes);
    });
    connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.SetModalResult(mrCancel); });
    dialog.exec();
    if (result == mrOk) {
        // The picker works on a copy, so a cancelled save dialog leaves the caller's name as it
        // was.
        std::string name = file;
        if (!ChooseSaveFile(kLookUpPickerSlot, name, kLookUpTypes))
            return 2;
        file = name;
        return 1;
    }
    if (result == mrYes) {
        std::string name = file;
        if (ChooseFile(kLookUpPickerSlot, name, kLookUpTypes))
            file = name;
    }
    return 2;
}

bool TLookUp::WriteIdList(const std::string& file, double minX, double minY, double maxX, double maxY) {
    return WriteLayerIdList(projectFile, layerSection, file, minX, minY, maxX, maxY);
}

// Equal x limits ask for all objects. The file then has no [extent] block, so [look up] is its
// first line, the one ShowLookUpFile skips.
bool TLookUp::NewLookUpFile(const std::string& file) {
    return WriteIdList(file, 0, 0, 0, 0);
}

// Rebuilds the grid from the file's text and then records the file in the project. m_file is set
// first because later edits are written to it.
void TLookUp::ShowLookUpFile(const std::string& file) {
    m_file = file;
    // Stays set until all rows are in, to hold back the cellChanged handler.
    m_filling = true;
    Label1->setToolTip(QString::fromStdString(file));
    Label1->setText(QString::fromStdString(file));
    Grid->setColumnWidth(0, Grid->viewport()->width() / 2 - 2);
    Grid->setColumnWidth(1, Grid->viewport()->width() / 2 - 2);
    Grid->setRowCount(0);
    const std::optional<std::string> content = platform::ReadWholeFile(file);
    std::vector<std::string> lines;
    if (content) {
        std::string line;
        // The added line break flushes a last line that has no ending of its own. With CR LF the
        // LF meets an empty line, which is dropped like any blank line.
        for (char c : *content + "\n") {
            if (c == '\r' || c == '\n') {
                if (!line.empty())
                    lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
    }
    // The first line is the section's header.
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t equals = lines[i].find('=');
        // Without an equals sign the position is npos, so substr takes the whole line as the id.
        // Both "12" and "12=" then show the value 0.
        const std::string id = lines[i].substr(0, equals);
        std::string value = equals == std::string::npos ? "" : lines[i].substr(equals + 1);
        if (value.empty())
            value = "0";
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        auto* idItem = new QTableWidgetItem(QString::fromStdString(id));
        // The id is the key under which GridSetEditText stores the value; an edited id would send
        // the change to a different entry.
        idItem->setFlags(idItem->flags() & ~Qt::ItemIsEditable);
        Grid->setItem(row, 0, idItem);
        Grid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(value)));
    }
    m_filling = false;
    // Without a project and section the editor still shows and edits the file, but no layer is
    // pointed at it.
    if (!projectFile.empty() && !layerSection.empty())
        IniWriteText(projectFile, layerSection, "look up", file);
}

void TLookUp::Button2Click() {
    std::string name = m_file;
    if (ChooseFile(kLookUpPickerSlot, name, kLookUpTypes))
        ShowLookUpFile(name);
}

void TLookUp::Button3Click() {
    std::string name = m_file;
    if (!ChooseSaveFile(kLookUpPickerSlot, name, kLookUpTypes))
        return;
    // The grid moves to the new file only once it is written; on failure the file shown before
    // stays open for editing.
    if (NewLookUpFile(name))
        ShowLookUpFile(name);
    else
        ShowError(name + ": the look-up file cannot be written");
}

// Edits go to the file one key at a time, so there is no save step. Changes to the id column, to
// rows out of range or with no file loaded are ignored.
void TLookUp::GridSetEditText(int row, int column, const std::string& text) {
    if (m_file.empty() || row < 0 || row >= Grid->rowCount() || column != 1)
        return;
    const QTableWidgetItem* idItem = Grid->item(row, 0);
    if (idItem == nullptr)
        return;
    IniWriteText(m_file, "look up", idItem->text().toStdString(), text);
}

std::string TLookUp::GridGetEditMask(int, int) {
    return "000";
}
