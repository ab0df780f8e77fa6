// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenu.h"

#include <QActionEvent>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariant>

#include <algorithm>

namespace {

// Property names of the item fields; a missing property reads as the field's zero.
constexpr const char* kTagProperty = "ktMenuTag";
constexpr const char* kGroupProperty = "ktMenuGroup";
constexpr const char* kHintProperty = "ktMenuHint";
constexpr const char* kRadioProperty = "ktMenuRadio";
constexpr const char* kCheckedProperty = "ktMenuChecked";
// Unlike the fields above, this one is set on a QMenu, not on an item. `AttachSubMenu` writes it
// and `MenuParentItem` reads it.
constexpr const char* kOwnerItemProperty = "ktMenuOwnerItem";

// The handlers live in one child object of the action, so they go with it and a copy can take
// them over; the click connection is made once, when the first click handler arrives.
class TMenuHandlers final : public QObject {
public:
    // The class declares no Q_OBJECT, so a lookup by type cannot tell it from another QObject. The
    // object name is what `HandlersOf` finds it by, and no other child of an item may use that
    // name.
    explicit TMenuHandlers(QAction* item) : QObject(item) { setObjectName(QStringLiteral("ktMenuHandlers")); }
    TMenuClickHandler click;
    TMenuDrawHandler paint;
    TMenuMeasureHandler measure;
    bool connected = false;
};

TMenuHandlers* HandlersOf(const QAction* item) {
    if (item == nullptr)
        return nullptr;
    // The search stays among the direct children, so handlers belonging to an object deeper below
    // the action are not picked up.
    return item->findChild<TMenuHandlers*>(QStringLiteral("ktMenuHandlers"), Qt::FindDirectChildrenOnly);
}

// The new object is a child of the item, which deletes it. Callers may keep the reference as long
// as the item lives.
TMenuHandlers& EnsureHandlers(QAction* item) {
    if (TMenuHandlers* handlers = HandlersOf(item))
        return *handlers;
    return *new TMenuHandlers(item);
}

// Translates Qt's style flags into the `TOwnerDrawState` bits that paint handlers receive. A
// disabled, checked, unselected drop-down item gives 2 | 4 | 8 = 14. `OwnerDrawFocus` is not set
// here.
uint32_t OwnerDrawStateOf(const QStyleOption& option, const QAction& item, bool onMenuBar) {
    uint32_t state = 0;
    if (!(option.state & QStyle::State_Enabled))
        state |= OwnerDrawGrayed | OwnerDrawDisabled;
    if (onMenuBar) {
        // An open drop-down shows its bar item pressed; the mouse over a closed one is hot.
        if (option.state & QStyle::State_Sunken)
            state |= OwnerDrawSelected;
        else if (option.state & QStyle::State_Selected)
            state |= OwnerDrawHot;
    } else if (option.state & QStyle::State_Selected) {
        state |= OwnerDrawSelected;
    }
    // The check mark comes from the item's own property, not from the option, because Qt's option
    // only knows `QAction::isChecked`.
    if (MenuChecked(&item))
        state |= OwnerDrawChecked;
    return state;
}

// The style of the owner-drawn menus: it hands the menu items to their handlers and leaves
// everything else (panels, frames, scrollers) to the desktop style.
class TOwnerDrawStyle final : public QProxyStyle {
public:
    // The handler starts with the size Qt worked out and may change or replace both numbers.
    // Without a measure handler, or for a widget that is not one of the owner-drawn classes, the
    // desktop style decides.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem || type == CT_MenuBarItem) {
            if (QAction* item = ItemOf(option, widget)) {
                if (TMenuHandlers* handlers = HandlersOf(item); handlers != nullptr && handlers->measure) {
                    // Nothing is drawn into this one-pixel image. It only gives the handler a
                    // working painter whose font it can set and whose text metrics it can ask for.
                    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
                    QPainter canvas(&scratch);
                    // `widget` cannot be null here, since `ItemOf` finds no item for a null
                    // widget.
                    canvas.setFont(widget->font());
                    int width = size.width();
                    int height = size.height();
                    handlers->measure(item, canvas, width, height);
                    // Negative results become zero, so a handler answering -5 by 20 gives an item
                    // of 0 by 20.
                    return {std::max(width, 0), std::max(height, 0)};
                }
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem || element == CE_MenuBarItem) {
            if (QAction* item = ItemOf(option, widget)) {
                if (TMenuHandlers* handlers = HandlersOf(item); handlers != nullptr && handlers->paint) {
                    // Qt paints the menu's items with the same painter, so the handler's pen, font
                    // or clipping must not leak into the next one. The early return also means the
                    // handler paints the whole item, background included.
                    painter->save();
                    handlers->paint(item, *painter, option->rect,
                                    OwnerDrawStateOf(*option, *item, element == CE_MenuBarItem));
                    painter->restore();
                    return;
                }
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    // A cross-cast from the widget to its second base class. It gives null for a null widget and
    // for widgets that keep no option record, which sends the caller to the desktop style. The
    // const is cast away because `initStyleOption` hands over a const action while the handlers
    // take a mutable one.
    static QAction* ItemOf(const QStyleOption* option, const QWidget* widget) {
        const auto* menu = dynamic_cast<const TStyleOptionRecord*>(widget);
        return menu ? const_cast<QAction*>(menu->ActionOfOption(option)) : nullptr;
    }
};

// One style for all owner-drawn menus, made with the application and going with it.
QStyle* OwnerDrawStyle() {
    // The QPointer turns null when the application object deletes the style, so a later call makes
    // a new one instead of returning a dangling pointer.
    static QPointer<TOwnerDrawStyle> style;
    if (style.isNull()) {
        style = new TOwnerDrawStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

// Menus lay out their items once and keep the places until an item changes. A new measure
// handler changes what the item measures, so the menus showing it are told it changed, as Qt
// tells them of a new caption; a new paint handler only needs a repaint.
void TellMenusOfChange(QAction* item) {
    // `sendEvent` delivers at once and does not take ownership, so the event can live on the
    // stack. An item that is on no widget yet has nobody to tell.
    for (QObject* object : item->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr)
            continue;
        QActionEvent changed(QEvent::ActionChanged, item);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

// Each item is added before the items below it. A menu with Open and Recent, where Recent holds A
// and B, gives Open, Recent, A, B.
void CollectItems(const QAction* item, std::vector<QAction*>& items) {
    for (QAction* child : MenuChildren(item)) {
        items.push_back(child);
        CollectItems(child, items);
    }
}

} // namespace

// ---- item fields

int32_t MenuTag(const QAction* item) {
    return item->property(kTagProperty).toInt();
}
void SetMenuTag(QAction* item, int32_t tag) {
    item->setProperty(kTagProperty, tag);
}
int MenuGroupIndex(const QAction* item) {
    return item->property(kGroupProperty).toInt();
}
void SetMenuGroupIndex(QAction* item, int groupIndex) {
    // Values outside the range are pulled to its ends: 300 is stored as 255 and -1 as 0.
    item->setProperty(kGroupProperty, std::clamp(groupIndex, 0, 255));
}
std::string MenuHint(const QAction* item) {
    return item->property(kHintProperty).toString().toStdString();
}
void SetMenuHint(QAction* item, const std::string& hint) {
    item->setProperty(kHintProperty, QString::fromStdString(hint));
}
bool MenuRadioItem(const QAction* item) {
    return item->property(kRadioProperty).toBool();
}
void SetMenuRadioItem(QAction* item, bool radio) {
    item->setProperty(kRadioProperty, radio);
}
bool MenuChecked(const QAction* item) {
    return item->property(kCheckedProperty).toBool();
}
void SetMenuChecked(QAction* item, bool checked) {
    // Setting the same state again returns early and causes no repaint.
    if (MenuChecked(item) == checked)
        return;
    item->setProperty(kCheckedProperty, checked);
    // A dynamic property does not make the action emit `changed`, so the widgets showing the item
    // must be asked to repaint here.
    for (QObject* object : item->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->update();
}
bool IsMenuSeparator(const QAction* item) {
    return item->isSeparator() || item->text() == QLatin1String("-");
}

void SetMenuClickHandler(QAction* item, TMenuClickHandler handler) {
    TMenuHandlers& handlers = EnsureHandlers(item);
    handlers.click = std::move(handler);
    if (!handlers.connected) {
        handlers.connected = true;
        // The lambda looks up `handlers.click` at each trigger, so a replaced handler takes effect
        // without reconnecting, and an empty one makes the click do nothing. With the handlers
        // object as context, the connection ends when that object is deleted.
        QObject::connect(item, &QAction::triggered, &handlers, [item, &handlers] {
            if (handlers.click)
                handlers.click(item);
        });
    }
}
TMenuClickHandler MenuClickHandler(const QAction* item) {
    const TMenuHandlers* handlers = HandlersOf(item);
    return handlers != nullptr ? handlers->click : TMenuClickHandler();
}
void SetMenuDrawHandler(QAction* item, TMenuDrawHandler handler) {
    // An empty handler is allowed: the style then finds no paint function and falls back to the
    // desktop look.
    EnsureHandlers(item).paint = std::move(handler);
    for (QObject* object : item->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->update();
}
TMenuDrawHandler MenuDrawHandler(const QAction* item) {
    const TMenuHandlers* handlers = HandlersOf(item);
    return handlers != nullptr ? handlers->paint : TMenuDrawHandler();
}
void SetMenuMeasureHandler(QAction* item, TMenuMeasureHandler handler) {
    EnsureHandlers(item).measure = std::move(handler);
    TellMenusOfChange(item);
}
TMenuMeasureHandler MenuMeasureHandler(const QAction* item) {
    const TMenuHandlers* handlers = HandlersOf(item);
    return handlers != nullptr ? handlers->measure : TMenuMeasureHandler();
}

std::vector<QAction*> MenuChildren(const QAction* item) {
    if (item == nullptr || item->menu() == nullptr)
        return {};
    const QList<QAction*> actions = item->menu()->actions();
    // The result is a copy of the list, so a caller may add or remove items in the menu while
    // looping over it.
    return {actions.begin(), actions.end()};
}

std::vector<QAction*> MenuItemsBelow(const QAction* item) {
    std::vector<QAction*> items;
    if (item != nullptr)
        CollectItems(item, items);
    return items;
}

// A menu whose own `menuAction` is the item is opened by it and does not hold it, so it is passed
// over. Menu bars are not QMenus and never match.
QMenu* MenuHolding(const QAction* item) {
    for (QObject* object : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(object); menu != nullptr && menu->menuAction() != item)
            return menu;
    return nullptr;
}

// For an item that sits only on a menu bar `MenuHolding` finds nothing, which ends an upward walk
// such as the one in `CheckToolItem`.
QAction* MenuParentItem(const QAction* item) {
    QMenu* menu = MenuHolding(item);
    if (menu == nullptr)
        return nullptr;
    // An item made into a sub-menu afterwards (`AttachSubMenu`) is the menu's item; otherwise
    // a menu shown on a bar or in another menu is an item of it, a pop-up's top level is not.
    if (auto* owner = qvariant_cast<QObject*>(menu->property(kOwnerItemProperty)))
        return qobject_cast<QAction*>(owner);
    QAction* parent = menu->menuAction();
    return parent->associatedObjects().isEmpty() ? nullptr : parent;
}

bool IsMenuBarItem(const QAction* item) {
    const QList<QObject*> objects = item->associatedObjects();
    return std::any_of(objects.begin(), objects.end(),
                       [](QObject* object) { return qobject_cast<QMenuBar*>(object) != nullptr; });
}

// ---- owner-drawn menus

const QAction* TStyleOptionRecord::ActionOfOption(const QStyleOption* option) const {
    // Only the addresses are compared. Any option other than the last one recorded gives null, and
    // its item is then drawn by the desktop style.
    return option == m_lastOption ? m_lastAction : nullptr;
}

// Each call overwrites the previous pair. It is const, with mutable fields, because Qt's
// `initStyleOption` is const.
void TStyleOptionRecord::Record(const QStyleOption* option, const QAction* action) const {
    m_lastOption = option;
    m_lastAction = action;
}

TOwnerDrawMenu::TOwnerDrawMenu(QWidget* parent) : QMenu(parent) {
    // `setStyle` neither takes ownership nor passes the style on to child widgets, so every
    // owner-drawn menu has to set the shared style itself.
    setStyle(OwnerDrawStyle());
}

TOwnerDrawMenu::TOwnerDrawMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    setStyle(OwnerDrawStyle());
}

void TOwnerDrawMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // Recorded each time Qt fills an option, before the style is asked about it. Without this step
    // `ItemOf` would find no action and the handlers would not run.
    Record(option, action);
}

TOwnerDrawMenuBar::TOwnerDrawMenuBar(QWidget* parent) : QMenuBar(parent) {
    // A native bar is drawn by the system, past the widget style, and the handlers would not be
    // called for its items.
    setNativeMenuBar(false);
    setStyle(OwnerDrawStyle());
}

void TOwnerDrawMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenuBar::initStyleOption(option, action);
    Record(option, action);
}

TOwnerDrawMenu* AddSubMenu(QMenu* menu, const QString& caption) {
    // `addMenu` does not take ownership, so the parent given here is what deletes the sub-menu.
    auto* subMenu = new TOwnerDrawMenu(caption, menu);
    menu->addMenu(subMenu);
    return subMenu;
}

TOwnerDrawMenu* AddSubMenu(QMenuBar* menuBar, const QString& caption) {
    auto* subMenu = new TOwnerDrawMenu(caption, menuBar);
    menuBar->addMenu(subMenu);
    return subMenu;
}

void AttachSubMenu(QAction* item, QMenu* subMenu) {
    // Stored as a plain QObject pointer, the type `MenuParentItem` reads back before casting it to
    // an action.
    subMenu->setProperty(kOwnerItemProperty, QVariant::fromValue(static_cast<QObject*>(item)));
    // The menu may outlive the item: it then forgets it.
    QObject::connect(item, &QObject::destroyed, subMenu,
                     [subMenu] { subMenu->setProperty(kOwnerItemProperty, QVariant()); });
    item->setMenu(subMenu);
}

QAction* AddMenuItem(QMenu* menu, const QString& caption) {
    auto* item = new QAction(caption, menu);
    menu->addAction(item);
    return item;
}

QAction* AddMenuSeparator(QMenu* menu, int32_t tag) {
    // The item gets both the "-" caption and the separator flag, because `CheckToolItem`
    // recognises separators by the caption alone.
    QAction* item = AddMenuItem(menu, QStringLiteral("-"));
    item->setSeparator(true);
    SetMenuTag(item, tag);
    return item;
}

// Takes a plain QWidget because menu bars and menus both list their items through `actions()`. The
// top-level items get the handlers too, not just those below them.
void SetOwnerDrawHandlers(QWidget* mainMenu, const TMenuDrawHandler& paint,
                          const TMenuMeasureHandler& measure) {
    std::vector<QAction*> items;
    for (QAction* top : mainMenu->actions()) {
        items.push_back(top);
        CollectItems(top, items);
    }
    for (QAction* item : items) {
        SetMenuDrawHandler(item, paint);
        SetMenuMeasureHandler(item, measure);
    }
}

// ---- helpers on menus

QAction* FindToolMenu(QMenuBar* mainMenu) {
    const QList<QAction*> items = mainMenu->actions();
    if (items.isEmpty())
        return nullptr;
    // Searched from the end: with Tags 2, 0, 2, 5 the third item is returned.
    for (auto each = items.rbegin(); each != items.rend(); ++each)
        if (MenuTag(*each) == 2)
            return *each;
    return items.front();
}

// An item is tested before those below it, and its whole sub-menu before the next top-level item,
// so with duplicate Tags the earliest in that order wins.
QAction* FindItemByTag(QMenu* popup, int32_t tag) {
    for (QAction* top : popup->actions()) {
        if (MenuTag(top) == tag)
            return top;
        for (QAction* item : MenuItemsBelow(top))
            if (MenuTag(item) == tag)
                return item;
    }
    return nullptr;
}

void CheckToolItem(QAction* item, int32_t tag, int groupIndex) {
    if (item == nullptr)
        return;
    // The list leaves out `item` itself, so the clearing below does not touch its own mark.
    const std::vector<QAction*> items = MenuItemsBelow(item);
    for (QAction* each : items)
        SetMenuChecked(each, false);
    const auto found = std::find_if(items.begin(), items.end(), [&](const QAction* each) {
        return MenuRadioItem(each) && MenuGroupIndex(each) == groupIndex && MenuTag(each) == tag &&
               each->text() != QLatin1String("-");
    });
    // Climbs from the match through its parents and stops at the first item without a paint
    // handler. A match that has none is itself left unchecked, and with no match everything below
    // stays cleared.
    for (QAction* each = found != items.end() ? *found : nullptr; each != nullptr && MenuDrawHandler(each);
         each = MenuParentItem(each))
        SetMenuChecked(each, true);
}

// Items whose Tag is not listed keep their state, and a null item does nothing because
// `MenuItemsBelow` is then empty.
void EnableItemsByTags(QAction* item, bool enabled, const std::vector<int32_t>& tags) {
    for (QAction* each : MenuItemsBelow(item))
        if (std::find(tags.begin(), tags.end(), MenuTag(each)) != tags.end())
            each->setEnabled(enabled);
}

namespace {

void CopyFields(const QAction& source, QAction& copy) {
    copy.setText(source.text());
    copy.setShortcut(source.shortcut());
    copy.setSeparator(source.isSeparator());
    copy.setObjectName(source.objectName() + QLatin1Char('a'));
    SetMenuTag(&copy, MenuTag(&source));
    SetMenuHint(&copy, MenuHint(&source));
    SetMenuGroupIndex(&copy, MenuGroupIndex(&source));
    SetMenuRadioItem(&copy, MenuRadioItem(&source));
    if (const TMenuHandlers* handlers = HandlersOf(&source)) {
        SetMenuDrawHandler(&copy, handlers->paint);
        SetMenuMeasureHandler(&copy, handlers->measure);
        // The connection made here captures the copy, so the handler receives the copy as its
        // sender, not the source item. Without a click handler no connection is made.
        if (handlers->click)
            SetMenuClickHandler(&copy, handlers->click);
    }
}

void CopyChildren(const QAction& source, QMenu& target) {
    for (QAction* child : MenuChildren(&source)) {
        if (child->menu() != nullptr) {
            // Parented to `target`, so that a later refill by `CopyMenuToPopup` finds this
            // sub-menu among the direct children and deletes it.
            auto* subMenu = new TOwnerDrawMenu(child->text(), &target);
            // The item of a sub-menu is its `menuAction`, so that action receives the fields.
            CopyFields(*child, *subMenu->menuAction());
            target.addMenu(subMenu);
            CopyChildren(*child, *subMenu);
        } else {
            auto* copy = new QAction(&target);
            // Filled before it is added, while no widget shows it, so setting the handlers sends
            // no change events or repaints.
            CopyFields(*child, *copy);
            target.addAction(copy);
        }
    }
}

} // namespace

TOwnerDrawMenu* CopyMenuToPopup(QAction* item, TOwnerDrawMenu* popup) {
    if (popup == nullptr) {
        // If the item's parent is not a widget the cast gives null, and the new pop-up has no
        // parent to delete it.
        popup = new TOwnerDrawMenu(qobject_cast<QWidget*>(item->parent()));
    } else {
        // Clearing deletes the items the pop-up owns; the sub-menus it owns go after them.
        popup->clear();
        // `clear` leaves these menus alive because their actions belong to them and not to the
        // pop-up. Without this loop every refill would leave the previous set behind as children.
        for (QMenu* subMenu : popup->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            delete subMenu;
    }
    CopyChildren(*item, *popup);
    return popup;
}

// One shared instance, made at the first call. It is returned by reference, so what one caller
// sets the others see.
TMenuTargets& MenuTargets() {
    static TMenuTargets targets;
    return targets;
}
