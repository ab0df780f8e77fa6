// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataFind.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndDataValues.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Decides which records of a table match a condition and keeps the list of found ones, which other
// pages use to turn a row into a record. SetColumnKind offers the conditions for a column's kind,
// SelectCondition shows the boxes the chosen one needs, and Search reads them through ReadValues
// and tests each candidate with FindConditionMatches. A condition is known by its code throughout:
// 1 to 4 text, 10 to 18 numbers, 31 to 37 dates, 40 and 41 yes or no. Search changes only the
// list; the flag m_found decides whether rows go through it.
constexpr int kItemHeight = 16;

// Codes are given by position, counting up from firstCode: in the number list "A <= Number <B" is
// the sixth entry, so its code is 10 + 5 = 15. Moving or inserting an entry changes the codes
// after it, and FindConditionMatches and SelectCondition must change with them.
struct ConditionList {
    const char* title;
    std::vector<const char*> conditions;
    int firstCode;
};

const ConditionList& ConditionsOfKind(int kind) {
    static const ConditionList text{
        "Text field", {"Text equal to", "Text starts with", "Text ends with", "Text contains"}, 1};
    static const ConditionList yesNo{"Boolean (logical) field", {"True (Yes)", "False (No)"}, 40};
    static const ConditionList date{"Date field",
                                    {"Date equal to", "Date earlier than", "Date earlier than or equal to",
                                     "Date later than", "Date later than or equal to",
                                     "Date between but not including", "Date between or on"},
                                    31};
    static const ConditionList number{"Numeric field",
                                      {"Number equal to", "Number greater than",
                                       "Number greater than or equal to", "Number less than",
                                       "Number less than or equal to", "A <= Number <B", "A < Number < B",
                                       "A < Number <= B", "A <= Number <= B"},
                                      10};
    switch (kind) {
    case 1:
        return text;
    case 5:
        return yesNo;
    case 9:
        return date;
    default:
        return number;
    }
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

double NumberOf(const std::string& text) {
    return static_cast<double>(NumberOrZero(text));
}

// The stored eight digits of a dBase date; false for any other text.
bool StoredDate(const std::string& text, TDateTime& date) {
    // Length and digits are checked first because std::stoi throws on text that does not start
    // with a number. "20240315" is split into 2024, 03 and 15; a blank date fails here.
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                         std::stoi(text.substr(6, 2)), date);
}

bool TextMatches(int code, const std::string& field, const std::string& search) {
    // An empty search text is allowed for equality only, where it finds the empty fields. For the
    // other text conditions it matches nothing.
    if (code == 1)
        return field == search;
    if (search.empty())
        return false;
    const size_t first = field.find(search);
    switch (code) {
    case 2:
        return first == 0;
    case 3:
        return first != std::string::npos && first == field.size() - search.size();
    default:
        return first != std::string::npos;
    }
}

} // namespace

bool FindConditionMatches(int code, const std::string& fieldText, const TFindValues& values) {
    // Only the field is lowered here. The caller must pass values.first in lower case already, as
    // ReadValues does, or text would not match regardless of case.
    const std::string field = Lower(fieldText);
    if (code >= 1 && code <= 4)
        return TextMatches(code, field, values.first);
    if (code >= 10 && code <= 18) {
        const double x = NumberOf(field);
        const double a = values.a;
        const double b = values.b;
        switch (code) {
        case 10:
            return x == a;
        case 11:
            return x > a;
        case 12:
            return x >= a;
        case 13:
            return x < a;
        case 14:
            return x <= a;
        case 15:
            // In the four range conditions A has to be the lower bound. With A = 10 and B = 5 no
            // number passes, because the bounds are not swapped.
            return a <= x && x < b;
        case 16:
            return a < x && x < b;
        case 17:
            return a < x && x <= b;
        default:
            return a <= x && x <= b;
        }
    }
    if (code >= 31 && code <= 37) {
        TDateTime d = 0;
        // A field without a valid date matches no date condition, not even "earlier than".
        if (!StoredDate(field, d))
            return false;
        const TDateTime d1 = values.firstDate;
        const TDateTime d2 = values.secondDate;
        switch (code) {
        case 31:
            return d == d1;
        case 32:
            return d < d1;
        case 33:
            return d <= d1;
        case 34:
            return d > d1;
        case 35:
            return d >= d1;
        case 36:
            // Both ends are left out here and included in the default case: between 1 and 3 March
            // this finds only 2 March, while code 37 finds all three days.
            return d1 < d && d < d2;
        default:
            return d1 <= d && d <= d2;
        }
    }
    if (code == 40)
        return field == "y";
    if (code == 41)
        return field == "n";
    return false;
}

TDataFind::TDataFind(QWidget* parent) : QWidget(parent) {
    resize(322, 219);
    Label3 = new QLabel(this);
    Label3->setGeometry(8, 4, 200, 16);
    options = new QListWidget(this);
    options->setGeometry(8, 22, 306, 120);
    SetOwnerDrawnRows(options, kItemHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        if (index < 0 || index >= options->count())
            return;
        const TListItemInfo item{options->item(index)->text().toStdString(), index, TagAt(options, index),
                                 true, false};
        DrawListEntry(dc, "TListBox", item, rectangle, state);
    });
    QObject::connect(options, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { SelectCondition(TagAt(options, options->row(item))); });
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 150, 150, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(164, 148, 150, 21);
    // The date box takes the same place as Edit1, and DatePick2 that of Edit2. SelectCondition
    // shows at most one of each pair.
    DatePick = new QDateEdit(this);
    DatePick->setGeometry(164, 148, 150, 21);
    DatePick->setCalendarPopup(true);
    DatePick->setDisplayFormat("d/M/yyyy");
    Label2 = new QLabel(this);
    Label2->setGeometry(8, 174, 150, 16);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(164, 172, 150, 21);
    DatePick2 = new QDateEdit(this);
    DatePick2->setGeometry(164, 172, 150, 21);
    DatePick2->setCalendarPopup(true);
    DatePick2->setDisplayFormat("d/M/yyyy");
    Button1 = new QPushButton("Find all", this);
    Button1->setGeometry(8, 196, 100, 21);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton("Clear previous find", this);
    Button2->setGeometry(114, 196, 140, 21);
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    SetColumnKind(1);
}

void TDataFind::SetReader(nDataRead::TdataRead* reader) {
    m_reader = reader;
}

// With the flag off, every record of the table is a row again. An empty list with the flag on
// would mean a found set without rows.
void TDataFind::Clear() {
    m_found = false;
    m_foundList.clear();
}

// The first record added switches from all records to a found set holding just that one. Text not
// found in KeyColumn changes nothing, and a record added twice is listed twice.
void TDataFind::AddRecordOf(const std::string& text) {
    if (m_reader == nullptr)
        return;
    const int32_t record = m_reader->FindRecord(KeyColumn, text);
    if (record < 0)
        return;
    m_found = true;
    m_foundList.push_back(record);
}

void TDataFind::RemoveAt(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_foundList.size())
        return;
    m_foundList.erase(m_foundList.begin() + row);
}

void TDataFind::SetFoundList(std::vector<int32_t> records) {
    m_found = true;
    m_foundList = std::move(records);
}

// Without a found set, row and record numbers are the same and the row is returned unchecked. With
// records 4, 9 and 20 found, row 1 gives record 9 and row 3 gives -1.
int32_t TDataFind::RecordOf(int row) const {
    if (!m_found)
        return row;
    if (row < 0 || static_cast<size_t>(row) >= m_foundList.size())
        return -1;
    return m_foundList[static_cast<size_t>(row)];
}

int32_t TDataFind::RowCount() const {
    if (m_found)
        return static_cast<int32_t>(m_foundList.size());
    return m_reader != nullptr ? m_reader->RecordCount() : 0;
}

// The sum covers the rows now listed, so an active found set limits it to the found records.
double TDataFind::SumColumn(int column) const {
    double sum = 0;
    if (m_reader == nullptr)
        return sum;
    const int32_t rows = RowCount();
    for (int32_t row = 0; row < rows; ++row)
        sum += m_reader->GetNumber(column, RecordOf(row));
    return sum;
}

void TDataFind::SetColumnKind(int kind) {
    const ConditionList& list = ConditionsOfKind(kind);
    Label3->setText(list.title);
    options->clear();
    int code = list.firstCode;
    for (const char* condition : list.conditions)
        AddTagged(options, condition, code++);
    options->setCurrentRow(0);
    // The list's itemClicked signal comes only from the user's clicks. Selecting row 0 in code
    // does not send it, so the boxes are set up by this direct call.
    SelectCondition(list.firstCode);
    Button2->setText("Clear previous find");
    Button1->setText("Find all");
}

void TDataFind::SelectCondition(int code) {
    m_condition = code;
    std::string conditionText;
    for (int i = 0; i < options->count(); ++i) {
        if (TagAt(options, i) == code)
            conditionText = options->item(i)->text().toStdString();
    }
    // Codes 40 and 41 fall in none of these groups, so a yes/no condition hides both labels and
    // all the boxes.
    const bool textOrNumber = (code >= 1 && code <= 4) || (code >= 10 && code <= 18);
    const bool twoNumbers = code >= 15 && code <= 18;
    const bool date = code >= 31 && code <= 37;
    const bool twoDates = code == 36 || code == 37;
    Label1->setVisible(textOrNumber || date);
    Edit1->setVisible(textOrNumber);
    DatePick->setVisible(date);
    Label2->setVisible(twoNumbers || twoDates);
    Edit2->setVisible(twoNumbers);
    DatePick2->setVisible(twoDates);
    if (twoNumbers) {
        Label1->setText("A =");
        Label2->setText("B =");
    } else if (code == 36) {
        Label1->setText("After");
        Label2->setText("Before");
    } else if (code == 37) {
        Label1->setText("On or after");
        Label2->setText("On or before");
    } else {
        Label1->setText(QString::fromStdString(conditionText));
    }
}

TFindValues TDataFind::ReadValues() const {
    TFindValues values;
    values.first = Lower(Edit1->text().toStdString());
    values.second = Lower(Edit2->text().toStdString());
    // The numbers are read only for a number condition; otherwise a and b keep what TFindValues
    // starts with.
    if (m_condition >= 10 && m_condition <= 29) {
        values.a = NumberOf(values.first);
        values.b = NumberOf(values.second);
    }
    // The dates become day numbers counted from 30 December 1899, so 1 January 1900 gives 2.
    values.firstDate = DayNumberOfDateBox(DatePick->date());
    values.secondDate = DayNumberOfDateBox(DatePick2->date());
    return values;
}

// With records already in the list, a search narrows it, so two searches in a row keep what
// matches both. With an empty list the whole table is scanned, also when an earlier search left
// nothing.
void TDataFind::Search() {
    if (m_reader == nullptr)
        return;
    const TFindValues values = ReadValues();
    std::string field;
    if (!m_foundList.empty()) {
        // The list is walked from its end because RemoveAt shifts the later entries down. Going
        // forward would skip the entry after each one removed.
        for (int row = static_cast<int>(m_foundList.size()) - 1; row >= 0; --row) {
            m_reader->GetText(SearchColumn, m_foundList[static_cast<size_t>(row)], field);
            if (!FindConditionMatches(m_condition, field, values))
                RemoveAt(row);
        }
        return;
    }
    const int32_t records = m_reader->RecordCount();
    for (int32_t record = 0; record < records; ++record) {
        m_reader->GetText(SearchColumn, record, field);
        if (FindConditionMatches(m_condition, field, values))
            m_foundList.push_back(record);
    }
}

// The flag is set even when the list is empty, and RowCount then gives 0 instead of the number of
// records.
void TDataFind::KeepFoundSet() {
    m_found = true;
    if (m_dialog != nullptr)
        m_dialog->SetModalResult(mrOk);
}

// "Find all" drops the found set and closes with mrOk too. RunFindDialog returns true for it as
// for OK, and only the found flag tells the two apart.
void TDataFind::Button1Click() {
    Clear();
    if (m_dialog != nullptr)
        m_dialog->SetModalResult(mrOk);
}

// The dialog stays open for a new condition. Both buttons go off because no found set is left for
// them to act on.
void TDataFind::Button2Click() {
    Clear();
    Button1->setEnabled(false);
    Button2->setEnabled(false);
}

bool TDataFind::RunFindDialog(int column, const QString& fontName) {
    if (m_reader == nullptr)
        return false;
    // The frame is lent to the dialog for one run, so its parent is remembered to take it back
    // afterwards.
    QWidget* home = parentWidget();
    TKTdlg dialog;
    m_dialog = &dialog;
    if (!fontName.isEmpty()) {
        QFont pageFont = font();
        pageFont.setFamily(fontName);
        setFont(pageFont);
    }
    SearchColumn = column;
    // The conditions are built anew for the column's kind, so each run starts with the first one
    // selected. The text boxes are emptied below, while the date boxes keep their last dates.
    SetColumnKind(m_reader->ColumnKind(column));
    std::string name;
    m_reader->ColumnName(column, name);
    dialog.setWindowTitle(QString::fromStdString("Find on \"" + name + "\""));
    Button1->setEnabled(m_found);
    Button2->setEnabled(m_found);
    Edit1->clear();
    Edit2->clear();
    dialog.OnOK = [this](QObject*) { KeepFoundSet(); };
    dialog.PlaceFrame(this);
    show();
    const int result = dialog.exec();
    // The dialog is local to this call. The pointer is cleared so that a later button click cannot
    // reach a dialog that is gone.
    m_dialog = nullptr;
    hide();
    // A Qt parent deletes its children, so the frame must be back under its old parent before the
    // dialog is destroyed at the end of this method.
    setParent(home);
    dialog.HostedFrame = nullptr;
    return result == mrOk;
}
