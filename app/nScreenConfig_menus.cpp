// SPDX-License-Identifier: GPL-3.0-or-later
// The menus a screen configuration adds to the main menu: the project menu, the custom menus of
// ready-made commands, the Layers menu and the list of the project's user layers.
#include "app/nScreenConfig.h"

#include "app/MapCommands.h"
#include "app/nInstall.h"
#include "app/nMenu.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "links/nToken.h"
#include "links/nWebLayer.h"
#include "platform/Profile.h"

#include <QPointer>

#include <algorithm>

namespace {

// Builds the menus that depend on the screen configuration and the project, and answers clicks on
// them. BuildCustomMenus has to run first, because it stores the caller's handlers, and every item
// made for the custom menus, including the layer items FillLayersMenu adds later, takes its
// handlers from that store. What an item does travels with the item: a tag above the base stands
// for a layer, and otherwise the hint holds the command to run. The Layers menu and its project
// file are remembered between calls, so ticks and clicks use the file last given to
// FillLayersMenu.
constexpr int32_t kLayerTagBase = 10000;
constexpr int32_t kCommandItemTag = 1;
constexpr int32_t kRunCommandsFile = 1156;
constexpr const char* kCustomMenuName = "custommenu";
constexpr const char* kLayersMenuName = "custommenu0";

// A QPointer becomes null by itself when Qt destroys the action, so the null checks before its use
// also cover a menu that was deleted elsewhere.
QPointer<QAction> layersMenu;
std::string layersProject;

struct TcustomHandlers {
    TMenuClickHandler click;
    TMenuDrawHandler paint;
    TMenuMeasureHandler measure;
};

TcustomHandlers& CustomHandlers() {
    static TcustomHandlers handlers;
    return handlers;
}

QAction* NewCustomMenuItem(QMenu* menu, const std::string& caption, int32_t tag) {
    QAction* item = AddMenuItem(menu, QString::fromStdString(caption));
    SetMenuTag(item, tag);
    SetMenuClickHandler(item, CustomHandlers().click);
    SetMenuDrawHandler(item, CustomHandlers().paint);
    SetMenuMeasureHandler(item, CustomHandlers().measure);
    return item;
}

// A sub-menu item made the same way, appended to the menu bar.
TOwnerDrawMenu* NewCustomBarMenu(QMenuBar* bar, const std::string& caption, const std::string& name) {
    TOwnerDrawMenu* menu = AddSubMenu(bar, QString::fromStdString(caption));
    QAction* item = menu->menuAction();
    // BuildCustomMenus finds the menus to take away by this name, so it has to contain
    // "custommenu".
    item->setObjectName(QString::fromStdString(name));
    SetMenuTag(item, kCustomMenuTag);
    SetMenuDrawHandler(item, CustomHandlers().paint);
    SetMenuMeasureHandler(item, CustomHandlers().measure);
    return menu;
}

// Takes its argument by value because TakeFirstField cuts the field off the string it is given;
// the caller's text stays whole. AfterFirstField relies on the same cut and returns what is left.
std::string FirstField(std::string text) {
    return TakeFirstField(text);
}

std::string AfterFirstField(std::string text) {
    TakeFirstField(text);
    return text;
}

// The configuration section's key names, in file order.
std::vector<std::string> SectionKeys() {
    std::vector<std::string> keys;
    for (const std::string& line :
         platform::GetPrivateProfileSection(ConfigurationSection(), PathOfConfigFile())) {
        // The first "=" ends the key, so "menu 1-1=Zoom,command=5" gives "menu 1-1" although the
        // value has an "=" of its own. Lines without "=" give no key.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys.push_back(BasicTrimBlanks(line.substr(0, equals)));
    }
    return keys;
}

// The commands whose key is the prefix, a "-" and no further "-", each with its own sub-commands.
void AddCommandItems(QMenu* menu, const std::string& prefix, const std::vector<std::string>& keys) {
    const std::string start = LowerText(prefix) + "-";
    for (const std::string& key : keys) {
        const std::string lower = LowerText(key);
        // With the prefix "menu 1" the start is "menu 1-". The key "menu 1-2" passes, "menu 1-2-1"
        // has a further "-" and waits for the next level, and "menu 10-1" does not match at all.
        if (lower.rfind(start, 0) != 0 || lower.find('-', start.size()) != std::string::npos)
            continue;
        const std::string value = platform::GetPrivateProfileString(ConfigurationSection(), key,
                                                                    "new,command=", PathOfConfigFile());
        QAction* item = NewCustomMenuItem(menu, FirstField(value), kCommandItemTag);
        SetMenuHint(item,
                    ExpandTokenText(PathOfConfigFile(), ConfigurationSection(), AfterFirstField(value)));
        // Looks one level down by the same rule, so that an item gets a sub-menu only when there
        // is something to put in it.
        const bool hasCommands = std::any_of(keys.begin(), keys.end(), [&](const std::string& other) {
            const std::string otherLower = LowerText(other);
            return otherLower.rfind(lower + "-", 0) == 0 &&
                   otherLower.find('-', lower.size() + 1) == std::string::npos;
        });
        if (hasCommands) {
            auto* subMenu = new TOwnerDrawMenu(menu);
            AttachSubMenu(item, subMenu);
            // The recursion ends because each key passed down is longer than the prefix it
            // matched.
            AddCommandItems(subMenu, key, keys);
        }
    }
}

} // namespace

// The start project is handed back even when there is no menu bar to fill, as it is set before the
// bar is looked at.
void BuildProjectMenu(QMenuBar* menu, std::string& startProject, const TMenuClickHandler& click) {
    startProject.clear();
    const TprojectMenuPlan plan = PlanProjectMenu(InstallationIsReadOnly());
    startProject = plan.startProject;
    if (plan.useWebPages)
        OpenWebLayerWindow(PathOfConfigFile(), ConfigurationSection());
    const QList<QAction*> bar = menu ? menu->actions() : QList<QAction*>();
    // The project list hangs under the first item of the bar's first menu, so a bar that is empty
    // or starts with a plain action has no place for it.
    if (bar.isEmpty() || !bar.front()->menu())
        return;
    const QList<QAction*> first = bar.front()->menu()->actions();
    if (plan.hideProjectList) {
        // No list to offer: the list item and the one after it go out of sight.
        for (int i = 0; i < std::min<qsizetype>(2, first.size()); ++i)
            first[i]->setVisible(false);
        return;
    }
    if (first.isEmpty())
        return;
    QAction* listItem = first.front();
    QMenu* list = listItem->menu();
    if (!list) {
        list = new TOwnerDrawMenu(qobject_cast<QWidget*>(listItem->parent()));
        AttachSubMenu(listItem, list);
    }
    for (size_t i = 0; i < plan.projects.size(); ++i) {
        QAction* item = AddMenuItem(list, QString::fromStdString(plan.projects[i].title));
        item->setObjectName(QString::fromStdString("proj" + std::to_string(i)));
        SetMenuHint(item, plan.projects[i].file);
        SetMenuClickHandler(item, click);
        // The entries borrow the list item's own draw and measure handlers, so they look like the
        // menu they hang in.
        SetMenuDrawHandler(item, MenuDrawHandler(listItem));
        SetMenuMeasureHandler(item, MenuMeasureHandler(listItem));
    }
}

void BuildCustomMenus(QMenuBar* menu, const TMenuClickHandler& click, const TMenuDrawHandler& paint,
                      const TMenuMeasureHandler& measure) {
    if (!menu)
        return;
    // Stored before anything is built, as the helpers below read the handlers while they make each
    // item.
    CustomHandlers() = {click, paint, measure};
    // Works from the end of the bar and stops at the first menu with another name. The custom
    // menus therefore have to stay last on the bar; one placed before an ordinary menu would
    // survive a rebuild.
    while (!menu->actions().isEmpty() &&
           menu->actions().back()->objectName().contains(QString::fromUtf8(kCustomMenuName))) {
        QAction* last = menu->actions().back();
        menu->removeAction(last);
        // A menu owns its action, so deleting the menu frees both. It is deleted later, not at
        // once, because the rebuild may have been started from that same menu.
        if (last->menu())
            last->menu()->deleteLater();
        else
            delete last;
    }
    // The old action may live on until the event loop deletes its menu, so the pointer is cleared
    // by hand and does not wait to become null.
    layersMenu = nullptr;
    if (LowerText(ConfigurationValue("layer menu")) == "yes") {
        TOwnerDrawMenu* layers = NewCustomBarMenu(menu, "Layers", kLayersMenuName);
        layersMenu = layers->menuAction();
        // The ticks are read from the project file each time the menu opens, so a change made
        // elsewhere shows up without a refill.
        QObject::connect(layers, &QMenu::aboutToShow, layers, [] { CheckLayersMenu(); });
    }
    int count = ParseInteger(ConfigurationValue("menus"));
    // The old menus are gone by now and the Layers menu is in place; leaving here skips just the
    // numbered menus.
    if (count <= 0 || LowerText(ConfigurationValue("custom menu")) != "yes")
        return;
    const std::vector<std::string> keys = SectionKeys();
    // A count beyond the section's keys names menus the file cannot hold.
    count = std::min<int>(count, static_cast<int>(keys.size()));
    for (int n = 1; n <= count; ++n) {
        const std::string key = "menu " + std::to_string(n);
        const std::string value =
            platform::GetPrivateProfileString(ConfigurationSection(), key, "", PathOfConfigFile());
        TOwnerDrawMenu* custom =
            NewCustomBarMenu(menu, FirstField(value), kCustomMenuName + std::to_string(n));
        AddCommandItems(custom, key, keys);
    }
}

QAction* LayersMenuItem() {
    return layersMenu;
}

void FillLayersMenu(const std::string& projectFile) {
    // Remembered even when there is no Layers menu, before the early return.
    layersProject = projectFile;
    if (!layersMenu || !layersMenu->menu())
        return;
    QMenu* menu = layersMenu->menu();
    menu->clear();
    // A layer count beyond the file's sections names layers it cannot hold.
    const int layers =
        std::min<int>(ParseInteger(platform::GetPrivateProfileString("Map", "layers", "0", projectFile)),
                      static_cast<int>(platform::GetPrivateProfileSectionNames(projectFile).size()));
    // With a count of zero or less the menu ends up empty and greyed.
    layersMenu->setEnabled(layers > 0);
    for (int i = 1; i <= layers; ++i) {
        const std::string name =
            platform::GetPrivateProfileString("Map-layer " + std::to_string(i), "name", "", projectFile);
        // Layer 3 gets the tag 10003 and stands at position 2. CheckLayersMenu counts on the
        // position and CustomMenuClick on the tag, so the items must stay in layer order with
        // nothing between them.
        QAction* item = NewCustomMenuItem(menu, name, kLayerTagBase + i);
        item->setObjectName(QString::fromStdString("layer" + std::to_string(i)));
    }
}

void CheckLayersMenu() {
    if (!layersMenu || !layersMenu->menu())
        return;
    const QList<QAction*> items = layersMenu->menu()->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::string hidden = platform::GetPrivateProfileString("Map-layer " + std::to_string(i + 1),
                                                                     "hidden", "", layersProject);
        // A tick means the layer is shown. Just the exact text "yes" hides it, so an absent key or
        // "Yes" counts as shown; CustomMenuClick compares the same way.
        SetMenuChecked(items[i], hidden != "yes");
    }
}

void CustomMenuClick(QAction* item) {
    if (!item)
        return;
    // The Layers menu's own item carries no command, so a click on it just refreshes the ticks.
    if (item->objectName() == QString::fromUtf8(kLayersMenuName)) {
        CheckLayersMenu();
        return;
    }
    const int32_t tag = MenuTag(item);
    // Layer numbers start at 1, so 10001 is the lowest layer tag, while command items carry 1 and
    // fall through to the hint. Tag 10003 leads back to the section "Map-layer 3".
    if (tag > kLayerTagBase) {
        const std::string section = "Map-layer " + std::to_string(tag - kLayerTagBase);
        const bool hidden = platform::GetPrivateProfileString(section, "hidden", "", layersProject) == "yes";
        // Written before the redraw is sent, so that drawing from the file finds the new state.
        platform::WritePrivateProfileString(section, "hidden", hidden ? "no" : "yes", layersProject);
        SendCommand(kRedraw, 0);
        return;
    }
    RunMenuCommand(MenuHint(item));
}

void RunMenuCommand(const std::string& text) {
    // An empty answer from WriteMenuCommand means there is nothing to run, and no command is sent.
    if (!WriteMenuCommand(text).empty())
        SendCommand(kRunCommandsFile, 0);
}

void FillUserLayerMenu(QAction* item, const std::string& projectFile, const TMenuClickHandler& click) {
    if (!item)
        return;
    QMenu* menu = item->menu();
    if (!menu) {
        menu = new TOwnerDrawMenu(qobject_cast<QWidget*>(item->parent()));
        AttachSubMenu(item, menu);
    }
    menu->clear();
    // Without a project the list is empty, which clears the menu and greys the item at the end.
    const std::vector<std::string> files =
        projectFile.empty() ? std::vector<std::string>() : UserLayerFiles(projectFile);
    for (const std::string& file : files) {
        std::string caption = FileNameOf(file);
        // Cuts at the last dot: "roads.v2.ini" becomes "roads.v2". A name without a dot is kept
        // whole, as substr then runs to the end. The full path stays in the hint.
        caption = caption.substr(0, caption.rfind('.'));
        QAction* layer = AddMenuItem(menu, QString::fromStdString(caption));
        SetMenuHint(layer, file);
        SetMenuDrawHandler(layer, MenuDrawHandler(item));
        SetMenuMeasureHandler(layer, MenuMeasureHandler(item));
        if (click)
            SetMenuClickHandler(layer, click);
        // Without a handler there is nothing to do with the layer yet.
        layer->setEnabled(static_cast<bool>(click));
    }
    item->setEnabled(!files.empty());
}
