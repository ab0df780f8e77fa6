// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsDlgContour.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "vector/av_Dra.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Traces the contours of a surface into a drawing file, with the settings taken from a form or
// given by the caller. SetSurface has to come first, as it creates the contourer that the rest
// works on and makes it the current one. Run and RunSingleLevel differ only in where the level or
// spacing comes from; both end in Trace, which passes on the settings, traces with a live preview
// and saves through a temporary file. ContourAtLevel drives the same frame without showing it,
// after checking the level against the height range.
constexpr int kPreviewWidth = 300;

} // namespace

TdlgContour::TdlgContour(QWidget* owner) : QWidget(owner) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    MinZLabel = new QLabel(this);
    MaxZLabel = new QLabel(this);
    SpacingEdit = new QLineEdit("10", this);
    DensitySpin = new QSpinBox(this);
    DensitySpin->setRange(1, 10);
    DensitySpin->setValue(1);
    SingleLevelCheck = new QCheckBox("Single contour at", this);
    LevelEdit = new QLineEdit("0", this);
    form->addRow("Minimum Z", MinZLabel);
    form->addRow("Maximum Z", MaxZLabel);
    form->addRow("Contour spacing", SpacingEdit);
    form->addRow("Density (samples per cell)", DensitySpin);
    form->addRow(SingleLevelCheck, LevelEdit);
    layout->addLayout(form);
    PreviewLabel = new QLabel(this);
    PreviewLabel->setMinimumSize(kPreviewWidth, 1);
    layout->addWidget(PreviewLabel, 1);
}

// The current contourer is withdrawn only if it is still this frame's own, so one set by someone
// else is left alone. Without this the program would keep a pointer to a deleted object.
TdlgContour::~TdlgContour() {
    if (CurrentContourer() == m_contours.get())
        SetCurrentContourer(nullptr);
}

void TdlgContour::SetSurface(const std::string& fileName) {
    // Withdrawn before the assignment below deletes the old contourer, for the same reason as in
    // the destructor.
    if (CurrentContourer() == m_contours.get())
        SetCurrentContourer(nullptr);
    m_contours = std::make_unique<TterContours>(fileName);
    SetCurrentContourer(m_contours.get());
    MinZLabel->setText(QString::fromStdString(FormatReal(2, LowestHeight())));
    MaxZLabel->setText(QString::fromStdString(FormatReal(2, HighestHeight())));
}

double TdlgContour::LowestHeight() const {
    return m_contours && m_contours->IsOpen() ? m_contours->Grid().Grid().Header().minimum : 0;
}

double TdlgContour::HighestHeight() const {
    return m_contours && m_contours->IsOpen() ? m_contours->Grid().Grid().Header().maximum : 0;
}

bool TdlgContour::Run(const std::string& target) {
    if (SingleLevelCheck->isChecked())
        return Trace(true, ParseReal(LevelEdit->text().toStdString()), target);
    return Trace(false, ParseReal(SpacingEdit->text().toStdString()), target);
}

bool TdlgContour::RunSingleLevel(const std::string& target, double level) {
    return Trace(true, level, target);
}

// Returns false before touching anything when no surface is open or the spacing is not above 0;
// the negated test also refuses a spacing that is not a number. A single level may be 0 or
// negative: level -5 is traced, spacing -5 is not.
bool TdlgContour::Trace(bool singleLevel, double value, const std::string& target) {
    if (!m_contours || !m_contours->IsOpen() || (!singleLevel && !(value > 0)))
        return false;
    m_contours->samples = DensitySpin->value();
    m_contours->previewWidth = kPreviewWidth;
    // The preview is refreshed before the caller's onLevel runs, so the caller finds the label
    // already up to date.
    m_contours->onLevel = [this](Tterbit& bit) {
        PreviewLabel->setPixmap(QPixmap::fromImage(m_contours->Preview()));
        if (onLevel)
            onLevel(bit);
    };
    if (singleLevel)
        m_contours->RunLevel(value);
    else
        m_contours->RunInterval(value);
    // Shows the finished picture, also when the run reported no level and the callback never
    // refreshed it.
    PreviewLabel->setPixmap(QPixmap::fromImage(m_contours->Preview()));
    const std::string traced = TempFolder() + "tempcontours1.dra";
    // The conversion is skipped when the first save fails, so the target is not touched then. The
    // temporary file is removed in either case.
    const bool written = m_contours->SaveAs(traced) && av_Dra::Tdra::ConvertToOld(traced, target);
    platform::RemoveFile(traced);
    return written;
}

bool ContourAtLevel(const std::string& surfaceFile, const std::string& targetFile, double level) {
    TdlgContour frame;
    frame.SetSurface(surfaceFile);
    // A surface that did not open reports 0 and 0, so every level is refused here. With heights
    // from 100 to 250, level 100 is refused and 100.5 is traced.
    if (!(level > frame.LowestHeight() && level < frame.HighestHeight())) {
        platform::MessageBoxRequest request;
        request.caption = "Contours";
        request.text = FormatReal(DecimalsOf(level), level) + "metres is out of range of the surface";
        request.icon = platform::MessageIcon::Information;
        platform::ShowMessageBox(request);
        return false;
    }
    return frame.RunSingleLevel(targetFile, level);
}
