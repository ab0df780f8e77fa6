// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPrnStretch.h"

#include "layout/nPrintBase2.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <cstdio>

namespace {

// Edits the width and length stretch of the current printer on two sliders. A slider position
// counts thousandths away from 1, and each move goes straight into the printer manager and the
// label beside it. ShowStretchDialog runs the form and then has the manager save. Without a
// printer manager the form still opens at 100 %, and moves change the labels alone.
std::string FactorText(const char* prefix, double factor) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%.1f %%", prefix, factor * 100);
    return text;
}

QSlider* Bar(QWidget* owner, int top, double factor) {
    auto* bar = new QSlider(Qt::Horizontal, owner);
    // Positions -30 to 30 stand for factors 0.970 to 1.030. The range comes before the value,
    // which the slider would otherwise clamp to its default 0 to 99.
    bar->setRange(-30, 30);
    // Rounded because (1.012 - 1) * 1000 is not exactly 12 in floating point; truncation could
    // lose a step.
    bar->setValue(static_cast<int>(std::lround((factor - 1) * 1000)));
    bar->setGeometry(20, top, 320, 24);
    auto* minus = new QLabel("-3%", owner);
    minus->setGeometry(20, top + 26, 40, 18);
    auto* plus = new QLabel("+3%", owner);
    plus->setGeometry(310, top + 26, 40, 18);
    return bar;
}

} // namespace

TPrnStretch::TPrnStretch(QWidget* owner) : QDialog(owner) {
    Tprint* printer = PrintManager();
    setWindowTitle(QString::fromStdString(printer != nullptr ? printer->CurrentPrinterName : ""));
    setFixedSize(360, 300);
    auto* memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setGeometry(10, 10, 340, 70);
    memo->setPlainText("Many printers do not print precisely to true dimensions. Use these \n"
                       "settings to slightly stretch or squeeze the print along the papers \n"
                       "length and width. ");
    const double width = printer != nullptr ? printer->StretchWidth : 1.0;
    const double length = printer != nullptr ? printer->StretchHeight : 1.0;
    WidthBar = Bar(this, 100, width);
    WidthLabel = new QLabel(QString::fromStdString(FactorText("Width stretch = ", width)), this);
    WidthLabel->setGeometry(120, 126, 160, 18);
    LengthBar = Bar(this, 170, length);
    LengthLabel = new QLabel(QString::fromStdString(FactorText("Length stretch = ", length)), this);
    LengthLabel->setGeometry(120, 196, 160, 18);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setGeometry(140, 250, 80, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the bars have their start values, so opening the form does not write to the
    // printer.
    connect(WidthBar, &QSlider::valueChanged, this, [this](int position) { WidthChange(position); });
    connect(LengthBar, &QSlider::valueChanged, this, [this](int position) { LengthChange(position); });
}

void TPrnStretch::WidthChange(int position) {
    const double factor = 1 + position / 1000.0;
    if (Tprint* printer = PrintManager())
        printer->StretchWidth = factor;
    WidthLabel->setText(QString::fromStdString(FactorText("Width stretch = ", factor)));
}

void TPrnStretch::LengthChange(int position) {
    const double factor = 1 + position / 1000.0;
    if (Tprint* printer = PrintManager())
        printer->StretchHeight = factor;
    LengthLabel->setText(QString::fromStdString(FactorText("Length stretch = ", factor)));
}

void ShowStretchDialog(QWidget* owner) {
    {
        TPrnStretch dialog(owner);
        // The result is not looked at: the factors are already set by then, so closing the form
        // without OK saves them too.
        dialog.exec();
    }
    if (Tprint* printer = PrintManager())
        printer->SavePrinterSettings();
}
