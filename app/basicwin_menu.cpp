// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's two menu bars: made from their trees, the current one shown as the form's
// menu, the menu choice, the pop-up copies of the Tools and File menus, the shortcuts and the
// tool checks.
#include "app/basicwin.h"

#include "app/MapKeys.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "app/nMenu.h"
#include "app/nMenuStrip.h"
#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "live/Tlive.h"
#include "live/nDlgSelect.h"
#include "platform/Profile.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Set on items whose work is not built: they stay disabled however they are shown.
constexpr const char* kWaitsProperty = "ktxWaits";
// The reduced menu's Tools items from this index on belong to the editing configuration.
constexpr int kFirstEditingTool = 7;
// An owner-drawn item with one of these tags is two lines high; the print item only while its
// caption has a second line (the printer's name).
constexpr int32_t kTwoLineTag = -25;
constexpr int32_t kPrintTag = -26;

// Qt counts a hidden item as disabled; a hidden item's shortcut still runs unless it waits.
bool ShortcutEnabled(const QAction* item) {
    return item->isVisible() ? item->isEnabled() : !item->property(kWaitsProperty).toBool();
}

bool IsTextEntry(const QObject* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

} // namespace

void PaintMainMenuItem(QAction* item, QPainter& canvas, const QRect& rectangle, uint32_t state) {
    DrawMenuItem(item, canvas, rectangle, MenuModeMain, state);
}

void MeasureMainMenuItem(QAction* item, QPainter& canvas, int& width, int& height) {
    MeasureMenuItem(item, canvas, width, MenuModeMain, height);
    const int32_t tag = MenuTag(item);
    if (tag == kTwoLineTag || (tag == kPrintTag && item->text().contains(QLatin1Char('|'))))
        height *= 2;
}

TOwnerDrawMenuBar* TKartolo::MainMenu() const {
    return m_mainMenu;
}

TOwnerDrawMenuBar* TKartolo::BabyMenu() const {
    return m_babyMenu;
}

QMenuBar* TKartolo::CurrentMainMenu() const {
    return m_currentMenu;
}

TOwnerDrawMenu* TKartolo::PanelPopup() const {
    return m_panelPopup;
}

TOwnerDrawMenu* TKartolo::FilePopup() const {
    return m_filePopup;
}

bool TKartolo::MenuItemRuns(const std::string& name) const {
    const QAction* item = MenuItem(name);
    return item && !item->property(kWaitsProperty).toBool();
}

QAction* TKartolo::MenuItem(const std::string& name) const {
    const auto found = m_menuItems.find(name);
    return found == m_menuItems.end() ? nullptr : found->second.data();
}

void TKartolo::BuildMenus() {
    m_mainMenu = BuildMenuBar(MainMenuRows());
    m_babyMenu = BuildMenuBar(BabyMenuRows());
    m_currentMenu = m_mainMenu;
    // Menu shortcuts are the window's: they fire before its key handler, whichever of its
    // controls has the focus (eventFilter).
    qApp->installEventFilter(this);
}

TOwnerDrawMenuBar* TKartolo::BuildMenuBar(std::span<const TmenuRow> rows) {
    auto* bar = new TOwnerDrawMenuBar(this);
    // The program paints every item itself, so the bar stays in the window.
    bar->setNativeMenuBar(false);
    bar->hide();
    std::vector<QMenu*> menus;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TmenuRow& row = rows[i];
        const bool hasItems = i + 1 < rows.size() && rows[i + 1].level > row.level;
        const bool separator = std::string(row.caption) == "-";
        const QString caption = QString::fromUtf8(row.caption);
        QAction* item = nullptr;
        TOwnerDrawMenu* subMenu = nullptr;
        if (row.level == 0) {
            subMenu = AddSubMenu(bar, caption);
        } else if (separator) {
            item = AddMenuSeparator(menus[row.level - 1], row.tag);
        } else if (hasItems) {
            subMenu = AddSubMenu(menus[row.level - 1], caption);
        } else {
            item = AddMenuItem(menus[row.level - 1], caption);
        }
        if (subMenu) {
            item = subMenu->menuAction();
            menus.resize(row.level);
            menus.push_back(subMenu);
            const std::string name = row.name;
            QObject::connect(subMenu, &QMenu::aboutToShow, this, [this, name] { RefreshMenu(name); });
        }
        item->setObjectName(QString::fromUtf8(row.name));
        SetMenuTag(item, row.tag);
        SetMenuGroupIndex(item, row.group);
        SetMenuRadioItem(item, (row.flags & RowRadio) != 0);
        SetMenuChecked(item, (row.flags & RowChecked) != 0);
        SetMenuHint(item, row.hint);
        if (*row.shortcut) {
            item->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut)));
            // Only the window's own dispatch runs a shortcut, so that items sharing one never
            // cancel each other out and hidden items keep theirs.
            item->setShortcutContext(Qt::WidgetShortcut);
        }
        item->setVisible((row.flags & RowHidden) == 0);
        bool enabled = (row.flags & RowDisabled) == 0;
        if (!hasItems && !separator) {
            // An item disabled at first is enabled later by its rule; only one without a
            // handler waits.
            const bool handled = MenuItemHasHandler(row.name, row.group, row.tag);
            enabled = enabled && handled;
            item->setProperty(kWaitsProperty, !handled);
            SetMenuClickHandler(item, [this](QAction* sender) { MenuActionClicked(sender); });
        }
        item->setEnabled(enabled);
        m_menuItems[row.name] = item;
    }
    return bar;
}

QAction* TKartolo::OriginalItem(QAction* item) const {
    if (!item)
        return nullptr;
    const std::string name = item->objectName().toStdString();
    if (QAction* own = MenuItem(name); own == item)
        return own;
    if (!name.empty() && name.back() == 'a')
        if (QAction* own = MenuItem(name.substr(0, name.size() - 1)))
            return own;
    return item;
}

TmenuClick TKartolo::ClickOf(QAction* item) const {
    TmenuClick click;
    QAction* own = OriginalItem(item);
    click.name = own->objectName().toStdString();
    click.tag = MenuTag(item);
    click.group = MenuGroupIndex(item);
    click.hint = MenuHint(item);
    click.hasItems = item->menu() != nullptr;
    click.caption = item->text().toStdString();
    return click;
}

void TKartolo::MenuActionClicked(QAction* item) {
    MenuItemClick(ClickOf(item));
}

void TKartolo::menuClick(const TmenuClick& click) {
    // The map frame checks the tool in the menu in use and the panel's pop-up; the other main
    // menu follows, so that a change of menu choice finds the same tool checked.
    if (m_mapFrame)
        m_mapFrame->DoCommand(ToolNumberOfItem(click.name, click.tag), 0);
    CheckToolEverywhere(click);
}

void TKartolo::CheckToolEverywhere(const TmenuClick& click) {
    const int32_t tool = ToolNumberOfItem(click.name, click.tag);
    for (QMenuBar* bar : {static_cast<QMenuBar*>(m_mainMenu), static_cast<QMenuBar*>(m_babyMenu)})
        if (bar)
            CheckToolByNumber(FindToolMenu(bar), tool);
    if (m_panelPopup)
        CheckToolByNumber(m_panelPopup->menuAction(), tool);
}

void TKartolo::SyncPopup(TOwnerDrawMenu* popup) {
    if (!popup)
        return;
    for (QAction* copy : MenuItemsBelow(popup->menuAction())) {
        const std::string name = copy->objectName().toStdString();
        if (name.empty() || name.back() != 'a')
            continue;
        QAction* own = MenuItem(name.substr(0, name.size() - 1));
        if (!own)
            continue;
        copy->setEnabled(own->isEnabled());
        copy->setVisible(own->isVisible());
        copy->setText(own->text());
        SetMenuChecked(copy, MenuChecked(own));
        if (!copy->shortcut().isEmpty())
            copy->setShortcutContext(Qt::WidgetShortcut);
    }
}

void TKartolo::SetMenuChoice(int choice) {
    if (choice == kFullMenuChoice) {
        m_currentMenu = m_mainMenu;
        SelectionManagerHidden = LowerText(platform::GetPrivateProfileString(
                                     "Select", "Hide selection manager", "yes", PathOfConfigFile())) == "yes";
    } else if (choice >= kFirstReducedChoice && choice <= kLastReducedChoice) {
        m_currentMenu = m_babyMenu;
        const bool editing = choice == kEditingConfiguration;
        for (const char* name : {"babySettings", "babyEdit"})
            if (QAction* item = MenuItem(name))
                item->setVisible(editing);
        if (QAction* tools = MenuItem("babyTools")) {
            const std::vector<QAction*> items = MenuChildren(tools);
            for (size_t i = kFirstEditingTool; i < items.size(); ++i)
                items[i]->setVisible(editing);
        }
        SelectionManagerHidden = true;
        for (const char* name : {"babyExit", "babyN1"})
            if (QAction* item = MenuItem(name))
                item->setVisible(!NoExit());
    } else {
        return;
    }
    m_menuChoice = choice;
    if (m_mapFrame)
        m_mapFrame->mainMenu = m_currentMenu;
    if (m_formHasMenu)
        ShowFormMenu(true);
    else if (TMenuStrip* strip = MenuStrip(); strip && strip->Menu())
        strip->SetMainMenu(m_currentMenu);
}

void TKartolo::ShowFormMenu(bool shown) {
    m_formHasMenu = shown;
    for (QMenuBar* bar : {static_cast<QMenuBar*>(m_mainMenu), static_cast<QMenuBar*>(m_babyMenu)})
        if (bar)
            bar->setVisible(shown && bar == m_currentMenu);
    PlaceFormMenu();
}

void TKartolo::PlaceFormMenu() {
    const int height = m_formHasMenu && m_currentMenu ? m_currentMenu->sizeHint().height() : 0;
    if (m_formHasMenu && m_currentMenu)
        m_currentMenu->setGeometry(0, 0, width(), height);
    // The map frame fills the client area, which lies below the menu.
    if (contentsMargins().top() != height)
        setContentsMargins(0, height, 0, 0);
    if (m_mapFrame && m_mapFrame->y() != height && m_mapFrame->configurationCode != kMenuLessConfiguration)
        m_mapFrame->FitToOwner();
}

void TKartolo::SetUpMenuDrawing() {
    for (QMenuBar* bar : {static_cast<QMenuBar*>(m_mainMenu), static_cast<QMenuBar*>(m_babyMenu)})
        if (bar)
            SetOwnerDrawHandlers(bar, PaintMainMenuItem, MeasureMainMenuItem);
}

void TKartolo::MakePopupMenus(int choice) {
    QMenuBar* bar = nullptr;
    if (choice == kFullMenuChoice)
        bar = m_mainMenu;
    else if (choice >= kFirstReducedChoice && choice <= kLastReducedChoice)
        bar = m_babyMenu;
    if (!bar)
        return;
    const bool full = bar == m_mainMenu;
    QAction* tools = FindToolMenu(bar);
    QAction* file = MenuItem(full ? "File" : "babyFile");
    if (!tools || !file)
        return;
    m_panelPopup = CopyMenuToPopup(tools, m_panelPopup);
    // The panel's menu goes without "Make extract" and "Hide furniture".
    for (int round = 0; round < 2; ++round) {
        const QList<QAction*> items = m_panelPopup->actions();
        if (items.size() >= 2)
            delete items[items.size() - 2];
    }
    m_filePopup = CopyMenuToPopup(file, m_filePopup);
    SyncPopup(m_panelPopup);
    SyncPopup(m_filePopup);
    QObject::connect(m_panelPopup, &QMenu::aboutToShow, this, [this] { SyncPopup(m_panelPopup); });
    if (m_mapFrame) {
        m_mapFrame->zoomToBoxItem = MenuItem(full ? "ZoomToBox" : "babyZoomToBox");
        m_mapFrame->panItem = MenuItem(full ? "Pan" : "babyPan");
    }
}

bool TKartolo::TriggerFirstShortcutItem(const std::function<bool(const QAction&)>& matches) {
    if (!m_currentMenu)
        return false;
    const std::span<const TmenuRow> rows = m_currentMenu == m_mainMenu ? MainMenuRows() : BabyMenuRows();
    for (const TmenuRow& row : rows) {
        if (!*row.shortcut)
            continue;
        QAction* item = MenuItem(row.name);
        if (!item || item->shortcut().isEmpty() || !matches(*item))
            continue;
        // The menus holding the item run the rules they run as they open, from the top down,
        // so that a key finds the item as the open menu would show it.
        std::vector<std::string> holders;
        for (const QAction* parent = MenuParentItem(item); parent; parent = MenuParentItem(parent))
            holders.push_back(parent->objectName().toStdString());
        for (auto holder = holders.rbegin(); holder != holders.rend(); ++holder)
            RefreshMenu(*holder);
        if (!ShortcutEnabled(item))
            continue;
        item->trigger();
        return true;
    }
    return false;
}

bool TKartolo::RunShortcut(const QKeySequence& key) {
    if (key.isEmpty())
        return false;
    return TriggerFirstShortcutItem(
        [&key](const QAction& item) { return !item.menu() && item.shortcut() == key; });
}

bool TKartolo::OfferKeyToMenu(int key, bool shift, bool control) {
    return TriggerFirstShortcutItem([=](const QAction& item) {
        const QKeyCombination combination = item.shortcut()[0];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
            return false;
        return VirtualKeyOf(combination.key(), modifiers) == key &&
               ((modifiers & Qt::ShiftModifier) != 0) == shift &&
               ((modifiers & Qt::ControlModifier) != 0) == control;
    });
}

bool TKartolo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    // Keys of other windows, and of open menus, are theirs.
    if (widget->window() != this)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Delete while points are digitised is the map's, not the Edit menu's.
    if (key->key() == Qt::Key_Delete && m_mapFrame && m_mapFrame->EditingState() &&
        m_mapFrame->EditingState()->HasPoints()) {
        m_mapFrame->KeyPress(kKeyDelete, true, modifiers & Qt::ControlModifier,
                             modifiers & Qt::ShiftModifier);
        return true;
    }
    // A text box keeps the keys it edits with (Del, Ctrl+C ...), as it would against any shortcut.
    if (IsTextEntry(widget)) {
        QKeyEvent claim(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text());
        claim.ignore();
        QCoreApplication::sendEvent(watched, &claim);
        if (claim.isAccepted())
            return false;
    }
    return RunShortcut(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key->key()))));
}
