// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

#include <memory>
#include <set>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
struct gobRec;
namespace nDataRead {
class TdataRead;
}

// The format pages of a vector export, each keeping the user's choice for the export wizard.

// "Choose object type": 2 polygons, 1 lines, 3 point symbols, or 0 the first object's type.
class TVecShape : public QFrame {
public:
    explicit TVecShape(QWidget* parent = nullptr);
    int ObjectType() const;

    QRadioButton* Automatic = nullptr;
    QRadioButton* Polygon = nullptr;
    QRadioButton* Line = nullptr;
    QRadioButton* Point = nullptr;
};

// "Choose attribute data to export": the default database, or a chosen data file, table and ID
// link column with the columns to export.
class TVecData : public QFrame {
public:
    explicit TVecData(QWidget* parent = nullptr);
    ~TVecData() override;

    bool ExportSelected() const;
    // Opens the page's table reader on another data file and lists its columns; false when it
    // does not open.
    bool Rebind(const std::string& file, const std::string& table, const std::string& linkColumn);
    // The same on another dBase file with the same link column, the columns of the same names
    // selected again; false when it does not open.
    bool RebindToFile(const std::string& file);
    // The records of the table whose link column holds the IDs of the drawing's objects of the
    // kind (0: every object) into the work table, with the link column and the selected
    // columns. False when nothing was written.
    bool WriteExportTable(const std::string& drawingFile, const std::string& workTable, int kind);
    // "Choose database": the linked-table chooser; on cancel the default database again.
    void ChooseDatabase();

    QRadioButton* DefaultDatabase = nullptr;
    QRadioButton* SelectedDatabase = nullptr;
    QPushButton* ChooseButton = nullptr;
    QLabel* FileLabel = nullptr;
    QLabel* TableLabel = nullptr;
    QLabel* LinkLabel = nullptr;
    QListWidget* Columns = nullptr;
    QPushButton* SelectAllColumns = nullptr;

private:
    void ShowChoice();

    std::unique_ptr<nDataRead::TdataRead> m_table;
    std::string m_file, m_tableName, m_linkColumn;
};

// "Define feature names": how the DXF layer of each object is named. Modes: 0 one layer named
// by the box ("0" when empty), 1 the style number, 2 the style's name in the chosen style file,
// 3 the display label.
class TVecFeature : public QFrame {
public:
    explicit TVecFeature(QWidget* parent = nullptr);

    int Mode() const;
    void SetStyleFile(const std::string& path);
    // In mode 0 the one name; otherwise the layer of every object of the drawing, sorted,
    // without duplicates.
    void CollectLayerNames(const std::string& drawingFile);
    std::string LayerNameOf(const gobRec& obj) const;
    const std::set<std::string>& LayerNames() const { return m_layers; }

    QRadioButton* OneLayer = nullptr;
    QRadioButton* ByStyleNumber = nullptr;
    QRadioButton* ByStyleName = nullptr;
    QRadioButton* ByLabel = nullptr;
    QLineEdit* LayerName = nullptr;
    QPushButton* StyleFileButton = nullptr;
    QLabel* StyleFileLabel = nullptr;

private:
    void ModeChanged();

    std::string m_styleFile;
    std::set<std::string> m_layers;
};

// "Enter projection": the default or a typed projection clause of a MIF export.
class TVecMIF : public QFrame {
public:
    explicit TVecMIF(QWidget* parent = nullptr);
    // The projection text + " Bounds (xmin,ymin) (xmax,ymax)", each with `Decimals` places.
    std::string CoordSysText(double xmin, double ymin, double xmax, double ymax) const;

    int Decimals = 3;
    QRadioButton* DefaultProjection = nullptr;
    QRadioButton* CustomProjection = nullptr;
    QLineEdit* Projection = nullptr;
};

// "Choose ID option" of an UNGEN or Idrisi export: 0 serial numbers, 1 style numbers, 2 the IDs.
class TVecUngen : public QFrame {
public:
    explicit TVecUngen(bool idrisi = false, QWidget* parent = nullptr);
    int UngenIdMode() const;

    QRadioButton* Serial = nullptr;
    QRadioButton* Style = nullptr;
    QRadioButton* Id = nullptr;
};

// "Enter type of XY Survey file": the writer's type number, the units, the angle switch and the
// reference points.
class TVecXY : public QFrame {
public:
    explicit TVecXY(QWidget* parent = nullptr);
    int FileType() const;
    int Units() const;
    bool DegreesMinutesSeconds() const;
    double Reference(int index) const; // x1, y1, x2, y2

    QComboBox* Type = nullptr;
    QComboBox* UnitList = nullptr;
    QCheckBox* AnglesDms = nullptr;
    QLineEdit* X1 = nullptr;
    QLineEdit* Y1 = nullptr;
    QLineEdit* X2 = nullptr;
    QLineEdit* Y2 = nullptr;

private:
    void TypeChanged();
};
