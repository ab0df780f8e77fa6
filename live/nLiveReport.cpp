// SPDX-License-Identifier: GPL-3.0-or-later
// The floating report window of the live layer.
#include "live/nLiveReport.h"

#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <fstream>

namespace {

// Shows the live layer's report in a floating window, at most one registered per layer.
// OpenLiveReport brings the window held in live.reportWindow to the front or builds a new one, and
// in both cases asks the layer to refresh the report. Rows are loaded from a file as plain text
// but painted by the layer, which must therefore outlive the window.
constexpr int kRowHeight = 18;
constexpr int kMainWindowListWidth = 300;
constexpr int kMainWindowListHeight = 120;

} // namespace

std::vector<std::string> ReadReportLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(platform::NativePath(file), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Binary reading splits at LF alone, so a CR LF ending leaves its CR on the line: "a\r"
        // becomes "a".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void LoadReportList(QListWidget* list, const std::string& file) {
    list->clear();
    for (const std::string& line : ReadReportLines(file))
        list->addItem(QString::fromStdString(line));
}

void DrawListAsReport(QListWidget* list, const TliveLay& live) {
    // The painter keeps the list pointer and a reference to the layer, not copies, so both must
    // live as long as rows are painted.
    SetOwnerDrawnRows(list, kRowHeight, [list, &live](TDC& dc, int index, const TRect& rectangle, int state) {
        live.DrawReportItem(list, index, state, dc, rectangle);
    });
}

TliveReport::TliveReport(QWidget* parent, TliveLay& live) : QWidget(parent, Qt::Tool), m_live(live) {
    setObjectName("TliveReport");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Live layer report");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    ReportList = new QListWidget(this);
    ReportList->setObjectName("ReportList");
    DrawListAsReport(ReportList, live);
    layout->addWidget(ReportList, 1);
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    connect(CloseButton, &QPushButton::clicked, this, [this] { Reportquit(); });
}

TliveReport::~TliveReport() {
    // Covers a window destroyed without Reportquit, for example along with its parent. After the
    // Close button this is the second call for the same window.
    m_live.ForgetWindow(this);
}

void TliveReport::Reload(const std::string& file) {
    // The top row must be noted before the list is cleared. A point below the last row gives -1,
    // which the test for top > 0 turns away.
    const int top = ReportList->count() > 0 ? ReportList->indexAt(QPoint(1, 1)).row() : 0;
    LoadReportList(ReportList, file);
    if (top > 0 && top < ReportList->count())
        ReportList->scrollToItem(ReportList->item(top), QAbstractItemView::PositionAtTop);
}

void TliveReport::Reportquit() {
    m_live.ForgetWindow(this);
    close();
}

TliveReport* OpenLiveReport(TliveLay& live, QWidget* parent, bool fromMainWindow) {
    if (auto* open = dynamic_cast<TliveReport*>(live.reportWindow.data())) {
        open->showNormal();
        open->raise();
        live.RefreshReport();
        return open;
    }
    auto* window = new TliveReport(parent, live);
    live.reportWindow = window;
    if (fromMainWindow) {
        window->ReportList->setMinimumSize(kMainWindowListWidth, kMainWindowListHeight);
        // The window is the context object, so the connection ends with it and the layer reference
        // is not used afterwards.
        QObject::connect(window->ReportList, &QListWidget::itemClicked, window,
                         [&live] { live.SaveReport(); });
    }
    live.RefreshReport();
    window->adjustSize();
    window->show();
    return window;
}
