// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qZoom.h"

#include "base/nScale.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks a zoom control with a button at either end and a thumb that can be dragged, by sending it
// mouse events directly, without showing a window. OnZoom stores the factor of each finished zoom
// in zooms, so a test can compare both the number and the order of zooms. Hovering over the track
// sets the readout, a press and release there zooms by the factor of that row, and a drag zooms
// once, on release.
class ZoomControl : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before the first QWidget is made.
        testsupport::QtTestApp();
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(300, 200);
        zoom = new Tzoom(m_owner.get());
        zoom->setGeometry(250, 50, ScaledItemHeight(), 100);
        zoom->OnZoom = [this](Tzoom& control) { zooms.push_back(control.Factor()); };
    }
    void Mouse(QEvent::Type type, int row, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF at(zoom->width() / 2, row);
        QMouseEvent event(type, at, zoom->mapToGlobal(at), button,
                          type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(zoom, &event);
    }
    // The track's ends lie one item height and 3 pixels in from the control's edges.
    int Top() const { return ScaledItemHeight() + 3; }
    int Bottom() const { return zoom->height() - ScaledItemHeight() - 3; }

    std::unique_ptr<QWidget> m_owner;
    Tzoom* zoom = nullptr;
    std::vector<double> zooms;
};

TEST_F(ZoomControl, TheEndsOfTheTrackGiveTheLargestFactorBothWays) {
    struct Row {
        double largest;
        double top;
        double bottom;
    };
    // The row for 8 must come first: it checks the default range without calling SetRange, and a
    // range once set stays.
    for (const Row& row : {Row{8, 8, 1.0 / 8}, Row{4, 4, 1.0 / 4}}) {
        if (row.largest != 8)
            zoom->SetRange(row.largest);
        EXPECT_DOUBLE_EQ(zoom->HoverFactorAt(Top()), row.top) << row.largest;
        EXPECT_DOUBLE_EQ(zoom->HoverFactorAt(Bottom()), row.bottom) << row.largest;
    }
    // The range is stored as a share of the span from 1 to 8, so a largest factor of 4 gives (4 -
    // 1) / (8 - 1).
    EXPECT_DOUBLE_EQ(zoom->Range(), 3.0 / 7);
}

TEST_F(ZoomControl, FactorIsClampedToATenthAndTen) {
    for (const auto& [stored, answered] : {std::pair{50.0, 10.0}, {0.01, 0.1}, {3.0, 3.0}, {0.5, 0.5}}) {
        zoom->SetFactor(stored);
        EXPECT_DOUBLE_EQ(zoom->Factor(), answered) << stored;
    }
}

TEST_F(ZoomControl, EachClickZoomsOnceByItsFactor) {
    zoom->upbut->click();
    zoom->downbut->click();
    Mouse(QEvent::MouseMove, Top());
    EXPECT_TRUE(zoom->ReadoutShown());
    EXPECT_EQ(zoom->Readout(), "Zoom in 8 x");
    Mouse(QEvent::MouseButtonPress, Top());
    Mouse(QEvent::MouseButtonRelease, Top());
    Mouse(QEvent::MouseMove, Bottom());
    EXPECT_EQ(zoom->Readout(), "Zoom out 8 x");
    Mouse(QEvent::MouseButtonPress, Bottom());
    Mouse(QEvent::MouseButtonRelease, Bottom());
    // The buttons give 2 and 0.5, the track's ends 8 and 1/8, in the order of the clicks.
    EXPECT_EQ(zooms, (std::vector<double>{2, 0.5, 8, 0.125}));
    EXPECT_FALSE(zoom->ReadoutShown()) << "a click hides the readout";
    EXPECT_EQ(zoom->Position(), 50);
}

TEST_F(ZoomControl, DraggingTheThumbGivesTwoDecimalsAndTheCentreGivesOne) {
    const int thumb = zoom->height() / 2;
    ASSERT_DOUBLE_EQ(zoom->HoverFactorAt(thumb), 1) << "the middle row lies on the thumb";
    EXPECT_EQ(Tzoom::ReadoutText(1, 2), "");
    Mouse(QEvent::MouseMove, thumb);
    Mouse(QEvent::MouseButtonPress, thumb);
    ASSERT_TRUE(zoom->Dragging());
    int drags = 0;
    zoom->OnDrag = [&](Tzoom&) { ++drags; };
    // Moving up lowers the position and raises the factor: position 0 stands for 8, 50 for 1 and
    // 100 for 1/8.
    Mouse(QEvent::MouseMove, thumb - 20);
    EXPECT_GT(zoom->Factor(), 1);
    EXPECT_LT(zoom->Position(), 50);
    EXPECT_EQ(zoom->Readout(), Tzoom::ReadoutText(zoom->Factor(), 2));
    EXPECT_NE(zoom->Readout().find('.'), std::string::npos) << zoom->Readout();
    int centre = -1;
    // Searches for the first row that maps to position 50 instead of assuming it is the middle
    // row, since the drag mapping has its own rounding.
    for (int row = 0; row < zoom->height() && centre < 0; ++row)
        if (zoom->DragPositionAt(row) == 50)
            centre = row;
    ASSERT_GE(centre, 0);
    Mouse(QEvent::MouseMove, centre);
    // Each of the two moves reports a drag, while zooms gets its single entry from the release.
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(zoom->Readout(), "") << "no readout at factor 1";
    Mouse(QEvent::MouseButtonRelease, centre);
    EXPECT_EQ(zooms, (std::vector<double>{1})) << "a drag back to the centre zooms by 1";
    EXPECT_FALSE(zoom->Dragging());
    EXPECT_DOUBLE_EQ(Tzoom::DragFactorOf(0), 8);
    EXPECT_DOUBLE_EQ(Tzoom::DragFactorOf(100), 1.0 / 8);
    EXPECT_DOUBLE_EQ(Tzoom::DragFactorOf(50), 1);
}

} // namespace
