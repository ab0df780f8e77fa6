// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecPoints.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/ndDataTab.h"
#include "platform/KeyState.h"
#include "vector/btypes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <vector>

namespace {

// Entries in front of the columns in the optional lists.
constexpr int kNoneEntries = 1;
// The direction lists hold two fixed choices ahead of the columns, so an index of 2 or more stands
// for column index - 2: index 3 is column 1. FillLists must put exactly two entries in front.
constexpr int kDirectionEntries = 2;

// In the order of TangleLayout, because the list index is passed to ParseAngle as the layout.
// Moving a line here without the enum would read coordinates by the wrong rule.
const char* const kLayouts[] = {
    "Integer or decimal number",           "degrees and minutes dddmm.mmm",
    "degrees and minutes ddd:mm.mmm",      "degrees and minutes  ddd\u00b0mm.mmm'",
    "deg, min, sec  dddmmss.sss",          "deg, min, sec  ddd:mm:ss.sss",
    "deg, min, sec  ddd\u00b0mm'ss.sss\"",
};

bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// The fields of the text: runs of digits and points, in order.
std::vector<std::string> Fields(const std::string& text) {
    // The bytes of a UTF-8 degree sign are neither digits nor points, so they split fields just as
    // a colon does. A run of separators gives no empty field.
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (IsNumberCharacter(c)) {
            field += c;
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

double Real(const std::string& text) {
    return static_cast<double>(NumberOrZero(text));
}

double Whole(const std::string& text) {
    return LeadingInteger(text);
}

std::string Field(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

// Packed layouts: the degrees stand before the last `width` digits in front of the point.
void SplitPacked(const std::string& digits, size_t width, std::string& degrees, std::string& rest) {
    // Without a point, the whole text counts as standing before it. With width 2, "12345.5" has
    // its point at 5 and splits at 3 into "123" and "45.5". With fewer digits than the width the
    // degrees stay empty.
    const size_t point = std::min(digits.find('.'), digits.size());
    const size_t split = point >= width ? point - width : 0;
    degrees = digits.substr(0, split);
    rest = digits.substr(split);
}

QComboBox* AddList(QWidget* parent, const char* label, int y) {
    auto* caption = new QLabel(QString::fromUtf8(label), parent);
    caption->setGeometry(8, y + 3, 250, 17);
    auto* list = new QComboBox(parent);
    list->setGeometry(262, y, 230, 24);
    return list;
}

} // namespace

double ParseAngle(const std::string& text, int layout) {
    // Leaves before the sign handling, which is for the layouts that lose their "-" in Fields.
    if (layout == AngleNumber)
        return Real(text);
    // The sign is taken from the whole text, since Fields drops it. It is applied to the finished
    // value because the degrees cannot carry it: "-0:30" gives 0 + 30 / 60 and then -0.5. The
    // hyphens in "12-30-00" stand after a digit and only separate.
    const size_t firstDigit = text.find_first_of("0123456789");
    const size_t minus = text.find('-');
    const bool negative =
        minus != std::string::npos && (firstDigit == std::string::npos || minus < firstDigit);
    const std::vector<std::string> fields = Fields(text);
    // The packed layouts need one run of digits, so the fields are joined again: "123 45.5"
    // becomes "12345.5", read as 123 degrees and 45.5 minutes.
    std::string packed;
    for (const std::string& field : fields)
        packed += field;
    double value = 0;
    std::string degrees, rest;
    switch (layout) {
    case AngleDegMinPacked:
        SplitPacked(packed, 2, degrees, rest);
        value = Whole(degrees) + Real(rest) / 60;
        break;
    case AngleDegMinColon:
    case AngleDegMinMarks:
        value = Whole(Field(fields, 0)) + Real(Field(fields, 1)) / 60;
        break;
    case AngleDegMinSecPacked:
        SplitPacked(packed, 4, degrees, rest);
        // Two digits of minutes come first and the seconds follow: "1234530.0" gives 123, "45" and
        // "30.0", so 123 + 0.75 + 0.00833 = 123.75833.
        value = Whole(degrees) + Real(rest.substr(0, 2)) / 60 +
                Real(rest.size() > 2 ? rest.substr(2) : "") / 3600;
        break;
    case AngleDegMinSecColon:
    case AngleDegMinSecMarks:
        value = Whole(Field(fields, 0)) + Real(Field(fields, 1)) / 60 + Real(Field(fields, 2)) / 3600;
        break;
    default:
        value = Real(text);
        return value;
    }
    return negative ? -value : value;
}

bool PositiveSideOfField(int kind, const std::string& text, bool logical, double number) {
    switch (kind) {
    case 1: {
        const std::string lower = LowerText(BasicTrimBlanks(text));
        // Blank or unknown text counts as positive, since only these four words turn the
        // coordinate round.
        return !(lower == "west" || lower == "w" || lower == "south" || lower == "s");
    }
    case 5:
        return logical;
    case 3:
    case 6:
        return number > 0;
    default:
        return true;
    }
}

TVecPoints::TVecPoints(QWidget* parent) : QFrame(parent), m_table(std::make_unique<nDataRead::TdataRead>()) {
    setObjectName("TVecPoints");
    resize(500, 300);
    IdColumn = AddList(this, "Column containing the object ID", 8);
    XColumn = AddList(this, "Column containing the X ordinate", 40);
    YColumn = AddList(this, "Column containing the Y ordinate", 72);
    LabelColumn = AddList(this, "Column containing the display label", 104);
    StyleColumn = AddList(this, "Column containing the style number", 136);
    XDirection = AddList(this, "Column indicating direction of X (if any)", 168);
    YDirection = AddList(this, "Column indicating direction of Y (if any)", 200);
    Format = AddList(this, "Format of X and Y ordinates", 232);
    for (const char* layout : kLayouts)
        Format->addItem(QString::fromUtf8(layout));
    PreviewData = new QPushButton("Preview data", this);
    PreviewData->setGeometry(8, 266, 110, 25);
    connect(PreviewData, &QPushButton::clicked, this, [this] {
        if (m_table->ColumnCount() > 0)
            ShowTableViewer(*m_table);
    });
}

// Defined here, where TdataRead is a complete type. The header only declares it, and a unique_ptr
// cannot delete an incomplete type.
TVecPoints::~TVecPoints() = default;

bool TVecPoints::OpenTable(const std::string& fileName, const std::string& tableName) {
    const bool opened = Reopen(fileName, tableName);
    FillLists();
    return opened;
}

// Reading starts over at record 0 even if the opening fails. The lists are left alone, so their
// indexes must still fit the columns; a table with other columns needs OpenTable.
bool TVecPoints::Reopen(const std::string& fileName, const std::string& tableName) {
    m_record = 0;
    if (!m_table->Open(fileName))
        return false;
    m_table->SelectTable(tableName);
    return m_table->ColumnCount() > 0;
}

void TVecPoints::FillLists() {
    QStringList columns;
    for (int i = 0; i < m_table->ColumnCount(); ++i) {
        std::string name;
        m_table->ColumnName(i, name);
        columns << QString::fromStdString(UpperText(name));
    }
    auto fill = [&columns](QComboBox* list, const QStringList& front,
                           std::initializer_list<const char*> defaults) {
        list->clear();
        list->addItems(front);
        list->addItems(columns);
        list->setCurrentIndex(0);
        // The names are tried in order of preference: "X" is taken even when "LONG" stands earlier
        // in the table. The fixed entries shift the index, so "LABEL" in column 2 is list entry 3.
        // Without a match the first entry stays, which is a column for ID, X and Y and "[none]"
        // for label and style.
        for (const char* name : defaults) {
            const int at = columns.indexOf(QString(name));
            if (at >= 0) {
                list->setCurrentIndex(static_cast<int>(front.size()) + at);
                break;
            }
        }
    };
    fill(IdColumn, {}, {"ID"});
    fill(XColumn, {}, {"X", "LONG"});
    fill(YColumn, {}, {"Y", "LAT"});
    fill(LabelColumn, {"[none]"}, {"LABEL", "CAPTION"});
    fill(StyleColumn, {"[none]"}, {"STYLE"});
    fill(XDirection, {"[assume positive is East]", "[assume positive is West]"}, {});
    fill(YDirection, {"[assume positive is North]", "[assume positive is South]"}, {});
    Format->setCurrentIndex(0);
}

double TVecPoints::ParseAngle(const std::string& text) const {
    // The leading :: reaches the free function; unqualified, the name would find only this member,
    // which takes one argument.
    return ::ParseAngle(text, Format->currentIndex());
}

bool TVecPoints::PositiveSide(int column, int32_t record) {
    const int kind = m_table->ColumnKind(column);
    std::string text;
    bool logical = false;
    double number = 0;
    if (kind == 1)
        m_table->GetText(column, record, text);
    else if (kind == 5)
        logical = m_table->GetBoolean(column, record);
    else if (kind == 3 || kind == 6)
        number = m_table->GetNumber(column, record);
    return PositiveSideOfField(kind, text, logical, number);
}

double TVecPoints::Ordinate(QComboBox* column, QComboBox* direction) {
    const int index = column->currentIndex();
    double value = 0;
    if (Format->currentIndex() == AngleNumber) {
        value = m_table->GetNumber(index, m_record);
    } else {
        std::string text;
        m_table->GetText(index, m_record, text);
        value = ParseAngle(text);
    }
    const int way = direction->currentIndex();
    // Entry 1 turns every value round; from entry 2 on, a field of the record decides. The sign is
    // flipped, not set, so -5 with "W" in the direction column becomes 5.
    if (way == 1 || (way >= kDirectionEntries && !PositiveSide(way - kDirectionEntries, m_record)))
        value = -value;
    return value;
}

bool TVecPoints::ReadPoint(gobRec* obj) {
    // Escape leaves m_record where it is, so CurrentRecord and PercentRead still tell how far the
    // reading came.
    if (m_record >= m_table->RecordCount() || platform::IsKeyDown(platform::KeyEscape))
        return false;
    ResetObjectRecord(obj);
    obj->kind = ObjectPoint;
    std::string text;
    m_table->GetText(IdColumn->currentIndex(), m_record, text);
    SetObjectString(obj->id, text);
    const double x = Ordinate(XColumn, XDirection);
    const double y = Ordinate(YColumn, YDirection);
    AddObjectNode(obj, x, y);
    if (LabelColumn->currentIndex() >= kNoneEntries) {
        m_table->GetText(LabelColumn->currentIndex() - kNoneEntries, m_record, text);
        SetObjectString(obj->name, text);
    }
    if (StyleColumn->currentIndex() >= kNoneEntries)
        obj->styleNumber = static_cast<int32_t>(
            std::lround(m_table->GetNumber(StyleColumn->currentIndex() - kNoneEntries, m_record)));
    ++m_record;
    return true;
}

// Only widens the values passed in, so the caller must set starting values; an empty table leaves
// them unchanged. Ordinate reads at m_record, so the scan borrows ReadPoint's counter, and a scan
// in the middle of reading makes the reading start over.
void TVecPoints::ScanExtents(double& xmin, double& ymin, double& xmax, double& ymax) {
    m_record = 0;
    while (m_record < m_table->RecordCount()) {
        // Escape ends the reading, not the scan: every record counts for the extents.
        const double x = Ordinate(XColumn, XDirection);
        const double y = Ordinate(YColumn, YDirection);
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
        xmax = std::max(xmax, x);
        ymax = std::max(ymax, y);
        ++m_record;
    }
    m_record = 0;
}

int TVecPoints::PercentRead() const {
    const int32_t count = m_table->RecordCount();
    // The product is taken in 64 bits: at record 30,000,000 it is 3,000,000,000, more than an
    // int32_t holds. An empty table gives 0 instead of a division by zero.
    return count > 0 ? static_cast<int>(static_cast<int64_t>(m_record) * 100 / count) : 0;
}
