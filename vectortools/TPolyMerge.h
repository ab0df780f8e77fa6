// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Temf;

// The overlay of the lines and polygons of several drawing files ("Intersect lines and
// polygons"): the files go into one, are optionally split at their crossings and tidied, the
// closed areas become polygons numbered from 0, optionally only those inside every file are
// kept, and each can take the attribute values of the source polygons it lies in, from each
// source file's table, in a new dBase table "merge.dbf".
//
// The work files live in the temporary folder: "polyslast.dra" (the result), "merge.dbf" (its
// table), "merge.ini" (the per-file data settings: a section per source path with "database",
// "table", "link" and one "yes"/"no" key per column), "polys.emf" (the preview).

struct TpolyMergeOptions {
    bool findIntersections = false;
    bool tidy = false;
    std::string snapDistance; // metres; not a number skips the tidying
    bool keepCommon = false;  // acts only with `findIntersections`
    bool inheritAttributes = false;
};

std::string PolyMergeResultPath();
std::string PolyMergeTablePath();
std::string PolyMergeSettingsPath();

// The overlay of the files, in list order, into "polyslast.dra"; "merge.dbf" of an earlier run
// is removed first, so that only this run's table can be saved. False when no polygon was made.
bool RunPolyMerge(const std::vector<std::string>& files, const TpolyMergeOptions& options);
// "merge.dbf" for the result file: "SERIAL" (the object's position) and the columns marked
// "yes" in the settings, the first of each name (case aside) with its own width and type, filled
// from the source polygon holding each result polygon's label point. No column marked anywhere
// makes no table. True when the table was made.
bool InheritAttributes(const std::vector<std::string>& files, const std::string& resultFile);
// Copies the result to the drawing target (replacing it whole); with a table file, "merge.dbf" is
// written into it as the table named. False when the drawing or the table could not be written,
// or a table was asked for and none was made.
bool SavePolyMergeResult(const std::string& drawing, const std::string& tableFile, const std::string& table);

class TPolyMerge : public QWidget {
public:
    explicit TPolyMerge(QWidget* parent = nullptr);
    ~TPolyMerge() override;

    // What the buttons do once their pickers answered.
    void AddFile(const std::string& path);
    void SetDataTable(const std::string& database, const std::string& table, const std::string& link);
    void SaveResultAs(const std::string& drawing);
    void UpdateControls();
    void ComputeExtent();
    void DrawPreview();
    void ShowPointer(double pageX, double pageY);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void MoveSelected(int step);

    std::vector<std::string> List;
    bool resultShown = false;
    double xmin = 9.9e32, ymin = 9.9e32, xmax = -9.9e32, ymax = -9.9e32;
    double scale = 1;
    std::unique_ptr<Temf> preview;

    QListWidget* FileList = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr, *Button6 = nullptr, *Button7 = nullptr, *Button8 = nullptr,
                *Button9 = nullptr;
    QCheckBox *option1 = nullptr, *option2 = nullptr, *option3 = nullptr, *KeepBox = nullptr;
    QLineEdit* Edit1 = nullptr;
    QListWidget* colList = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr;
    QWidget* Viewer = nullptr;

private:
    std::string SelectedPath() const;
    void ListClick();
    void colListClick();
    bool m_updating = false;
};

// The dialogue shell "Intersect lines and polygons" with the frame, shown modally.
void OpenPolyMergeDialog();
