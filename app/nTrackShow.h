// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

#include <string>

// The frame of a tracked point's window: every key=value line of the point's section of the
// tracker file, one per 16-pixel line, the key right-aligned ending at x = 75 followed by ":",
// the value left-aligned from x = 80, on the tooltip background colour.
class TTrackShow : public QWidget {
public:
    static constexpr int kLineHeight = 16;

    TTrackShow(QWidget* parent, std::string caption, std::string trackFile);

    // Reads the section's lines again and fits the frame's height to them.
    void LoadSection(const std::string& section);
    const QStringList& Lines() const { return m_lines; }
    const std::string& Caption() const { return m_caption; }
    const std::string& SectionName() const { return m_sectionName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_caption;
    std::string m_sectionName;
    QStringList m_lines;
    std::string m_trackFile;
};

// The floating window that hosts one frame, captioned with the point's id. Closing it takes it
// off the tracker's list of windows.
class TtrackWindow : public QWidget {
public:
    TtrackWindow(QWidget* owner, const std::string& caption, const std::string& trackFile,
                 const std::string& section);

    void Refresh(const std::string& section);
    const std::string& Caption() const { return m_frame->Caption(); }
    TTrackShow* Frame() const { return m_frame; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TTrackShow* m_frame;
};
