// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of data charts: the colours of the data columns, the chart set-up with its custom
// charts, and the settings of one custom chart.
#include "data/nDlgChart.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "layout/nEasyPick.h"
#include "render/nChart.h"
#include "styles/nDlgColour.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Lets the user edit chart colours and the list of custom charts through frames placed in modal
// dialogs. Each colour row is bound to an element of an array and writes its key to the ini file
// when it changes, so the colour dialog needs no saving step. Custom charts are handled as
// comma-joined list rows, taken apart for the settings dialog and joined again when it is
// accepted. The open functions create a frame, run the dialog and delete the frame before the
// dialog goes.
TChartCol::TChartCol(QWidget* owner, const std::string& file, const std::string& section, int count,
                     const std::string& keyPrefix)
    : QWidget(owner), m_file(file), m_section(section), m_prefix(keyPrefix) {
    setObjectName(QStringLiteral("ChartCol"));
    // A negative count would turn into a huge size in the cast below. With zero there are no rows,
    // and the frame gets zero size.
    count = std::max(count, 0);
    // The rows are bound to these colours: the array stays as it is while the rows live.
    m_colours.assign(static_cast<size_t>(count), 0);
    int rowHeight = 0, rowWidth = 0;
    for (int n = 1; n <= count; ++n) {
        auto* row = new TDlgColour(this);
        row->setObjectName(QStringLiteral("item%1").arg(n - 1));
        rowHeight = row->height();
        rowWidth = row->width();
        row->move(0, (n - 1) * rowHeight);
        TColorRef& colour = m_colours[static_cast<size_t>(n - 1)];
        const std::string key = keyPrefix + std::to_string(n);
        const int32_t stored = IniColour(file, section, key);
        // -1 stands for a missing key. Black is stored as 0, so a test for zero would replace a
        // colour the user chose.
        if (stored == -1) {
            // Keys count from 1 and the default series from 0, so row 1 takes ChartColour(0).
            colour = ChartColour(n - 1);
            IniWriteInteger(file, section, key, colour);
        } else {
            colour = static_cast<TColorRef>(stored);
        }
        // The callback outlives the constructor, so it uses the member copies of file, section and
        // prefix instead of the parameters, and captures n by value.
        row->Bind("Data colour " + std::to_string(n), &colour, [this, n](TDlgColour&) {
            IniWriteInteger(m_file, m_section, m_prefix + std::to_string(n),
                            m_colours[static_cast<size_t>(n - 1)]);
        });
        Rows.push_back(row);
    }
    resize(rowWidth, count * rowHeight);
}

// Left to the base class, the rows would be deleted as child widgets only after the members,
// including the colour array, had been destroyed.
TChartCol::~TChartCol() {
    // The rows go first: they point into the colour array.
    for (TDlgColour* row : Rows)
        delete row;
    Rows.clear();
}

// Returns nothing because changes reach the file while the dialog is open; closing it undoes none
// of them.
void EditDataColours(const std::string& file, const std::string& section, int count,
                     const std::string& keyPrefix) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Data colours"));
    dialog.CancelBut->hide();
    auto* frame = new TChartCol(&dialog, file, section, count, keyPrefix);
    dialog.PlaceFrame(frame);
    dialog.exec();
    delete frame;
}

TDlgChart1::TDlgChart1(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgChart1"));
    resize(282, 216);
    Button2 = new QPushButton(QStringLiteral("Edit data colours"), this);
    Button1 = new QPushButton(QStringLiteral("Add custom chart"), this);
    Button3 = new QPushButton(QStringLiteral("Edit custom chart settings"), this);
    Button4 = new QPushButton(QStringLiteral("Delete custom chart"), this);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setGeometry(0, 66, 282, 3);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    SetOwnerDrawnRows(List, ScaledPixels(16), [this](TDC& dc, int index, const TRect& rectangle, int state) {
        DrawListEntry(dc, "TListBox", {List->item(index)->text().toStdString(), index, 0}, rectangle, state);
    });
    for (const std::string& entry : CustomChartEntries())
        List->addItem(QString::fromStdString(entry));
    // Editing and deleting need a selected row, so both buttons start disabled and ListClick
    // enables them.
    Button3->setEnabled(false);
    Button4->setEnabled(false);
    QObject::connect(List, &QListWidget::itemClicked, this, [this] { ListClick(); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    QObject::connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

void TDlgChart1::ListClick() {
    const bool selected = List->currentRow() >= 0;
    Button3->setEnabled(selected);
    Button4->setEnabled(selected);
}

// Leaving either the library choice or the settings dialog adds nothing. Choosing "my.dll" and
// accepting the defaults adds "New chart,my.dll,1"; the folder of the library is dropped.
void TDlgChart1::Button1Click() {
    std::string library;
    if (!PickNamedFile("Choose custom DLL", BaseFolder, "dll", library))
        return;
    std::string description = "New chart";
    std::string chartType = "1";
    if (EditCustomChartSettings(description, chartType))
        List->addItem(QString::fromStdString(description + "," + FileNameOf(library) + "," + chartType));
}

void TDlgChart1::Button2Click() {
    EditDataColours(PathOfConfigFile(), "chart colours", 12, "colour ");
}

// Takes the row apart from the left: "Bars,my.dll,2" gives "Bars", then "my.dll", and what
// remains, "2", is the chart type. The library is not offered for editing and goes back unchanged.
void TDlgChart1::Button3Click() {
    QListWidgetItem* item = List->currentItem();
    if (item == nullptr)
        return;
    std::string rest = item->text().toStdString();
    std::string description = TakeFirstField(rest);
    const std::string library = TakeFirstField(rest);
    std::string chartType = rest;
    if (EditCustomChartSettings(description, chartType))
        item->setText(QString::fromStdString(description + "," + library + "," + chartType));
}

void TDlgChart1::Button4Click() {
    // takeItem hands ownership to the caller, hence the delete. With no current row it returns
    // null, and deleting null does nothing.
    delete List->takeItem(List->currentRow());
    // Qt may make a neighbouring row current after the removal. Clearing it keeps the list in step
    // with the two disabled buttons.
    List->setCurrentRow(-1);
    Button3->setEnabled(false);
    Button4->setEnabled(false);
}

// Places the buttons in two equal columns with a gap of 4 pixels: a width of 282 gives 139 each,
// the second starting at 143. The list takes the height left below 72, never less than zero.
void TDlgChart1::resizeEvent(QResizeEvent*) {
    const int w = width();
    Button2->setGeometry(0, 0, w / 2 - 2, 28);
    Button1->setGeometry(w / 2 + 2, 0, w / 2 - 2, 28);
    Button3->setGeometry(0, 32, w / 2 - 2, 28);
    Button4->setGeometry(w / 2 + 2, 32, w / 2 - 2, 28);
    List->setGeometry(0, 72, w, std::max(0, height() - 72));
}

void OpenChartSetUp() {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Data chart set-up"));
    dialog.CancelBut->hide();
    auto* frame = new TDlgChart1(&dialog);
    dialog.PlaceFrame(frame);
    dialog.exec();
    delete frame;
}

TDlgChart2::TDlgChart2(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgChart2"));
    resize(320, 63);
    Label3 = new QLabel(QStringLiteral("Description"), this);
    Label3->setGeometry(4, 6, 90, 22);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(96, 6, 220, 22);
    Label2 = new QLabel(QStringLiteral("Chart type ID"), this);
    Label2->setGeometry(4, 34, 90, 22);
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(96, 34, 100, 22);
    Label1 = new QLabel(QStringLiteral("( Optional )"), this);
    Label1->setGeometry(202, 34, 110, 22);
}

// The strings are both input and output. They are changed only when the dialog ends with OK, so a
// caller can ignore them after false.
bool EditCustomChartSettings(std::string& description, std::string& chartTypeId) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Custom chart settings"));
    auto* frame = new TDlgChart2(&dialog);
    frame->Edit1->setText(QString::fromStdString(description));
    frame->Edit2->setText(QString::fromStdString(chartTypeId));
    dialog.PlaceFrame(frame);
    dialog.exec();
    const bool ok = dialog.ModalResult() == mrOk;
    if (ok) {
        description = frame->Edit1->text().toStdString();
        chartTypeId = frame->Edit2->text().toStdString();
    }
    delete frame;
    return ok;
}
