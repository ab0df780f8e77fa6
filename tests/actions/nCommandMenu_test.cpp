// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nCommandMenu.h"

#include "app/nMenu.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include <string>
#include <vector>

namespace {

// A bar with "&File" (Open, Exit) and "&Utilities" (Specialist Tools, empty).
class CommandMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        TOwnerDrawMenu* file = AddSubMenu(&m_bar, "&File");
        AddMenuItem(file, "&Open");
        AddMenuItem(file, "E&xit");
        TOwnerDrawMenu* utilities = AddSubMenu(&m_bar, "&Utilities");
        AddMenuItem(utilities, "Specialist Tools");
        m_click = [this](QAction* item) { m_clicked.push_back(MenuHint(item)); };
    }
    std::vector<std::string> Captions(const std::string& path) {
        std::vector<std::string> captions;
        const QList<QAction*> items =
            path.empty() ? m_bar.actions() : MenuItemAtPath(m_bar, path)->menu()->actions();
        for (QAction* each : items)
            captions.push_back(each->text().toStdString());
        return captions;
    }

    QMenuBar m_bar;
    TMenuClickHandler m_click;
    std::vector<std::string> m_clicked;
};

TEST_F(CommandMenuTest, PathsIgnoreCaseAndAccessKeys) {
    EXPECT_EQ(MenuItemAtPath(m_bar, "file|EXIT")->text().toStdString(), "E&xit");
    EXPECT_EQ(MenuItemAtPath(m_bar, ""), nullptr);
    EXPECT_EQ(MenuItemAtPath(m_bar, "File|Close"), nullptr);
    EXPECT_EQ(MenuItemAtPath(m_bar, "Exit"), nullptr) << "looked up from the top items";
}

TEST_F(CommandMenuTest, AddedSubItemGoesLastAndARepeatReplacesIt) {
    QAction* added = AddMenuItem(m_bar, "1234.win", "&File", "Report", 5, true, m_click);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Captions("File"), (std::vector<std::string>{"&Open", "E&xit", "Report"}));
    EXPECT_EQ(MenuHint(added), "1234.win,5");
    AddMenuItem(m_bar, "1234.win", "&File", "report", 6, true, m_click);
    EXPECT_EQ(Captions("File"), (std::vector<std::string>{"&Open", "E&xit", "report"}));
    MenuItemAtPath(m_bar, "File|Report")->trigger();
    EXPECT_EQ(m_clicked, std::vector<std::string>{"1234.win,6"});
}

TEST_F(CommandMenuTest, AddedItemGoesBeforeTheLocationAmongItsSiblings) {
    AddMenuItem(m_bar, "x.pdf", "File|Exit", "Manual", 1, false, m_click);
    AddMenuItem(m_bar, "x.pdf", "File|Open", "Manual", 2, false, m_click);
    EXPECT_EQ(Captions("File"), (std::vector<std::string>{"Manual", "&Open", "E&xit"}));
    EXPECT_EQ(AddMenuItem(m_bar, "x", "", "Top", 1, false, m_click), nullptr) << "add menu at the bar itself";
    EXPECT_EQ(AddMenuItem(m_bar, "x", "Nowhere", "Top", 1, true, m_click), nullptr);
    ASSERT_NE(AddMenuItem(m_bar, "x", "", "Plug-in", 1, true, m_click), nullptr);
    EXPECT_EQ(Captions(""), (std::vector<std::string>{"&File", "&Utilities", "Plug-in"}));
    ASSERT_NE(AddSpecialistMenuItem(m_bar, "x", "Tool", 3, m_click), nullptr);
    EXPECT_EQ(Captions("Utilities|Specialist Tools"), std::vector<std::string>{"Tool"});
}

TEST_F(CommandMenuTest, DeleteAndClearRemoveItems) {
    DeleteMenuItem(m_bar, "");
    DeleteMenuItem(m_bar, "File|Nothing");
    EXPECT_EQ(Captions("File").size(), 2u);
    DeleteMenuItem(m_bar, "File|Open");
    EXPECT_EQ(Captions("File"), std::vector<std::string>{"E&xit"});
    ClearMenuItem(m_bar, "File");
    EXPECT_TRUE(Captions("File").empty());
    ClearMenuItem(m_bar, "");
    EXPECT_TRUE(m_bar.actions().isEmpty());
}

TEST(WindowCommandOfHint, ReadsWindowAndCommand) {
    struct Row {
        const char* hint;
        bool ok;
        uintptr_t window;
        int32_t command;
    };
    const Row rows[] = {
        {"1234.win,5", true, 1234, 5}, {"1234.WIN,-2", true, 1234, -2}, {"x1234.win,5", false, 0, 0},
        {".win,5", false, 0, 0},       {"0.win,5", false, 0, 0},        {"1234.win,", false, 0, 0},
        {"1234.dll,5", false, 0, 0},
    };
    for (const Row& row : rows) {
        uintptr_t window = 0;
        int32_t command = 0;
        EXPECT_EQ(WindowCommandOfHint(row.hint, window, command), row.ok) << row.hint;
        if (row.ok) {
            EXPECT_EQ(window, row.window) << row.hint;
            EXPECT_EQ(command, row.command) << row.hint;
        }
    }
}

} // namespace
