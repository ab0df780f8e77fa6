// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The XY survey text format (".xy"): the program's own text for survey measurements entered by
// hand. Each line is a keyword, a pair of numbers or a named line; the entry method (the mode)
// decides how a pair of numbers becomes a point: plain coordinates, distances or bearings from
// two reference points, angles from the reference line, polar and relative polar measurements,
// compass and angle traverses, or offsets along the reference line. Lengths and coordinates are
// in the file's unit (METRES, YARDS, FEET or CHAINS); angles in degrees, grades or degrees and
// minutes; bearings clockwise from north. The objects produced hold metres.
//
// Comments start with "!"; a label in square brackets names the vertex of its line; a field
// "XY" with a name stands for that named point's coordinates; text from "(" on in a field is a
// remark. A number may be D:M:S (a leading minus negates the whole number). A field that is no
// number reads 0. Objects end at an empty line, a one-field line, a new named line (outside
// COORDINATES mode), a reference line, or when their last vertex returns to their first.
//
// A read from the start of the file starts from the initial mode, units, angle settings,
// reference points and last point; named points and the node count carry over, so node numbers
// continue over a second pass. An undefined reference point or an areas listing leaves its
// reason in `errorText` and a line in the vector log naming the file and the line's first byte;
// reading goes on (an areas listing yields no objects).
//
// The writer writes objects in any of the entry methods (output modes 0 to 8) or as a listing of
// areas and lengths (20); each object ends with an empty line, and ",", "!" and "[" in names are
// written as blanks.
struct TxyNamedPoint {
    double x = 0; // metres
    double y = 0;
    std::string name; // upper case, at most 40 characters
};

enum XyMode : int32_t {
    XyCoordinates = 0,
    XyDistance = 1,
    XyBearing = 2,
    XyAngle = 3,
    XyPolar = 4,
    XyRelativePolar = 5,
    XyCompassTraverse = 6,
    XyAngleTraverse = 7,
    XyOffset = 8,
    XyAreas = 20,
};

enum XyUnits : int32_t { XyMetres = 0, XyYards = 1, XyFeet = 2, XyChains = 3 };

class Treadxy : public niRead::Tread {
public:
    Treadxy();

    bool ReadObject(gobRec* obj) override;
    void WriteObject(gobRec* obj) override;
    void WriteHeader() override;
    // The header of an output in the output mode, reference points in metres; the units and
    // the minutes setting are set beforehand.
    void WriteFormatHeader(int32_t mode, double x1, double y1, double x2, double y2);
    void WriteComment(const std::string& text);

    // The named point of that name (any case); nil when none.
    const TxyNamedPoint* FindNamedPoint(const std::string& name) const;
    const std::vector<TxyNamedPoint>& NamedPoints() const { return m_namedPoints; }

    int32_t mode = XyCoordinates;
    int32_t units = XyMetres;
    bool grades = false;
    bool minutes = false;
    double ref1X = 0, ref1Y = 0, ref2X = 0, ref2Y = 0; // file units
    double referenceDirection = 0;                     // degrees (the writer: radians)
    long double referenceSine = 0, referenceCosine = 0;
    double lastX = 0, lastY = 0; // file units
    std::string label;
    std::string name;
    int32_t nodeCounter = 0;
    bool areasFlag = false;
    std::string errorText;
    int32_t outputMode = XyCoordinates;
    std::string keyword;

private:
    // Reading (niReadXY.cpp).
    void RestoreInitialState();
    // The fault and the line it was met on, in the log (once a line).
    void ReportAtLine(const std::string& fault);
    void HandleLine(gobRec* obj, const std::string& rawLine, bool& ended);
    void HandleOneField(gobRec* obj, const std::string& field, bool& ended);
    void HandleThreeFields(gobRec* obj, const std::vector<std::string>& fields, bool& ended);
    void AddPointFromPair(gobRec* obj, const std::string& first, const std::string& second);
    void AppendVertex(gobRec* obj, double x, double y);
    void AddNamedPoint(const std::string& pointName, double x, double y);
    void SetReferenceDirection();
    void AdjustTraverse(gobRec* obj);
    void FinishObject(gobRec* obj);
    double AngleDegrees(double value) const;
    double ToMetres(double value) const;
    double FromMetres(double metres) const;

    // Writing (niReadXY_write.cpp).
    std::string FormatNumber(double value) const;
    double AngleOut(double degrees) const;
    std::string NumberPair(const gobNodeRec& vertex, const gobNodeRec* previous);

    std::vector<TxyNamedPoint> m_namedPoints;
    // Where the lines the log was told of begin.
    std::set<int64_t> m_reportedLines;
    // The bearing of the last leg of an angle traverse, degrees.
    double m_legBearing = 0;
    // The writer's previous leg bearing of an angle traverse, degrees.
    double m_writerLegBearing = 180;
    double m_outRef1X = 0, m_outRef1Y = 0, m_outRef2X = 0, m_outRef2Y = 0; // metres
};

// A number of the format: D, D:M or D:M:S, each part a decimal with a point; blanks round it and
// an empty text read 0, as does a text that is no number. A leading minus negates the whole
// number (-10:30 is -10.5); otherwise each part keeps its own sign (10:-30 is 9.5).
double XyNumber(const std::string& text);
