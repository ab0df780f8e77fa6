// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nHitTexts.h"

#include "base/nUnits.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how found map objects are turned into text: link values into document paths, parameter
// templates into argument lists, objects into blocks of a result file, and hits into a readable
// report. The template and report cases hand the polygon facts built here to HitParameters or
// HitReportText, while the result file case parses real objects and lets FactsOfHitObject measure
// them first. The label holds quotes and the file name a blank, so that a slip in quoting or
// splitting shows in the expected texts.
THitFacts Facts(const std::string& id) {
    THitFacts facts;
    facts.loaded = true;
    facts.kind = ObjectPolygon;
    facts.id = id;
    facts.label = "Oak \"old\" wood";
    facts.area = 1250.5;
    facts.length = 150;
    facts.seedX = 4750.25;
    facts.seedY = 5150;
    facts.style = 12;
    facts.styleName = "Woodland";
    facts.file = "/maps/woods file.dra";
    return facts;
}

// The extension runs from the dot over letters and digits and ends at the first other character,
// here a blank, #, quote or slash. So .docx and .jpeg are kept whole, notes/v1.2/readme is cut to
// notes/v1.2, and a value without a dot comes back unchanged.
TEST(HitDocuments, TheLinkValueIsCutBehindTheWholeExtension) {
    const struct {
        const char* value;
        const char* document;
    } rows[] = {
        {"plan.pdf page 3", "plan.pdf"},
        {"index.html#top", "index.html"},
        {"\"my file.doc\" and more", "my file.doc"},
        {"report.docx", "report.docx"},
        {"notes/v1.2/readme", "notes/v1.2"},
        {"README", "README"},
        {"photo.jpeg", "photo.jpeg"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DocumentOfLinkValue(row.value), row.document) << row.value;
}

TEST(HitParameterTemplates, TokensItemsAndTheHitCountsBecomeArguments) {
    const THitFacts facts = Facts("A12");
    const struct {
        const char* text;
        std::vector<std::string> arguments;
    } rows[] = {
        {"<ID>,ID,Area", {"A12", "HITS=3", "HIT=2", "ID=A12", "AREA=1250.50"}},
        {"<id> <hectares>", {"A12", "0.12505"}},
        {"sylvaline 3",
         {"A12", "Oak \"old\" wood", "1250.5", "150", "4750.25", "5150", "/maps/woods file.dra"}},
        {"report <LABEL>,Seed point,Length,Style,Style name,File name,Unknown",
         {"report Oak \"old\" wood", "HITS=3", "HIT=2", "SEED X=4750.250000", "SEED Y=5150.000000",
          "LENGTH=150.00", "STYLE=12", "STYLE NAME=Woodland", "FILE NAME=/maps/woods file.dra"}},
        {"<nothing> <style>", {"<NOTHING>", "12"}},
        {"<area> <seed", {"1250.5"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HitParameters(row.text, facts, 3, 2, 0), row.arguments) << row.text;
}

TEST(HitParameterTemplates, AnIdWithQuotesAndBlanksStaysOneArgument) {
    THitFacts facts = Facts("x\" \"y z");
    // The template's own quotes go while those in the id stay, so splitting has to follow the
    // blanks of the template and not those of the inserted value.
    EXPECT_EQ(HitParameters("\"<ID>\" <STYLE>", facts, 1, 1, 0),
              (std::vector<std::string>{"x\" \"y z", "12"}));
    EXPECT_EQ(HitParameters("<ID>,Window handle", facts, 1, 1, 77),
              (std::vector<std::string>{"x\" \"y z", "HITS=1", "HIT=1", "WINDOW HANDLE=77"}));
}

TEST(HitFile, BlocksCarryTheTypeAndTheItemsInTheirOrder) {
    // Two chains of 50 and 10 units: 0,0 to 30,40 is a 3-4-5 triangle, so the length is 60.
    gobRecPtr line = ObjectFromText(ObjectLine, "0 0, 30 40; 100 100, 100 110");
    SetObjectString(line->id, "L7");
    SetObjectString(line->name, "Fence");
    RecalcObjectExtents(line.get());
    const THitFacts lineFacts = FactsOfHitObject(*line, "L7", "lines.dra");
    gobRecPtr point = ObjectFromText(ObjectPoint, "12.5 7.25");
    RecalcObjectExtents(point.get());
    const THitFacts pointFacts = FactsOfHitObject(*point, "S1", "points.dra");
    // A 10 by 10 square with a 2 by 2 hole gives 100 - 4 = 96; the second chain also turns the
    // type into polygon with islands.
    gobRecPtr islands = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 2 4, 4 4, 4 2, 2 2");
    RecalcObjectExtents(islands.get());
    const THitFacts islandFacts = FactsOfHitObject(*islands, "P1", "parcels.dra");

    const std::string text =
        HitFileHeader(3) +
        HitFileBlock(1, *line, lineFacts, {"id", "label", "length", "file name", "geometry", "area"}) +
        HitFileBlock(2, *point, pointFacts, {"geometry", "xy"}) +
        HitFileBlock(3, *islands, islandFacts, {"area", "id"});
    EXPECT_EQ(text, "[result]\n"
                    "objects=3\n"
                    "\n"
                    "[object 1]\n"
                    "type=line\n"
                    "id=L7\n"
                    "label=Fence\n"
                    "length=60.000\n"
                    "file name=lines.dra\n"
                    "vertices=4\n"
                    "1=0.000,0.000\n"
                    "2=30.000,40.000  end of loop\n"
                    "3=100.000,100.000\n"
                    "4=100.000,110.000\n"
                    "area=0.000\n"
                    "\n"
                    "[object 2]\n"
                    "type=point\n"
                    "vertices=1\n"
                    "1=12.500,7.250\n"
                    "seed coordinate=12.500,7.250\n"
                    "\n"
                    "[object 3]\n"
                    "type=polygon with islands\n"
                    "area=96.000\n"
                    "id=P1\n"
                    "\n");
}

TEST(HitReport, OneHitHasNoCountAndNoTotals) {
    THitFacts facts = Facts("A12");
    const std::string text = HitReportText({facts});
    EXPECT_EQ(text, "ID: A12\n"
                    "Display label: Oak \"old\" wood\n"
                    "Object type: Polygon\n"
                    "Area: " +
                        AreaTextWithUnit(1250.5) +
                        "\n"
                        "Perimeter: " +
                        GroundLengthTextWithUnit(150) +
                        "\n"
                        "Style: 12  (Woodland)");
}

TEST(HitReport, SeveralHitsAreCountedAndTheirAreasAndLengthsSummed) {
    std::vector<THitFacts> hits;
    for (const double area : {100.0, 250.0, 650.0}) {
        THitFacts facts = Facts("P" + std::to_string(hits.size() + 1));
        facts.area = area;
        facts.length = 40;
        hits.push_back(facts);
    }
    // No area or length is set here, and the totals expect none from it: 100 + 250 + 650 = 1000
    // and 3 * 40 = 120, while the count is 4.
    THitFacts quarry;
    quarry.id = "Q1";
    quarry.label = "Pit";
    quarry.quarrybook = true;
    hits.push_back(quarry);
    const std::string text = HitReportText(hits);
    EXPECT_EQ(text.rfind("Objects found: 4\n\nID: P1\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nID: Q1\nDisplay label: Pit\n"), std::string::npos) << text;
    const std::string totals =
        "\nTotal area: " + AreaTextWithUnit(1000) + "\nTotal length: " + GroundLengthTextWithUnit(120);
    // Without this check a shorter text would make the unsigned subtraction below wrap and substr
    // throw.
    ASSERT_GE(text.size(), totals.size());
    EXPECT_EQ(text.substr(text.size() - totals.size()), totals);
}

} // namespace
