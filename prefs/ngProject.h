// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Sorted copies of ini files (a project ".geo" above all) and the folder tokens of projects
// saved with relative paths.
//
// A sorted copy holds the chosen first section, then every other section in alphabetical order
// of name (without regard to case), each with its "key=value" lines sorted as whole lines
// without regard to case ("layer 10" comes before "layer 2"), each section followed by one empty
// line. Comments, blank lines and lines outside any section are not copied.
//
// Relative paths: the root is the folder of the target file, lower-cased, with a trailing "/";
// the root parent is the root without its last folder (none when the root is the top folder).
// A value that begins with the root is stored as "<root>" and the rest, else one that begins
// with the root parent as "<root parent>" and the rest; both are lower-cased throughout, which
// projects stored so far rely on (readers find the files again by the case-insensitive look-up
// of stored paths). "\" and "/" count alike when a value is compared with the root.
//
// The target is written as a temporary file beside it and renamed over it, so a failed write
// leaves the old target byte for byte.

// Writes the sorted copy of the source into the target. The first section name is compared in
// lower case with the source's names; empty puts no section first. False (the target as it
// was) when the source cannot be read or the target cannot be written.
bool WriteSortedIni(const std::string& source, const std::string& target, const std::string& firstSection,
                    bool relative);

// `WriteSortedIni` with relative paths when the preference "Miscellaneous:Use relative paths in
// projects" is "yes".
bool SaveProjectSorted(const std::string& source, const std::string& target, const std::string& firstSection);

// Sorts the file in place, without relative paths; the file stays as it was unless the sorted
// copy was written in full.
bool SortIniFileInPlace(const std::string& file, const std::string& firstSection);

// Replaces a leading "<root>" or "<root parent>" of every value in the file by the folder (its
// case kept, with a trailing "/") or by the folder's parent. A file without tokens is left
// untouched; false when the file cannot be read or written back.
bool ResolveRootPaths(const std::string& file, const std::string& folder);

// The value as the relative rule stores it for the root (see above; `rootParent` empty when
// there is none): unchanged when it begins with neither folder.
std::string RelativeValue(const std::string& value, const std::string& root, const std::string& rootParent);

// ---- The projection and datum editor (ngProject_editor.cpp)

#include "geodesy/ngMatrix.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

// The folder's "projections.ini", copied there from the program folder first when it is
// missing; empty when it is in neither.
std::string ProjectionSettingsFile();

// The editor of a map's coordinate system: a datum of "projections.ini" and a projection with
// its parameters, written into a projection section (and on request a datum section) of a
// target ini file. The lists and fields are filled by `Load`; `SaveProjection` deletes the
// target section and writes "name", "projection", "datum", "projection code" and the keys the
// chosen code uses. Field texts are written as typed. On the "Datum" tab the three buttons
// create, edit and delete the datums of "projections.ini". User-interface thread only.
class TgProject : public QWidget {
public:
    explicit TgProject(QWidget* parent = nullptr);
    ~TgProject() override;

    // Fills the lists and fields from "projections.ini" and the target section and shows the
    // "Projection system" tab.
    void Load(const std::string& targetFile, const std::string& section);
    // 2: the default-projection and project-manager mode (no projection name, "Import
    // projection" shown).
    void SetMode(int mode);
    // Writes the datum section: the chosen datum's section of "projections.ini" and "ellipsoid"
    // as the whole matching line of [ellipsoids] ("WGS84,6378137,298.257223563" when none
    // matches).
    void SaveDatum(const std::string& targetFile, const std::string& section);
    // Writes the projection section.
    void SaveProjection();

    // The projection code of the chosen projection item (0 without one).
    int ChosenCode() const;
    // Shows the tab (0 "Datum", 1 "Projection system") and applies the projection rules.
    void ShowTab(int tab);
    // Shows, hides and enables the controls for the chosen projection.
    void ApplyProjectionRules();
    // The datum buttons.
    void CreateDatumClick();
    void EditDatumClick();
    void DeleteDatumClick();
    void UseMatrixClick();
    void ChooseMatrixClick();
    void ImportClick();
    // Loads the header of the matrix file into the fields; "none" or a missing file clears it.
    void SetMatrix(const std::string& path);

    QTabBar* Tabs = nullptr;
    QListWidget* DatumList = nullptr;
    QListWidget* ProjectionList = nullptr;
    QListWidget* ZoneList = nullptr;
    QLabel* ZoneLabel = nullptr;
    QLineEdit* ScaleFactor = nullptr;
    QLineEdit* OriginLongitude = nullptr;
    QLineEdit* OriginLatitude = nullptr;
    QLineEdit* OriginEasting = nullptr;
    QLineEdit* OriginNorthing = nullptr;
    QLineEdit* NorthParallel = nullptr;
    QLineEdit* SouthParallel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* NameLabel = nullptr;
    QCheckBox* SouthernBox = nullptr;
    QCheckBox* MatrixBox = nullptr;
    QPushButton* ChooseFileButton = nullptr;
    QLabel* MatrixLabel = nullptr;
    QComboBox* StateZone = nullptr;
    QComboBox* StateDatum = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* ImportButton = nullptr;

private:
    void FillDatums(const std::string& chosen);
    void AddControl(QWidget* control, int rule);
    void EditAngleOf(QLineEdit* field, bool longitude);

    std::string m_target;
    std::string m_section;
    std::string m_matrixPath = "none";
    int m_tab = 1;
    int m_mode = 0;
    tMatrix m_matrix;
    std::vector<std::pair<QWidget*, int>> m_ruled;
};

// The "Edit projection" dialog on section `section` of "projections.ini", or on a new numbered
// section for "new" ("projection " + [projections] "projections" + 1). OK saves the projection;
// for a new section the count is then raised. True on OK.
bool EditProjectionSection(const std::string& section);
