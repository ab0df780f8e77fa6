// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/au_Symbol.h"
#include "base/bbase_drawing.h"
#include "geodesy/ac_LL.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class TstringKeys;

// Fleet tracking: push-pins of moving things (vehicles, vessels, people) over the map, fed by
// an outside program with fleet command lines over the DDE topic "fleet":
//   command=projection,zone=31
//   command=add,id=7,lat=51.5,long=-0.12,caption=Van 7,colour=blue:50,size=14,type=solid star
//   command=refresh | command=clear[,id=7] | command=goto,id=7 | command=zoom,zoom=2
// Items are key=value pieces separated by commas; a piece without "=" belongs to the value
// before it, so a caption may hold commas. Latitude and longitude (degrees, WGS84) become UTM
// eastings and northings of the fleet's zone (40 until a "projection" command), without a false
// northing: points south of the equator have negative northings.
//
// An "add" of an id that has a pin moves the pin and keeps a copy of its earlier state in the
// trail, which is drawn faded under the pins. The trail keeps the latest `kTrailPerPin` points
// of each pin and `kTrailTotal` points in all, the oldest going first, so that a feed that runs
// for days neither fills the memory nor slows every paint of the map.
//
// The owner (the main window) sets the view before each drawing and the two callbacks: refresh
// (a repaint of the map panel, which draws the pins) and redraw (a redraw of the map, asked by
// "goto" and "zoom", which do not move or scale the view themselves). User-interface thread only.

// One pin or one trail point; x and y are metres of the map grid.
struct TpushPin {
    double x = 0;
    double y = 0;
    int symbol = 1; // a code of the built-in symbols: 1 is "solid circle"
    int id = 0;
    int size = 10;          // pixels
    TColorRef colour = 255; // red
    std::string caption;
};

class Tfleet {
public:
    static constexpr size_t kTrailPerPin = 200;
    static constexpr size_t kTrailTotal = 10000;

    Tfleet();
    ~Tfleet();
    Tfleet(const Tfleet&) = delete;
    Tfleet& operator=(const Tfleet&) = delete;

    // Runs one fleet command line; unknown commands do nothing.
    void Command(const std::string& line);
    // Draws the trail, then the pins, on the canvas at the view; nothing without a canvas or a
    // positive scale.
    void DrawPins();
    void ClearAll();

    const std::vector<TpushPin>& Pins() const { return m_pins; }
    const std::deque<TpushPin>& Trail() const { return m_trail; }

    int zone = 40;
    // The view: left and top of the map view in metres, metres per pixel, the canvas and its size.
    double leftX = 0;
    double topY = 0;
    double metresPerPixel = 0;
    TDC* canvas = nullptr;
    int width = 0;
    int height = 0;

    std::function<void()> refresh;
    std::function<void()> redraw;

private:
    void Add(const TstringKeys& keys);
    void KeepTrailPoint(const TpushPin& pin);
    void DrawPin(const TpushPin& pin, TColorRef colour, bool withCaption);

    std::vector<TpushPin> m_pins;
    std::deque<TpushPin> m_trail;
    au_Symbol::Tsymbol m_painter;
    TLL m_converter;
};
