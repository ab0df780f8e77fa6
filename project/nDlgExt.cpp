// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgExt.h"

#include "app/MapCommands.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "styles/nDlgColour.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Shows seven numbers and a background colour from the [Map] section of a project and writes edits
// straight back. The constructor makes just the tick box; Load builds the rows from a table,
// filling each through ReadOrInitMapReal, and then adds the colour frame. A row's index in that
// table links its edit to its key, so EditChanged can serve all rows. The colour is kept in a
// member even while the box is unticked, and the file then holds -1 instead.
constexpr int kDesignedWidth = 410;
constexpr int kDesignedHeight = 262;
constexpr int kRows = 7;
constexpr int kPixelSizeRow = 6;
constexpr TColorRef kWhite = 16777215;
// "background colour" of a project drawn without one.
constexpr int kNoBackground = -1;

struct TextentRow {
    const char* key;
    double defaultValue;
    int textId;
    const char* label;
};

// The position in this table is the row number that Load lays out and EditChanged looks up, so
// kPixelSizeRow has to match the place of "metres per pixel". That row takes its caption from
// ScaleUnitName, so its text number and label here are not used.
constexpr TextentRow kRowsOfPage[kRows] = {
    {"x min limit", 0, 9677, "Minimum X"},
    {"y min limit", 0, 9678, "Minimum Y"},
    {"x max limit", 10000, 9679, "Maximum X"},
    {"y max limit", 10000, 9680, "Maximum Y"},
    {"centre x", 5000, 9681, "Centre of view X"},
    {"centre y", 5000, 9682, "Centre of view Y"},
    {"metres per pixel", 1, 0, ""},
};

std::optional<std::string> StoredValue(const std::string& file, const std::string& key) {
    std::optional<std::string> value = platform::ReadProfileValue(file, "Map", key);
    // A stored "none" counts as missing, so callers have one case to test and put their default in
    // its place.
    if (value && BasicTrimBlanks(*value) == "none")
        value.reset();
    return value;
}

} // namespace

double ReadOrInitMapReal(const std::string& key, const std::string& projectFile, double defaultValue) {
    const std::optional<std::string> stored = StoredValue(projectFile, key);
    double value = 0;
    // Three outcomes: a number is returned as stored, a missing key is written with the default,
    // and a text that is no number gives the default but stays in the file as it is.
    if (stored && ParseReal(BasicTrimBlanks(*stored), value))
        return value;
    if (!stored)
        IniWriteReal6(projectFile, "Map", key, defaultValue);
    return defaultValue;
}

TDlgExt::TDlgExt(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgExt"));
    resize(kDesignedWidth, kDesignedHeight);
    CheckBox1 = new QCheckBox(QStringLiteral("With background colour"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TDlgExt::Load(const std::string& projectFile) {
    m_file = projectFile;
    // Read after the constructor has scaled the page, so the rows fit the real width. At 410
    // pixels an edit is 260 wide and its unit label starts at 365.
    const int pageWidth = width();
    for (int i = 0; i < kRows; ++i) {
        const TextentRow& row = kRowsOfPage[i];
        const double value = ReadOrInitMapReal(row.key, m_file, row.defaultValue);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromStdString("Edit" + std::to_string(i)));
        // Rows are 26 pixels apart, so row 6 ends at 184, just above the tick box at 189 and the
        // colour frame at 210.
        edit->setGeometry(100, 26 * i + 4, pageWidth - 150, 24);
        edit->setProperty("row", i);
        edit->setText(
            QString::fromStdString(i == kPixelSizeRow ? PixelSizeText(value) : GroundLengthText(value)));
        // textEdited does not fire for setText, so filling the rows writes nothing through
        // EditChanged.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this, edit] { EditChanged(edit); });
        auto* label = new QLabel(this);
        label->setGeometry(0, 26 * i + 8, 95, 22);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setText(
            QString::fromStdString(i == kPixelSizeRow ? ScaleUnitName() : TextOfId(row.textId, row.label)));
        auto* unit = new QLabel(this);
        unit->setGeometry(pageWidth - 45, 26 * i + 3, 41, 22);
        unit->setText(QString::fromStdString(i == kPixelSizeRow ? std::string() : LengthUnitName()));
        Edits.push_back(edit);
        Labels.push_back(label);
        UnitLabels.push_back(unit);
        edit->show();
        label->show();
        unit->show();
    }
    // A stored -1 means no background colour: the box shows unticked and the frame white.
    const std::optional<std::string> stored = StoredValue(m_file, "background colour");
    double number = 0;
    const bool parsed = stored && ParseReal(BasicTrimBlanks(*stored), number);
    const bool hasColour = parsed && std::lround(number) != kNoBackground;
    if (hasColour) {
        // Rounded to a whole number like the test above, so "255.4" becomes colour 255.
        m_colour = static_cast<TColorRef>(std::lround(number));
    } else {
        m_colour = kWhite;
        if (!stored)
            IniWriteInteger(m_file, "Map", "background colour", kWhite);
    }
    ColourFrame = new TDlgColour(this);
    ColourFrame->setObjectName(QStringLiteral("ColourFrame"));
    ColourFrame->setGeometry(4, 210, pageWidth - 8, ColourFrame->height());
    ColourFrame->Bind("Background colour", &m_colour, [this](TDlgColour&) { ColourChanged(); });
    ColourFrame->show();
    CheckBox1->setGeometry(4, 210 - 21, 200, 20);
    {
        // The blocker lasts for this inner scope alone, so the box signals normally again
        // afterwards.
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(hasColour);
    }
    ColourFrame->SetActive(hasColour);
}

void TDlgExt::EditChanged(QLineEdit* edit) {
    const int row = edit->property("row").toInt();
    if (row < 0 || row >= kRows)
        return;
    const std::string text = edit->text().toStdString();
    // The parsers mirror the two formatters in Load, so what the user sees in the display unit
    // returns to the unit of the file. This runs at each edit, so a half-typed number is written
    // too.
    const double value = row == kPixelSizeRow ? ParsePixelSize(text) : ParseGroundLength(text);
    IniWriteReal6(m_file, "Map", kRowsOfPage[row].key, value);
    PostCommand(kProjectChanged, 0);
}

void TDlgExt::ColourChanged() {
    IniWriteInteger(m_file, "Map", "background colour", static_cast<int64_t>(m_colour));
    PostCommand(kProjectChanged, 0);
}

void TDlgExt::CheckBox1Click() {
    const bool checked = CheckBox1->isChecked();
    // Unticking writes -1 but leaves m_colour alone, so ticking again restores the choice: with
    // colour 255 the file goes to -1 and back to 255.
    IniWriteInteger(m_file, "Map", "background colour",
                    checked ? static_cast<int64_t>(m_colour) : kNoBackground);
    ColourFrame->SetActive(checked);
    PostCommand(kProjectChanged, 0);
}
