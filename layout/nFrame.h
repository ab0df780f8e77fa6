// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <memory>
#include <string>

class TgLL;

// The "frame-" keys of a frame with their defaults (the names drop the prefix).
struct TframeSettings {
    int32_t type = 0;
    int32_t borderColour = 8421504;
    int32_t tint = 8;
    double borderWidth = 15;
    int32_t gridColour = 16711680;
    int32_t gridFontColour = 16711680;
    int32_t substeps = 6;
    int32_t llColour = 128;
    int32_t grid = 1;
    int32_t llGrid = 3;
    int32_t interval = 1000;
    double llTick = 2;
    double gridTextHeight = 2;
    std::string gridFont = "Arial";
    int32_t division = 10;
    int32_t llInterval = 60;
    int32_t llDivision = 10;
    int32_t gridHeavy = 10;
    bool scaleMetric = true;
    bool scaleImperial = false;
    bool scaleNautical = false;
    double scaleWidth = 100;
    std::string scaleFont = "Arial";
    double scaleFontSize = 2;
    std::string titleFont = "Arial";
    double titleFontSize = 5;
    bool titleBold = true;
    bool titleItalic = false;
    bool titleOutline = true;
    int32_t titleLooseness = 120;
    bool titleDefault = true;
    std::string title;
    std::string topFont = "Arial";
    double topFontSize = 3.5;
    std::string topLeft, topRight;
    bool topBold = true;
    std::string bottomFont = "Arial";
    double bottomFontSize = 2.5;
    std::string bottomLeft, bottomRight;
    bool bottomBold = false;
    std::string marginFont = "Arial";
    double marginFontSize = 1.8;
    bool northNote = true;
    bool dateNote = true;
    bool locationNote = true;
    double previewWidth = 210;
    double previewHeight = 297;
    double previewX = 100000;
    double previewY = 100000;
    double previewScale = 50000;
    int32_t projection = 0;
    int32_t ellipsoid = 10;
    bool utmSouthOption = false;
    bool osFigureOption = true;
};

// The map frame of one map box: a neat line round the map area and, by its type, a collar with
// title, corner texts and notes, a kilometre grid, a latitude/longitude graticule and border
// scale bars. The settings are the "frame-" keys of the box's section (or of section "Frame" of
// a ".fra" frame definition file); lengths are millimetres of paper, colours colour values.
//
// Reading never leaves a key missing: a key read as missing (or out of range) takes its
// default, which is written back, so a section holds the full set after its first read; only
// "frame-preview x", "frame-preview y" (read with their defaults) and "frame-title" (read only
// when "frame-title default" is no) are not written back.
//
// The record owns its coordinate converter and makes it the converter of the frame drawing
// (layout/nBorder) for as long as it lives.
class Tframerec : public TframeSettings {
public:
    // Sets the converter up from section "projection" of the page file, then loads the keys
    // of the box section.
    Tframerec(const std::string& pageFile, const std::string& boxSection);
    ~Tframerec();
    Tframerec(const Tframerec&) = delete;
    Tframerec& operator=(const Tframerec&) = delete;

    // Reads every key; a section naming an existing project ("filename") sets the converter up
    // from that project and, with "frame-title default", takes its title.
    void Load(const std::string& file, const std::string& section);
    // Writes every key: to the box section of the page file, or to section "Frame" of any
    // other file (a frame definition). Types -11 and -16 are stored as 15.
    void Save(const std::string& file);
    // The room the frame's texts take outside the collar (mm); all 0 for a type of 0 or below,
    // which also sets the border width to 0.
    void Margins(double& left, double& top, double& bottom, double& right);
    // Grid interval, divisions and heavy step, graticule interval and divisions by the scale.
    void SetAutoIntervals(double scale);
    // The frame decorations of a box given in millimetres on a canvas of the resolution.
    void Draw(platform::DeviceContext& canvas, double height, double width, double top, double left,
              double pixelsPerMM, double scale, double centreY, double centreX);
    // Draws the box's project (its "filename", else the page file) into the rectangle (mm)
    // through the main window's drawing of "process.ini" [Map box] (command 1154), with the
    // project's [Map] "furniture mode" set to the mode for the drawing.
    void DrawMap(const std::string& pageFile, const std::string& boxSection, int furnitureMode, double height,
                 double width, double top, double left, double pixelsPerMM, double scale, double centreY,
                 double centreX, platform::DeviceContext& canvas);

    TgLL& Converter() { return *m_converter; }
    // The box's project file when the box section names one that exists, else empty.
    std::string BoxProject() const;

    std::string iniFile, section;
    bool autoIntervals = false;

    std::string pageFile, boxSection;

private:
    std::unique_ptr<TgLL> m_converter;
};

// The drawing of `Tframerec.DrawMap`, for callers without a frame: the box's project (its
// "filename", else the page file) drawn into the rectangle (mm) by the main window.
void DrawBoxMap(const std::string& pageFile, const std::string& boxSection, int furnitureMode, double height,
                double width, double top, double left, double pixelsPerMM, double scale, double centreY,
                double centreX, platform::DeviceContext& canvas);

// The scale at which the project's [Map] limits fill an area of the size (mm), 1 % to spare;
// the centre becomes the middle of the limits.
double FitScaleToLimits(const std::string& projectFile, double& centreX, double& centreY, double height,
                        double width);

// The page's main map inside a plain black border of line width `lineWidth` mm: style 0 none,
// 1 one line, 2 two lines, 3 a thick and a thin line. A scale below 0 fits the page's limits
// and is written to [printer] "scale".
void DrawPageMapWithBorder(platform::DeviceContext& canvas, const std::string& pageFile,
                           const std::string& boxSection, int borderStyle, double lineWidth, double height,
                           double width, double top, double left, double pixelsPerMM, double scale,
                           double centreY, double centreX);

// The map box of a page with its frame: the map (when asked for), the frame and the project's
// furniture over the map, each guarded on its own. A scale below 0 fits the project into the
// area inside the frame and is written back.
void DrawFramedMapBox(platform::DeviceContext& canvas, const std::string& pageFile,
                      const std::string& boxSection, bool autoIntervals, bool withMap, bool withGrid,
                      double pixelsPerMM, double height, double width, double top, double left, double scale,
                      double centreY, double centreX);

// The margins and border width (mm) of a box's frame, for the page editor's hit areas.
void FrameMarginsOfBox(const std::string& pageFile, const std::string& boxSection, double& left,
                       double& borderWidth, double& top, double& bottom, double& right);

// Width / height of the map area of the page's main map box (the last box of type "map"); 0
// when there is none or its height is not above 0. The map area's width (mm) is left in
// `MainMapWidth`.
double MainMapAspect(const std::string& pageFile);
// The usable width (mm) of the main map box `MainMapAspect` last measured.
extern double MainMapWidth;
// Width / height of the map area of the box; the area's width (mm) is kept in `width`.
double MapAreaOfBox(const std::string& pageFile, const std::string& boxSection, double& width);

// The automatic intervals by the scale: the grid interval (ground metres) in the 5 and 10 series
// of the scale's decade, the graticule interval (seconds) of a grid interval and the graticule
// divisions of a graticule interval.
int32_t AutoGridInterval(double scale);
int32_t AutoGraticuleInterval(int32_t gridInterval);
int32_t AutoGraticuleDivisions(int32_t seconds);
