// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgChart.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "data/nDlgChart3.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Lets the user choose the chart of a layer and its options, which are kept as keys in one section
// of the project file. The constructor lists the built-in kinds, then the custom entries from the
// configuration file, loads the stored settings and connects the signals last. From then on the
// handlers write their keys as soon as a control changes; there is no step to confirm. The tag on
// a row, not its position, links it to its kind and decides which controls are enabled.
constexpr const char* kDefaultChart = "Single value percentage pie chart";

} // namespace

// The texts are also what is stored: ListClick writes them to the project file and the constructor
// looks them up there. Changing one means that projects holding the old text no longer find their
// row.
const std::vector<TchartKind>& BuiltInChartKinds() {
    static const std::vector<TchartKind> kinds = {
        {1, "Single value percentage pie chart"},
        {2, "Single value percentage bar chart"},
        {3, "Single value percentage label"},
        {4, "Single value percentage spot"},
        {5, "Single value percentage triangle"},
        {11, "Pie chart"},
        {12, "Percentage pie chart"},
        {21, "Histogram"},
        {22, "Unit histogram"},
        {23, "Graph"},
        {24, "Cumulative graph"},
    };
    return kinds;
}

// False for tags 1 to 5, 23 and 24; a tag outside the table gives true.
bool ChartKindLabels(int tag) {
    return !((tag >= 1 && tag <= 5) || tag == 23 || tag == 24);
}

bool ChartKindHasReference(int tag) {
    return tag != 11 && tag != 22;
}

std::vector<std::string> CustomChartEntries() {
    const std::string config = PathOfConfigFile();
    const int count =
        IniCountWithin(config, "data charts", std::max(IniColour(config, "data charts", "custom"), 0));
    std::vector<std::string> entries;
    for (int n = 1; n <= count; ++n) {
        std::string entry;
        // An entry without text still takes its place, so that entry n stays at index n - 1.
        IniTextOr(config, "data charts", "custom " + std::to_string(n), entry, "");
        entries.push_back(entry);
    }
    return entries;
}

int DataLabelCount(const std::string& projectFile, const std::string& section) {
    std::string labels;
    IniText(projectFile, section, "data labels", labels);
    int count = 0;
    // The body runs before the test, so even an empty text counts as one label; three fields give
    // 3.
    do {
        TakeFirstField(labels);
        ++count;
    } while (!labels.empty());
    return count;
}

TDlgChart::TDlgChart(QWidget* owner, const std::string& section, const std::string& projectFile)
    : QWidget(owner), m_projectFile(projectFile), m_section(section) {
    setObjectName(QStringLiteral("DlgChart"));
    // Qt holds back the resize event of a widget that is not yet shown, so resizeEvent first runs
    // when the controls created below exist.
    resize(222, 231);
    Label1 = new QLabel(QStringLiteral("Options"), this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    SetOwnerDrawnRows(List, ScaledPixels(16), [this](TDC& dc, int index, const TRect& rectangle, int state) {
        ListDrawItem(dc, index, rectangle, state);
    });
    CheckBox1 = new QCheckBox(QStringLiteral("Label the chart"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Show caption"), this);
    CheckBox2->setChecked(true);
    Label2 = new QLabel(QStringLiteral("100% represents"), this);
    Edit1 = new QLineEdit(QStringLiteral("100"), this);
    Label3 = new QLabel(QStringLiteral("units"), this);
    Label5 = new QLabel(QStringLiteral("Size of chart"), this);
    Edit2 = new QLineEdit(QStringLiteral("15"), this);
    Label4 = new QLabel(QStringLiteral("mms"), this);
    Button1 = new QPushButton(QStringLiteral("Edit chart colours"), this);
    Button2 = new QPushButton(QStringLiteral("Make legend"), this);

    m_loading = true;
    for (const TchartKind& kind : BuiltInChartKinds())
        AddTagged(List, kind.text, kind.tag);
    m_custom = CustomChartEntries();
    for (size_t n = 0; n < m_custom.size(); ++n) {
        // Works on a copy because TakeFirstField cuts the field off its argument. The row shows
        // just the name, while m_custom keeps the whole entry for ListClick to store.
        std::string entry = m_custom[n];
        AddTagged(List, TakeFirstField(entry), kFirstCustomChartTag + static_cast<int>(n) + 1);
    }
    std::string chart = LayerKey("data chart");
    // "none" is what a missing key reads as here. The default is written at once, so the project
    // file names a chart even if the user picks nothing.
    if (chart == "none") {
        chart = kDefaultChart;
        IniWriteText(m_projectFile, m_section, "data chart", chart);
    }
    std::string first = chart;
    first = LowerText(TakeFirstField(first));
    // Compares names without regard to case and takes the first match, so a built-in kind comes
    // before a custom one of the same name.
    for (int i = 0; i < List->count(); ++i)
        if (LowerText(List->item(i)->text().toStdString()) == first) {
            List->setCurrentRow(i);
            break;
        }
    CheckBox1->setChecked(LayerKey("data chart label") == "yes");
    // The two defaults differ: a missing key reads as "none", which leaves the label off but the
    // caption on.
    CheckBox2->setChecked(LayerKey("data caption") != "no");
    double reference = IniDoubleOr(m_projectFile, m_section, "data chart 100 percent", 100);
    // Zero cannot stand for 100 percent, so 100 is shown instead; the file is not changed here.
    if (reference == 0)
        reference = 100;
    Edit1->setText(QString::fromStdString(FormatReal(DecimalsOf(reference), reference)));
    const std::string size = LayerKey("data chart size");
    Edit2->setText(QString::fromStdString(size == "none" ? "15" : size));
    m_loading = false;

    // Connected after loading, so filling the fields above writes nothing back.
    QObject::connect(List, &QListWidget::itemClicked, this, [this] { ListClick(); });
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    QObject::connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    QObject::connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(false); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(true); });
    // Sets the enabled state for the loaded chart and stores it again. When no row matched, it
    // returns early and the stored text stays.
    ListClick();
}

std::string TDlgChart::LayerKey(const std::string& key) const {
    std::string value;
    IniText(m_projectFile, m_section, key, value);
    return value;
}

void TDlgChart::ListClick() {
    const int index = List->currentRow();
    if (index < 0)
        return;
    const int tag = TagAt(List, index);
    // Reverses the numbering of the constructor: the first custom entry has tag
    // kFirstCustomChartTag + 1 and gives index 0. For a built-in tag the subtraction wraps to a
    // huge number, which the condition below keeps from being used.
    const size_t custom = static_cast<size_t>(tag - kFirstCustomChartTag - 1);
    IniWriteText(m_projectFile, m_section, "data chart",
                 tag <= kFirstCustomChartTag ? List->item(index)->text().toStdString() : m_custom.at(custom));
    CheckBox1->setEnabled(ChartKindLabels(tag));
    Edit1->setEnabled(ChartKindHasReference(tag));
    Label2->setEnabled(Edit1->isEnabled());
    Label3->setEnabled(Edit1->isEnabled());
}

void TDlgChart::ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    DrawListEntry(dc, "TListBox", {List->item(index)->text().toStdString(), index, TagAt(List, index)},
                  rectangle, state);
}

void TDlgChart::CheckBox1Click() {
    IniWriteYesNo(m_projectFile, m_section, "data chart label", CheckBox1->isChecked());
}

void TDlgChart::CheckBox2Click() {
    IniWriteYesNo(m_projectFile, m_section, "data caption", CheckBox2->isChecked());
}

void TDlgChart::Edit1Change() {
    double reference = 0;
    // Text that is not a number leaves the last good value in the file.
    if (!m_loading && EditReal(Edit1, reference))
        IniWriteReal6(m_projectFile, m_section, "data chart 100 percent", reference);
}

void TDlgChart::Edit2Change() {
    // The focus test limits writing to the user's own typing. The size is stored as typed, with no
    // check that it is a number.
    if (!m_loading && Edit2->hasFocus())
        IniWriteText(m_projectFile, m_section, "data chart size", Edit2->text().toStdString());
}

void TDlgChart::Button1Click(bool legend) {
    // Read from the file at each click, so both dialogs get the number of labels as it is now.
    const int count = DataLabelCount(m_projectFile, m_section);
    if (legend)
        OpenLegendBuilder(m_projectFile, m_section, count);
    else
        EditDataColours(m_projectFile, m_section, count, "data colour ");
}

void TDlgChart::resizeEvent(QResizeEvent*) {
    const int w = width();
    Label1->setGeometry(0, 0, w, 16);
    // The 146 pixels are kept for the controls below. At a height of 231 the list gets 67, y
    // becomes 88 and the buttons end at 214. The lower bound of 0 keeps the height from going
    // negative in a very low window.
    List->setGeometry(0, 18, w, std::max(0, height() - 18 - 146));
    int y = List->geometry().bottom() + 4;
    CheckBox1->setGeometry(0, y, w, 20);
    CheckBox2->setGeometry(0, y + 22, w, 20);
    Label2->setGeometry(0, y + 46, 100, 22);
    Edit1->setGeometry(102, y + 46, 60, 22);
    Label3->setGeometry(166, y + 46, std::max(0, w - 166), 22);
    Label5->setGeometry(0, y + 72, 100, 22);
    Edit2->setGeometry(102, y + 72, 60, 22);
    Label4->setGeometry(166, y + 72, std::max(0, w - 166), 22);
    Button1->setGeometry(0, y + 100, w / 2 - 2, 26);
    Button2->setGeometry(w / 2 + 2, y + 100, w / 2 - 2, 26);
}
