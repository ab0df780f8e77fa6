// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgGeo.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "layout/nDlgFrame.h"
#include "layout/nFrame.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

namespace {

// Edits the map settings of one box section in a page file, with one set of controls for a box
// that has its own project and another for the calibrated frame. Setup loads the section into the
// controls; after that the signal handlers write each change directly to the page file, which is
// the shared state the other methods read again. boxSection has to be set before Setup, and the
// mode decides whether ShowMapArea does anything.
constexpr int kChooseSlot = 5;

std::string PreviewScaleText(double scale) {
    char text[64];
    std::snprintf(text, sizeof text, scale > 50 ? "%.0f" : "%.3f", scale);
    return text;
}

} // namespace

TDlgGeo::TDlgGeo(QWidget* owner) : QWidget(owner) {
    auto* form = new QFormLayout(this);
    ChooseBut = new QPushButton("Choose project file", this);
    ClearBut = new QPushButton("Clear file", this);
    ProjectLabel = new QLabel("No project selected", this);
    FullExtent = new QRadioButton("Show full extent of the project file", this);
    ScaledView = new QRadioButton("Scaled view", this);
    CentreXEdit = new QLineEdit(this);
    CentreYEdit = new QLineEdit(this);
    ScaleEdit = new QLineEdit(this);
    CalibratedBox = new QCheckBox("With calibrated frame", this);
    EditFrameBut = new QPushButton("Edit frame", this);
    WidthLabel = new QLabel(this);
    HeightLabel = new QLabel(this);
    form->addRow(ChooseBut, ClearBut);
    form->addRow(ProjectLabel);
    form->addRow(FullExtent);
    form->addRow(ScaledView);
    form->addRow("Centre X", CentreXEdit);
    form->addRow("Centre Y", CentreYEdit);
    form->addRow("Scale 1:", ScaleEdit);
    form->addRow(CalibratedBox, EditFrameBut);
    form->addRow(WidthLabel);
    form->addRow(HeightLabel);
    FullExtent->setChecked(true);
    connect(ChooseBut, &QPushButton::clicked, this, [this] { ChooseProjectClick(); });
    connect(ClearBut, &QPushButton::clicked, this, [this] { ClearFileClick(); });
    // The two radio buttons share a parent and exclude each other, so the toggled signal of one
    // reports a change in either direction.
    connect(FullExtent, &QRadioButton::toggled, this, [this] { EnableView(); });
    // Uses clicked and not toggled, so that setChecked in Setup does not run CalibratedClick,
    // which would write to the page.
    connect(CalibratedBox, &QCheckBox::clicked, this, [this] { CalibratedClick(); });
    connect(EditFrameBut, &QPushButton::clicked, this, [this] { EditFrameClick(); });
    // Ties an edit to a key: text that parses as a ground length is stored in metres at each
    // change, other text leaves the stored value alone. The lambda keeps only the key's pointer,
    // so the key must be a string literal or live as long as the edit.
    auto ground = [this](QLineEdit* edit, const char* key) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit, key] {
            double metres = 0;
            if (TryParseGroundLength(edit->text().toStdString(), metres))
                IniWriteReal6(m_pageFile, boxSection, key, metres);
        });
    };
    ground(CentreXEdit, "frame-preview x");
    ground(CentreYEdit, "frame-preview y");
    connect(ScaleEdit, &QLineEdit::textChanged, this, [this] {
        bool number = false;
        const double scale = ScaleEdit->text().trimmed().toDouble(&number);
        if (number)
            IniWriteReal6(m_pageFile, boxSection, "frame-preview scale", scale);
    });
    SetMode(true);
}

void TDlgGeo::Write(const char* key, const std::string& value) {
    IniWriteText(m_pageFile, boxSection, key, value);
}

// Shows one group of controls and hides the other. It does not fill the size labels, so after a
// switch to frame mode they need a call of ShowMapArea or Setup.
void TDlgGeo::SetMode(bool projectMode) {
    m_projectMode = projectMode;
    for (QWidget* control : std::initializer_list<QWidget*>{ChooseBut, ClearBut, ProjectLabel, FullExtent, ScaledView,
                                                            CentreXEdit, CentreYEdit, ScaleEdit})
        control->setVisible(projectMode);
    for (QWidget* control : std::initializer_list<QWidget*>{CalibratedBox, EditFrameBut, WidthLabel, HeightLabel})
        control->setVisible(!projectMode);
    EnableView();
}

void TDlgGeo::Setup(const std::string& pageFile) {
    m_pageFile = pageFile;
    std::string stored;
    IniText(pageFile, boxSection, "filename", stored);
    // "none" and empty text both mean that no project is named, and the path is resolved only when
    // there is a name.
    const std::string file = stored == "none" || stored.empty() ? std::string()
                                                                : ReadProjectFile(pageFile, boxSection, "filename");
    if (file.empty() || !FileIsThere(file)) {
        // A named file that is not there is treated like no project, and ClearFileClick also
        // empties the name stored in the page.
        ClearFileClick();
    } else {
        // Only the label follows the named project here: the saved view stays as it is until
        // the user picks another project.
        projectFile = file;
        ProjectLabel->setText(QString::fromStdString(ShortenedPath(file, 40)));
        ClearBut->setEnabled(true);
    }
    // A frame type above 0 means that the calibrated frame is on; CalibratedClick stores 0 to turn
    // it off.
    const int32_t type = IniColour(pageFile, boxSection, "frame-type");
    CalibratedBox->setChecked(type > 0);
    EditFrameBut->setEnabled(type > 0);
    const struct {
        const char* key;
        const char* fallback;
        QLineEdit* edit;
        bool ground;
    } previews[] = {{"frame-preview x", "100000", CentreXEdit, true},
                    {"frame-preview y", "100000", CentreYEdit, true},
                    {"frame-preview scale", "50000", ScaleEdit, false}};
    for (const auto& preview : previews) {
        std::string value;
        IniText(pageFile, boxSection, preview.key, value);
        // A key that reads "none" is first given its default in the page file, so the IniReal
        // below reads the same number that the page now holds.
        if (value == "none") {
            Write(preview.key, preview.fallback);
            value = preview.fallback;
        }
        const double number = IniReal(pageFile, boxSection, preview.key);
        const QString shown = QString::fromStdString(preview.ground ? GroundLengthText(number) : PreviewScaleText(number));
        // Without the block, textChanged would write the displayed text back, and a stored value
        // would be replaced by its rounded form just by opening the page.
        preview.edit->blockSignals(true);
        preview.edit->setText(shown);
        preview.edit->blockSignals(false);
    }
    ShowMapArea();
}

void TDlgGeo::ChooseProjectClick() {
    // The picker works on a copy, so a cancelled choice leaves projectFile unchanged.
    std::string file = projectFile;
    if (ChooseFile(kChooseSlot, file, "geo") && !file.empty())
        TakeProject(file);
}

// Signals are deliberately live here, unlike in Setup: each setText that changes an edit runs its
// textChanged handler, and that is how the project's centre and scale reach the page file.
void TDlgGeo::TakeProject(const std::string& file) {
    projectFile = file;
    Write("filename", file);
    ProjectLabel->setText(QString::fromStdString(ShortenedPath(file, 40)));
    CentreXEdit->setText(QString::fromStdString(GroundLengthText(IniReal(file, "Map", "centre x"))));
    CentreYEdit->setText(QString::fromStdString(GroundLengthText(IniReal(file, "Map", "centre y"))));
    // Metres per pixel times pixels per millimetre gives metres per paper millimetre, and 1000
    // turns that into the scale number: 2.5 m per pixel at 4 pixels per mm is 10 m per mm, or
    // 1:10000.
    ScaleEdit->setText(
        QString::fromStdString(PreviewScaleText(IniReal(file, "Map", "metres per pixel") * PixelsPerMM() * 1000)));
    ClearBut->setEnabled(true);
}

// Only the file name is emptied; the stored centre and scale stay in the page.
void TDlgGeo::ClearFileClick() {
    ProjectLabel->setText("No project selected");
    projectFile.clear();
    Write("filename", "");
    ClearBut->setEnabled(false);
}

void TDlgGeo::EnableView() {
    const bool scaled = ScaledView->isChecked();
    CentreXEdit->setEnabled(scaled);
    CentreYEdit->setEnabled(scaled);
    ScaleEdit->setEnabled(scaled);
}

// Unchecking stores type 0 at once. Checking stores no type itself: if none above 0 is stored, it
// sets a border width of 15 and opens the frame editor.
void TDlgGeo::CalibratedClick() {
    if (!CalibratedBox->isChecked()) {
        IniWriteInteger(m_pageFile, boxSection, "frame-type", 0);
        EditFrameBut->setEnabled(false);
        return;
    }
    EditFrameBut->setEnabled(true);
    if (IniColour(m_pageFile, boxSection, "frame-type") <= 0) {
        IniWriteInteger(m_pageFile, boxSection, "frame-border width", 15);
        EditFrameClick();
    }
}

void TDlgGeo::EditFrameClick() {
    // The values are read from the page file at the moment of the call, so edits already stored
    // are included. Mind the argument order: y comes before x and height before width.
    OpenFrameEditor(m_pageFile, boxSection, IniReal(m_pageFile, boxSection, "frame-preview scale"),
                    IniReal(m_pageFile, boxSection, "frame-preview y"), IniReal(m_pageFile, boxSection, "frame-preview x"),
                    IniReal(m_pageFile, boxSection, "height mm"), IniReal(m_pageFile, boxSection, "width mm"));
    // The frame takes part in the size of the map area, so the labels are renewed after the editor
    // returns.
    ShowMapArea();
}

void TDlgGeo::ShowMapArea() {
    if (m_projectMode || m_pageFile.empty())
        return;
    double width = 0;
    const double aspect = MapAreaOfBox(m_pageFile, boxSection, width);
    // aspect is width divided by height, so 0 has to be turned away before the division below. A
    // width of 180 with aspect 1.5 gives a height of 120.
    if (aspect == 0)
        return;
    WidthLabel->setText(QString::fromStdString(" Width: of map area: " + PaperSizeTextWithUnit(width)));
    HeightLabel->setText(QString::fromStdString(" Height of map area: " + PaperSizeTextWithUnit(width / aspect)));
}
