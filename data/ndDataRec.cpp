// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataRec.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndColumn.h"
#include "data/ndDataFind.h"
#include "data/ndDataValues.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

namespace {

// Shows one record as rows of caption, editor and unit above a navigation bar, and writes edits to
// the reader as they are made. BuildEditors makes the widgets, ShowRecord moves to a row and
// RefreshValues refills the editors. Record turns the row into a record number through the find
// page when there is one, so the page follows the found set. Editors is indexed by column number,
// and hidden columns keep an empty entry. While m_refreshing is on, the change handlers ignore
// what the code itself puts into the boxes.
constexpr int kPanelHeight = 25;
constexpr int kLine = 25;
const QColor kDarkGrey(64, 64, 64);
const QColor kFormulaBackground(255, 255, 220);
const QColor kReadOnlyBackground(245, 245, 245);

// The glyphs of the two navigation buttons: an arrow to the left ("GOBACK") or the right.
QPixmap NavigationGlyph(bool back) {
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    // The arrows mirror each other about x = 8: the tips lie at 3 and 13, the bases at 12 and 4.
    QPolygon arrow = back ? QPolygon({QPoint(3, 8), QPoint(12, 2), QPoint(12, 14)})
                          : QPolygon({QPoint(13, 8), QPoint(4, 2), QPoint(4, 14)});
    painter.drawPolygon(arrow);
    return glyph;
}

void ColourBox(QWidget* box, const QColor& text, const QColor& background) {
    // Starts from the box's own palette so that the other colour roles keep their values.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, background);
    box->setPalette(palette);
}

} // namespace

TDataRec::TDataRec(QWidget* parent) : QWidget(parent) {
    resize(321, 233);
    Scroll = new QScrollArea(this);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroll->setWidgetResizable(false);
    // Made without a parent; setWidget hands it to the scroll area, which then owns it.
    ScrollContent = new QWidget;
    Scroll->setWidget(ScrollContent);
    Panel1 = new QLabel(this);
    Panel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel1->setFrameShape(QFrame::Panel);
    // The buttons and the number box are children of the panel, so PlacePanel gives their
    // positions relative to it. The panel's text is aligned right, away from them.
    Backbut = new QToolButton(Panel1);
    Backbut->setIcon(NavigationGlyph(true));
    Backbut->setToolTip("Previous record");
    forebut = new QToolButton(Panel1);
    forebut->setIcon(NavigationGlyph(false));
    forebut->setToolTip("Next record");
    numedit = new QLineEdit(Panel1);
    QObject::connect(Backbut, &QToolButton::clicked, this, [this] { BackbutClick(); });
    QObject::connect(forebut, &QToolButton::clicked, this, [this] { forebutClick(); });
    QObject::connect(numedit, &QLineEdit::textChanged, this, [this] { numeditChange(); });
    PlacePanel();
}

// The editors are deleted while their parent still exists. Each one leaves its parent's child list
// as it goes, so Qt does not delete it a second time with the page.
TDataRec::~TDataRec() {
    FreeEditors();
}

// On the 321 by 233 page the scroll area gets 208 pixels and the panel starts at y = 208. A page
// lower than the panel gives a scroll area of height 0, not a negative one.
void TDataRec::PlacePanel() {
    Scroll->setGeometry(0, 0, width(), std::max(0, height() - kPanelHeight));
    Panel1->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    Backbut->setGeometry(1, 1, 23, 23);
    forebut->setGeometry(24, 1, 23, 23);
    numedit->setGeometry(50, 2, 49, 21);
}

// Without a reader or settings every column is shown; otherwise only the value "no" hides one. The
// key holds the column's own name, not its alias: column "Area" is looked up as "display-Area".
bool TDataRec::IsColumnShown(int column) const {
    if (m_reader == nullptr || SettingsFile.empty() || SettingsSection.empty())
        return true;
    std::string name, value;
    m_reader->ColumnName(column, name);
    IniLower(SettingsFile, SettingsSection, "display-" + name, value);
    return value != "no";
}

// Deleting the null pointers of hidden columns does nothing. The list is emptied so that no
// pointer to a deleted widget is left.
void TDataRec::FreeEditors() {
    for (Entry& entry : Editors) {
        delete entry.caption;
        delete entry.unit;
        delete entry.editor;
    }
    Editors.clear();
}

void TDataRec::BuildEditors(nDataRead::TdataRead* reader) {
    // Set before the loop because IsColumnShown reads it. A null reader still clears the old
    // editors and leaves the page empty.
    m_reader = reader;
    FreeEditors();
    if (reader == nullptr)
        return;
    const int columns = reader->ColumnCount();
    // One entry per column, hidden ones included, so that a column number can index the list
    // directly.
    Editors.assign(static_cast<size_t>(columns), Entry{});
    // Only ever switches the flag on, so a page already set to read-only stays so with a writable
    // reader.
    if (reader->IsReadOnly())
        ReadOnly = true;
    QFont pageFont = font();
    if (!FontName.isEmpty())
        pageFont.setFamily(FontName);
    const int32_t record = Record();
    // The rows are placed in design pixels: the page's width as it was designed.
    const double factor = ScreenScalingFactor > 0 ? ScreenScalingFactor : 1.0;
    // At a factor of 2 a page 642 pixels wide is laid out as 321. A factor of zero or less counts
    // as 1, which also avoids dividing by zero.
    const int designWidth = static_cast<int>(std::lround(width() / factor));
    // Counts the rows placed, apart from the column number, so hidden columns leave no gaps.
    int line = 0;
    std::string name, text;
    for (int column = 0; column < columns; ++column) {
        if (!IsColumnShown(column))
            continue;
        Entry& entry = Editors[static_cast<size_t>(column)];
        reader->ColumnName(column, name);
        std::string caption = name;
        if (!SettingsFile.empty() && !SettingsSection.empty()) {
            // The alias changes only the caption; an empty one or "none" keeps the column name.
            std::string alias;
            IniText(SettingsFile, SettingsSection, "Alias-" + name, alias);
            if (!alias.empty() && alias != "none")
                caption = alias;
        }
        entry.caption = new QLabel(QString::fromStdString(caption), ScrollContent);
        entry.caption->setGeometry(0, kLine * line + 8, 100, 24);
        entry.caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
        entry.caption->setFont(pageFont);
        const int kind = reader->ColumnKind(column);
        int editorWidth = 85;
        // Text boxes take the spare width: a page of 321 gives 146. On one of 260 the 85 left over
        // is below 95, so the fixed 85 is used.
        if (kind == 1) {
            editorWidth = designWidth - 175;
            if (editorWidth < 95)
                editorWidth = 85;
        }
        // Eight rows need 8 * 25 + 8 = 208 pixels, all that the 233-pixel page has above its
        // panel. From the ninth row (225 > 206) the editors are 16 pixels narrower, which leaves
        // room for the vertical scroll bar.
        if ((line + 1) * kLine > 206)
            editorWidth -= 16;
        QWidget* editor = nullptr;
        // Kinds 1, 3, 4 and 6 get a text box, 5 a check box and 9 a date box; a column of another
        // kind shows its caption only and keeps a null editor.
        if (kind == 1 || kind == 3 || kind == 4 || kind == 6) {
            auto* box = new QLineEdit(ScrollContent);
            box->setFont(pageFont);
            const bool formula = reader->ColumnHasFormula(column);
            // A formula column is locked even on a writable page. Its background tells it from a
            // box that is merely read-only, and wins when both apply.
            if (ReadOnly || formula) {
                box->setReadOnly(true);
                ColourBox(box, kDarkGrey, formula ? kFormulaBackground : kReadOnlyBackground);
            }
            reader->GetDisplayText(column, record, text);
            box->setText(QString::fromStdString(text));
            // Connected after the first text is set, so filling the box does not count as an edit;
            // the check box and the date box follow the same order.
            QObject::connect(box, &QLineEdit::textChanged, this, [this, box] { EditChanged(box); });
            editor = box;
            std::string unit;
            if (kind == 1)
                unit = reader->ColumnWidth(column) > 255
                           ? "text"
                           : "Max: " + std::to_string(reader->ColumnWidth(column));
            else
                unit = ColumnKindName(kind);
            if (reader->ColumnIsPercent(column))
                unit += " %";
            if (formula)
                unit += " (automatic)";
            // The right edge of the editor: a width of 85 gives 195, so the unit label starts at
            // 199 and is 125 wide.
            const int right = 110 + editorWidth;
            entry.unit = new QLabel(QString::fromStdString(unit), ScrollContent);
            entry.unit->setGeometry(right + 4, kLine * line + 8, std::max(0, 320 - right), 24);
            entry.unit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            QPalette palette = entry.unit->palette();
            palette.setColor(QPalette::WindowText, kDarkGrey);
            entry.unit->setPalette(palette);
        } else if (kind == 5) {
            auto* box = new QCheckBox(ScrollContent);
            box->setChecked(reader->GetBoolean(column, record));
            box->setEnabled(!ReadOnly);
            QObject::connect(box, &QCheckBox::clicked, this,
                             [this, column](bool checked) { BooleanChanged(column, checked); });
            editor = box;
        } else if (kind == 9) {
            auto* box = new QDateEdit(ScrollContent);
            box->setCalendarPopup(true);
            box->setDisplayFormat("d/M/yyyy");
            box->setDate(DateBoxDateOf(reader->GetDate(column, record)));
            box->setEnabled(!ReadOnly);
            QObject::connect(box, &QDateEdit::dateChanged, this, [this, column] { DateChanged(column); });
            editor = box;
        }
        if (editor != nullptr) {
            // EditChanged receives only the box and finds its column through this property.
            editor->setProperty("column", column);
            editor->setGeometry(110, kLine * line + 4, editorWidth, 21);
            // Qt keeps a child added to an already visible parent hidden until it is shown.
            editor->show();
            entry.editor = editor;
        }
        entry.caption->show();
        if (entry.unit != nullptr)
            entry.unit->show();
        ++line;
    }
    // The rows are laid out in design pixels and scaled to the screen once, as they are made.
    ScrollContent->resize(std::max(320, designWidth - 20), kLine * line + 8);
    ScaleControl(ScrollContent);
}

// Without a find page the row is itself the record number.
int32_t TDataRec::Record() const {
    return m_find != nullptr ? m_find->RecordOf(m_row) : m_row;
}

// The row is not checked here, so callers keep it in range: RefreshValues disables the button that
// would leave the rows, and numeditChange tests the typed number.
void TDataRec::ShowRecord(int row) {
    m_row = row;
    const int rows = m_find != nullptr ? m_find->RowCount() : (m_reader ? m_reader->RecordCount() : 0);
    QString text = QString("record %1 / %2 ").arg(row + 1).arg(rows);
    // The second pair is the place in the whole table: the first of 3 found rows, being record 41
    // of 200, reads "record 1 / 3 Found records (42 / 200)".
    if (m_find != nullptr && m_find->FoundSetActive())
        text = QString("record %1 / %2 Found records (%3 / %4) ")
                   .arg(row + 1)
                   .arg(rows)
                   .arg(Record() + 1)
                   .arg(m_reader ? m_reader->RecordCount() : 0);
    Panel1->setText(text);
    // Setting the text raises textChanged; without the flag, a number box holding the focus would
    // call ShowRecord again from inside this call.
    m_refreshing = true;
    numedit->setText(QString::number(row + 1));
    m_refreshing = false;
    RefreshAll();
}

void TDataRec::RefreshAll() {
    RefreshValues(-1);
}

// With -1 every editor is refilled. After an edit the edited column is passed, and only the other
// columns with a formula are refilled, since their results may depend on it.
void TDataRec::RefreshValues(int skipColumn) {
    const int rows = m_find != nullptr ? m_find->RowCount() : (m_reader ? m_reader->RecordCount() : 0);
    // With 5 rows the button goes off at row 4; with no rows, 0 < -1 fails and it is off at once.
    forebut->setEnabled(m_row < rows - 1);
    Backbut->setEnabled(m_row > 0);
    if (m_reader == nullptr)
        return;
    const int32_t record = Record();
    m_refreshing = true;
    std::string text;
    for (size_t column = 0; column < Editors.size(); ++column) {
        // Hidden columns and kinds without an editor have nothing to fill.
        QWidget* editor = Editors[column].editor;
        if (editor == nullptr)
            continue;
        const int c = static_cast<int>(column);
        if (skipColumn != -1 && (c == skipColumn || !m_reader->ColumnHasFormula(c)))
            continue;
        if (auto* check = dynamic_cast<QCheckBox*>(editor))
            check->setChecked(m_reader->GetBoolean(c, record));
        else if (auto* date = dynamic_cast<QDateEdit*>(editor))
            date->setDate(DateBoxDateOf(m_reader->GetDate(c, record)));
        else if (auto* box = dynamic_cast<QLineEdit*>(editor)) {
            m_reader->GetDisplayText(c, record, text);
            box->setText(QString::fromStdString(text));
        }
    }
    m_refreshing = false;
    // Called once the flag is off and the editors hold their values, also after the partial
    // refresh that follows an edit.
    if (OnRecordShown)
        OnRecordShown(*this);
}

void TDataRec::EditChanged(QLineEdit* box) {
    // Only typing in the focused box counts as an edit.
    if (m_refreshing || !box->hasFocus() || m_reader == nullptr || ReadOnly)
        return;
    const int column = box->property("column").toInt();
    const int32_t record = Record();
    const std::string text = box->text().toStdString();
    const int kind = m_reader->ColumnKind(column);
    if (kind == 1) {
        // Stored at every keystroke, so the formula columns refreshed next already see the new
        // text.
        m_reader->SetText(column, record, text);
        RefreshValues(column);
    } else if (kind == 3 || kind == 4) {
        int64_t value = 0;
        // While the text does not read as a whole number the stored value stays as it was.
        if (WholeNumberOfBox(text, value))
            m_reader->SetInteger(column, record, value);
    } else if (kind == 6) {
        double value = 0;
        if (NumberOfBox(text, value)) {
            m_reader->SetReal(column, record, value);
            // The box being typed in is left out, so an unfinished "1." on the way to "1.5" is not
            // replaced by the stored number's display text.
            RefreshValues(column);
        }
    }
    Modified = true;
}

// Reached through clicked, which setChecked does not raise, so it runs for the user's clicks and
// not for a refill.
void TDataRec::BooleanChanged(int column, bool state) {
    if (m_refreshing || m_reader == nullptr || ReadOnly)
        return;
    m_reader->SetBoolean(column, Record(), state);
}

void TDataRec::DateChanged(int column) {
    // Unlike clicked, dateChanged is also raised by setDate, so it is m_refreshing that keeps a
    // refill from writing to the record it has just read.
    if (m_refreshing || m_reader == nullptr || ReadOnly)
        return;
    auto* box = dynamic_cast<QDateEdit*>(Editors[static_cast<size_t>(column)].editor);
    if (box != nullptr)
        m_reader->SetDate(column, Record(), DayNumberOfDateBox(box->date()));
}

void TDataRec::forebutClick() {
    ShowRecord(m_row + 1);
}

void TDataRec::BackbutClick() {
    ShowRecord(m_row - 1);
}

void TDataRec::numeditChange() {
    if (m_refreshing || !numedit->hasFocus())
        return;
    int32_t number = 0;
    const int rows = m_find != nullptr ? m_find->RowCount() : (m_reader ? m_reader->RecordCount() : 0);
    // Typed numbers count from 1. With 20 rows, typing 12 shows record 1 and then record 12; 0, 21
    // or a text that is no number leaves the page where it is.
    if (ParseInteger(numedit->text().toStdString(), number) && number >= 1 && number <= rows)
        ShowRecord(number - 1);
}

// Works on the editors BuildEditors has made, so it has to be called again after a rebuild. Kind 1
// shows the area unit and kind 2 the length unit; kind 3 only greys the box, and other kinds
// change nothing.
void TDataRec::MarkAutomaticField(int column, int kind) {
    if (column < 0 || static_cast<size_t>(column) >= Editors.size() || !IsColumnShown(column))
        return;
    Entry& entry = Editors[static_cast<size_t>(column)];
    if (entry.editor == nullptr || kind < 1 || kind > 3)
        return;
    entry.editor->setEnabled(false);
    ColourBox(entry.editor, kDarkGrey, kReadOnlyBackground);
    if (entry.unit != nullptr && kind == 1)
        entry.unit->setText(QString::fromStdString(AreaUnitName()));
    else if (entry.unit != nullptr && kind == 2)
        entry.unit->setText(QString::fromStdString(LengthUnitName()));
}

void TDataRec::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePanel();
    if (m_reader == nullptr || m_reader->ColumnCount() == 0)
        return;
    for (size_t column = 0; column < Editors.size(); ++column) {
        Entry& entry = Editors[column];
        auto* box = dynamic_cast<QLineEdit*>(entry.editor);
        // Only text columns follow the page width; the other editors keep the size they were built
        // with.
        if (box == nullptr || m_reader->ColumnKind(static_cast<int>(column)) != 1)
            continue;
        box->resize(std::max(20, width() - 170), box->height());
        if (!box->isEnabled())
            ColourBox(box, QColor(0, 0, 255), kReadOnlyBackground);
        // A QRect's right() is its last pixel, so 1 is added to reach the edge, then the same gap
        // of 4 that BuildEditors uses.
        if (entry.unit != nullptr)
            entry.unit->move(box->geometry().right() + 1 + 4, entry.unit->y());
    }
    // The height depends only on the number of rows, so the one set by BuildEditors is kept.
    ScrollContent->resize(std::max(320, width() - 20), ScrollContent->height());
}
