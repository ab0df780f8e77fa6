// SPDX-License-Identifier: GPL-3.0-or-later
// Every item of both main menus that runs in this build is clicked once on a started window with
// a project open, with the commands it posts carried out by the window itself: none may bring the
// window down or leave it without its map frame.
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "app/nMenu.h"
#include "app/nScreenConfig.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QTimer>

#include <filesystem>
#include <set>

namespace {

constexpr char kRoads[] = "[Project]\ntype=map\ntitle=Roads of the valley\n"
                          "[Map]\nlayers=0\nmetres per pixel=2.5\nx min limit=100\nx max limit=900\n"
                          "y min limit=200\ny max limit=800\ncentre x=500\ncentre y=500\n";

void Leaves(QAction* item, std::vector<QAction*>& leaves) {
    const std::vector<QAction*> children = MenuChildren(item);
    if (children.empty()) {
        if (!IsMenuSeparator(item) && !item->objectName().isEmpty())
            leaves.push_back(item);
        return;
    }
    for (QAction* child : children)
        Leaves(child, leaves);
}

class MenuSmokeTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ConfigFileOverride.clear();
        ForgetScreenConfiguration();
        platform::ClearRecordedMessages();
        platform::ClearRecordedInputs();
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path() + "program/";
        std::filesystem::create_directories(BaseFolder);
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_roads = m_folder.write("roads.geo", kRoads);
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->CreateMapFrame(0);
        m_window->StartWindow("", "");
        apptest::Drain();
        m_window->OpenProject(m_roads, true);
        apptest::Drain();
        // The commands the items post go to the window itself, as in the running program.
        SetMainFormWindow(m_window->MessageHandle());
    }
    void TearDown() override {
        SetMainFormWindow(m_mainForm->Handle());
        apptest::Drain();
        m_window.reset();
        platform::ClearRecordedMessages();
        platform::ClearRecordedInputs();
        ForgetScreenConfiguration();
        BaseFolder = m_savedBase;
        AppTest::TearDown();
    }

    std::unique_ptr<TKartolo> m_window;
    std::string m_roads;
    std::string m_savedBase;
};

TEST_F(MenuSmokeTest, EveryRunningItemOfBothMenusCanBeClicked) {
    // Leaving the program is tested on its own; here it would end the round.
    const std::set<std::string> leaving = {"Exit", "babyExit", "babyHiddenExit"};
    // Pickers and dialogs an item opens are cancelled as they come up, as a user would.
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    canceller.start(20);
    int clicked = 0;
    for (QMenuBar* bar : {static_cast<QMenuBar*>(m_window->MainMenu()), static_cast<QMenuBar*>(m_window->BabyMenu())}) {
        ASSERT_NE(bar, nullptr);
        std::vector<QAction*> leaves;
        for (QAction* top : bar->actions())
            Leaves(top, leaves);
        std::vector<std::string> names;
        for (QAction* item : leaves)
            names.push_back(item->objectName().toStdString());
        for (const std::string& name : names) {
            QAction* item = m_window->MenuItem(name);
            if (!item || !item->isEnabled() || !m_window->MenuItemRuns(name) || leaving.count(name))
                continue;
            SCOPED_TRACE(name);
            item->trigger();
            apptest::Drain();
            ++clicked;
            ASSERT_NE(m_window->MapFrame(), nullptr) << name;
            ASSERT_FALSE(m_window->Closed()) << name;
        }
    }
    EXPECT_GT(clicked, 40) << "most running items were reached";
}

} // namespace
