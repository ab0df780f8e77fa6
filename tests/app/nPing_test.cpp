// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nPing.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

// A picture with something on it, so that an inversion left behind shows.
QImage MapLikePicture() {
    // The picture has no alpha channel, so comparing two of them compares colours alone.
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor(240, 235, 220));
    QPainter painter(&picture);
    // A circle of radius 49 around (80, 60) crosses this block, the plain background and the line,
    // so erasing is tested over different colours.
    painter.fillRect(20, 30, 70, 40, QColor(60, 140, 60));
    painter.setPen(QColor(200, 0, 0));
    painter.drawLine(0, 100, 160, 10);
    return picture;
}

// Looks at direct children only and makes a new list on each call, so markers deleted in between
// are gone from the next one.
std::vector<Tping*> PingsOf(const QWidget& owner) {
    std::vector<Tping*> pings;
    for (QObject* child : owner.children())
        if (auto* ping = dynamic_cast<Tping*>(child))
            pings.push_back(ping);
    return pings;
}

} // namespace

TEST(Ping, EachCircleIsErasedByTheNextTickAndTheMarkerGoesAfterItsLastCircle) {
    testsupport::QtTestApp();
    QWidget owner;
    QImage picture = MapLikePicture();
    const QImage before = picture;
    // The marker deletes itself. QPointer turns null when that happens, where a plain pointer
    // would be left dangling.
    QPointer<Tping> ping = new Tping(&owner, &picture, 80, 60);
    int circles = 0;
    while (ping->Tick()) {
        if (picture != before)
            ++circles;
    }
    // Radii 49 to 3 inclusive make 49 - 3 + 1 = 47 circles. The call that returns false has to
    // leave the picture without a circle.
    EXPECT_EQ(circles, 47) << "radius 49 down to 3, one pixel a tick";
    EXPECT_EQ(picture, before);
    // No event loop runs here, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ping.isNull()) << "the marker freed itself";
}

TEST(Ping, TwoPingsAtOnePointLeaveThePictureAsItWas) {
    testsupport::QtTestApp();
    QWidget owner;
    QImage picture = MapLikePicture();
    const QImage before = picture;
    StartPing(&owner, &picture, 80, 60);
    StartPing(&owner, &picture, 80, 60);
    EXPECT_EQ(PingsOf(owner).size(), 2u);
    // One driven ahead of the other, so that their circles do not simply cancel tick by tick.
    PingsOf(owner).front()->Tick();
    bool changed = false;
    QElapsedTimer timer;
    timer.start();
    // The time limit makes a marker that does not finish fail the test instead of hanging it.
    while (!PingsOf(owner).empty() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        changed = changed || picture != before;
    }
    EXPECT_TRUE(PingsOf(owner).empty());
    EXPECT_TRUE(changed) << "the circles were shown";
    EXPECT_EQ(picture, before);
}
