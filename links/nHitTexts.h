// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct gobRec;

// The texts the on-hit actions make from what a query found: the report of the objects, the hit
// file "hit.txt" an outside program reads, the parameters a "simple program" receives, and the
// document a layer links to an object. No window and no file is touched here.

// What the actions need to know of one hit object, read once (`FactsOfHitObject`).
struct THitFacts {
    bool loaded = false;     // false: only the id is known (the object could not be read)
    bool quarrybook = false; // a data-library hit: only its id and label
    int kind = 0;
    std::string id;
    std::string label;
    double area = 0;   // polygons
    double length = 0; // lines; the outline of polygons
    double seedX = 0, seedY = 0;
    double firstX = 0, firstY = 0;
    int32_t style = 0;
    std::string styleName;
    std::string file;
};

THitFacts FactsOfHitObject(const gobRec& object, const std::string& id, const std::string& file);

// The lines of the "Data query" report, joined with "\n", lengths and areas in the units the user
// set. With more than one hit it begins with "Objects found: " and ends with the total area and
// length (each only when above 0).
std::string HitReportText(const std::vector<THitFacts>& hits);

// One block of "hit.txt" for hit `number` (from 1): "[object N]", the type line and a line per
// item of the layer's "program" value ("id", "label", "area", "length", "xy", "file name",
// "geometry"), then an empty line. Numbers carry a point and three decimals.
std::string HitFileBlock(int number, const gobRec& object, const THitFacts& facts,
                         const std::vector<std::string>& items);
// The whole file: "[result]", "objects=" and the count, an empty line, then the blocks.
std::string HitFileHeader(size_t count);

// The document named by a layer's "link-<id>" value: the text between the first two double
// quotes when it begins with one; otherwise the value up to the end of the extension after its
// last full stop, so that a page or place behind the name ("plan.pdf page 3",
// "index.html#top") is dropped and a long extension ("report.docx") is kept whole.
std::string DocumentOfLinkValue(const std::string& value);

// The arguments a "simple program" gets for one hit from a parameter text: the template (up to
// the first comma) with its "<TOKEN>"s replaced, then, when items follow, "HITS=" and "HIT="
// and one argument per item ("ID", "Seed point", "Area", "Length", "Style", "Style name",
// "File name", "Window handle"). The template is split into words as a command line is, before
// the object's texts go in, so that an id or label never makes or breaks a word.
std::vector<std::string> HitParameters(const std::string& parameterText, const THitFacts& facts, int hitCount,
                                       int hitNumber, uintptr_t windowHandle);
// The template's "<TOKEN>"s replaced by the object's values (tokens upper-cased; an unknown one
// stays, upper-cased, in its brackets; a "<" without ">" drops the rest).
std::string ExpandHitTokens(const std::string& text, const THitFacts& facts);
