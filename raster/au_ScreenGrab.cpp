// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/au_ScreenGrab.h"

#include "base/bbase.h"
#include "base/nCursors.h"
#include "raster/ab_BMP.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

// Saves the picture of a control into a private folder and beeps once the file is written. The
// path is fixed on construction, so each grab replaces the last.
Tscreengrab::Tscreengrab() : FileName(GrabFolder() + "1a_screengrab.bmp") {}

bool Tscreengrab::Grab(QWidget* control) {
    if (control == nullptr)
        return false;
    const std::string folder = GrabFolder();
    if (!CreateFolderPath(folder))
        return false;
    // Grabs show whatever was on the screen: the folder is the user's alone.
    QFile::setPermissions(QString::fromStdString(folder),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QImage picture = GrabPicture(control, false);
    ab_BMP::Tbmp writer;
    // The empty picture is tested first, so a failed grab leaves the previous file alone.
    if (picture.isNull() || !writer.SaveBitmap(FileName, picture))
        return false;
    QApplication::beep();
    return true;
}

Tscreengrab& ScreenGrabber() {
    static Tscreengrab grabber;
    return grabber;
}
