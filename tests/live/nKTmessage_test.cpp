// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nKTmessage.h"

#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ModalDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class MessageList : public testsupport::DialogTest {};

TEST_F(MessageList, ShowsOneLinePerPartAndAnswersHowItClosed) {
    Tmessagenote frame;
    std::string shown;
    std::string title;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        title = dialog->windowTitle().toStdString();
        shown = frame.Memo1->toPlainText().toStdString();
        dialog->OKBut->click();
    });
    EXPECT_TRUE(ShowMessageList(&frame, "Data rules", "first rule\rsecond rule\r\nthird"));
    EXPECT_EQ(title, "Data rules");
    EXPECT_EQ(shown, "first rule\nsecond rule\nthird");
    // The frame is the caller's again.
    EXPECT_EQ(frame.parent(), nullptr);

    testsupport::WhenModalShows([&](QWidget* modal) {
        shown = frame.Memo1->toPlainText().toStdString();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(ShowMessageList(&frame, "Empty", ""));
    EXPECT_EQ(shown, "");
}

} // namespace
