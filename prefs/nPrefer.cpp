// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nPrefer.h"

#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// Turns typed configuration entries into tabs of editing controls and writes each accepted edit
// straight back to the file. `Load` reads the entries and derives the groups, `ShowTab` rebuilds
// the page for one group, and `AddEntry` picks a control from the entry's type and connects it to
// `Write`. Controls get their stored value before their signal is connected, so building a page
// writes nothing. `Write` takes the group from the selected tab, so the tab bar and the group list
// must stay in the same order.
constexpr int kFilePickerSlot = 5;
constexpr char kLabelOptionName[] = "Default vector layer label option";

struct TlabelOption {
    int32_t id;
    const char* text;
    bool gridReference;
};

// The order matters: the configuration stores a position in the list built from this table, not
// the id, so inserting or moving a row changes what stored values mean. Positions count after
// filtering: "Ordnance Survey field number" is at 17 with the grid references and at 14 without
// them.
constexpr TlabelOption kLabelOptions[] = {
    {8660, "Display label", false},
    {8661, "Object ID", false},
    {8662, "Area", false},
    {8663, "Length or perimeter", false},
    {8664, "Display label + Area", false},
    {8665, "Object ID + Area", false},
    {8666, "Object ID + Area in split circle", false},
    {8667, "Display label + Area in split circle", false},
    {8671, "Data chart", false},
    {8672, "Area (short format)", false},
    {8673, "Display label + Area (short format)", false},
    {8674, "Object ID + Area (short format)", false},
    {8675, "Display label + Object ID", false},
    {8680, "Coordinate", false},
    {8681, "Ordnance Survey grid ref (10 figures)", true},
    {8682, "Ordnance Survey grid ref (8 figures)", true},
    {8683, "Ordnance Survey grid ref (6 figures)", true},
    {8684, "Ordnance Survey field number", false},
    {8685, "IACS field reference (10m)", false},
    {8687, "Lat/Long Deg/Min/Sec", false},
    {8688, "No label", false},
};

// The key is "group:name" and is compared with a lowered string, so a key with a capital letter in
// this table would never match.
struct Texplanation {
    const char* key; // lower case
    const char* text;
};

// What a user should know before switching the entry on.
constexpr Texplanation kExplanations[] = {
    {"miscellaneous:accept commands from other programs",
     "Lets other programs of your account (KTmacro, Pathpost, add-on modules, DDE) drive this program: "
     "open, save and close projects, change the view and the live layer, and run commands and actions."},
};

std::string Lower(std::string text) {
    return LowerText(std::move(text));
}

// Works on its own copy, because each `TakeFirstField` call cuts the field it returns off the
// front of the string; the loop ends when nothing is left. An empty string gives no fields.
std::vector<std::string> Fields(std::string rest) {
    std::vector<std::string> fields;
    while (!rest.empty())
        fields.push_back(TakeFirstField(rest));
    return fields;
}

// The whole text must be used up by the conversion: "12" passes, while "12a" and "-" stop early
// and fail. The empty string needs its own test, since there the end pointer would already be at
// the terminator.
bool ParsesAsInteger(const std::string& text) {
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

// Same test as for integers, with the forms `strtod` accepts: "1.5" and "1e3" pass, but "1e" stops
// at the "e" and fails, so a half-typed exponent is not stored.
bool ParsesAsNumber(const std::string& text) {
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// The built-in screen configurations and their codes.
struct TbuiltInConfiguration {
    int code;
    const char* name;
};
// These come first in the drop-down list of a "config" entry, in this order; the code is what gets
// stored, so rows may be reordered without changing stored values.
constexpr TbuiltInConfiguration kBuiltInConfigurations[] = {
    {kFullMenuConfiguration, "Full menu"},
    {kEditingConfiguration, "Editing"},
    {kViewingConfiguration, "Viewing"},
    {kViewAndPrintConfiguration, "Viewing and printing"},
    {kMenuLessConfiguration, "Without menu strip"},
    {kBareConfiguration, "Bare"},
};

} // namespace

// Splits at the first "=" and then splits the key at its first ":". "View:Grid:size=integer,5"
// gives group "View", name "Grid:size" and value "integer,5"; further "=" signs stay in the value.
// A line without "=" is kept as a key with an empty value.
std::vector<TpreferenceEntry> ReadPreferenceEntries(const std::string& file, const std::string& section) {
    std::vector<TpreferenceEntry> entries;
    for (const std::string& line : platform::GetPrivateProfileSection(section, file)) {
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        TpreferenceEntry entry;
        const size_t colon = key.find(':');
        if (colon != std::string::npos) {
            entry.group = key.substr(0, colon);
            entry.name = key.substr(colon + 1);
        } else {
            entry.name = key;
        }
        entry.value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The spelling met first becomes the tab's caption. Entries without a group share one group with
// an empty name.
std::vector<std::string> PreferenceGroups(const std::vector<TpreferenceEntry>& entries) {
    std::vector<std::string> groups;
    for (const TpreferenceEntry& entry : entries)
        if (std::none_of(groups.begin(), groups.end(),
                         [&](const std::string& group) { return Lower(group) == Lower(entry.group); }))
            groups.push_back(entry.group);
    return groups;
}

std::string PreferenceExplanation(const std::string& group, const std::string& name) {
    const std::string key = Lower(group + ":" + name);
    for (const Texplanation& explanation : kExplanations)
        if (key == explanation.key)
            return explanation.text;
    return {};
}

// The result is both what the user sees and what the stored position indexes, so `AddEntry` must
// build its list from this same call.
std::vector<std::string> LabelOptionChoices(int projectionCode) {
    std::vector<std::string> choices;
    for (const TlabelOption& option : kLabelOptions)
        if (!option.gridReference || projectionCode == 0)
            choices.push_back(TextOfId(option.id, option.text));
    return choices;
}

// Creates only the empty frame; nothing is read until `Load` is called. The rows live in a page
// widget of their own so that `ShowTab` can empty them without touching the tab bar.
TDlgPrefer::TDlgPrefer(QWidget* parent, const std::string& configFile, const std::string& section)
    : QWidget(parent), m_file(configFile), m_section(section) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_tabs = new QTabBar(this);
    layout->addWidget(m_tabs);
    m_page = new QWidget(this);
    m_rows = new QVBoxLayout(m_page);
    m_rows->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_page, 1);
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });
}

void TDlgPrefer::Load() {
    m_entries = ReadPreferenceEntries(m_file, m_section);
    m_groups = PreferenceGroups(m_entries);
    // Removing and adding tabs changes the current tab, and each change would call `ShowTab` while
    // tabs and groups do not match yet. The signal is held back and the first tab is built once,
    // explicitly, at the end. Without any group that call just empties the page.
    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const std::string& group : m_groups)
        m_tabs->addTab(QString::fromStdString(group));
    ShowTab(0);
}

void TDlgPrefer::ShowTab(int tab) {
    // `takeAt` hands over ownership of the layout item but not of its widget, so both have to be
    // released. The stretch at the end is an item without a widget.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* control = item->widget()) {
            // Gone from the page at once; freed once the events that may still name it are done.
            control->hide();
            control->setParent(nullptr);
            control->deleteLater();
        }
        delete item;
    }
    if (tab < 0 || tab >= static_cast<int>(m_groups.size()))
        return;
    const std::string group = Lower(m_groups[static_cast<size_t>(tab)]);
    for (const TpreferenceEntry& entry : m_entries)
        if (Lower(entry.group) == group)
            AddEntry(entry);
    m_rows->addStretch(1);
}

// Called only from controls of a shown tab, so there is at least one group; the clamp turns a
// current index of -1 into the first group. An entry without a group is written under its bare
// name, with no leading ":".
void TDlgPrefer::Write(const TpreferenceEntry& entry, const std::string& value) {
    // The key takes the tab's caption as its group, as the tab shows it.
    const std::string group = m_groups[static_cast<size_t>(std::max(0, m_tabs->currentIndex()))];
    IniWriteText(m_file, m_section, group.empty() ? entry.name : group + ":" + entry.name, value);
}

// The first field of the value selects the control and the rest of the value fills it. The
// handlers capture the entry by value, because they outlive this call and `Load` replaces the
// vector the reference points into. Each handler must write the type name back as the first field,
// or the entry would get another control next time.
void TDlgPrefer::AddEntry(const TpreferenceEntry& entry) {
    std::string rest = entry.value;
    const std::string type = Lower(TakeFirstField(rest));
    const QString name = QString::fromStdString(entry.name);
    const auto caption = [&] { m_rows->addWidget(new QLabel(name, m_page)); };
    if (type == "boolean") {
        auto* box = new QCheckBox(name, m_page);
        box->setChecked(rest == "yes");
        QObject::connect(box, &QCheckBox::toggled, this,
                         [this, entry](bool on) { Write(entry, on ? "boolean,yes" : "boolean,no"); });
        m_rows->addWidget(box);
    } else if (type == "integer" || type == "double") {
        caption();
        auto* edit =
            new QLineEdit(QString::fromStdString(Fields(rest).empty() ? "" : Fields(rest).front()), m_page);
        // `textEdited` reports typing only, not text set by code. While the input does not parse,
        // the file keeps the last value that did.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this, entry, type](const QString& text) {
            const std::string value = text.toStdString();
            if (type == "integer" ? ParsesAsInteger(value) : ParsesAsNumber(value))
                Write(entry, type + "," + value);
        });
        m_rows->addWidget(edit);
    } else if (type == "list") {
        caption();
        // The first field is the selected position, the others are the choices: "list,1,Red,Green"
        // shows "Green", and picking "Red" writes "list,0,Red,Green". The choices must be written
        // back, as the entry is their only source; the label option takes its choices from the
        // table instead.
        std::vector<std::string> fields = Fields(rest);
        const int position = fields.empty() ? 0 : std::atoi(fields.front().c_str());
        const bool labelOptions = entry.name == kLabelOptionName;
        // With fewer than two fields the range is empty; stepping past the first field of an empty
        // vector would be invalid.
        const std::vector<std::string> choices =
            labelOptions ? LabelOptionChoices(ProjectionCode)
                         : std::vector<std::string>(fields.size() > 1 ? fields.begin() + 1 : fields.end(),
                                                    fields.end());
        auto* list = new QComboBox(m_page);
        if (labelOptions)
            list->setProperty("tag", kLabelOptionListTag);
        for (const std::string& choice : choices)
            list->addItem(QString::fromStdString(choice));
        // A position outside the list selects nothing instead of a wrong choice.
        list->setCurrentIndex(position >= 0 && position < static_cast<int>(choices.size()) ? position : -1);
        QObject::connect(list, &QComboBox::activated, this, [this, entry, choices, labelOptions](int chosen) {
            std::string value = "list," + std::to_string(chosen);
            if (!labelOptions)
                for (const std::string& choice : choices)
                    value += "," + choice;
            Write(entry, value);
        });
        m_rows->addWidget(list);
    } else if (type == "config") {
        caption();
        auto* list = new QComboBox(m_page);
        // Runs parallel to the drop-down items: every `addItem` needs its `push_back`, because the
        // chosen index is turned into a code through this vector.
        std::vector<int> codes;
        for (const TbuiltInConfiguration& configuration : kBuiltInConfigurations) {
            list->addItem(configuration.name);
            codes.push_back(configuration.code);
        }
        for (const TconfigurationEntry& configuration : ListConfigurations()) {
            list->addItem(QString::fromStdString(configuration.name));
            codes.push_back(configuration.number);
        }
        const int code = std::atoi(BasicTrimBlanks(rest).c_str());
        const auto found = std::find(codes.begin(), codes.end(), code);
        // A stored code that no configuration has any more leaves the list without a selection,
        // and the entry stays as it is until the user picks one.
        list->setCurrentIndex(found == codes.end() ? -1 : static_cast<int>(found - codes.begin()));
        QObject::connect(list, &QComboBox::activated, this, [this, entry, codes](int chosen) {
            Write(entry, "config," + std::to_string(codes[static_cast<size_t>(chosen)]));
        });
        m_rows->addWidget(list);
    } else if (type == "file") {
        // "file,txt|csv,/a/b,c.txt" gives the types "txt|csv" and leaves "/a/b,c.txt" as the path,
        // commas included, since the remainder is not split further. The types use "|" because ","
        // ends a field; the button and the file picker get them with commas, and the original form
        // is written back.
        const std::string types = TakeFirstField(rest);
        auto* row = new QWidget(m_page);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(name, row), 1);
        std::string shownTypes = types;
        std::replace(shownTypes.begin(), shownTypes.end(), '|', ',');
        auto* browse = new QPushButton(QString::fromStdString(shownTypes), row);
        line->addWidget(browse);
        m_rows->addWidget(row);
        auto* edit = new QLineEdit(QString::fromStdString(rest), m_page);
        m_rows->addWidget(edit);
        const auto write = [this, entry, types, edit] {
            Write(entry, "file," + types + "," + edit->text().toStdString());
        };
        QObject::connect(edit, &QLineEdit::textEdited, this, write);
        QObject::connect(browse, &QPushButton::clicked, this, [edit, shownTypes, write] {
            std::string chosen;
            if (ChooseFile(kFilePickerSlot, chosen, shownTypes)) {
                // `setText` does not emit `textEdited`, so the picked path has to be written
                // explicitly.
                edit->setText(QString::fromStdString(chosen));
                write();
            }
        });
    } else if (type == "fonts") {
        caption();
        const std::vector<std::string> named = Fields(rest);
        auto* fonts = new QListWidget(m_page);
        fonts->setSelectionMode(QAbstractItemView::MultiSelection);
        for (const QString& family : QFontDatabase::families()) {
            auto* item = new QListWidgetItem(family, fonts);
            // Selected before the handler is connected; otherwise each stored font would trigger a
            // write of a half-restored selection.
            item->setSelected(std::find(named.begin(), named.end(), family.toStdString()) != named.end());
        }
        fonts->setFixedHeight(250);
        QObject::connect(fonts, &QListWidget::itemSelectionChanged, this, [this, entry, fonts] {
            // The value is rebuilt from the full selection on every change, in list order; with
            // nothing selected it is just "fonts".
            std::string value = "fonts";
            for (int i = 0; i < fonts->count(); ++i)
                if (fonts->item(i)->isSelected())
                    value += "," + fonts->item(i)->text().toStdString();
            Write(entry, value);
        });
        m_rows->addWidget(fonts);
    } else {
        // A string, and any entry of a type this editor does not know, is edited as its text.
        caption();
        // An unknown type shows its whole value, type included, and is read-only: the handler
        // below writes "string," in front, which would change the entry's type.
        const bool isString = type == "string";
        auto* edit = new QLineEdit(QString::fromStdString(isString ? rest : entry.value), m_page);
        edit->setReadOnly(!isString);
        QObject::connect(edit, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
            std::string value = text.toStdString();
            // Only the last character is replaced, so "a  " is written as "a _"; the stored value
            // thus never ends in a space.
            if (!value.empty() && value.back() == ' ')
                value.back() = '_';
            Write(entry, "string," + value);
        });
        m_rows->addWidget(edit);
    }
    const std::string explanation = PreferenceExplanation(entry.group, entry.name);
    if (!explanation.empty()) {
        auto* text = new QLabel(QString::fromStdString(explanation), m_page);
        text->setWordWrap(true);
        m_rows->addWidget(text);
    }
}
