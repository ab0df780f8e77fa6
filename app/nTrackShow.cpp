// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nTrackShow.h"

#include "platform/Profile.h"

#include <QCloseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shows one section of the tracker file as a two-column table in a floating tool window. The
// window builds the frame and hands it a section name; LoadSection keeps a copy of the lines, and
// paintEvent draws from that copy alone, so a change in the file appears only after the next
// Refresh.
constexpr int kFrameWidth = 233;
constexpr int kFrameHeight = 113;
constexpr int kKeyRight = 75;
constexpr int kValueLeft = 80;

} // namespace

TTrackShow::TTrackShow(QWidget* parent, std::string caption, std::string trackFile)
    : QWidget(parent), m_caption(std::move(caption)), m_trackFile(std::move(trackFile)) {
    resize(kFrameWidth, kFrameHeight);
    setMinimumWidth(kFrameWidth);
    QPalette colours = palette();
    // The tooltip colour goes into the Window role because both the automatic background fill and
    // paintEvent read that role, and the hosting window later copies this palette.
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont face("Arial");
    face.setPixelSize(11);
    setFont(face);
}

void TTrackShow::LoadSection(const std::string& section) {
    m_sectionName = section;
    m_lines.clear();
    for (const std::string& line : platform::GetPrivateProfileSection(section, m_trackFile))
        m_lines << QString::fromStdString(line);
    // Five lines give a height of 80 pixels; an empty section gives 0.
    setFixedHeight(kLineHeight * static_cast<int>(m_lines.size()));
    update();
}

void TTrackShow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::ToolTipText));
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        // Only the first "=" splits, so "note=a=b" shows "note:" and "a=b". A line without one is
        // all key with an empty value.
        const int equals = line.indexOf('=');
        const QString key = equals < 0 ? line : line.left(equals);
        const QString value = equals < 0 ? QString() : line.mid(equals + 1);
        const int top = kLineHeight * i;
        painter.drawText(QRect(0, top, kKeyRight, kLineHeight), Qt::AlignRight | Qt::AlignVCenter, key + ":");
        painter.drawText(QRect(kValueLeft, top, width() - kValueLeft, kLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, value);
    }
}

TtrackWindow::TtrackWindow(QWidget* owner, const std::string& caption, const std::string& trackFile,
                           const std::string& section)
    : QWidget(owner, Qt::Tool) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(caption));
    m_frame = new TTrackShow(this, caption, trackFile);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    setPalette(m_frame->palette());
    m_frame->LoadSection(section);
    // Has to follow LoadSection, which fixes the frame height the window is fitted to.
    adjustSize();
}

void TtrackWindow::Refresh(const std::string& section) {
    m_frame->LoadSection(section);
    adjustSize();
}

void TtrackWindow::closeEvent(QCloseEvent* event) {
    // The tracker's list holds guarded pointers: the window deleting itself on close drops out.
    event->accept();
}
