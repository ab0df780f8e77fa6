// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nColourValue.h"

#include "base/nKTdlg.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Shows a colour as three numbers and a filled square in a modal dialog. `ShowColourValue` builds
// the frame and runs the dialog; the constructor writes the numbers once, while the preview box
// sends its paint back to the frame, which reads `m_colour` each time.
constexpr int kFrameWidth = 240;
constexpr int kFrameHeight = 113;

// The paint box of the preview: its paint is the frame's.
class PreviewBox : public QWidget {
public:
    PreviewBox(QWidget* parent, TDlgColour2& frame) : QWidget(parent), m_frame(frame) {}

protected:
    void paintEvent(QPaintEvent*) override { m_frame.PreviewPaint(*this); }

private:
    // The box is a child of this frame and is destroyed with it, so a reference is enough.
    TDlgColour2& m_frame;
};

// Red is the lowest byte and blue the third: 0x00FF8040 gives red 64, green 128 and blue 255.
int Red(platform::ColourRef colour) {
    return static_cast<int>(colour & 0xFF);
}
int Green(platform::ColourRef colour) {
    return static_cast<int>((colour >> 8) & 0xFF);
}
int Blue(platform::ColourRef colour) {
    return static_cast<int>((colour >> 16) & 0xFF);
}

} // namespace

TDlgColour2::TDlgColour2(QWidget* owner, platform::ColourRef colour) : QWidget(owner), m_colour(colour) {
    resize(kFrameWidth, kFrameHeight);
    const auto label = [this](const char* name, const QString& text, int top) {
        auto* each = new QLabel(text, this);
        each->setObjectName(QString::fromLatin1(name));
        each->setGeometry(8, top, 156, 17);
        return each;
    };
    Label1 = label("Label1", QStringLiteral("Red = %1").arg(Red(colour)), 16);
    Label2 = label("Label2", QStringLiteral("Green = %1").arg(Green(colour)), 36);
    Label3 = label("Label3", QStringLiteral("Blue = %1").arg(Blue(colour)), 56);
    Label4 = label("Label4", QStringLiteral("Note: Colour range is 0 to 255"), 88);
    // Widens the note from the helper's 156 pixels to 224, as it has no preview beside it.
    Label4->setGeometry(8, 88, 224, 17);
    Preview = new PreviewBox(this, *this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setGeometry(168, 16, 65, 65);
}

void TDlgColour2::PreviewPaint(QWidget& box) {
    QPainter painter(&box);
    painter.fillRect(box.rect(), QColor(Red(m_colour), Green(m_colour), Blue(m_colour)));
}

void ShowColourValue(platform::ColourRef colour) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Colour value"));
    dialog.PlaceFrame(new TDlgColour2(nullptr, colour));
    // With nothing to edit there is nothing to cancel.
    dialog.CancelBut->hide();
    dialog.exec();
}
