// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QScrollBar;

// A light outline control over an outline text file: lines without a leading tab are top-level
// items, the tab-indented lines after one are its children. Only the top-level lines (and the
// children of opened items) are held; opening an item rereads its children from the file, so
// very long outlines open at once. A "|" and a number ending a line give the item's value and
// are not shown. Lines before the first top-level line are skipped.
class TFastTree : public QWidget {
public:
    struct TtreeItem {
        std::string text;
        int32_t childCount = 0; // -1 for a child item
        int64_t filePosition = 0; // where the first child's line starts
        int32_t lineIndex = 0;
        int32_t value = 0;
        bool expanded = false;
        uint8_t level = 0;
    };

    explicit TFastTree(QWidget* owner);

    // Remembers the file and, unless deferred, reads its top-level lines; then sizes the colour
    // table to the file's lines and calls `OnLoaded`. False when the file cannot be read.
    bool Load(const std::string& file, bool defer);
    void ExpandAll();
    void CollapseAll();
    void OpenItem(int index);
    void CloseItem(int index);
    // A click at the pixel row of the control.
    void ClickAt(int y);
    void SetBounds(int left, int top, int width, int height);
    QImage Picture() const;

    std::vector<TtreeItem> Items;
    std::vector<QColor> LineColours; // one per line of the file
    int LineHeight = 16;
    int VisibleRows = 5;
    int TopRow = 0;
    int SelectedLine = -1;
    int SelectedValue = -1;
    QColor BaseColour = Qt::white;
    QScrollBar* ScrollBar = nullptr;
    std::function<void(TFastTree&)> OnSelected;
    std::function<void(TFastTree&)> OnLoaded;
    const std::string& FileName() const { return m_file; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollBar();

    std::string m_file;
    int m_lineCount = 0;
};
