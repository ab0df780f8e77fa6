// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu's about box and the e-mail items of the File menu, clicked as the user clicks
// them; the mail program is a recording stand-in on a private search path.
#include "app/basicwin.h"

#include "app/nMenuCommand.h"
#include "base/nKTdlg.h"
#include "prefs/nDlgAbout.h"
#include "tests/app/MenuClickFixture.h"

#include <QPushButton>

#include <string>
#include <utility>

namespace {

using menuclick::ModalAnswers;

class AboutAndMailItems : public menuclick::MenuClickTest {};

TEST_F(AboutAndMailItems, AboutItemPostsTheAboutCommandWhichOpensTheBox) {
    ASSERT_TRUE(Click("AboutKartolo"));
    const auto posted = PostedCommands();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), (std::pair<intptr_t, intptr_t>(1127, 0)));

    std::string caption;
    int tab = -1;
    bool cancelShown = true;
    {
        ModalAnswers answers({[&](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            caption = dialog->windowTitle().toStdString();
            cancelShown = dialog->CancelBut->isVisible();
            if (auto* box = dynamic_cast<TaboutBox*>(dialog->HostedFrame))
                tab = box->CurrentTab();
            dialog->OKBut->click();
        }});
        DoMenuCommand(m_window.get(), m_window->MapFrame(), PathOfConfigFile(), 1127, 2, 0, "");
        EXPECT_EQ(answers.Answered(), 1u);
    }
    EXPECT_EQ(caption, "About Kartolo");
    EXPECT_EQ(tab, 2);
    EXPECT_FALSE(cancelShown);
}

} // namespace
