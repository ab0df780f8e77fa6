// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgFind.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "live/nFind.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <sstream>

namespace {

// Builds the criteria statement of a search step and writes it to a script section. Terms come
// from FindTerms, and a double click or a drop turns one into a line of the editor through
// StatementLineOfTerm. Changes of the text, the file list or the data set lead to CheckStatement,
// which joins the lines, has them validated and sets the tick and the OK button. The reader in use
// decides both which data terms are listed and how the statement is checked, so the two are
// renewed together. AskFindCriteria shows the frame and calls WriteStep only after OK.
constexpr int kPickerSlot = 5;

// Strips spaces and tabs only; text made of nothing else gives an empty string. Once a first
// character is found, a last one exists too, so the second search needs no test.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The comparisons a column of the kind allows, as its term shows them; empty: no term.
std::string ComparisonsOfKind(int kind) {
    switch (kind) {
    case 1:
        return " [=]";
    case 2:
    case 3:
    case 4:
    case 6:
    case 9:
        return " [=,<,>,<=,>=,<>]";
    case 5:
        return " [=,<>]";
    default:
        return std::string();
    }
}

// The tick or cross with its word.
class TtickBox : public QWidget {
public:
    explicit TtickBox(QWidget* parent) : QWidget(parent) { resize(50, 50); }
    bool valid = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(valid ? Qt::darkGreen : Qt::red, 3));
        if (valid) {
            painter.drawLine(10, 25, 18, 33);
            painter.drawLine(18, 33, 33, 3);
        } else {
            painter.drawLine(3, 3, 33, 33);
            painter.drawLine(3, 33, 33, 0);
        }
        // The ascent is added because drawText takes the baseline: the top of the word lies at 35,
        // below the mark. The word takes the pen's colour as well.
        painter.drawText(3, 35 + painter.fontMetrics().ascent(), valid ? "valid" : "invalid");
    }
};

} // namespace

// The drop-down list is filled in this order, and Combination and WriteStep use its position as an
// index here. The code is not the position: the fourth entry has code 4, and there is no 3.
const std::vector<TcombinationItem>& FindCombinations() {
    static const std::vector<TcombinationItem> combinations = {
        {"All of the criteria must be met", 0, "and"},
        {"One or more of the criteria must be met", 1, "or"},
        {"None of the criteria must be met", 2, "not"},
        {"One, but only one, of the criteria must be met", 4, "xor"},
    };
    return combinations;
}

// Without a reader the result is the 5 fixed and 12 spatial terms. The texts are also the input of
// StatementLineOfTerm, so "(" and "[" must keep their places after the name.
std::vector<std::string> FindTerms(nDataRead::TdataRead* reader) {
    std::vector<std::string> terms = {"ID [=]", "Display label [=]", "Style [=,<,>,<=,>=] ",
                                      "Area [=,<,>,<=,>=]", "Length  [=,<,>,<=,>=]"};
    if (reader != nullptr)
        for (int column = 0; column < reader->ColumnCount(); ++column) {
            // The key column is left out, so SetKeyColumn has to be called before the terms are
            // built.
            if (column == reader->KeyColumn)
                continue;
            const std::string comparisons = ComparisonsOfKind(reader->ColumnKind(column));
            if (comparisons.empty())
                continue;
            std::string name;
            reader->ColumnName(column, name);
            terms.push_back("Data:" + name + comparisons);
        }
    for (const char* spatial :
         {"Inside  (spatial)", "All inside  (spatial)", "Distance  [=,<,>,<=,>=]", "Within  [=,<,>,<=,>=]",
          "On line  (spatial)", "Neighbour  (spatial)", "Inside all  (spatial)", "All inside all  (spatial)",
          "Distance all  [=,<,>,<=,>=]  (spatial)", "Within all  [=,<,>,<=,>=]  (spatial)",
          "On line all  (spatial)", "Neighbour all  (spatial)"})
        terms.emplace_back(spatial);
    return terms;
}

std::string StatementLineOfTerm(const std::string& term) {
    // Without "(" the search gives npos and substr keeps the whole term. "Style [=,<,>,<=,>=] "
    // becomes "Style=", while "Inside  (spatial)" has no bracket and stays "Inside".
    std::string line = Trimmed(term.substr(0, term.find('(')));
    const size_t bracket = line.find('[');
    if (bracket != std::string::npos)
        line = Trimmed(line.substr(0, bracket)) + "=";
    return line;
}

std::string JoinStatement(const std::vector<std::string>& lines) {
    std::string statement;
    for (const std::string& line : lines) {
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty())
            continue;
        // The comma goes before every line but the first one kept, so blank lines leave no empty
        // criterion: "Style=3", "  ", "Inside" gives "Style=3,Inside".
        statement += (statement.empty() ? "" : ",") + trimmed;
    }
    return statement;
}

bool StatementFindsData(const std::string& statement) {
    // A plain search for the text anywhere in the statement, not only at the start of a criterion.
    return LowerText(statement).find("data:") != std::string::npos;
}

TcriteriaEdit::TcriteriaEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setAcceptDrops(true);
}

void TcriteriaEdit::dragEnterEvent(QDragEnterEvent* event) {
    // The source is null for a drag from another program, so without the first test an unset
    // termSource would match such a drag.
    if (termSource != nullptr && event->source() == termSource)
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragEnterEvent(event);
}

// Qt asks again while the pointer moves, so the answer here has to agree with dragEnterEvent.
void TcriteriaEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (termSource != nullptr && event->source() == termSource)
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

// For a drag from the term list the event's own data is not used: the callback takes the term from
// the list. Other drops get the editor's normal treatment.
void TcriteriaEdit::dropEvent(QDropEvent* event) {
    if (termSource != nullptr && event->source() == termSource) {
        event->acceptProposedAction();
        if (OnTermDropped)
            OnTermDropped();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

TDlgFind::TDlgFind(nDataRead::TdataRead* reader, QWidget* parent) : QWidget(parent), m_reader(reader) {
    resize(520, 330);
    Label2 = new QLabel(reader ? "Terms (includes data terms)" : "Terms", this);
    Label2->setGeometry(8, 4, 220, 16);
    TermBox = new QListWidget(this);
    TermBox->setGeometry(8, 22, 220, 220);
    TermBox->setDragEnabled(true);
    auto* statementLabel = new QLabel("Criteria (one a line)", this);
    statementLabel->setGeometry(236, 4, 200, 16);
    CriteriaEdit = new TcriteriaEdit(this);
    CriteriaEdit->setGeometry(236, 22, 220, 120);
    CriteriaEdit->termSource = TermBox;
    Tick = new TtickBox(this);
    Tick->move(462, 22);
    Label1 = new QLabel("Type of search", this);
    Label1->setGeometry(236, 148, 200, 16);
    FindTypeList = new QComboBox(this);
    FindTypeList->setGeometry(236, 166, 276, 22);
    for (const TcombinationItem& combination : FindCombinations())
        FindTypeList->addItem(combination.item);
    auto* filesLabel = new QLabel("Files used in spatial criteria", this);
    filesLabel->setGeometry(236, 194, 220, 16);
    FileList = new QListWidget(this);
    FileList->setGeometry(236, 212, 200, 80);
    AddFileBut = new QPushButton("Add file", this);
    AddFileBut->setGeometry(440, 212, 72, 24);
    RemoveFileBut = new QPushButton("Remove file", this);
    RemoveFileBut->setGeometry(440, 240, 72, 24);
    RemoveFileBut->setEnabled(false);
    DataSetBut = new QPushButton("Add data set", this);
    DataSetBut->setGeometry(8, 250, 110, 24);
    // A data set can be chosen here only when the caller gave no reader.
    DataSetBut->setVisible(reader == nullptr);
    Label5 = new QLabel(this);
    Label5->setGeometry(8, 280, 220, 16);
    Label6 = new QLabel(this);
    Label6->setGeometry(8, 298, 220, 16);

    QObject::connect(TermBox, &QListWidget::itemDoubleClicked,
                     [this](QListWidgetItem* item) { AddTerm(item->text().toStdString()); });
    // Pressing a row to drag it makes it the current one, so the current item is the term being
    // dropped.
    CriteriaEdit->OnTermDropped = [this] {
        if (QListWidgetItem* item = TermBox->currentItem())
            AddTerm(item->text().toStdString());
    };
    QObject::connect(CriteriaEdit, &QPlainTextEdit::textChanged, [this] { CheckStatement(); });
    QObject::connect(FileList, &QListWidget::currentRowChanged,
                     [this](int row) { RemoveFileBut->setEnabled(row >= 0); });
    QObject::connect(AddFileBut, &QPushButton::clicked, [this] {
        std::string file;
        if (ChooseFile(kPickerSlot, file, "dra"))
            AddFile(file);
    });
    QObject::connect(RemoveFileBut, &QPushButton::clicked, [this] {
        // takeItem gives up ownership of the item, so it is deleted here; with no current row it
        // returns null and delete does nothing.
        delete FileList->takeItem(FileList->currentRow());
        CheckStatement();
    });
    QObject::connect(DataSetBut, &QPushButton::clicked, [this] { AddDataSetClick(); });
    RebuildTerms();
    ScaleControl(this);
    // The check comes last because it uses the tick, the file list and the combination list.
    // OKButton is still null at this point.
    CheckStatement();
}

// Defined here, where TdataRead is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the reader.
TDlgFind::~TDlgFind() = default;

void TDlgFind::RebuildTerms() {
    TermBox->clear();
    for (const std::string& term : FindTerms(m_reader))
        TermBox->addItem(QString::fromStdString(term));
}

std::string TDlgFind::Statement() const {
    std::vector<std::string> lines;
    std::istringstream text(CriteriaEdit->toPlainText().toStdString());
    std::string line;
    while (std::getline(text, line))
        lines.push_back(line);
    return JoinStatement(lines);
}

int TDlgFind::Combination() const {
    // No selection (-1) counts as the first entry, "and".
    const int index = std::max(0, FindTypeList->currentIndex());
    return FindCombinations()[static_cast<size_t>(index)].code;
}

// Recomputes everything from the widgets, so it may be called at any time after construction. The
// type of search is enabled by there being a statement at all, valid or not.
void TDlgFind::CheckStatement() {
    const std::string statement = Statement();
    // The validator learns only whether there are files, not which ones, so adding or removing a
    // file calls for a new check.
    m_valid = ValidateCriteria(m_reader, statement, FileList->count() > 0);
    // The cast relies on the constructor having made Tick a TtickBox; the header knows it only as
    // a QWidget because the type is local to this file.
    static_cast<TtickBox*>(Tick)->valid = m_valid;
    Tick->update();
    if (OKButton)
        OKButton->setEnabled(m_valid);
    Label1->setEnabled(!statement.empty());
    FindTypeList->setEnabled(!statement.empty());
}

void TDlgFind::AddTerm(const std::string& term) {
    const std::string line = StatementLineOfTerm(term);
    QString text = CriteriaEdit->toPlainText();
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    // Replacing the whole text fires textChanged, which runs CheckStatement. "Inside" plus the
    // term for area becomes "Inside" and "Area=" on two lines. Replacing it also clears the
    // editor's undo history.
    CriteriaEdit->setPlainText(text + QString::fromStdString(line));
}

void TDlgFind::AddFile(const std::string& file) {
    FileList->addItem(QString::fromStdString(file));
    CheckStatement();
}

void TDlgFind::AddDataSetClick() {
    std::string file, table, linkColumn;
    if (!ChooseLinkedTable(kPickerSlot, file, table, linkColumn, false))
        return;
    // The new reader stays local until it has opened its file, so a cancelled choice or a failed
    // open leaves the previous data set in use.
    auto reader = std::make_unique<nDataRead::TdataRead>();
    if (!reader->Open(file))
        return;
    if (!table.empty())
        reader->SelectTable(table);
    const int key = reader->ColumnIndex(linkColumn);
    // A link column that is not found (negative index) falls back to column 0. This precedes
    // RebuildTerms, which leaves the key column out.
    reader->SetKeyColumn(std::max(0, key));
    // The move destroys the reader opened before, to which m_reader may still point; nothing may
    // use m_reader until the next line has set it.
    m_ownReader = std::move(reader);
    m_reader = m_ownReader.get();
    RebuildTerms();
    DataSetBut->setText("Change data set");
    Label2->setText("Terms (includes data terms)");
    FitLabelText(Label5, file);
    Label6->setText(LowerText(ExtensionOf(file)).ends_with("dbf") ? QString()
                                                                  : QString::fromStdString(table));
    CheckStatement();
}

void TDlgFind::WriteStep(const std::string& scriptFile, const std::string& section) const {
    IniWriteText(scriptFile, section, "criteria", Statement());
    // The names count from 1 while the list counts from 0: two files give "files" = 2, "file 1"
    // and "file 2".
    IniWriteInteger(scriptFile, section, "files", FileList->count());
    for (int i = 0; i < FileList->count(); ++i)
        IniWriteText(scriptFile, section, "file " + std::to_string(i + 1),
                     FileList->item(i)->text().toStdString());
    const int index = std::max(0, FindTypeList->currentIndex());
    IniWriteText(scriptFile, section, "combination", FindCombinations()[static_cast<size_t>(index)].word);
    const bool data = DataFind();
    IniWriteText(scriptFile, section, "data find", data ? "yes" : "no");
    // The data keys are written only when the statement names data and there is a reader to take
    // them from. The link is stored as a column number, not a name.
    if (data && m_reader != nullptr) {
        IniWriteText(scriptFile, section, "data file", m_reader->FileName);
        IniWriteText(scriptFile, section, "data table", m_reader->TableName);
        IniWriteInteger(scriptFile, section, "data link", m_reader->KeyColumn);
    }
}

bool AskFindCriteria(nDataRead::TdataRead* reader, const std::string& scriptFile,
                     const std::string& section) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Search by criteria"));
    dialog.SetSizeable(true);
    auto* frame = new TDlgFind(reader);
    dialog.PlaceFrame(frame);
    frame->OKButton = dialog.OKBut;
    // The constructor's check ran before the frame knew the dialog's OK button, so it is repeated
    // to give the button its first state.
    frame->CheckStatement();
    if (dialog.exec() != mrOk)
        return false;
    frame->WriteStep(scriptFile, section);
    return true;
}
