// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QPushButton;
class TMapFrame;
class TRubber;
class TliveLay;

// The non-modal "Rubber sheet manager" window: the settings frame `TRubber` and the buttons
// Close, "Refresh display" and "Apply rubber sheet transformation permanently". At most one is
// open. Closing it frees the live layer's rubber-sheet model (the live drawing stays as it is),
// deletes the "rub.bmp" copy made of a TIFF or JPEG image and redraws the live layer.
class TDlgRubber : public QDialog {
public:
    TDlgRubber(QWidget* parent, TliveLay* live, int32_t imageKind);
    ~TDlgRubber() override;

    TRubber* Frame() const { return m_frame; }
    TliveLay* Live() const { return m_live; }

    QPushButton* Button1 = nullptr; // Close
    QPushButton* Button2 = nullptr; // Refresh display
    QPushButton* Button3 = nullptr; // Apply permanently

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TRubber* m_frame = nullptr;
    TliveLay* m_live = nullptr;
    int32_t m_imageKind = 0;
};

// The open window, or none.
TDlgRubber* RubberSheetWindow();

// Command 8636: opens the manager over the map frame's live layer, with an image the user
// chooses (file slot 5) unless `withoutImage`. When one is open already only the message "The
// Rubber sheet manager is already open" is shown. Cancelling the choice, or an image that cannot
// be read, ends the command.
void OpenRubberSheetManager(TMapFrame* frame, bool withoutImage);
// Command 1169: the window is closed and freed (its model with it), when there is one.
void CloseRubberSheetManager();
