// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TPolyMerge.h"

#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "geometry/npIntersect.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "render/nGobFast.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"
#include "vector/nVector.h"
#include "vectortools/TpolyTidy.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

namespace {

// The picker slot of the overlay's files and tables.
constexpr int kMergeSlot = 5;
// The tint of the preview's areas; where they overlap the AND mix darkens it.
constexpr platform::ColourRef kPreviewFill = platform::RgbColour(192, 220, 255);

// The section is the path of a source file; the key is "database", "table", "link" or a column
// name. A missing entry and the word "none" both come back empty, so callers test for empty alone.
std::string Setting(const std::string& section, const std::string& key) {
    std::string value;
    IniTextOr(PolyMergeSettingsPath(), section, key, value, "");
    return value == "none" ? std::string() : value;
}

// Loads the whole file into memory, with a new record for each object because the vector takes
// over the last one. The index in the vector is the object's position in the file, which
// InheritAttributes uses as a record number.
std::vector<gobRecPtr> ReadAll(const std::string& path) {
    std::vector<gobRecPtr> objects;
    std::unique_ptr<Tvector> in = Tvector::CreateOpen(path);
    for (gobRecPtr object = NewObjectRecord(); in->ReadObject(object.get()); object = NewObjectRecord())
        objects.push_back(std::move(object));
    in->Close();
    return objects;
}

// Accepts both kinds of separator, so "a\b/c.dra" gives "c.dra"; a path without any is returned
// whole.
std::string ShortName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The parameter is an unsigned char because tolower is undefined for negative values, which a
// plain char may hold for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Gives "2.50" for 2.5 with two decimals. The buffer also takes the starting extents of
// ComputeExtent: 9.9e32 with two decimals needs 36 characters.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The index of the first source object that holds the point, -1 for none.
int ContainingObject(const std::vector<gobRecPtr>& objects, long double x, long double y) {
    // Where objects overlap, the first in file order is the answer.
    for (size_t i = 0; i < objects.size(); ++i)
        if (PointInObject(objects[i].get(), static_cast<double>(x), static_cast<double>(y)))
            return static_cast<int>(i);
    return -1;
}

// The plain metafile view of the preview; it reports the pointer in page millimetres.
class PreviewView : public QWidget {
public:
    PreviewView(TPolyMerge& frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
        // Without tracking, Qt sends move events only while a button is held, and the position
        // would not follow the pointer.
        setMouseTracking(true);
        setMinimumSize(350, 350);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Played into an image first: mixing modes act on image targets, and the AND mix is what
        // darkens the overlaps.
        QImage image(size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the part around the fitted page must be filled
        // as well.
        image.fill(palette().window().color());
        if (m_frame.preview) {
            platform::PainterCanvas canvas(&image);
            DrawEmfFitted(canvas, Fitted(), m_frame.preview->Metafile(), false);
        }
        QPainter(this).drawImage(0, 0, image);
    }
    // Turns widget pixels into page millimetres, with y counted from the bottom of the page as map
    // coordinates are. With the box from 100 to 300 and a page 1000 mm wide, a pointer at 150
    // gives 250 mm. The empty box is refused first as it would divide by zero. Outside the box the
    // values run below zero or past the page size.
    void mouseMoveEvent(QMouseEvent* event) override {
        const platform::CanvasRect box = Fitted();
        if (!m_frame.preview || box.right <= box.left || box.bottom <= box.top)
            return;
        const double x =
            (event->position().x() - box.left) * m_frame.preview->WidthMm() / (box.right - box.left);
        const double y =
            (box.bottom - event->position().y()) * m_frame.preview->HeightMm() / (box.bottom - box.top);
        m_frame.ShowPointer(x, y);
    }

private:
    platform::CanvasRect Fitted() const {
        const double width = m_frame.preview ? m_frame.preview->WidthMm() : 0;
        const double height = m_frame.preview ? m_frame.preview->HeightMm() : 0;
        if (width <= 0 || height <= 0)
            return {0, 0, this->width(), this->height()};
        // The smaller ratio keeps the whole page visible in its own proportions, and the rest is
        // split evenly on both sides. A page of 1000 by 500 mm in a widget of 400 by 400 gives a
        // fit of 0.4, so 400 by 200 pixels with top at 100.
        const double fit = std::min(this->width() / width, this->height() / height);
        const int w = static_cast<int>(width * fit), h = static_cast<int>(height * fit);
        const int left = (this->width() - w) / 2, top = (this->height() - h) / 2;
        return {left, top, left + w, top + h};
    }
    TPolyMerge& m_frame;
};

} // namespace

// A fixed name, by which the run, the preview and the saving find the same result. A new run
// overwrites the last one.
std::string PolyMergeResultPath() {
    return TempFolder() + "polyslast.dra";
}

// Whether this file exists is also how the saving code knows that attributes were gathered.
std::string PolyMergeTablePath() {
    return TempFolder() + "merge.dbf";
}

std::string PolyMergeSettingsPath() {
    return TempFolder() + "merge.ini";
}

// Gathers all source objects into the result file and then reworks that file step by step:
// crossings, tidying, building polygons, filtering, numbering. Attributes come last because they
// are tied to the final order of the polygons. False means that a file could not be finished or
// that no polygons could be built.
bool RunPolyMerge(const std::vector<std::string>& files, const TpolyMergeOptions& options) {
    const std::string temp = TempFolder();
    const std::string result = PolyMergeResultPath();
    // A table of an earlier run must never be saved as this run's.
    OsDeleteFileIfThere(PolyMergeTablePath());
    TprogressScope progress("Processing", 0);
    {
        // The block closes the collected file before the steps below open it again under the same
        // name.
        std::unique_ptr<Tvector> out = Tvector::CreateOutput(result);
        gobRecPtr object = NewObjectRecord();
        for (const std::string& file : files) {
            std::unique_ptr<Tvector> in = Tvector::CreateOpen(file);
            while (in->ReadObject(object.get())) {
                RecalcObjectExtents(object.get());
                out->WriteObject(object.get());
            }
            in->Close();
        }
        if (!out->Close())
            return false;
    }
    if (options.findIntersections) {
        Tintersect intersector;
        intersector.touchAllowed = true;
        intersector.IntersectFile(result, result);
    }
    if (options.tidy) {
        double snap = 0;
        const std::string& text = options.snapDistance;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), snap);
        // The whole text must be a number, or tidying is skipped and the run goes on. "0.5"
        // passes; "0,5" stops at the comma, "1m" at the letter, and an empty text yields no
        // number.
        if (parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && !text.empty()) {
            TpolyTidy tidy;
            tidy.SetSource(result);
            tidy.islands = true;
            tidy.cells.SaveUnusedLines = false;
            tidy.SetTolerance(snap);
            tidy.MakePolygons(result);
        }
    }
    {
        Tpolycell cells;
        cells.KeepUnlabelled = true;
        if (!cells.LoadLines(result) || !cells.WritePolygons(result, 3))
            return false;
    }
    // Names the file that the numbering below reads; it changes only if the filter runs. The
    // filter also asks for findIntersections because the check box for common polygons can stay
    // ticked while it is disabled.
    std::string kept = result;
    if (options.keepCommon && options.findIntersections) {
        std::vector<gobRecPtr> polygons = ReadAll(result);
        std::vector<std::pair<long double, long double>> points(polygons.size());
        // One label point can stand for a whole polygon because the intersected line work leaves
        // no source boundary running through a cell. A polygon without a label point is out from
        // the start.
        std::vector<bool> keep(polygons.size(), true);
        for (size_t i = 0; i < polygons.size(); ++i)
            keep[i] = ObjectLabelPoint(polygons[i].get(), points[i].first, points[i].second);
        for (const std::string& file : files) {
            // A polygon must lie in an object of every file. With three files and a point held by
            // the first and third, the second file sets keep to false and the third is not asked
            // any more.
            const std::vector<gobRecPtr> sources = ReadAll(file);
            for (size_t i = 0; i < polygons.size(); ++i)
                if (keep[i] && ContainingObject(sources, points[i].first, points[i].second) < 0)
                    keep[i] = false;
        }
        kept = temp + "polyslast2.dra";
        std::unique_ptr<Tvector> out = Tvector::CreateOutput(kept);
        for (size_t i = 0; i < polygons.size(); ++i)
            if (keep[i])
                out->WriteObject(polygons[i].get());
        out->Close();
    }
    {
        std::unique_ptr<Tvector> in = Tvector::CreateOpen(kept);
        std::unique_ptr<Tvector> out = Tvector::CreateOutput(temp + "polyslast1.dra");
        gobRecPtr object = NewObjectRecord();
        // Numbers the polygons from 0 in their final order. InheritAttributes writes the same
        // number into SERIAL, so this must follow the filter, or the ids would have gaps and no
        // longer match the records.
        for (int position = 0; in->ReadObject(object.get()); ++position) {
            SetObjectString(object->id, std::to_string(position));
            out->WriteObject(object.get());
        }
        in->Close();
        if (!out->Close())
            return false;
    }
    OsDeleteFileIfThere(temp + "polyslast2.dra");
    // The result is replaced once the numbered copy is complete and both files are closed; until
    // then the earlier one stays as it was.
    if (!platform::ReplaceByRename(temp + "polyslast1.dra", result))
        return false;
    // The answer is not passed on, because a merge for which no columns were chosen is still a
    // finished merge.
    if (options.inheritAttributes)
        InheritAttributes(files, result);
    return true;
}

// Goes through the files twice: first to collect the definitions of the chosen columns and create
// the table, then to fill it. Result polygon n is tied to record n throughout. A file without a
// database, or whose database cannot be opened, is passed over in both rounds.
bool InheritAttributes(const std::vector<std::string>& files, const std::string& resultFile) {
    const std::string fieldList = TempFolder() + "merge.txt";
    const std::string tablePath = PolyMergeTablePath();
    std::string lines = "SERIAL,8,C,0\n";
    // Starting with "serial" keeps a source column of that name from being defined a second time.
    std::set<std::string> listed = {"serial"};
    for (const std::string& file : files) {
        const std::string database = Setting(file, "database");
        nDataRead::TdataRead source;
        if (database.empty() || !source.Open(database))
            continue;
        source.SelectTable(Setting(file, "table"));
        for (int column = 0; column < source.ColumnCount(); ++column) {
            std::string name;
            source.ColumnName(column, name);
            // The test for "yes" must come first: a column not chosen in one file then leaves its
            // name free for a later file where it is chosen. Names differing only in case count as
            // one column, defined as in the first file that offers it.
            if (Setting(file, name) != "yes" || !listed.insert(Lower(name)).second)
                continue;
            std::string definition;
            source.ColumnDefinition(column, definition);
            lines += definition + "\n";
        }
    }
    // Only the built-in entry is left, so no column was chosen and no table is made.
    if (listed.size() == 1)
        return false;
    const bool made =
        platform::ReplaceFileContent(fieldList, lines) && CreateDataTable(tablePath, "", fieldList);
    OsDeleteFileIfThere(fieldList);
    if (!made)
        return false;
    const std::vector<gobRecPtr> results = ReadAll(resultFile);
    std::vector<std::pair<long double, long double>> points(results.size());
    std::vector<bool> hasPoint(results.size());
    nDataRead::TdataRead merged;
    if (!merged.Open(tablePath))
        return false;
    // A record is added even for a polygon without a label point, or the record numbers would fall
    // behind the polygon numbers used further down.
    for (size_t n = 0; n < results.size(); ++n) {
        const int32_t record = merged.AppendRecord();
        merged.SetText(0, record, std::to_string(n));
        hasPoint[n] = ObjectLabelPoint(results[n].get(), points[n].first, points[n].second);
    }
    for (const std::string& file : files) {
        const std::string database = Setting(file, "database");
        nDataRead::TdataRead source;
        if (database.empty() || !source.Open(database))
            continue;
        source.SelectTable(Setting(file, "table"));
        std::string link = Setting(file, "link");
        // The column whose text is compared with the id of the source object. Without it no object
        // of this file can be matched, and the file adds nothing.
        const int linkColumn = source.ColumnIndex(link.empty() ? "ID" : link);
        if (linkColumn < 0)
            continue;
        std::vector<std::pair<int, int>> copied; // source column, merged column
        for (int column = 0; column < source.ColumnCount(); ++column) {
            std::string name;
            source.ColumnName(column, name);
            // Zero is SERIAL and a negative index means the column is absent, so both are refused.
            // The choice is checked again for this file, as the column may be in the table on
            // account of another file.
            const int target = merged.ColumnIndex(name);
            if (Setting(file, name) == "yes" && target > 0)
                copied.emplace_back(column, target);
        }
        const std::vector<gobRecPtr> objects = ReadAll(file);
        for (size_t n = 0; n < results.size(); ++n) {
            if (!hasPoint[n])
                continue;
            // Source objects are found by position, since the builder's polygons have no link to
            // them. When several files fill the same column, a later file overwrites an earlier
            // one: with NAME chosen in two files that both cover the point, the second file's text
            // stays. This is why the order of the list matters.
            const int holder = ContainingObject(objects, points[n].first, points[n].second);
            if (holder < 0)
                continue;
            const int32_t record = source.FindRecord(linkColumn, GetObjectString(objects[holder]->id));
            if (record < 0)
                continue;
            for (const auto& [column, target] : copied) {
                std::string text;
                source.GetText(column, record, text);
                merged.SetText(target, static_cast<int32_t>(n), text);
            }
        }
    }
    merged.Close();
    return true;
}

// The drawing is copied first, so false can also mean that the drawing was saved and its table was
// not. An empty table file name asks for the drawing alone.
bool SavePolyMergeResult(const std::string& drawing, const std::string& tableFile, const std::string& table) {
    if (!platform::CopyFileReplacing(PolyMergeResultPath(), platform::NativePathForCreate(drawing)))
        return false;
    if (tableFile.empty())
        return true;
    if (!OsFileIsThere(PolyMergeTablePath()))
        return false;
    nDataRead::TdataRead merged;
    return merged.Open(PolyMergeTablePath()) && merged.SaveAs(tableFile, table);
}

TPolyMerge::TPolyMerge(QWidget* parent) : QWidget(parent), preview(std::make_unique<Temf>()) {
    // The choices of data tables and columns last for one dialog; entries left by an earlier one
    // would otherwise apply to files of the same path.
    OsDeleteFileIfThere(PolyMergeSettingsPath());
    preview->SetWidthMm(1000);
    preview->SetHeightMm(1000);
    auto* grid = new QGridLayout(this);
    Viewer = new PreviewView(*this, this);
    grid->addWidget(Viewer, 0, 0, 12, 1);
    auto button = [this, grid](const char* text, int row, int column, void (TPolyMerge::*handler)()) {
        auto* b = new QPushButton(text, this);
        grid->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    FileList = new QListWidget(this);
    grid->addWidget(FileList, 0, 1, 1, 2);
    Button1 = button("Add file", 1, 1, &TPolyMerge::Button1Click);
    Button2 = button("Clear file", 1, 2, &TPolyMerge::Button2Click);
    Button9 = new QPushButton("Move up", this);
    Button8 = new QPushButton("Move down", this);
    grid->addWidget(Button9, 2, 1);
    grid->addWidget(Button8, 2, 2);
    // These two need an argument, which the helper above cannot pass on.
    connect(Button9, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(Button8, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    option1 = new QCheckBox("Find intersections", this);
    KeepBox = new QCheckBox("Only keep polygons common to all files", this);
    option2 = new QCheckBox("Tidy boundaries (can be very slow)", this);
    option3 = new QCheckBox("Inherit attribute data", this);
    Edit1 = new QLineEdit("1", this);
    Label2 = new QLabel("Snap distance", this);
    Label3 = new QLabel("m", this);
    grid->addWidget(option1, 3, 1, 1, 2);
    grid->addWidget(KeepBox, 4, 1, 1, 2);
    grid->addWidget(option2, 5, 1, 1, 2);
    auto* snapRow = new QHBoxLayout;
    snapRow->addWidget(Label2);
    snapRow->addWidget(Edit1);
    snapRow->addWidget(Label3);
    grid->addLayout(snapRow, 6, 1, 1, 2);
    grid->addWidget(option3, 7, 1, 1, 2);
    Button6 = button("Choose data table", 8, 1, &TPolyMerge::Button6Click);
    Button7 = button("Select all columns", 8, 2, &TPolyMerge::Button7Click);
    Label4 = new QLabel("No data selected", this);
    Label6 = new QLabel(this);
    Label7 = new QLabel(this);
    Label5 = new QLabel("Columns to import", this);
    auto* dataBox = new QVBoxLayout;
    for (QLabel* label : {Label4, Label6, Label7, Label5})
        dataBox->addWidget(label);
    grid->addLayout(dataBox, 9, 1, 1, 2);
    colList = new QListWidget(this);
    colList->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->addWidget(colList, 10, 1, 1, 2);
    Button3 = button("Execute", 11, 1, &TPolyMerge::Button3Click);
    Button4 = button("Clear", 11, 2, &TPolyMerge::Button4Click);
    Button5 = button("Save result as...", 12, 1, &TPolyMerge::Button5Click);
    Label1 = new QLabel(this);
    grid->addWidget(Label1, 12, 0);
    // This signal also comes when the code changes the row, so the path list must already be up to
    // date whenever the list widget is touched.
    connect(FileList, &QListWidget::currentRowChanged, this, [this] { ListClick(); });
    // itemClicked is sent for clicks and not for setSelected, so UpdateControls can restore the
    // selection without writing the settings again.
    connect(colList, &QListWidget::itemClicked, this, [this] { colListClick(); });
    connect(option1, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(option2, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(option3, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    // Last, because it touches nearly all the widgets made above.
    UpdateControls();
}

TPolyMerge::~TPolyMerge() = default;

// Rows of the list widget and entries of List run in parallel. The path is also the settings
// section of the file; empty means that nothing is selected.
std::string TPolyMerge::SelectedPath() const {
    const int row = FileList->currentRow();
    return row >= 0 && row < static_cast<int>(List.size()) ? List[static_cast<size_t>(row)] : std::string();
}

// Derives the state of all controls from the lists, the check boxes and the settings file, so it
// can be called after any change. The flag stops a signal raised by these changes from starting it
// again halfway through.
void TPolyMerge::UpdateControls() {
    if (m_updating)
        return;
    m_updating = true;
    const int row = FileList->currentRow();
    const bool selected = row >= 0;
    // While a result is shown the options and Execute are off; Clear or a change of the file list
    // brings them back.
    const bool canExecute = !resultShown && !List.empty();
    const int count = static_cast<int>(List.size());
    Button2->setEnabled(selected);
    Button3->setEnabled(canExecute);
    Button4->setEnabled(resultShown);
    Button5->setEnabled(resultShown);
    Button9->setEnabled(count >= 2 && selected && row > 0);
    Button8->setEnabled(count >= 2 && selected && row < count - 1);
    option1->setEnabled(canExecute);
    option2->setEnabled(canExecute);
    option3->setEnabled(canExecute);
    KeepBox->setEnabled(option1->isEnabled() && option1->isChecked());
    const bool snap = option2->isEnabled() && option2->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{Edit1, Label2, Label3})
        control->setEnabled(snap);
    Button6->setEnabled(selected && option3->isChecked());
    // The column list is rebuilt each time and its selection read from the settings, so a click
    // that has not been stored there would be lost.
    colList->clear();
    const std::string path = SelectedPath();
    const std::string database = selected ? Setting(path, "database") : std::string();
    if (database.empty()) {
        Label4->setText("No data selected");
        Label6->clear();
        Label7->clear();
        Label5->setEnabled(false);
        colList->setEnabled(false);
        Button7->setEnabled(false);
        Button6->setText(selected ? QString::fromStdString("Choose data for " + ShortName(path))
                                  : "Choose data table");
    } else {
        Button6->setText(QString::fromStdString("Choose data for " + ShortName(path)));
        Label4->setText(QString::fromStdString(ShortName(database)));
        const std::string table = Setting(path, "table");
        Label6->setText(QString::fromStdString("Table: " + table));
        std::string link = Setting(path, "link");
        Label7->setText(QString::fromStdString("Link: " + (link.empty() ? std::string("ID") : link)));
        nDataRead::TdataRead reader;
        if (reader.Open(database)) {
            reader.SelectTable(table);
            for (int column = 0; column < reader.ColumnCount(); ++column) {
                std::string name;
                reader.ColumnName(column, name);
                auto* item = new QListWidgetItem(QString::fromStdString(name), colList);
                item->setSelected(Setting(path, name) == "yes");
            }
        }
        Label5->setEnabled(true);
        colList->setEnabled(true);
        Button7->setEnabled(true);
    }
    m_updating = false;
}

void TPolyMerge::ComputeExtent() {
    // The box starts inside out so that the first file with extents sets all four sides. If there
    // is none, the span is negative and the scale becomes 1.
    xmin = ymin = 9.9e32;
    xmax = ymax = -9.9e32;
    for (const std::string& file : List) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!VectorFileExtents(file, x1, y1, x2, y2))
            continue;
        xmin = std::min(xmin, x1);
        ymin = std::min(ymin, y1);
        xmax = std::max(xmax, x2);
        ymax = std::max(ymax, y2);
    }
    const double span = std::max(xmax - xmin, ymax - ymin);
    // Map units for a tenth of a millimetre on the page, chosen so that the longer side measures
    // 1000 mm. An extent of 20000 by 5000 gives a scale of 2 and a page of 1000 by 250 mm. A flat
    // extent still gets 1 mm, as a page of no height could not be fitted.
    scale = span > 0 ? span / 10000 : 1;
    preview->Clear();
    preview->SetWidthMm(std::max(1.0, (xmax - xmin) / (10 * scale)));
    preview->SetHeightMm(std::max(1.0, (ymax - ymin) / (10 * scale)));
}

void TPolyMerge::DrawPreview() {
    preview->Clear();
    TmyCanvas& canvas = preview->Canvas();
    WriteEmfTag(canvas, "calibration=" + Fixed(xmin, 2) + "," + Fixed(ymin, 2) + "," + Fixed(scale, 8));
    const int width = MmToEmfX(canvas, preview->WidthMm()), height = MmToEmfY(canvas, preview->HeightMm());
    canvas.SelectPen(platform::PenSpec{.style = platform::PenStyle::Null});
    canvas.SelectBrush(platform::BrushSpec{});
    // The page is painted before the mix mode is set, so it goes down as a plain background. The
    // extra unit makes up for the right and bottom edges that Rectangle leaves out.
    canvas.Rectangle(0, 0, width + 1, height + 1);
    canvas.SelectBrush(platform::BrushSpec{.colour = kPreviewFill});
    canvas.SelectPen(platform::PenSpec{.width = 0});
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    // Under this mix a bit once cleared stays cleared, so outlines drawn earlier still show
    // through areas laid over them.
    canvas.SetMixMode(platform::MixMaskPen);
    {
        TprogressScope progress("Loading", 0);
        // The result is drawn with the extents of its source files, so it appears in the same
        // place and at the same size as they did.
        const std::vector<std::string> files =
            resultShown ? std::vector<std::string>{PolyMergeResultPath()} : List;
        for (size_t i = 0; i < files.size(); ++i) {
            ProgressFraction(static_cast<double>(i), static_cast<double>(files.size()));
            for (const gobRecPtr& object : ReadAll(files[i]))
                if (object->kind == ObjectLine || object->kind == ObjectPolygon)
                    DrawObjectFast(canvas, *object, xmin, ymax, scale);
        }
    }
    // The drawing must be closed before it can be saved or played by the viewer.
    preview->CloseCanvas();
    preview->SaveToFile(TempFolder() + "polys.emf");
    Viewer->update();
}

void TPolyMerge::ShowPointer(double pageX, double pageY) {
    // Reverses the scaling of ComputeExtent: with xmin 500 and a scale of 2, 250 mm on the page is
    // 500 + 250 * 10 * 2 = 5500. No flip is needed for y, as the viewer counts it from the bottom.
    const double x = xmin + pageX * 10 * scale;
    const double y = ymin + pageY * 10 * scale;
    Label1->setText(QString::fromStdString(Fixed(x, 2) + "m  " + Fixed(y, 2) + "m"));
}

void TPolyMerge::AddFile(const std::string& path) {
    // Added before the widget gets its item, since setCurrentRow below makes UpdateControls look
    // up the path. That call still sees the old resultShown, hence the second one further down.
    // The extent must be known before the preview is drawn.
    List.push_back(path);
    FileList->addItem(QString::fromStdString(path));
    FileList->setCurrentRow(static_cast<int>(List.size()) - 1);
    resultShown = false;
    UpdateControls();
    ComputeExtent();
    DrawPreview();
}

void TPolyMerge::Button1Click() {
    std::string name;
    if (ChooseFile(kMergeSlot, name, "dra") && !name.empty())
        AddFile(name);
}

void TPolyMerge::Button2Click() {
    const int row = FileList->currentRow();
    if (row < 0)
        return;
    // Erased before the item is taken, as taking it can move the current row and so run
    // UpdateControls on the list. takeItem gives up ownership, so the item is deleted here. The
    // settings of the file stay and apply again if it is added once more.
    List.erase(List.begin() + row);
    delete FileList->takeItem(row);
    FileList->setCurrentRow(-1);
    resultShown = false;
    UpdateControls();
    DrawPreview();
}

void TPolyMerge::Button3Click() {
    TpolyMergeOptions options;
    options.findIntersections = option1->isChecked();
    options.keepCommon = KeepBox->isChecked();
    options.tidy = option2->isChecked();
    // Trimmed because the number parser in RunPolyMerge takes no blanks.
    options.snapDistance = Edit1->text().trimmed().toStdString();
    options.inheritAttributes = option3->isChecked();
    // Set before drawing, since DrawPreview goes by it to choose between the sources and the
    // result.
    resultShown = true;
    RunPolyMerge(List, options);
    DrawPreview();
    UpdateControls();
}

void TPolyMerge::Button4Click() {
    resultShown = false;
    UpdateControls();
    DrawPreview();
}

void TPolyMerge::SaveResultAs(const std::string& drawing) {
    // Left empty unless the user is asked for a table, which makes SavePolyMergeResult copy the
    // drawing alone.
    std::string tableFile, table;
    // No table was made when no column was chosen: there is nothing to ask for then.
    if (option3->isChecked() && OsFileIsThere(PolyMergeTablePath()))
        ChooseTableToWrite(kMergeSlot, tableFile, table);
    SavePolyMergeResult(drawing, tableFile, table);
}

void TPolyMerge::Button5Click() {
    std::string name;
    if (ChooseSaveFile(kMergeSlot, name, "dra") && !name.empty())
        SaveResultAs(name);
}

void TPolyMerge::SetDataTable(const std::string& database, const std::string& table,
                              const std::string& link) {
    const std::string path = SelectedPath();
    if (path.empty())
        return;
    // Stored under the path of the selected file before UpdateControls runs, as that reads the
    // labels and columns back from the settings.
    IniWriteText(PolyMergeSettingsPath(), path, "database", database);
    IniWriteText(PolyMergeSettingsPath(), path, "table", table);
    IniWriteText(PolyMergeSettingsPath(), path, "link", link.empty() ? "ID" : link);
    UpdateControls();
}

void TPolyMerge::Button6Click() {
    std::string file, table, link;
    if (ChooseLinkedTable(kMergeSlot, file, table, link, false))
        SetDataTable(file, table, link);
}

void TPolyMerge::Button7Click() {
    const std::string path = SelectedPath();
    for (int row = 0; row < colList->count(); ++row) {
        // Selecting from code sends no itemClicked, so the choice is written here directly.
        colList->item(row)->setSelected(true);
        IniWriteText(PolyMergeSettingsPath(), path, colList->item(row)->text().toStdString(), "yes");
    }
}

void TPolyMerge::ListClick() {
    UpdateControls();
}

void TPolyMerge::colListClick() {
    const std::string path = SelectedPath();
    if (path.empty())
        return;
    // Writes all rows, not just the clicked one, because dragging can change several at once.
    // Unselected columns are stored as "no" to replace an earlier "yes".
    for (int row = 0; row < colList->count(); ++row) {
        const QListWidgetItem* item = colList->item(row);
        IniWriteText(PolyMergeSettingsPath(), path, item->text().toStdString(),
                     item->isSelected() ? "yes" : "no");
    }
}

void TPolyMerge::MoveSelected(int step) {
    const int row = FileList->currentRow();
    // The step is -1 or 1. With three files and row 2, a step of 1 gives 3, which is past the end,
    // so nothing moves.
    const int other = row + step;
    if (row < 0 || other < 0 || other >= static_cast<int>(List.size()))
        return;
    // The path list and the widget texts are swapped together to keep their rows parallel. The
    // selection follows the moved file, so the button can be pressed repeatedly.
    std::swap(List[static_cast<size_t>(row)], List[static_cast<size_t>(other)]);
    FileList->item(row)->setText(QString::fromStdString(List[static_cast<size_t>(row)]));
    FileList->item(other)->setText(QString::fromStdString(List[static_cast<size_t>(other)]));
    FileList->setCurrentRow(other);
    UpdateControls();
}

void OpenPolyMergeDialog() {
    TKTdlg dialog;
    dialog.SetSizeable(true);
    dialog.setWindowTitle("Intersect lines and polygons");
    auto* frame = new TPolyMerge;
    // The work is done by the frame's own buttons, so there is nothing to accept or cancel: one
    // button closes the dialog, and what exec returns is not used.
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Quit");
    dialog.PlaceFrame(frame);
    dialog.exec();
}
