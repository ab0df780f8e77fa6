// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nEquate.h"

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDataFind;
class TDataStat;
class TownerDrawTabs;
namespace nDataRead {
class TdataRead;
}

// The column page of the table editor: one column at a time, over the rows of the row order
// (all records, or the found set). Sub-pages by tab tag: 1 "Set all rows to" (one value, serial
// numbers, values looked up in another table), 2 "Calculate" (a formula over the row's columns)
// and 4 "Statistics" (`TDataStat`, which always covers all records).
//
// The reader and the row order are the owner's. Formulas are upper-cased and parsed by the
// expression evaluator with declared variables only: one per column, named as the field list
// inserts it (upper case, blanks as "_"), so an unknown name makes the formula invalid.
class TDataCalc : public QWidget {
public:
    static constexpr int kNeededHeight = 306;

    explicit TDataCalc(QWidget* parent = nullptr);
    ~TDataCalc() override;

    void SetFind(TDataFind* find) { m_find = find; }
    void SetReader(nDataRead::TdataRead* reader);
    void SetColumn(int column);
    int Column() const { return m_column; }
    void ShowSubPage(int tag);
    int SubPage() const { return m_subPage; }
    static std::string InsertFieldName(const std::string& name);
    void SetValid(bool flag);
    bool FormulaValid() const { return m_valid; }
    TDataStat* Statistics() const { return m_statistics; }

    void FieldListClick(int index);
    void OpListClick(int index);
    void Memo1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    QLabel* Label1 = nullptr;
    TownerDrawTabs* Tabs = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QDateEdit* DatePick = nullptr;
    QComboBox* YesNoBox = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* FieldList = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* OpList = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Formula = nullptr;
    QWidget* Tick = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceStatistics();

    nDataRead::TdataRead* m_reader = nullptr;
    TDataFind* m_find = nullptr;
    int m_column = 0;
    int m_subPage = 1;
    bool m_valid = false;
    TEquate m_equate;
    TDataStat* m_statistics = nullptr;
};

// Sets the column of every row of the row order from another table: each row's key is the
// display text of the edited table's first column; the record of the other table whose key
// column holds it gives the display text of its source column, written as a text value. Rows
// without a match keep their value. Answers the number of rows written.
int SetColumnFromTable(nDataRead::TdataRead& reader, const TDataFind& find, int column,
                       nDataRead::TdataRead& other, int otherKeyColumn, int sourceColumn);
