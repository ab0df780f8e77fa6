// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TRubber.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "raster/ImageFacts.h"
#include "raster/TrubberData.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstdio>

namespace {

// Runs the panel where a rubber-sheet transformation is adjusted and then stored, reloaded or
// applied. A typed value goes from its edit field through a shared handler into the live layer's
// model, the grid is rebuilt, and SetPending marks the display as out of date until Refresh posts
// the redraw. ShowValues takes the opposite path, from model to fields, with m_showing holding the
// edit handlers off meanwhile. Permanent application is withheld while an edit waits to be shown,
// so an edit handler must call UpdateEnabling before SetPending(true), not after it.
constexpr int kFileSlot = 5;
constexpr int32_t kRedrawLive = 8637;
constexpr int32_t kRedrawMap = 1108;
// Both centre commands carry the coordinate as a whole number in their argument.
constexpr int32_t kSetCentreX = 9681;
constexpr int32_t kSetCentreY = 9682;
// The handler must have finished and set the model's saved flag when SendCommand returns, because
// ApplyPermanently reads the flag straight afterwards.
constexpr int32_t kSaveRubberImage = 8654;
constexpr int kRowHeight = 26;
constexpr int kFrameWidth = 330;

// snprintf cuts the text to 63 characters instead of overrunning the buffer. Fixed(2.5, 6) gives
// "2.500000".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The C locale makes "2.5" read the same whatever the system's language. Infinities and NaN are
// refused even when the text parses. The value is overwritten on failure too, so callers must test
// the result first.
bool ParseNumber(const QString& text, double& value) {
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

void ShowFault(const std::string& caption, const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessageBox(request);
}

} // namespace

TRubber::TRubber(QWidget* parent, TliveLay* live) : QWidget(parent), m_live(live) {
    setObjectName("TRubber");
    int y = 8;
    // Assigns the members through its reference parameters and moves y down one row per call, so
    // the order of the calls is the order on screen. A null unit leaves out the label behind the
    // field, as for counts and the plain factor.
    const auto row = [&](QLabel*& label, const std::string& caption, QLineEdit*& edit, const char* name,
                         QLabel** unit) {
        label = new QLabel(QString::fromStdString(caption), this);
        label->setGeometry(8, y + 3, 110, 20);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(124, y, 120, 22);
        if (unit) {
            *unit = new QLabel(QString::fromStdString(LengthUnitName()), this);
            (*unit)->setGeometry(250, y + 3, 72, 20);
        }
        y += kRowHeight;
    };
    row(Label1, TextOfId(8639, "Centre X"), xedit, "xedit", &Label7);
    row(Label2, TextOfId(8640, "Centre Y"), yedit, "yedit", &Label8);
    row(Label3, TextOfId(8641, "Cell width"), celledit, "celledit", &Label9);
    row(Label4, TextOfId(8642, "Columns"), xstepsedit, "xstepsedit", nullptr);
    row(Label5, TextOfId(8643, "Rows"), ystepsedit, "ystepsedit", nullptr);
    row(Label6, TextOfId(8644, "Revolve"), revolveedit, "revolveedit", &Label10);
    // The row helper has just given this label the length unit; an angle needs its own text.
    Label10->setText(QString::fromStdString(TextOfId(9609, "degrees")));
    row(Label13, TextOfId(8645, "Magnify"), magnifyEdit, "magnifyEdit", nullptr);
    row(Label14, TextOfId(8646, "Horz. shift"), shiftXedit, "shiftXedit", &Label11);
    row(Label15, TextOfId(8647, "Vert. shift"), shiftYedit, "shiftYedit", &label12);

    BitmapGroup = new QGroupBox(QString::fromStdString(TextOfId(8657, "Live bitmap")), this);
    BitmapGroup->setGeometry(8, y, kFrameWidth - 16, 130);
    RadioButton1 =
        new QRadioButton(QString::fromStdString(TextOfId(8651, "Coarse bitmap resolution")), BitmapGroup);
    RadioButton2 =
        new QRadioButton(QString::fromStdString(TextOfId(8652, "Medium bitmap resolution")), BitmapGroup);
    RadioButton3 =
        new QRadioButton(QString::fromStdString(TextOfId(8653, "Fine bitmap resolution")), BitmapGroup);
    RadioButton4 = new QRadioButton("Hide bitmap", BitmapGroup);
    CheckBox1 = new QCheckBox(QString::fromStdString(TextOfId(8658, "Use pale colours")), BitmapGroup);
    int inner = 18;
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                       static_cast<QWidget*>(RadioButton3), static_cast<QWidget*>(RadioButton4),
                       static_cast<QWidget*>(CheckBox1)}) {
        w->setGeometry(8, inner, kFrameWidth - 40, 20);
        inner += 22;
    }
    // These set only the initial look. setChecked does not emit clicked, so neither handler runs
    // and the model is not written here.
    RadioButton2->setChecked(true);
    CheckBox1->setChecked(true);
    y += 136;
    CheckBox2 = new QCheckBox("Green grid on top", this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setGeometry(8, y, kFrameWidth - 16, 20);
    y += kRowHeight;
    ApplyBox =
        new QCheckBox(QString::fromStdString(TextOfId(8638, "Activate rubber sheet transformation")), this);
    ApplyBox->hide();
    LoadBut = new QPushButton(QString::fromStdString(TextOfId(8649, "Load saved transformation data")), this);
    LoadBut->setObjectName("LoadBut");
    // Two equal buttons share the row: (330 - 24) / 2 = 153 wide, the first from 8 to 161 and the
    // second from 169 to 322, which leaves 8 at the right edge.
    LoadBut->setGeometry(8, y, (kFrameWidth - 24) / 2, 25);
    saveBut = new QPushButton(QString::fromStdString(TextOfId(8650, "Save transformation data")), this);
    saveBut->setObjectName("saveBut");
    saveBut->setGeometry(16 + (kFrameWidth - 24) / 2, y, (kFrameWidth - 24) / 2, 25);
    permanentBut =
        new QPushButton(QString::fromStdString(TextOfId(8648, "Apply tranformation permanently")), this);
    RefreshBut = new QPushButton(QString::fromStdString(TextOfId(8637, "Refresh display")), this);
    LoadBitmapBut = new QPushButton("Load file", this);
    ClearBut = new QPushButton(QString::fromStdString(TextOfId(8582, "Clear")), this);
    refBut = new QPushButton("Load control points", this);
    // Hidden, but they must still exist: UpdateEnabling and SetPending switch permanentBut and
    // RefreshBut without testing them for null.
    for (QWidget* hidden : {static_cast<QWidget*>(permanentBut), static_cast<QWidget*>(RefreshBut),
                            static_cast<QWidget*>(LoadBitmapBut), static_cast<QWidget*>(ClearBut),
                            static_cast<QWidget*>(refBut)})
        hidden->hide();
    Label16 = new QLabel(this);
    Label16->hide();
    resize(kFrameWidth, y + 33);

    // textEdited is emitted for typing but not for setText, so filling the fields from the model
    // does not come back as an edit. The last argument asks for a reset grid and for a value above
    // zero; of the lengths, just the cell width needs that.
    connect(xedit, &QLineEdit::textEdited, this,
            [this] { LengthEdited(xedit, &TrubberData::centreX, false); });
    connect(yedit, &QLineEdit::textEdited, this,
            [this] { LengthEdited(yedit, &TrubberData::centreY, false); });
    connect(celledit, &QLineEdit::textEdited, this,
            [this] { LengthEdited(celledit, &TrubberData::cell, true); });
    connect(shiftXedit, &QLineEdit::textEdited, this,
            [this] { LengthEdited(shiftXedit, &TrubberData::shiftX, false); });
    connect(shiftYedit, &QLineEdit::textEdited, this,
            [this] { LengthEdited(shiftYedit, &TrubberData::shiftY, false); });
    connect(xstepsedit, &QLineEdit::textEdited, this,
            [this] { CountEdited(xstepsedit, &TrubberData::columns); });
    connect(ystepsedit, &QLineEdit::textEdited, this,
            [this] { CountEdited(ystepsedit, &TrubberData::rows); });
    connect(magnifyEdit, &QLineEdit::textEdited, this, [this] { NumberEdited(magnifyEdit, false); });
    connect(revolveedit, &QLineEdit::textEdited, this, [this] { NumberEdited(revolveedit, true); });
    connect(ApplyBox, &QCheckBox::clicked, this, [this] { ApplyBoxClicked(); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { ResolutionChosen(0); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { ResolutionChosen(1); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { ResolutionChosen(2); });
    // -1 is the resolution that stands for a hidden bitmap; 0 to 2 run from coarse to fine.
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { ResolutionChosen(-1); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        if (TrubberData* model = Model()) {
            model->paleColours = CheckBox1->isChecked();
            Refresh();
        }
    });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] {
        if (TrubberData* model = Model())
            model->fineGridFirst = CheckBox2->isChecked();
    });
    connect(saveBut, &QPushButton::clicked, this, [this] { SaveTransformation(); });
    connect(LoadBut, &QPushButton::clicked, this, [this] { LoadTransformation(); });
    connect(permanentBut, &QPushButton::clicked, this, [this] { ApplyPermanently(); });
    connect(RefreshBut, &QPushButton::clicked, this, [this] { Refresh(); });
    // ApplyPermanently passes the model's present target image in and takes the chosen name back
    // through the same string; a false answer means no target was chosen.
    chooseTarget = [](std::string& name) { return ChooseOrNameFile(kFileSlot, name, "*.bmp,*.tif,*.jpg"); };
}

// Null both when there is no live layer and when the layer has no sheet, so callers need just one
// test.
TrubberData* TRubber::Model() const {
    return m_live ? m_live->Rubber() : nullptr;
}

void TRubber::SetupGrid(const std::string& image) {
    TrubberData* model = Model();
    if (!model)
        return;
    model->columns = 10;
    model->rows = 10;
    model->SetRevolve(0);
    model->magnify = 1;
    model->shiftX = 0;
    model->shiftY = 0;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (!image.empty() && FileIsThere(image) && ImageExtent(image, xmin, ymin, xmax, ymax) > 0) {
        const double width = xmax - xmin, height = ymax - ymin;
        // The ten cells span the larger side, which makes the grid a square reaching beyond the
        // image on its shorter side. An image 200 wide and 1000 high gets cells of 100, 2 metres
        // per view pixel and a centre 500 right of xmin, so the square starts at the image's left
        // edge. A wide image is aligned to its top edge in the same way.
        if (height >= width) {
            model->cell = height / 10;
            model->viewMetresPerPixel = height / 500;
            model->centreY = (ymin + ymax) / 2;
            model->centreX = xmin + height / 2;
        } else {
            model->cell = width / 10;
            model->viewMetresPerPixel = width / 500;
            model->centreX = (xmin + xmax) / 2;
            model->centreY = ymax - width / 2;
        }
        model->viewCentreX = model->centreX;
        model->viewCentreY = model->centreY;
    } else {
        // At 2.5 metres per view pixel the cell becomes 125.
        model->cell = std::round(50 * model->viewMetresPerPixel);
        model->centreX = model->viewCentreX;
        model->centreY = model->viewCentreY;
    }
    // Built last, because the grid depends on the centre, cell and counts set above.
    model->BuildGrid(true);
}

void TRubber::ShowValues() {
    TrubberData* model = Model();
    if (!model)
        return;
    // While this is set the edit handlers return at once, so rounded display text cannot overwrite
    // the exact values in the model.
    m_showing = true;
    xedit->setText(QString::fromStdString(GroundLengthText(model->centreX)));
    yedit->setText(QString::fromStdString(GroundLengthText(model->centreY)));
    celledit->setText(QString::fromStdString(GroundLengthText(model->cell)));
    shiftXedit->setText(QString::fromStdString(GroundLengthText(model->shiftX)));
    shiftYedit->setText(QString::fromStdString(GroundLengthText(model->shiftY)));
    xstepsedit->setText(QString::number(model->columns));
    ystepsedit->setText(QString::number(model->rows));
    revolveedit->setText(QString::fromStdString(Fixed(model->revolveDegrees, 2)));
    magnifyEdit->setText(QString::fromStdString(Fixed(model->magnify, 6)));
    ApplyBox->setChecked(model->active);
    m_showing = false;
    UpdateEnabling();
}

void TRubber::UpdateEnabling() {
    TrubberData* model = Model();
    // Without an image the buttons are offered even for an inactive sheet; ApplyPermanently tests
    // the active flag again itself and then does nothing.
    const bool canApply = model && (withoutImage || model->active);
    permanentBut->setEnabled(canApply);
    saveBut->setEnabled(canApply);
    const bool bitmap = model && model->HasLiveBitmap();
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                       static_cast<QWidget*>(RadioButton3), static_cast<QWidget*>(RadioButton4),
                       static_cast<QWidget*>(CheckBox1)})
        w->setEnabled(bitmap);
}

// Keeps the panel's own refresh button and the optional one of the window in step. Passing false
// recomputes the state of the apply button instead of simply enabling it, since the sheet may be
// inactive.
void TRubber::SetPending(bool flag) {
    RefreshBut->setEnabled(flag);
    if (refreshButton)
        refreshButton->setEnabled(flag);
    // Apply follows the refreshed display only; while a change waits to be seen it is off.
    if (flag)
        permanentBut->setEnabled(false);
    else
        UpdateEnabling();
}

// Clears the pending state as soon as the redraw is posted, without waiting for it to be carried
// out.
void TRubber::Refresh() {
    PostCommand(kRedrawLive, 0);
    SetPending(false);
}

// Passing false just records the mode; widgets hidden by an earlier call with true are not brought
// back.
void TRubber::SetMode(bool flag) {
    withoutImage = flag;
    if (!flag)
        return;
    BitmapGroup->hide();
    LoadBitmapBut->hide();
    ClearBut->hide();
    Label16->hide();
    ApplyBox->hide();
    // The save button moves under the load button, 30 pixels lower, and the panel's height then
    // follows from its new position.
    saveBut->setGeometry(8, LoadBut->y() + kRowHeight + 4, LoadBut->width(), 25);
    for (QWidget* w :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(xedit), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(yedit), static_cast<QWidget*>(Label14), static_cast<QWidget*>(shiftXedit),
          static_cast<QWidget*>(Label15), static_cast<QWidget*>(shiftYedit)})
        w->show();
    resize(width(), saveBut->y() + 33);
}

// One handler serves five fields through the member pointer. Text that does not parse leaves the
// last good value in the model, so a half-typed number does no harm.
void TRubber::LengthEdited(QLineEdit* edit, double TrubberData::*field, bool reset) {
    TrubberData* model = Model();
    double metres = 0;
    if (m_showing || !model || !TryParseGroundLength(edit->text().toStdString(), metres))
        return;
    // While 0.5 is being typed as a cell width, the first "0" is passed over and the model changes
    // once the value is above zero. Centres and shifts may be zero or negative.
    if (reset && !(metres > 0))
        return;
    model->*field = metres;
    model->BuildGrid(reset);
    UpdateEnabling();
    SetPending(true);
}

// Accepts whole numbers from 1 to 1000; "2.5" or an empty field changes nothing. A new count
// alters the number of grid points, so the grid is reset instead of being carried over.
void TRubber::CountEdited(QLineEdit* edit, int TrubberData::*field) {
    TrubberData* model = Model();
    bool ok = false;
    const int count = edit->text().trimmed().toInt(&ok);
    // A grid of no cells has nothing to bend, and a huge one nothing anyone can drag.
    if (m_showing || !model || !ok || count < 1 || count > 1000)
        return;
    model->*field = count;
    model->BuildGrid(true);
    SetPending(true);
}

void TRubber::NumberEdited(QLineEdit* edit, bool revolve) {
    TrubberData* model = Model();
    double value = 0;
    if (m_showing || !model || !ParseNumber(edit->text(), value))
        return;
    // The angle goes through the model's setter, while the magnification is a plain field.
    if (revolve)
        model->SetRevolve(value);
    else
        model->magnify = value;
    model->BuildGrid(false);
    UpdateEnabling();
    SetPending(true);
}

void TRubber::ApplyBoxClicked() {
    TrubberData* model = Model();
    if (!model)
        return;
    model->SetActive(ApplyBox->isChecked());
    // Reads the state back from the model, not from the box; a sheet being switched off needs no
    // new grid.
    if (model->active)
        model->BuildGrid(true);
    UpdateEnabling();
    Refresh();
}

void TRubber::ResolutionChosen(int resolution) {
    if (TrubberData* model = Model()) {
        model->liveResolution = resolution;
        Refresh();
    }
}

bool TRubber::SaveTransformationTo(const std::string& file) {
    TrubberData* model = Model();
    if (!model)
        return false;
    std::string error;
    // A failed write is reported here, so SaveTransformation can ignore the result. A missing
    // model returns false without a message.
    if (WriteRubberFile(*model, file, error))
        return true;
    ShowFault("Save transformation data", error);
    return false;
}

void TRubber::SaveTransformation() {
    std::string file;
    if (ChooseSaveFile(kFileSlot, file, "rub"))
        SaveTransformationTo(file);
}

bool TRubber::LoadTransformationFrom(const std::string& file) {
    TrubberData* model = Model();
    if (!model)
        return false;
    // Must be taken before the read, which replaces the cell width in the model.
    const double oldCell = model->cell;
    std::string error;
    if (!ReadRubberFile(*model, file, error)) {
        ShowFault("Load saved transformation data", error);
        return false;
    }
    // Keeps the live pixel size in proportion to the cell: going from a cell of 100 to one of 50
    // halves it. The test avoids dividing by zero when no cell width was set before.
    if (oldCell > 0)
        model->livePixelSize *= model->cell / oldCell;
    ShowValues();
    model->SetActive(true);
    // Has to follow SetActive, because the save and apply buttons depend on the active flag.
    UpdateEnabling();
    model->viewCentreX = model->centreX;
    model->viewCentreY = model->centreY;
    // The commands get rounded coordinates, 1234.6 as 1235, while the model's view centre keeps
    // the fraction.
    SendCommand(kSetCentreX, static_cast<intptr_t>(std::lround(model->centreX)));
    SendCommand(kSetCentreY, static_cast<intptr_t>(std::lround(model->centreY)));
    PostCommand(kRedrawMap, 0);
    Refresh();
    return true;
}

void TRubber::LoadTransformation() {
    std::string file;
    if (ChooseFile(kFileSlot, file, "rub"))
        LoadTransformationFrom(file);
}

bool TRubber::ApplyPermanently() {
    TrubberData* model = Model();
    // A sheet switched off has nothing left to apply (its drawing may carry it already).
    if (!model || !model->active)
        return false;
    // Shared by the exits that follow a rewritten drawing or a bitmap step, so the box, the model,
    // the buttons and the display change together.
    const auto switchOff = [&] {
        ApplyBox->setChecked(false);
        model->SetActive(false);
        UpdateEnabling();
        Refresh();
    };
    if (m_live && m_live->HasContent()) {
        // The rewrite is one whole-file change of the live drawing, taken back by one undo.
        if (!UndoSnapshot(liveDrawing, "Rubber sheet")) {
            ShowFault("Rubber sheet", liveDrawing + " could not be copied for undo; it was not changed.");
            return false;
        }
        if (!model->WarpDrawing(liveDrawing, liveDrawing)) {
            // The drawing did not change, so its snapshot is removed; otherwise the next undo
            // would use up a step that did nothing.
            UndoDropLast();
            ShowFault("Rubber sheet", liveDrawing + " could not be rewritten; it was not changed.");
            return false;
        }
        m_live->Deselect();
        // The drawing now carries the transformation: applying it again would bend it twice.
        switchOff();
    }
    if (model->HasLiveBitmap()) {
        std::string target = model->targetImage;
        // Cancelling here returns false although the drawing may already have been rewritten; that
        // change stays and can be undone.
        if (!chooseTarget || !chooseTarget(target)) {
            switchOff();
            return false;
        }
        model->targetImage = target;
        // Cleared before the command so that a success left over from an earlier save cannot be
        // taken for this one.
        model->saved = false;
        SendCommand(kSaveRubberImage, 0);
        if (!model->saved) {
            switchOff();
            return false;
        }
        model->saved = false;
        model->SetBitmap("");
    }
    switchOff();
    // Reached when each requested step has succeeded; the early exits above do not run the event.
    if (doneEvent)
        doneEvent();
    return true;
}
