// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataCalc.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/af_OS.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndColumn.h"
#include "data/ndDataFind.h"
#include "data/ndDataPick.h"
#include "data/ndDataStat.h"
#include "data/ndDataValues.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Fills one table column over the rows of a row order with serial numbers, a fixed value, formula
// results or values looked up in another table, and hosts the statistics panel. SetReader declares
// the columns as formula variables, then SetColumn prepares the page for one column. Formula edits
// go through Memo1Change, whose verdict in m_valid drives the tick and the apply button. The write
// handlers need both a reader and a row order; they map row numbers to records and choose the
// setter by kind code: 1 text, 3 integer, 5 boolean, 6 real, 9 date. Other codes become integer
// variables here.
int32_t EquateTypeOfKind(int kind) {
    switch (kind) {
    case 1:
        return EquateTypeText;
    case 5:
        return EquateTypeBoolean;
    case 6:
        return EquateTypeReal;
    case 9:
        return EquateTypeDate;
    default:
        return EquateTypeInteger;
    }
}

// Used when a formula writes into a text column: the form follows the kind of the result, not the
// kind of the columns it came from. A boolean gives "Yes" or "No", an empty result gives an empty
// text, and kinds without a case of their own are written as reals.
std::string ResultText(const TEquateValue& value) {
    switch (value.ValueKind()) {
    case TEquateValue::Kind::Text:
        return value.Text();
    case TEquateValue::Kind::Empty:
        return "";
    case TEquateValue::Kind::Integer:
        return std::to_string(value.AsInteger());
    case TEquateValue::Kind::Boolean:
        return value.AsReal() != 0 ? "Yes" : "No";
    case TEquateValue::Kind::Date:
        return DayMonthYearText(value.AsReal());
    default:
        return OsShortRealText(value.AsReal());
    }
}

// Draws a green tick or a red cross with a word below it. It holds a reference to the page's
// m_valid rather than a copy, so a change shows only after update() is called, which SetValid
// does, and the flag must outlive the painting.
class TickBox : public QWidget {
public:
    TickBox(QWidget* parent, const bool& valid) : QWidget(parent), m_valid(valid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (m_valid) {
            painter.setPen(QPen(QColor(0, 255, 0), 3));
            painter.drawPolyline(QPolygon({QPoint(10, 25), QPoint(18, 33), QPoint(33, 3)}));
            painter.setPen(Qt::black);
            painter.drawText(3, 35 + painter.fontMetrics().ascent(), "valid");
        } else {
            painter.setPen(QPen(QColor(255, 0, 0), 3));
            painter.drawLine(3, 3, 33, 33);
            painter.drawLine(3, 33, 33, 0);
            painter.setPen(Qt::black);
            painter.drawText(3, 35 + painter.fontMetrics().ascent(), "invalid");
        }
    }

private:
    const bool& m_valid;
};

} // namespace

TDataCalc::TDataCalc(QWidget* parent) : QWidget(parent) {
    resize(418, 281);
    // With this set, a name that is not among the variables added in SetReader makes the parse
    // fail instead of being accepted as a new variable.
    m_equate.DeclaredOnly = true;
    Label1 = new QLabel(this);
    Label1->setGeometry(4, 2, 410, 16);
    Tabs = new TownerDrawTabs(this);
    Tabs->setGeometry(2, 20, 414, 25);
    // The second argument is the tag that ShowSubPage works with. Tags are not tab positions:
    // "Statistics" is the third tab but has tag 4, so OnChange translates the index through
    // TagOfTab.
    Tabs->AddTaggedTab("Set all rows to", 1);
    Tabs->AddTaggedTab("Calculate", 2);
    Tabs->AddTaggedTab("Statistics", 4);
    Tabs->OnChange = [this](int index) { ShowSubPage(Tabs->TagOfTab(index)); };
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setGeometry(2, 46, 414, 233);

    Button1 = new QPushButton("Apply simple serial number", this);
    Button1->setGeometry(10, 56, 180, 24);
    Label6 = new QLabel("Starting from", this);
    Label6->setGeometry(196, 60, 90, 16);
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit2 = new QLineEdit("0", this);
    Edit2->setGeometry(292, 57, 49, 21);
    Button3 = new QPushButton("Set all to", this);
    Button3->setGeometry(10, 90, 180, 24);
    // Edit1, DatePick and YesNoBox occupy the same place beside "Set all to"; ShowSubPage shows at
    // most one of them, chosen by the kind of the column.
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(196, 91, 210, 21);
    DatePick = new QDateEdit(this);
    DatePick->setGeometry(196, 91, 120, 21);
    DatePick->setCalendarPopup(true);
    DatePick->setDisplayFormat("d/M/yyyy");
    YesNoBox = new QComboBox(this);
    YesNoBox->setGeometry(196, 91, 80, 21);
    YesNoBox->addItems({"Yes", "No"});
    // Starts with nothing chosen. Button3Click takes only index 0 as true, so an untouched box
    // sets the rows to No.
    YesNoBox->setCurrentIndex(-1);
    Button4 = new QPushButton("Set from another data table", this);
    Button4->setGeometry(10, 124, 180, 24);

    Label2 = new QLabel("Fields", this);
    Label2->setGeometry(10, 50, 150, 16);
    FieldList = new QListWidget(this);
    FieldList->setGeometry(10, 66, 180, 120);
    SetOwnerDrawnRows(FieldList, 16, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        if (index < 0 || index >= FieldList->count())
            return;
        // The tag of a row is the column's kind code, stored by SetReader, so the drawing code
        // receives the kind along with the name.
        const TListItemInfo item{FieldList->item(index)->text().toStdString(), index, TagAt(FieldList, index),
                                 true, false};
        DrawColumnListItem(m_reader, dc, "TListBox", item, state, rectangle);
    });
    QObject::connect(FieldList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { FieldListClick(FieldList->row(item)); });
    Label3 = new QLabel("Operations", this);
    Label3->setGeometry(196, 50, 100, 16);
    OpList = new QListWidget(this);
    OpList->setGeometry(196, 66, 80, 120);
    QObject::connect(OpList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { OpListClick(OpList->row(item)); });
    Label4 = new QLabel("Formula", this);
    Label4->setGeometry(10, 190, 100, 16);
    Formula = new QLineEdit(this);
    Formula->setGeometry(10, 206, 340, 21);
    // Typing, field clicks and operator clicks all change the text of this box, so this one
    // connection keeps the parsed formula and the valid flag in step with it.
    QObject::connect(Formula, &QLineEdit::textChanged, this, [this] { Memo1Change(); });
    Tick = new TickBox(this, m_valid);
    Tick->setGeometry(356, 190, 49, 57);
    Label5 = new QLabel(this);
    Label5->setGeometry(10, 230, 340, 16);
    Button2 = new QPushButton("Apply formula", this);
    Button2->setGeometry(10, 250, 120, 24);
    Button2->setEnabled(false);

    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    QObject::connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    setProperty("tag", kNeededHeight);
    // No reader is set yet, so the kind counts as 0 and none of the three value editors is shown
    // until SetColumn runs.
    ShowSubPage(1);
}

TDataCalc::~TDataCalc() = default;

// Gives the spelling a column has inside a formula: "Total area" becomes "TOTAL_AREA". SetReader
// and FieldListClick must both use it, or a clicked name would not match its declared variable.
// The cast to unsigned char is needed because std::toupper is undefined for negative char values.
std::string TDataCalc::InsertFieldName(const std::string& name) {
    std::string inserted = name;
    for (char& c : inserted)
        c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return inserted;
}

// Rebuilds the field list and the variables from the table; null leaves both empty. The chosen
// column number is not reset, so SetColumn should follow when the table changes.
void TDataCalc::SetReader(nDataRead::TdataRead* reader) {
    m_reader = reader;
    FieldList->clear();
    m_equate.Clear();
    if (reader != nullptr) {
        std::string name;
        for (int column = 0; column < reader->ColumnCount(); ++column) {
            reader->ColumnName(column, name);
            const int kind = reader->ColumnKind(column);
            AddTagged(FieldList, name, kind);
            // Registered as the field list inserts the name, so that every column can be used.
            m_equate.AddVariable(InsertFieldName(name), EquateTypeOfKind(kind));
        }
    }
    if (m_statistics != nullptr)
        m_statistics->SetReader(reader);
    Formula->clear();
    // Clearing a box that is already empty sends no textChanged, so the check is run directly to
    // bring the flag, the error text and the button to the empty state.
    Memo1Change();
}

// The number is kept even without a reader, but the title and operators are then left as they
// were. Column numbers start at 0 and the title counts from 1, so column 2 reads "Column 3: ...".
void TDataCalc::SetColumn(int column) {
    m_column = column;
    if (m_reader == nullptr)
        return;
    if (m_statistics != nullptr)
        m_statistics->ShowColumn(column);
    std::string name;
    m_reader->ColumnName(column, name);
    const int kind = m_reader->ColumnKind(column);
    Label1->setText(QString::fromStdString("Column " + std::to_string(column + 1) + ": " + name + ": " +
                                           ColumnKindName(kind)));
    OpList->clear();
    // Date columns are offered just plus and minus. Boolean columns get comparisons and logical
    // words on top of the arithmetic, and the functions follow for the kinds other than date.
    if (kind == 9) {
        OpList->addItems({"+", "-"});
    } else {
        OpList->addItems({"()", "+", "-", "*", "/"});
        if (kind == 5)
            OpList->addItems({"<", ">", ">=", "<=", "=", "or", "and", "xor", "not"});
        OpList->addItems({"sqr()", "sqrt()", "abs()", "trunc()", "frac()", "round()"});
    }
    // Choosing a column returns to the first sub-page. ShowSubPage is called explicitly because it
    // also swaps the value editor to suit the new column's kind, even when the first tab was
    // already selected.
    Tabs->SelectQuietly(0);
    ShowSubPage(1);
}

// Takes a tab tag, not an index. The kind is read afresh on each call, so this must run after
// m_column changes for the right editor to appear.
void TDataCalc::ShowSubPage(int tag) {
    m_subPage = tag;
    const int kind = m_reader != nullptr ? m_reader->ColumnKind(m_column) : 0;
    const bool first = tag == 1;
    for (QWidget* control :
         {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Label6), static_cast<QWidget*>(Edit2),
          static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4)})
        control->setVisible(first);
    Edit1->setVisible(first && (kind == 1 || kind == 3 || kind == 6));
    DatePick->setVisible(first && kind == 9);
    YesNoBox->setVisible(first && kind == 5);
    const bool second = tag == 2;
    for (QWidget* control :
         {static_cast<QWidget*>(Label2), static_cast<QWidget*>(FieldList), static_cast<QWidget*>(Label3),
          static_cast<QWidget*>(OpList), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Formula), Tick,
          static_cast<QWidget*>(Label5), static_cast<QWidget*>(Button2)})
        control->setVisible(second);
    if (second)
        Formula->setFocus();
    if (tag == 4) {
        // The statistics panel is made on the first visit to its tab. It is placed at once because
        // no resize event of the page need follow, and it is given the reader before the column
        // since the column belongs to that table.
        if (m_statistics == nullptr) {
            m_statistics = new TDataStat(this);
            PlaceStatistics();
        }
        m_statistics->SetReader(m_reader);
        m_statistics->ShowColumn(m_column);
    }
    if (m_statistics != nullptr)
        m_statistics->setVisible(tag == 4);
}

void TDataCalc::PlaceStatistics() {
    if (m_statistics != nullptr)
        m_statistics->setGeometry(2, ScaledPixels(48), width() - 4, height() - ScaledPixels(50));
}

// Keeps the frame and the panel filling the page below the tabs. At the starting size of 418 by
// 281 the frame is 414 by 233, the same as in the constructor.
void TDataCalc::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Bevel1->setGeometry(2, 46, width() - 4, height() - 48);
    PlaceStatistics();
}

void TDataCalc::SetValid(bool flag) {
    // The tick is repainted on a real change only, while the button is set on each call, so its
    // state agrees with the flag whatever it was before.
    if (flag != m_valid) {
        m_valid = flag;
        Tick->update();
    }
    Button2->setEnabled(flag);
}

void TDataCalc::FieldListClick(int index) {
    if (index < 0 || index >= FieldList->count())
        return;
    // insert() puts the name at the cursor, replaces any selected text and triggers the check of
    // the formula. The focus goes back to the box so that typing can continue.
    Formula->insert(QString::fromStdString(InsertFieldName(FieldList->item(index)->text().toStdString())));
    FieldList->clearSelection();
    Formula->setFocus();
}

void TDataCalc::OpListClick(int index) {
    if (index < 0 || index >= OpList->count())
        return;
    Formula->insert(OpList->item(index)->text());
    if (Formula->text().endsWith(')'))
        Formula->setCursorPosition(static_cast<int>(Formula->text().size()) - 1);
    OpList->clearSelection();
    Formula->setFocus();
}

void TDataCalc::Memo1Change() {
    // Upper case matches the declared variable names, so a formula may be typed in any case. The
    // box itself keeps what was typed.
    const std::string text = Formula->text().toUpper().toStdString();
    if (nOS::Tos::TrimBlanks(text).empty()) {
        // An empty formula computes nothing: invalid, without an error to show.
        m_equate.Valid = false;
        Label5->clear();
        SetValid(false);
        return;
    }
    m_equate.Parse(text);
    SetValid(m_equate.Valid);
    Label5->setText(m_equate.Valid ? QString() : QString::fromStdString(m_equate.ErrorText));
}

// Uses the formula as last parsed by Memo1Change. Rows are written one after another, with no undo
// of the earlier ones here.
void TDataCalc::Button2Click() {
    if (m_reader == nullptr || m_find == nullptr || !m_valid)
        return;
    const int columns = m_reader->ColumnCount();
    const int kind = m_reader->ColumnKind(m_column);
    std::string text;
    for (int32_t row = 0; row < m_find->RowCount(); ++row) {
        const int32_t record = m_find->RecordOf(row);
        // Loads the record's values into the variables before evaluating, the edited column
        // included, so a formula such as AREA*2 on the column AREA works from the old value. The
        // kinds must be grouped as in EquateTypeOfKind, so that each value has the type its
        // variable was declared with.
        for (int column = 0; column < columns; ++column) {
            switch (m_reader->ColumnKind(column)) {
            case 1:
                m_reader->GetText(column, record, text);
                m_equate.SetVariableByIndex(column, TEquateValue(text));
                break;
            case 5:
                m_equate.SetVariableByIndex(column, TEquateValue(m_reader->GetBoolean(column, record)));
                break;
            case 6:
                m_equate.SetVariableByIndex(column, TEquateValue(m_reader->GetReal(column, record)));
                break;
            case 9:
                m_equate.SetVariableByIndex(column, TEquateValue::Date(m_reader->GetDate(column, record)));
                break;
            default:
                m_equate.SetVariableByIndex(column, TEquateValue(m_reader->GetInteger(column, record)));
                break;
            }
        }
        try {
            const TEquateValue result = m_equate.Evaluate();
            // The result is converted to the kind of the edited column, not the other way round:
            // for a boolean column anything but zero is true. A kind without a case is left
            // unwritten.
            switch (kind) {
            case 1:
                m_reader->SetText(m_column, record, ResultText(result));
                break;
            case 3:
                m_reader->SetInteger(m_column, record, result.AsInteger());
                break;
            case 5:
                m_reader->SetBoolean(m_column, record, result.AsReal() != 0);
                break;
            case 6:
                m_reader->SetReal(m_column, record, result.AsReal());
                break;
            case 9:
                m_reader->SetDate(m_column, record, result.AsReal());
                break;
            default:
                break;
            }
        } catch (const EEquateError&) {
            // A row whose values the formula cannot take keeps its value.
        }
    }
}

void TDataCalc::Button3Click() {
    if (m_reader == nullptr || m_find == nullptr)
        return;
    const int kind = m_reader->ColumnKind(m_column);
    const std::string text = Edit1->text().toStdString();
    std::string digits = text;
    // Grouping marks are removed before the whole number is read: with "," as the separator,
    // "1,234" is read as 1234. The text and real values use the text as typed.
    digits.erase(std::remove(digits.begin(), digits.end(), nOS::OS().ThousandsSeparator), digits.end());
    const int64_t whole = ParseInteger(digits);
    const bool flag = YesNoBox->currentIndex() == 0;
    double real = 0;
    if (!NumberOfBox(text, real))
        real = 0; // a text that is no number sets 0
    const TDateTime date = DayNumberOfDateBox(DatePick->date());
    // The value is worked out once for each possible kind before the loop, and the switch picks
    // the one that fits the column, so the editors that are hidden have no effect.
    for (int32_t row = 0; row < m_find->RowCount(); ++row) {
        const int32_t record = m_find->RecordOf(row);
        switch (kind) {
        case 1:
            m_reader->SetText(m_column, record, text);
            break;
        case 3:
            m_reader->SetInteger(m_column, record, whole);
            break;
        case 5:
            m_reader->SetBoolean(m_column, record, flag);
            break;
        case 6:
            m_reader->SetReal(m_column, record, real);
            break;
        case 9:
            m_reader->SetDate(m_column, record, date);
            break;
        default:
            break;
        }
    }
}

// Numbers follow the row order, not the record numbers: starting from 10, the third row gets 12
// wherever its record lies. A start that cannot be read counts as 0.
void TDataCalc::Button1Click() {
    if (m_reader == nullptr || m_find == nullptr)
        return;
    int32_t start = 0;
    if (!::ParseInteger(Edit2->text().toStdString(), start))
        start = 0;
    const int kind = m_reader->ColumnKind(m_column);
    // Override cursors are stacked, so each set needs its restore; a return added inside the loop
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int32_t row = 0; row < m_find->RowCount(); ++row) {
        const int32_t record = m_find->RecordOf(row);
        // Added in 64 bits, since a start of 2147483647 would overflow a 32-bit sum at the second
        // row.
        const int64_t value = static_cast<int64_t>(start) + row;
        if (kind == 1)
            m_reader->SetText(m_column, record, std::to_string(value));
        else if (kind == 6)
            m_reader->SetReal(m_column, record, static_cast<double>(value));
        else if (kind != 5 && kind != 9)
            m_reader->SetInteger(m_column, record, value);
    }
    // Boolean and date columns come through the loop unchanged, because a serial number has no
    // meaning in them.
    QApplication::restoreOverrideCursor();
}

int SetColumnFromTable(nDataRead::TdataRead& reader, const TDataFind& find, int column,
                       nDataRead::TdataRead& other, int otherKeyColumn, int sourceColumn) {
    int written = 0;
    std::string key, value;
    for (int32_t row = 0; row < find.RowCount(); ++row) {
        const int32_t record = find.RecordOf(row);
        // The key is read before the row is written, so the first column can itself be the target:
        // each record is looked up by its value from before its own write.
        reader.GetDisplayText(0, record, key);
        const int32_t found = other.FindRecord(otherKeyColumn, key);
        if (found < 0)
            continue;
        other.GetDisplayText(sourceColumn, found, value);
        // A value the reader refuses is not counted, so the answer can be lower than the number of
        // matches.
        if (reader.SetValue(column, record, TVariant::Text(value)))
            ++written;
    }
    return written;
}

// A cancelled choice, a file that does not open or a missing link column ends the work before
// anything is written.
void TDataCalc::Button4Click() {
    if (m_reader == nullptr || m_find == nullptr)
        return;
    std::string file, table, linkColumn;
    if (!ChooseLinkedTable(0, file, table, linkColumn, false))
        return;
    nDataRead::TdataRead other;
    if (!other.Open(file))
        return;
    // The table must be selected before the next steps, because both the column choice and the
    // search for the link column work on the selected table.
    other.SelectTable(table);
    const int sourceColumn = ChooseDataColumn(other);
    if (sourceColumn < 0)
        return;
    const int keyColumn = other.ColumnIndex(linkColumn);
    if (keyColumn < 0)
        return;
    SetColumnFromTable(*m_reader, *m_find, m_column, other, keyColumn, sourceColumn);
    OsTellUser("Done");
}
