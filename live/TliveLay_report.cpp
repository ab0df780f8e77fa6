// SPDX-License-Identifier: GPL-3.0-or-later
// The live layer's report by style: counts, lengths and areas per style number, as "report.txt",
// its drawing in the report lists, its saving as a table, and the one-line summary.
#include "live/TliveLay.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "live/nLiveReport.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "styles/nStyleFile.h"
#include "vector/bPoly.h"

#include <QListWidget>

#include <map>

namespace {

// Stands in the style field for objects that carry their own style. Being below zero, it fails the
// 0 to 65535 check in SplitReportLine, so no style name is looked up for it.
constexpr int kOwnStyle = -1;
constexpr int kReportPickSlot = 5;
// Pixels from the left edge of a row to its count. The measure is placed from the right edge
// instead, so the two columns don't depend on each other's width.
constexpr int kCountColumn = 150;
constexpr int kMeasureMargin = 5;

// The running sums of one style number, or of the own-style objects together. One entry serves the
// three object kinds at once, so a style used by both lines and polygons has both counts set. Area
// grows only with polygons and length only with lines.
struct TstyleTotals {
    int32_t polygons = 0;
    int32_t lines = 0;
    int32_t points = 0;
    double area = 0;
    double length = 0;
};

// One entry per style number met. A map rather than a table up to the highest number: one
// stray number in a damaged file must not make a table of billions of rows.
using TstyleTable = std::map<int32_t, TstyleTotals>;

std::string Number(int32_t value) {
    return std::to_string(value);
}

// The lines of one object kind: its heading before the first numbered style that has it, one
// line per style, the own-style line and the total (only after a numbered style).
void AddKindLines(const TstyleTable& table, const TstyleTotals& own, const char* heading, const char* kind,
                  int32_t TstyleTotals::*count, double TstyleTotals::*measure, int decimals,
                  std::string& text) {
    int32_t totalCount = 0;
    double totalMeasure = 0;
    bool numbered = false;
    for (const auto& entry : table) {
        const TstyleTotals& totals = entry.second;
        // The table is shared by the three kinds, so a style met only on lines has a count of 0 in
        // the polygon pass. It must give no line and must not bring out the heading.
        if (totals.*count == 0)
            continue;
        if (!numbered)
            text += std::string(heading) + "\r\n";
        numbered = true;
        text += std::string(kind) + "," + Number(entry.first) + "," + Number(totals.*count);
        if (measure)
            text += "," + FormatFixed(totals.*measure, decimals);
        text += "\r\n";
        totalCount += totals.*count;
        if (measure)
            totalMeasure += totals.*measure;
    }
    // The own-style line comes after the numbered ones and counts towards the same total. Two
    // polygons of style 4 and one with its own style give a total of 3.
    if (own.*count > 0) {
        text += std::string(kind) + "," + Number(kOwnStyle) + "," + Number(own.*count);
        if (measure)
            text += "," + FormatFixed(own.*measure, decimals);
        text += "\r\n";
        totalCount += own.*count;
        if (measure)
            totalMeasure += own.*measure;
    }
    // With own-style objects only, their line stands without a heading above it or a total below
    // it.
    if (!numbered)
        return;
    // The comma after the count is written even for points, which have no measure:
    // "total,point,7,". The total has 3 decimals for any measured kind, although the line rows
    // above it are written with 2.
    text += std::string("total,") + kind + "," + Number(totalCount) + ",";
    if (measure)
        text += FormatFixed(totalMeasure, 3);
    text += "\r\n";
}

// Splits at each comma and keeps empty fields, so "total,point,7," gives four fields, the last one
// empty. An empty line gives one empty field, which is why callers may read fields[0] without a
// check.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

bool IsHeading(const std::string& line) {
    return line == "polygons" || line == "lines" || line == "points";
}

// Meant for lines that IsHeading has accepted: whatever is neither "polygons" nor "lines" gets the
// text for points.
std::string HeadingText(const std::string& line) {
    if (line == "polygons")
        return TextOfId(8627, "Polygons");
    if (line == "lines")
        return TextOfId(8628, "Lines");
    return TextOfId(8629, "Points");
}

// A line with too few fields yields 0 instead of a read past the end, so point lines and short
// lines need no special case.
double FieldNumber(const std::vector<std::string>& fields, size_t index) {
    double value = 0;
    if (index < fields.size())
        ParseReal(fields[index], value);
    return value;
}

// The rows hold the raw comma-separated report lines. DrawReportItem turns them into readable text
// only while painting, so the list can be read back here as data.
std::vector<std::string> ListLines(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int row = 0; row < list->count(); ++row)
        lines.push_back(list->item(row)->text().toStdString());
    return lines;
}

} // namespace

// Sums up the layer in one pass and then writes the lines from the sums. True does not promise a
// file: a layer without numbered styles has its old report deleted and none written.
bool TliveLay::WriteReport(const std::string& file) const {
    TstyleTable table;
    TstyleTotals own;
    bool numbered = false;
    ForEachObject([&](const gobRec& object, int64_t) {
        // The kinds counted are 1 for lines, 2 for polygons and 3 for points. Objects of other
        // kinds don't appear in the report.
        if (object.kind != 1 && object.kind != 2 && object.kind != 3)
            return;
        TstyleTotals* totals = &own;
        if (!object.ownStyle) {
            // The first object of a style creates its entry with zero sums. A style number of 0 is
            // a numbered style like the others, since only the ownStyle flag decides.
            totals = &table[object.styleNumber];
            numbered = true;
        }
        if (object.kind == 2) {
            ++totals->polygons;
            totals->area += PolygonArea(&object).ToDouble();
        } else if (object.kind == 1) {
            ++totals->lines;
            totals->length += ObjectLength(&object).ToDouble();
        } else {
            ++totals->points;
        }
    });
    // The old report goes first. Otherwise the early return below would leave the lines of an
    // earlier state of the layer on disk.
    DeleteFileIfThere(file);
    if (!numbered)
        return true;
    std::string text;
    // The order of these calls is the order of the sections in the report. Within a section the
    // styles come out ascending, because the map is sorted by number.
    AddKindLines(table, own, "polygons", "polygon", &TstyleTotals::polygons, &TstyleTotals::area, 3, text);
    AddKindLines(table, own, "lines", "line", &TstyleTotals::lines, &TstyleTotals::length, 2, text);
    AddKindLines(table, own, "points", "point", &TstyleTotals::points, nullptr, 0, text);
    return platform::ReplaceFileContent(file, text);
}

// The cast gives null both when no report window is open and when the held window is of another
// type, and in both cases no report is written.
void TliveLay::RefreshReport() {
    auto* window = dynamic_cast<TliveReport*>(reportWindow.data());
    if (!window)
        return;
    const std::string file = TempFolder() + "report.txt";
    // A report that cannot be written leaves the list as it was.
    if (WriteReport(file))
        window->Reload(file);
}

// Clears the pointer only if it still holds this very window, so the closing of some other window
// doesn't cut off the current one.
void TliveLay::ForgetWindow(const QWidget* window) {
    if (window && reportWindow.data() == window)
        reportWindow = nullptr;
}

// Takes a style line without its kind. "polygon,4,2,10.5" arrives as kind "polygon" and rest
// "4,2,10.5", so the style is field 0, the count field 1 and the measure field 2.
void TliveLay::SplitReportLine(const std::string& kind, const std::string& rest, std::string& measure,
                               std::string& countText, std::string& styleText) const {
    const std::vector<std::string> fields = Fields(rest);
    const std::string style = fields.empty() ? std::string() : fields[0];
    std::string name;
    double number = 0;
    // The range check protects the cast to 16 bits: 70000 would otherwise wrap to 4464 and fetch
    // the name of another style.
    if (ParseReal(style, number) && number >= 0 && number <= 65535)
        ReadStyleName(styleSetFile, static_cast<uint16_t>(number), name);
    // ReportTableText finds the name again by looking for these three blanks, so the separator
    // must be changed in both places together.
    styleText = style + "   " + name;
    const std::string count = fields.size() > 1 ? fields[1] : std::string();
    if (count == "1") {
        const int id = kind == "polygon" ? 21 : kind == "line" ? 20 : 8630;
        countText = "1 " + TextOfId(id, kind == "polygon" ? "Polygon" : kind == "line" ? "Line" : "Point");
    } else {
        const int id = kind == "polygon" ? 8627 : kind == "line" ? 8628 : 8629;
        countText = count + " " +
                    TextOfId(id, kind == "polygon" ? "Polygons"
                                 : kind == "line"  ? "Lines"
                                                   : "Points");
    }
    // Cleared first because points set no measure, and a text left in the caller's string would be
    // shown as theirs.
    measure.clear();
    if (kind == "polygon")
        measure = AreaTextWithIniUnit(parentProject, FieldNumber(fields, 2));
    else if (kind == "line")
        measure = GroundLengthTextWithIniUnit(parentProject, FieldNumber(fields, 2));
}

void TliveLay::DrawReportItem(const QListWidget* list, int index, int state, platform::DeviceContext& dc,
                              const platform::CanvasRect& rectangle) const {
    (void)state;
    // The index is checked before item() is used, because an index outside the list has no item to
    // take a text from.
    if (!list || index < 0 || index >= list->count())
        return;
    const std::string line = list->item(index)->text().toStdString();
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextColour(BaseBlack);
    if (IsHeading(line)) {
        SelectNewBrush(dc, BasePaleCyan);
        FillRect(dc, rectangle);
        SelectNewPen(dc, BaseBlack);
        MoveTo(dc, rectangle.left, rectangle.top);
        dc.LineTo(rectangle.right, rectangle.top);
        dc.TextOut(rectangle.left + 1, rectangle.top + 2, HeadingText(line));
        RestoreWhiteBrush(dc);
        return;
    }
    RestoreWhiteBrush(dc);
    FillRect(dc, rectangle);
    const std::vector<std::string> fields = Fields(line);
    std::string measure, countText, styleText;
    // A total line has the word "total" in front of the kind, so its count is field 2 and its
    // measure field 3, one further than in the rest handed to SplitReportLine.
    if (fields[0] == "total") {
        const std::string kind = fields.size() > 1 ? fields[1] : std::string();
        countText = fields.size() > 2 ? fields[2] : std::string();
        if (kind == "polygon")
            measure = AreaTextWithIniUnit(parentProject, FieldNumber(fields, 3));
        else if (kind == "line")
            measure = GroundLengthTextWithIniUnit(parentProject, FieldNumber(fields, 3));
    } else {
        const size_t comma = line.find(',');
        SplitReportLine(fields[0], comma == std::string::npos ? std::string() : line.substr(comma + 1),
                        measure, countText, styleText);
        dc.TextOut(rectangle.left + 1, rectangle.top + 2, TextOfId(10281, "Style") + " " + styleText);
    }
    dc.TextOut(rectangle.left + kCountColumn, rectangle.top + 2, countText);
    // The text width is taken off the right edge, so measures of different lengths line up at
    // their ends.
    if (!measure.empty())
        dc.TextOut(rectangle.right - kMeasureMargin - dc.TextWidth(measure), rectangle.top + 2, measure);
}

// Turns report lines into comma-separated rows under a fixed header. The measures are converted to
// the configured unit as on screen, while counts and style numbers are copied from the raw fields.
std::string TliveLay::ReportTableText(const std::vector<std::string>& lines) const {
    std::string text = "type,style number,style name,number,area or length\r\n";
    std::string type;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        if (IsHeading(line)) {
            // Dropping the last letter turns "polygons" into "polygon". The type is kept for the
            // rows that follow, and the heading gives no row of its own.
            type = line.substr(0, line.size() - 1);
            continue;
        }
        const std::vector<std::string> fields = Fields(line);
        if (fields[0] == "total") {
            std::string measure;
            if (type == "polygon")
                measure = AreaTextWithIniUnit(parentProject, FieldNumber(fields, 3));
            else if (type == "line")
                measure = GroundLengthTextWithIniUnit(parentProject, FieldNumber(fields, 3));
            // The style number is left empty and "total" stands in the name column, so the row
            // keeps the five columns of the header.
            text +=
                type + ",,total," + (fields.size() > 2 ? fields[2] : std::string()) + "," + measure + "\r\n";
            continue;
        }
        std::string measure, countText, styleText;
        const size_t comma = line.find(',');
        SplitReportLine(fields[0], line.substr(comma + 1), measure, countText, styleText);
        std::string name;
        // What follows the first three blanks is the style name. For "-1" and three blanks nothing
        // follows, and the name is empty.
        const size_t gap = styleText.find("   ");
        if (gap != std::string::npos)
            name = styleText.substr(gap + 3);
        text += type + "," + (fields.size() > 1 ? fields[1] : std::string()) + "," + name + "," +
                (fields.size() > 2 ? fields[2] : std::string()) + "," + measure + "\r\n";
    }
    return text;
}

// Asks first, then for the file name; declining or giving no file ends it with nothing written.
void TliveLay::SaveReport() {
    platform::MessageBoxRequest request;
    request.caption = "Confirm";
    request.text = "Save report";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return;
    std::string file;
    if (!ChooseSaveFile(kReportPickSlot, file, "txt"))
        return;
    std::vector<std::string> lines;
    // An open report window supplies the lines, so the saved table matches what is on screen.
    // Without one, the last report.txt is read as it stands, not written anew.
    if (auto* window = dynamic_cast<TliveReport*>(reportWindow.data())) {
        lines = ListLines(window->ReportList);
    } else {
        lines = ReadReportLines(TempFolder() + "report.txt");
    }
    if (!platform::ReplaceFileContent(file, ReportTableText(lines)))
        InformUser("The report could not be saved to " + file);
}

// An empty layer also gets a file, with a sentence in place of the count. The result is that of
// the file write.
bool TliveLay::WriteSummary(const std::string& file) const {
    const int count = ObjectCount();
    const std::string line =
        count > 0 ? std::to_string(count) + " objects in live layer" : "The live layer is empty";
    return platform::ReplaceFileContent(file, line + "\r\n");
}
