// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"
#include "styles/nEmf.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;

// A style set printed as a catalogue: every style as a strip 180 x 20 mm with a polygon sample,
// a point symbol sample, its number and its name, as many strips to a page as fit between the
// margins, with an optional caption at the top of each page. Measures are millimetres; the
// metafiles draw in tenths of a millimetre.
class TStylePanel {
public:
    explicit TStylePanel(const std::string& path);

    // The page height (the width is set directly); the layout follows.
    void SetPageSize(double height);
    // Clamped to 0 .. count - 1; the page count follows.
    void SetFirst(int n);
    void SetLast(int n);
    void SetCaption(const std::string& text);

    // The page as a metafile of the page's size; none for a page outside 0 .. pages - 1, when no
    // strip fits on a page or when the range is empty.
    std::unique_ptr<Temf> RenderPage(int page);
    // Draws style n into the strip (for the pages and the tests).
    void DrawStyle(int n);
    Temf& Strip() { return m_strip; }

    int Count() const { return m_count; }
    int First() const { return m_first; }
    int Last() const { return m_last; }
    int StylesPerPage() const { return m_perPage; }
    int Pages() const { return m_pages; }
    double Top() const { return m_top; }
    const std::string& Caption() const { return m_caption; }

    double pageWidth = 210;

private:
    void Layout();

    std::string m_path;
    int m_count = 0;
    Temf m_strip;
    TStyleRec m_style;
    int m_first = 0;
    int m_last = -1;
    int m_perPage = 0;
    int m_pages = 0;
    double m_pageHeight = 297;
    double m_top = 15;
    std::string m_caption;
};

// Where printed pages go, one call per page.
using TstylePageSink = std::function<void(Temf& page)>;
// Renders and hands on every page under the progress window "Printing styles", stopping when
// the user presses Abort; answers the number of pages handed on.
int PrintStylePages(TStylePanel& panel, const TstylePageSink& sink);

// The "Print style set" frame: the caption, the printer, the start and finish styles and what
// they give.
class TStyPrint : public QWidget {
public:
    // With the printer manager, the printer is switched to portrait while the frame lives and
    // the pages take its page size.
    TStyPrint(QWidget* owner, const std::string& path, const std::string& caption);
    ~TStyPrint() override;

    void CaptionChange();
    void StartChange();
    void FinishChange();
    void Refresh();
    TStylePanel& Panel() { return m_panel; }

    QLabel* CaptionLabel = nullptr;
    QLineEdit* CaptionEdit = nullptr;
    QLabel* PrinterLine = nullptr;
    QLabel* StartLabel = nullptr;
    QLineEdit* StartEdit = nullptr;
    QLabel* FinishLabel = nullptr;
    QLineEdit* FinishEdit = nullptr;
    QLabel* CountLine = nullptr;
    QLabel* PagesLine = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TStylePanel m_panel;
    bool m_switchedPrinter = false;
    bool m_wasLandscape = false;
};

// The "Print style set" dialog on the set; the caption box starts with the caption, or the path
// when none is given.
void PrintStyleSet(const std::string& path, const std::string& caption);
