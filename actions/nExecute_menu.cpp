// SPDX-License-Identifier: GPL-3.0-or-later
// The menu words: items that add-on modules put into the main window's menu.
#include "actions/nCommandMenu.h"
#include "actions/nCommandWords.h"
#include "actions/nExecute_parts.h"
#include "app/basicwin.h"
#include "app/nMapFrame.h"

#include <QMenuBar>
#include <QPointer>

// Carries out one menu word on the menu bar the main window uses now, with the keys of the
// command's section. A frame outside a TKartolo window, or a window without a current menu, ends
// the call before a key is read, and other codes change nothing.
void ExecuteMenuWord(TMapFrame& frame, int32_t code, const TcommandSection& keys) {
    auto* main = dynamic_cast<TKartolo*>(frame.window());
    QMenuBar* bar = main ? main->CurrentMainMenu() : nullptr;
    if (!bar)
        return;
    // A click can come after this call has returned; QPointer turns null once the window is
    // destroyed, and the handler then does nothing.
    QPointer<TKartolo> owner(main);
    const TMenuClickHandler click = [owner](QAction* item) {
        if (owner && item)
            owner->AddedMenuItemClick(item);
    };
    switch (code) {
    case CommandAddMenu:
    case CommandAddSubmenu:
        AddMenuItem(*bar, keys.Text("dll"), keys.Text("location"), keys.Text("item"), keys.Integer("id"),
                    code == CommandAddSubmenu, click);
        break;
    case CommandDeleteMenu:
        DeleteMenuItem(*bar, keys.Text("item"));
        break;
    case CommandClearMenu:
        ClearMenuItem(*bar, keys.Text("item"));
        break;
    case CommandAddSpecialistMenu:
        AddSpecialistMenuItem(*bar, keys.Text("dll"), keys.Text("item"), keys.Integer("id"), click);
        break;
    default:
        break;
    }
}
