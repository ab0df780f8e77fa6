// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/au_Fleet.h"

#include "platform/Canvas.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ImageCompare.h"

#include <GeographicLib/TransverseMercator.hpp>

#include <QImage>

#include <string>
#include <vector>

namespace {

// Feeds text commands to a fleet object and checks the pins, trails, callbacks and picture that
// result. Positions are compared with GeographicLib's transverse Mercator to within this
// tolerance, a thousandth of a metre. A repeated add moves a pin and pushes its earlier state onto
// a trail shared by all pins, so most tests depend on the order of their commands. The drawing
// test sets the view fields by hand and reads single pixels back.
constexpr double kMm = 0.001;

class FleetTest : public actiontest::ActionTest {
protected:
    // Searches again on every call, so the tests need not hold a pointer across commands that
    // change the list. An unknown id gives null.
    const TpushPin* Pin(int id) const {
        for (const TpushPin& pin : m_fleet.Pins())
            if (pin.id == id)
                return &pin;
        return nullptr;
    }
    // Counts one pin's points in the shared trail; the comparison adds 1 or 0.
    size_t TrailOf(int id) const {
        size_t count = 0;
        for (const TpushPin& point : m_fleet.Trail())
            count += point.id == id;
        return count;
    }
    void Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            m_fleet.Command(line);
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty fleet in
    // its default zone.
    Tfleet m_fleet;
};

// UTM of the oracle: the zone's central meridian, scale 0.9996, false easting 500 km and no
// false northing, so that southern points have negative northings.
void OracleUtm(int zone, double latitude, double longitude, double& easting, double& northing) {
    // The central meridian comes from the zone number: zone 40 gives -183 + 240 = 57 degrees east,
    // and zone 31 gives 3.
    GeographicLib::TransverseMercator::UTM().Forward(-183.0 + 6 * zone, latitude, longitude, easting,
                                                     northing);
    easting += 500000;
}

TEST_F(FleetTest, PositionsAreUtmOfTheFleetsZoneInBothHemispheres) {
    struct Row {
        int zone;
        double latitude, longitude;
    };
    // The first row lies on the equator and on the meridian of zone 40, so its result is known
    // without the library: 500000 and 0. The others go north and south of the equator in two
    // zones.
    const Row rows[] = {{40, 0, 57},   {40, 23.6, 58.5}, {40, -20.3, 55.2},
                        {40, -45, 60}, {31, 51.2, 3.5},  {31, -33.9, 3.5}};
    int id = 0;
    for (const Row& row : rows) {
        // The zone has to be set before the add, because a pin's position is worked out when it is
        // added.
        m_fleet.Command("command=projection,zone=" + std::to_string(row.zone));
        m_fleet.Command("command=add,id=" + std::to_string(++id) + ",lat=" + std::to_string(row.latitude) +
                        ",long=" + std::to_string(row.longitude));
        double easting = 0, northing = 0;
        OracleUtm(row.zone, row.latitude, row.longitude, easting, northing);
        ASSERT_NE(Pin(id), nullptr);
        EXPECT_NEAR(Pin(id)->x, easting, kMm) << row.latitude << " " << row.longitude;
        EXPECT_NEAR(Pin(id)->y, northing, kMm) << row.latitude << " " << row.longitude;
    }
    EXPECT_NEAR(Pin(1)->x, 500000, kMm);
    EXPECT_NEAR(Pin(1)->y, 0, kMm);
    EXPECT_LT(Pin(3)->y, 0) << "no false northing south of the equator";
}

TEST_F(FleetTest, AddMovesPinsKeepsTheirTrailAndClearRemovesThem) {
    // The first add makes the pin and leaves no trail; the second moves it and stores the old
    // position. A thousandth of a degree of latitude is about 110 m.
    Run({"command=add,id=1,lat=0,long=57", "command=add,id=1,lat=0.001,long=57"});
    ASSERT_EQ(m_fleet.Pins().size(), 1u);
    ASSERT_EQ(m_fleet.Trail().size(), 1u);
    EXPECT_NEAR(m_fleet.Trail()[0].y, 0, kMm) << "the trail keeps the old position";
    EXPECT_GT(Pin(1)->y, 100) << "the pin moved about 110 m north";

    // The caption comes last in the command, and everything after "caption=" belongs to it, commas
    // included.
    Run({"command=add,id=2,lat=1,long=57,type=empty triangle,colour=blue,size=20,caption=Van 2, north "
         "depot"});
    ASSERT_NE(Pin(2), nullptr);
    EXPECT_EQ(Pin(2)->symbol, 6);
    EXPECT_EQ(Pin(2)->colour, platform::RgbColour(0, 0, 255));
    EXPECT_EQ(Pin(2)->size, 20);
    EXPECT_EQ(Pin(2)->caption, "Van 2, north depot") << "a caption may hold commas";
    Run({"command=add,id=2,lat=1.01,long=57"});
    EXPECT_EQ(Pin(2)->symbol, 6) << "a later add keeps the settings";
    EXPECT_EQ(Pin(2)->size, 20);
    EXPECT_EQ(Pin(2)->caption, "Van 2, north depot");
    EXPECT_EQ(m_fleet.Trail().back().symbol, 6) << "the trail point is the pin's earlier state";
    EXPECT_EQ(Pin(1)->symbol, 1) << "defaults: solid circle, size 10, red";
    EXPECT_EQ(Pin(1)->size, 10);
    // Red sits in the lowest byte of the colour value, so pure red is 255.
    EXPECT_EQ(Pin(1)->colour, 255u);

    Run({"command=add,id=3,colour=red:50,type=no such symbol"});
    // "red:50" goes halfway to white: the red part is already 255, and the other two rise from 0
    // to 128.
    EXPECT_EQ(Pin(3)->colour, platform::RgbColour(255, 128, 128));
    EXPECT_EQ(Pin(3)->symbol, 3) << "an unknown name gives the solid square";
    Run({"command=add,id=4,lat=0,long=0"});
    EXPECT_EQ(Pin(3)->x, Pin(4)->x) << "no position: latitude 0, longitude 0 of zone 40";
    EXPECT_EQ(Pin(3)->y, Pin(4)->y);
    Run({"command=clear,id=3", "command=clear,id=4"});

    Run({"command=clear,id=1"});
    EXPECT_EQ(Pin(1), nullptr);
    EXPECT_EQ(TrailOf(1), 0u);
    EXPECT_EQ(m_fleet.Pins().size(), 1u);
    EXPECT_EQ(TrailOf(2), 1u);
    // None of these may remove pin 2: id 99 does not exist, "Clear" differs in case, "remove" is
    // not a command, and the last line has no command at all.
    Run({"command=clear,id=99", "command=Clear", "command=remove", "id=2"});
    EXPECT_EQ(m_fleet.Pins().size(), 1u) << "unknown ids and commands change nothing";
    EXPECT_EQ(TrailOf(2), 1u);
    Run({"command=clear"});
    EXPECT_TRUE(m_fleet.Pins().empty());
    EXPECT_TRUE(m_fleet.Trail().empty());
}

TEST_F(FleetTest, AZoneChangeMovesOnlyLaterPins) {
    Run({"command=add,id=1,lat=10,long=3", "command=projection,zone=31"});
    const double before = Pin(1)->x;
    // The same place as pin 1, but now in zone 31, whose meridian is 3 degrees east; hence the
    // easting of exactly 500 km.
    Run({"command=add,id=2,lat=10,long=3"});
    EXPECT_EQ(Pin(1)->x, before);
    EXPECT_NEAR(Pin(2)->x, 500000, kMm);
    // A projection command without a zone goes back to zone 40.
    Run({"command=projection"});
    EXPECT_EQ(m_fleet.zone, 40);
}

TEST_F(FleetTest, TrailsStayBoundedOldestFirst) {
    // The first add creates the pin, so these kTrailPerPin + 50 commands produce 49 trail points
    // more than the limit allows.
    for (int step = 0; step < static_cast<int>(Tfleet::kTrailPerPin) + 50; ++step)
        m_fleet.Command("command=add,id=5,lat=" + std::to_string(step * 0.001) + ",long=57");
    EXPECT_EQ(TrailOf(5), Tfleet::kTrailPerPin);
    // States 0 to 248 went to the trail; the 49 oldest were dropped.
    double easting = 0, northing = 0;
    // With steps 0 to 48 dropped, the oldest point left is step 49, at latitude 0.049.
    OracleUtm(40, 49 * 0.001, 57, easting, northing);
    EXPECT_NEAR(m_fleet.Trail().front().y, northing, kMm) << "the oldest points went first";
    // Each pin gets one add more than kTrailPerPin and so a full trail. Five pins more than the
    // total has room for push out the oldest points, among them those of pin 5.
    for (int id = 100; id < 100 + static_cast<int>(Tfleet::kTrailTotal / Tfleet::kTrailPerPin) + 5; ++id)
        for (size_t step = 0; step <= Tfleet::kTrailPerPin; ++step)
            m_fleet.Command("command=add,id=" + std::to_string(id) + ",lat=" + std::to_string(step * 0.001) +
                            ",long=57");
    EXPECT_EQ(m_fleet.Trail().size(), Tfleet::kTrailTotal);
    EXPECT_EQ(TrailOf(5), 0u) << "the oldest pin's trail went first";
}

TEST_F(FleetTest, CommandsCallTheOwnersCallbacks) {
    int refreshes = 0, redraws = 0;
    m_fleet.refresh = [&] { ++refreshes; };
    m_fleet.redraw = [&] { ++redraws; };
    m_fleet.metresPerPixel = 4;
    // There is no pin 1 here, yet the first goto still counts as a redraw. Both gotos and the zoom
    // make three, while refresh goes to its own callback.
    Run({"command=refresh", "command=goto,id=1", "command=goto,lat=1,long=2", "command=zoom,zoom=2"});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(redraws, 3);
    // The zoom value multiplies the scale: 4 metres per pixel times 2 gives 8.
    EXPECT_EQ(m_fleet.metresPerPixel, 8);
}

TEST_F(FleetTest, PinsDrawOverTheirFadedTrailWithCaptionsBelow) {
    Run({"command=add,id=1,lat=0,long=57,size=12,caption=Van", "command=add,id=1,lat=0.0005,long=57"});
    QImage image = testsupport::WhiteImage(200, 200);
    platform::PainterCanvas canvas(&image);
    const TpushPin pin = *Pin(1);
    m_fleet.canvas = &canvas;
    m_fleet.width = 200;
    m_fleet.height = 200;
    m_fleet.metresPerPixel = 1;
    // Puts the pin at pixel (100, 100): the view starts 100 m west and 100 m north of it at one
    // metre per pixel, and rows count downwards as northings fall.
    m_fleet.leftX = pin.x - 100;
    m_fleet.topY = pin.y + 100;
    m_fleet.DrawPins();
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0)) << "the pin in its colour";
    // The old position is 0.0005 degrees further south, about 55 m, so the trail point lies near
    // row 155.
    const int trailRow = 100 + static_cast<int>(std::lround(pin.y - m_fleet.Trail()[0].y));
    EXPECT_EQ(image.pixelColor(100, trailRow), QColor(255, 128, 128)) << "the trail halfway to white";
    // Counts pixels that are not white in columns 70 to 130, a band centred on the pin, so a
    // caption is found without relying on the shapes of its letters.
    const auto inked = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = 70; x <= 130; ++x)
                count += image.pixelColor(x, y) != QColor(Qt::white);
        return count;
    };
    EXPECT_GT(inked(108, 125), 5) << "the caption, its top 5 pixels below the pin";
    EXPECT_EQ(inked(trailRow + 7, 199), 0) << "no caption for the trail point";

    // A scale of zero must leave the picture alone; a fresh white image is used so that earlier
    // drawing cannot hide a change.
    m_fleet.metresPerPixel = 0;
    QImage untouched = testsupport::WhiteImage(200, 200);
    platform::PainterCanvas other(&untouched);
    m_fleet.canvas = &other;
    m_fleet.DrawPins();
    EXPECT_EQ(untouched, testsupport::WhiteImage(200, 200)) << "no scale, no drawing";
}

} // namespace
