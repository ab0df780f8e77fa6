// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes the program files that are made rather than kept in the source tree into the folder
// given as the only argument: the template style library "ktx.st_", the start-up banner
// picture "ktxbanner.jpg" and the program's icon "ktx.png" for its desktop entry. The build runs
// it so that the program folder holds every file the start-up check asks for.

#include "app/ProgramIcon.h"
#include "styles/nStyleWrite.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <string>

namespace {

constexpr int kTemplateStyles = 10;

bool WriteBanner(const std::string& path) {
    QImage banner(480, 240, QImage::Format_RGB32);
    QPainter painter(&banner);
    QLinearGradient sky(0, 0, 0, banner.height());
    sky.setColorAt(0, QColor(32, 84, 140));
    sky.setColorAt(1, QColor(170, 205, 230));
    painter.fillRect(banner.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(96, 150, 80));
    const QPoint land[] = {{0, 240}, {0, 170}, {90, 140}, {200, 175}, {320, 130}, {480, 165}, {480, 240}};
    painter.drawPolygon(land, std::size(land));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(banner.rect().adjusted(0, 30, 0, -120), Qt::AlignCenter, "Kartolo");
    painter.end();
    return banner.save(QString::fromStdString(path), "JPG", 90);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ktxfiles <program folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/')
        folder += '/';
    if (!WriteDefaultStyleSet(folder + "ktx.st_", kTemplateStyles)) {
        std::fprintf(stderr, "ktxfiles: cannot write %sktx.st_\n", folder.c_str());
        return 1;
    }
    if (!WriteBanner(folder + "ktxbanner.jpg")) {
        std::fprintf(stderr, "ktxfiles: cannot write %sktxbanner.jpg\n", folder.c_str());
        return 1;
    }
    if (!ProgramIconImage(kProgramIconSize).save(QString::fromStdString(folder + kProgramIconFile), "PNG")) {
        std::fprintf(stderr, "ktxfiles: cannot write %s%s\n", folder.c_str(), kProgramIconFile);
        return 1;
    }
    return 0;
}
