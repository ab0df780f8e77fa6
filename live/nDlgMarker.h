// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QListWidget;
class TliveLay;

// The frame that lists the live layer's markers but one, to choose another marker.
class TDlgMarker : public QWidget {
public:
    TDlgMarker(QWidget* parent, const TliveLay& live, int currentMarker);

    // The index of the chosen marker; -1 when none is chosen.
    int ChosenMarker() const;

    QListWidget* markers = nullptr;
};

// "Choose marker": the index of the chosen marker, -1 when cancelled or none was chosen.
int ChooseMarker(const TliveLay& live, int currentMarker);
