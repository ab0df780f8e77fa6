// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>

class Temf;
class TmyIniFile;

// Data charts: pies, bars, histograms, graphs and single-value signs drawn from a list of
// labelled values. Every chart is drawn into a recording metafile of 100 by 100 mm in units of
// 0.1 mm (centre (500, 500), y down) and then saved or played: per object on the map (label kind
// "Data chart"), as legend samples and as a picture an action makes from an ini section.
//
// A chart section (`DrawChartFromIni`): "values" items "value <n>" (a label, a comma, the
// value), "reference size" (the value that counts as 100 per cent, default 100, 0 or less read
// as 100), "pixels per mm" (3.5), "label size" (4 mm), "caption", "type" (see `ChartKindOf`),
// "label font" (Arial), "label bold" and "label italic", "with labels", "label background" (the
// caption's label box kind) and "label background colour" (white), "data colour <n>" (-1 the
// default colour of the series) and "target", the metafile written.
//
// Chart types naming an outside chart library (a type holding a comma) are not drawn: the
// program loads no chart libraries.

// The chart kind of a lower-cased type text: 1 to 5 the single-value signs (percentage pie, bar,
// label, spot, triangle), 11 pie, 12 percentage pie, 21 histogram, 22 unit histogram, 23 graph,
// 24 cumulative graph, 0 anything else.
int ChartKindOf(const std::string& type);

// The colour of series i: [chart colours] "colour <i + 1>" of the main configuration file when it
// holds a colour; otherwise the built-in one, written back there.
platform::ColourRef ChartColour(int series);

// Draws the chart of the section and saves it to its "target"; true when a chart was drawn and
// saved. No items, type "none", an unknown kind or a library type draw nothing.
bool DrawChartFromIni(TmyIniFile& ini, const std::string& section);
// Loads the ini file and draws its section's chart.
bool MakeChartFile(const std::string& iniFile, const std::string& section);

// The legend sample of the chart section into the caller's metafile (its width and height in
// millimetres give the picture's size), with sample values; false for an unknown kind, "none"
// and a library type.
bool DrawChartSample(Temf& metafile, const std::string& iniFile, const std::string& section);

// The data chart of an object at canvas point (x, y) of the layer being drawn (`PaintProjectFile`,
// `PaintLayerSection`), size in millimetres (0: the layer's "data chart size", else 15), from the
// object's data text (its caption, then one "alias~value" item per line). The picture goes
// through "chart.ini" and "chart.emf" in the temporary folder. Canvases whose y grows upwards
// (`yUp`) get the picture upright.
void DrawDataChart(platform::DeviceContext& canvas, int x, int y, double sizeMM, double pixelsPerMM,
                   const std::string& dataText, bool yUp = true);
