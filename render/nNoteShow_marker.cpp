// SPDX-License-Identifier: GPL-3.0-or-later
// The marker of a note object on the map and the icons of the note types.
#include "render/nNoteShow.h"

#include "live/nGobBasics.h"
#include "platform/Canvas.h"
#include "vector/btypes.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {

// Draws a note's marker on a map canvas and makes the small pictures that tell the note types
// apart. The marker is built back to front: the ground point becomes a canvas point, then come
// circle, stem, caption box, icon and caption text. Both public icon functions look a type up
// through the same table search, so a type has a name and a picture or neither. The table is
// constant, and icons are painted afresh at each request.
constexpr int kIconSize = 12;
constexpr int kMarkerRadius = 3;
constexpr int kStemEnd = 20;
constexpr int kBoxNear = 10;
constexpr int kBoxFar = 25;
constexpr int kBoxPadding = 20;
constexpr int kCaptionHeight = 12;

// A null name marks a type without an icon; `IconOf` tests the name alone, so the face and letter
// of such an entry are not used.
struct TiconDesign {
    const char* name;
    QColor face;
    char letter;
};

// Note types 0 to 11; types without an icon have no name.
const std::array<TiconDesign, 12> kIcons = {{
    {"NOTE_I", QColor(255, 255, 160), 'N'},
    {"LIB_I", QColor(160, 120, 80), 'L'},
    {"PHOTO_I", QColor(120, 180, 240), 'P'},
    {"DATA_I", QColor(160, 220, 160), 'D'},
    {"TEXT_I", QColor(255, 255, 255), 'T'},
    {"MAP_I", QColor(200, 230, 160), 'M'},
    {"SOUND_I", QColor(240, 180, 120), 'S'},
    {"VIDEO_I", QColor(200, 160, 240), 'V'},
    {nullptr, QColor(), 0},
    {"WEB_I", QColor(140, 200, 255), 'W'},
    {nullptr, QColor(), 0},
    {"NOTE_I", QColor(255, 255, 160), 'N'},
}};

const TiconDesign* IconOf(int noteType) {
    // Thousands are dropped: 2005 gives 5, the "MAP_I" entry. The remainder of a negative number
    // is never positive in C++, so -3 stays -3 and must be turned away before it indexes the
    // table.
    const int type = noteType % 1000;
    if (type < 0 || type >= static_cast<int>(kIcons.size()) || kIcons[type].name == nullptr)
        return nullptr;
    return &kIcons[type];
}

QImage DrawIcon(const TiconDesign& design) {
    QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setPen(Qt::black);
    painter.setBrush(design.face);
    // Qt's one-pixel outline reaches one pixel beyond the given width and height, so 11 fills the
    // 12 pixels exactly.
    painter.drawRect(0, 0, kIconSize - 1, kIconSize - 1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kIconSize - 3);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QString(QChar(design.letter)));
    return icon;
}

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

std::string NoteTypeIconName(int noteType) {
    const TiconDesign* design = IconOf(noteType);
    return design ? design->name : std::string();
}

QImage NoteTypeIcon(int noteType) {
    const TiconDesign* design = IconOf(noteType);
    return design ? DrawIcon(*design) : QImage();
}

void DrawNoteMarker(platform::DeviceContext& canvas, const gobRec& note, int canvasHeight,
                    double metresPerPixel, double originX, double originY) {
    if (!note.first || metresPerPixel == 0)
        return;
    const int x = Rounded((static_cast<double>(note.first->x) - originX) / metresPerPixel);
    // Pixels above the origin. On a canvas 600 high a rise of 100 gives y 500; without a canvas
    // height y is 100 itself.
    const int rise = Rounded((static_cast<double>(note.first->y) - originY) / metresPerPixel);
    const bool turned = canvasHeight > 0;
    const int y = turned ? canvasHeight - rise : rise;
    // Units beyond the point: towards larger y on a canvas whose y grows upwards, else smaller.
    const int side = turned ? -1 : 1;

    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, platform::RgbColour(0, 0, 0)});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    const int savedMix = canvas.SetMixMode(platform::MixCopyPen);
    canvas.Ellipse(x - kMarkerRadius, y - kMarkerRadius, x + kMarkerRadius, y + kMarkerRadius);
    canvas.MoveTo(x, y + side * kMarkerRadius);
    canvas.LineTo(x, y + side * kStemEnd);

    const std::string caption = GetObjectString(note.name);
    platform::FontSpec font;
    font.height = kCaptionHeight;
    font.face = "Arial";
    const platform::FontSpec savedFont = canvas.SelectFont(font);
    // The width depends on the selected font, so the font must be chosen first.
    const int captionWidth = canvas.TextWidth(caption);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, ObjectFlagColour(note)});
    // For y 100 the box spans 110 to 125, or 90 to 75 when turned; the minimum and maximum below
    // put the edges in rising order for both.
    const int near = y + side * kBoxNear;
    const int far = y + side * kBoxFar;
    canvas.Rectangle(x, std::min(near, far), x + captionWidth + kBoxPadding, std::max(near, far));

    if (!turned) {
        const QImage icon = NoteTypeIcon(note.styleNumber);
        if (!icon.isNull())
            canvas.StretchImage(x - 15, y + 15, x - 15 + kIconSize, y + 15 + kIconSize, icon);
    }

    // Keeps the box's colour visible behind the letters.
    const platform::BackgroundMode savedBackground =
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const platform::ColourRef savedText = canvas.SetTextColour(platform::RgbColour(0, 0, 0));
    const unsigned savedAlign = canvas.SetTextAlign(0);
    canvas.TextOut(x + 15, turned ? y - 24 : y + 25, caption);
    canvas.SetTextAlign(savedAlign);
    canvas.SetTextColour(savedText);
    canvas.SetBackgroundMode(savedBackground);
    canvas.SelectFont(savedFont);
    canvas.SetMixMode(savedMix);
}
