// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

struct gobRec;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TKTdlg;

// The quick name dialog's caption for an object kind; empty for kinds without one.
std::string QuickNameCaption(int kind);

// The quick name dialog's frame: the object's name in a memo and "Change appearance", which
// opens the quick style editor for the object. OK stores the memo as the name.
class TsetGob : public QWidget {
public:
    TsetGob(QWidget* owner, gobRec& object);

    void OKClick(TKTdlg& dialog);
    void AppearanceClick();

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* AppearanceBut = nullptr;

private:
    gobRec& m_object;
};

// The quick name dialog in the dialog shell; 1 after OK, 3 after "Delete" (the shell's Cancel).
int RunQuickNameDialog(gobRec& object);
