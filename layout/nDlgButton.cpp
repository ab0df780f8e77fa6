// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgButton.h"

#include "base/bPolyIni.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <utility>

namespace {

// Edits an ordered list of captioned commands and keeps it in one section of an ini file. The
// vector of items is the master copy: a click handler changes it first and then calls `Refill`,
// which rebuilds the visible list, restores the selection and sets which buttons can be used.
// Adding and editing pass a separate item through a modal dialog, so a cancel leaves the vector
// alone. The constructor and `Save` share the same numbered keys and have to change together.
constexpr int kLaunchFileSlot = 5;
constexpr const char* kLaunchTypes = "geo,doc,pdf,htm,bmp,jpg,emf,exe,*.*";

// Keys count from 1 while the vector counts from 0: index 0 with "-name" gives "button 1-name".
std::string Key(size_t index, const char* suffix) {
    return "button " + std::to_string(index + 1) + suffix;
}

// The frame of the "Edit button" dialog.
class TDlgButton1 : public QWidget {
public:
    TDlgButton1(const std::string& caption, const std::string& command) {
        auto* form = new QFormLayout(this);
        CaptionEdit = new QLineEdit(QString::fromStdString(caption), this);
        CommandEdit = new QLineEdit(QString::fromStdString(command), this);
        ChooseBut = new QPushButton("File to launch when button is clicked", this);
        form->addRow("Button caption", CaptionEdit);
        form->addRow(ChooseBut);
        form->addRow(CommandEdit);
        // The current command goes in as `name`; when `ChooseFile` returns false the edit keeps
        // its text.
        connect(ChooseBut, &QPushButton::clicked, this, [this] {
            std::string name = CommandEdit->text().toStdString();
            if (ChooseFile(kLaunchFileSlot, name, kLaunchTypes))
                CommandEdit->setText(QString::fromStdString(name));
        });
    }
    QLineEdit* CaptionEdit = nullptr;
    QLineEdit* CommandEdit = nullptr;
    QPushButton* ChooseBut = nullptr;
};

} // namespace

bool EditButtonItem(std::string& caption, std::string& command) {
    TKTdlg dialog;
    dialog.setWindowTitle("Edit button");
    auto* frame = new TDlgButton1(caption, command);
    dialog.PlaceFrame(frame);
    // The caller's strings are written only after OK. The edits are read while `dialog` is still
    // in scope, since the frame was placed in it.
    if (dialog.exec() != mrOk)
        return false;
    caption = frame->CaptionEdit->text().toStdString();
    command = frame->CommandEdit->text().toStdString();
    return true;
}

TDlgButton::TDlgButton(QWidget* owner, const std::string& iniFile, const std::string& section)
    : QWidget(owner), m_file(iniFile), m_section(section) {
    auto* grid = new QGridLayout(this);
    TitleEdit = new QLineEdit(this);
    List = new QListWidget(this);
    List->setObjectName("ButtonList");
    AddBut = new QPushButton("Add button", this);
    EditBut = new QPushButton("Edit button", this);
    DeleteBut = new QPushButton("Delete button", this);
    UpBut = new QPushButton("Move up", this);
    DownBut = new QPushButton("Move down", this);
    grid->addWidget(TitleEdit, 0, 0, 1, 2);
    // The list spans rows 1 to 5 to stand beside the five buttons placed below; another button
    // needs a larger span.
    grid->addWidget(List, 1, 0, 5, 1);
    int row = 1;
    for (QPushButton* button : {AddBut, EditBut, DeleteBut, UpBut, DownBut})
        grid->addWidget(button, row++, 1);

    std::string title;
    IniText(iniFile, section, "title", title);
    // A stored title of "none" counts as no title and leaves the edit empty.
    if (title != "none")
        TitleEdit->setText(QString::fromStdString(title));
    const int count = IniCountWithin(iniFile, section, IniColour(iniFile, section, "buttons"));
    for (int k = 0; k < count; ++k) {
        Item item;
        IniText(iniFile, section, Key(static_cast<size_t>(k), "-name"), item.caption);
        IniText(iniFile, section, Key(static_cast<size_t>(k), "-command"), item.command);
        m_items.push_back(std::move(item));
    }
    // Nothing is selected at first. The signals are connected only afterwards, which is enough
    // because `Refill` sets the buttons itself.
    Refill(-1);
    connect(List, &QListWidget::currentRowChanged, this, [this] { EnableButtons(); });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] { EditClick(); });
    connect(AddBut, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(EditBut, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(DeleteBut, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(UpBut, &QPushButton::clicked, this, [this] { MoveUpClick(); });
    connect(DownBut, &QPushButton::clicked, this, [this] { MoveDownClick(); });
}

// The save can still read `TitleEdit` here: Qt deletes child widgets in the base class destructor,
// which runs after this body.
TDlgButton::~TDlgButton() {
    Save();
}

// Call this after `m_items` has changed, with the row to select or -1 for none. The closing
// `EnableButtons` is needed because Qt sends no row change when the row stays the same, though the
// item count may differ.
void TDlgButton::Refill(int selected) {
    List->clear();
    for (const Item& item : m_items)
        List->addItem(QString::fromStdString(item.caption));
    List->setCurrentRow(selected);
    EnableButtons();
}

// With three items, row 0 can only move down, row 2 only up and row 1 both ways; with no row, only
// adding is left.
void TDlgButton::EnableButtons() {
    const int row = List->currentRow();
    const int last = static_cast<int>(m_items.size()) - 1;
    EditBut->setEnabled(row >= 0);
    DeleteBut->setEnabled(row >= 0);
    UpBut->setEnabled(row > 0);
    DownBut->setEnabled(row >= 0 && row < last);
}

void TDlgButton::AddClick() {
    Item item{"new", ""};
    if (!EditButtonItem(item.caption, item.command))
        return;
    m_items.push_back(std::move(item));
    Refill(static_cast<int>(m_items.size()) - 1);
}

void TDlgButton::EditClick() {
    const int row = List->currentRow();
    if (row < 0)
        return;
    // The dialog gets a copy, which replaces the stored item only on OK.
    Item item = m_items[static_cast<size_t>(row)];
    if (!EditButtonItem(item.caption, item.command))
        return;
    m_items[static_cast<size_t>(row)] = std::move(item);
    Refill(row);
}

void TDlgButton::DeleteClick() {
    const int row = List->currentRow();
    if (row < 0)
        return;
    m_items.erase(m_items.begin() + row);
    // The selection stays at the same position, or moves to the new last item: deleting row 2 of
    // three gives min(2, 1) = 1. Deleting the only item gives min(0, -1) = -1, so nothing is
    // selected.
    Refill(std::min(row, static_cast<int>(m_items.size()) - 1));
}

void TDlgButton::MoveUpClick() {
    const int row = List->currentRow();
    if (row <= 0)
        return;
    std::swap(m_items[static_cast<size_t>(row)], m_items[static_cast<size_t>(row - 1)]);
    Refill(row - 1);
}

void TDlgButton::MoveDownClick() {
    const int row = List->currentRow();
    // The last row has no lower neighbour: with three items, row 2 gives 3 >= 3 and returns before
    // the swap could run past the end.
    if (row < 0 || row + 1 >= static_cast<int>(m_items.size()))
        return;
    std::swap(m_items[static_cast<size_t>(row)], m_items[static_cast<size_t>(row + 1)]);
    Refill(row + 1);
}

void TDlgButton::Save() {
    // The count limits how many numbered entries the constructor reads, so it has to match the
    // entries written below.
    IniWriteInteger(m_file, m_section, "buttons", static_cast<int64_t>(m_items.size()));
    for (size_t k = 0; k < m_items.size(); ++k) {
        IniWriteText(m_file, m_section, Key(k, "-name"), m_items[k].caption);
        IniWriteText(m_file, m_section, Key(k, "-command"), m_items[k].command);
    }
    IniWriteText(m_file, m_section, "title", TitleEdit->text().toStdString());
    IniWriteText(m_file, m_section, "type", "button");
}
