// SPDX-License-Identifier: GPL-3.0-or-later
// The column picker of a data table.
#include "live/nPickFields.h"

#include "base/OwnerDrawItems.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// Lets the user choose columns of a data table from a list and returns their names joined by
// commas. PickColumns places a TDlgFields frame in a dialog shell, runs it and reads the selection
// only after OK. The frame keeps its table reader for its whole life, because painting a row
// passes the reader on.
constexpr int kFrameWidth = 240;
constexpr int kFrameHeight = 260;
constexpr int kRowHeight = 16;

} // namespace

TDlgFields::TDlgFields(QWidget* parent, const std::string& file, const std::string& table)
    : QWidget(parent), m_reader(std::make_unique<nDataRead::TdataRead>()) {
    setObjectName("TDlgFields");
    resize(kFrameWidth, kFrameHeight);
    List = new QListWidget(this);
    List->setObjectName("List");
    List->setSelectionMode(QAbstractItemView::MultiSelection);
    List->setGeometry(5, 5, kFrameWidth - 10, kFrameHeight - 40);
    SelectAll = new QPushButton("Select all", this);
    SelectAll->setObjectName("SelectAll");
    SelectAll->setGeometry(5, kFrameHeight - 30, 90, 25);
    connect(SelectAll, &QPushButton::clicked, this, [this] { SelectAllClick(); });

    // A file that cannot be opened just leaves the list empty; the dialog still appears, and OK
    // then gives an empty text.
    if (m_reader->Open(file)) {
        if (!table.empty())
            m_reader->SelectTable(table);
        for (int column = 0; column < m_reader->ColumnCount(); ++column) {
            std::string name;
            m_reader->ColumnName(column, name);
            auto* item = new QListWidgetItem(QString::fromStdString(name), List);
            // The column's kind is stored with the row, so the painter takes it from the item.
            item->setData(Qt::UserRole, m_reader->ColumnKind(column));
        }
    }
    SetOwnerDrawnRows(List, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        // Outside this range item() returns null, which the lines below would dereference.
        if (index < 0 || index >= List->count())
            return;
        const QListWidgetItem* item = List->item(index);
        const TListItemInfo info{item->text().toStdString(), index, item->data(Qt::UserRole).toInt(), true,
                                 true};
        // The item's own selection takes precedence over the state passed in, so each selected row
        // is drawn as selected.
        DrawColumnListItem(m_reader.get(), dc, "TListBox", info, item->isSelected() ? kItemSelected : state,
                           rectangle);
    });
}

TDlgFields::~TDlgFields() = default;

void TDlgFields::SelectAllClick() {
    List->selectAll();
}

std::string TDlgFields::ChosenColumns() const {
    std::string columns;
    // Names come in list order, not in the order of clicking: picking C and then A gives "A,C".
    for (int row = 0; row < List->count(); ++row) {
        if (!List->item(row)->isSelected())
            continue;
        if (!columns.empty())
            columns += ",";
        columns += List->item(row)->text().toStdString();
    }
    return columns;
}

bool PickColumns(const std::string& caption, const std::string& file, const std::string& table,
                 std::string& columns) {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new TDlgFields(nullptr, file, table);
    shell.PlaceFrame(frame);
    // On any other answer the caller's columns text is left untouched.
    if (shell.exec() != mrOk)
        return false;
    columns = frame->ChosenColumns();
    return true;
}
