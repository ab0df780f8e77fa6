// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nLfnIndex.h"

#include "styles/nEmf.h"

#include <QTreeWidget>

#include <cmath>

namespace {

// Turns an index tree into printable pages in three steps: the tree is flattened into lines, the
// lines are given positions, and the positioned texts are drawn on page metafiles. LayOutIndexTree
// draws nothing and gets text widths from a function passed in; IndexTreePages supplies one that
// measures on a spare metafile. The font height is also the line step, so changing it alters both.
constexpr int kFontHeight = 30;

platform::FontSpec IndexFont(bool bold, bool italic) {
    platform::FontSpec font;
    font.face = "Arial";
    font.height = kFontHeight;
    font.weight = bold ? 700 : 400;
    font.italic = italic;
    return font;
}

// Adds a node before its children, depth first. The flag concerns siblings only, so a last node
// that has children gets its space straight after its own line, ahead of them.
void AddLines(const QTreeWidgetItem* node, bool last, std::vector<TindexLine>& lines) {
    lines.push_back(TindexLine{node->text(0).toStdString(), last});
    for (int child = 0; child < node->childCount(); ++child)
        AddLines(node->child(child), child == node->childCount() - 1, lines);
}

} // namespace

TindexPageGeometry IndexPageGeometry(double paperWidthMm, double paperHeightMm) {
    TindexPageGeometry page;
    // The margin is the height in millimetres less 50, used as tenths. Paper of 210 by 297 gives
    // margin 247, usable width 1606, usable height 2476 and column width 763.
    page.margin = static_cast<int>(std::lround(paperHeightMm - 50));
    page.usableWidth = static_cast<int>(std::lround(paperWidthMm * 10)) - 2 * page.margin;
    page.usableHeight = static_cast<int>(std::lround(paperHeightMm * 10)) - 2 * page.margin;
    page.columnWidth = static_cast<int>(std::lround((page.usableWidth - 80) / 2.0));
    return page;
}

std::vector<TindexLine> IndexTreeLines(const QTreeWidget& tree) {
    std::vector<TindexLine> lines;
    for (int top = 0; top < tree.topLevelItemCount(); ++top)
        AddLines(tree.topLevelItem(top), top == tree.topLevelItemCount() - 1, lines);
    return lines;
}

std::vector<TindexPlacement> LayOutIndexTree(const std::vector<TindexLine>& lines, double paperWidthMm,
                                             double paperHeightMm,
                                             const std::function<int(const std::string&, bool, bool)>& textWidth,
                                             const std::function<bool()>& aborted) {
    std::vector<TindexPlacement> placed;
    const TindexPageGeometry geometry = IndexPageGeometry(paperWidthMm, paperHeightMm);
    const int m = geometry.margin;
    int page = 0, column = 0, y = m;
    // A page begins only when a line needs it, so an empty list gives no placements and a text
    // ending exactly with a page adds no blank one.
    bool pageBegun = false;
    // On 210 by 297 paper the columns start at 247 and 1050, which leaves 40 between them.
    const auto columnStart = [&] { return m + static_cast<int>(std::lround(column * geometry.usableWidth / 2.0)); };
    const auto finishPage = [&] {
        placed.push_back(TindexPlacement{page, m + geometry.columnWidth,
                                         static_cast<int>(std::lround(paperHeightMm * 10 - m + 30)),
                                         std::to_string(page + 1), false, false});
        ++page;
        pageBegun = false;
    };
    for (const TindexLine& line : lines) {
        // An empty function means no abort check. After an abort, a page already begun still gets
        // its number below.
        if (aborted && aborted())
            break;
        if (!pageBegun) {
            pageBegun = true;
            column = 0;
            y = m;
        }
        const size_t comma = line.text.find(',');
        const bool entry = comma != std::string::npos;
        const int x = entry ? columnStart() + 50 : columnStart();
        const int limit = entry ? geometry.columnWidth - 50 : geometry.columnWidth;
        const std::string label = entry ? line.text.substr(0, comma + 1) : line.text;
        placed.push_back(TindexPlacement{page, x, y, label, !entry, false});
        const int width = textWidth(label, !entry, false);
        // The page number starts seven characters after the first comma: "Zoom, page 12" gives the
        // label "Zoom," and the number "12". The size check keeps substr from throwing on a
        // shorter text.
        if (entry && width <= limit && comma + 7 <= line.text.size())
            placed.push_back(TindexPlacement{page, x + width + 10, y, line.text.substr(comma + 7), false, true});
        y += kFontHeight;
        if (line.lastInGroup)
            y += 10;
        // Checked after the line is placed, so a line may start as low as the limit and reach past
        // it. With 2723 as the limit and no group spaces, a column takes 83 lines, the last at
        // 2707.
        if (y > m + geometry.usableHeight) {
            if (column == 0) {
                column = 1;
                y = m;
            } else {
                finishPage();
            }
        }
    }
    if (pageBegun)
        finishPage();
    return placed;
}

std::vector<std::unique_ptr<Temf>> IndexTreePages(const std::vector<TindexLine>& lines, double paperWidthMm,
                                                  double paperHeightMm, const std::function<bool()>& aborted) {
    std::vector<std::unique_ptr<Temf>> pages;
    // Used only for measuring and never returned; it has the paper size of the real pages so that
    // widths agree with them.
    Temf measure;
    measure.SetWidthMm(paperWidthMm);
    measure.SetHeightMm(paperHeightMm);
    const auto width = [&measure](const std::string& text, bool bold, bool italic) {
        TmyCanvas& canvas = measure.Canvas();
        canvas.SelectFont(IndexFont(bold, italic));
        return EmfTextWidth(canvas, text);
    };
    for (const TindexPlacement& place : LayOutIndexTree(lines, paperWidthMm, paperHeightMm, width, aborted)) {
        // Placements come in page order, so this adds a page when its first text arrives.
        while (static_cast<int>(pages.size()) <= place.page) {
            auto page = std::make_unique<Temf>();
            page->SetWidthMm(paperWidthMm);
            page->SetHeightMm(paperHeightMm);
            pages.push_back(std::move(page));
        }
        TmyCanvas& canvas = pages[static_cast<size_t>(place.page)]->Canvas();
        canvas.SelectFont(IndexFont(place.bold, place.italic));
        canvas.SetTextColour(0);
        canvas.TextOut(place.x, place.y, place.text);
    }
    // Closing waits for the last placement, because a page's number is drawn after its lines.
    for (auto& page : pages)
        page->CloseCanvas();
    return pages;
}
