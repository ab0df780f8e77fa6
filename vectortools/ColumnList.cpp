// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/ColumnList.h"

#include "data/nDataRead.h"

#include <QListWidget>

// Shows a table's columns in a list widget and turns the user's selection back into one
// comma-separated string. The item text carries the column name between the two functions, so it
// has to stay the plain name.
void FillColumnList(QListWidget* list, const nDataRead::TdataRead& table) {
    list->clear();
    for (int column = 0; column < table.ColumnCount(); ++column) {
        std::string name;
        table.ColumnName(column, name);
        // Passing the list as parent appends the item and hands its ownership to the list.
        auto* item = new QListWidgetItem(QString::fromStdString(name), list);
        const int kind = table.ColumnKind(column);
        item->setData(Qt::UserRole, kind);
        const QColor colour = kind == 1   ? QColor(Qt::red)
                              : kind == 6 ? QColor(Qt::blue)
                              : kind == 9 ? QColor(0, 128, 0)
                                          : QColor(Qt::black);
        item->setForeground(colour);
    }
}

std::string SelectedColumnNames(const QListWidget* list) {
    std::string names;
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected())
            continue;
        // The comma goes in only before a later name: A and C selected give "A,C", no selection
        // gives an empty string.
        if (!names.empty())
            names += ',';
        names += list->item(i)->text().toStdString();
    }
    return names;
}
