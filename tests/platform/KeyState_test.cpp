// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyState.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Checks that the platform's key state follows Qt key events and the application's deactivation.
// SendKey delivers its event before it returns, so the state can be asked at once. That state is
// shared by all tests, so the fixture releases every key before and after each one, once the Qt
// application that widgets need exists.
void SendKey(QWidget& widget, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&widget, &event);
}

class KeyStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ReleaseAllKeys();
    }
    void TearDown() override { platform::ReleaseAllKeys(); }
};

} // namespace

TEST_F(KeyStateTest, KeyEventsOfAnyWidgetSetTheState) {
    QLineEdit edit;
    SendKey(edit, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(platform::IsKeyDown(platform::KeyEscape));
    SendKey(edit, QEvent::KeyPress, Qt::Key_Q);
    // Qt's code for a letter key equals its capital's character code, so 'Q' names the same key.
    EXPECT_TRUE(platform::IsKeyDown('Q'));
    // A repeat's release leaves the key down; the real release lets it go.
    SendKey(edit, QEvent::KeyRelease, Qt::Key_Escape, true);
    EXPECT_TRUE(platform::IsKeyDown(platform::KeyEscape));
    SendKey(edit, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(platform::IsKeyDown(platform::KeyEscape));
    EXPECT_TRUE(platform::IsKeyDown('Q'));
}

TEST_F(KeyStateTest, APressBetweenTwoAsksIsSeenOnce) {
    QLineEdit edit;
    SendKey(edit, QEvent::KeyPress, Qt::Key_Escape);
    SendKey(edit, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(platform::IsKeyDown(platform::KeyEscape));
    // The IsKeyDown above did not use up the press; this ask does, so the next one finds nothing.
    EXPECT_TRUE(platform::KeyPressedSinceLastAsk(platform::KeyEscape));
    EXPECT_FALSE(platform::KeyPressedSinceLastAsk(platform::KeyEscape));
    // Held down, it answers every ask.
    SendKey(edit, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(platform::KeyPressedSinceLastAsk(platform::KeyEscape));
    EXPECT_TRUE(platform::KeyPressedSinceLastAsk(platform::KeyEscape));
}

TEST_F(KeyStateTest, LeavingTheProgramLetsHeldKeysGo) {
    QLineEdit edit;
    SendKey(edit, QEvent::KeyPress, Qt::Key_Shift);
    ASSERT_TRUE(platform::IsKeyDown(platform::KeyShift));
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // Goes to the application object, not the widget. No release of Shift is ever sent, so only
    // the deactivation can clear it.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
    EXPECT_FALSE(platform::IsKeyDown(platform::KeyShift));
}
