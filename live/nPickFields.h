// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QListWidget;
class QPushButton;
namespace nDataRead {
class TdataRead;
}

// The picker of a table's columns: a multi-select list of the columns in table order, each item
// tagged with its column kind and drawn as the column lists are (kind name, name in the kind's
// colour), and "Select all". The frame owns its table reader.
class TDlgFields : public QWidget {
public:
    TDlgFields(QWidget* parent, const std::string& file, const std::string& table);
    ~TDlgFields() override;

    void SelectAllClick();
    // The selected columns' names joined by "," in list order (empty when none is selected).
    std::string ChosenColumns() const;

    QListWidget* List = nullptr;
    QPushButton* SelectAll = nullptr;

private:
    std::unique_ptr<nDataRead::TdataRead> m_reader;
};

// Asks for columns of the table in a dialog of the caption; true on OK, with the chosen names
// joined by "," (empty when none was chosen).
bool PickColumns(const std::string& caption, const std::string& file, const std::string& table,
                 std::string& columns);
