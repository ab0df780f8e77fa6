// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

// The cutter options, section [cutter] of the main configuration file, which the live layer's
// cutting reads. Every change is written at once.
class TDlgCutter : public QWidget {
public:
    explicit TDlgCutter(QWidget* owner = nullptr);

    QCheckBox* RetainID = nullptr;
    QCheckBox* RetainStyle = nullptr;
    QCheckBox* GoodTopology = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CaptionList = nullptr;
};

// "Cutter options" in the dialog shell, modal, without Cancel.
void OpenCutterOptions();
