// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>

class QTimer;
class TemfFrame;

// The full-screen "Image preview" of one metafile: a viewer frame over the whole form with the
// coordinate readout and the zoom, pan and show-all tool buttons. The file is opened once the
// form is up, so that the frame is fitted to its final size.
class TemfPre : public QDialog {
public:
    TemfPre(QWidget* owner, const std::string& file);

    // The first tick opens the file and adds the tool buttons.
    void TimerTick();

    TemfFrame* Frame = nullptr;
    QTimer* Timer = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string m_file;
};

// Shows the metafile full-screen, modally; the form is freed when it closes.
void ShowImagePreview(QWidget* owner, const std::string& file);
