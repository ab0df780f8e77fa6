// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The settings of the Access table that new live objects are linked to instead of the live
// table: [new object] of "custom.txt" in the program folder ("database", "table", "id column",
// "caption column", "style column", "form", "dll active"). The database's tables, columns and
// forms are read from the database file itself. Settings are written only by `Save`; lists stay
// empty while no database is set or its file is missing, and the settings read are kept.
class TAccFrame : public QWidget {
public:
    TAccFrame(QWidget* parent, const std::string& settingsFile);

    // The lists filled from the database, the saved choices selected where the database has them.
    void FillLists();
    void Button1Click();
    void ComboBox1Click();
    void ComboBox2Click();
    void ComboBox3Click();
    // Writes every key; "dll active" from the check box.
    void Save();

    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

    std::string database;
    std::string table;
    std::string idColumn;
    std::string captionColumn;
    std::string styleColumn;
    std::string form;

private:
    void FillColumns();
    std::string m_settings;
    bool m_filling = false;
};

// The "Access data link" dialog; true when the link is active afterwards.
bool OpenAccessLink();
