// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "tests/app/AppFixture.h"

#include <QTest>

#include <memory>
#include <string>

namespace apptest {

// A frame with an 800 x 600 map panel on a blank working copy, the view centred on
// (5000, 5000) at 1 metre per pixel inside limits of 0..10000, and a count of full draws.
class MapFrameCommandTest : public AppTest {
protected:
    static constexpr int kPanelWidth = 800;
    static constexpr int kPanelHeight = 600;

    void SetUp() override {
        AppTest::SetUp();
        m_workingCopy = path("KT1.geo");
        IniWriteText(m_workingCopy, "Project", "type", "map");
        IniWriteText(m_workingCopy, "Map", "layers", "0");
        m_frame = std::make_unique<TMapFrame>(nullptr);
        m_frame->SetWorkingCopy(m_workingCopy, 1);
        const int border = ScaledItemHeight();
        m_frame->resize(kPanelWidth + border, kPanelHeight + border);
        m_frame->BuildControls();
        ASSERT_EQ(m_frame->MapPanel()->size(), QSize(kPanelWidth, kPanelHeight));
        m_frame->SetXMinLimit(0);
        m_frame->SetYMinLimit(0);
        m_frame->SetXMaxLimit(10000);
        m_frame->SetYMaxLimit(10000);
        View(5000, 5000, 1);
        // The first redraw calibrates the screen's pixels per millimetre.
        m_frame->Redraw();
        m_frame->MapPanel()->afterHit = [this] { ++m_draws; };
        PostedCommands();
        m_mainForm->received.clear();
    }
    void TearDown() override {
        m_frame.reset();
        AppTest::TearDown();
    }
    void View(double x, double y, double m) {
        m_frame->SetCentreX(x);
        m_frame->SetCentreY(y);
        m_frame->SetMetresPerPixel(m);
    }
    void Show() {
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        Drain();
        m_draws = 0;
    }
    double Denominator() { return m_frame->MetresPerPixel() * PixelsPerMM() * 1000; }

    std::string m_workingCopy;
    std::unique_ptr<TMapFrame> m_frame;
    int m_draws = 0;
};

} // namespace apptest
