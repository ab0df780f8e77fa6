// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QListWidget;
namespace nDataRead {
class TdataRead;
}

// Fills a list with the table's columns, each tagged with its kind (Qt::UserRole) and written
// in the kind's colour: red text, blue decimal numbers, green dates, black others.
void FillColumnList(QListWidget* list, const nDataRead::TdataRead& table);

// The names of the selected columns in list (table) order, joined by commas.
std::string SelectedColumnNames(const QListWidget* list);
