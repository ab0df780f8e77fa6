// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenu.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/nDefault_recent.h"
#include "tests/app/nMenuFixture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

using menutest::Captions;
using Strings = std::vector<std::string>;

// Checks the menu entries AddRecentItems builds from lists of recently used files. A test writes
// project files and a list of dated paths into the fixture's folder, then Build fills a new menu
// from them and returns its captions. ProjectKindsRoot is shared by the whole program, so the
// fixture points it at that folder for one test and puts the old value back afterwards.
class RecentMenuItems : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        m_savedRoot = ProjectKindsRoot;
        ProjectKindsRoot = m_folder.path();
    }
    void TearDown() override {
        ProjectKindsRoot = m_savedRoot;
        MenuFixture::TearDown();
    }
    std::string Project(const std::string& name, const std::string& type, const std::string& title) {
        return m_folder.write("projects/" + name, "[Project]\ntype=" + type + "\ntitle=" + title + "\n");
    }
    // A list line for a file added `age` days ago.
    static std::string Line(double age, const std::string& path) {
        // Eight decimals of a day resolve to about a millisecond, far finer than the half-day
        // steps used below.
        return FormatFixed(Now() - age, 8) + "," + path + "\n";
    }
    void Add(int kind, const std::string& lines) {
        // ProjectFolderOfKind returns a full path below the root, while write takes one relative
        // to it, so the root is cut off the front.
        m_folder.write(ProjectFolderOfKind(kind).substr(m_folder.path().size()) + "recent.txt", lines);
    }
    Strings Build(int kind, int maximum = 5) {
        // This destroys the previous menu with its actions, so an item taken from one Build must
        // not be used after the next.
        m_menu = std::make_unique<TOwnerDrawMenu>();
        AddRecentItems(kind, m_menu.get(), maximum, m_paint, m_measure,
                       [this](QAction* item) { m_clicked = item; });
        return Captions(m_menu.get());
    }

    std::unique_ptr<TOwnerDrawMenu> m_menu;
    QAction* m_clicked = nullptr;
    TMenuDrawHandler m_paint = [](QAction*, QPainter&, const QRect&, uint32_t) {};
    TMenuMeasureHandler m_measure = [](QAction*, QPainter&, int&, int&) {};

private:
    std::string m_savedRoot;
};

TEST_F(RecentMenuItems, SevenProjectsShowTheFiveNewestAndOtherKindsUseNoNumber) {
    std::string lines;
    // In the file oldest first, as the list grows; two terrain projects among the maps.
    for (int age = 7; age >= 1; --age) {
        lines +=
            Line(age, Project("map" + std::to_string(age) + ".geo", "map", "Map " + std::to_string(age)));
        // The terrain projects are dated 5.5 and 1.5 days ago. The latter falls between Map 1 and
        // Map 2, so a menu of kind 0 must skip it without losing a number.
        if (age == 6 || age == 2)
            lines += Line(age - 0.5, Project("terrain" + std::to_string(age) + ".geo", "terrain", "Hills"));
    }
    Add(0, lines);
    EXPECT_EQ(Build(0), (Strings{"1 Map 1", "2 Map 2", "3 Map 3", "4 Map 4", "5 Map 5"}));
    QAction* first = m_menu->actions().front();
    EXPECT_EQ(MenuTag(first), kRecentItemTag);
    EXPECT_EQ(MenuHint(first), m_folder.path() + "projects/map1.geo");
    EXPECT_TRUE(MenuDrawHandler(first));
    EXPECT_TRUE(MenuMeasureHandler(first));
    first->trigger();
    EXPECT_EQ(m_clicked, first);
    EXPECT_EQ(Build(0, 2), (Strings{"1 Map 1", "2 Map 2"}));
}

TEST_F(RecentMenuItems, TheProjectCaptionFollowsThePreference) {
    // A title of "none" counts as no title, so that caption falls back to folder and file name.
    Add(0, Line(2, Project("named.geo", "map", "Named")) + Line(1, Project("untitled.geo", "map", "none")));
    EXPECT_EQ(Build(0), (Strings{"1 /projects/untitled.geo", "2 Named"}));
    Config("[preferences]\nScreen:On file menu show recent projects as=integer,1\n");
    EXPECT_EQ(Build(0), (Strings{"1 /projects/untitled.geo", "2 /projects/named.geo"}));
    // With 2 the number stands alone, but both items are still made.
    Config("[preferences]\nScreen:On file menu show recent projects as=integer,2\n");
    EXPECT_EQ(Build(0), (Strings{"1 ", "2 "}));
}

TEST_F(RecentMenuItems, LayersAndLiveFilesShowTheLastFolderAndTheFileName) {
    const std::string roads = m_folder.write("data/roads/main.dra", "x");
    const std::string rivers = m_folder.write("data/rivers.dra", "x");
    // Kinds -2 and -1 read their lists from the root itself, not from a project folder.
    m_folder.write("layer.txt", Line(3, roads) + Line(1, rivers));
    EXPECT_EQ(Build(-2), (Strings{"1 /data/rivers.dra", "2 /roads/main.dra"}));
    m_folder.write("live.txt", Line(1, roads));
    EXPECT_EQ(Build(-1), (Strings{"1 /roads/main.dra"}));
}

TEST_F(RecentMenuItems, PagesShowTheirFileNameWithoutTheExtension) {
    const std::string page = m_folder.write("pages/Large plan.geo", "[Project]\ntype=page\n");
    Add(4, Line(1, page));
    EXPECT_EQ(Build(4), (Strings{"1 Large plan"}));
}

} // namespace
