// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/au_Fleet.h"

#include "base/af_Base.h"
#include "base/nOS.h"
#include "data/af_strings.h"
#include "styles/au_styleMan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Turns fleet command lines into pins and trail points and draws them over the map. Command splits
// a line into keys and changes the zone, the pins or the scale; for an "add", Add converts the
// position and lets KeepTrailPoint save the pin's earlier state before it is overwritten. DrawPins
// later paints both lists through the view members that the owner has set. Adding or clearing
// repaints nothing, so a sender follows up with "refresh".
constexpr double kDegree = std::numbers::pi / 180;
constexpr TColorRef kWhite = platform::RgbColour(255, 255, 255);
// Trail points are drawn halfway toward white.
constexpr double kTrailFade = 50;
// A caption's top lies this many pixels below its pin.
constexpr int kCaptionDrop = 5;

int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

Tfleet::Tfleet() {
    nOS::EnsureOS();
    SharedBase();
    StyleMan();
}

Tfleet::~Tfleet() {
    ClearAll();
}

void Tfleet::ClearAll() {
    m_pins.clear();
    m_trail.clear();
}

void Tfleet::Command(const std::string& line) {
    TstringKeys keys;
    keys.SetCommaText(line);
    const std::string command = keys.ReadText("command", "");
    if (command == "projection") {
        // Pins already placed keep their metres from the old zone, so this command belongs before
        // the first "add".
        zone = keys.ReadInteger("zone", 40);
    } else if (command == "add") {
        Add(keys);
    } else if (command == "refresh") {
        // The owner may not have set the callback, and calling an empty std::function throws.
        if (refresh)
            refresh();
    } else if (command == "clear") {
        // The key's presence decides, not its value: id=0 removes pin 0 alone, while a line
        // without an id empties everything.
        if (keys.HasKey("id")) {
            const int id = keys.ReadInteger("id", 0);
            std::erase_if(m_pins, [id](const TpushPin& pin) { return pin.id == id; });
            std::erase_if(m_trail, [id](const TpushPin& pin) { return pin.id == id; });
        } else {
            ClearAll();
        }
    } else if (command == "goto") {
        // The pin of the id (or the position given) is not looked at further: the view stays
        // where it is and the map is only redrawn.
        if (redraw)
            redraw();
    } else if (command == "zoom") {
        // The factor scales the fleet's copy of the scale, which the next paint replaces.
        metresPerPixel *= keys.ReadReal("zoom", 1);
        if (redraw)
            redraw();
    }
}

void Tfleet::Add(const TstringKeys& keys) {
    const int id = keys.ReadInteger("id", 0);
    const double latitude = keys.ReadReal("lat", 0);
    const double longitude = keys.ReadReal("long", 0);
    double easting = 0;
    double northing = 0;
    // Longitude goes in before latitude, both in radians: lat=51.5 becomes about 0.899.
    m_converter.UtmForward(zone, m_converter.datum.Record, easting, northing, longitude * kDegree,
                           latitude * kDegree);
    auto pin =
        std::find_if(m_pins.begin(), m_pins.end(), [id](const TpushPin& each) { return each.id == id; });
    if (pin != m_pins.end()) {
        KeepTrailPoint(*pin);
    } else {
        m_pins.push_back(TpushPin{});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        pin = std::prev(m_pins.end());
        pin->id = id;
    }
    pin->x = easting;
    pin->y = northing;
    // A key missing from the line leaves the pin's value alone, so later lines need only id, lat
    // and long.
    if (keys.HasKey("caption"))
        pin->caption = keys.ReadText("caption", "");
    if (keys.HasKey("colour"))
        pin->colour = StyleMan().ColourByName(keys.ReadText("colour", ""));
    if (keys.HasKey("size"))
        pin->size = keys.ReadInteger("size", 10);
    if (keys.HasKey("type"))
        pin->symbol = StyleMan().SymbolCode(keys.ReadText("type", "solid circle"));
}

void Tfleet::KeepTrailPoint(const TpushPin& pin) {
    m_trail.push_back(pin);
    const auto ofPin = [&pin](const TpushPin& point) { return point.id == pin.id; };
    // Points are appended in time order, so the first match is the pin's oldest; its 201st point
    // pushes out its first.
    if (static_cast<size_t>(std::count_if(m_trail.begin(), m_trail.end(), ofPin)) > kTrailPerPin)
        m_trail.erase(std::find_if(m_trail.begin(), m_trail.end(), ofPin));
    while (m_trail.size() > kTrailTotal)
        m_trail.pop_front();
}

void Tfleet::DrawPins() {
    // Written as a negated test so that a NaN scale is turned away too.
    if (!canvas || !(metresPerPixel > 0))
        return;
    for (const TpushPin& point : m_trail)
        DrawPin(point, Tbase::BlendColours(point.colour, kWhite, kTrailFade), false);
    for (const TpushPin& pin : m_pins)
        DrawPin(pin, pin.colour, true);
}

void Tfleet::DrawPin(const TpushPin& pin, TColorRef colour, bool withCaption) {
    // With leftX 500000 and 10 metres per pixel, x = 500250 lands in column 25. Rows count
    // downward, hence topY minus y.
    const double column = (pin.x - leftX) / metresPerPixel;
    const double row = (topY - pin.y) / metresPerPixel;
    // Far outside the panel nothing shows, and the pixel numbers would not fit.
    if (!(std::fabs(column) < 1e6 && std::fabs(row) < 1e6))
        return;
    const int x = Rounded(column);
    const int y = Rounded(row);
    if (withCaption && !pin.caption.empty()) {
        canvas->SetBackgroundMode(platform::BackgroundMode::Opaque);
        canvas->SetBackgroundColour(kWhite);
        canvas->SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kWhite});
        canvas->SetTextColour(platform::RgbColour(0, 0, 0));
        canvas->SetTextAlign(platform::AlignCentre | platform::AlignTop);
        canvas->TextOut(x, y + kCaptionDrop, pin.caption);
    }
    m_painter.penColour = colour;
    m_painter.fillColour = colour;
    m_painter.Draw(*canvas, x, y, pin.symbol, pin.size, 0);
}
