// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nHitTexts.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Process.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"

#include <cctype>

namespace {

// Numbers put into parameters carry as many decimals as they need, up to this many.
constexpr int kTokenDecimals = 10;
// Object texts stand in the split template as these markers until the words are known.
constexpr char kMarker = '\x01';

std::string Fixed3(double x) {
    return FormatFixed(x, 3);
}

// The negative count asks for at most that many decimals, with no padding, unlike Fixed3.
std::string Needed(double x) {
    return FormatReal(-kTokenDecimals, x);
}

// Only a to z change, whatever the locale, so bytes of accented letters stay as they are.
std::string UpperText(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IsExtensionCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

// The value of one token; `text` says whether it is an object text (which may hold anything)
// rather than a number.
bool TokenValue(const std::string& token, const THitFacts& facts, std::string& value, bool& text) {
    // Names are compared in upper case, so the caller must raise the token first. For an unknown
    // name `value` is left untouched and false is returned.
    text = false;
    if (token == "ID") {
        value = facts.id;
        text = true;
    } else if (token == "LABEL") {
        value = facts.label;
        text = true;
    } else if (token == "FILE") {
        value = facts.file;
        text = true;
    } else if (token == "AREA") {
        value = Needed(facts.area);
    } else if (token == "HECTARES") {
        // The area is taken in square metres: 25000 gives 2.5.
        value = Needed(facts.area / 10000);
    } else if (token == "LENGTH") {
        value = Needed(facts.length);
    } else if (token == "STYLE") {
        value = std::to_string(facts.style);
    } else if (token == "SEED") {
        // The two numbers are joined by a blank and are not marked as text, so an unquoted seed
        // token splits into two parameters.
        value = Needed(facts.seedX) + " " + Needed(facts.seedY);
    } else {
        return false;
    }
    return true;
}

// Token expansion where object texts become numbered markers, kept in `texts`.
std::string ExpandWithMarkers(const std::string& text, const THitFacts& facts,
                              std::vector<std::string>* texts) {
    // The text is walked once and inserted values are not scanned again, so a label that itself
    // contains "<AREA>" comes out as it is.
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('<', at);
        if (open == std::string::npos) {
            result += text.substr(at);
            break;
        }
        result += text.substr(at, open - at);
        const size_t close = text.find('>', open);
        // An opening bracket that is never closed ends the expansion, and the text from it on is
        // dropped.
        if (close == std::string::npos)
            break;
        const std::string token = UpperText(text.substr(open + 1, close - open - 1));
        std::string value;
        bool isText = false;
        // Unknown tokens stay in the text, but in upper case: "<foo>" becomes "<FOO>".
        if (!TokenValue(token, facts, value, isText))
            result += "<" + token + ">";
        else if (isText && texts) {
            // The marker is the index in `texts` between two marker characters. It holds no blank
            // or quote, so a label such as "Mill Lane" cannot be torn apart when the template is
            // split into words. With no list given, the value goes in directly.
            result += kMarker + std::to_string(texts->size()) + kMarker;
            texts->push_back(value);
        } else
            result += value;
        at = close + 1;
    }
    return result;
}

// Each word is handled after splitting, so whatever blanks or quotes the object texts hold stay
// inside one parameter. Markers must come in pairs with a number between them, as
// ExpandWithMarkers writes them.
std::string ReplaceMarkers(const std::string& word, const std::vector<std::string>& texts) {
    std::string result;
    size_t at = 0;
    while (at < word.size()) {
        const size_t open = word.find(kMarker, at);
        if (open == std::string::npos) {
            result += word.substr(at);
            break;
        }
        result += word.substr(at, open - at);
        const size_t close = word.find(kMarker, open + 1);
        const size_t index = std::stoul(word.substr(open + 1, close - open - 1));
        result += index < texts.size() ? texts[index] : std::string();
        at = close + 1;
    }
    return result;
}

// A folder token at the start; any other text in angle brackets there is a hit token.
bool StartsWithFolderToken(const std::string& text) {
    // The test looks at the very start of the text and ignores case. "<id>" and the other hit
    // tokens fail it and so are kept from the folder expansion.
    const std::string lower = LowerText(text);
    for (const char* token : {"<base>", "<configdir>", "<tempdir>", "<appdata>", "<windisk>"})
        if (lower.rfind(token, 0) == 0)
            return true;
    return false;
}

} // namespace

// Figures that don't apply to the object keep their defaults. The style name is not filled in
// here; a caller that wants it in the report or the parameters must set it.
THitFacts FactsOfHitObject(const gobRec& object, const std::string& id, const std::string& file) {
    THitFacts facts;
    facts.loaded = true;
    facts.kind = object.kind;
    facts.id = id;
    facts.label = GetObjectLongString(object.name);
    if (object.kind == ObjectPolygon)
        facts.area = PolygonArea(&object).ToDouble();
    // For a polygon this length is its perimeter, which the report shows under that name.
    if (object.kind == ObjectLine || object.kind == ObjectPolygon)
        facts.length = ObjectLength(&object).ToDouble();
    long double x = 0, y = 0;
    // An object without a label point keeps the default seed.
    if (ObjectLabelPoint(&object, x, y)) {
        facts.seedX = static_cast<double>(x);
        facts.seedY = static_cast<double>(y);
    }
    // An object may have no nodes at all, so the first one is tested before use.
    if (object.first) {
        facts.firstX = object.first->x.ToDouble();
        facts.firstY = object.first->y.ToDouble();
    }
    facts.style = object.styleNumber;
    facts.file = file;
    return facts;
}

// The report is collected as lines and joined at the end, so it has no newline after the last
// line. The count at the top and the totals at the bottom appear only for two or more hits.
std::string HitReportText(const std::vector<THitFacts>& hits) {
    std::vector<std::string> lines;
    const bool several = hits.size() > 1;
    if (several) {
        lines.push_back("Objects found: " + std::to_string(hits.size()));
        lines.emplace_back();
    }
    double totalArea = 0, totalLength = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        const THitFacts& hit = hits[i];
        if (i > 0)
            lines.emplace_back();
        lines.push_back("ID: " + hit.id);
        // These hits give just an id and a label, whether loaded or not, so this test must come
        // before the one on `loaded`.
        if (hit.quarrybook) {
            lines.push_back("Display label: " + hit.label);
            continue;
        }
        // Without a loaded object there are no facts to show beyond the id, and nothing is added
        // to the totals.
        if (!hit.loaded)
            continue;
        lines.push_back("Display label: " + hit.label);
        if (hit.kind == ObjectLine) {
            lines.push_back("Object type: Line");
            lines.push_back("Length: " + GroundLengthTextWithUnit(hit.length));
            totalLength += hit.length;
        } else if (hit.kind == ObjectPolygon) {
            lines.push_back("Object type: Polygon");
            lines.push_back("Area: " + AreaTextWithUnit(hit.area));
            lines.push_back("Perimeter: " + GroundLengthTextWithUnit(hit.length));
            totalArea += hit.area;
            // Perimeters count towards the total length together with lines: a line of 100 and a
            // polygon with a perimeter of 40 give 140.
            totalLength += hit.length;
        } else if (hit.kind == ObjectPoint) {
            lines.push_back("Object type: Point");
            lines.push_back("X ordinate : " + GroundLengthText(hit.firstX));
            lines.push_back("Y ordinate : " + GroundLengthText(hit.firstY));
        }
        lines.push_back("Style: " + std::to_string(hit.style) + "  (" + hit.styleName + ")");
    }
    if (several) {
        lines.emplace_back();
        // A total of zero is left out, so a report on points alone ends without totals.
        if (totalArea > 0)
            lines.push_back("Total area: " + AreaTextWithUnit(totalArea));
        if (totalLength > 0)
            lines.push_back("Total length: " + GroundLengthTextWithUnit(totalLength));
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += lines[i];
    }
    return text;
}

std::string HitFileHeader(size_t count) {
    return "[result]\nobjects=" + std::to_string(count) + "\n\n";
}

// The items decide which lines are written and in what order. They must match in lower case
// exactly; an unknown item adds nothing, and a repeated one is written again.
std::string HitFileBlock(int number, const gobRec& object, const THitFacts& facts,
                         const std::vector<std::string>& items) {
    std::string text = "[object " + std::to_string(number) + "]\n";
    // An object of another kind gets no type line, but its items are still written.
    if (object.kind == ObjectLine)
        text += "type=line\n";
    else if (object.kind == ObjectPolygon)
        text += (object.flags & ObjectSeveralParts) != 0 ? "type=polygon with islands\n" : "type=polygon\n";
    else if (object.kind == ObjectPoint)
        text += "type=point\n";
    for (const std::string& item : items) {
        if (item == "id") {
            text += "id=" + facts.id + "\n";
        } else if (item == "label") {
            text += "label=" + facts.label + "\n";
        } else if (item == "area") {
            text += "area=" + Fixed3(facts.area) + "\n";
        } else if (item == "length") {
            text += "length=" + Fixed3(facts.length) + "\n";
        } else if (item == "xy") {
            text += "seed coordinate=" + Fixed3(facts.seedX) + "," + Fixed3(facts.seedY) + "\n";
        } else if (item == "file name") {
            text += "file name=" + facts.file + "\n";
        } else if (item == "geometry") {
            if (object.kind == ObjectLine || object.kind == ObjectPolygon) {
                // The count comes from the object, while the numbered lines come from walking its
                // node list, starting at 1.
                text += "vertices=" + std::to_string(object.count) + "\n";
                int k = 0;
                for (const gobNodeRec* node = object.first.get(); node; node = node->next.get()) {
                    text += std::to_string(++k) + "=" + Fixed3(node->x.ToDouble()) + "," +
                            Fixed3(node->y.ToDouble());
                    // The mark closes one ring, which lets a reader of the file separate the
                    // islands of a polygon from its outline.
                    if ((node->flag & NodePenUp) != 0)
                        text += "  end of loop";
                    text += "\n";
                }
            } else if (object.kind == ObjectPoint && object.first) {
                text += "vertices=1\n1=" + Fixed3(object.first->x.ToDouble()) + "," +
                        Fixed3(object.first->y.ToDouble()) + "\n";
            }
        }
    }
    // The empty line sets the block off from the next section.
    return text + "\n";
}

std::string DocumentOfLinkValue(const std::string& value) {
    if (!value.empty() && value.front() == '"') {
        // Inside quotes the document ends at the next quote, and what follows is ignored. If the
        // closing quote is missing, all the rest is the document.
        const size_t close = value.find('"', 1);
        return close == std::string::npos ? value.substr(1) : value.substr(1, close - 1);
    }
    // Without quotes the end is found from the last dot, so blanks in the name survive: "my
    // plan.pdf /p" gives "my plan.pdf". A dot in a later word moves the end: "a.pdf b.txt" comes
    // back whole.
    const size_t stop = value.rfind('.');
    if (stop == std::string::npos)
        return value;
    size_t end = stop + 1;
    while (end < value.size() && IsExtensionCharacter(value[end]))
        ++end;
    return value.substr(0, end);
}

// The values go straight into the text without markers, so splitting the result into words would
// also split a label at its blanks.
std::string ExpandHitTokens(const std::string& text, const THitFacts& facts) {
    return ExpandWithMarkers(text, facts, nullptr);
}

// The order of the steps matters: the folder macro is expanded first, then object texts become
// markers, then the words are split, and only then are the texts put back.
std::vector<std::string> HitParameters(const std::string& parameterText, const THitFacts& facts, int hitCount,
                                       int hitNumber, uintptr_t windowHandle) {
    // Everything up to the first comma is the template and the rest is the item list, so the
    // template itself cannot contain a comma.
    const size_t comma = parameterText.find(',');
    std::string templateText = parameterText.substr(0, comma);
    std::string items = comma == std::string::npos ? std::string() : parameterText.substr(comma + 1);
    // This name stands for a fixed template; the quotes in it keep an empty id, label or file name
    // as a parameter of its own.
    if (LowerText(templateText) == "sylvaline 3")
        templateText = "\"<id>\" \"<label>\" <area> <length> <seed> \"<file>\"";
    if (StartsWithFolderToken(templateText))
        templateText = ExpandFolderMacro(templateText);
    std::vector<std::string> texts;
    std::string expanded = ExpandWithMarkers(templateText, facts, &texts);
    std::vector<std::string> arguments;
    // A list of blanks counts as none, so no HITS and HIT parameters are added for it.
    const bool itemsFollow = !BasicTrimBlanks(items).empty();
    // With items following, a template that doesn't start with a quote is one parameter, blanks
    // included: "plan <id>" for id 7 gives "plan 7". Without items it is split into "plan" and
    // "7".
    if (itemsFollow && !expanded.empty() && expanded.front() != '"')
        arguments.push_back(ReplaceMarkers(expanded, texts));
    else
        for (const std::string& word : platform::SplitCommandLine(expanded))
            arguments.push_back(ReplaceMarkers(word, texts));
    if (!itemsFollow)
        return arguments;
    arguments.push_back("HITS=" + std::to_string(hitCount));
    arguments.push_back("HIT=" + std::to_string(hitNumber));
    // SplitFirstComma has to take the item off the front of `items`, or the loop would not end.
    // The names here are matched with their capitals, unlike those of HitFileBlock, and unknown
    // ones are skipped.
    while (!items.empty()) {
        const std::string item = SplitFirstComma(items);
        if (item == "ID") {
            arguments.push_back("ID=" + facts.id);
        } else if (item == "Seed point") {
            // Decimals are fixed here, six for the seed and two for area and length, so 1234.5 is
            // passed as "AREA=1234.50", whereas the <area> token gives 1234.5.
            arguments.push_back("SEED X=" + FormatFixed(facts.seedX, 6));
            arguments.push_back("SEED Y=" + FormatFixed(facts.seedY, 6));
        } else if (item == "Area") {
            arguments.push_back("AREA=" + FormatFixed(facts.area, 2));
        } else if (item == "Length") {
            arguments.push_back("LENGTH=" + FormatFixed(facts.length, 2));
        } else if (item == "Style") {
            arguments.push_back("STYLE=" + std::to_string(facts.style));
        } else if (item == "Style name") {
            arguments.push_back("STYLE NAME=" + facts.styleName);
        } else if (item == "File name") {
            arguments.push_back("FILE NAME=" + facts.file);
        } else if (item == "Window handle") {
            arguments.push_back("WINDOW HANDLE=" + std::to_string(windowHandle));
        }
    }
    return arguments;
}
