// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nKTmessage.h"

#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Opens the message list as a modal dialog and plays the user's part: a callback registered
// beforehand reads the memo and clicks a button, and the answer of ShowMessageList tells which
// button it was. The last test draws the frame without running a dialog and compares it with a
// stored picture.
class MessageList : public testsupport::DialogTest {};

TEST_F(MessageList, ShowsOneLinePerPartAndAnswersHowItClosed) {
    Tmessagenote frame;
    std::string shown;
    std::string title;
    // The callback has to be registered before ShowMessageList, which does not return until the
    // dialog is closed.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        title = dialog->windowTitle().toStdString();
        shown = frame.Memo1->toPlainText().toStdString();
        dialog->OKBut->click();
    });
    EXPECT_TRUE(ShowMessageList(&frame, "Data rules", "first rule\rsecond rule\r\nthird"));
    EXPECT_EQ(title, "Data rules");
    // A lone \r and the pair \r\n each end one part, so three parts give three lines and no blank
    // one between them.
    EXPECT_EQ(shown, "first rule\nsecond rule\nthird");
    // The frame is the caller's again.
    EXPECT_EQ(frame.parent(), nullptr);

    // Set again for the second dialog, this time to press Cancel, which must turn the answer into
    // false.
    testsupport::WhenModalShows([&](QWidget* modal) {
        shown = frame.Memo1->toPlainText().toStdString();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(ShowMessageList(&frame, "Empty", ""));
    EXPECT_EQ(shown, "");
}

// The frame with three lines, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(MessageList, FrameLooksAsKept) {
    TKTdlg dialog;
    auto* frame = new Tmessagenote;
    dialog.PlaceFrame(frame);
    frame->Memo1->setPlainText(
        "Polygon P1 has no record\nPolygon P2 has no record\nRule 3 needs a column AREA");
    const QImage image = Picture(frame);
    EXPECT_EQ(testsupport::GoldenMismatch(image, std::string(KTX_LIVE_TEST_DATA) + "/message_list.png"), "");
}

} // namespace
