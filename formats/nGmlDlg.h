// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niReadGML.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

// The import page "Choose themes" of MasterMap GML files. It owns the reader of the source
// file: the themes selected in the list become the reader's theme filter (all or none selected:
// no filter), and the two check boxes its line and polygon switches.
class TGmlDlg : public QWidget {
public:
    explicit TGmlDlg(QWidget* parent = nullptr);
    ~TGmlDlg() override;

    // Opens the reader on the file (which reads its extents); false when it will not open.
    bool SetSource(const std::string& fileName);
    const std::string& SourceName() const { return m_sourceName; }
    niReadGML::Txml& Reader() { return *m_reader; }

    QListWidget* themeList() const { return m_themes; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QCheckBox* includeLinesBox() const { return m_includeLines; }
    QCheckBox* includePolygonsBox() const { return m_includePolygons; }

    // The entries of "Select themes", in their order.
    static const std::vector<std::string>& ThemeEntries();

private:
    void ThemesChanged();
    void SelectAll();

    std::unique_ptr<niReadGML::Txml> m_reader;
    std::string m_sourceName;
    QListWidget* m_themes = nullptr;
    QPushButton* m_selectAll = nullptr;
    QCheckBox* m_includeLines = nullptr;
    QCheckBox* m_includePolygons = nullptr;
};
