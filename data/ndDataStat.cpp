// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataStat.h"

#include "base/NumberFormat.h"
#include "base/af_OS.h"
#include "base/nFilePick.h"
#include "data/nDataRead.h"
#include "platform/Canvas.h"
#include "styles/nEmf.h"
#include "vector/bgeom.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

namespace {

// Computes the statistics of one column and shows them as a table, as labels with a graph, or as
// two counts. ShowColumn asks ColumnStatistics for a fresh result, keeps it in m_statistics and
// uses its kind to decide which child widgets are visible. For numbers with some spread it calls
// DrawGraph, which records the sorted values into the metafile m_graph and asks the graph box to
// repaint. The box plays that metafile whenever it is painted, and the save button writes the same
// recording to a file, so the picture is drawn by one routine for both uses.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Percentage with two decimals, so 1 of 3 gives 33.33. An empty table gives 0 instead of a
// division by zero.
std::string Share(int32_t count, int32_t total) {
    return FormatFixed(total > 0 ? 100.0 * count / total : 0, 2);
}

// Plays the owner's metafile inside a black frame. It holds no picture itself, so the owner must
// call update after recording a new one.
class GraphBox : public QWidget {
public:
    explicit GraphBox(TDataStat* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, width() - 1, height() - 1);
        // Before the first graph has been recorded there is just the frame to show.
        if (m_owner->Graph() == nullptr)
            return;
        // A widget can have one active QPainter at a time, so this one ends before a canvas is
        // made on the same widget.
        painter.end();
        platform::PainterCanvas canvas(this);
        m_owner->Graph()->Play(canvas, platform::CanvasRect{1, 1, width() - 1, height() - 1});
    }

private:
    TDataStat* m_owner;
};

} // namespace

// The kind picks the branch: 1 counts texts, 3, 4 and 6 measure numbers, 5 counts Yes and No. Any
// other kind returns with just the kind and record count filled in. The column must be a valid
// one, as it is not checked here.
TColumnStatistics ColumnStatistics(nDataRead::TdataRead& reader, int column) {
    TColumnStatistics result;
    result.kind = reader.ColumnKind(column);
    result.records = reader.RecordCount();
    if (result.kind == 1) {
        // Maps the lower-case text to its position in result.texts, so that the count can be found
        // by key while the first spelling is kept for display.
        std::map<std::string, size_t> seen;
        std::string text;
        for (int32_t record = 0; record < result.records; ++record) {
            reader.GetText(column, record, text);
            // An existing key is left alone by emplace and its old position comes back; a new key
            // gets the next free position. "Oak", "ash", "OAK" give Oak at 0 with count 2 and ash
            // at 1 with count 1.
            const auto [at, added] = seen.emplace(Lower(text), seen.size());
            if (added)
                result.texts.emplace_back(text, 0);
            ++result.texts[at->second].second;
        }
        // Listed in the order of the sorted list: by text without regard to case.
        std::vector<std::pair<std::string, int32_t>> sorted(result.texts.size());
        size_t index = 0;
        // The map runs through its keys in ascending order, so copying by position puts ash before
        // Oak in the example above.
        for (const auto& [key, position] : seen) {
            (void)key;
            sorted[index++] = result.texts[position];
        }
        result.texts = std::move(sorted);
    } else if (result.kind == 3 || result.kind == 4 || result.kind == 6) {
        for (int32_t record = 0; record < result.records; ++record) {
            const double value = reader.GetReal(column, record);
            // Inserting at the upper bound keeps the values ascending throughout, which DrawGraph
            // needs for its rising outline. Each insertion may shift later values, so the cost
            // grows quickly with the number of records.
            result.values.insert(std::upper_bound(result.values.begin(), result.values.end(), value), value);
            // The extremes start at 9.9e32 and -9.9e32 and keep those values when there are no
            // records; ShowColumn therefore tests for an empty table.
            result.minimum = std::min(result.minimum, value);
            result.maximum = std::max(result.maximum, value);
        }
        long double mean = 0, deviation = 0;
        MeanAndStdDev(result.values, mean, deviation);
        result.mean = static_cast<double>(mean);
        result.deviation = static_cast<double>(deviation);
    } else if (result.kind == 5) {
        for (int32_t record = 0; record < result.records; ++record) {
            if (reader.GetBoolean(column, record))
                ++result.yes;
            else
                ++result.no;
        }
    }
    return result;
}

TDataStat::TDataStat(QWidget* parent) : QWidget(parent) {
    resize(413, 211);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    grid = new QTableWidget(this);
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({"", "Text string", "Occurance", "Percent"});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    graph = new GraphBox(this);
    Button1 = new QPushButton("Save graph", this);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Place();
}

TDataStat::~TDataStat() = default;

// Grid, labels and graph share the same area, and ShowColumn decides which are seen. The graph is
// a square as high as the frame at its right edge: at 413 by 211 it starts at x = 202. In a frame
// narrower than high it starts at 0.
void TDataStat::Place() {
    for (int line = 0; line < 4; ++line)
        std::array<QLabel*, 4>{Label1, Label2, Label3, Label4}[static_cast<size_t>(line)]->setGeometry(
            8, 8 + 20 * line, 200, 18);
    grid->setGeometry(0, 0, width(), height());
    const int side = height();
    graph->setGeometry(std::max(0, width() - side), 0, side, side);
    Button1->setGeometry(8, std::max(0, height() - 28), 90, 24);
}

void TDataStat::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

// Without a reader the column is just remembered and the display stays as it was.
void TDataStat::ShowColumn(int column) {
    m_column = column;
    if (m_reader == nullptr)
        return;
    m_statistics = ColumnStatistics(*m_reader, column);
    const TColumnStatistics& s = m_statistics;
    const bool text = s.kind == 1;
    const bool number = s.kind == 3 || s.kind == 4 || s.kind == 6;
    const bool yesNo = s.kind == 5;
    grid->setVisible(text);
    Label1->setVisible(number || yesNo);
    Label2->setVisible(number || yesNo);
    Label3->setVisible(number);
    Label4->setVisible(number);
    // Equal extremes mean that there is no distribution to draw, so a constant column or a single
    // record shows its labels alone.
    const bool withGraph = number && s.records > 0 && s.minimum != s.maximum;
    graph->setVisible(withGraph);
    Button1->setVisible(withGraph);
    if (text) {
        grid->setColumnWidth(1, 180);
        // The table widget owns its items: setItem deletes the item it replaces, and a smaller row
        // count deletes the surplus rows.
        grid->setRowCount(static_cast<int>(s.texts.size()));
        for (size_t row = 0; row < s.texts.size(); ++row) {
            const int r = static_cast<int>(row);
            grid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            grid->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(s.texts[row].first)));
            grid->setItem(r, 2, new QTableWidgetItem(QString::number(s.texts[row].second)));
            grid->setItem(
                r, 3,
                new QTableWidgetItem(QString::fromStdString(Share(s.texts[row].second, s.records) + "%")));
        }
    } else if (number) {
        // With no records the extremes still hold their starting values, so 0 is shown in their
        // place.
        const bool none = s.records == 0;
        Label1->setText(QString::fromStdString("Mean = " + FormatFixed(s.mean, 3)));
        Label2->setText(QString::fromStdString("Standard deviation = " + FormatFixed(s.deviation, 5)));
        Label3->setText(QString::fromStdString("Min = " + FormatFixed(none ? 0 : s.minimum, 2)));
        Label4->setText(QString::fromStdString("Max = " + FormatFixed(none ? 0 : s.maximum, 2)));
        if (withGraph)
            DrawGraph();
    } else if (yesNo) {
        Label1->setText(QString::fromStdString("Yes = " + std::to_string(s.yes) + "  (" +
                                               Share(s.yes, s.records) + "%)"));
        Label2->setText(
            QString::fromStdString("No = " + std::to_string(s.no) + "  (" + Share(s.no, s.records) + "%)"));
    }
}

// The drawing spans 0 to 999 both ways and the plot 100 to 900, which leaves a margin of about 100
// around it. The metafile is created once and recorded again for each column.
void TDataStat::DrawGraph() {
    const TColumnStatistics& s = m_statistics;
    if (!m_graph) {
        m_graph = std::make_unique<Temf>();
        m_graph->SetWidthMm(100);
        m_graph->SetHeightMm(100);
    }
    m_graph->Clear();
    m_graph->YAxisUp = true;
    TmyCanvas& canvas = m_graph->Canvas();
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
    canvas.Rectangle(0, 0, 999, 999);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 220)});
    canvas.SelectPen(platform::PenSpec{});
    const size_t n = s.values.size();
    if (n > 0) {
        const double step = 800.0 / static_cast<double>(n);
        // Bars stand on zero unless there are negative values, when the scale starts at the
        // minimum. For -10 to 30 the scale is 800 / 40 = 20, so -10 lies at 100, zero at 300 and
        // 30 at 900.
        const double base = s.minimum < 0 ? s.minimum : 0;
        const double scale = s.maximum != base ? 800.0 / (s.maximum - base) : 1;
        const auto height = [&](double value) {
            return static_cast<int>(std::lround(100 + (value - base) * scale));
        };
        std::vector<platform::CanvasPoint> outline;
        for (size_t i = 0; i < n; ++i) {
            const int y = height(s.values[i]);
            // Two points per value make a flat step. With four values the step is 200 wide, so the
            // first runs from x = 100 to 300 and the second from 300 to 500.
            outline.push_back({static_cast<int>(std::lround(100 + static_cast<double>(i) * step)), y});
            outline.push_back({static_cast<int>(std::lround(100 + static_cast<double>(i + 1) * step)), y});
        }
        // The outline returns along the zero line, so negative values fill downwards from it and
        // positive ones upwards.
        const int zero = static_cast<int>(std::lround(100 - base * scale));
        outline.push_back({900, zero});
        outline.push_back({100, zero});
        outline.push_back(outline.front());
        canvas.Polygon(outline.data(), static_cast<int>(outline.size()));

        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        EmfSetTextAlign(canvas, platform::AlignBaseline);
        platform::FontSpec font;
        font.height = 50;
        font.face = "Arial";
        canvas.SelectFont(font);
        canvas.SetTextColour(platform::RgbColour(255, 0, 0));
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Dot, 1, platform::RgbColour(255, 0, 0)});
        const int maxY = height(s.maximum);
        const int meanY = height(s.mean);
        canvas.MoveTo(100, maxY);
        canvas.LineTo(900, maxY);
        canvas.MoveTo(100, meanY);
        canvas.LineTo(900, meanY);
        // With the y axis up, adding 5 puts the text just above its line.
        EmfTextOutSpaced(canvas, 100, meanY + 5, "Mean: " + FormatFixed(s.mean, 2));
        const platform::ColourRef grey = canvas.BitsPerPixel() <= 8 ? platform::RgbColour(192, 192, 192)
                                                                    : platform::RgbColour(220, 220, 220);
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Dot, 1, grey});
        // One standard deviation on either side of the mean, in grey so that the red lines stand
        // out.
        for (double mark : {s.mean + s.deviation, s.mean - s.deviation}) {
            canvas.MoveTo(100, height(mark));
            canvas.LineTo(900, height(mark));
        }
        EmfTextOutSpaced(canvas, 100, maxY + 5, "Max: " + OsShortRealText(s.maximum));
        EmfTextOutSpaced(canvas, 100, height(s.minimum) + 5, "Min: " + OsShortRealText(s.minimum));
    }
    // The recording is finished before the repaint is requested, because the box plays it from
    // there.
    m_graph->CloseCanvas();
    graph->update();
}

// Does nothing before a graph has been recorded or when the picker is cancelled.
void TDataStat::Button1Click() {
    if (!m_graph)
        return;
    std::string name;
    if (ChooseSaveFile(5, name, "emf"))
        m_graph->SaveToFile(name);
}
