// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenu_parts.h"

#include "base/bbase.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>

#include <map>

namespace nmenu {

namespace {

// The desktop's icon of a program: the theme icon named after its file, as desktop entries name
// their icons; else the theme's icon of the document type.
QIcon ThemeIconOfProgram(const std::string& program, const QString& documentName) {
    QIcon icon = QIcon::fromTheme(QFileInfo(QString::fromStdString(program)).completeBaseName());
    if (icon.isNull() && !documentName.isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(documentName, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    return icon;
}

// The program's small icon: a folded map sheet with a red marker, 16 x 16, one character a
// pixel (" " clear, "k" dark outline, "w" paper, "g" green land, "b" blue water, "r" marker).
constexpr const char* kSmallIconRows[16] = {
    "                ", "  kkkkkkkkkkkk  ", "  kwwwwgggwwwk  ", "  kwwgggggwwwk  ",
    "  kwgggggrrwwk  ", "  kwggggrrrrwk  ", "  kwwgggrrrrwk  ", "  kwwwbbbrrwbk  ",
    "  kwwbbbbbrwbk  ", "  kwbbbbbbbbbk  ", "  kwwbbbbggbbk  ", "  kwwwbbgggwwk  ",
    "  kwwwwwggwwwk  ", "  kwwwwwwwwwwk  ", "  kkkkkkkkkkkk  ", "                ",
};

QRgb SmallIconColour(char code) {
    switch (code) {
    case 'k':
        return qRgba(40, 40, 40, 255);
    case 'w':
        return qRgba(255, 255, 240, 255);
    case 'g':
        return qRgba(60, 160, 60, 255);
    case 'b':
        return qRgba(70, 120, 220, 255);
    case 'r':
        return qRgba(220, 30, 30, 255);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

} // namespace

QIcon ProgramIconForExtension(const std::string& extension) {
    static std::map<std::string, QIcon> known;
    if (auto found = known.find(extension); found != known.end())
        return found->second;
    QIcon icon;
    const std::string program = ProgramForExtension(extension);
    if (!program.empty())
        icon = ThemeIconOfProgram(program, QStringLiteral("x.") + QString::fromStdString(extension));
    known.emplace(extension, icon);
    return icon;
}

QIcon ProgramFileIcon(const std::string& path) {
    static std::map<std::string, QIcon> known;
    if (auto found = known.find(path); found != known.end())
        return found->second;
    QIcon icon = ThemeIconOfProgram(path, QString());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    known.emplace(path, icon);
    return icon;
}

const QPixmap& SmallProgramIcon() {
    static const QPixmap icon = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, SmallIconColour(kSmallIconRows[y][x]));
        return QPixmap::fromImage(image);
    }();
    return icon;
}

} // namespace nmenu
