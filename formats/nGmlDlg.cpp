// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nGmlDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user pick themes and object kinds for a GML import and passes each choice to the reader
// at once, so no separate step applies them. The list and the button end in SetThemeFilter, the
// check boxes write the reader's switches, and SetSource opens the file on that same reader. The
// entry texts double as the filter values.
const std::vector<std::string>& TGmlDlg::ThemeEntries() {
    static const std::vector<std::string> entries = {
        "Administrative boundaries", "Buildings",  "Heritage and antiquities", "Water", "Land", "Rail",
        "Roads, tracks and paths",   "Structures", "Terrain and height"};
    return entries;
}

TGmlDlg::TGmlDlg(QWidget* parent) : QWidget(parent), m_reader(std::make_unique<niReadGML::Txml>()) {
    setWindowTitle("Choose themes");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select themes", this));
    m_themes = new QListWidget(this);
    m_themes->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const std::string& entry : ThemeEntries())
        m_themes->addItem(QString::fromStdString(entry));
    layout->addWidget(m_themes);
    m_selectAll = new QPushButton("Select all", this);
    layout->addWidget(m_selectAll);
    m_includeLines = new QCheckBox("Include line objects", this);
    // The box starts from the reader's own switch, and the signals are connected further down, so
    // this setup does not write back to the reader.
    m_includeLines->setChecked(m_reader->includeLines);
    layout->addWidget(m_includeLines);
    m_includePolygons = new QCheckBox("Include polygons (\"Independent\" polygon format only)", this);
    m_includePolygons->setChecked(m_reader->includePolygons);
    layout->addWidget(m_includePolygons);

    connect(m_themes, &QListWidget::itemSelectionChanged, this, [this] { ThemesChanged(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(m_includeLines, &QCheckBox::toggled, this, [this](bool on) { m_reader->includeLines = on; });
    connect(m_includePolygons, &QCheckBox::toggled, this,
            [this](bool on) { m_reader->includePolygons = on; });
}

TGmlDlg::~TGmlDlg() = default;

bool TGmlDlg::SetSource(const std::string& fileName) {
    m_sourceName = fileName;
    // The reader is reused from file to file, so the previous source is closed before the new one
    // is opened.
    m_reader->CloseFile();
    return m_reader->OpenFile(fileName);
}

void TGmlDlg::ThemesChanged() {
    std::vector<std::string> selected;
    for (int row = 0; row < m_themes->count(); ++row) {
        if (m_themes->item(row)->isSelected())
            selected.push_back(m_themes->item(row)->text().toStdString());
    }
    // With all nine entries selected the filter is emptied, which means no filter, the same as
    // with none selected.
    if (static_cast<int>(selected.size()) == m_themes->count())
        selected.clear();
    m_reader->SetThemeFilter(std::move(selected));
}

void TGmlDlg::SelectAll() {
    m_themes->selectAll();
    // selectAll signals a change only when the selection really changes; this call clears the
    // filter even if everything was already selected.
    m_reader->SetThemeFilter({});
}
