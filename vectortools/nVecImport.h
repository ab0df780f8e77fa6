// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nTypes.h"
#include "surface/nStep.h"

#include <QFrame>

#include <cstdint>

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
class TGmlDlg;
class TNTFdlg;
class TVecData;
class TVecFeature;
class TVecImport1;
class TVecImport2;
class TVecMIF;
class TVecPoints;
class TVecShape;
class TVecUngen;
class TVecXY;
class TvecDecimal;
struct gobRec;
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

// The import and export wizard: one foreign vector file, or every file of its type in a folder,
// into a drawing file, or a drawing file (or folder of them) out to a foreign format. The pages
// follow the format: the source page, the format's own pages, the target page; "Preview output
// before saving" draws every converted object before "Confirm save" puts the output in place.
//
// A run reads the source through the reader of its file-type code, passes each object through
// one step (vertex count, coordinate factor, filter box, preview, write) and writes it through
// the writer of the target code into the output: the target itself, or the work file
// "vecImport." + extension in the temporary folder when previewing or when the target lies on a
// network drive. The output and its companions (".shx" and ".dbf", ".mid", the table) are then
// renamed over the target, so a failed move leaves the old target whole.
class TvecImport : public Tstep {
public:
    // `code` is the menu's file-type code: the source's on import, the target's on export.
    TvecImport(int32_t code, bool exportMode, QWidget* owner = nullptr);
    ~TvecImport() override;

    void ConvertSingle();
    void ConvertDirectory();
    // False when the source did not open, the extents check refused it (nothing written), or
    // writing the output failed.
    bool RunConversion(const std::string& source, const std::string& target);
    // Renames the output and its companions over the target; false when one did not move.
    bool MoveOutputToTarget();
    // Asks, and when the user agrees flags the junction vertices of the file's polygons.
    void FlagPolygonJunctions(const std::string& file, bool showProgress);

    int32_t SourceCode = FileTypeDrawing;
    int32_t TargetCode = FileTypeDrawing;
    bool ExportMode = false;
    std::string SourceName;
    std::string TableName;
    // The target is `Tstep::TargetName`, which the preview step shows.
    std::string OutputName;
    bool TableMade = false;
    // A DXF import writes the attribute values of its entities into a table beside the output
    // ("Save attributes to database", where the file defines attributes).
    bool DxfTable = false;
    bool Batch = false;
    bool ReadError = false;
    // The last run was refused by the extents check: nothing was written.
    bool ExtentsRefused = false;
    // The last run: objects written, and whether every one was a polygon.
    int32_t ObjectsWritten = 0;
    bool OnlyPolygons = true;
    int TargetStep = 0;

    TVecImport1* SourcePage = nullptr;
    TVecImport2* TargetPage = nullptr;
    TvecDecimal* DecimalPage = nullptr;
    TVecShapeIn* ShapeInPage = nullptr;
    TVecFeatureI* FeatureInPage = nullptr;
    TvecMifIn* MifInPage = nullptr;
    TNTFdlg* NtfPage = nullptr;
    TVecPoints* PointsPage = nullptr;
    Te00Dlg* E00Page = nullptr;
    TVecTiger* TigerPage = nullptr;
    TGmlDlg* GmlPage = nullptr;
    TVecShape* ShapePage = nullptr;
    TVecData* DataPage = nullptr;
    TVecFeature* FeaturePage = nullptr;
    TVecMIF* MifPage = nullptr;
    TVecXY* XYPage = nullptr;
    TVecUngen* UngenPage = nullptr;

protected:
    void NextStep() override;

private:

    void ShowFactorBox(bool show);
    int AddFormatPage(QWidget* page, const std::string& caption);
    void TellTargetAboutTable();
    void GiveSourceToPages();
    void ConvertToTarget();
    // The path of the work output of a run: "vecImport." + the target extension.
    std::string WorkOutputName() const;
    bool PassObject(gobRec* obj);
    bool DxfFeatureFilter(gobRec* obj);
    void PlaceTable(bool preview, const std::string& target);

    // The per-run state of `RunConversion`.
    struct Trun;
    Trun* m_run = nullptr;
};

// The menu's entries: the wizard for importing or exporting files of the file-type code, run
// modally and freed. Answers the wizard's modal result.
int RunImportWizard(int32_t code);
int RunExportWizard(int32_t code);

// Whether a file lies on a network file system (NFS, SMB, sshfs ...).
bool OnNetworkDrive(const std::string& path);

// Renames a file over another; when they lie on different file systems, copies it first to a
// temporary name in the target's folder and renames that. The target stays whole when a step
// fails; the source is removed once it took the target's place.
bool MoveFileOver(const std::string& from, const std::string& to);

// The junction flagging of a drawing file of polygons: every boundary vertex where the
// neighbour along the boundary changes gets bit 4 (value 16). Points are equal only when both
// coordinates are. The file is replaced by its flagged copy after a whole pass, by rename; an
// abort (through the progress window) leaves it as it was. False when it was left unchanged.
bool FlagJunctionsInFile(const std::string& file);
// Whether polygon `other` has the edge a-b (in either direction); `other` has its extents set.
bool EdgeSharedWith(double ax, double ay, double bx, double by, const gobRec& other);
