// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class TKTdlg;

// The live layer's save options, section [screen] of the main configuration file, read by the
// live layer's prompts on clear and exit. Both keys are written only when the dialog ends with
// OK.
class TDlgSave : public QWidget {
public:
    explicit TDlgSave(QWidget* owner = nullptr);

    void OKClick(TKTdlg& dialog);

    QCheckBox* PromptBox = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* DataList = nullptr;
};

// "Live layer save options" in the dialog shell, modal.
void OpenSaveOptions();
