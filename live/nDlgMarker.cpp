// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgMarker.h"

#include "base/nKTdlg.h"
#include "live/TliveLay.h"

#include <QListWidget>

// Lists the live layer's markers other than the current one and keeps each marker's own index with
// its item, from which ChosenMarker answers once the dialog has closed.
TDlgMarker::TDlgMarker(QWidget* parent, const TliveLay& live, int currentMarker) : QWidget(parent) {
    setObjectName("TDlgMarker");
    resize(240, 200);
    markers = new QListWidget(this);
    markers->setObjectName("markers");
    markers->setGeometry(0, 0, 240, 200);
    markers->setSelectionMode(QAbstractItemView::SingleSelection);
    for (size_t index = 0; index < live.markers.size(); ++index) {
        if (static_cast<int>(index) == currentMarker)
            continue;
        const std::string name = index < live.markerNames.size() ? live.markerNames[index] : std::string();
        auto* item = new QListWidgetItem(QString::fromStdString(name), markers);
        // Rows and indexes part at the marker left out: of four markers with 1 as the current one,
        // the rows carry 0, 2 and 3.
        item->setData(Qt::UserRole, static_cast<int>(index));
    }
    // Nothing is preselected, so OK without a pick gives -1.
    markers->setCurrentItem(nullptr);
}

int TDlgMarker::ChosenMarker() const {
    const QListWidgetItem* item = markers->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

int ChooseMarker(const TliveLay& live, int currentMarker) {
    TKTdlg shell;
    shell.setWindowTitle("Choose marker");
    auto* frame = new TDlgMarker(nullptr, live, currentMarker);
    shell.PlaceFrame(frame);
    return shell.exec() == mrOk ? frame->ChosenMarker() : -1;
}
