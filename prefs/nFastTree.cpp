// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nFastTree.h"

#include "base/nUtils.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

// Shows a text outline with one level of children, holding child rows only while their parent is
// open. `Load` scans the file once, counting the children of each top-level line and noting where
// they start; `OpenItem` seeks there and inserts them right after the parent, and `CloseItem`
// takes them out again. `Items` is therefore the list of rows on show, which clicking and painting
// index from `TopRow`. The file must stay unchanged while it is loaded, because the noted
// positions and counts are trusted later.
constexpr int kScrollBarWidth = 16;
const QColor kSelection(172, 200, 234);

// Cuts a trailing "|<number>" off the line and answers the number (0 when none).
int32_t TakeValue(std::string& line) {
    // The last bar counts, so "A|B|12" gives the text "A|B" and the value 12.
    const size_t bar = line.rfind('|');
    if (bar == std::string::npos || bar + 1 >= line.size())
        return 0;
    const std::string digits = line.substr(bar + 1);
    // Anything but digits and minus signs after the bar makes it part of the text: "A|b" stays
    // whole with the value 0.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
        return 0;
    line.resize(bar);
    return static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
}

// The file is read in binary mode, so a carriage return stays on the line. It has to go before
// `TakeValue`, which would otherwise find a character that is not a digit and keep the number in
// the text.
void TrimLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
}

} // namespace

TFastTree::TFastTree(QWidget* owner) : QWidget(owner) {
    // Keeps 16 pixels of row for 11 of font height, so a font of 22 gives rows of 32. It is at
    // least 1 because clicks and resizing divide by it.
    LineHeight = std::max(1, static_cast<int>(std::lround(ScaledBaseFontHeight() / 11.0 * 16)));
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        TopRow = value;
        update();
    });
    resize(200, LineHeight * VisibleRows);
}

bool TFastTree::Load(const std::string& file, bool defer) {
    m_file = file;
    Items.clear();
    TopRow = 0;
    SelectedLine = -1;
    SelectedValue = -1;
    m_lineCount = 0;
    // A deferred load leaves the list and the colour table empty but still calls `OnLoaded`.
    if (!defer) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        std::string line;
        int32_t index = 0;
        while (std::getline(in, line)) {
            TrimLineEnd(line);
            // An empty line has no tab and so becomes a top-level item with empty text.
            const bool child = !line.empty() && line[0] == '\t';
            if (!child) {
                TtreeItem item;
                item.value = TakeValue(line);
                item.text = line;
                item.lineIndex = index;
                // The line has just been read, so the stream stands at the start of the next one,
                // which is the first child if there is any.
                item.filePosition = static_cast<int64_t>(in.tellg());
                Items.push_back(std::move(item));
            } else if (!Items.empty()) {
                ++Items.back().childCount;
            }
            // Children and skipped lines count too, so `lineIndex` is the line's number in the
            // file and fits `LineColours`.
            ++index;
        }
        m_lineCount = index;
    }
    // Sized before `OnLoaded` runs, so that the handler can already colour lines.
    LineColours.assign(static_cast<size_t>(m_lineCount), QColor(Qt::black));
    if (OnLoaded)
        OnLoaded(*this);
    UpdateScrollBar();
    update();
    return true;
}

void TFastTree::OpenItem(int index) {
    if (index < 0 || index >= static_cast<int>(Items.size()))
        return;
    TtreeItem& parent = Items[static_cast<size_t>(index)];
    // Turns away child rows (-1) and items without children (0), as well as items already open,
    // whose children would appear twice.
    if (parent.childCount <= 0 || parent.expanded)
        return;
    std::ifstream in(m_file, std::ios::binary);
    if (!in || !in.seekg(parent.filePosition))
        return;
    std::vector<TtreeItem> children;
    std::string line;
    for (int32_t child = 0; child < parent.childCount && std::getline(in, line); ++child) {
        TrimLineEnd(line);
        // Removes every leading tab; a line of nothing but tabs becomes empty.
        line.erase(0, line.find_first_not_of('\t') == std::string::npos ? line.size() : line.find_first_not_of('\t'));
        TtreeItem item;
        item.childCount = -1;
        item.value = TakeValue(line);
        item.text = line;
        item.lineIndex = parent.lineIndex + child + 1;
        item.level = static_cast<uint8_t>(parent.level + 1);
        children.push_back(std::move(item));
    }
    // Set before the insertion, which may move the storage of `Items` and leave `parent` dangling.
    parent.expanded = true;
    Items.insert(Items.begin() + index + 1, children.begin(), children.end());
    UpdateScrollBar();
    update();
}

void TFastTree::CloseItem(int index) {
    if (index < 0 || index >= static_cast<int>(Items.size()) || !Items[static_cast<size_t>(index)].expanded)
        return;
    auto end = Items.begin() + index + 1;
    // The children stand together behind their parent, so the next row that is not a child ends
    // them.
    while (end != Items.end() && end->childCount == -1)
        ++end;
    Items.erase(Items.begin() + index + 1, end);
    Items[static_cast<size_t>(index)].expanded = false;
    UpdateScrollBar();
    update();
}

void TFastTree::ExpandAll() {
    // Runs from the end because opening an item inserts rows behind it; the indexes still to be
    // visited do not shift.
    for (int index = static_cast<int>(Items.size()) - 1; index >= 0; --index)
        if (Items[static_cast<size_t>(index)].childCount > 0 && !Items[static_cast<size_t>(index)].expanded)
            OpenItem(index);
}

void TFastTree::CollapseAll() {
    // Removes the children of all items in one pass instead of closing them one by one.
    Items.erase(std::remove_if(Items.begin(), Items.end(), [](const TtreeItem& item) { return item.childCount == -1; }),
                Items.end());
    for (TtreeItem& item : Items)
        item.expanded = false;
    UpdateScrollBar();
    update();
}

void TFastTree::ClickAt(int y) {
    // With rows of 16 pixels and `TopRow` 3, a click at 40 falls on row 2 of the view and so on
    // item 5.
    const int row = y / LineHeight + TopRow;
    if (row < 0 || row >= static_cast<int>(Items.size()))
        return;
    const TtreeItem& item = Items[static_cast<size_t>(row)];
    if (item.childCount == -1) {
        SelectedLine = item.lineIndex;
        SelectedValue = item.value;
        update();
        if (OnSelected)
            OnSelected(*this);
        return;
    }
    if (item.expanded)
        CloseItem(row);
    else
        OpenItem(row);
    // A click on a top-level item clears the selection without calling `OnSelected`.
    SelectedLine = -1;
    SelectedValue = -1;
}

void TFastTree::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

// Must run after rows are added or removed and after a resize. For 20 items and 5 visible rows the
// range is 0 to 15, so the last position shows items 15 to 19, and a single step is 2.
void TFastTree::UpdateScrollBar() {
    const int count = static_cast<int>(Items.size());
    const int maximum = std::max(0, count - 1);
    ScrollBar->setEnabled(count > VisibleRows);
    ScrollBar->setRange(0, std::max(0, maximum - VisibleRows + 1));
    ScrollBar->setPageStep(VisibleRows);
    ScrollBar->setSingleStep(std::max(static_cast<int>(std::lround(maximum / 10.0)), 1));
    // Closing items can leave `TopRow` beyond the new end of the list.
    TopRow = std::clamp(TopRow, 0, ScrollBar->maximum());
}

void TFastTree::resizeEvent(QResizeEvent*) {
    VisibleRows = std::max(1, height() / LineHeight);
    ScrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    UpdateScrollBar();
}

void TFastTree::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        ClickAt(static_cast<int>(event->position().y()));
}

void TFastTree::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

QImage TFastTree::Picture() const {
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    const QColor base = BaseColour;
    // Halfway between the base colour and white: a component of 100 becomes 177.
    const QColor light((base.red() + 255) / 2, (base.green() + 255) / 2, (base.blue() + 255) / 2);
    image.fill(light);
    QPainter painter(&image);
    QFont font("Arial");
    font.setPixelSize(std::max(1, ScaledBaseFontHeight()));
    painter.setFont(font);
    const int textWidth = width() - kScrollBarWidth;
    // One row more than fits, to fill the partly visible strip at the bottom.
    for (int row = 0; row < VisibleRows + 1; ++row) {
        const int index = TopRow + row;
        if (index >= static_cast<int>(Items.size()))
            break;
        const TtreeItem& item = Items[static_cast<size_t>(index)];
        const int top = row * LineHeight;
        // Falls back to black when the public colour table has no entry for the line.
        const QColor text = item.lineIndex >= 0 && item.lineIndex < static_cast<int>(LineColours.size())
                                ? LineColours[static_cast<size_t>(item.lineIndex)]
                                : QColor(Qt::black);
        if (item.childCount != -1) {
            painter.fillRect(0, top, textWidth, LineHeight, base);
            painter.setPen(QColor(211, 211, 211));
            painter.drawLine(0, top, textWidth, top);
            painter.setPen(text);
            if (item.childCount > 0)
                painter.drawText(QRect(8, top, 20, LineHeight), Qt::AlignVCenter, item.expanded ? "-" : "+");
            painter.drawText(QRect(32, top, textWidth - 32, LineHeight), Qt::AlignVCenter,
                             QString::fromStdString(item.text));
        } else {
            if (item.lineIndex == SelectedLine)
                painter.fillRect(0, top, textWidth, LineHeight, kSelection);
            const bool afterTop = index > 0 && Items[static_cast<size_t>(index - 1)].childCount != -1;
            painter.setPen(QColor(128, 128, 128));
            // The first child's connecting line starts at its own top, just under the parent.
            // Later ones start half a row higher to meet the line of the child above.
            const int from = afterTop ? top : top - LineHeight / 2;
            painter.drawLine(40, from, 40, top + 8);
            painter.drawLine(40, top + 8, 50, top + 8);
            painter.setPen(text);
            painter.drawText(QRect(52, top, textWidth - 52, LineHeight), Qt::AlignVCenter,
                             QString::fromStdString(item.text));
        }
    }
    // Grey at the top and left and white at the bottom and right make the frame look sunken.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, image.width() - 1, 0);
    painter.drawLine(0, 0, 0, image.height() - 1);
    painter.setPen(Qt::white);
    painter.drawLine(image.width() - 1, 0, image.width() - 1, image.height() - 1);
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
    return image;
}
