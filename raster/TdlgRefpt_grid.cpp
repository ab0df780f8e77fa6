// SPDX-License-Identifier: GPL-3.0-or-later
// The grid of the control-point frame, its edit actions and the main window's editor.
#include "raster/TdlgRefpt.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bbase_drawing.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "layout/nValue.h"
#include "platform/InputQuery.h"
#include "platform/Profile.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Shows the control points in a Qt table and turns clicks into edits. The model keeps no data:
// cells and headers are asked from the frame by logical column, so one mapping serves painting and
// clicking in each layout. A press or a move of the current cell stores the point and column, and
// the click that follows acts on them, writes the change to the control file when one is set,
// repaints and calls OnPointsChanged. Grid row 0 is the header, so a point's index is its model
// row and its grid row less 1.
const char* const kHeaders[TdlgRefpt::kColumns] = {"",        "Name",    "Image X",  "Image Y",
                                                   "World X", "World Y", "RMS error"};

QColor Colour(TColorRef colour) {
    return platform::QColorOf(colour);
}

// A name must stay one section of the file and one field of [ref] "refs".
bool StorableName(const std::string& name) {
    return !name.empty() && platform::IsOneLine(name) && name.find_first_of(",[]") == std::string::npos;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// lambda takes unsigned char because std::tolower is undefined for negative values, which a plain
// char above 127 can give.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

// The grid's rows (grid row 0 is the header, drawn by the view's header).
class TrefGridModel : public QAbstractTableModel {
public:
    // The frame is passed as the QObject parent, so it deletes the model and no member has to.
    explicit TrefGridModel(TdlgRefpt& frame) : QAbstractTableModel(&frame), m_frame(frame) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // The frame counts the header as a row: its smallest count of 1 makes an empty model. A
        // table has no child items, hence 0 for a valid parent.
        return parent.isValid() ? 0 : std::max(0, m_frame.GridRows() - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_frame.VisibleColumnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QString::fromStdString(
            m_frame.CellText(index.row() + 1, m_frame.LogicalColumn(index.column())));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(m_frame.CellText(0, m_frame.LogicalColumn(section)));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Without ItemIsEditable the view offers no editing in the cell; changes go through
        // GridClick and its dialogs.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // The frame has already changed its counts when this is called. The reset makes the view ask
    // for rows and columns anew and drop its current cell, while the frame's Selected stays.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    TdlgRefpt& m_frame;
};

namespace {

// Draws the cells in the grid's colours: white with black text, the selected point's row in the
// selection colour, the Name column of the reduced layouts in the header colours, the tick in
// navy and the residual blue while it is not above the RMS error, else red.
class TrefCellDelegate : public QStyledItemDelegate {
public:
    explicit TrefCellDelegate(TdlgRefpt& frame) : QStyledItemDelegate(&frame), m_frame(frame) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int pointIndex = index.row();
        const int column = m_frame.LogicalColumn(index.column());
        // The grid may have more rows than there are points. Such a row is drawn empty, and Points
        // must not be indexed with it.
        const bool hasPoint = pointIndex < static_cast<int>(m_frame.Points.size());
        QColor background = Colour(BaseWhite), ink = Colour(BaseBlack);
        // This test comes before that of the selected row, so the Name column keeps the header
        // colours even for the selected point.
        if (column == 1 && !m_frame.StatusColumnShown) {
            background = QColor(0, 0, 255);
            ink = Qt::white;
        } else if (hasPoint && pointIndex == m_frame.Selected) {
            background = Colour(BaseHighlight);
        }
        painter->save();
        painter->fillRect(option.rect, background);
        if (hasPoint && column == 0) {
            if (!m_frame.Points[pointIndex].ignore)
                DrawTick(*painter, option.rect);
        } else {
            // With an RMS error of 0.40 a residual of 0.35 or 0.40 is blue and one of 0.52 red.
            // The colour does not matter for an ignored point, as its text is empty.
            if (hasPoint && column == 6)
                ink = m_frame.Points[pointIndex].residual <= m_frame.Rms ? QColor(0, 0, 255)
                                                                         : QColor(255, 0, 0);
            painter->setPen(ink);
            painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              index.data().toString());
        }
        painter->restore();
    }

private:
    // The tick falls from the left middle to the bottom at 40 percent of the width and rises to
    // the upper right corner: a cell of 24 by 18 leaves a box of 14 by 10 with the turn 5.6 from
    // its left. The pen and render hint set here are undone by the restore in `paint`.
    static void DrawTick(QPainter& painter, const QRect& cell) {
        const QRectF box = QRectF(cell).adjusted(5, 4, -5, -4);
        QPainterPath tick;
        tick.moveTo(box.left(), box.center().y());
        tick.lineTo(box.left() + box.width() * 0.4, box.bottom());
        tick.lineTo(box.right(), box.top());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 128), 2));
        painter.drawPath(tick);
    }

    TdlgRefpt& m_frame;
};

} // namespace

TdlgRefpt::TdlgRefpt(QWidget* owner) : QWidget(owner) {
    Grid = new QTableView(this);
    m_model = new TrefGridModel(*this);
    // The model must be set before the rest: setModel gives the view the selection model that is
    // connected below, and the column widths need columns to apply to.
    Grid->setModel(m_model);
    Grid->setItemDelegate(new TrefCellDelegate(*this));
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->horizontalHeader()->setFixedHeight(kRowHeight);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->setStyleSheet("QHeaderView::section { background-color: rgb(0, 0, 255); color: white; }");
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setShowGrid(true);
    for (int column = 0; column < kColumns; ++column)
        Grid->setColumnWidth(column, m_widths[column]);
    // Both signals are needed: a press on the cell that is already current gives no
    // currentChanged, and a move by keyboard gives no pressed. The clicked signal comes at the
    // release of the button, so GridClick finds the selection already set.
    QObject::connect(Grid, &QTableView::pressed, this,
                     [this](const QModelIndex& index) { GridSelectCell(index.row() + 1, index.column()); });
    QObject::connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (current.isValid())
                             GridSelectCell(current.row() + 1, current.column());
                     });
    QObject::connect(Grid, &QTableView::clicked, this, [this](const QModelIndex&) { GridClick(); });
    resize(LayoutWidth(), 200);
}

TdlgRefpt::~TdlgRefpt() = default;

void TdlgRefpt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Grid->setGeometry(0, 0, width(), height());
}

int TdlgRefpt::VisibleColumnCount() const {
    if (StatusColumnShown)
        return kColumns;
    // Without the status column the RMS error goes too, which leaves 5 of 7; hiding the two image
    // columns leaves 3.
    return ImageColumnsShown ? 5 : 3;
}

// The reduced layouts start at Name, hence the 1 added. With the image columns hidden, visible 0
// is 1 (Name), visible 1 becomes 2 and then 4 (World X), and visible 2 becomes 5 (World Y).
int TdlgRefpt::LogicalColumn(int visibleColumn) const {
    if (StatusColumnShown)
        return visibleColumn;
    int logical = visibleColumn + 1;
    if (!ImageColumnsShown && logical > 1)
        logical += 2;
    return logical;
}

// Once the status column is off, further calls do nothing. ImageColumnsShown must therefore be set
// before the call that turns it off.
void TdlgRefpt::SetColumns(bool statusColumnShown) {
    if (!StatusColumnShown)
        return;
    StatusColumnShown = statusColumnShown;
    // The reset comes first so that the view has the new columns when their widths are set.
    m_model->Reset();
    for (int column = 0; column < VisibleColumnCount(); ++column) {
        // m_widths goes by visible column and kDefaultWidths by logical column: the three-column
        // layout gets 120, 92 and 88.
        m_widths[column] = kDefaultWidths[LogicalColumn(column)];
        Grid->setColumnWidth(column, m_widths[column]);
    }
    resize(LayoutWidth(), height());
}

// All seven columns give 1 + 506 + 14 = 521; the three-column layout gives 1 + 122 + 94 + 90 =
// 307.
int TdlgRefpt::LayoutWidth() const {
    int width = 1;
    for (int column = 0; column < VisibleColumnCount(); ++column)
        width += m_widths[column] + 2;
    return width;
}

// A column out of range or a row without a point gives an empty text, so the view may ask for the
// spare rows below the points.
std::string TdlgRefpt::CellText(int gridRow, int logicalColumn) const {
    if (logicalColumn < 0 || logicalColumn >= kColumns)
        return {};
    if (gridRow == 0)
        return kHeaders[logicalColumn];
    const int index = gridRow - 1;
    if (index < 0 || index >= static_cast<int>(Points.size()))
        return {};
    const refPt& point = Points[index];
    switch (logicalColumn) {
    case 1:
        return point.name;
    case 2:
        return FormatFixed(point.imageX, 2);
    case 3:
        return FormatFixed(point.imageY, 2);
    case 4:
        return FormatFixed(point.worldX, 2);
    case 5:
        return FormatFixed(point.worldY, 2);
    case 6:
        return point.ignore ? std::string() : FormatFixed(point.residual, 2);
    default:
        return {}; // the status column is a drawn tick
    }
}

void TdlgRefpt::SetGridRows(int rows) {
    // The header row always remains, so the model's row count cannot fall below 0.
    m_gridRows = std::max(1, rows);
    m_model->Reset();
}

// The whole grid is redrawn, not one cell, because the delegate's colours also depend on Selected
// and Rms, which are no part of the model's data.
void TdlgRefpt::Repaint() {
    if (m_model)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(std::max(0, m_model->rowCount() - 1),
                                                                       m_model->columnCount() - 1));
    Grid->viewport()->update();
}

void TdlgRefpt::GridSelectCell(int gridRow, int visibleColumn) {
    SelectedColumn = LogicalColumn(visibleColumn);
    SelectRow(gridRow - 1);
}

void TdlgRefpt::GridClick() {
    // A click on a spare row selects no point and ends here. The RMS error column has no branch
    // below, as its value is computed and not entered.
    if (Selected < 0 || Selected >= static_cast<int>(Points.size()))
        return;
    refPt& point = Points[Selected];
    if (SelectedColumn == 0)
        ToggleIgnore(point);
    else if (SelectedColumn == 1)
        Rename(point);
    else if (SelectedColumn >= 2 && SelectedColumn <= 5)
        EditValue(point, SelectedColumn);
}

void TdlgRefpt::ToggleIgnore(refPt& point) {
    point.ignore = !point.ignore;
    if (!ControlFile.empty())
        platform::WritePrivateProfileString(point.name, "ignore", point.ignore ? "yes" : "no", ControlFile);
    Repaint();
    if (OnPointsChanged)
        OnPointsChanged(*this);
}

// A cancelled, unchanged, taken or unstorable name leaves everything as it was, without a message.
// The point takes the new name only after the file has accepted the new section.
void TdlgRefpt::Rename(refPt& point) {
    std::string name = point.name;
    if (!platform::InputQuery("Control point name", "Enter name", name))
        return;
    if (name == point.name || NameTaken(name, &point) || !StorableName(name))
        return;
    if (!ControlFile.empty()) {
        // The section's lines are read before anything is deleted, so every key moves to the new
        // name, those unknown here included.
        const std::vector<std::string> lines = platform::GetPrivateProfileSection(point.name, ControlFile);
        // Section names match without regard to case: a change of case alone must drop the old
        // section before writing the new one, or the deletion would take the new one with it.
        const bool caseOnly = SameIgnoringCase(point.name, name);
        if (caseOnly)
            platform::DeleteProfileSection(ControlFile, point.name);
        if (!platform::WritePrivateProfileSection(name, lines, ControlFile)) {
            ShowError("Could not write " + ControlFile);
            return;
        }
        if (!caseOnly)
            platform::DeleteProfileSection(ControlFile, point.name);
    }
    point.name = name;
    WriteRefList();
    Repaint();
    if (OnPointsChanged)
        OnPointsChanged(*this);
}

// The column must be 2 to 5, which GridClick ensures, as it indexes the three tables after 2 is
// taken off: column 4 gives entry 2, World X with the key "geo x". The grid shows two decimals,
// while the file is given six.
void TdlgRefpt::EditValue(refPt& point, int logicalColumn) {
    static const char* const kLabels[] = {"Image X", "Image Y", "World X", "World Y"};
    static const char* const kKeys[] = {"image x", "image y", "geo x", "geo y"};
    double* const fields[] = {&point.imageX, &point.imageY, &point.worldX, &point.worldY};
    const int which = logicalColumn - 2;
    double value = *fields[which];
    if (!AskNumber(value, std::string("Edit ") + kLabels[which], kLabels[which], 2))
        return;
    *fields[which] = value;
    if (!ControlFile.empty())
        platform::WritePrivateProfileString(point.name, kKeys[which], FormatFixed(value, 6), ControlFile);
    Repaint();
    if (OnPointsChanged)
        OnPointsChanged(*this);
}

bool EditControlPoints() {
    std::string file;
    if (!ChooseOrNameFile(kGeneralPickSlot, file, "clp"))
        return false;
    std::error_code error;
    // This overload reports a failure in the error code and answers false, where the other would
    // throw.
    const bool isNew = !std::filesystem::exists(file, error);
    std::string drawing;
    if (isNew && !ChooseFile(kGeneralPickSlot, drawing, "dra,loc"))
        return false;

    TKTdlg dialog;
    dialog.SetSizeable(true);
    dialog.setWindowTitle(
        QString::fromStdString("Control points: " + std::filesystem::path(file).filename().string()));
    // The dialog is the parent and deletes the frame, also on the early return below.
    auto* frame = new TdlgRefpt(&dialog);
    // The reference must be in the file before SetControlFile, which loads the points by way of
    // [ref] "dra".
    if (isNew && !platform::WritePrivateProfileString("ref", "dra", drawing, file)) {
        ShowError("Could not write " + file);
        return false;
    }
    frame->SetControlFile(file);
    // This must come before SetColumns, which reads it to choose between five and three columns.
    frame->ImageColumnsShown = false;
    frame->SetColumns(false);
    frame->SizeRows();
    dialog.PlaceFrame(frame);
    // The dialog's answer is not looked at, since each edit was written when it was made.
    dialog.exec();
    return true;
}
