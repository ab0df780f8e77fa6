// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProcessRequest.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "vector/nVector.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>

namespace {

constexpr const char* kSection = "process";

// The wait cursor for the time of a request, when there is a screen to show it on.
class WaitCursor {
public:
    WaitCursor() : m_shown(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

std::string Number(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", x);
    return text;
}

void FileExtentRequest(const std::string& processIni) {
    IniDeleteKey(processIni, kSection, "extent");
    IniDeleteKey(processIni, kSection, "metres per pixel");
    std::string file;
    IniText(processIni, kSection, "file name", file);
    if (file == "none" || file.empty())
        return;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!VectorFileExtents(file, minX, minY, maxX, maxY))
        return;
    IniWriteText(processIni, kSection, "extent", ExtentText(minX, minY, maxX, maxY));
}

} // namespace

std::string ExtentText(double minX, double minY, double maxX, double maxY) {
    return Number(minX) + "," + Number(minY) + "," + Number(maxX) + "," + Number(maxY);
}

void RunProcessRequest(const std::string& processIni) {
    WaitCursor wait;
    std::string type;
    IniText(processIni, kSection, "type", type);
    if (BasicTrimBlanks(type) == "8")
        FileExtentRequest(processIni);
}
