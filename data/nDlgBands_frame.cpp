// SPDX-License-Identifier: GPL-3.0-or-later
// The value bands frame: graph, markers, scale ends, band table, band count and statistics.
#include "data/nDlgBands.h"

#include "base/NumberFormat.h"
#include "base/bbase_drawing.h"
#include "base/nScale.h"
#include "base/nUtils.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// Shows the value bands of a column and lets the user edit them. TDlgBands owns the controls and a
// TvalueBands, which holds the values, limits and scale and writes changes to the filter file. The
// value that completes the collection fills the scale fields and builds one TbandMarker per limit.
// A marker only forwards mouse and edit events with its index; the handlers pass the change to
// m_bands and ask for a repaint of the graph. GraphPaint then recounts the values, aligns the
// markers with their lines and schedules the table, so repainting the graph brings all three up to
// date.
constexpr int kWidth = 429;
constexpr int kHeight = 339;
// The graph's curve and lines keep this margin inside its box.
constexpr int kGraphMargin = 10;
const QColor kMarkerText(128, 128, 128);
// Day number 0; day 2 is therefore 1 January 1900.
const QDate kDayZero(1899, 12, 30);

// A box that its owner paints.
class TpaintBox : public QWidget {
public:
    TpaintBox(QWidget* parent, std::function<void()> paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    // The callbacks open a QPainter on this box, which Qt allows only during its paint event.
    // GraphPaint, tablePaint and statsPaint are therefore reached through update(), not called
    // directly.
    void paintEvent(QPaintEvent*) override { m_paint(); }

private:
    std::function<void()> m_paint;
};

QColor QtColour(TColorRef colour) {
    return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

// The share of the scale at which the value lies; the middle when the scale has no length.
double ScaleShare(double value, double low, double high) {
    // Not clamped: 30 on a scale from 20 to 40 gives 0.5, but 50 gives 1.5 and lands outside the
    // box. The test also covers the reversed limits of an empty scale (minimum 9.9E32, maximum
    // -9.9E32).
    return high > low ? (value - low) / (high - low) : 0.5;
}

} // namespace

// Rounds down, not towards zero, so a time of day stays within its own day on both sides of day 0:
// 1.75 is 31 December 1899 and -0.5 is 29 December 1899.
QDate DateOfDayNumber(double dayNumber) {
    return kDayZero.addDays(static_cast<qint64>(std::floor(dayNumber)));
}

double DayNumberOfDate(const QDate& date) {
    return static_cast<double>(kDayZero.daysTo(date));
}

// ---- the marker of a band limit

TbandMarker::TbandMarker(TDlgBands& owner, int index) : QWidget(&owner), m_owner(owner), m_index(index) {
    setObjectName(QString("pan%1").arg(index));
    Edit = new QLineEdit(this);
    // Leaves a strip at the left uncovered. Presses on the edit go to the edit, so a drag starts
    // on the bare part of the panel.
    Edit->setGeometry(ScaledPixels(30), 2, ScaledPixels(50), ScaledPixels(16));
    Picker = new QDateEdit(this);
    Picker->setCalendarPopup(true);
    Picker->setGeometry(ScaledPixels(10), 2, ScaledPixels(70), ScaledPixels(19));
    // textEdited reports typing only. The setText calls in MakeMarkers and MarkerMoved therefore
    // do not come back here as user input.
    QObject::connect(Edit, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_owner.MarkerEdited(m_index, text); });
    QObject::connect(Picker, &QDateEdit::editingFinished, this, [this]() { m_owner.DateChange(m_index); });
    // Queued so that the handler runs after the click has been dealt with and the picker holds the
    // new date. DateChange ignores a date that is already set, so a second signal for the same
    // choice does nothing.
    QObject::connect(
        Picker->calendarWidget(), &QCalendarWidget::clicked, this, [this]() { m_owner.DateChange(m_index); },
        Qt::QueuedConnection);
}

void TbandMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The word fits only beside the edit, which starts at 30 scaled pixels; the date picker starts
    // at 10.
    if (!m_owner.Bands().dateMode) {
        painter.setPen(kMarkerText);
        painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, " drag");
    }
}

// Passes the global position because the marker moves during the drag: a position relative to the
// marker would shift along with it.
void TbandMarker::mousePressEvent(QMouseEvent* event) {
    // The marker holds the mouse while a button is down, so a drag past its edge goes on.
    m_owner.MarkerPressed(m_index, static_cast<int>(event->globalPosition().y()));
}

void TbandMarker::mouseMoveEvent(QMouseEvent* event) {
    m_owner.MarkerMoved(m_index, static_cast<int>(event->globalPosition().y()));
}

void TbandMarker::mouseReleaseEvent(QMouseEvent*) {
    m_owner.MarkerReleased();
}

// ---- the frame

TDlgBands::TDlgBands(QWidget* owner) : QWidget(owner) {
    resize(kWidth, kHeight);
    Graph = new TpaintBox(this, [this]() { GraphPaint(); });
    Graph->setGeometry(8, 8, 177, 249);
    // QRect::right() is the last column inside the rectangle, hence the + 1: 8 + 177 gives 185
    // before the gap is added.
    const int scaleLeft = Graph->geometry().right() + 1 + ScaledPixels(8);
    const int editHeight = 21;
    MaxEdit = new QLineEdit(this);
    MaxEdit->setGeometry(scaleLeft, Graph->y(), ScaledPixels(82), editHeight);
    MinEdit = new QLineEdit(this);
    MinEdit->setGeometry(scaleLeft, Graph->geometry().bottom() + 1 - editHeight, ScaledPixels(82),
                         editHeight);
    MaxDate = new QDateEdit(this);
    MinDate = new QDateEdit(this);
    // Each picker covers exactly the edit for the same end of the scale and stays hidden until
    // AddDate swaps them. Both report to the same handler, which reads both dates.
    for (QDateEdit* picker : {MaxDate, MinDate}) {
        picker->setCalendarPopup(true);
        picker->setGeometry(picker == MaxDate ? MaxEdit->geometry() : MinEdit->geometry());
        picker->hide();
        QObject::connect(picker, &QDateEdit::editingFinished, this, [this]() { MinDateCloseUp(); });
        QObject::connect(
            picker->calendarWidget(), &QCalendarWidget::clicked, this, [this]() { MinDateCloseUp(); },
            Qt::QueuedConnection);
    }
    QObject::connect(MaxEdit, &QLineEdit::textEdited, this,
                     [this](const QString& text) { MaxEditChange(text); });
    QObject::connect(MinEdit, &QLineEdit::textEdited, this,
                     [this](const QString& text) { MinEditChange(text); });

    table = new TpaintBox(this, [this]() { tablePaint(); });
    table->setGeometry(290, 8, 131, ScaledItemHeight() * (m_bands.BandCount() + 1) + 1);
    BandList = new QComboBox(this);
    for (int n = 2; n <= TvalueBands::kMostBands; ++n)
        BandList->addItem(QString::number(n));
    // Adding the first item selects it. Index -1 means that no count has been shown yet, which
    // Completed and BuildBands test before they set one.
    BandList->setCurrentIndex(-1);
    QObject::connect(BandList, &QComboBox::activated, this, [this](int) { BandListChange(); });
    Label1 = new QLabel("Bands", this);
    LayOutTable();

    stats = new TpaintBox(this, [this]() { statsPaint(); });
    stats->setGeometry(8, 265, 413, 70);
    QFont font("Arial");
    font.setPointSize(8);
    stats->setFont(font);
}

// Defined here, where TbandMarker is complete, as the unique_ptr members need. They delete the
// markers before the QWidget base deletes its remaining children, so no marker is deleted twice.
TDlgBands::~TDlgBands() = default;

void TDlgBands::SetValueCount(int n) {
    m_bands.SetValueCount(n);
}

void TDlgBands::AddValue(double x) {
    if (m_bands.AddValue(x))
        Completed();
}

void TDlgBands::AddDate(double dayNumber) {
    const bool completed = m_bands.AddDate(dayNumber);
    // isVisible() is also false while the frame itself is not shown, so the swap may run again for
    // later dates; repeating it changes nothing.
    if (!MaxDate->isVisible()) {
        MaxEdit->hide();
        MinEdit->hide();
        MaxDate->show();
        MinDate->show();
    }
    if (completed)
        Completed();
}

// Runs once the limits exist, since the markers are made from them. The table needs no update of
// its own: painting the graph schedules it.
void TDlgBands::Completed() {
    ShowScale();
    if (BandList->currentIndex() < 0) {
        const QSignalBlocker quiet(BandList);
        BandList->setCurrentIndex(m_bands.BandCount() - 2);
    }
    MakeMarkers();
    LayOutTable();
    Graph->update();
    stats->update();
}

void TDlgBands::ShowScale() {
    if (m_bands.dateMode) {
        const QSignalBlocker quietMax(MaxDate), quietMin(MinDate);
        MaxDate->setDate(DateOfDayNumber(m_bands.ScaleMaximum()));
        MinDate->setDate(DateOfDayNumber(m_bands.ScaleMinimum()));
        return;
    }
    MaxEdit->setText(QString::fromStdString(FormatReal(m_bands.Decimals(), m_bands.ScaleMaximum())));
    MinEdit->setText(QString::fromStdString(FormatReal(m_bands.Decimals(), m_bands.ScaleMinimum())));
}

void TDlgBands::BuildBands(int n) {
    m_bands.BuildBands(n);
    if (BandList->currentIndex() < 0) {
        const QSignalBlocker quiet(BandList);
        // The list starts at 2 bands, so 4 bands are at index 2. A count of 1 gives -1, which
        // leaves nothing selected.
        BandList->setCurrentIndex(m_bands.BandCount() - 2);
    }
    MakeMarkers();
    Graph->update();
}

// Deletes all markers and makes new ones, so it must not run from a marker's own handler: that
// would destroy the marker whose signal is still being delivered. Those handlers only change the
// value and request a repaint.
void TDlgBands::MakeMarkers() {
    m_markers.clear();
    const int count = static_cast<int>(m_bands.Bands().size());
    for (int i = 0; i < count; ++i) {
        auto marker = std::make_unique<TbandMarker>(*this, i);
        const double value = m_bands.Bands()[i].value;
        if (m_bands.dateMode) {
            const QSignalBlocker quiet(marker->Picker);
            marker->Picker->setDate(DateOfDayNumber(value));
            marker->Edit->hide();
        } else {
            marker->Edit->setText(QString::fromStdString(FormatReal(3, value)));
            marker->Picker->hide();
        }
        // The marker must be in the list first, because PlaceMarker looks it up by index.
        m_markers.push_back(std::move(marker));
        PlaceMarker(i);
        // Band 1 is the scale's lower end, set through the lower edit; in graded mode the last
        // point is the upper end, set through the upper edit.
        const bool hidden = i == 0 || (m_bands.graded && i + 1 == count);
        // Widgets added to a frame already on screen stay hidden until shown explicitly. The edit
        // or picker hidden above remains hidden when its marker is shown.
        m_markers.back()->setVisible(!hidden);
    }
}

// With the box 249 high this is 229, the same height GraphPaint hands to DrawDistribution.
// Dragging and drawing must agree on it.
int TDlgBands::GraphHeight() const {
    return Graph->height() - 2 * kGraphMargin;
}

void TDlgBands::PlaceMarker(int index) {
    TbandMarker* marker = Marker(index);
    if (!marker)
        return;
    const int h = GraphHeight();
    const double share =
        ScaleShare(m_bands.Bands()[index].value, m_bands.DataMinimum(), m_bands.DataMaximum());
    const int top =
        static_cast<int>(std::lround(h - share * h)) + Graph->y() + kGraphMargin - ScaledPixels(8);
    marker->setGeometry(Graph->geometry().right() + 1 + ScaledPixels(8), top, ScaledPixels(82),
                        ScaledPixels(24));
}

TbandMarker* TDlgBands::Marker(int index) const {
    return index >= 0 && index < static_cast<int>(m_markers.size()) ? m_markers[index].get() : nullptr;
}

void TDlgBands::SetFilterFile(const std::string& path) {
    m_bands.SetFilterFile(path);
    // Before the limits exist there is nothing to show yet; the path is already with m_bands for a
    // later build.
    if (m_bands.Bands().empty())
        return;
    if (m_bands.dateMode) {
        const QSignalBlocker quiet(MinDate);
        MinDate->setDate(DateOfDayNumber(m_bands.ScaleMinimum()));
    } else {
        MinEdit->setText(QString::fromStdString(FormatReal(m_bands.Decimals(), m_bands.ScaleMinimum())));
    }
    MakeMarkers();
    Graph->update();
}

// Turns pointer movement into a change of value: a scale from 0 to 458 over 229 pixels gives 2 per
// pixel.
double TDlgBands::ValuePerPixel() const {
    const int h = GraphHeight();
    return h > 0 ? (m_bands.ScaleMaximum() - m_bands.ScaleMinimum()) / h : 0;
}

// Mind the parameter order: height comes before width, and top is last. Counting comes first
// because the table painted afterwards shows these counts.
void TDlgBands::DrawDistribution(QPainter& canvas, int left, int height, int width, int top) {
    m_bands.CountValues();
    const std::vector<double>& values = m_bands.Values();
    const double low = m_bands.ScaleMinimum();
    const double high = m_bands.ScaleMaximum();
    const auto rowOf = [&](double value) {
        // Rows grow downwards, so the scale's lower end is at the bottom. On a scale from 0 to
        // 100, with height 229 and top 10, the value 25 gives 229 - 57.25, rounded to 172, and so
        // row 182.
        return top + static_cast<int>(std::lround(height - ScaleShare(value, low, high) * height));
    };
    const size_t n = values.size();
    if (n > 0) {
        QPolygon outline;
        outline.reserve(static_cast<int>(2 * n + 3));
        for (size_t i = 0; i < n; ++i) {
            const int row = rowOf(values[i]);
            // Each value is a flat step of equal width, and the ascending order makes the steps
            // climb to the right. With 4 values over 157 pixels the second step runs from 39 to
            // 79. Each step starts where the last one ended, so rounding leaves no gaps.
            outline << QPoint(left + static_cast<int>(std::lround(static_cast<double>(i) / n * width)), row)
                    << QPoint(left + static_cast<int>(std::lround(static_cast<double>(i + 1) / n * width)),
                              row);
        }
        outline << QPoint(left + width, top + height) << QPoint(left, top + height)
                << QPoint(left, outline.first().y());
        const QColor fill = QtColour(BaseHighlight);
        canvas.setPen(fill);
        canvas.setBrush(fill);
        canvas.drawPolygon(outline);
    }
    const auto& bands = m_bands.Bands();
    const int count = static_cast<int>(bands.size());
    const int lastLine = m_bands.graded ? count - 2 : count - 1;
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int i = 1; i <= lastLine; ++i) {
        const int row = rowOf(bands[i].value);
        canvas.drawLine(left, row, left + width, row);
        // A change of the scale only repaints the graph, so the markers are realigned here. They
        // are children of the frame, not of the graph, hence the added Graph->y().
        if (TbandMarker* marker = Marker(i))
            marker->move(marker->x(), row + Graph->y() - ScaledPixels(8));
    }
}

void TDlgBands::GraphPaint() {
    QPainter painter(Graph);
    painter.fillRect(Graph->rect(), Qt::white);
    DrawDistribution(painter, kGraphMargin, Graph->height() - 2 * kGraphMargin,
                     Graph->width() - 2 * kGraphMargin, kGraphMargin);
    // Only now are the counts current. tablePaint does not update the graph in turn, so the two do
    // not keep repainting each other.
    table->update();
}

void TDlgBands::tablePaint() {
    QPainter painter(table);
    painter.fillRect(table->rect(), Qt::white);
    const int rowHeight = ScaledPixels(16);
    const int column = table->width() / 3;
    const auto cell = [&](int row, int col) {
        return QRect(col * column, row * rowHeight, column, rowHeight);
    };
    painter.setPen(Qt::black);
    const char* headers[] = {"band", "values", "%"};
    for (int c = 0; c < 3; ++c)
        painter.drawText(cell(0, c).adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, headers[c]);
    const std::vector<TvalueBands::TableRow> rows = m_bands.TableRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        painter.setPen(rows[r].filled ? Qt::black : Qt::red);
        const int row = static_cast<int>(r) + 1;
        painter.drawText(cell(row, 0).adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(rows[r].band));
        painter.drawText(cell(row, 1).adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(rows[r].count));
        painter.drawText(cell(row, 2).adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(rows[r].share));
    }
    painter.setPen(Qt::gray);
    const int bottom = static_cast<int>(rows.size() + 1) * rowHeight;
    // Four rows and the header make five rows, which need six lines, hence the bound of size + 1
    // inclusive.
    for (int r = 0; r <= static_cast<int>(rows.size()) + 1; ++r)
        painter.drawLine(0, r * rowHeight, 3 * column, r * rowHeight);
    for (int c = 0; c <= 3; ++c)
        painter.drawLine(c * column, 0, c * column, bottom);
}

void TDlgBands::statsPaint() {
    QPainter painter(stats);
    painter.setFont(stats->font());
    painter.setPen(QColor(0, 0, 128));
    const std::vector<std::string> lines = m_bands.StatisticsLines();
    const int lineHeight = ScaledPixels(12);
    for (size_t i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(0, static_cast<int>(i) * lineHeight, stats->width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(lines[i]));
}

// Call it after the band count has changed: the list and its label are placed from the table's new
// bottom edge. The extra pixel is for the closing grid line.
void TDlgBands::LayOutTable() {
    table->resize(table->width(), ScaledItemHeight() * (m_bands.BandCount() + 1) + 1);
    BandList->setGeometry(330, table->geometry().bottom() + 1 + ScaledPixels(8), 60, 22);
    Label1->setGeometry(290, BandList->y() + ScaledPixels(4), 40, 16);
}

void TDlgBands::BandListChange() {
    const int chosen = BandList->currentIndex();
    if (chosen < 0)
        return;
    // The user's change of the count replaces the band values by equal steps; without a host
    // to be told, they are read from the file.
    m_bands.ChangeBandCount(chosen + 2, m_changed != nullptr);
    MakeMarkers();
    LayOutTable();
    Graph->update();
    // The host is called last, when the limits, file and markers already reflect the new count.
    if (m_changed)
        m_changed(*this);
}

// Runs on each keystroke. Text that does not read as a number leaves the scale as it was, and the
// field is not rewritten, so the cursor stays put.
void TDlgBands::MaxEditChange(const QString& text) {
    double x = 0;
    if (!EditTextReal(text.toStdString(), '.', x))
        return;
    m_bands.SetScaleMaximum(x);
    Graph->update();
}

void TDlgBands::MinEditChange(const QString& text) {
    double x = 0;
    if (!EditTextReal(text.toStdString(), '.', x))
        return;
    m_bands.SetScaleMinimum(x);
    Graph->update();
}

void TDlgBands::MinDateCloseUp() {
    m_bands.SetScaleMinimum(DayNumberOfDate(MinDate->date()));
    m_bands.SetScaleMaximum(DayNumberOfDate(MaxDate->date()));
    Graph->update();
}

void TDlgBands::DateChange(int index) {
    TbandMarker* marker = Marker(index);
    if (!marker || index >= static_cast<int>(m_bands.Bands().size()))
        return;
    const double chosen = DayNumberOfDate(marker->Picker->date());
    const double current = m_bands.Bands()[index].value;
    // Compares whole days, since the picker cannot show a time. A limit of 45000.6 shows as day
    // 45000; leaving the picker untouched returns here instead of cutting the limit to 45000.
    if (chosen == DayNumberOfDate(DateOfDayNumber(current)))
        return;
    // A refused date is put back, so the picker does not show a limit that was not taken.
    if (!m_bands.TrySetBandValue(index, chosen)) {
        QApplication::beep();
        const QSignalBlocker quiet(marker->Picker);
        marker->Picker->setDate(DateOfDayNumber(current));
        return;
    }
    Graph->update();
}

// A refused value gives no beep and stays in the edit, because it may be half typed: with 10 to 40
// allowed, typing 25 passes through 2, which is refused, before 25 is taken.
void TDlgBands::MarkerEdited(int index, const QString& text) {
    double x = 0;
    if (!EditTextReal(text.toStdString(), '.', x))
        return;
    if (m_bands.TrySetBandValue(index, x))
        Graph->update();
}

void TDlgBands::MarkerPressed(int index, int y) {
    TbandMarker* marker = Marker(index);
    if (!marker)
        return;
    m_dragging = true;
    m_lastY = y;
    // Neighbouring markers can overlap when their limits are close; the dragged one must stay on
    // top.
    marker->raise();
}

void TDlgBands::MarkerMoved(int index, int y) {
    TbandMarker* marker = Marker(index);
    if (!m_dragging || !marker)
        return;
    // Moving down increases y but lowers the value, hence the minus: at 2 per pixel, 5 pixels down
    // takes off 10.
    const double value = m_bands.Bands()[index].value - (y - m_lastY) * ValuePerPixel();
    // m_lastY keeps the last accepted position. When the pointer returns to the allowed range, the
    // whole distance from there is applied and the limit matches the pointer again.
    if (!m_bands.TrySetBandValue(index, value))
        return;
    marker->move(marker->x(), marker->y() + (y - m_lastY));
    m_lastY = y;
    if (m_bands.dateMode) {
        const QSignalBlocker quiet(marker->Picker);
        marker->Picker->setDate(DateOfDayNumber(value));
    } else {
        // The edit shows three decimals while the limit keeps its full precision, so rounding does
        // not add up over many small moves.
        marker->Edit->setText(QString::fromStdString(FormatReal(3, value)));
    }
}

// MarkerMoved requests no repaint of the graph, so the dotted line and the counts follow the new
// limit here.
void TDlgBands::MarkerReleased() {
    m_dragging = false;
    Graph->update();
}
