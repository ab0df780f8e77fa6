// SPDX-License-Identifier: GPL-3.0-or-later
// The survey-date dialog.
#include "gps/nGPS.h"

#include "base/nKTdlg.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

// Shows a month calendar in the dialog shell and turns the chosen day into text; PickDate reads
// the calendar after the shell has closed.
TDlgDate::TDlgDate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DlgDate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Calender = new QCalendarWidget(this);
    Calender->setObjectName(QStringLiteral("Calender"));
    layout->addWidget(Calender);
    resize(260, 190);
}

void PickDate(std::string& text) {
    text.clear();
    TKTdlg shell;
    auto* frame = new TDlgDate;
    shell.PlaceFrame(frame);
    // In Qt formats MM is the month and mm the minute.
    if (shell.exec() == mrOk)
        text = frame->Calender->selectedDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}
