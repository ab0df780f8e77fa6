// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class Temf;

// The book viewer's index tree laid out as two-column pages for printing. Lengths are tenths of
// a millimetre from the page's top-left corner; text is "Arial" 3 mm high. A node text with a
// comma is an entry (its label up to the comma, its page number in italic beside it, or no page
// number when the label is wider than the column); one without is a bold heading.
struct TindexLine {
    std::string text;
    bool lastInGroup = false; // no next sibling: a little space follows
};

struct TindexPlacement {
    int page = 0; // from 0
    int x = 0;
    int y = 0;
    std::string text;
    bool bold = false;
    bool italic = false;
};

struct TindexPageGeometry {
    int margin = 0;
    int usableWidth = 0;
    int usableHeight = 0;
    int columnWidth = 0;
};
TindexPageGeometry IndexPageGeometry(double paperWidthMm, double paperHeightMm);

// The tree's nodes in tree order.
std::vector<TindexLine> IndexTreeLines(const QTreeWidget& tree);

// Places every line (each once, in order) until `aborted` answers true; `textWidth` measures a
// text in tenths of a millimetre in the style given. Page numbers (from 1) are placements too.
std::vector<TindexPlacement> LayOutIndexTree(const std::vector<TindexLine>& lines, double paperWidthMm,
                                             double paperHeightMm,
                                             const std::function<int(const std::string&, bool bold, bool italic)>& textWidth,
                                             const std::function<bool()>& aborted);

// The pages as page metafiles of the paper size, ready for the printer.
std::vector<std::unique_ptr<Temf>> IndexTreePages(const std::vector<TindexLine>& lines, double paperWidthMm,
                                                  double paperHeightMm, const std::function<bool()>& aborted);
