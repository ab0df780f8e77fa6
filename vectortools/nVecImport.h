// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
namespace nDataRead {
class TdataRead;
}

// The format pages of a vector import, each keeping the user's choices for the import wizard.

// "Options" of a shapefile import: the object IDs (serial numbers or a column of the ".dbf",
// with an optional prefix) and which columns of the ".dbf" become the imported attribute table.
class TVecShapeIn : public QFrame {
public:
    explicit TVecShapeIn(QWidget* parent = nullptr);
    ~TVecShapeIn() override;

    // In folder mode the field list is hidden: every column is imported.
    void SetFolderMode(bool folderMode);
    // Opens the ".dbf"; a table of another column count refills the ID and field lists.
    void SetTable(const std::string& tableFile);
    // The ID of the n-th imported object (from 0): the prefix and the serial number or the
    // chosen column's display text in record n.
    std::string ObjectId(int32_t record);
    // The imported attribute table, one record per shape, with its key column first where the
    // IDs are not an imported column. False when "Import database" is off or nothing was written.
    bool ReadAttributeTable(const std::string& workTable);

    QLineEdit* PrefixEdit = nullptr;
    QRadioButton* SerialIds = nullptr;
    QRadioButton* FieldIds = nullptr;
    QComboBox* IdColumn = nullptr;
    QCheckBox* ImportDatabase = nullptr;
    QLabel* FieldsLabel = nullptr;
    QListWidget* Fields = nullptr;
    QPushButton* SelectAll = nullptr;
    QPushButton* LookAtData = nullptr;

private:
    void UpdateEnabled();
    std::vector<int> ImportedColumns() const;

    std::unique_ptr<nDataRead::TdataRead> m_table;
    std::string m_tableFile;
    bool m_folderMode = false;
};

// "Choose feature types" of a DXF import: one entry per layer with a style number, the
// selection, and named selections kept in "features.ini" of the configuration folder.
class TVecFeatureI : public QFrame {
public:
    struct Entry {
        std::string name;
        int style = 0;
        bool selected = true;
    };

    explicit TVecFeatureI(QWidget* parent = nullptr);

    void LoadFeatureTypes(const std::string& sourceFile);
    // The selected entries in list order, each with its style number.
    std::vector<std::pair<std::string, int>> SelectedFeatureTypes() const;
    const std::vector<Entry>& Entries() const { return m_entries; }
    // The button enabled after each change (the wizard's next-step button).
    void SetOutsideButton(QPushButton* button) { m_outsideButton = button; }

    // A click in the grid: column 0 toggles the entry, column 2 asks for its style number.
    void GridClick(int row, int column);
    void SetAll(bool selected);
    void NumberSequentially();
    // The selected entries under the name; false when nothing was saved.
    bool SaveSelection(const std::string& name);
    // Selects the entries the set names, with its styles; false when there is no such set.
    bool LoadSelection(const std::string& name);
    // The same through the set-name pickers ("Name saved set", "Choose saved set").
    void SaveSelectionClick();
    void LoadSelectionClick();

    QTableWidget* Grid = nullptr;
    QLabel* CountLabel = nullptr;
    QPushButton* SelectAllButton = nullptr;
    QPushButton* DeselectAllButton = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* NumberButton = nullptr;
    QCheckBox* IgnoreBoundingBox = nullptr;
    QCheckBox* SaveAttributes = nullptr;

private:
    void Changed();
    void FillGrid();
    std::string SetsFile() const;

    std::vector<Entry> m_entries;
    QPushButton* m_outsideButton = nullptr;
};

// The style number a DXF layer starts with: characters 5 to 8 of an 8-character name that
// begins "G8", else 0.
int FeatureStyleOfLayer(const std::string& layer);

// "Options" of a MIF import: whether the reader gives every object a new unique ID.
class TvecMifIn : public QFrame {
public:
    explicit TvecMifIn(QWidget* parent = nullptr);
    bool NewUniqueId() const;
    QCheckBox* GenerateId = nullptr;
};

// "Choose polygons or lines" of an E00 import: 2 polygons, 1 the arcs as lines.
class Te00Dlg : public QFrame {
public:
    explicit Te00Dlg(QWidget* parent = nullptr);
    int ReadingMode() const;
    void SetReadingMode(int mode);
    QCheckBox* LinesToPolygons = nullptr;
};

// "Choose data type" of a TIGER/Line import: county or tract boundaries, or feature classes.
class TVecTiger : public QFrame {
public:
    explicit TVecTiger(QWidget* parent = nullptr);
    // "county", "tract", or the letters of the selected classes in list order.
    std::string DataTypeText() const;
    void SetOutsideButton(QPushButton* button);

    QRadioButton* County = nullptr;
    QRadioButton* Tract = nullptr;
    QRadioButton* Features = nullptr;
    QListWidget* Classes = nullptr;

private:
    void Changed();
    QPushButton* m_outsideButton = nullptr;
};
