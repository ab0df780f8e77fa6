// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The units service: every length, area, volume, line thickness, paper measure, scale and
// coordinate shown to the user or read back from the user goes through here.
//
// Ground lengths are metres, areas square metres, volumes cubic metres, paper measures and line
// widths millimetres, angles degrees. The settings below are process-wide; `LoadUnitSettings`
// loads them from a "Units" section. "Point form" texts have a point and a fixed number of
// decimals (for files and fields); "locale form" texts use the user's decimal separator.
// Texts are UTF-8 (the superscripts and the degree sign are two bytes each).

// Paper unit (line thicknesses): 0 millimetres, 1 points, 2 inches.
extern int PaperUnit;
// Paper size unit: 0 millimetres, 1 inches.
extern int PaperSizeUnit;
// Linear unit: 0 metres, 1 kilometres, 2 yards, 3 feet, 4 miles.
extern int LinearUnit;
extern int LinearDecimals;
// Area unit: 0 square metres, 1 hectares, 2 square kilometres, 3 square yards, 4 acres,
// 5 square miles, 6 square feet.
extern int AreaUnit;
extern int AreaDecimals;
// Latitude/longitude format, 100 to 105 (0 until loaded).
extern int LatLongFormat;
// The coordinate system of the project: 0 National Grid, 100 latitude and longitude in degrees.
extern int ProjectionCode;
extern int Ellipsoid;
// The last scale shown by `ScaleText` (10000 at start).
extern double CurrentScaleValue;
// Angles in decimal degrees in place of degrees, minutes and seconds.
extern bool DecimalDegreesForAngles;
// National Grid coordinates as plain x and y in place of grid references.
extern bool PlainCoordinates;
// While on, the map frame shows coordinates in the lat/long format in place of the projection.
extern bool LatLongDisplay;
// Decimals of bearings shown by the map frame.
extern int AngleDecimals;

// One yard in metres, as the program has always used it.
constexpr double kYardInMetres = 0.914401828;

// Settings in a "Units" section of an ini file. Unless forced, a file lying directly in the
// temporary-data folder (a scratch project) leaves the settings alone.
void LoadUnitSettings(const std::string& iniFile, const std::string& section, bool force);
void SaveUnitSettings(const std::string& iniFile, const std::string& section);
// The area or ground length in the unit of [Units] of the given file; the current unit is put
// back afterwards.
std::string AreaTextWithIniUnit(const std::string& iniFile, double squareMetres);
std::string GroundLengthTextWithIniUnit(const std::string& iniFile, double metres);

// Linear conversions. Unknown units: `MetresToUnit` returns the value unchanged,
// `LinearUnitToMetres` 0.
double MetresToYards(double metres);
double YardsToMetres(double yards);
double MetresToUnit(int unit, double metres);
double MetresToLinearUnit(double metres);
double LinearUnitToMetres(double x);

// Area and volume conversions; unknown units give 0.
double SquareMetresToUnit(int unit, double squareMetres);
double SquareMetresToAreaUnit(double squareMetres);
double AreaUnitToSquareMetres(double x);
double ParseArea(const std::string& text);
double CubicMetresToVolumeUnit(double cubicMetres);
std::string VolumeUnitName();
std::string VolumeText(double cubicMetres);

// Paper measures.
std::string LineWidthText(double millimetres);
std::string LineWidthUnitName();
std::string PaperUnitNameOf(int unit);
// A text that is not a number gives 9.9E32 ("no value").
double ParseLineWidth(const std::string& text);
constexpr double kNoLineWidth = 9.9E32;
std::string PaperSizeText(double millimetres);
std::string PaperSizeTextWithUnit(double millimetres);
std::string PaperSizeTextWithSymbol(double millimetres);
double MillimetresToPaperSizeUnit(double x);
double PaperSizeUnitToMillimetres(double x);
double ParsePaperSize(const std::string& text);
std::string PaperSizeUnitName();

// Ground lengths. While the current scale value is below 20 (a page drawn near full size) a
// length below 20 metres is shown as a paper measure in place of a ground length.
std::string GroundLengthText(double metres);
std::string GroundLengthTextDecimals(int decimals, double metres);
std::string GroundLengthTextWithUnit(double metres);
std::string GroundLengthTextWithSymbol(double metres);
std::string CompactLengthText(double metres);
std::string LengthUnitName();
std::string LinearUnitNameOf(int unit);
std::string LinearUnitSymbolOf(int unit);
double ParseGroundLength(const std::string& text);
bool TryParseGroundLength(const std::string& text, double& metres);

// Areas.
std::string AreaText(double squareMetres);
std::string AreaTextWithUnit(double squareMetres);
std::string AreaTextWithSymbol(double squareMetres);
// The short form of labels: the area with the unit's symbol in place of its name.
std::string AreaTextShort(double squareMetres);
std::string AreaUnitName();
std::string AreaUnitSymbol();
std::string AreaUnitNameOf(int unit);
std::string AreaUnitSymbolOf(int unit);

// Scales. `ScaleText` also makes the scale it shows the current scale value.
std::string ScaleText(double metresPerPixel);
std::string ScaleUnitName();
std::string PixelSizeText(double metresPerPixel);
double ParsePixelSize(const std::string& text);
std::string InchScaleFeetText(double scaleDenominator);

// Angles in degrees.
std::string AngleText(int decimals, double angle);
std::string BearingText(int decimals, double bearing);
std::string BearingDecimalText(int decimals, double bearing);
std::string HemisphereAngleText(int decimals, bool isLatitude, double angle);
// Latitude or longitude in format 101/104 (degrees and decimal minutes), 102/105 (decimal
// degrees), 202 (degrees, minutes and seconds) or any other (`AngleText`), with " N", " S",
// " E" or " W".
std::string LatLongPart(int format, int decimals, bool isLatitude, double value);

// British National Grid. Indices count 100 km squares from the false origin; negative indices
// (west or south of the origin) have no letters and give empty text.
std::string GridSquareLetters(int eastingIndex, int northingIndex);
// Forms 4, 6, 8, 10: "TQ 3000 8000"; -3: letters, kilometres, a carriage return and metres;
// -2: the same with tens of metres; -1: the field number; other forms (and points outside the
// lettered grid): plain lengths.
std::string GridRefText(int form, double x, double y);
// Coordinates in the style of a projection code: 0 National Grid, 100 to 105 latitude (y) and
// longitude (x) in the lat/long formats, 200 to 202 and others plain.
std::string CoordinateTextIn(int code, double x, double y);
std::string CoordinateText(double x, double y);
