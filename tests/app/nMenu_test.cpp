// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenu.h"

#include "tests/app/nMenuFixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using menutest::Captions;

// Checks the helpers that keep extra fields on menu actions and search, check, enable, copy and
// draw whole menu trees. The fixture builds one bar with a File menu and a Tools menu that holds a
// nested Zoom menu, and the tests change that tree and read it back. Tags repeat across items on
// purpose, so a search has to use the radio flag and the group index as well. Paint handlers
// matter beyond drawing, because CheckToolItem climbs only through parents that have one.
class MenuHelpers : public menutest::MenuFixture {
protected:
    // Tools (Tag 2) with a sub-menu; radio items of group 254 with Tags 1..3, a separator and a
    // radio item of another group holding Tag 2 as well.
    void SetUp() override {
        MenuFixture::SetUp();
        m_bar = std::make_unique<TOwnerDrawMenuBar>();
        TOwnerDrawMenu* file = AddSubMenu(m_bar.get(), "&File");
        AddMenuItem(file, "Open");
        m_tools = AddSubMenu(m_bar.get(), "&Tools");
        // A sub-menu is represented in its parent by its menuAction, so the Tag that FindToolMenu
        // looks for goes there and not on the menu object.
        SetMenuTag(m_tools->menuAction(), 2);
        m_zoom = AddSubMenu(m_tools, "Zoom");
        m_zoomBox = Radio(m_zoom, "Zoom to box", 1, kToolGroup);
        m_pan = Radio(m_tools, "Pan", 2, kToolGroup);
        QAction* separator = AddMenuSeparator(m_tools, 3);
        // The separator gets the radio flag, the tool group and Tag 3, so it matches Tape measure
        // in everything except being a separator.
        SetMenuRadioItem(separator, true);
        SetMenuGroupIndex(separator, kToolGroup);
        m_otherGroup = Radio(m_tools, "Other", 3, kCheckBoxGroup);
        m_tape = Radio(m_tools, "Tape measure", 3, kToolGroup);
        AddMenuItem(m_tools, "Not a radio item")->setObjectName("plain");
        // Set on the bar after the tree is built. The handlers reach nested items too: the tests
        // below find them on Pan and rely on Zoom having one.
        SetOwnerDrawHandlers(
            m_bar.get(), [](QAction*, QPainter&, const QRect&, uint32_t) {},
            [](QAction*, QPainter&, int&, int&) {});
    }
    QAction* Radio(QMenu* menu, const char* caption, int32_t tag, int group) {
        QAction* item = AddMenuItem(menu, caption);
        SetMenuRadioItem(item, true);
        SetMenuTag(item, tag);
        SetMenuGroupIndex(item, group);
        return item;
    }
    // Lists the captions of checked items, starting with the Tools bar item itself. The walk goes
    // level by level, so "Zoom to box" comes after everything directly in Tools.
    std::vector<std::string> Checked() const {
        std::vector<std::string> checked;
        std::vector<const QAction*> items{m_tools->menuAction()};
        // The list grows while it is being walked. An index stays valid when push_back moves the
        // storage, where an iterator would not.
        for (size_t i = 0; i < items.size(); ++i) {
            if (MenuChecked(items[i]))
                checked.push_back(items[i]->text().toStdString());
            for (const QAction* child : MenuChildren(items[i]))
                items.push_back(child);
        }
        return checked;
    }

    std::unique_ptr<TOwnerDrawMenuBar> m_bar;
    TOwnerDrawMenu* m_tools = nullptr;
    TOwnerDrawMenu* m_zoom = nullptr;
    QAction* m_zoomBox = nullptr;
    QAction* m_pan = nullptr;
    QAction* m_otherGroup = nullptr;
    QAction* m_tape = nullptr;
};

TEST_F(MenuHelpers, ItemFieldsReadAsZeroUntilSet) {
    QAction item("x");
    EXPECT_EQ(MenuTag(&item), 0);
    EXPECT_EQ(MenuGroupIndex(&item), 0);
    EXPECT_EQ(MenuHint(&item), "");
    EXPECT_FALSE(MenuRadioItem(&item));
    EXPECT_FALSE(MenuChecked(&item));
    EXPECT_FALSE(MenuDrawHandler(&item));
    // Tags are signed, so a negative one must come back unchanged.
    SetMenuTag(&item, -26);
    SetMenuGroupIndex(&item, 254);
    SetMenuHint(&item, "C:\\Maps\\Manual.PDF");
    EXPECT_EQ(MenuTag(&item), -26);
    EXPECT_EQ(MenuGroupIndex(&item), 254);
    EXPECT_EQ(MenuHint(&item), "C:\\Maps\\Manual.PDF");
}

TEST_F(MenuHelpers, ACheckedItemIsNotToggledByAClick) {
    SetMenuChecked(m_pan, true);
    int clicks = 0;
    SetMenuClickHandler(m_pan, [&](QAction* sender) {
        EXPECT_EQ(sender, m_pan);
        ++clicks;
    });
    // A second handler replaces the first, it does not run beside it.
    SetMenuClickHandler(m_pan, [&](QAction*) { clicks += 10; });
    // Triggering a checkable action normally flips its check mark. Here the mark must survive,
    // since choosing the current tool again does not switch it off.
    m_pan->trigger();
    EXPECT_EQ(clicks, 10);
    EXPECT_TRUE(MenuChecked(m_pan));
}

TEST_F(MenuHelpers, FindToolMenuTakesTheLastTag2BarItemElseTheFirst) {
    EXPECT_EQ(FindToolMenu(m_bar.get()), m_tools->menuAction());
    TOwnerDrawMenu* second = AddSubMenu(m_bar.get(), "More tools");
    SetMenuTag(second->menuAction(), 2);
    EXPECT_EQ(FindToolMenu(m_bar.get()), second->menuAction());
    // Without any Tag 2 the first bar item is the fallback, and an empty bar gives null, which a
    // caller has to expect.
    TOwnerDrawMenuBar plain;
    AddSubMenu(&plain, "First");
    AddSubMenu(&plain, "Second");
    EXPECT_EQ(FindToolMenu(&plain)->text(), "First");
    TOwnerDrawMenuBar empty;
    EXPECT_EQ(FindToolMenu(&empty), nullptr);
}

// The search enters a sub-menu before it goes on to the next sibling. Both "deep" and "later" hold
// Tag 7, and "deep" wins because its parent "sub" stands before "later".
TEST_F(MenuHelpers, FindItemByTagSearchesEveryDepthInOrder) {
    TOwnerDrawMenu popup;
    QAction* top = AddMenuItem(&popup, "top");
    TOwnerDrawMenu* sub = AddSubMenu(&popup, "sub");
    QAction* deep = AddMenuItem(sub, "deep");
    SetMenuTag(deep, 7);
    QAction* later = AddMenuItem(&popup, "later");
    SetMenuTag(later, 7);
    SetMenuTag(top, 3);
    EXPECT_EQ(FindItemByTag(&popup, 3), top);
    EXPECT_EQ(FindItemByTag(&popup, 7), deep);
    EXPECT_EQ(FindItemByTag(&popup, 99), nullptr);
}

TEST_F(MenuHelpers, CheckToolItemChecksTheFirstMatchingRadioItemAndItsOwnerDrawnParents) {
    SetMenuChecked(m_pan, true);
    CheckToolItem(m_tools->menuAction(), 1, kToolGroup);
    // The Tools bar item is above the item given and is owner-drawn, so it is checked too.
    EXPECT_EQ(Checked(), (std::vector<std::string>{"&Tools", "Zoom", "Zoom to box"}));
    // The separator and the item of the other group hold Tag 3 first; neither is taken.
    CheckToolItem(m_tools->menuAction(), 3, kToolGroup);
    // Zoom and "Zoom to box" have lost their marks: each call clears the old path before it marks
    // the new one.
    EXPECT_EQ(Checked(), (std::vector<std::string>{"&Tools", "Tape measure"}));
}

TEST_F(MenuHelpers, CheckToolItemStopsAtAParentWithoutPaintHandler) {
    // The climb ends at the first parent without a paint handler. Tools still has one, but it lies
    // above Zoom and is therefore not reached.
    SetMenuDrawHandler(m_zoom->menuAction(), nullptr);
    CheckToolItem(m_tools->menuAction(), 1, kToolGroup);
    EXPECT_EQ(Checked(), (std::vector<std::string>{"Zoom to box"}));
}

TEST_F(MenuHelpers, CheckToolItemWithAnUnknownTagUnchecksEverything) {
    SetMenuChecked(m_pan, true);
    SetMenuChecked(m_zoomBox, true);
    SetMenuChecked(m_zoom->menuAction(), true);
    // No item holds Tag 77. The old marks are cleared all the same, including the one on the
    // parent Zoom, so no tool is shown as current.
    CheckToolItem(m_tools->menuAction(), 77, kToolGroup);
    EXPECT_TRUE(Checked().empty());
}

TEST_F(MenuHelpers, EnableItemsByTagsReachesEveryDepthAndOnlyTheListedTags) {
    EnableItemsByTags(m_tools->menuAction(), false, {1, 3});
    EXPECT_FALSE(m_zoomBox->isEnabled());
    EXPECT_FALSE(m_tape->isEnabled());
    // The group index plays no part here: "Other" is disabled along with "Tape measure" because
    // both hold Tag 3.
    EXPECT_FALSE(m_otherGroup->isEnabled());
    EXPECT_TRUE(m_pan->isEnabled());
    EnableItemsByTags(m_tools->menuAction(), true, {3});
    EXPECT_TRUE(m_tape->isEnabled());
    // A call touches only items with a listed Tag, so "Zoom to box" keeps the disabled state from
    // the first call.
    EXPECT_FALSE(m_zoomBox->isEnabled());
}

TEST_F(MenuHelpers, CopyMenuToPopupCopiesFieldsAndHandlersButNotTheState) {
    m_pan->setObjectName("panItem");
    m_pan->setShortcut(QKeySequence("Ctrl+P"));
    SetMenuHint(m_pan, "box");
    SetMenuChecked(m_pan, true);
    m_pan->setEnabled(false);
    m_tape->setVisible(false);
    QAction* clicked = nullptr;
    SetMenuClickHandler(m_pan, [&](QAction* sender) { clicked = sender; });

    // With a null target the function creates the popup, and the test takes ownership of it.
    std::unique_ptr<TOwnerDrawMenu> popup(CopyMenuToPopup(m_tools->menuAction(), nullptr));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Captions(popup.get()), Captions(m_tools));
    QAction* pan = FindItemByTag(popup.get(), 2);
    ASSERT_NE(pan, nullptr);
    EXPECT_NE(pan, m_pan);
    EXPECT_EQ(pan->objectName(), "panItema");
    EXPECT_EQ(pan->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(MenuHint(pan), "box");
    EXPECT_EQ(MenuGroupIndex(pan), kToolGroup);
    EXPECT_TRUE(MenuRadioItem(pan));
    EXPECT_FALSE(MenuChecked(pan));
    // The original was disabled, but the copy starts enabled. The trigger below depends on that,
    // since a disabled action does not fire.
    EXPECT_TRUE(pan->isEnabled());
    EXPECT_TRUE(MenuDrawHandler(pan));
    EXPECT_TRUE(MenuMeasureHandler(pan));
    pan->trigger();
    // The copied handler receives the copy as its sender, not the item it was copied from.
    EXPECT_EQ(clicked, pan);
    // Sub-menus are copied at every depth, and every name ends in "a".
    QAction* zoomBox = FindItemByTag(popup.get(), 1);
    ASSERT_NE(zoomBox, nullptr);
    EXPECT_EQ(zoomBox->text(), "Zoom to box");
    EXPECT_EQ(MenuParentItem(zoomBox)->text(), "Zoom");
    // findChild looks through all descendants by object name, so the added "a" lets a copy be told
    // from its original "plain".
    EXPECT_EQ(popup->findChild<QAction*>("plaina")->text(), "Not a radio item");
    for (const QAction* each : popup->actions()) {
        if (each->text() == "Tape measure") {
            EXPECT_TRUE(each->isVisible());
        }
    }
}

TEST_F(MenuHelpers, CopyMenuToPopupEmptiesTheGivenPopupFirst) {
    TOwnerDrawMenu popup;
    AddMenuItem(&popup, "old item");
    AddSubMenu(&popup, "old menu");
    // A given popup is filled in place and returned, so it stays with its owner, here the stack.
    EXPECT_EQ(CopyMenuToPopup(m_zoom->menuAction(), &popup), &popup);
    EXPECT_EQ(Captions(&popup), (std::vector<std::string>{"Zoom to box"}));
    // Copying again into the same popup must leave one entry, not two.
    CopyMenuToPopup(m_zoom->menuAction(), &popup);
    EXPECT_EQ(Captions(&popup), (std::vector<std::string>{"Zoom to box"}));
}

// The owner-drawn classes hand every item to its handlers: the size the measure handler gives is
// the size the menu lays the item out at, and the paint handler paints it.
TEST_F(MenuHelpers, OwnerDrawnMenusMeasureAndPaintThroughTheItemHandlers) {
    TOwnerDrawMenu menu;
    QAction* first = AddMenuItem(&menu, "first");
    QAction* separator = AddMenuSeparator(&menu, 1);
    QAction* second = AddMenuItem(&menu, "second");
    second->setEnabled(false);
    std::map<const QAction*, uint32_t> painted;
    SetOwnerDrawHandlers(
        &menu,
        [&](QAction* item, QPainter& canvas, const QRect& rectangle, uint32_t state) {
            painted[item] = state;
            canvas.fillRect(rectangle, QColor(10, 200, 30));
        },
        [&](QAction* item, QPainter&, int& width, int& height) {
            width = 150;
            height = item == separator ? 4 : 23;
        });
    // The menu is never shown, so polishing and sizing are requested by hand to make it lay out
    // its items through the measure handler.
    menu.ensurePolished();
    menu.adjustSize();
    EXPECT_EQ(menu.actionGeometry(first).height(), 23);
    EXPECT_EQ(menu.actionGeometry(separator).height(), 4);
    // The width is only a lower bound, because a menu may make its items wider than they ask for.
    EXPECT_GE(menu.actionGeometry(first).width(), 150);
    // Grabbing renders the menu off screen, which is what calls the paint handler. Three entries
    // in the map mean the separator was painted as well.
    const QImage image = menu.grab().toImage();
    ASSERT_EQ(painted.size(), 3u);
    EXPECT_EQ(painted[first] & OwnerDrawGrayed, 0u);
    EXPECT_NE(painted[second] & OwnerDrawGrayed, 0u);
    const QPoint centre = menu.actionGeometry(first).center();
    // Geometry is in logical pixels and the image in device pixels. At a ratio of 2, for example,
    // the point (75, 11) is found at (150, 22).
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(10, 200, 30));
}

TEST_F(MenuHelpers, OwnerDrawnMenuBarItemsGoThroughTheHandlersToo) {
    QAction* file = m_bar->actions().front();
    int measured = 0;
    SetOwnerDrawHandlers(
        m_bar.get(),
        [](QAction*, QPainter& canvas, const QRect& r, uint32_t) { canvas.fillRect(r, Qt::red); },
        [&](QAction* item, QPainter&, int& width, int& height) {
            if (item == file)
                ++measured;
            width = 61;
            height = 19;
        });
    m_bar->resize(400, 30);
    m_bar->adjustSize();
    // How often a layout asks for a size is up to the bar, so the test requires only that it asked
    // at all.
    EXPECT_GT(measured, 0);
    EXPECT_EQ(m_bar->actionGeometry(file).width(), 61);
    const QImage image = m_bar->grab().toImage();
    EXPECT_EQ(image.pixelColor(m_bar->actionGeometry(file).center() * image.devicePixelRatio()),
              QColor(Qt::red));
}

} // namespace
