// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nCommandMenu.h"

#include "app/nMenu.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include <memory>
#include <string>
#include <vector>

namespace {

// A bar with "&File" (Open, Exit) and "&Utilities" (Specialist Tools, empty).
class CommandMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_owned = std::make_unique<QMenuBar>();
        TOwnerDrawMenu* file = AddSubMenu(&Bar(), "&File");
        AddMenuItem(file, "&Open");
        AddMenuItem(file, "E&xit");
        TOwnerDrawMenu* utilities = AddSubMenu(&Bar(), "&Utilities");
        AddMenuItem(utilities, "Specialist Tools");
        // The handler only records the hint of the clicked item, so a test can tell which file and
        // command number a click would have carried.
        m_click = [this](QAction* item) { m_clicked.push_back(MenuHint(item)); };
    }
    // An empty path lists the top items of the bar. Any other path must name an existing item with
    // a submenu, since the lookup result is used without a check.
    std::vector<std::string> Captions(const std::string& path) {
        std::vector<std::string> captions;
        const QList<QAction*> items =
            path.empty() ? Bar().actions() : MenuItemAtPath(Bar(), path)->menu()->actions();
        for (QAction* each : items)
            captions.push_back(each->text().toStdString());
        return captions;
    }

    QMenuBar& Bar() { return *m_owned; }

    // Made once the application exists.
    std::unique_ptr<QMenuBar> m_owned;
    TMenuClickHandler m_click;
    std::vector<std::string> m_clicked;
};

TEST_F(CommandMenuTest, PathsIgnoreCaseAndAccessKeys) {
    EXPECT_EQ(MenuItemAtPath(Bar(), "file|EXIT")->text().toStdString(), "E&xit");
    EXPECT_EQ(MenuItemAtPath(Bar(), ""), nullptr);
    EXPECT_EQ(MenuItemAtPath(Bar(), "File|Close"), nullptr);
    EXPECT_EQ(MenuItemAtPath(Bar(), "Exit"), nullptr) << "looked up from the top items";
}

TEST_F(CommandMenuTest, AddedSubItemGoesLastAndARepeatReplacesIt) {
    QAction* added = AddMenuItem(Bar(), "1234.win", "&File", "Report", 5, true, m_click);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Captions("File"), (std::vector<std::string>{"&Open", "E&xit", "Report"}));
    EXPECT_EQ(MenuHint(added), "1234.win,5");
    // The caption differs from the first one only in case and still counts as the same item. The
    // new caption and the new command number both take over.
    AddMenuItem(Bar(), "1234.win", "&File", "report", 6, true, m_click);
    EXPECT_EQ(Captions("File"), (std::vector<std::string>{"&Open", "E&xit", "report"}));
    // A single recorded click with number 6 shows that the handler of the replaced item is no
    // longer reached.
    MenuItemAtPath(Bar(), "File|Report")->trigger();
    EXPECT_EQ(m_clicked, std::vector<std::string>{"1234.win,6"});
}

TEST_F(CommandMenuTest, AddedItemGoesBeforeTheLocationAmongItsSiblings) {
    // With the flag false the location names a sibling, not a parent. The first call puts Manual
    // before Exit; the second replaces that item and puts the new one before Open, so one Manual
    // is left, at the front.
    AddMenuItem(Bar(), "x.pdf", "File|Exit", "Manual", 1, false, m_click);
    AddMenuItem(Bar(), "x.pdf", "File|Open", "Manual", 2, false, m_click);
    EXPECT_EQ(Captions("File"), (std::vector<std::string>{"Manual", "&Open", "E&xit"}));
    EXPECT_EQ(AddMenuItem(Bar(), "x", "", "Top", 1, false, m_click), nullptr) << "add menu at the bar itself";
    EXPECT_EQ(AddMenuItem(Bar(), "x", "Nowhere", "Top", 1, true, m_click), nullptr);
    // The same empty location works with the flag true: the bar itself is then the parent and the
    // item goes after its last entry.
    ASSERT_NE(AddMenuItem(Bar(), "x", "", "Plug-in", 1, true, m_click), nullptr);
    EXPECT_EQ(Captions(""), (std::vector<std::string>{"&File", "&Utilities", "Plug-in"}));
    ASSERT_NE(AddSpecialistMenuItem(Bar(), "x", "Tool", 3, m_click), nullptr);
    EXPECT_EQ(Captions("Utilities|Specialist Tools"), std::vector<std::string>{"Tool"});
}

TEST_F(CommandMenuTest, DeleteAndClearRemoveItems) {
    // An empty path and a path that matches nothing both leave the menu as it was, so both items
    // of File are still there.
    DeleteMenuItem(Bar(), "");
    DeleteMenuItem(Bar(), "File|Nothing");
    EXPECT_EQ(Captions("File").size(), 2u);
    DeleteMenuItem(Bar(), "File|Open");
    EXPECT_EQ(Captions("File"), std::vector<std::string>{"E&xit"});
    // Clearing removes the entries below an item but keeps the item and its submenu, which is why
    // File can still be listed afterwards. An empty path clears the bar itself.
    ClearMenuItem(Bar(), "File");
    EXPECT_TRUE(Captions("File").empty());
    ClearMenuItem(Bar(), "");
    EXPECT_TRUE(Bar().actions().isEmpty());
}

TEST(WindowCommandOfHint, ReadsWindowAndCommand) {
    struct Row {
        const char* hint;
        bool ok;
        uintptr_t window;
        int32_t command;
    };
    // The window number must be all digits and not zero, and the ".win" ending is matched without
    // regard to case. The command may be negative but not empty.
    const Row rows[] = {
        {"1234.win,5", true, 1234, 5}, {"1234.WIN,-2", true, 1234, -2}, {"x1234.win,5", false, 0, 0},
        {".win,5", false, 0, 0},       {"0.win,5", false, 0, 0},        {"1234.win,", false, 0, 0},
        {"1234.dll,5", false, 0, 0},
    };
    for (const Row& row : rows) {
        uintptr_t window = 0;
        int32_t command = 0;
        EXPECT_EQ(WindowCommandOfHint(row.hint, window, command), row.ok) << row.hint;
        // The zeros in the refused rows are only fillers; what the outputs hold after a refusal is
        // not checked.
        if (row.ok) {
            EXPECT_EQ(window, row.window) << row.hint;
            EXPECT_EQ(command, row.command) << row.hint;
        }
    }
}

} // namespace
