// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TransformTarget.h"

#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::WhenModalShows;

// Exercises the prompt that asks which file a raster transformation writes to, once through the
// modal ChooseTransformTarget call and once on TTarget dialogs that are built and then driven
// directly through ChooseOption and Result.
class TransformTargetTest : public testsupport::DialogTest {};

TEST_F(TransformTargetTest, TheOriginalByDefaultAndNothingOnCancel) {
    // Registered before the call, because ChooseTransformTarget returns only after its dialog has
    // closed, too late for a click.
    WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    EXPECT_EQ(ChooseTransformTarget("/maps/scan.bmp", "*.bmp", ""), "/maps/scan.bmp");
    WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_EQ(ChooseTransformTarget("/maps/scan.bmp", "*.bmp", ""), "");
}

TEST_F(TransformTargetTest, ANoteMovesTheRowsDownAndANewFileNeedsAChoice) {
    TTarget plain("/maps/scan.bmp", "*.bmp", "");
    TTarget noted("/maps/scan.bmp", "*.bmp", "Turn the image.\nOverwrite it?");
    EXPECT_EQ(plain.Memo1, nullptr);
    ASSERT_NE(noted.Memo1, nullptr);
    EXPECT_GT(noted.OriginalName->y(), plain.OriginalName->y() + noted.Memo1->height());
    // The second option asks for a file; a cancelled picker leaves no target.
    WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    // Choosing option 1 brings up the picker itself, so the handler that cancels it has to be
    // registered by now.
    plain.ChooseOption(1);
    EXPECT_EQ(plain.Result(), "");
    EXPECT_FALSE(plain.NewName->isHidden());
    plain.ChooseOption(0);
    EXPECT_EQ(plain.Result(), "/maps/scan.bmp");
}

} // namespace
