// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nCommandMenu.h"

#include "base/bbase.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>
#include <vector>

namespace {

// The caption compared: lower case, access-key "&" taken out.
std::string PlainCaption(const std::string& caption) {
    // Both sides of a comparison pass through here, so "&File" and "file" count as the same
    // caption.
    std::string plain;
    for (char c : caption)
        if (c != '&')
            plain += c;
    return LowerText(plain);
}

std::vector<QAction*> ItemsOf(QMenuBar& bar, QAction* parent) {
    // A null parent stands for the menu bar itself. The items come back as a separate list, so
    // callers may remove them while walking through it.
    if (!parent) {
        const QList<QAction*> top = bar.actions();
        return {top.begin(), top.end()};
    }
    return MenuChildren(parent);
}

QAction* ItemByCaption(const std::vector<QAction*>& items, const std::string& caption) {
    const std::string wanted = PlainCaption(caption);
    // The first match wins, and separators are passed over.
    for (QAction* each : items)
        if (!IsMenuSeparator(each) && PlainCaption(each->text().toStdString()) == wanted)
            return each;
    return nullptr;
}

std::vector<std::string> PathCaptions(const std::string& path) {
    std::vector<std::string> captions;
    size_t start = 0;
    // The test is "<=" so that a path ending in a bar still yields its empty last caption: "File|"
    // gives "File" and "". "File|Open" gives "File", then start moves to 5 and "Open" ends the
    // loop.
    while (start <= path.size()) {
        const size_t bar = path.find('|', start);
        captions.push_back(path.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return captions;
}

// The widget that shows the item: the bar for a top item, else its parent's menu.
QWidget* HolderOf(QMenuBar& bar, QAction* item) {
    QAction* parent = MenuParentItem(item);
    if (!parent)
        return &bar;
    return parent->menu();
}

// Accepts null, so the result of a lookup can be passed straight in. The item leaves its holder at
// once and later lookups no longer find it, but the objects are freed only when control returns to
// the event loop. That keeps them alive if the removal was started from the item's own click. A
// submenu is deleted separately because a QAction does not own its menu.
void RemoveItem(QMenuBar& bar, QAction* item) {
    if (!item)
        return;
    if (QWidget* holder = HolderOf(bar, item))
        holder->removeAction(item);
    if (QMenu* menu = item->menu())
        menu->deleteLater();
    item->deleteLater();
}

QAction* NewItem(QObject* owner, const std::string& caption, const std::string& dll, int32_t id,
                 const QAction* like, const TMenuClickHandler& click) {
    auto* item = new QAction(QString::fromStdString(caption), owner);
    // The hint has the form "dll,id", the same as AddMenuItem gives a new top menu.
    SetMenuHint(item, dll + "," + std::to_string(id));
    SetMenuClickHandler(item, click);
    // Copies the drawing and measuring handlers of a neighbour or parent item, so the new item is
    // painted like it.
    if (like) {
        SetMenuDrawHandler(item, MenuDrawHandler(like));
        SetMenuMeasureHandler(item, MenuMeasureHandler(like));
    }
    return item;
}

QMenu* SubMenuOf(QAction* item) {
    // An item that was a plain command gets its submenu when the first child is added.
    if (!item->menu())
        AttachSubMenu(item, new TOwnerDrawMenu(item->text(), nullptr));
    return item->menu();
}

QAction* AppendSubItem(QMenuBar& bar, QAction* location, const std::string& dll, const std::string& caption,
                       int32_t id, const TMenuClickHandler& click) {
    QMenu* menu = SubMenuOf(location);
    // The menu owns the new item, so deleting the menu deletes it too. Items with the same caption
    // are not looked for here; AddMenuItem removes them before it calls.
    QAction* item = NewItem(menu, caption, dll, id, location, click);
    menu->addAction(item);
    (void)bar;
    return item;
}

} // namespace

QAction* MenuItemAtPath(QMenuBar& bar, const std::string& path) {
    if (path.empty())
        return nullptr;
    // Null makes the first caption be searched on the bar; after that, the item just found is the
    // parent for the next one.
    QAction* item = nullptr;
    for (const std::string& caption : PathCaptions(path)) {
        item = ItemByCaption(ItemsOf(bar, item), caption);
        if (!item)
            return nullptr;
    }
    return item;
}

QAction* AddMenuItem(QMenuBar& bar, const std::string& dll, const std::string& location,
                     const std::string& item, int32_t id, bool asSubItem, const TMenuClickHandler& click) {
    // Without a location the only thing that can be added is a new top menu, which replaces one of
    // the same caption.
    if (location.empty()) {
        if (!asSubItem)
            return nullptr;
        RemoveItem(bar, ItemByCaption(ItemsOf(bar, nullptr), item));
        TOwnerDrawMenu* menu = AddSubMenu(&bar, QString::fromStdString(item));
        QAction* added = menu->menuAction();
        SetMenuHint(added, dll + "," + std::to_string(id));
        SetMenuClickHandler(added, click);
        return added;
    }
    QAction* place = MenuItemAtPath(bar, location);
    if (!place)
        return nullptr;
    if (asSubItem) {
        RemoveItem(bar, ItemByCaption(MenuChildren(place), item));
        return AppendSubItem(bar, place, dll, item, id, click);
    }
    QAction* parent = MenuParentItem(place);
    QAction* sibling = ItemByCaption(ItemsOf(bar, parent), item);
    // The place itself has the wanted caption. Removing it would take away the item that the new
    // one is to be inserted before, so nothing is changed.
    if (sibling == place)
        return nullptr;
    // The old item of that caption goes first, then the new one is inserted directly before the
    // place.
    RemoveItem(bar, sibling);
    QWidget* holder = HolderOf(bar, place);
    QAction* added = NewItem(holder, item, dll, id, place, click);
    holder->insertAction(place, added);
    return added;
}

QAction* AddSpecialistMenuItem(QMenuBar& bar, const std::string& dll, const std::string& item, int32_t id,
                               const TMenuClickHandler& click) {
    QAction* place = MenuItemAtPath(bar, "&Utilities|Specialist Tools");
    if (!place)
        return nullptr;
    return AppendSubItem(bar, place, dll, item, id, click);
}

void DeleteMenuItem(QMenuBar& bar, const std::string& path) {
    RemoveItem(bar, MenuItemAtPath(bar, path));
}

void ClearMenuItem(QMenuBar& bar, const std::string& path) {
    // An empty path clears the whole bar; otherwise the named item stays and only its children go.
    if (path.empty()) {
        for (QAction* each : ItemsOf(bar, nullptr))
            RemoveItem(bar, each);
        return;
    }
    QAction* item = MenuItemAtPath(bar, path);
    if (!item)
        return;
    for (QAction* each : MenuChildren(item))
        RemoveItem(bar, each);
}

bool WindowCommandOfHint(const std::string& hint, uintptr_t& window, int32_t& command) {
    const std::string lower = LowerText(hint);
    // Expects "<window>.win,<command>". For "12345.win,678" the dot is at 5, the number must end
    // exactly there, and the command starts 5 characters later, giving 12345 and 678.
    const size_t dot = lower.find(".win,");
    if (dot == std::string::npos || dot == 0)
        return false;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(lower.c_str(), &end, 10);
    if (end != lower.c_str() + dot || number == 0)
        return false;
    const std::string rest = lower.substr(dot + 5);
    char* restEnd = nullptr;
    const long value = std::strtol(rest.c_str(), &restEnd, 10);
    if (rest.empty() || restEnd == rest.c_str())
        return false;
    // The outputs are set only after both numbers have been read, so a false result leaves them
    // unchanged.
    window = static_cast<uintptr_t>(number);
    command = static_cast<int32_t>(value);
    return true;
}
