// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMagnify.h"

#include "app/nEMFframe.h"
#include "app/nMapPanel.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "render/nScript.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Shows an enlarged neighbourhood of a map point in a modal dialog. ShowMagnifier places a
// TMagnify in the dialog and then calls RenderMetafile, which takes the box from GroundBox, has
// GeoToEMF draw the project into MetafilePath and loads that file into Viewer. The frame's size at
// that moment fixes both box and pixel count, so placing comes before rendering.
constexpr double kMagnifierPixelsPerMM = 10;
// The viewer shows the metafile this many times larger than the whole page.
constexpr double kViewerZoom = 4;

} // namespace

TMagnify::TMagnify(QWidget* owner, TMapPanel* panel, double magnifiedMetresPerPixel, double x, double y)
    : QWidget(owner), m_panel(panel), m_metresPerPixel(magnifiedMetresPerPixel), m_x(x), m_y(y) {
    resize(kDesignWidth, kDesignHeight);
    Viewer = new TemfFrame(this);
    Viewer->setGeometry(0, 0, kDesignWidth, kDesignHeight);
}

TMagnify::~TMagnify() {
    // The viewer lets go of the file before it is deleted.
    delete Viewer;
    Viewer = nullptr;
    platform::RemoveFileAsWritten(MetafilePath());
}

void TMagnify::resizeEvent(QResizeEvent*) {
    // A later resize only refits the viewer; the metafile keeps the box and pixels it was rendered
    // with.
    if (Viewer)
        Viewer->setGeometry(0, 0, width(), height());
}

std::string TMagnify::MetafilePath() {
    return TempFolder() + "magnify.emf";
}

void TMagnify::GroundBox(double& x1, double& y1, double& x2, double& y2) const {
    // With width 359 and 0.5 metres per pixel, halfWidth is 4 * 359 * 0.5 = 718 metres; the 1436
    // metres across go onto 8 * 359 = 2872 pixels, 0.5 metres each.
    const double halfWidth = kOversize / 2.0 * width() * m_metresPerPixel;
    const double halfHeight = kOversize / 2.0 * height() * m_metresPerPixel;
    x1 = m_x - halfWidth;
    x2 = m_x + halfWidth;
    y1 = m_y - halfHeight;
    y2 = m_y + halfHeight;
}

void TMagnify::RenderMetafile(const std::string& projectFile) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GroundBox(x1, y1, x2, y2);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GeoToEMF(projectFile, MetafilePath(), kOversize * width(), kOversize * height(), true, x1, y1, x2, y2,
             kMagnifierPixelsPerMM);
    if (Viewer) {
        Viewer->ShowFile(MetafilePath());
        Viewer->ZoomBy(kViewerZoom);
    }
    QApplication::restoreOverrideCursor();
}

void ShowMagnifier(const std::string& projectFile, TMapPanel* panel, double magnifiedMetresPerPixel, double x,
                   double y) {
    // exec runs a nested event loop in which the panel may be destroyed; the pointer then turns
    // null and the update is skipped.
    QPointer<TMapPanel> owner(panel);
    {
        TKTdlg dialog;
        dialog.setWindowTitle(QStringLiteral("Magnify"));
        auto* magnifier = new TMagnify(nullptr, panel, magnifiedMetresPerPixel, x, y);
        dialog.PlaceFrame(magnifier);
        dialog.SetSizeable(true);
        dialog.OKBut->setText(QStringLiteral("Close"));
        dialog.CancelBut->hide();
        magnifier->RenderMetafile(projectFile);
        dialog.exec();
    }
    if (owner)
        owner->update();
}
