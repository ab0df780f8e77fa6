// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>

#include <string>

class QAction;
class QPainter;

// What the measuring, painting and building parts of the menus share; not for other units.
namespace nmenu {

// The font of an item and the item height that goes with it.
struct TMenuFont {
    QFont font;
    int itemHeight = 0;
};
// Group 98 takes the desktop's menu font; every other item "Arial" at the size of the
// preference "Screen:large menu text".
TMenuFont MenuFontOf(const QAction* item);

// The caption as measured and painted: for Tag -26 the paper-size text is due in front of "|".
QString CaptionOf(const QAction* item);

// Icons of items by their hint: the icon the desktop shows for the program a document of the
// extension opens with, the icon of a program file, and the program's own small icon. A null
// icon when the desktop has none; looked up once per run and kept.
QIcon ProgramIconForExtension(const std::string& extension);
QIcon ProgramFileIcon(const std::string& path);
const QPixmap& SmallProgramIcon();

// The hint in lower case, for the extension and address tests (stored hints keep their case).
std::string LowerHint(const QAction* item);

} // namespace nmenu
