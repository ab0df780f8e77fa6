// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QToolButton;

// The frame of the link dialog: target page, style and rectangle of one link area of a help
// book page. Lengths are tenths of a millimetre in the caller, millimetres with one decimal in
// the edits.
class TLfnLink : public QWidget {
public:
    explicit TLfnLink(QWidget* owner);

    QComboBox* PageBox = nullptr; // "Link to page..."
    QToolButton* PlusBut = nullptr;
    QListWidget* StyleList = nullptr; // "Link style"
    QLineEdit* LeftEdit = nullptr;    // "Left X"
    QLineEdit* TopEdit = nullptr;     // "Top Y"
    QLineEdit* WidthEdit = nullptr;   // "width"
    QLineEdit* HeightEdit = nullptr;  // "height"
};

// The link dialog's answers.
enum TlinkResult : int { LinkOk = 1, LinkCancel = 2, LinkDelete = 3 };

// Edits one link area: target 0 is a new area, which starts at the last target used; the style
// starts at the last chosen. "box option" and "last link" are kept in "leafnoter.ini" of the
// temporary folder. Only OK changes the values; an edit that holds no number leaves its value.
int EditLink(int32_t& target, int32_t& style, int32_t& left, int32_t& top, int32_t& width, int32_t& height,
             int pageCount);

// The settings file of the link dialog.
std::string LinkSettingsFile();
