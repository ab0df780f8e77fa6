// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/StylePage.h"
#include "styles/TStyleRec.h"
#include "styles/nDlgColour.h"
#include "tests/support/DialogFixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The world of a style page test: a default style bound to the page, a count of the changes the
// page reports, typing into boxes that have the focus and a preset answer of the colour dialog.
class StylePageTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        DefaultStyle(0, m_style);
    }
    TstylePageChanged Counter() {
        return [this](QWidget&) { ++m_changes; };
    }
    static void Type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The next colour dialog picks the colour and closes with OK.
    static void AnswerColour(TColorRef colour) {
        testsupport::WhenModalShows([colour](QWidget* modal) {
            auto* dialog = dynamic_cast<TColourDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->SetColour(colour);
            dialog->OKBut->click();
        });
    }

    TStyleRec m_style;
    int m_changes = 0;
};
