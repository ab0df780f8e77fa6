// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nEMFpreview.h"

#include "app/nEMFframe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

// Builds a modal dialog the size of the screen with a child frame filling it. A 10 ms timer opens
// the metafile, which can only happen once exec() runs the event loop. Frame and timer are
// children of the dialog and go with it.
TemfPre::TemfPre(QWidget* owner, const std::string& file) : QDialog(owner), m_file(file) {
    setObjectName(QStringLiteral("emfPre"));
    setWindowTitle(QStringLiteral("Image preview"));
    QScreen* screen =
        owner != nullptr && owner->screen() != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->size() : QSize(800, 600);
    setGeometry(0, 0, size.width(), size.height());
    Frame = new TemfFrame(this);
    Frame->KeepHandle = false;
    Frame->setGeometry(rect());
    Timer = new QTimer(this);
    Timer->setInterval(10);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTick(); });
    Timer->start();
}

void TemfPre::TimerTick() {
    if (!Timer->isActive())
        return;
    // Stopping here makes the repeating timer act once, so the tool buttons are added one time.
    Timer->stop();
    Frame->OpenMetafile(m_file, 0, true);
    Frame->AddToolButtons();
}

void TemfPre::resizeEvent(QResizeEvent*) {
    Frame->setGeometry(rect());
}

void ShowImagePreview(QWidget* owner, const std::string& file) {
    TemfPre form(owner, file);
    form.exec();
}
