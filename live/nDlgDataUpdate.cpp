// SPDX-License-Identifier: GPL-3.0-or-later
// "Update data table from vector file": object properties written into linked records.
#include "live/nDlgDataUpdate.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nUnits.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// Copies properties of a drawing's objects into the linked records of a data table.
// UpdateTableFromVectorFile asks for both files and runs a Tupdate, whose constructor only builds
// the controls. Run opens the table, fills the lists from its columns and shows the frame in a
// window; after OK, Targets turns the list positions into column numbers and
// UpdateTableFromDrawing writes through the same open table. The lists must therefore be filled
// after the table is selected and read before the frame is gone.
constexpr int kFrameWidth = 420;
constexpr int kFrameHeight = 300;
constexpr int kDialogMargin = 50;

// The order matters: Targets hands the list position on as the unit number given to
// SquareMetresToUnit, so moving an entry changes the unit it selects. The same holds for the
// lengths and MetresToUnit.
const char* const kAreaUnits[] = {"square metres", "hectares", "square kilometres",
                                  "square yards",  "acres",    "square miles"};
const char* const kLengthUnits[] = {"metres", "kilometres", "yards", "feet", "miles"};

// A "none" entry is position 0: the column is the position less one.
int ColumnOf(const QComboBox* list) {
    // Position 3 gives column 2. A list without a selection has index -1 and gives -2, which the
    // ">= 0" tests in UpdateTableFromDrawing skip just like "none".
    return list->currentIndex() - 1;
}

} // namespace

// The caller opens the table and selects the right one in it first. Each target column is tested
// by itself, so a negative number switches off that property alone.
bool UpdateTableFromDrawing(nDataRead::TdataRead& table, const std::string& drawing,
                            const TupdateTargets& targets) {
    // A drawing that cannot be opened ends the call before any cell is written.
    std::unique_ptr<Tvector> vector = Tvector::CreateOpen(drawing);
    if (!vector)
        return false;
    // One record is filled again by each ReadObject, so its values must be written to the table
    // before the next turn of the loop.
    gobRecPtr object = NewObjectRecord();
    while (vector->ReadObject(object.get())) {
        // The id is looked up as text. Where two objects lead to the same record, the later one in
        // the file overwrites the earlier one.
        const int32_t record = table.FindRecord(targets.link, GetObjectString(object->id));
        if (record < 0)
            continue;
        if (targets.caption >= 0)
            table.SetText(targets.caption, record, GetObjectString(object->name));
        // Objects of other kinds leave the cell as it was; no zero is written for them.
        if (targets.area >= 0 && object->kind == ObjectPolygon)
            table.SetReal(targets.area, record,
                          SquareMetresToUnit(targets.areaUnit, PolygonArea(object.get()).ToDouble()));
        if (targets.length >= 0 && (object->kind == ObjectPolygon || object->kind == ObjectLine))
            table.SetReal(targets.length, record,
                          MetresToUnit(targets.lengthUnit, ObjectLength(object.get()).ToDouble()));
        if (targets.style >= 0)
            table.SetInteger(targets.style, record, object->styleNumber);
        // The label point is worked out only when a seed column is chosen, once for both
        // ordinates. If there is none, neither cell is touched.
        if (targets.seedX >= 0 || targets.seedY >= 0) {
            long double x = 0, y = 0;
            if (ObjectLabelPoint(object.get(), x, y)) {
                if (targets.seedX >= 0)
                    table.SetReal(targets.seedX, record, static_cast<double>(x));
                if (targets.seedY >= 0)
                    table.SetReal(targets.seedY, record, static_cast<double>(y));
            }
        }
    }
    return true;
}

Tupdate::Tupdate(const std::string& dataFile, const std::string& table, const std::string& drawing)
    : m_dataFile(dataFile), m_table(table), m_drawing(drawing) {
    setObjectName("Tupdate");
    resize(kFrameWidth, kFrameHeight);
    int row = 0;
    // Each call takes the next row, 30 pixels lower. The ninth list starts at 8 + 8 * 30 = 248 and
    // ends at 272, just where the buttons begin (300 - 28), so a tenth row needs a higher frame.
    auto list = [this, &row](const char* name, const char* caption) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(8, 10 + row * 30, 230, 20);
        auto* made = new QComboBox(this);
        made->setObjectName(name);
        made->setGeometry(240, 8 + row * 30, 170, 24);
        ++row;
        return made;
    };
    CaptionList = list("CaptionList", "Display label");
    AreaList = list("AreaList", "Area of polygons");
    LengthList = list("LengthList", "Length of line or perimeter of polygon");
    StyleList = list("StyleList", "Style number");
    SeedXList = list("SeedXList", "X ordinate of seed point");
    SeedYList = list("SeedYList", "Y ordinate of seed point");
    LinkList = list("LinkList", "Link column");
    AreaUnitList = list("AreaUnitList", "Area unit");
    LengthUnitList = list("LengthUnitList", "Length unit");
    for (const char* unit : kAreaUnits)
        AreaUnitList->addItem(unit);
    for (const char* unit : kLengthUnits)
        LengthUnitList->addItem(unit);
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(kFrameWidth - 180, kFrameHeight - 28, 80, 25);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(kFrameWidth - 90, kFrameHeight - 28, 80, 25);
}

Tupdate::~Tupdate() = default;

// The six target lists start with "none" but the link list does not, which is why Targets
// subtracts one from the former and takes the link position as it is.
void Tupdate::FillLists(nDataRead::TdataRead& table) {
    for (QComboBox* target : {CaptionList, AreaList, LengthList, StyleList, SeedXList, SeedYList}) {
        target->clear();
        target->addItem("none");
    }
    LinkList->clear();
    for (int column = 0; column < table.ColumnCount(); ++column) {
        std::string name;
        table.ColumnName(column, name);
        const QString text = QString::fromStdString(name);
        for (QComboBox* target : {CaptionList, AreaList, LengthList, StyleList, SeedXList, SeedYList})
            target->addItem(text);
        LinkList->addItem(text);
    }
    for (QComboBox* each : {CaptionList, AreaList, LengthList, StyleList, SeedXList, SeedYList, LinkList,
                            AreaUnitList, LengthUnitList})
        each->setCurrentIndex(0);
}

TupdateTargets Tupdate::Targets() const {
    TupdateTargets targets;
    targets.caption = ColumnOf(CaptionList);
    targets.area = ColumnOf(AreaList);
    targets.length = ColumnOf(LengthList);
    targets.style = ColumnOf(StyleList);
    targets.seedX = ColumnOf(SeedXList);
    targets.seedY = ColumnOf(SeedYList);
    // An empty list has index -1; it is raised to 0 because link and units have no "none" value.
    targets.link = std::max(0, LinkList->currentIndex());
    targets.areaUnit = std::max(0, AreaUnitList->currentIndex());
    targets.lengthUnit = std::max(0, LengthUnitList->currentIndex());
    return targets;
}

bool Tupdate::Run() {
    nDataRead::TdataRead table;
    if (!table.Open(m_dataFile))
        return false;
    if (!m_table.empty())
        table.SelectTable(m_table);
    FillLists(table);

    // A plain dialog window of its own around the frame, centred on the screen.
    QDialog window(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setWindowTitle("Update data table from vector file");
    // The frame becomes a child of the local window for as long as that is shown. Changing the
    // parent hides a widget, hence the call of show() below.
    setParent(&window);
    // Half the margin on each side: a 420 x 300 frame sits at 25, 25 in a 470 x 350 window.
    move(kDialogMargin / 2, kDialogMargin / 2);
    window.setFixedSize(width() + kDialogMargin, height() + kDialogMargin);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    QObject::connect(OKButton, &QPushButton::clicked, &window, &QDialog::accept);
    QObject::connect(CancelButton, &QPushButton::clicked, &window, &QDialog::reject);
    show();
    const bool ok = window.exec() == QDialog::Accepted;
    hide();
    // The frame must be detached before the window goes out of scope, since a Qt parent deletes
    // its children and this object is owned by the caller.
    setParent(nullptr);
    if (ok) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool updated = UpdateTableFromDrawing(table, m_drawing, Targets());
        QGuiApplication::restoreOverrideCursor();
        if (!updated)
            InformUser(m_drawing + " could not be read");
    }
    table.Close();
    // The result tells how the dialog was closed; a drawing that could not be read is reported by
    // the message above and still answers true.
    return ok;
}

void UpdateTableFromVectorFile() {
    std::string drawing, file, table;
    // Cancelling the first question skips the second, as "||" stops at the first true operand.
    if (!ChooseFile(5, drawing, "dra|Kartolo Drawing") || !ChooseTableToRead(5, file, table))
        return;
    Tupdate(file, table, drawing).Run();
}
