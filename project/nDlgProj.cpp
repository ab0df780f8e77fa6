// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgProj.h"

#include "app/MapCommands.h"
#include "base/DateTime.h"
#include "base/bPolyIni.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUtils.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <vector>

namespace {

// Puts a project's descriptive entries into edit controls and carries the user's changes back to
// the project file. The constructor builds the controls and connects their signals, and Load fills
// them with m_loading set, which makes the change handlers return early. After that the title,
// author, organization and date handlers write their key and post kProjectChanged, while the
// memo's handler only posts. The memo's text waits for SaveNotes, which the destructor calls once
// a file has been loaded.
constexpr int kDesignedWidth = 410;
constexpr int kDesignedHeight = 262;
constexpr int kEditLeft = 90;

// Keys count from 1, so a caller with a zero-based index adds one first.
std::string LineKey(int k) {
    return "line " + std::to_string(k);
}

QDate QDateOf(TDateTime date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return QDate(year, month, day);
}

// The memo's lines as a list of texts holds them: a last line break starts no line.
std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    const QString text = memo->toPlainText();
    // Splitting an empty text would still give one empty piece; returning here makes an empty memo
    // count as no lines.
    if (text.isEmpty())
        return lines;
    // With "a", break, "b", break the split gives "a", "b" and an empty piece, and the pop below
    // leaves two lines. A lone line break leaves one blank line.
    for (const QString& line : text.split('\n'))
        lines.push_back(line.toStdString());
    if (text.endsWith('\n'))
        lines.pop_back();
    return lines;
}

} // namespace

TdlgProj::TdlgProj(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("dlgProj"));
    resize(kDesignedWidth, kDesignedHeight);
    const auto label = [this](int top) {
        // The caption is 16 high and the edit beside it 22, so the offset of 3 centres one on the
        // other.
        auto* caption = new QLabel(this);
        caption->setGeometry(8, top + 3, kEditLeft - 12, 16);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return caption;
    };
    const auto edit = [this](int top, const char* name) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setGeometry(kEditLeft, top, kDesignedWidth - kEditLeft - 8, 22);
        return line;
    };
    TitleLabel = label(8);
    Title = edit(8, "Title");
    AuthorLabel = label(36);
    Author = edit(36, "Author");
    Label1 = label(64);
    OrgEdit = edit(64, "OrgEdit");
    DateLabel = label(92);
    Date = new QDateEdit(this);
    Date->setObjectName(QStringLiteral("Date"));
    Date->setGeometry(kEditLeft, 92, 140, 22);
    Date->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    Date->setCalendarPopup(true);
    Label2 = label(120);
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setGeometry(kEditLeft, 120, kDesignedWidth - kEditLeft - 8, kDesignedHeight - 128);
    // Qt emits textChanged for setText from code as well as for typing, so the handlers need
    // m_loading to tell filling from editing.
    QObject::connect(Title, &QLineEdit::textChanged, this, [this] { TitleChange(); });
    QObject::connect(Author, &QLineEdit::textChanged, this, [this] { AuthorChange(); });
    QObject::connect(OrgEdit, &QLineEdit::textChanged, this, [this] { OrgEditChange(); });
    QObject::connect(Date, &QDateEdit::dateChanged, this, [this] { DateChange(); });
    QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this] { memoChange(); });
    MarkAsFrame(this);
    // Comes last, when every child already has its designed geometry.
    ScaleControl(this);
}

TdlgProj::~TdlgProj() {
    // A page that was never loaded has no file to write the notes to.
    if (!m_file.empty())
        SaveNotes("Project");
}

void TdlgProj::Load(const std::string& projectFile) {
    m_file = projectFile;
    m_loading = true;
    TitleLabel->setText(QString::fromStdString(TextOfId(9344, "Title")));
    AuthorLabel->setText(QString::fromStdString(TextOfId(9345, "Author")));
    DateLabel->setText(QString::fromStdString(TextOfId(9346, "Date")));
    Label1->setText(QStringLiteral("Organization"));
    Label2->setText(QStringLiteral("Notes"));
    const std::string unknown = TextOfId(9675, "unknown");
    std::string value;
    IniTextOr(m_file, "Project", "title", value, unknown);
    Title->setText(QString::fromStdString(value));
    IniTextOr(m_file, "Project", "author", value, unknown);
    Author->setText(QString::fromStdString(value));
    IniTextOr(m_file, "Project", "Organization", value, "");
    OrgEdit->setText(QString::fromStdString(value));
    // A date that does not read as day/month/year shows today, and is kept until changed.
    std::string dateText;
    IniText(m_file, "Project", "date", dateText);
    TDateTime date = Today();
    // The parser takes date by reference, so today is set again after a failure whatever it left
    // there.
    if (!DayMonthYearToDate(dateText, date))
        date = Today();
    Date->setDate(QDateOf(date));
    const int lines = IniCountWithin(m_file, "Project", IniColour(m_file, "Project", "lines"));
    if (lines > 0) {
        memo->clear();
        std::string text;
        for (int k = 1; k <= lines; ++k) {
            IniText(m_file, "Project", LineKey(k), value);
            // A stored "none" shows as a blank line: "a", "none", "b" become three memo lines with
            // the middle one empty.
            text += (k > 1 ? "\n" : "") + (value == "none" ? std::string() : value);
        }
        memo->setPlainText(QString::fromStdString(text));
    }
    m_loading = false;
}

void TdlgProj::SaveNotes(const std::string& section) {
    const int stored = IniCountWithin(m_file, section, IniColour(m_file, section, "lines"));
    if (stored > 0) {
        for (int k = 1; k <= stored; ++k)
            IniDeleteKey(m_file, section, LineKey(k));
        IniDeleteKey(m_file, section, "lines");
    }
    const std::vector<std::string> lines = MemoLines(memo);
    // An empty memo leaves the section without a "lines" key rather than with a count of 0.
    if (lines.empty())
        return;
    IniWriteInteger(m_file, section, "lines", static_cast<int64_t>(lines.size()));
    for (size_t k = 0; k < lines.size(); ++k)
        IniWriteText(m_file, section, LineKey(static_cast<int>(k) + 1), lines[k]);
}

void TdlgProj::TitleChange() {
    if (m_loading)
        return;
    IniWriteText(m_file, "Project", "Title", Title->text().toStdString());
    PostCommand(kProjectChanged, 0);
}

void TdlgProj::AuthorChange() {
    if (m_loading)
        return;
    IniWriteText(m_file, "Project", "Author", Author->text().toStdString());
    PostCommand(kProjectChanged, 0);
}

void TdlgProj::OrgEditChange() {
    if (m_loading)
        return;
    IniWriteText(m_file, "Project", "Organization", OrgEdit->text().toStdString());
    PostCommand(kProjectChanged, 0);
}

void TdlgProj::DateChange() {
    if (m_loading)
        return;
    // Goes through TDateTime so that the text comes from DayMonthYearText, the counterpart of the
    // DayMonthYearToDate that Load reads with.
    const QDate date = Date->date();
    IniWriteText(m_file, "Project", "Date",
                 DayMonthYearText(EncodeDate(date.year(), date.month(), date.day())));
    PostCommand(kProjectChanged, 0);
}

void TdlgProj::memoChange() {
    if (m_loading)
        return;
    // Only flags the change; the text itself stays in the memo until SaveNotes runs.
    PostCommand(kProjectChanged, 0);
}
