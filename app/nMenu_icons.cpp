// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenu_parts.h"

#include "app/ProgramIcon.h"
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
    // The folder and the last suffix are dropped, so "/opt/tools/view.exe" asks the theme for
    // "view".
    QIcon icon = QIcon::fromTheme(QFileInfo(QString::fromStdString(program)).completeBaseName());
    // `ProgramFileIcon` passes an empty name, so it gets a null icon here and applies its own
    // fallback.
    if (icon.isNull() && !documentName.isEmpty()) {
        // Matching by extension alone needs no file on disk, which lets the caller pass a made-up
        // name such as "x.pdf".
        const QMimeType type = QMimeDatabase().mimeTypeForFile(documentName, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    return icon;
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
    // A null icon is stored too, so an extension without a program or theme icon is not looked up
    // again.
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
    // Built on the first call rather than at program start, because a QPixmap needs the
    // QApplication to exist already.
    static const QPixmap icon = QPixmap::fromImage(ProgramIconImage(16));
    return icon;
}

} // namespace nmenu
