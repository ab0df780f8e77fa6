// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class Tlive;
namespace nDataRead {
class TdataRead;
}

// Writes the table's columns into [live fields] of the main configuration file: "fields" = the
// count and "field <i>" = name,width,letter,decimals of column i - 1; the field keys of an
// older, larger count are deleted first.
void WriteLiveFieldKeys(const nDataRead::TdataRead& table, int oldCount);

// "Live data fields": the live table's columns in a grid (name, kind, width, decimals) with
// buttons to add, edit, delete and move them, the link column and the three automatic columns
// ([live fields] "link", "automatic area", "automatic length", "automatic style"), and data
// templates. Closing writes the columns back as the live fields and saves them as defaults.
class TDlgLive2 : public QWidget {
public:
    TDlgLive2(QWidget* parent, Tlive& editing);

    // The grid and the lists filled again from the live table.
    void Refresh();
    void gridClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    // The combo box's selection written to its key.
    void ComboChange(QComboBox* box);
    // The close: the live fields written from the table's columns, saved as defaults.
    void SaveFields();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QTableWidget* grid = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;

private:
    // The column of the selected grid row; -1 for none.
    int SelectedColumn() const;
    void SelectKey(QComboBox* box, const char* key, const std::string& defaultValue);
    static const char* KeyOf(const QComboBox* box, const TDlgLive2& frame);

    Tlive& m_editing;
    // The field count of [live fields] when the dialog opened.
    int m_oldCount = 0;
    bool m_filling = false;
};

// The "Live data fields" dialog on the live table.
void OpenLiveFieldsDialog(Tlive& editing);
